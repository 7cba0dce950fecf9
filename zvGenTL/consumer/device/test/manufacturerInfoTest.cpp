#include "gentlconsumer/manufacturerInfo.h"

#include "base/textHelpers.h"
#include "capturingLogger.h"
#include "gentlconsumer/DetectedDeviceInfo.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace zv::test {
namespace {

// A record as the enumeration fills it, and what the classification makes of it.
struct ClassifyCase
{
    const char* name;
    const char* tlType;
    const char* vendor;
    const char* model;
    const char* deviceID;
    uint64_t mac;
    const char* manufacturerSpecificInfo;
    const char* version;
    uint32_t expectedFamily;
    uint32_t expectedClass;
    uint16_t expectedRequestCount;
    uint32_t expectedFirmware;
    const char* expectedFirmwareText;
    std::vector<std::string> expectedErrors;
    std::vector<std::string> expectedWarnings;
};

// A MAC outside the maker's blocks that the features file lists.
constexpr uint64_t kListedMAC = 0x020000AABBCCull;

class ClassifyDetectedDeviceTest : public ::testing::TestWithParam<ClassifyCase>
{
};

TEST_P(ClassifyDetectedDeviceTest, SetsFamilyClassRequestsAndFirmware)
{
    const ClassifyCase& c = GetParam();
    DetectedDeviceInfo device;
    device.tlType = c.tlType;
    device.vendor = c.vendor;
    device.model = c.model;
    device.deviceID = c.deviceID;
    device.macAddress = c.mac;
    device.serial = "S1";
    device.manufacturerSpecificInfo = c.manufacturerSpecificInfo;
    device.version = c.version;
    CCapturingLogger log;
    ClassifyDetectedDevice(device, {"02:00:00:aa:bb:cc"}, &log);
    EXPECT_EQ(device.deviceFamily, c.expectedFamily);
    EXPECT_EQ(device.deviceClass, c.expectedClass);
    EXPECT_EQ(device.defaultRequestCount, c.expectedRequestCount);
    EXPECT_EQ(device.firmwareVersion, c.expectedFirmware);
    EXPECT_EQ(device.firmwareVersionText, c.expectedFirmwareText);
    EXPECT_EQ(log.messagesOfLevel('E'), c.expectedErrors);
    EXPECT_EQ(log.messagesOfLevel('W'), c.expectedWarnings);
}

std::string invalidEntry(const std::string& token)
{
    return "ParseManufacturerSpecificInfo: Invalid manufacturer specific string entry(" + token +
           ") detected while processing device S1. Skipped.\n";
}

std::string unsupportedEntry(const std::string& token)
{
    return "ParseManufacturerSpecificInfo: Unsupported manufacturer specific string entry(" + token +
           ") detected while processing device S1. Skipped.\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClassifyDetectedDeviceTest,
    ::testing::Values(
        ClassifyCase{"OtherMakerKeepsDefaults",
                     "GEV",
                     "Acme",
                     "Cam",
                     "D",
                     0x001122334455ull,
                     "FW=1.2",
                     "",
                     0,
                     1,
                     10,
                     0,
                     "Unknown",
                     {},
                     {}},
        ClassifyCase{"ListedMACIsOldestPelkan",
                     "GEV",
                     "Acme",
                     "Cam",
                     "D",
                     kListedMAC,
                     "",
                     "FPGA:12 Firmware:001.02",
                     0x10002,
                     1,
                     10,
                     0x0102,
                     "1.02",
                     {},
                     {}},
        ClassifyCase{"OldestPelkanWarnsUnknownKey",
                     "GEV",
                     "Acme",
                     "Cam",
                     "D",
                     kListedMAC,
                     "",
                     "FPGA:12 Firmware:001.02 Foo:1",
                     0x10002,
                     1,
                     10,
                     0x0102,
                     "1.02",
                     {},
                     {unsupportedEntry("Foo:1")}},
        ClassifyCase{"OldestPelkanRejectsEveryMalformedToken",
                     "GEV",
                     "Acme",
                     "Cam",
                     "D",
                     kListedMAC,
                     "",
                     "Firmware:1.5 broken",
                     0x10002,
                     1,
                     10,
                     0x0105,
                     "1.5",
                     {invalidEntry("broken")},
                     {}},
        ClassifyCase{"ArdexByModel",
                     "U3V",
                     "Torvane",
                     "ZVARDEX3-M",
                     "D",
                     0,
                     "FW=1.2.3.4",
                     "",
                     0x20000,
                     1,
                     10,
                     0x01020034,
                     "1.2.3.4",
                     {},
                     {}},
        ClassifyCase{"ArdexByProductToken",
                     "U3V",
                     "Torvane",
                     "X",
                     "D",
                     0,
                     "A=1;2123x",
                     "",
                     0x20000,
                     1,
                     10,
                     0,
                     "Unknown",
                     {},
                     {unsupportedEntry("A=1")}},
        ClassifyCase{"ArdexBootDevice",
                     "U3V",
                     "Acme",
                     "X",
                     "USB_VID1AB2_PID0300_1",
                     0,
                     "",
                     "",
                     0x20000,
                     1,
                     10,
                     0,
                     "Unknown",
                     {},
                     {}},
        ClassifyCase{
            "U3VOfOtherMakerKeepsNoFamily", "U3V", "Acme", "zvArdex3", "D", 0, "", "", 0, 1, 10, 0, "Unknown", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The firmware rules of each family group, on a record that already carries its family: the classification above
// reaches these groups through the base library's model and MAC rules.
struct FirmwareCase
{
    const char* name;
    uint32_t family;
    const char* info;
    uint32_t expectedFirmware;
    uint32_t expectedClass;
    uint16_t expectedRequestCount;
    size_t expectedErrors;
};

class FirmwareOfFamily : public ::testing::TestWithParam<FirmwareCase>
{
};

TEST_P(FirmwareOfFamily, ParsesTheFamilysText)
{
    const FirmwareCase& c = GetParam();
    DetectedDeviceInfo device;
    device.tlType = "U3V";
    device.vendor = "Acme";
    device.deviceFamily = c.family;
    device.serial = "S1";
    device.manufacturerSpecificInfo = c.info;
    CCapturingLogger log;
    ClassifyDetectedDevice(device, {}, &log);
    EXPECT_EQ(device.deviceFamily, c.family);
    EXPECT_EQ(device.firmwareVersion, c.expectedFirmware);
    EXPECT_EQ(device.deviceClass, c.expectedClass);
    EXPECT_EQ(device.defaultRequestCount, c.expectedRequestCount);
    EXPECT_EQ(log.messagesOfLevel('E').size(), c.expectedErrors);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirmwareOfFamily,
    ::testing::Values(FirmwareCase{"HalvetLastTokenSilent", 0x30004, "FW=1.2.3;2xyz", 0x01020003, 1, 10, 0},
                      FirmwareCase{"TembarLastTokenError", 0x30001, "FW=1.2.3;2xyz", 0x010203, 2, 6, 1},
                      FirmwareCase{"TembarSilentKeys", 0x30002, "CPU=4;REV=2;FW=2.7", 0x0207, 2, 6, 0},
                      FirmwareCase{"Sorvit", 0x50000, "FW=1.2.3.4", 0x01020034, 1, 32, 0},
                      FirmwareCase{"Quorin", 0x10009, "FW=1.2", 0x01020000, 4, 10, 0},
                      FirmwareCase{"PelkanRB", 0x1000A, "X;FW=1", 0x01000000, 1, 25, 1},
                      FirmwareCase{"Dravil", 0x40000, "FW=3.1", 0x0301, 2, 6, 0},
                      FirmwareCase{"LaterFWWins", 0x30004, "FW=1.0.0;FW=2.0.0", 0x02000000, 1, 10, 0},
                      FirmwareCase{"UnknownFamilyParsesNothing", 0x77777, "FW=1.0", 0, 1, 10, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClassifyDetectedDevice, LogsAnUnsupportedKeyOnlyInTheGroupsThatCheckKeys)
{
    DetectedDeviceInfo device;
    device.tlType = "U3V";
    device.vendor = "Acme";
    device.deviceFamily = 0x30004;
    device.serial = "S1";
    device.manufacturerSpecificInfo = "FW=1.0;HW=2";
    CCapturingLogger log;
    ClassifyDetectedDevice(device, {}, &log);
    EXPECT_EQ(log.messagesOfLevel('W'), (std::vector<std::string>{unsupportedEntry("HW=2")}));
}

struct VersionCase
{
    const char* name;
    const char* text;
    uint32_t expected;
};

class ParseFirmwareVersionTest : public ::testing::TestWithParam<VersionCase>
{
};

TEST_P(ParseFirmwareVersionTest, PacksUpToFourClampedBytes)
{
    EXPECT_EQ(ParseFirmwareVersion(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseFirmwareVersionTest,
                         ::testing::Values(VersionCase{"FourParts", "1.2.3.4", 0x01020304},
                                           VersionCase{"ClampsAbove255", "1.300", 0x01FF},
                                           VersionCase{"SkipsToTheFirstDigit", "rev2.7", 0x0207},
                                           VersionCase{"NoDigits", "abc", 0}, VersionCase{"Empty", "", 0},
                                           VersionCase{"OnlyFourParts", "1.2.3.4.5", 0x01020304},
                                           VersionCase{"HugeNumber", "99999999999999999999.1", 0xFF01}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PackCase
{
    const char* name;
    const char* text;
    std::vector<uint32_t> widths;
    uint32_t expected;
};

class PackVersionFieldsTest : public ::testing::TestWithParam<PackCase>
{
};

TEST_P(PackVersionFieldsTest, FillsTheFieldsFromTheTop)
{
    const std::vector<uint32_t>& w = GetParam().widths;
    const uint32_t packed = w.size() == 3   ? PackVersionFields(GetParam().text, {w[0], w[1], w[2]})
                            : w.size() == 4 ? PackVersionFields(GetParam().text, {w[0], w[1], w[2], w[3]})
                                            : PackVersionFields(GetParam().text, {w[0]});
    EXPECT_EQ(packed, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PackVersionFieldsTest,
                         ::testing::Values(PackCase{"Halvet", "1.2.300", {8, 8, 16}, 0x0102012C},
                                           PackCase{"FourFields", "1.2.3.4", {8, 8, 12, 4}, 0x01020034},
                                           PackCase{"LimitsEachField", "1.2.5000.99", {8, 8, 12, 4}, 0x0102FFFF},
                                           PackCase{
                                               "MinusBeforeTheFirstDigitIsSkipped", "-1.0.0", {8, 8, 16}, 0x01000000},
                                           PackCase{"NegativeIsLargest", "1.-5.0", {8, 8, 16}, 0x01FF0000},
                                           PackCase{"WideFieldTakesAll", "7", {40}, 7},
                                           PackCase{"FieldsBeyond32BitsAreCut", "1.2.3", {16, 16, 16}, 0x00010002},
                                           PackCase{"NoDigits", "v", {8, 8, 16}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TrimLeft, RemovesTheLeadingRunOfTheSet)
{
    std::string text = "00v1.2";
    EXPECT_EQ(TrimLeft(text, "v0"), 3u);
    EXPECT_EQ(text, "1.2");
    std::string other = "1.0";
    EXPECT_EQ(TrimLeft(other, "v0"), 0u);
    EXPECT_EQ(other, "1.0");
}

TEST(MatchesDashedPartNumber, NeedsFourPartsOfTheSchemeAndThePrefix)
{
    EXPECT_TRUE(MatchesDashedPartNumber("123-456789-123456-AX31", "AX3"));
    EXPECT_TRUE(MatchesDashedPartNumber("123-456789-123456-ZZZZ", ""));
    EXPECT_FALSE(MatchesDashedPartNumber("123-456789-123456-ZZZZ", "AX3"));
    EXPECT_FALSE(MatchesDashedPartNumber("123-456789-123456-AX31", "AX31X"));
    EXPECT_FALSE(MatchesDashedPartNumber("12-456789-123456-AX31", "AX3"));
    EXPECT_FALSE(MatchesDashedPartNumber("123-456789-123456", "AX3"));
}

TEST(IsBootDeviceID, NeedsAnOwnVendorAndTheBootLoaderProduct)
{
    EXPECT_TRUE(IsBootDeviceID("USB3_VID1AB3_PID0300_X"));
    EXPECT_FALSE(IsBootDeviceID("USB3_VID1AB3_PID0301_X"));
    EXPECT_FALSE(IsBootDeviceID("USB3_VID1234_PID0300_X"));
    EXPECT_FALSE(IsBootDeviceID("vid1ab"));
}

} // namespace
} // namespace zv::test
