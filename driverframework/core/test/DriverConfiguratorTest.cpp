#include "driverframework/DriverConfiguratorWithCustomFeatureListSupport.h"

#include "DriverTestDoubles.h"
#include "base/textHelpers.h"
#include "driverframework/customFeaturesFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zv::test {
namespace {

ParamRecord record(TParamRecordType type, uint32_t value)
{
    ParamRecord result{};
    result.type = type;
    result.value.uintRep = value;
    return result;
}

struct SetParamCase
{
    const char* name;
    int32_t paramID;
    std::vector<ParamRecord> records;
    bool nullRecords;
    int expectedResult;
    HOBJ expectedHandle;
};

class DriverConfiguratorSetParam : public CDeviceListTest, public ::testing::WithParamInterface<SetParamCase>
{
};

TEST_P(DriverConfiguratorSetParam, StoresOnlyAHandleRecordOfParameter2)
{
    const SetParamCase& testCase = GetParam();
    DriverConfiguratorWithCustomFeatureListSupport configurator(nullptr);
    const ParamRecord* pRecords = testCase.nullRecords ? nullptr : testCase.records.data();
    EXPECT_EQ(configurator.DoSetParam(0, testCase.paramID, pRecords, testCase.records.size()), testCase.expectedResult);
    EXPECT_EQ(DriverConfiguratorWithCustomFeatureListSupport::GetLibWideFeatureListHandle(), testCase.expectedHandle);
}

INSTANTIATE_TEST_SUITE_P(
    Records, DriverConfiguratorSetParam,
    ::testing::Values(
        SetParamCase{"HandleRecord", 2, {record(prtHandle, 0x50000)}, false, 0, 0x50000},
        SetParamCase{"OnlyFirstRecordCounts", 2, {record(prtHandle, 0x60000), record(prtInt, 1)}, false, 0, 0x60000},
        SetParamCase{"IntRecord", 2, {record(prtInt, 0x50000)}, false, -2108, INVALID_ID},
        SetParamCase{"NoRecord", 2, {}, false, -2108, INVALID_ID},
        SetParamCase{"NullRecords", 2, {record(prtHandle, 0x50000)}, true, -2108, INVALID_ID},
        SetParamCase{"OtherParameter", 3, {record(prtHandle, 0x50000)}, false, -2120, INVALID_ID}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DriverConfigurator, AnswersEveryParameterAsUnsupported)
{
    const ParamRecord in = record(prtHandle, 0x50000);
    ParamRecord out{};
    DriverConfigurator base(nullptr);
    EXPECT_EQ(base.DoGetParam(0, 2, &in, 1, &out, 1), -2120);
    EXPECT_EQ(base.DoSetParam(0, 2, &in, 1), -2120);
    DriverConfiguratorWithCustomFeatureListSupport configurator(nullptr);
    EXPECT_EQ(configurator.DoGetParam(0, 2, &in, 1, &out, 1), -2120);
}

// "<data>" stands for the data directory.
struct FeaturesPathCase
{
    const char* name;
    std::optional<std::string> variable;
    std::string defaultDirectory;
    std::string expected;
};

std::string directoryOfLength(size_t length)
{
    return "/" + std::string(length - 1, 'd');
}

class CustomFeaturesFilePath : public CDeviceListTest, public ::testing::WithParamInterface<FeaturesPathCase>
{
};

TEST_P(CustomFeaturesFilePath, ChoosesDirectoryAndFitsInto256Bytes)
{
    const FeaturesPathCase& testCase = GetParam();
    setFeaturesDirVariable(testCase.variable ? testCase.variable->c_str() : nullptr);
    std::string expected = testCase.expected;
    ReplaceAll(expected, "<data>", dataDirectory());
    EXPECT_EQ(GetCustomFeaturesFilePath(testCase.defaultDirectory), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, CustomFeaturesFilePath,
    ::testing::Values(
        FeaturesPathCase{"VariableWithoutSeparator", "/opt/features", "", "/opt/features/features.xml"},
        FeaturesPathCase{"VariableWithBackslash", "C:\\features\\", "", "C:\\features\\features.xml"},
        FeaturesPathCase{"VariableWithSlash", "/opt/features/", "/def", "/opt/features/features.xml"},
        FeaturesPathCase{"VariableBeforeDefault", "/env", "/def", "/env/features.xml"},
        FeaturesPathCase{"EmptyVariableUsesDefault", "", "/def", "/def/features.xml"},
        FeaturesPathCase{"UnsetUsesDefault", std::nullopt, "/def", "/def/features.xml"},
        FeaturesPathCase{"BothEmptyUseDataDirectory", std::nullopt, "", "<data>/features.xml"},
        FeaturesPathCase{"Directory242Fits", directoryOfLength(242), "", directoryOfLength(242) + "/features.xml"},
        FeaturesPathCase{"Directory243DoesNotFit", directoryOfLength(243), "", directoryOfLength(243) + "/"},
        FeaturesPathCase{"Default243DoesNotFit", std::nullopt, directoryOfLength(243), directoryOfLength(243) + "/"}),
    [](const auto& info) { return std::string(info.param.name); });

class CustomFeaturesFileExistsTest : public CDeviceListTest
{
protected:
    std::string makeDirectory(const std::string& name)
    {
        const std::string directory = m_root + "/" + name;
        std::filesystem::create_directories(directory);
        return directory;
    }
};

TEST_F(CustomFeaturesFileExistsTest, TrueOnlyForReadableRegularFile)
{
    const std::string withFile = makeDirectory("withFile");
    zvtest::writeFile(withFile + "/features.xml", "<PropList/>");
    const std::string withoutFile = makeDirectory("withoutFile");
    const std::string featuresIsDirectory = makeDirectory("dirFeatures");
    std::filesystem::create_directory(featuresIsDirectory + "/features.xml");
    // Too long for "features.xml": the path is the existing directory itself.
    const std::string longDirectory = makeDirectory(std::string(243 - m_root.size() - 1, 'd'));
    zvtest::writeFile(longDirectory + "/features.xml", "<PropList/>");

    EXPECT_FALSE(CustomFeaturesFileExists());
    setFeaturesDirVariable(withFile.c_str());
    EXPECT_TRUE(CustomFeaturesFileExists());
    setFeaturesDirVariable(withoutFile.c_str());
    EXPECT_FALSE(CustomFeaturesFileExists());
    setFeaturesDirVariable(featuresIsDirectory.c_str());
    EXPECT_FALSE(CustomFeaturesFileExists());
    setFeaturesDirVariable(longDirectory.c_str());
    ASSERT_EQ(GetCustomFeaturesFilePath(""), longDirectory + "/");
    EXPECT_FALSE(CustomFeaturesFileExists());
}

TEST_F(CustomFeaturesFileExistsTest, FoundInDataDirectoryWithoutVariable)
{
    zvtest::writeFile(dataDirectory() + "/features.xml", "<PropList/>");
    EXPECT_TRUE(CustomFeaturesFileExists());
}

} // namespace
} // namespace zv::test
