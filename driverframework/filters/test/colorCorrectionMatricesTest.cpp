#include "driverframework/colorCorrectionMatrices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace zv::test {
namespace {

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

uint32_t methodOf(uint32_t code)
{
    return code >> 28;
}
uint32_t groupOf(uint32_t code)
{
    return (code >> 16) & 0xFFF;
}

TEST(ColorCorrectionMatrices, EntriesFollowTheCodeLayout)
{
    std::set<uint32_t> codes;
    size_t xyzNames = 0;
    size_t wpplsNames = 0;
    bool wpplsSeen = false;
    std::map<uint32_t, size_t> xyzPerGroup;
    std::map<uint32_t, size_t> wpplsPerGroup;
    for (const CorrectionMatrixEntry& entry : kCorrectionMatrixEntries) {
        EXPECT_TRUE(codes.insert(entry.code).second) << std::hex << entry.code;
        const bool isXYZ = (entry.code & kCorrectionMethodXYZBit) != 0;
        EXPECT_EQ(methodOf(entry.code), isXYZ ? 2u : 1u) << std::hex << entry.code;
        ASSERT_LT(entry.matrixIndex, kCorrectionMatrixCount);
        if (!entry.pName) {
            EXPECT_EQ(groupOf(entry.code), 1u);
            continue;
        }
        const std::string name = entry.pName;
        EXPECT_EQ(endsWith(name, "_CIECAM16"), isXYZ) << name;
        EXPECT_EQ(endsWith(name, "_WPPLS"), !isXYZ) << name;
        // Every "_CIECAM16" text comes before the first "_WPPLS" one.
        EXPECT_FALSE(isXYZ && wpplsSeen) << name;
        wpplsSeen = wpplsSeen || !isXYZ;
        ++(isXYZ ? xyzNames : wpplsNames);
        ++(isXYZ ? xyzPerGroup : wpplsPerGroup)[groupOf(entry.code)];
    }
    EXPECT_EQ(codes.size(), 160u);
    EXPECT_EQ(xyzNames, 95u);
    EXPECT_EQ(wpplsNames, 63u);
    EXPECT_EQ(xyzPerGroup, (std::map<uint32_t, size_t>{{1, 31}, {2, 26}, {3, 10}, {4, 8}, {5, 20}}));
    EXPECT_EQ(wpplsPerGroup, (std::map<uint32_t, size_t>{{2, 26}, {3, 9}, {4, 8}, {5, 20}}));
    // Every model correction has a twin in XYZ with the same group and index.
    for (const uint32_t code : codes) {
        if (methodOf(code) == 1) {
            EXPECT_EQ(codes.count((code & 0x0FFFFFFFu) | 0x20000000u), 1u) << std::hex << code;
        }
    }
}

TEST(ColorCorrectionMatrices, FiftyFiveMatricesNeverShareAMethod)
{
    std::map<uint8_t, std::set<bool>> methodsOfMatrix;
    for (const CorrectionMatrixEntry& entry : kCorrectionMatrixEntries) {
        methodsOfMatrix[entry.matrixIndex].insert((entry.code & kCorrectionMethodXYZBit) != 0);
    }
    EXPECT_EQ(methodsOfMatrix.size(), kCorrectionMatrixCount);
    size_t xyzMatrices = 0;
    for (const auto& [index, methods] : methodsOfMatrix) {
        ASSERT_EQ(methods.size(), 1u) << static_cast<int>(index);
        const bool isXYZ = *methods.begin();
        xyzMatrices += isXYZ ? 1 : 0;
        const double white[3] = {isXYZ ? 0.9642 : 1.0, 1.0, isXYZ ? 0.8249 : 1.0};
        for (int r = 0; r < 3; ++r) {
            const double* const pRow = kCorrectionMatrices[index].rows[r];
            EXPECT_NEAR(pRow[0] + pRow[1] + pRow[2], white[r], 0.002) << static_cast<int>(index) << " row " << r;
        }
    }
    EXPECT_EQ(xyzMatrices, 30u);
    std::set<std::vector<double>> distinct;
    for (const CorrectionMatrix& matrix : kCorrectionMatrices) {
        distinct.insert(std::vector<double>(&matrix.rows[0][0], &matrix.rows[0][0] + 9));
    }
    EXPECT_EQ(distinct.size(), kCorrectionMatrixCount);
}

TEST(ColorCorrectionMatrices, EverySensorIdentifierHasAnXYZMatrix)
{
    // The identifiers the image sensor table of the GenTL driver hands out.
    for (const uint32_t index : {0x01u, 0x02u, 0x03u, 0x04u, 0x06u, 0x07u, 0x08u, 0x09u, 0x0Au, 0x0Bu, 0x0Cu,
                                 0x0Du, 0x0Eu, 0x0Fu, 0x10u, 0x11u, 0x12u, 0x13u, 0x14u, 0x15u, 0x17u, 0x18u,
                                 0x19u, 0x1Au, 0x1Bu, 0x1Cu, 0x26u, 0x27u, 0x28u, 0x29u, 0x2Bu}) {
        const uint32_t code = 0x20010000u | index;
        const CorrectionMatrix* const pMatrix = FindCorrectionMatrix(code);
        ASSERT_NE(pMatrix, nullptr) << std::hex << code;
        EXPECT_NEAR(pMatrix->rows[2][0] + pMatrix->rows[2][1] + pMatrix->rows[2][2], 0.825, 0.002);
    }
    EXPECT_EQ(FindCorrectionMatrix(0x11000), nullptr);
    EXPECT_EQ(FindCorrectionMatrix(0x20010030), nullptr);
    const auto isNamed = [](uint32_t code, const char* pName) {
        for (const CorrectionMatrixEntry& entry : kCorrectionMatrixEntries) {
            if (entry.code == code) {
                return entry.pName != nullptr && std::string(entry.pName) == pName;
            }
        }
        return false;
    };
    EXPECT_TRUE(isNamed(0x20010007, "Sony_ICX424_CIECAM16"));
    EXPECT_TRUE(isNamed(0x20010015, "Aptina_AR0331_CIECAM16"));
}

} // namespace
} // namespace zv::test
