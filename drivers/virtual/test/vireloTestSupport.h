#pragma once

#include "driverframework/propertyTreeCalls.h"
#include "kelvane/kelvaneSettings.h"
#include "mediaAdapters/FreeImageAdapter.h"

#include "DriverTestDoubles.h"
#include "TestDriver.h"
#include "capturingLogger.h"
#include "virelo/CVirtualDeviceFunc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

// Helpers of the simulated camera's tests.
namespace zv::test {

// The flags of the camera's settings: readable, writable, of fixed size.
constexpr uint32_t kFlags7 = cfReadAccess | cfWriteAccess | cfFixedSize;

// Whether the library is mapped into the process.
inline bool isLibraryMapped(const char* pName)
{
    void* pHandle = dlopen(pName, RTLD_LAZY | RTLD_NOLOAD);
    if (pHandle) {
        dlclose(pHandle);
    }
    return pHandle != nullptr;
}

// Makes a FIFO at path; fails the test when it cannot.
inline void makeFifo(const std::string& path)
{
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
}

// Runs call on a thread of its own; true when it returns within a generous bound. A call that blocks on one of the
// FIFOs (in an open or a read that waits for a writer) is released after the bound by opening each FIFO for writing
// and closing it again until the call has returned; false then.
template <typename TCall> bool returnsWithoutAWriter(TCall call, const std::vector<std::string>& fifos)
{
    auto done = std::async(std::launch::async, std::move(call));
    if (done.wait_for(std::chrono::seconds(20)) == std::future_status::ready) {
        done.get();
        return true;
    }
    while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
        for (const std::string& fifo : fifos) {
            const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                close(fd);
        }
    }
    done.get();
    return false;
}

// The component of that name directly in the list behind hList; fails the test when there is none.
inline HOBJ componentIn(HOBJ hList, const std::string& name)
{
    const HOBJ hFound = CComponentAccessor(hList).findComponent(name, 0, 0);
    EXPECT_NE(hFound, INVALID_ID) << name;
    return hFound;
}

// A device list fixture with a capturing log writer, a fresh FreeImage adapter and the features file directory
// VEXLOR_RIRUVUR_FEATURES_FILE_DIR on a folder of its own. The adapter and its library-name seam are reset
// afterwards.
class VirtualDriverTest : public CDeviceListTest
{
protected:
    void SetUp() override
    {
        CDeviceListTest::SetUp();
        FreeImageAdapter::destroyInstance();
        m_featuresDirectory = m_root + "/features";
        std::filesystem::create_directories(m_featuresDirectory);
        setFeaturesDirVariable(m_featuresDirectory.c_str());
    }

    void TearDown() override
    {
        FreeImageAdapter::setLibraryNameForTesting("");
        FreeImageAdapter::destroyInstance();
        CDeviceListTest::TearDown();
    }

    std::string featuresFilePath() const { return m_featuresDirectory + "/features.xml"; }

    // Writes a features file through the property tree: a list "features" that holds the list listName (when
    // given), which holds "DeviceCount" (when given).
    void writeFeaturesFile(const std::optional<std::string>& listName, std::optional<int32_t> deviceCount) const
    {
        using namespace treecalls;
        const HOBJ hRoot = CComponentAccessor(0).createList("features", 0, cfReadAccess | cfWriteAccess);
        if (listName) {
            const HOBJ hDriverList =
                listOf(CComponentAccessor(hRoot).createList(*listName, 0, cfReadAccess | cfWriteAccess));
            const HOBJ hOther = registerProp(hDriverList, "Other", kTypeInt32, cfReadAccess | cfWriteAccess, 0);
            writeInt32(hOther, 5);
            if (deviceCount) {
                writeInt32(registerProp(hDriverList, "DeviceCount", kTypeInt32, cfReadAccess | cfWriteAccess, 1),
                           *deviceCount);
            }
        }
        EXPECT_EQ(zvPropListExport(hRoot, featuresFilePath().c_str(), sfFile, 0, kCallerFlag), 0);
        CComponentAccessor(hRoot).deleteList();
    }

    CCapturingLogger m_log;
    std::string m_featuresDirectory;
};

// A test driver whose device end is a simulated camera's, on a device of its own; the driver's messages go to m_log.
class VirtualCameraTest : public VirtualDriverTest
{
protected:
    void SetUp() override
    {
        VirtualDriverTest::SetUp();
        m_pDevice = makeTestDevice(m_hDeviceList);
    }

    void TearDown() override
    {
        m_pDriver.reset();
        m_pDevice.reset();
        VirtualDriverTest::TearDown();
    }

    void buildDriver()
    {
        TestDriverConfig config;
        config.pLogWriter = &m_log;
        config.makeDeviceHead = [](CDriver* pDriver) { return std::make_unique<CVirtualDeviceFunc>(pDriver); };
        m_pDriver = std::make_unique<TestDriver>(*m_pDevice, config);
    }

    CVirtualDeviceFunc& head() const { return *static_cast<CVirtualDeviceFunc*>(m_pDriver->GetDeviceFuncObj()); }
    // The "Camera" list of the setting template.
    HOBJ templateCamera() const { return treecalls::listOf(head().GetCameraList()); }
    // The "Camera" list of the setting "Base".
    HOBJ baseCamera() const
    {
        return treecalls::listOf(
            treecalls::entryOf(treecalls::listOf(m_pDriver->GetBaseSetting()), CVirtualDeviceFunc::kCameraListIndex));
    }
    static HOBJ entryIn(HOBJ hList, uint32_t index) { return treecalls::entryOf(hList, index); }
    static bool isVisible(HOBJ hObj) { return !treecalls::hasFlag(hObj, cfInvisible); }

    std::unique_ptr<DeviceBase> m_pDevice;
    std::unique_ptr<TestDriver> m_pDriver;
};

} // namespace zv::test
