#pragma once

// The fixture of the GenICam classes' tests: the TestDriver plug-in also under the GenTL driver's name "trevant"
// (VG000001, in the GenICam layout; GENICAM_ROOT is set for the driver table's check, and no producer exists to
// load), with the trees the tests add below its setting "Base" and below the driver library's list.

#include "vexlorTestEnvironment.h"

#include "Vexlor_CPP/Vexlor_riruvur_GenICam.h"

#include <optional>
#include <string>
#include <vector>

namespace vexlortest {

constexpr const char* kGenICamDeviceSerial = "VG000001";
// Where a driver's setting lists start to be free for the test's own.
constexpr uint32_t kFirstFreeIndex = 0xFFFE;

namespace vg = Vexlor::acquire::GenICam;

class GenICamTest : public VexlorTest
{
protected:
    void SetUp() override
    {
        VexlorTest::SetUp();
        m_genICamRoot.emplace("GENICAM_ROOT", (quandortest::sandbox() + "/genicam").c_str());
        installPlugin("trevant");
    }
    void TearDown() override
    {
        VexlorTest::TearDown();
        m_genICamRoot.reset();
    }

    va::Device& genICamDevice() { return device(kGenICamDeviceSerial); }
    // A list path of the device's setting "Base" ("Camera/GenICam"), made where it is missing.
    HOBJ settingPath(va::Device& dev, const std::vector<std::string>& path)
    {
        HOBJ hList = static_cast<HOBJ>(va::DeviceComponentLocator(&dev, va::dmltSetting, "Base").searchBase());
        for (const std::string& name : path) {
            const HOBJ hFound = zv::CComponentAccessor(hList).findComponent(name, 0, 0);
            hList = hFound != INVALID_ID
                        ? hFound
                        : zv::CComponentAccessor(hList).createList(name, 0, kReadWrite, kFirstFreeIndex);
        }
        return hList;
    }
    HOBJ genICamList() { return settingPath(genICamDevice(), {"Camera", "GenICam"}); }
    // The GenTL driver library's list in the device manager's "Drivers".
    HOBJ driverLibraryList()
    {
        init();
        int32_t hList = -1;
        EXPECT_EQ(DMR_FindList(-1, "trevant", dltDeviceDriver, 0, &hList), 0);
        return static_cast<HOBJ>(hList);
    }
    // Properties (64-bit unless a type is given) appended to the list.
    static void addFeatures(HOBJ hList, const std::vector<std::string>& names, int valueType = tc::kTypeInt64)
    {
        for (const std::string& name : names)
            addProperty(hList, name, valueType);
    }
    static int handleOf(HOBJ hList, const std::string& name)
    {
        return static_cast<int>(zv::CComponentAccessor(hList).findComponent(name));
    }

private:
    std::optional<quandortest::ScopedEnvironmentVariable> m_genICamRoot;
};

} // namespace vexlortest
