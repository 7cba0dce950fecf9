/*
 * Checks how command-line tokens become options, mostly through tables of input and expected
 * outcome. Each parser row goes through parseCommandLineTokens, after which its own callback
 * inspects the options and the shared test body compares the messages and the processed tokens. A
 * second table splits device values into their parts. The last test feeds the files of a corpus
 * directory to the fuzz entry point, so those inputs also run in an ordinary test run.
 */
#include "commandLineParse.h"
#include "commandLineParseFuzzEntry.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct CommandLineParseCase
{
    // Becomes the last part of the test name, so it must be unique within the table and made of
    // letters, digits and underscores.
    const char* name;
    std::vector<wxString> tokens;
    // Looks at just the options the row is about; messages and processed are compared for every
    // row.
    std::function<void(const CommandLineOptions&)> check;
    // The complete text, with a newline after each message; an empty string demands that nothing
    // was reported.
    const char* messages;
    // Tokens in input order, each followed by a blank. An unknown name such as 'foo=1' is listed
    // although it is ignored, whereas '=5' with its empty name is not.
    const char* processed;
};

class CommandLineParse : public ::testing::TestWithParam<CommandLineParseCase>
{
};

TEST_P(CommandLineParse, ReadsTheTokens)
{
    // 3 and 4 are the display counts that hold when no token sets them. They differ so that
    // swapped directions would show in the first row.
    const CommandLineOptions options = parseCommandLineTokens(GetParam().tokens, 3, 4);
    GetParam().check(options);
    EXPECT_EQ(options.messages, GetParam().messages);
    EXPECT_EQ(options.processedTokens, GetParam().processed);
}

const CommandLineParseCase kCommandLineParseCases[] = {
    {"nothing",
     {},
     [](const CommandLineOptions& o) {
         EXPECT_EQ(o.width, -1);
         EXPECT_EQ(o.displayCountX, 3);
         EXPECT_EQ(o.displayCountY, 4);
     },
     "",
     ""},
    {"widthInAnyCase",
     {"Width=800", "h=600"},
     [](const CommandLineOptions& o) {
         EXPECT_EQ(o.width, 800);
         EXPECT_EQ(o.height, 600);
     },
     "",
     "Width=800 h=600 "},
    {"tooManyDisplays",
     {"dcx=9", "dcy=-1"},
     [](const CommandLineOptions& o) {
         // A negative count ends at the upper limit, not the lower one: -1 gives 6 and is reported
         // as too many, while 0 gives 1 and is reported as too few.
         EXPECT_EQ(o.displayCountX, 6);
         EXPECT_EQ(o.displayCountY, 6);
     },
     "Too many displays in X-direction: 'dcx=9'. 6 is the current maximum.\n"
     "Too many displays in Y-direction: 'dcy=-1'. 6 is the current maximum.\n",
     "dcx=9 dcy=-1 "},
    {"noDisplay",
     {"dcx=0"},
     [](const CommandLineOptions& o) { EXPECT_EQ(o.displayCountX, 1); },
     "Too few displays in X-direction: 'dcx=0'. 1 is the current minimum.\n",
     "dcx=0 "},
    {"mostNegativeCount",
     {"dcx=-2147483648"},
     [](const CommandLineOptions& o) { EXPECT_EQ(o.displayCountX, 6); },
     "Too many displays in X-direction: 'dcx=-2147483648'. 6 is the current maximum.\n",
     "dcx=-2147483648 "},
    {"emptyValueIsTheImage",
     {"live=", "picture.png"},
     [](const CommandLineOptions& o) {
         // The token without '=' becomes the image. 'live=' has a name but no value and leaves the
         // flag off without a message.
         EXPECT_EQ(o.imageToken, "picture.png");
         EXPECT_FALSE(o.live);
     },
     "",
     "live= picture.png "},
    {"emptyName", {"=5"}, [](const CommandLineOptions&) {}, "Invalid command-line parameter: '=5'. Ignored.\n", ""},
    {"unknownName",
     {"foo=1", "splitter=1"},
     [](const CommandLineOptions&) {},
     "Invalid command-line parameter: 'foo=1'. Ignored.\nInvalid command-line parameter: 'splitter=1'. Ignored.\n",
     "foo=1 splitter=1 "},
    {"devicesInOrder",
     {"d=VD000001;Front", "device=VD000002"},
     [](const CommandLineOptions& o) {
         // Both spellings append to one list. The overlay text stays attached here;
         // splitDeviceToken separates it.
         EXPECT_EQ(o.deviceTokens, (std::vector<wxString>{"VD000001;Front", "VD000002"}));
     },
     "",
     "d=VD000001;Front device=VD000002 "},
    {"numbersFromTheirStart",
     {"x=  +12abc", "y=abc", "w=99999999999999999999", "asp=-99999999999"},
     [](const CommandLineOptions& o) {
         // Leading blanks and a plus sign are skipped and reading stops at the first other
         // character, so '  +12abc' gives 12 and 'abc' gives 0. Values beyond the int range end at
         // INT_MAX or INT_MIN instead of wrapping.
         EXPECT_EQ(o.xPos, 12);
         EXPECT_EQ(o.yPos, 0);
         EXPECT_EQ(o.width, INT_MAX);
         EXPECT_EQ(o.autoSwitchingPeriodMs, INT_MIN);
     },
     "",
     "x=  +12abc y=abc w=99999999999999999999 asp=-99999999999 "},
    {"flags",
     {"di=1", "dic=2", "ft=0", "fs=1", "live=1", "interfaceConfiguration=1", "allowFullDeviceFileAccess=1", "pgw=400"},
     [](const CommandLineOptions& o) {
         EXPECT_TRUE(o.debugInfo);
         // Set by the value 2, so a flag does not need to be exactly 1.
         EXPECT_TRUE(o.invisibleComponents);
         EXPECT_FALSE(o.fullTree);
         EXPECT_TRUE(o.fullScreen);
         EXPECT_TRUE(o.live);
         EXPECT_TRUE(o.interfaceConfiguration);
         EXPECT_TRUE(o.fullDeviceFileAccess);
         EXPECT_EQ(o.propGridWidth, 400);
     },
     "",
     "di=1 dic=2 ft=0 fs=1 live=1 interfaceConfiguration=1 allowFullDeviceFileAccess=1 pgw=400 "},
    {"quickSetup", {"qsw=0"}, [](const CommandLineOptions& o) { EXPECT_EQ(o.quickSetupMode, 2); }, "", "qsw=0 "},
    {"displayCountInAnyCase",
     {"DCX=2", "displayCountY=2"},
     [](const CommandLineOptions& o) {
         EXPECT_EQ(o.displayCountX, 2);
         EXPECT_EQ(o.displayCountY, 2);
     },
     "",
     "DCX=2 displayCountY=2 "},
};

INSTANTIATE_TEST_SUITE_P(Tokens, CommandLineParse, ::testing::ValuesIn(kCommandLineParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct DeviceTokenCase
{
    const char* name;
    const char* value;
    // Empty for an empty value. An empty serial in front of a separator is kept as an empty part,
    // so the overlay text stays at index 1.
    std::vector<wxString> parts;
};
class DeviceTokenSplit : public ::testing::TestWithParam<DeviceTokenCase>
{
};

TEST_P(DeviceTokenSplit, SerialAndOverlayText)
{
    // The row written "A\\;B;ovl" holds A\;B;ovl in memory: the escaped semicolon stays in the
    // first part without its backslash, and the second one separates.
    EXPECT_EQ(splitDeviceToken(GetParam().value), GetParam().parts);
}

INSTANTIATE_TEST_SUITE_P(Values, DeviceTokenSplit,
                         ::testing::Values(DeviceTokenCase{"SerialOnly", "VD000001", {"VD000001"}},
                                           DeviceTokenCase{"WithOverlay", "VD000001;Front", {"VD000001", "Front"}},
                                           DeviceTokenCase{"EscapedSeparator", "A\\;B;ovl", {"A;B", "ovl"}},
                                           DeviceTokenCase{"EmptySerial", ";Front", {"", "Front"}},
                                           DeviceTokenCase{"Empty", "", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Replays the seed inputs of the command line fuzz target through its own entry point.
TEST(CommandLineParseFuzzCorpus, SeedsKeepEveryContract)
{
    size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_COMMAND_LINE_PARSE_CORPUS_DIR)) {
        // Binary mode keeps the bytes as stored; text mode would change line ends on some
        // platforms.
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first argument keep this from being parsed as a
        // function declaration.
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(commandLineParseFuzzEntry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0)
            << entry.path();
        ++seeds;
    }
    // Without a minimum, an empty directory would pass with no input replayed.
    EXPECT_GE(seeds, 6u);
}

} // namespace
