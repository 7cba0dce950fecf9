#include "gentlconsumer/sensorInfoTable.h"

#include "driverframework/colorCorrectionMatrices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>

namespace zv::test::sensorTable {
namespace {

struct LookUpCase
{
    const char* name;
    const char* sensor;
    bool isFound;
    uint32_t typeCode;
    uint32_t matrix;
};

class SensorInfoTableLookUp : public ::testing::TestWithParam<LookUpCase>
{
};

TEST_P(SensorInfoTableLookUp, FindsExactNamesOnly)
{
    const auto& table = GetSensorInfoTable();
    const auto found = table.find(GetParam().sensor);
    ASSERT_EQ(found != table.end(), GetParam().isFound);
    if (GetParam().isFound) {
        EXPECT_EQ(found->second, static_cast<uint64_t>(GetParam().matrix) << 32 | GetParam().typeCode);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SensorInfoTableLookUp,
                         ::testing::Values(LookUpCase{"ICX424", "ICX424", true, 2, 0x20010007},
                                           LookUpCase{"ICX424_3CCD", "ICX424_3CCD", true, 12, 0x20010007},
                                           LookUpCase{"IMX250", "IMX250", true, 46, 0x2001001C},
                                           LookUpCase{"IMX250Underscore", "IMX250_", true, 51, 0x2001001C},
                                           LookUpCase{"IMX174", "IMX174", true, 39, 0x20010017},
                                           LookUpCase{"AR0331", "AR0331", true, 37, 0x20010015},
                                           LookUpCase{"MT9V034", "MT9V034", true, 8, 0x20010001},
                                           LookUpCase{"IMX900", "IMX900", true, 103, 0x2001002B},
                                           LookUpCase{"LowerCase", "imx174", false, 0, 0},
                                           LookUpCase{"Prefix", "IMX25", false, 0, 0},
                                           LookUpCase{"Empty", "", false, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SensorInfoTable, HoldsEveryListedSensorOnceWithAKnownMatrix)
{
    const auto& table = GetSensorInfoTable();
    EXPECT_EQ(table.size(), 81u);
    EXPECT_EQ(table.begin()->first, "AR0331");
    EXPECT_EQ(table.rbegin()->first, "MT9V034");
    std::set<uint32_t> typeCodes;
    for (const auto& [name, word] : table) {
        const uint32_t matrix = static_cast<uint32_t>(word >> 32);
        EXPECT_EQ(matrix & 0xFFFF0000u, 0x20010000u) << name;
        EXPECT_NE(FindCorrectionMatrix(matrix), nullptr) << name;
        EXPECT_TRUE(typeCodes.insert(static_cast<uint32_t>(word)).second) << name;
    }
    EXPECT_EQ(&table, &GetSensorInfoTable());
}

TEST(SensorInfoTable, DocumentsOneLinePerSensorInByteOrder)
{
    std::istringstream text(SensorListText(GetSensorInfoTable()));
    std::string line;
    std::string previous;
    size_t lines = 0;
    while (std::getline(text, line)) {
        ASSERT_GE(line.size(), 24u) << line;
        EXPECT_EQ(line.substr(20, 3), " = ") << line;
        const std::string name = line.substr(0, line.find(' '));
        EXPECT_LT(previous, name);
        previous = name;
        ++lines;
    }
    EXPECT_EQ(lines, 81u);
    EXPECT_NE(SensorListText(GetSensorInfoTable()).find("\nEV76C570_AxT6        = 44\n"), std::string::npos);
    EXPECT_EQ(SensorListText(GetSensorInfoTable()).rfind("MT9V034              = 8\n"),
              SensorListText(GetSensorInfoTable()).size() - 25);
}

} // namespace
} // namespace zv::test::sensorTable
