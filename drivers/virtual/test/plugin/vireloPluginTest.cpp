// The plug-in as the device manager loads it, in the device manager's test sandbox.
#include "deviceHelperProcess.h"
#include "quandorTestEnvironment.h"

#include "quandor/quandorDriverPlugin.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quandortest {
namespace {

constexpr int kFullAccess = 1;
// Entries of a driver's "DriverData" list (the list behind the driver handle).
constexpr uint32_t kDriverDataInfo = 5;

std::string valueText(HOBJ hProp)
{
    char text[256] = "";
    if (zvPropGetValAsString(hProp, nullptr, text, sizeof(text), 0, kFullAccess) != 0)
        return "<none>";
    return text;
}

// The entry at index of the list behind hEntry.
HOBJ entryBehind(HOBJ hEntry, uint32_t index)
{
    return (listBehind(hEntry) & 0xFFFF0000u) | index;
}

// The entry reached from hEntry through the names of path, one list level per name; INVALID_ID where one is missing.
HOBJ entryAt(HOBJ hEntry, const std::vector<const char*>& path)
{
    for (const char* name : path) {
        if (hEntry == INVALID_ID)
            return INVALID_ID;
        hEntry = entryByName(listBehind(hEntry), name);
    }
    return hEntry;
}

// Names of the entries of the list that hFirst lies in, from hFirst on.
std::vector<std::string> siblingNames(HOBJ hFirst)
{
    std::vector<std::string> names;
    for (HOBJ h = hFirst; h != INVALID_ID && (h & 0xFFFFu) != 0xFFFFu;) {
        names.push_back(componentName(h));
        ParamRecord next{};
        if (zvCompGetParam(h, pidNextSibling, nullptr, 0, &next, 1, kFullAccess) != 0)
            break;
        h = next.value.hObj;
    }
    return names;
}

std::vector<std::string> entryNames(HOBJ hListEntry)
{
    return siblingNames(listBehind(hListEntry));
}

// libvirelo in the plug-in folder; the device manager loads it under the driver table's base name.
class VireloPlugin : public QuandorTest
{
protected:
    void SetUp() override
    {
        QuandorTest::SetUp();
        installPlugin("virelo");
    }
    void TearDown() override
    {
        if (m_pLibrary != nullptr)
            dlclose(m_pLibrary);
        QuandorTest::TearDown();
    }

    int32_t deviceBySerial(const char* serial) const
    {
        int32_t hDev = -1;
        EXPECT_EQ(DMR_GetDevice(&hDev, DMR_SEARCH_BY_SERIAL, serial, 0, '*'), 0) << serial;
        return hDev;
    }
    // The entry point of the loaded plug-in (after init()).
    template <typename TFunction> TFunction entryPoint(const char* name)
    {
        if (m_pLibrary == nullptr)
            m_pLibrary = dlopen("libvirelo.so", RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(m_pLibrary, nullptr) << dlerror();
        return m_pLibrary != nullptr ? reinterpret_cast<TFunction>(dlsym(m_pLibrary, name)) : nullptr;
    }

    void* m_pLibrary = nullptr;
};

TEST_F(VireloPlugin, InitListsTwoVirtualDevicesAndTheDriver)
{
    init();
    const std::vector<int32_t> found = devices();
    ASSERT_EQ(found.size(), 2u);
    const char* const serials[] = {"VD000001", "VD000002"};
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(componentName(static_cast<HOBJ>(found[i])), serials[i]);
        EXPECT_EQ(stringValue(entryByName(listBehind(static_cast<HOBJ>(found[i])), "Product")), "VirtualDevice");
        EXPECT_EQ(stringValue(entryByName(listBehind(static_cast<HOBJ>(found[i])), "DriverLib")), "virelo");
    }
    const HOBJ hDriver = entryByName(listBehind(driversList()), "virelo");
    ASSERT_NE(hDriver, INVALID_ID);
    EXPECT_EQ(stringValue(entryByName(listBehind(hDriver), "Version")), ZV_VIRELO_VERSION);
    const std::string fullPath = stringValue(entryByName(listBehind(hDriver), "FullPath"));
    EXPECT_EQ(fullPath.substr(fullPath.rfind('/') + 1), "libvirelo.so") << fullPath;
}

TEST_F(VireloPlugin, UpdatingTheDeviceListKeepsTheDevices)
{
    init();
    const std::vector<int32_t> before = devices();
    EXPECT_EQ(DMR_UpdateDeviceList(0, 0), 0);
    EXPECT_EQ(devices(), before);
}

TEST_F(VireloPlugin, ParameterEntryPointsAnswerNoParameter)
{
    init();
    const auto getParam = entryPoint<TDriverGetParam>("DriverGetParam");
    const auto setParam = entryPoint<TDriverSetParam>("DriverSetParam");
    ASSERT_NE(getParam, nullptr);
    ASSERT_NE(setParam, nullptr);
    ParamRecord record{};
    record.type = prtInt;
    for (const int32_t paramID : {-1, 0, 1, 2, 3, 4, 1000}) {
        ParamRecord out{};
        EXPECT_EQ(getParam(INVALID_ID, paramID, &record, 1, &out, 1), -2120) << paramID;
        EXPECT_EQ(getParam(0, paramID, nullptr, 0, nullptr, 0), -2120) << paramID;
        EXPECT_EQ(setParam(0, paramID, nullptr, 0), -2112) << paramID;
        EXPECT_EQ(setParam(0, paramID, &record, 1), -2120) << paramID;
    }
}

TEST_F(VireloPlugin, DriverInitRefusesWhatItCannotOpen)
{
    init();
    const auto driverInit = entryPoint<TDriverInit>("DriverInit");
    ASSERT_NE(driverInit, nullptr);
    int32_t hDrv = 12345;
    EXPECT_EQ(driverInit(static_cast<HOBJ>(deviceBySerial("VD000001")), nullptr), -2108);
    // A component that is no virtual device: the "Drivers" list. No driver tree appears in the root list.
    const std::vector<std::string> rootBefore = siblingNames(0);
    EXPECT_EQ(driverInit(driversList(), &hDrv), -2100);
    EXPECT_EQ(hDrv, 12345);
    EXPECT_EQ(siblingNames(0), rootBefore);
    EXPECT_GT(rootBefore.size(), 1u);
}

TEST_F(VireloPlugin, OpenDeviceIsPresentWithTheTapSortStageAfterTheFlatField)
{
    init();
    const int32_t hDev = deviceBySerial("VD000001");
    int32_t hDrv = -1;
    ASSERT_EQ(DMR_OpenDevice(hDev, &hDrv), 0) << lastErrorText();
    const HOBJ hInfo = entryBehind(static_cast<HOBJ>(hDrv), kDriverDataInfo);
    EXPECT_EQ(valueText(entryByName(listBehind(hInfo), "CaptureBufferAlignment")), "4096");
    EXPECT_EQ(valueText(entryByName(listBehind(hInfo), "State")), "Present");
    const HOBJ hResults =
        entryAt(static_cast<HOBJ>(hDrv), {"ImagingSubsystem", "Requests", "Entry 0", "Info", "ImageProcessingResults"});
    ASSERT_NE(hResults, INVALID_ID);
    const std::vector<std::string> stages = entryNames(hResults);
    const auto flatField = std::find(stages.begin(), stages.end(), "FlatFieldFilter");
    ASSERT_NE(flatField, stages.end());
    ASSERT_NE(flatField + 1, stages.end());
    EXPECT_EQ(*(flatField + 1), "TapSort");
    const HOBJ hUserData =
        entryAt(static_cast<HOBJ>(hDrv), {"ImagingSubsystem", "Requests", "Entry 0", "Info", "UserData"});
    EXPECT_EQ(hUserData & 0xFFFFu, 10u);
    EXPECT_EQ(DMR_CloseDevice(hDrv, hDev), 0);
    EXPECT_EQ(DMR_GetDriverHandle(hDev, &hDrv), 0);
    EXPECT_EQ(hDrv, -1);
}

TEST_F(VireloPlugin, AnotherProcessCannotOpenAnOpenDevice)
{
    init();
    const int32_t hDev = deviceBySerial("VD000001");
    int32_t hDrv = -1;
    ASSERT_EQ(DMR_OpenDevice(hDev, &hDrv), 0) << lastErrorText();
    CDeviceHelper helper;
    ASSERT_EQ(helper.receive(), "ready");
    EXPECT_EQ(helper.ask("open VD000001"), "-2102");
    EXPECT_EQ(helper.ask("open VD000002"), "0");
    EXPECT_EQ(helper.ask("close"), "0");
    EXPECT_EQ(DMR_CloseDevice(hDrv, hDev), 0);
    EXPECT_EQ(helper.ask("open VD000001"), "0");
    EXPECT_EQ(helper.ask("close"), "0");
}

struct ExitCase
{
    const char* name;
    // The arguments of the exit helper.
    std::vector<std::string> arguments;
};

class VireloPluginExit : public VireloPlugin, public ::testing::WithParamInterface<ExitCase>
{
};

// The process ends on the plug-in still loaded: neither its static destructors nor the media adapter's may free what
// the other frees (a double free before), nor end a driver whose tree libkelvane may have torn down.
TEST_P(VireloPluginExit, ProcessEndsWithoutDMR_CloseAndExitsZero)
{
    std::vector<std::string> arguments = GetParam().arguments;
    arguments.insert(arguments.begin(), ZV_EXIT_HELPER);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, ZV_EXIT_HELPER, nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, VireloPluginExit,
                         ::testing::Values(ExitCase{"ReturnFromMainAfterInit", {"init"}},
                                           ExitCase{"ExitWithQueuedRequests", {"VD000001"}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quandortest
