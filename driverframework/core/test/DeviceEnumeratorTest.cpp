#include "driverframework/DeviceEnumerator.h"

#include "DriverTestDoubles.h"
#include "driverframework/cpuFeatures.h"
#include "falcrum/falcrum.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cstdint>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace zv::test {
namespace {

constexpr const char* kNotConfiguredLine =
    "RegisterLibWideFeatures: Driver has not been configured for the registration "
    "of lib-wide features. Please update your device manager.\n";

// The plug-in's writer passes information messages, and only those, to the system log.
class DeviceEnumeratorTest : public CDeviceListTest
{
protected:
    void SetUp() override
    {
        CDeviceListTest::SetUp();
        logInformationToSystemLog("testplugin");
        m_pLog = std::make_unique<LogMsgWriter>("testplugin", LogMsgWriter::kDebugFlagsFileName);
        clearSystemLog();
    }

    void TearDown() override
    {
        m_pLog.reset();
        CDeviceListTest::TearDown();
    }

    std::unique_ptr<LogMsgWriter> m_pLog;
};

TEST_F(DeviceEnumeratorTest, ConstructionReportsCPUFeaturesAndEnablesDynamicThreads)
{
    omp_set_dynamic(0);
    TestEnumerator enumerator(m_hDeviceList, m_pLog.get());
    EXPECT_NE(omp_get_dynamic(), 0);

    Ipp64u features = 0;
    ASSERT_EQ(ippGetCpuFeatures(&features, nullptr), ippStsNoErr);
    const std::vector<std::string> lines = systemLog();
    ASSERT_EQ(lines.size(), 1u);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(lines[0], match, std::regex(R"(\}: DeviceEnumerator\(\d+\): (.*)\.\n$)")))
        << lines[0];
    EXPECT_EQ(match[1].str(), FormatCPUFeatureReport(ippStsNoErr, features));
    EXPECT_EQ(match[1].str().rfind("Detected CPU features = ", 0), 0u);
}

TEST_F(DeviceEnumeratorTest, RegisterLibWideFeaturesWithoutListCreatesNothing)
{
    TestEnumerator enumerator(m_hDeviceList, m_pLog.get());
    clearSystemLog();
    const HOBJ hNext = nextListHandle();

    EXPECT_EQ(enumerator.RegisterLibWideFeatures(m_pLog.get()), -2133);
    EXPECT_EQ(enumerator.callbacks(), INVALID_ID);
    EXPECT_FALSE(isListValid(hNext));
    const std::vector<std::string> lines = systemLog();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(std::string("}: ") + kNotConfiguredLine), std::string::npos) << lines[0];
}

TEST_F(DeviceEnumeratorTest, RegisterLibWideFeaturesWithVanishedListCreatesNothing)
{
    const HOBJ hLibWide = CComponentAccessor(m_hDeviceList).createList("gone", 0, kReadWrite);
    setLibWideFeatureList(hLibWide);
    CComponentAccessor(hLibWide).unregister();
    TestEnumerator enumerator(m_hDeviceList, m_pLog.get());
    const HOBJ hNext = nextListHandle();

    EXPECT_EQ(enumerator.RegisterLibWideFeatures(m_pLog.get()), -2133);
    EXPECT_EQ(enumerator.callbacks(), INVALID_ID);
    EXPECT_FALSE(isListValid(hNext));
    EXPECT_EQ(systemLogLinesWith(kNotConfiguredLine).size(), 1u);
}

TEST_F(DeviceEnumeratorTest, RegisterLibWideFeaturesAppendsCallbacksList)
{
    const HOBJ hLibWide = CComponentAccessor(m_hDeviceList).createList("testdriver", 0, kReadWrite);
    addProp(hLibWide, "Existing", 1);
    setLibWideFeatureList(hLibWide);
    TestEnumerator enumerator(m_hDeviceList, m_pLog.get());

    ASSERT_EQ(enumerator.RegisterLibWideFeatures(m_pLog.get()), 0);
    const HOBJ hCallbacks = enumerator.callbacks();
    EXPECT_EQ(hCallbacks, (listOf(hLibWide) & 0xFFFF0000u) | 1u);
    EXPECT_EQ(nameOf(hCallbacks), "Callbacks");
    EXPECT_EQ(queryParam(hCallbacks, pidFlags).value.uintRep, 0x13u);
    EXPECT_EQ(queryParam(hCallbacks, pidEntryCount).value.uintRep, 0u);
    const CComponentAccessor callbacks(hCallbacks);
    EXPECT_EQ(callbacks.getStringParam(pidDocString),
              "This list is meant as a container for the various callback handlers registered by the driver");
    EXPECT_EQ(callbacks.getStringParam(pidContentDescriptor), "Store callback handler here! ");
}

TEST_F(DeviceEnumeratorTest, DestructorDeletesDevicesAndLeavesTheirEntries)
{
    int destroyed = 0;
    {
        TestEnumerator enumerator(m_hDeviceList, m_pLog.get(), &destroyed);
        TestDeviceConfig second;
        second.serial = "S2";
        enumerator.m_reachable = {TestDeviceConfig(), second};
        ASSERT_EQ(enumerator.Enumerate(), 2);
        enumerator.addEmptySlot("S0");
        ASSERT_EQ(enumerator.Enumerate(), 3);
    }
    EXPECT_EQ(destroyed, 2);
    const HOBJ hDevices = listOf(m_hDeviceList);
    ASSERT_EQ(elementCount(m_hDeviceList), 2u);
    EXPECT_EQ(nameOf((hDevices & 0xFFFF0000u) | 0u), "S1");
    EXPECT_EQ(nameOf((hDevices & 0xFFFF0000u) | 1u), "S2");
}

struct CPUReportCase
{
    const char* name;
    int status;
    uint64_t features;
    const char* expected;
};

class FormatCPUFeatureReportCases : public ::testing::TestWithParam<CPUReportCase>
{
};

TEST_P(FormatCPUFeatureReportCases, NamesSetBitsInTableOrder)
{
    EXPECT_EQ(FormatCPUFeatureReport(GetParam().status, GetParam().features), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, FormatCPUFeatureReportCases,
    ::testing::Values(CPUReportCase{"NoBit", 0, 0, "Detected CPU features = None"},
                      CPUReportCase{"OneBit", 0, 0x4, "Detected CPU features = SSE2"},
                      CPUReportCase{"ThreeBits", 0, 0x7, "Detected CPU features = MMX, SSE, SSE2"},
                      CPUReportCase{"FirstAndLast", 0, 0x02000001ULL, "Detected CPU features = MMX, AVX512VL"},
                      CPUReportCase{"UnnamedBitOnly", 0, 1ULL << 40, "Detected CPU features = None"},
                      CPUReportCase{"FailedQuery", -8, 0x7, "Failed to query CPU features (error code: -8)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QueryCPUFeatures, GivesTheBitsOfTheImagePrimitives)
{
    Ipp64u expected = 0;
    ASSERT_EQ(ippGetCpuFeatures(&expected, nullptr), ippStsNoErr);
    uint64_t features = ~uint64_t{0};
    EXPECT_TRUE(QueryCPUFeatures(&features));
    EXPECT_EQ(features, expected);
    EXPECT_TRUE(QueryCPUFeatures());
}

} // namespace
} // namespace zv::test
