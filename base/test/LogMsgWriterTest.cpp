/*
 * Drives a log writer through its configuration file and checks what it emits. A test usually
 * writes the flags file through the fixture, constructs a writer for a named entry, logs, and then
 * inspects captured standard output, the fixture's system log or a file in its log directory. The
 * flags file has to exist before the writer is constructed, because outputs, levels and formats
 * are already settled, and reported, during construction. Tests that need the finished file or the
 * disconnect message close the writer's scope first. A parameterised suite at the end ties the
 * write operations to their level numbers.
 */
#include "base/LogMsgWriter.h"

#include "base/textHelpers.h"
#include "loggerTestEnvironment.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using zvtest::countOf;
using zvtest::parsesWithExpat;
using zvtest::readFile;

// Decorated console line with an absolute time stamp: "{HH:MM:SS.mmm, td, pid, tid}: msg".
const std::regex kAbsoluteLine(R"(^\{(\d\d:\d\d:\d\d\.\d\d\d), ([ \d]{9}\d), ([ \d]{9}\d), ([ \d]{9}\d|\d{11,})\}: )");

class LogMsgWriterTest : public zvtest::LoggerTestEnvironment
{
protected:
    // Writer configured for standard out only, capturing the stdout of one message.
    std::string captureStandardOut(const LogMsgWriter& writer, const char* message)
    {
        ::testing::internal::CaptureStdout();
        // The message travels as an argument of "%s", so percent signs in it are not taken as
        // conversions. writeError works at level 3, which is why the tests using this helper
        // enable flags="1000".
        writer.writeError("%s", message);
        return ::testing::internal::GetCapturedStdout();
    }
};

TEST_F(LogMsgWriterTest, WithoutDebugFlagsFileReportsOnlyConfigurationToSystemLog)
{
    // No flags file has been written here, so the writer starts from its defaults: system debug
    // output, with bit 31 as the sole enabled level.
    LogMsgWriter writer("mylib", LogMsgWriter::kDebugFlagsFileName);
    writer.writeError("%s: must not appear\n", __func__);
    writer.writeDebug("%s: must not appear\n", __func__);

    const std::vector<std::string> lines = systemLog();
    // The one line is the configuration report made during construction. writeError needs bit 3
    // and writeDebug bit 0, both clear, so neither call adds a line.
    ASSERT_EQ(lines.size(), 1u);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(lines[0], match, kAbsoluteLine)) << lines[0];
    // Group 3 is the process id, padded with blanks on the left to ten columns; std::stoul skips
    // the blanks.
    EXPECT_EQ(std::stoul(match[3].str()), static_cast<unsigned long>(getpid()));
    // The pattern ends right after "}: ", so the suffix is the bare message. The mask is printed
    // highest bit first in groups of eight, which puts bit 31 in the leading position.
    EXPECT_EQ(match.suffix().str(), "logCurrentConfiguration: output set to system debug output, bitmask set to "
                                    "10000000 00000000 00000000 00000000.\n");
    EXPECT_EQ(writer.getBitmask(), 0x80000000u);
    EXPECT_EQ(writer.getOutputs(), LogMsgWriter::kOutputSystemDebug);
}

TEST_F(LogMsgWriterTest, DestructorReportsDisconnection)
{
    {
        // The inner scope runs the destructor before the system log is read.
        LogMsgWriter writer("mylib", LogMsgWriter::kDebugFlagsFileName);
    }
    const std::vector<std::string> lines = systemLog();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[1].find(zv::sprintf("}: ~LogMsgWriter: Process %d disconnected from logger mylib.\n", getpid())),
              std::string::npos)
        << lines[1];
}

TEST_F(LogMsgWriterTest, StandardOutLineHasDecoratedForm)
{
    // Both attributes are strings of binary digits with bit 0 on the right: flags="1000" enables
    // level 3, and outputmask="1" selects standard out. In the other tests "10" in the mask stands
    // for system debug output and "100" for the file.
    writeDebugFlags(R"(<DebugWriterList><DebugWriter name="mylib" flags="1000" outputmask="1"/></DebugWriterList>)");
    LogMsgWriter writer("mylib", LogMsgWriter::kDebugFlagsFileName);
    const std::string out = captureStandardOut(writer, "hello\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(out, match, kAbsoluteLine)) << out;
    EXPECT_EQ(std::stoul(match[3].str()), static_cast<unsigned long>(getpid()));
    // The fourth field holds the kernel's thread id, hence the raw system call; a pthread_self()
    // handle would not match it.
    EXPECT_EQ(std::stoul(match[4].str()), static_cast<unsigned long>(syscall(SYS_gettid)));
    EXPECT_EQ(match.suffix().str(), "hello\n");
}

TEST_F(LogMsgWriterTest, RelativeTimestampsDecorateWithMilliseconds)
{
    // The format name is accepted in either case: the file entry test below passes it as
    // relative_ms.
    writeDebugFlags(R"(<DebugWriterList><DebugWriter name="mylib" flags="1000" outputmask="1" )"
                    R"(timestampFormat="RELATIVE_MS"/></DebugWriterList>)");
    LogMsgWriter writer("mylib", LogMsgWriter::kDebugFlagsFileName);
    EXPECT_EQ(writer.getTimestampFormat(), LogMsgWriter::kTimestampRelative);
    const std::string out = captureStandardOut(writer, "hello\n");
    // regex_match has to cover the whole output, so the first field must be a plain ten-column
    // number where the absolute form has a clock time.
    EXPECT_TRUE(std::regex_match(out, std::regex(R"(^\{[ \d]{9}\d, [ \d]{9}\d, [ \d]{9}\d, +\d+\}: hello\n$)"))) << out;
}

TEST_F(LogMsgWriterTest, LongMessageIsWrittenWhole)
{
    writeDebugFlags(R"(<DebugWriterList><DebugWriter name="mylib" flags="1000" outputmask="1"/></DebugWriterList>)");
    LogMsgWriter writer("mylib", LogMsgWriter::kDebugFlagsFileName);
    const std::string message = std::string(10000, 'x') + "\n";
    const std::string out = captureStandardOut(writer, message.c_str());
    // Guards the subtraction that follows: if the output were shorter than the message, the
    // unsigned difference would wrap and substr would throw.
    ASSERT_GE(out.size(), message.size());
    EXPECT_EQ(out.substr(out.size() - message.size()), message);
    // The grown buffer serves the next, short message as well.
    EXPECT_EQ(captureStandardOut(writer, "short\n").substr(out.find("}: ")), "}: short\n");
}

TEST_F(LogMsgWriterTest, SetBitmaskKeepsBit31)
{
    LogMsgWriter writer("mylib", LogMsgWriter::kDebugFlagsFileName);
    // Bit 31 is forced on whatever the caller passes: 0 becomes 0x80000000, and 0x9 (bits 0 and 3)
    // becomes 0x80000009, so level 3 is enabled and level 1 is not.
    writer.setBitmask(0);
    EXPECT_EQ(writer.getBitmask(), 0x80000000u);
    writer.setBitmask(0x9);
    EXPECT_EQ(writer.getBitmask(), 0x80000009u);
    EXPECT_TRUE(writer.isEnabled(3));
    EXPECT_FALSE(writer.isEnabled(1));
}

TEST_F(LogMsgWriterTest, WriteAlwaysFallsBackToSystemLogWithoutOutputs)
{
    // A file that exists but has no entry for this name leaves the writer without outputs, unlike
    // a missing file, which selects the system debug output.
    writeDebugFlags(R"(<DebugWriterList><DebugWriter name="other" flags="1"/></DebugWriterList>)");
    LogMsgWriter writer("mylib", LogMsgWriter::kDebugFlagsFileName);
    EXPECT_EQ(writer.getOutputs(), 0u);
    // Discards anything logged up to here, so that the count below covers just the two writes that
    // follow.
    clearSystemLog();
    // Without outputs a status message vanishes, while writeAlways still reaches the system log.
    writer.writeLoggerStatus("%s: dropped\n", __func__);
    writer.writeAlways("%s: seen %d\n", "check", 7);
    const std::vector<std::string> lines = systemLog();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("}: check: seen 7\n"), std::string::npos) << lines[0];
}

TEST_F(LogMsgWriterTest, EmptyDebugFlagsFileLeavesNoOutputs)
{
    // An empty file counts as present, so the missing-file defaults do not apply, and it is not
    // reported as malformed XML either.
    writeDebugFlags("");
    LogMsgWriter writer("mylib", LogMsgWriter::kDebugFlagsFileName);
    EXPECT_EQ(writer.getBitmask(), 0x80000000u);
    EXPECT_EQ(writer.getOutputs(), 0u);
    EXPECT_TRUE(systemLog().empty());
}

TEST_F(LogMsgWriterTest, MalformedDebugFlagsFileIsReportedAndPartialValuesUsed)
{
    writeDebugFlags(R"(<DebugWriterList><DebugWriter name="mylib" flags="11" outputmask="1"/><Broken)");
    LogMsgWriter writer("mylib", LogMsgWriter::kDebugFlagsFileName);
    // The entry is complete before the document breaks off, so its values stay in force: "11" sets
    // bits 0 and 1, which with the forced bit 31 gives 0x80000003.
    EXPECT_EQ(writer.getBitmask(), 0x80000003u);
    EXPECT_EQ(writer.getOutputs(), LogMsgWriter::kOutputStandardOut);
    const std::vector<std::string> lines = systemLog();
    // The parse error goes to the system log although the entry selects standard out alone.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("}: processDebugData: ERROR!!! XML error: "), std::string::npos) << lines[0];
}

TEST_F(LogMsgWriterTest, UnknownElementGoesToSystemLog)
{
    writeDebugFlags(R"(<DebugWriterList><Other/></DebugWriterList>)");
    LogMsgWriter writer("mylib", LogMsgWriter::kDebugFlagsFileName);
    const std::vector<std::string> lines = systemLog();
    ASSERT_EQ(lines.size(), 1u);
    // Compared as a whole line: the parser's own message carries no "{time, td, pid, tid}" prefix.
    EXPECT_EQ(lines[0], "CDebugFileParser::OnStartElement: Unrecognized XML tag: Other\n");
}

TEST_F(LogMsgWriterTest, IsDebugWriterConfiguredMatchesNameOnly)
{
    // With no flags file present the answer is false, not an error.
    EXPECT_FALSE(zv::isDebugWriterConfigured("dev0", LogMsgWriter::kDebugFlagsFileName));
    // The names differ in case only, and the entry has no other attributes; a name match is
    // enough.
    writeDebugFlags(R"(<DebugWriterList><DebugWriter name="DEV0"/></DebugWriterList>)");
    EXPECT_TRUE(zv::isDebugWriterConfigured("dev0", LogMsgWriter::kDebugFlagsFileName));
    EXPECT_FALSE(zv::isDebugWriterConfigured("dev1", LogMsgWriter::kDebugFlagsFileName));
}

TEST_F(LogMsgWriterTest, ConfigurationReportNamesFileOutput)
{
    writeDebugFlags(R"(<DebugWriterList><DebugWriter name="mylib" flags="1111" outputmask="110" )"
                    R"(outputfile="STDLOGDIR/my&quot;log" fileFormat="text"/></DebugWriterList>)");
    LogMsgWriter writer("mylib", LogMsgWriter::kDebugFlagsFileName);
    const std::vector<std::string> lines = systemLog();
    ASSERT_FALSE(lines.empty());
    // The path in the report shows "#" where the file name has a double quote, but the file itself
    // is opened under the real name, as the read below with my"log.txt proves. The "text" format
    // supplies the .txt extension.
    const std::string expected = "logCurrentConfiguration: output set to system debug output, file(" + m_logDirectory +
                                 "/my#log.txt), bitmask set to 10000000 00000000 00000000 00001111.\n";
    EXPECT_NE(lines.back().find(expected), std::string::npos) << lines.back();
    // The report is also written to the file, at level 1, padded to two columns.
    EXPECT_NE(readFile(logPath("my\"log.txt")).find("df=\" 1\":logCurrentConfiguration: Process"), std::string::npos);
}

TEST_F(LogMsgWriterTest, MessagesAreEscapedInXmlAndKeptInText)
{
    writeDebugFlags(R"(<DebugWriterList>)"
                    R"(<DebugWriter name="xmllog" flags="1000" outputmask="100" outputfile="STDLOGDIR/x"/>)"
                    R"(<DebugWriter name="textlog" flags="1000" outputmask="100" outputfile="STDLOGDIR/t" )"
                    R"(fileFormat="text"/></DebugWriterList>)");
    // Holds the characters XML reserves, then a control byte and a byte that is invalid in UTF-8;
    // neither of the last two may stand raw in a UTF-8 XML document.
    const char* message = "f: a<b & \"c\" \x01\xff\n";
    {
        // Both writers read the same flags file and each picks the entry with its own name. Their
        // scope ends before the files are read back.
        LogMsgWriter xmlWriter("xmllog", LogMsgWriter::kDebugFlagsFileName);
        LogMsgWriter textWriter("textlog", LogMsgWriter::kDebugFlagsFileName);
        xmlWriter.writeError("%s", message);
        textWriter.writeError("%s", message);
    }
    const std::string xml = readFile(logPath("x.xml"));
    // The reserved characters become entities, the two odd bytes become the visible texts \x01 and
    // \xFF, and the trailing newline is dropped from the attribute.
    EXPECT_NE(xml.find("df=\"3\" msg=\"f: a&lt;b &amp; &quot;c&quot; \\x01\\xFF\" />\n"), std::string::npos) << xml;
    EXPECT_TRUE(parsesWithExpat(xml)) << xml;
    // The text format keeps the message byte for byte, newline included.
    EXPECT_NE(readFile(logPath("t.txt")).find(std::string("df=\" 3\":") + message), std::string::npos);
}

TEST_F(LogMsgWriterTest, FileEntriesCarryLevelAndFirstDifferenceZero)
{
    writeDebugFlags(R"(<DebugWriterList><DebugWriter name="mylib" flags="111111" outputmask="100" )"
                    R"(outputfile="STDLOGDIR/r" timestampFormat="relative_ms" fileFormat="zvlog"/></DebugWriterList>)");
    {
        LogMsgWriter writer("mylib", LogMsgWriter::kDebugFlagsFileName);
        writer.writeWarning("%s: w\n", "f");
    }
    const std::string content = readFile(logPath("r.zvlog"));
    // The report is the first entry, so its time difference is 0, padded to six columns. The level
    // is not padded in this format: df="1", against df=" 1" in text files.
    EXPECT_TRUE(
        std::regex_search(content, std::regex(R"(^<logmsg ts="[ \d]{9}\d" td="     0" procId="\d+" )"
                                              R"(threadId="[ \d]{9}\d" df="1" msg="logCurrentConfiguration: )")))
        << content;
    EXPECT_TRUE(std::regex_search(content, std::regex(R"(df="2" msg="f: w" />\n)"))) << content;
    // The zvlog format holds the same kind of logmsg elements, but without an XML declaration.
    EXPECT_EQ(content.find("<?xml"), std::string::npos);
}

TEST_F(LogMsgWriterTest, UnopenableFileStopsFileOutput)
{
    writeDebugFlags(R"(<DebugWriterList><DebugWriter name="mylib" flags="1" outputmask="110" )"
                    R"(outputfile="STDLOGDIR/missing/dir/log"/></DebugWriterList>)");
    LogMsgWriter writer("mylib", LogMsgWriter::kDebugFlagsFileName);
    // The parent directories do not exist, so opening fails and the file bit is dropped from mask
    // 110, leaving system debug output.
    EXPECT_EQ(writer.getOutputs(), LogMsgWriter::kOutputSystemDebug);
    const std::vector<std::string> lines = systemLog();
    ASSERT_GE(lines.size(), 1u);
    EXPECT_NE(lines[0].find("setOutputToFile: ERROR!!! Can't create file '" + m_logDirectory +
                            "/missing/dir/log.xml'. Stopping file output\n"),
              std::string::npos)
        << lines[0];
}

} // namespace

namespace {

// The name serves three purposes: it is the text the operation logs, the key for the expected
// result and the test's name suffix.
struct LevelCase
{
    const char* name;
    int level;
};

class LogMsgWriterLevels : public zvtest::LoggerTestEnvironment, public ::testing::WithParamInterface<LevelCase>
{
};

// Every operation writes once; only the one whose bit is the single enabled level (besides 31) reaches the file.
TEST_P(LogMsgWriterLevels, OperationWritesAtItsOwnLevelOnly)
{
    const LevelCase& c = GetParam();
    std::string flags(32, '0');
    // The leftmost character is bit 31, so level 3 lands at index 28 and the string ends in
    // "1000".
    flags[31 - c.level] = '1';
    writeDebugFlags("<DebugWriterList><DebugWriter name=\"lv\" flags=\"" + flags +
                    "\" outputmask=\"100\" outputfile=\"STDLOGDIR/lv\" fileFormat=\"text\"/></DebugWriterList>");
    {
        LogMsgWriter writer("lv", LogMsgWriter::kDebugFlagsFileName);
        // Each operation logs its own name, so the file shows which of them passed the level
        // filter.
        writer.writeDebug("%s\n", "writeDebug");
        writer.writeImportantInformation("%s\n", "writeImportantInformation");
        writer.writeWarning("%s\n", "writeWarning");
        writer.writeError("%s\n", "writeError");
        writer.writeCriticalError("%s\n", "writeCriticalError");
        writer.writeInformation("%s\n", "writeInformation");
        writer.writeLevel16("%s\n", "writeLevel16");
        writer.writeLevel17("%s\n", "writeLevel17");
        writer.writeLevel18("%s\n", "writeLevel18");
    }
    const std::string content = readFile(logPath("lv.txt"));
    for (const char* op : {"writeDebug", "writeImportantInformation", "writeWarning", "writeError",
                           "writeCriticalError", "writeInformation", "writeLevel16", "writeLevel17", "writeLevel18"}) {
        const bool isExpected = std::string(op) == c.name;
        // The preceding quote and colon and the closing newline make this match a whole message,
        // not a part of a longer one.
        EXPECT_EQ(countOf(content, std::string("\":") + op + "\n"), isExpected ? 1u : 0u) << op << "\n" << content;
    }
    // Checks the level number in the entry as well, two columns wide: " 3" for level 3, "16" for
    // level 16.
    EXPECT_NE(content.find(zv::sprintf("df=\"%2d\":%s\n", c.level, c.name)), std::string::npos) << content;
}

INSTANTIATE_TEST_SUITE_P(Cases, LogMsgWriterLevels,
                         ::testing::Values(LevelCase{"writeDebug", 0}, LevelCase{"writeImportantInformation", 1},
                                           LevelCase{"writeWarning", 2}, LevelCase{"writeError", 3},
                                           LevelCase{"writeCriticalError", 4}, LevelCase{"writeInformation", 5},
                                           LevelCase{"writeLevel16", 16}, LevelCase{"writeLevel17", 17},
                                           LevelCase{"writeLevel18", 18}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
