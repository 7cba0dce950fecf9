/*
 * Checks the decisions and texts behind the health checks of the system and its devices. Most
 * tests are value-parameterised: a row holds plain facts such as kernel output, addresses or
 * packet sizes, and the test passes them to one function and compares the number, flag or text it
 * returns. System access is replaced where possible, by a folder that imitates /proc/sys and by a
 * lambda that answers the MTU question. One test reads the running kernel and is skipped where the
 * file is absent.
 */
#include "healthChecks.h"
#include "KernelParameterReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace healthChecksTest {
namespace {

struct KernelLinesCase
{
    const char* name;
    const char* text;
    // -1 stands for a parameter that was not found, 0 for one that was found without a usable
    // number.
    int32_t value;
};
class KernelParameterLines : public ::testing::TestWithParam<KernelLinesCase>
{
};

TEST_P(KernelParameterLines, ReadsTheLastLineNamingTheParameter)
{
    EXPECT_EQ(parseKernelParameterLines(GetParam().text, "net.inet.udp.recvspace"), GetParam().value);
}

// The whole name must match and be followed by a colon or an equals sign: "recvspace2:" and
// "recvspace 5" both count as not found. When two lines name the parameter, the later one gives
// the value. Results are held between 0 and 2147483647, so -7 becomes 0 and 99999999999 becomes
// the maximum.
INSTANTIATE_TEST_SUITE_P(
    Cases, KernelParameterLines,
    ::testing::Values(KernelLinesCase{"Colon", "a.b: 1\nnet.inet.udp.recvspace: 123\n", 123},
                      KernelLinesCase{"Equals", "net.inet.udp.recvspace = 123", 123},
                      KernelLinesCase{"LaterOfTwo", "net.inet.udp.recvspace: 1\nnet.inet.udp.recvspace: 2\n", 2},
                      KernelLinesCase{"NoDigits", "net.inet.udp.recvspace: abc\n", 0},
                      KernelLinesCase{"LongerNameWithTheSameStart", "net.inet.udp.recvspace2: 5\n", -1},
                      KernelLinesCase{"OtherSeparator", "net.inet.udp.recvspace 5\n", -1},
                      KernelLinesCase{"Missing", "net.inet.raw.recvspace: 5\n", -1},
                      // Values beyond 32 bits must not wrap into small or negative sizes.
                      KernelLinesCase{"Huge", "net.inet.udp.recvspace: 99999999999\n", 2147483647},
                      KernelLinesCase{"Negative", "net.inet.udp.recvspace: -7\n", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProcSysKernelParameterReader, BothReceiveBufferNamesReadTheSocketCeiling)
{
    // The folder carries the test's name, which keeps it apart from folders of other tests in the
    // same temporary directory.
    const std::filesystem::path root =
        std::filesystem::path(::testing::TempDir()) /
        ("procsys_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(root / "net/core");
    const ProcSysKernelParameterReader reader(root.string());
    // The file does not exist yet, and a missing file reads as -1.
    EXPECT_EQ(reader.read("net.inet.udp.recvspace"), -1);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the next read opens the file.
    std::ofstream(root / "net/core/rmem_max") << "212992\n";
    EXPECT_EQ(reader.read("net.inet.udp.recvspace"), 212992);
    EXPECT_EQ(reader.read("net.inet.raw.recvspace"), 212992);
    // The reader accepts names it knows and does not turn a name into a path: this one is refused
    // although the matching file lies under the root.
    EXPECT_EQ(reader.read("net.core.rmem_max"), -1);
    EXPECT_EQ(reader.read("../../etc/passwd"), -1);
    std::ofstream(root / "net/core/rmem_max") << "garbage\n";
    // Text without a number gives -1 here, whereas parseKernelParameterLines gives 0 for a line
    // without digits.
    EXPECT_EQ(reader.read("net.inet.udp.recvspace"), -1);
    std::filesystem::remove_all(root);
}

TEST(ProcSysKernelParameterReader, ReadsTheRunningKernel)
{
    // Systems without this file, such as those that have no procfs, cannot run the check.
    if (!std::filesystem::exists("/proc/sys/net/core/rmem_max"))
        GTEST_SKIP() << "no /proc/sys/net/core/rmem_max";
    EXPECT_GT(ProcSysKernelParameterReader().read("net.inet.udp.recvspace"), 0);
}

TEST(ReceiveBufferLines, TheMinimumIsOk)
{
    // Starts as true so that the first check proves the function writes false and does not just
    // leave the flag alone.
    bool isLow = true;
    EXPECT_EQ(udpReceiveBufferLine(7454720, isLow),
              "   UDP Network Receive Buffer: \t7.11MB (recommended minimum: 7.11MB)  \tOK! \n");
    EXPECT_FALSE(isLow);
    // One byte under the minimum is low, though 7454719 bytes also print as 7.11MB: the comparison
    // uses bytes and not the rounded text.
    EXPECT_TRUE(udpReceiveBufferLine(7454719, isLow).Contains("\tLOW! \n"));
    EXPECT_TRUE(isLow);
    EXPECT_EQ(rawReceiveBufferLine(212992, isLow),
              "   Network Raw Receive Buffer: \t0.20MB (recommended minimum: 16.00MB)  \tLOW! \n");
    EXPECT_TRUE(isLow);
    // 16777216 is 16 * 1024 * 1024, exactly the 16.00MB minimum, and the minimum itself still
    // counts as enough.
    EXPECT_TRUE(rawReceiveBufferLine(16777216, isLow).EndsWith("\tOK! \n"));
    EXPECT_FALSE(isLow);
}

struct PerformanceCase
{
    const char* name;
    // The rows fill this, in order, with whether the device uses UDP, the auto-negotiation value,
    // whether a packet size is available, that size, and the size as text.
    DriverPerformanceFacts facts;
    // What the lambda in the test reports as MTU; the next field is what it returns, that is,
    // whether the MTU reaches the required minimum.
    long long mtu;
    bool isMTUAbove;
    const char* messageStart; // empty: no message
    bool asksMTU;
};
class DriverPerformance : public ::testing::TestWithParam<PerformanceCase>
{
};

TEST_P(DriverPerformance, WarnsAboutSmallPacketsOnUDP)
{
    bool asked = false;
    // Stands in for the query of the network card. It records that it was asked, because the
    // function must ask only when the answer matters, and hands the MTU back through the
    // reference.
    const wxString message = driverPerformanceMessage(GetParam().facts, [&](unsigned minimum, long long& mtu) {
        EXPECT_EQ(minimum, 6000u);
        asked = true;
        mtu = GetParam().mtu;
        return GetParam().isMTUAbove;
    });
    EXPECT_EQ(asked, GetParam().asksMTU);
    if (std::string(GetParam().messageStart).empty())
        EXPECT_EQ(message, "");
    else
        EXPECT_TRUE(message.StartsWith(GetParam().messageStart)) << message;
}

// The rows follow the order of the decisions. No UDP gives no message; deactivated negotiation
// gives its message without a query; a missing size or a size of 6000 and more ends without one.
// At 5999 the MTU is asked for: 9000 puts the blame on the negotiated size, 1500 on the card. An
// MTU of 0 means unknown and gives no message, even though 1500 is a small packet.
INSTANTIATE_TEST_SUITE_P(
    Cases, DriverPerformance,
    ::testing::Values(
        PerformanceCase{"Deactivated",
                        {true, 0, true, 1500, "1500"},
                        0,
                        true,
                        "The 'AutoNegotiatePacketSize' has been deactivated.",
                        false},
        PerformanceCase{"Exactly6000", {true, 1, true, 6000, "6000"}, 9000, true, "", false},
        PerformanceCase{
            "SmallWithJumboMTU",
            {true, 1, true, 5999, "5999"},
            9000,
            true,
            "The packet size negotiated between the device and the host system has been reported as '5999' bytes.",
            true},
        PerformanceCase{"SmallWithSmallMTU",
                        {true, 1, true, 5999, "5999"},
                        1500,
                        false,
                        "The NIC has reported its MTU as 1500 bytes. For optimal performance, a value of 6000 bytes",
                        true},
        PerformanceCase{"MTUUnknown", {true, 1, true, 1500, "1500"}, 0, true, "", true},
        PerformanceCase{"NoPacketSize", {true, 1, false, 0, "NOT SUPPORTED"}, 1500, false, "", false},
        PerformanceCase{"NotUDP", {false, 0, true, 1500, "1500"}, 1500, false, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DriverPerformance, TheDeactivatedTextNamesThePacketSize)
{
    // No packet size is available here, so the message must quote the text and not the number 0.
    const wxString message =
        driverPerformanceMessage({true, 0, false, 0, "NOT SUPPORTED by the GenICam XML file of the device"},
                                 [](unsigned, long long&) { return true; });
    EXPECT_TRUE(message.Contains("value (NOT SUPPORTED by the GenICam XML file of the device) thus")) << message;
}

struct ReachCase
{
    const char* name;
    std::vector<GevSubnet> subnets;
    bool isReachable;
};
class GevReachability : public ::testing::TestWithParam<ReachCase>
{
};

// Addresses are plain integers with the first octet in the highest byte: 0xC0, 0xA8, 0x00, 0x64.
// The 64-bit type keeps them positive.
constexpr int64_t kHealthIP = 0xC0A80064;   // 192.168.0.100
constexpr int64_t kHealthMask = 0xFFFFFF00; // 255.255.255.0

TEST_P(GevReachability, ASubnetOrTheUnicastListReachesTheDevice)
{
    EXPECT_EQ(isGevDeviceReachable(kHealthIP, kHealthMask, GetParam().subnets), GetParam().isReachable);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GevReachability,
    ::testing::Values(ReachCase{"SameNetwork", {{0xC0A80001, kHealthMask, {}}}, true},
                      ReachCase{"MaskMismatch", {{0xC0A80001, 0xFFFF0000, {}}}, false},
                      ReachCase{"OtherNetwork", {{0xC0A80101, kHealthMask, {}}}, false},
                      ReachCase{"SecondSubnet", {{0x0A000001, kHealthMask, {}}, {0xC0A80001, kHealthMask, {}}}, true},
                      ReachCase{"UnicastHoldsTheIP", {{0x0A000001, kHealthMask, {0x0A000005, kHealthIP}}}, true},
                      // The first subnet with a unicast list decides; later subnets are not looked at.
                      ReachCase{"UnicastWithoutTheIPStops",
                                {{0x0A000001, kHealthMask, {0x0A000005}}, {0xC0A80001, kHealthMask, {}}},
                                false},
                      ReachCase{"NoSubnets", {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HealthWalkCount, AProducersMaximumCannotMakeAnEndlessWalk)
{
    // The maximum is the last index, so the count is one more: 4094 gives 4095 and -1 gives 0.
    // Counts stop at 4096; a maximum of 4095 gives exactly that without being capped. For the
    // largest 64-bit value adding 1 would overflow, so the limit has to be tested before the
    // addition.
    const struct
    {
        long long maximum;
        long long count;
        bool isCapped;
    } cases[] = {{-1, 0, false},      {0, 1, false},      {4094, 4095, false},
                 {4095, 4096, false}, {4096, 4096, true}, {0x7FFFFFFFFFFFFFFFLL, 4096, true}};
    for (const auto& c : cases) {
        // Starts as the opposite of the expected flag, so a function that leaves it unwritten
        // fails in each row.
        bool isCapped = !c.isCapped;
        EXPECT_EQ(healthWalkCount(c.maximum, isCapped), c.count) << c.maximum;
        EXPECT_EQ(isCapped, c.isCapped) << c.maximum;
    }
}

struct FirmwareTextCase
{
    const char* name;
    bool isIncorrect;
    bool isRebootRecommended;
    const char* caption;
    // A fragment of the text that is particular to this combination of flags.
    const char* part;
};
class FirmwareWarningTexts : public ::testing::TestWithParam<FirmwareTextCase>
{
};

TEST_P(FirmwareWarningTexts, NameTheSerialAndTheCase)
{
    const FirmwareTextCase& c = GetParam();
    EXPECT_EQ(firmwareWarningCaption(c.isIncorrect), c.caption);
    const wxString text = firmwareWarningText("S1", c.isIncorrect, c.isRebootRecommended);
    EXPECT_TRUE(text.StartsWith(
        wxString::Format("Device 'S1' uses an %s firmware version.\n\n", c.isIncorrect ? "incorrect" : "outdated")))
        << text;
    EXPECT_TRUE(text.Contains(c.part)) << text;
    // Comparing the result with the flag checks both directions: the sentence is there when a
    // reboot is recommended and absent when it is not.
    EXPECT_EQ(text.Contains("You may have to reboot the system"), c.isRebootRecommended) << text;
    EXPECT_TRUE(text.EndsWith("You can later re-enable this message box under 'Settings -> Options...'.")) << text;
    EXPECT_EQ(
        firmwareWarningLogLine("S1", c.isIncorrect, c.isRebootRecommended)
            .EndsWith(c.isRebootRecommended ? "Korbel tool and then reboot the system.\n" : "with the Korbel tool.\n"),
        true);
}

// Several fragments run across the point where the reboot sentence is put in or left out.
// "option)." is followed by " You may have to reboot" in one case and by a paragraph break in the
// other, so a lost blank or line break would show.
INSTANTIATE_TEST_SUITE_P(
    Cases, FirmwareWarningTexts,
    ::testing::Values(
        FirmwareTextCase{"IncorrectReboot", true, true, "Incorrect Firmware Version Used",
                         "'Run as administrator' option). You may have to reboot the system for the new firmware to be "
                         "used and recognized.\n\nPress 'Cancel'"},
        FirmwareTextCase{"IncorrectNoReboot", true, false, "Incorrect Firmware Version Used",
                         "Press 'No' to close this application and launch Korbel"},
        FirmwareTextCase{"OutdatedReboot", false, true, "Firmware Update Available",
                         "Under some versions of Windows this will only work"},
        FirmwareTextCase{"OutdatedNoReboot", false, false, "Firmware Update Available",
                         "option).\n\nPress 'Cancel' to continue without updating"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FirmwareWarningTexts, TheLogLineNamesTheKind)
{
    EXPECT_EQ(firmwareWarningLogLine("S1", false, false),
              "WARNING: Device 'S1' uses an outdated firmware version. It's recommended to update the firmware with "
              "the Korbel tool.\n");
}

TEST(RescueModeTexts, EachKindHasItsFirstParagraphAndTheSameSecond)
{
    const std::vector<std::pair<RescueModeKind, const char*>> kinds = {
        {RescueModeKind::krvGigE, "Rescue Mode detected:\n\n"},
        {RescueModeKind::ardex3BootProgrammer, "BootProgrammer Mode detected:\n\n"},
        {RescueModeKind::pelkanXBootSection, "BootSection Mode detected:\n\n"},
        {RescueModeKind::backupFirmware, "Backup Firmware detected:\n\n"}};
    for (const auto& [kind, start] : kinds) {
        const wxString text = rescueModeText(kind);
        EXPECT_TRUE(text.StartsWith(start)) << text;
        // This part is the same for all four kinds; its leading blank shows that it continues a
        // sentence line and does not open a paragraph.
        EXPECT_TRUE(text.Contains(" Press 'Yes' to end Tesselink now and start the Korbel tool.\n\nPress 'No' to "
                                  "continue anyway.\n\nPress 'Cancel'"))
            << text;
    }
}

struct ToolArgvCase
{
    const char* name;
    const char* serial;
    bool isAccepted;
};
class ConfigurationToolArgv : public ::testing::TestWithParam<ToolArgvCase>
{
};

TEST_P(ConfigurationToolArgv, PassesOnlyPlainSerials)
{
    // The list starts filled: an accepted serial has to replace the old entry, and a refused one
    // has to leave the list empty.
    std::vector<std::string> argv = {"left over"};
    EXPECT_EQ(configurationToolArgv(GetParam().serial, true, argv), GetParam().isAccepted);
    if (GetParam().isAccepted)
        EXPECT_EQ(argv, (std::vector<std::string>{"Korbel", std::string("update_fw=") + GetParam().serial}));
    else
        EXPECT_TRUE(argv.empty());
}

// Letters, digits, underscore, dot and hyphen pass, up to a length that Longest and TooLong mark
// from both sides. An empty serial, blanks, slashes and shell characters are refused. "--x" is
// accepted because the serial is appended to "update_fw=" and so never starts an argument of its
// own.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigurationToolArgv,
    ::testing::Values(ToolArgvCase{"Plain", "VD000001", true}, ToolArgvCase{"Punctuation", "GX_1.2-3", true},
                      ToolArgvCase{"Longest", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", true},
                      ToolArgvCase{"TooLong", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
                                   false},
                      ToolArgvCase{"Empty", "", false}, ToolArgvCase{"ShellText", "S;rm -rf ~", false},
                      ToolArgvCase{"Blank", "S 1", false}, ToolArgvCase{"Option", "--x", true},
                      ToolArgvCase{"Slash", "a/b", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigurationToolArgv, AloneWithoutSerial)
{
    std::vector<std::string> argv;
    // The serial contains a character that would be refused, but with the flag off it is neither
    // checked nor passed on.
    EXPECT_TRUE(configurationToolArgv("ignored;", false, argv));
    EXPECT_EQ(argv, (std::vector<std::string>{"Korbel"}));
}

TEST(MakeLowerCase, LowersEveryCharacter)
{
    // Characters without a lower case form, here the blank and the digit, stay as they are.
    EXPECT_EQ(makeLowerCase<char>(std::string("UnKnOwN 1")), "unknown 1");
}

} // namespace
} // namespace healthChecksTest
