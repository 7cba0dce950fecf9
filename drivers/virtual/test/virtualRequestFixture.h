/*
 * Runs image requests against a simulated camera and gives tests short access to what goes in and
 * what comes out. A test first calls open, which builds the device, the driver and its request
 * worker; the other accessors use that driver unchecked. Settings are written into the camera list
 * of the base setting, requests then go through single, waitFor and unlock, and results are read
 * from the request's own list. Image files for the directory mode are built by pgmImage and
 * bmpImage and stored with writeFile.
 */
#pragma once

#include "driverframework/CImageBuffer.h"
#include "driverframework/propertyTreeCalls.h"
#include "driverframework/requestTemplate.h"
#include "virelo/CVirtualDeviceFunc.h"
#include "virelo/effectiveTestMode.h"

#include "imageRequestFixture.h"
#include "vireloTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// A driver core test driver with a simulated camera's device head first in its chain, its request worker running.
namespace zv::test {

// Goes away as the simulated camera's driver does: the device head's threads stop before the worker and the chain.
class VirtualRequestDriver : public TestDriverWithHead<CVirtualDeviceFunc>
{
public:
    using TestDriverWithHead<CVirtualDeviceFunc>::TestDriverWithHead;
    ~VirtualRequestDriver() override
    {
        // Both calls belong in the destructor body, because the base class destructors, which take
        // the chain down, run only after it.
        ReleaseFuncObjBuffers();
        ShutDownRequestWorker();
    }
};

// Nothing is opened in SetUp, so a test can write a features file or choose the request count
// before the driver is built. Until open has run, m_pDriver is null.
class VirtualRequestTest : public VirtualDriverTest
{
protected:
    using Entry = CVirtualDeviceFunc::TCameraEntry;
    using Data = CVirtualDeviceFunc::CData;
    // An upper bound in milliseconds, so that a request that does not finish ends the wait instead
    // of hanging the test.
    static constexpr int kWait_ms = 30000;

    void TearDown() override
    {
        // The driver was built on a reference to the device, so it goes first. The image directory
        // is removed only after the driver is gone.
        m_pDriver.reset();
        m_pDevice.reset();
        // With an error_code, remove_all reports a failure instead of throwing, so a leftover
        // directory does not fail the test.
        std::error_code ignored;
        if (!m_directory.empty()) {
            std::filesystem::remove_all(m_directory, ignored);
        }
        VirtualDriverTest::TearDown();
    }

    VirtualRequestDriver& open(int32_t requestCount = 4)
    {
        m_pDevice = makeTestDevice(m_hDeviceList, "VS1");
        TestDriverConfig config;
        config.pLogWriter = &m_log;
        config.defaultRequestCount = requestCount;
        m_pDriver = std::make_unique<VirtualRequestDriver>(*m_pDevice, config);
        // A failed start is recorded without ending the test: a function that returns a value
        // cannot use the ASSERT macros.
        EXPECT_EQ(m_pDriver->StartWorkerThread(), 0);
        return *m_pDriver;
    }

    VirtualRequestDriver& driver() { return *m_pDriver; }
    CVirtualDeviceFunc& head() { return m_pDriver->head(); }
    HOBJ camera(uint32_t index) const
    {
        const HOBJ hSetting = treecalls::listOf(m_pDriver->GetBaseSetting());
        return treecalls::entryOf(
            treecalls::listOf(treecalls::entryOf(hSetting, CVirtualDeviceFunc::kCameraListIndex)), index);
    }
    HOBJ aoi(uint32_t index) const { return treecalls::entryOf(treecalls::listOf(camera(Entry::ceAoi)), index); }
    void set(uint32_t index, int32_t value) const { treecalls::writeInt32(camera(index), value); }
    void setSize(int32_t width, int32_t height) const
    {
        treecalls::writeInt32(aoi(CVirtualDeviceFunc::aeW), width);
        treecalls::writeInt32(aoi(CVirtualDeviceFunc::aeH), height);
    }
    HOBJ controlEntry(uint32_t index) const
    {
        return entryIn(entryIn(m_pDriver->GetRequestControlsList(), 0), index);
    }

    int single() { return m_pDriver->ImageRequestSingle(0); }
    int waitFor() { return m_pDriver->ImageRequestWaitFor(kWait_ms, 0); }
    int unlock(int requestNr) { return m_pDriver->ImageRequestUnlock(requestNr); }
    CProcHead& request(int requestNr) { return *m_pDriver->GetRequest(static_cast<size_t>(requestNr)); }
    Data& dataOf(int requestNr) { return static_cast<Data&>(*head().GetData(requestNr)); }
    HOBJ requestEntry(int requestNr, uint32_t index) { return entryIn(request(requestNr).GetRequestList(), index); }
    int32_t resultOf(int requestNr) { return valueInt(requestEntry(requestNr, kRequestResultIndex)); }
    int64_t sizeFilledOf(int requestNr) { return valueInt64(requestEntry(requestNr, kRequestBufferSizeFilledIndex)); }
    int32_t payloadOf(int requestNr) { return valueInt(requestEntry(requestNr, kRequestPayloadTypeIndex)); }
    int64_t infoOf(int requestNr, const char* pName)
    {
        // Looked up by name, unlike the entries above with their fixed indices. The name has to
        // exist, as the found handle is used unchecked.
        const HOBJ hInfo = requestEntry(requestNr, kRequestInfoIndex);
        return valueInt64(CComponentAccessor(hInfo).findComponent(pName, 0, 0));
    }

    // Binds request requestNr to the "Base" request control and prepares it as ImageRequestSingle does, without
    // queueing it.
    CProcHead& prepare(int requestNr)
    {
        CProcHead& head = request(requestNr);
        // The control is bound and the binding updated before Prepare, so that Prepare finds the
        // request tied to its settings.
        head.BindRequestControl(entryIn(m_pDriver->GetRequestControlsList(), 0));
        head.UpdateRequestControlBinding();
        EXPECT_EQ(m_pDriver->GetFuncObjChain().GetLastStage()->Prepare(head), 0);
        return head;
    }

    // A directory of its own below the fixture's root.
    const std::string& directory()
    {
        // Created on first use; a name that is not empty later tells TearDown that there is
        // something to remove.
        if (m_directory.empty()) {
            m_directory = m_root + "/images";
            std::filesystem::create_directories(m_directory);
        }
        return m_directory;
    }
    void writeFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        FILE* pFile = std::fopen((directory() + "/" + name).c_str(), "wb");
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(pFile, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), pFile);
        std::fclose(pFile);
    }
    // The image directory mode on directory() with the image type bits.
    void useDirectory(int32_t imageType)
    {
        set(Entry::ceTestMode, vtmImageDirectory);
        // directory() creates the folder on the way, so the path exists by the time the setting
        // holds it.
        treecalls::writeString(camera(Entry::ceImageDirectory), directory());
        set(Entry::ceImageType, imageType);
    }

    std::unique_ptr<DeviceBase> m_pDevice;
    std::unique_ptr<VirtualRequestDriver> m_pDriver;
    std::string m_directory;
};

// A binary greymap of width x height samples of value.
inline std::vector<uint8_t> pgmImage(int32_t width, int32_t height, uint8_t value)
{
    // A size of 4 x 2 gives the 11 header bytes "P5\n4 2\n255\n" and 8 samples, 19 bytes in all.
    const std::string header = "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), static_cast<size_t>(width) * static_cast<size_t>(height), value);
    return bytes;
}

// A bottom-up 24-bit bitmap of width x height pixels of one colour.
inline std::vector<uint8_t> bmpImage(int32_t width, int32_t height, uint8_t blue, uint8_t green, uint8_t red)
{
    // Bitmap rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets 16.
    const uint32_t pitch = (3u * static_cast<uint32_t>(width) + 3u) & ~3u;
    const uint32_t dataSize = pitch * static_cast<uint32_t>(height);
    std::vector<uint8_t> bytes(54 + dataSize, 0);
    const auto put = [&bytes](size_t at, uint32_t value, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            // Lowest byte first, whatever the byte order of the machine, so 0x4D42 is stored as
            // the letters B and M.
            bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
        }
    };
    put(0, 0x4D42, 2);
    put(2, static_cast<uint32_t>(bytes.size()), 4);
    // The pixels start behind the 14-byte file header and the 40-byte info header.
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(width), 4);
    put(22, static_cast<uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, dataSize, 4);
    // Row padding keeps the 0 from the allocation, as do the header fields not put above, among
    // them the compression field, where 0 means uncompressed.
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const size_t at = 54 + static_cast<size_t>(y) * pitch + 3 * static_cast<size_t>(x);
            bytes[at] = blue;
            bytes[at + 1] = green;
            bytes[at + 2] = red;
        }
    }
    return bytes;
}

} // namespace zv::test
