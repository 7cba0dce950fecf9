#include "gentlconsumer/deviceFamily.h"

#include "gentlconsumer/DetectedDeviceInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace zv::test {
namespace {

struct FamilyCase
{
    const char* name;
    const char* model;
    const char* manufacturerSpecificInfo;
    uint32_t family;
    const char* vendor;
    const char* tlType;
    const char* expectedFamily;
    const char* expectedSeries;
};

class DeviceFamilyClassification : public ::testing::TestWithParam<FamilyCase>
{
};

TEST_P(DeviceFamilyClassification, GivesFamilyAndSeriesTexts)
{
    DetectedDeviceInfo info;
    info.model = GetParam().model;
    info.manufacturerSpecificInfo = GetParam().manufacturerSpecificInfo;
    info.deviceFamily = GetParam().family;
    info.vendor = GetParam().vendor;
    info.tlType = GetParam().tlType;
    EXPECT_EQ(GetFamily(info), GetParam().expectedFamily);
    EXPECT_EQ(GetDeviceFamilyName(info), GetParam().expectedSeries);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceFamilyClassification,
    ::testing::Values(
        // The prefix test ignores the letter case; the series keeps it.
        FamilyCase{"ModelSeriesKeepsCase", "krv ca-ab1-x", "", 0x10002, "", "GEV", "zvPelkan", "krv ca-ab1"},
        // The first '-' behind the prefix at position 9 falls through to the token, then to the family code.
        FamilyCase{"ModelDashAtNineFallsThrough", "KRV CA-AB-X", "", 0x1000A, "", "GEV", "zvPelkan", "KRV CA-RB"},
        FamilyCase{"ModelWithoutSecondDash", "KRV CA-AB1", "x=1;QZ-55", 0x1000A, "", "GEV", "zvPelkan", "KRV CA-QZ"},
        FamilyCase{"TokenAfterPairs", "M", "x=1;QZ-55", 0x10002, "", "GEV", "zvPelkan", "KRV CA-QZ"},
        FamilyCase{"LastPieceIsAPair", "M", "a=1;b=2", 0x1000C, "", "GEV", "zvPelkan", "KRV CA-RD"},
        FamilyCase{"TokenDashAtZero", "M", "-5", 0x1000C, "", "GEV", "zvPelkan", "KRV CA-"},
        FamilyCase{"TokenDashTooLate", "M", "ABCDE-5", 0x1000D, "", "GEV", "zvPelkan", "KRV CA-RE"},
        FamilyCase{"OwningCompanyInAnyCase", "M", "", 0x10003, "KESTROW Vision", "GEV", "KRV CA", "KRV CA-RA"},
        FamilyCase{"MakerIsNotTheOwningCompany", "M", "", 0x10003, "Torvane Kestrow", "GEV", "zvPelkan", "KRV CA-RA"},
        FamilyCase{"OtherVendor", "M", "", 0x10003, "Acme", "GEV", "zvPelkan", "KRV CA-RA"},
        FamilyCase{"Ardex3OwningCompany", "M", "", 0x20000, "kestrow", "U3V", "KRV CA", "KRV CA-RF"},
        FamilyCase{"Ardex3", "M", "", 0x20000, "Torvane", "U3V", "zvArdex3", "KRV CA-RF"},
        FamilyCase{"Quorin", "M", "", 0x10009, "", "GEV", "zvQuorin", "KRV CA-RA"},
        FamilyCase{"Tembar", "M", "", 0x30002, "", "GEV", "zvTembar", "zvTembar"},
        FamilyCase{"Halvet", "M", "", 0x30004, "", "GEV", "zvHalvet", "zvHalvet"},
        FamilyCase{"Dravil", "M", "", 0x40000, "", "U3V", "zvDravil", "zvDravil"},
        FamilyCase{"Sorvit", "M", "", 0x50000, "", "PCI", "zvSorvit", "KRV CA-RG"},
        FamilyCase{"OtherGigEVision", "M", "", 0x10004, "", "GEV", "GigEVisionDevice", "GigEVisionDevice"},
        FamilyCase{"OtherCustom", "M", "", 0x10004, "", "Custom", "UnknownDevice", "UnknownDevice"},
        FamilyCase{"OtherUSB3Vision", "M", "", 0x1000E, "", "U3V", "USB3VisionDevice", "USB3VisionDevice"},
        FamilyCase{"OtherPCI", "M", "", 0, "", "PCI", "zvSorvit", "zvSorvit"}),
    [](const auto& info) { return std::string(info.param.name); });

struct TokenCase
{
    const char* name;
    const char* text;
    const char* token;
};

class TrailingProductToken : public ::testing::TestWithParam<TokenCase>
{
};

TEST_P(TrailingProductToken, IsTheLastPieceWithoutEqualsSign)
{
    EXPECT_EQ(GetTrailingProductToken(GetParam().text), GetParam().token);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrailingProductToken,
                         ::testing::Values(TokenCase{"Empty", "", ""}, TokenCase{"OnlySeparators", ";;", ""},
                                           TokenCase{"Single", "AB-1234", "AB-1234"},
                                           TokenCase{"AfterPairs", "a=1;b=2;AB-1234", "AB-1234"},
                                           TokenCase{"TrailingSeparator", "a=1;AB-1234;", "AB-1234"},
                                           TokenCase{"LastIsPair", "AB-1;b=2", ""},
                                           TokenCase{"LeadingEquals", "a=1;=AB", "=AB"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ClassifyManufacturer, TestsTheMakerFirst)
{
    EXPECT_EQ(ClassifyManufacturer("TORVANE GmbH"), kManufacturerMaker);
    EXPECT_EQ(ClassifyManufacturer("Kestrow torvane"), kManufacturerMaker);
    EXPECT_EQ(ClassifyManufacturer("KeStRoW"), kManufacturerOwningCompany);
    EXPECT_EQ(ClassifyManufacturer("Acme"), kManufacturerOther);
    EXPECT_TRUE(IsOwnManufacturer("kestrow"));
    EXPECT_FALSE(IsOwnManufacturer(""));
}

} // namespace
} // namespace zv::test
