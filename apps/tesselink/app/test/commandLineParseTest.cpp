#include "commandLineParse.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

struct CommandLineParseCase
{
    const char* name;
    std::vector<wxString> tokens;
    std::function<void(const CommandLineOptions&)> check;
    const char* messages;
    const char* processed;
};

class CommandLineParse : public ::testing::TestWithParam<CommandLineParseCase>
{
};

TEST_P(CommandLineParse, ReadsTheTokens)
{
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
         EXPECT_EQ(o.deviceTokens, (std::vector<wxString>{"VD000001;Front", "VD000002"}));
     },
     "",
     "d=VD000001;Front device=VD000002 "},
    {"numbersFromTheirStart",
     {"x=  +12abc", "y=abc", "w=99999999999999999999", "asp=-99999999999"},
     [](const CommandLineOptions& o) {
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
};

INSTANTIATE_TEST_SUITE_P(Tokens, CommandLineParse, ::testing::ValuesIn(kCommandLineParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
