/*
 * Runs log files through opening, sharing, continuing, clearing and closing, and judges the result
 * by the bytes left on disk. The tests work at two levels: through LogMsgWriter, set up by a flags
 * file written just before, and directly through LogFilePtr and the zv functions. Writers close in
 * their destructors, so inner scopes and unique_ptr resets fix the moment a file is finished, and
 * the content is mostly read after that. Tests with several processes use pipes or signals to
 * force a chosen order of opening, writing and closing.
 */
#include "base/LogFilePtr.h"

#include "base/LogMsgWriter.h"
#include "loggerTestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <sys/file.h>
#include <thread>
#include <vector>

namespace {

using zvtest::countOf;
using zvtest::parsesWithExpat;
using zvtest::readFile;
using zvtest::writeFile;

constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>";
constexpr const char* kRootEnd = "</Vexlor_riruvurLogFile>";

// One header and one closing element at the very end, and expat accepts the document.
void expectWellFormedLog(const std::string& content)
{
    // Exactly one header matters as much as one end: two openers that each believed they were
    // first would leave two declarations, and two closers would leave two closing elements. The
    // content is streamed into each failure message because the file itself is rewritten by later
    // rounds.
    EXPECT_EQ(countOf(content, kDeclaration), 1u) << content;
    EXPECT_EQ(countOf(content, "<Vexlor_riruvurLogFile name="), 1u) << content;
    EXPECT_EQ(countOf(content, kRootEnd), 1u) << content;
    // The size test must come first. The closing element has 24 characters, so for a content of 5
    // bytes the unsigned subtraction would wrap to a huge position and compare would throw instead
    // of failing the expectation.
    EXPECT_TRUE(content.size() >= std::strlen(kRootEnd) &&
                content.compare(content.size() - std::strlen(kRootEnd), std::string::npos, kRootEnd) == 0)
        << content;
    EXPECT_TRUE(parsesWithExpat(content)) << content;
}

class LogFilePtrTest : public zvtest::LoggerTestEnvironment
{
protected:
    // Both arguments are pasted into the XML unescaped, so callers have to pass attribute text
    // that is already escaped. The call must precede the construction of the writer that is to use
    // these settings.
    void configureWriter(const char* name, const std::string& attributes)
    {
        writeDebugFlags(std::string("<DebugWriterList><DebugWriter name=\"") + name +
                        "\" flags=\"111111\" outputmask=\"100\" " + attributes + "/></DebugWriterList>");
    }
};

// Two children write to the same path over 16 rounds. The file of one round is still there when
// the next begins, so each round also covers a first opener that meets a finished log.
TEST_F(LogFilePtrTest, TwoProcessesShareOneXmlFile)
{
    configureWriter("shared", R"(outputfile="STDLOGDIR/shared")");
    const std::string path = logPath("shared.xml");
    // Even rounds: both close at the same time. Odd rounds: the second opens while the first closes.
    for (int round = 0; round < 16; ++round) {
        SCOPED_TRACE(round);
        // Only the order of the signals differs between the two kinds of round; the children run
        // the same code in both.
        const bool isOpenDuringClose = round % 2 == 1;
        // Created anew in each round and before the children start, so parent and children share
        // the same signals and no notification is left over from the round before.
        zvtest::ProcessSignal firstReady, secondStart, secondReady, firstGo, secondGo;
        const pid_t first = zvtest::runInChild([&] {
            LogMsgWriter writer("shared", LogMsgWriter::kDebugFlagsFileName);
            writer.writeError("%s: one\n", "first");
            firstReady.notify();
            if (!firstGo.wait())
                return false;
            // Written after the go signal, so in an odd round this entry and the closing of the
            // writer may overlap with the opening in the second process.
            writer.writeError("%s: two\n", "first");
            return true;
        });
        const pid_t second = zvtest::runInChild([&] {
            if (!secondStart.wait())
                return false;
            LogMsgWriter writer("shared", LogMsgWriter::kDebugFlagsFileName);
            writer.writeError("%s: one\n", "second");
            secondReady.notify();
            if (!secondGo.wait())
                return false;
            writer.writeError("%s: two\n", "second");
            return true;
        });
        ASSERT_TRUE(firstReady.wait());
        if (isOpenDuringClose) {
            // The first process is released before the second may even start. The second can
            // therefore meet the file in use, about to be closed, or already free, and the outcome
            // has to be well formed in each case.
            firstGo.notify();
            secondStart.notify();
            ASSERT_TRUE(secondReady.wait());
            secondGo.notify();
        } else {
            // Here the second writer is known to be open before either process gets its go, so
            // both hold the file together and then race to close it.
            secondStart.notify();
            ASSERT_TRUE(secondReady.wait());
            firstGo.notify();
            secondGo.notify();
        }
        // The content may be read only after both children have ended, because the closing element
        // is written when the last user closes.
        ASSERT_TRUE(zvtest::childSucceeded(first));
        ASSERT_TRUE(zvtest::childSucceeded(second));

        const std::string content = readFile(path);
        expectWellFormedLog(content);
        // This is the one entry that can be demanded in both kinds of round. In an odd round the
        // second process may find the file free and clear it, which takes the entries of the first
        // away.
        EXPECT_NE(content.find("msg=\"second: two\""), std::string::npos);
        if (!isOpenDuringClose) {
            // The second process found the file in use: no clearing, no backup.
            EXPECT_NE(content.find("msg=\"first: one\""), std::string::npos);
            EXPECT_NE(content.find("msg=\"first: two\""), std::string::npos);
        }
    }
}

// Two writer objects in one process have the same output file, so whole entries depend on
// coordination between the objects and not just between threads of one object.
TEST_F(LogFilePtrTest, ThreadsOfTwoWritersOnOneFileKeepEntriesWhole)
{
    writeDebugFlags(R"(<DebugWriterList>)"
                    R"(<DebugWriter name="w1" flags="1000" outputmask="100" outputfile="STDLOGDIR/both"/>)"
                    R"(<DebugWriter name="w2" flags="1000" outputmask="100" outputfile="STDLOGDIR/both"/>)"
                    R"(</DebugWriterList>)");
    constexpr int kThreadsPerWriter = 3;
    constexpr int kMessagesPerThread = 200;
    {
        LogMsgWriter first("w1", LogMsgWriter::kDebugFlagsFileName);
        LogMsgWriter second("w2", LogMsgWriter::kDebugFlagsFileName);
        std::vector<std::thread> threads;
        for (int i = 0; i < 2 * kThreadsPerWriter; ++i) {
            // Even indexes use the first writer and odd ones the second: threads 0, 2, 4 against
            // 1, 3, 5, three for each.
            const LogMsgWriter& writer = i % 2 == 0 ? first : second;
            // The index is captured by value because the loop changes it while threads run. The
            // writer is captured by reference, which holds because both writers outlive the joins
            // below.
            threads.emplace_back([&writer, i] {
                for (int n = 0; n < kMessagesPerThread; ++n)
                    writer.writeError("%s: thread %d message %d %s\n", "run", i, n, std::string(100, 'x').c_str());
            });
        }
        // The joins must stay inside this scope: at its end the writers are destroyed, and a
        // running thread would then use a dead object.
        for (std::thread& thread : threads)
            thread.join();
    }
    const std::string content = readFile(logPath("both.xml"));
    expectWellFormedLog(content);
    // 2 * 3 * 200 = 1200 entries are expected. Lost entries lower the count, and entries torn into
    // each other would break the count or the XML check above.
    EXPECT_EQ(countOf(content, "msg=\"run: thread "), static_cast<size_t>(2 * kThreadsPerWriter * kMessagesPerThread));
}

TEST_F(LogFilePtrTest, ContinuingXmlLogKeepsOldEntries)
{
    // With clearFile="0" the second writer has to continue the document, which means that new
    // entries must go in front of the closing element the first one wrote.
    configureWriter("cont", R"(outputfile="STDLOGDIR/cont" clearFile="0" timestampFormat="relative_ms")");
    const std::string path = logPath("cont.xml");
    {
        LogMsgWriter writer("cont", LogMsgWriter::kDebugFlagsFileName);
        writer.writeError("%s: old entry\n", "f");
    }
    const std::string oldContent = readFile(path);
    expectWellFormedLog(oldContent);
    // A reader of the old file keeps seeing all of it: the file is replaced whole, never truncated in place.
    FILE* pOld = fopen(path.c_str(), "r");
    // The handle is taken before the second writer opens. On POSIX an open file keeps referring to
    // the old data after another file has been renamed over its path, and the comparison below
    // relies on that.
    ASSERT_NE(pOld, nullptr);
    {
        LogMsgWriter writer("cont", LogMsgWriter::kDebugFlagsFileName);
        writer.writeError("%s: new entry\n", "f");
    }
    std::string seenByOldReader;
    char buffer[4096];
    // Reads through the old handle until fread returns 0; opening the path again would show the
    // new file instead.
    for (size_t n = 0; (n = fread(buffer, 1, sizeof(buffer), pOld)) > 0;)
        seenByOldReader.append(buffer, n);
    fclose(pOld);
    EXPECT_EQ(seenByOldReader, oldContent);

    const std::string content = readFile(path);
    expectWellFormedLog(content);
    const size_t oldPos = content.find("msg=\"f: old entry\"");
    const size_t newPos = content.find("msg=\"f: new entry\"");
    ASSERT_NE(oldPos, std::string::npos);
    ASSERT_NE(newPos, std::string::npos);
    EXPECT_LT(oldPos, newPos);
    // Replacing the file must not leave a temporary file beside it in the log directory.
    for (const auto& entry : std::filesystem::directory_iterator(m_logDirectory))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

// A text log has no closing element, so continuing it means plain appending, with the old bytes
// left unchanged.
TEST_F(LogFilePtrTest, ContinuingTextLogAppendsBehindOldLines)
{
    configureWriter("cont", R"(outputfile="STDLOGDIR/cont" clearFile="0" fileFormat="text")");
    const std::string path = logPath("cont.txt");
    writeFile(path, "old line 1\nold line 2\n");
    {
        LogMsgWriter writer("cont", LogMsgWriter::kDebugFlagsFileName);
        writer.writeError("%s: new\n", "f");
    }
    const std::string content = readFile(path);
    // rfind with start position 0 can match only at the very beginning, so this is a prefix test:
    // both old lines, directly followed by the timestamp of the first new line.
    EXPECT_EQ(content.rfind("old line 1\nold line 2\nts=\"", 0), 0u) << content;
    EXPECT_NE(content.find("\":f: new\n"), std::string::npos) << content;
}

TEST_F(LogFilePtrTest, ContinuingLogResumesTimeDifferenceFromLastEntry)
{
    // Relative timestamps make the difference computable: td is the distance in milliseconds from
    // the ts of the entry before.
    configureWriter("cont", R"(outputfile="STDLOGDIR/cont" clearFile="0" fileFormat="text" )"
                            R"(timestampFormat="relative_ms")");
    const std::string path = logPath("cont.txt");
    // The last line ends at ts 1000, and this is the value the new writer has to recover from the
    // file.
    writeFile(path, "ts=\"       500\" td=\"     0\" procId=\"         1\" threadId=\"         1\" df=\" 3\":a\n"
                    "ts=\"      1000\" td=\"   500\" procId=\"         1\" threadId=\"         1\" df=\" 3\":b\n");
    {
        // No message is written here. The line checked below comes from the writer's own opening
        // and closing.
        LogMsgWriter writer("cont", LogMsgWriter::kDebugFlagsFileName);
    }
    std::smatch match;
    const std::string content = readFile(path);
    // Anchoring the pattern at ":b" picks the first line behind the old ones, the only one whose
    // difference refers to an entry of the earlier run.
    ASSERT_TRUE(std::regex_search(content, match, std::regex(R"re(:b\nts=" *(\d+)" td=" *(\d+)")re"))) << content;
    // If the new line has ts 5000, its td must be 4000. A writer that started afresh would not
    // count from 1000.
    EXPECT_EQ(std::stol(match[2].str()), std::stol(match[1].str()) - 1000);
}

// The older backup exists beforehand so that the test also covers replacing it: one generation is
// kept, and "older run" is gone afterwards.
TEST_F(LogFilePtrTest, ClearingMovesOldFileToBackup)
{
    configureWriter("bak", R"(outputfile="STDLOGDIR/bak")");
    const std::string path = logPath("bak.xml");
    writeFile(path, "previous run");
    writeFile(path + ".bak", "older run");
    {
        // Opening and closing without a message is enough to move the old file and to leave a
        // complete document behind.
        LogMsgWriter writer("bak", LogMsgWriter::kDebugFlagsFileName);
    }
    EXPECT_EQ(readFile(path + ".bak"), "previous run");
    expectWellFormedLog(readFile(path));
}

TEST_F(LogFilePtrTest, BackupMovesOnlyAFileNobodyHasOpen)
{
    const std::string path = logPath("manual.xml");
    writeFile(path, "previous run");
    writeFile(path + ".bak", "older run");
    {
        LogFilePtr open(LogFilePtr::lfkXml);
        open.open(path, "none", false, false);
        // The function returns the same value here as for the successful move below, so whether
        // the file was moved has to be read from the file system.
        EXPECT_EQ(zv::backupUnusedLogFile(path), "");
        EXPECT_EQ(readFile(path + ".bak"), "older run") << "a file in use is not moved";
    }
    // Read before the move, because the path no longer exists afterwards.
    const std::string closed = readFile(path);
    EXPECT_EQ(zv::backupUnusedLogFile(path), "");
    EXPECT_EQ(readFile(path + ".bak"), closed);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The counterpart of the backup test: the old text must appear neither in the log nor in a backup
// file.
TEST_F(LogFilePtrTest, ClearingWithoutBackupDropsOldFile)
{
    configureWriter("bak", R"(outputfile="STDLOGDIR/bak" backupPreviousFile="0")");
    const std::string path = logPath("bak.xml");
    writeFile(path, "previous run");
    {
        LogMsgWriter writer("bak", LogMsgWriter::kDebugFlagsFileName);
    }
    EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
    const std::string content = readFile(path);
    EXPECT_EQ(content.find("previous run"), std::string::npos);
    expectWellFormedLog(content);
}

TEST_F(LogFilePtrTest, RootNameWithMarkupStaysWellFormed)
{
    // The flags file is XML itself, so its parser turns the attribute into a file name with a bare
    // ampersand and quote. That name has to be escaped again where it enters the log's root
    // element.
    configureWriter("odd", R"(outputfile="STDLOGDIR/a&amp;b&quot;c")");
    {
        LogMsgWriter writer("odd", LogMsgWriter::kDebugFlagsFileName);
    }
    expectWellFormedLog(readFile(logPath("a&b\"c.xml")));
}

TEST_F(LogFilePtrTest, SoleUserContinuingRemovesClosingElement)
{
    const std::string path = logPath("reopen.xml");
    // Builds a log as a finished run leaves it: header, one entry, closing element at the very
    // end. The header comes from the library's own function, so it matches what the opening looks
    // for.
    writeFile(path, zv::makeLogFileHeader(path, "none") + "<logmsg msg=\"old\" />\n" + kRootEnd);
    {
        LogFilePtr file(LogFilePtr::lfkXml);
        const LogFilePtr::Opening opening = file.open(path, "none", false, false);
        EXPECT_TRUE(opening.isOnlyUser);
        // The opening hands back the old entries alone, without the header and the closing
        // element.
        EXPECT_EQ(opening.previousEntries, "<logmsg msg=\"old\" />\n");
        // Written straight to the stream. It lands behind the old entry, and the destructor adds
        // the new closing element after it.
        fputs("<logmsg msg=\"new\" />\n", file.get());
    }
    const std::string content = readFile(path);
    expectWellFormedLog(content);
    EXPECT_LT(content.find("old"), content.find("new"));
}

TEST_F(LogFilePtrTest, LastOfSeveralUsersWritesClosingElement)
{
    const std::string path = logPath("users.xml");
    // Held by pointer so that the two users can be closed one at a time in a chosen order.
    auto first = std::make_unique<LogFilePtr>(LogFilePtr::lfkXml);
    EXPECT_TRUE(first->open(path, "none", true, false).isOnlyUser);
    fputs("<logmsg msg=\"first\" />\n", first->get());
    // The user is in this same process, yet the file counts as in use: what matters is the
    // opening, not which process holds it.
    EXPECT_TRUE(zv::isLogFileInUseByOtherProcess(path));
    auto second = std::make_unique<LogFilePtr>(LogFilePtr::lfkXml);
    // Both flags are true here, but being the second user overrides them.
    EXPECT_FALSE(second->open(path, "none", true, true).isOnlyUser);
    EXPECT_FALSE(std::filesystem::exists(path + ".bak")) << "a file in use is neither cleared nor moved";
    first.reset();
    // The first user leaves without finishing the document, since the second may still write and
    // its entries would end up behind the closing element.
    EXPECT_EQ(countOf(readFile(path), kRootEnd), 0u);
    EXPECT_TRUE(zv::isLogFileInUseByOtherProcess(path));
    second.reset();
    EXPECT_FALSE(zv::isLogFileInUseByOtherProcess(path));
    const std::string content = readFile(path);
    expectWellFormedLog(content);
    EXPECT_NE(content.find("msg=\"first\""), std::string::npos);
}

// A stylesheet text is outside input: "?>" in it must not end the processing instruction.
TEST_F(LogFilePtrTest, StylesheetWithMarkupKeepsLogWellFormed)
{
    // Once parsed, the name contains a question mark followed by a bare greater-than sign, as well
    // as a quote, a less-than sign and an ampersand.
    configureWriter("xsl", R"(outputfile="STDLOGDIR/xsl" stylesheet="a?&gt;b&quot;&lt;c&amp;.xsl")");
    {
        LogMsgWriter writer("xsl", LogMsgWriter::kDebugFlagsFileName);
        writer.writeError("%s: entry\n", "f");
    }
    const std::string content = readFile(logPath("xsl.xml"));
    expectWellFormedLog(content);
    // With the greater-than sign written as an entity, the two characters that end a processing
    // instruction no longer stand side by side, and the quote cannot end the href value.
    EXPECT_NE(content.find("<?xml-stylesheet href=\"a?&gt;b&quot;&lt;c&amp;.xsl\" type=\"text/xsl\"?>"),
              std::string::npos)
        << content;
}

// Log lock and guard files the lock directory still holds.
std::vector<std::string> logLockFilesIn(const std::string& directory)
{
    // The error code keeps a directory that does not exist from throwing; the result is then an
    // empty list, the same as for a directory without such files.
    std::vector<std::string> left;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(directory, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.find("E1181EB1-E598-46ab-B2EB-FA5B9B2FBF03") != std::string::npos)
            left.push_back(name);
    }
    return left;
}

// The guard of every opener and closer of the file's name, held by someone else (any user may lock the readable
// file, as a stopped debugger or a slow rewrite does): openers started then cleared the file that writer A was
// filling, and 0 of A's 300 entries survived.
TEST_F(LogFilePtrTest, OpenersWithoutTheGuardOnlyAppend)
{
    constexpr int kEntriesOfA = 300;
    constexpr int kEntriesPerOpener = 20;
    // Shortens the wait for the guard, since each opener below has to run into the timeout.
    zv::setGuardTimeoutForTesting(100);
    writeDebugFlags(R"(<DebugWriterList>)"
                    R"(<DebugWriter name="A" flags="1000" outputmask="100" outputfile="STDLOGDIR/guarded" clearFile="1"/>)"
                    R"(<DebugWriter name="B" flags="1000" outputmask="100" outputfile="STDLOGDIR/guarded" clearFile="1"/>)"
                    R"(<DebugWriter name="C" flags="1000" outputmask="100" outputfile="STDLOGDIR/guarded" clearFile="1"/>)"
                    R"(</DebugWriterList>)");
    const std::string path = logPath("guarded.xml");
    // Writer A opens while the guard is still free, so it is a regular user of the file before the
    // others arrive.
    auto pWriterA = std::make_unique<LogMsgWriter>("A", LogMsgWriter::kDebugFlagsFileName);
    for (int n = 0; n < kEntriesOfA / 2; ++n)
        pWriterA->writeError("%s: entry %d\n", "A", n);

    // The path has to be the one the library itself derives: the lock name of the log file plus
    // "_g". Any other name would block nobody.
    const std::string guardPath = m_root + "/locks/zv/" + zv::logFileLockName(path) + "_g";
    const int guardFd = zv::openLockFile(guardPath);
    ASSERT_GE(guardFd, 0);
    // An flock lock belongs to the open file description, which a forked child shares. It lasts
    // until the last copy of the descriptor is closed, so the children must drop theirs for the
    // close in the parent to release it.
    ASSERT_EQ(flock(guardFd, LOCK_EX), 0);
    zvtest::ProcessSignal start, endB, endC, readyB, readyC;
    const auto opener = [&](const char* name, zvtest::ProcessSignal& ready, zvtest::ProcessSignal& end) {
        return zvtest::runInChild([&, name] {
            // The parent's description alone holds the guard.
            close(guardFd);
            // A pipe reports its end only when no process holds the write end any more, so each
            // child has to close its own copy. The wait then returns false at the end of the pipe,
            // and true counts as a failure.
            start.closeWriteEnd();
            // All openers go at once: the barrier is the end of the pipe.
            if (start.wait())
                return false;
            LogMsgWriter writer(name, LogMsgWriter::kDebugFlagsFileName);
            for (int n = 0; n < kEntriesPerOpener; ++n)
                writer.writeError("%s: entry %d\n", name, n);
            // Success needs one system log line with both phrases: the timeout and its consequence
            // for the file.
            bool isReported = false;
            for (const std::string& line : systemLog())
                isReported = isReported || (line.find("timed out") != std::string::npos &&
                                            line.find("only appended to") != std::string::npos);
            ready.notify();
            // The wait comes first, so the writer stays open until the parent has let go of the
            // guard, whatever the search found.
            return end.wait() && isReported;
        });
    };
    const pid_t b = opener("B", readyB, endB);
    const pid_t c = opener("C", readyC, endC);
    start.closeWriteEnd();
    // Both openers have written by now, with the guard still held. The second half of A's entries
    // then shows that A's file is still the one at the path.
    EXPECT_TRUE(readyB.wait());
    EXPECT_TRUE(readyC.wait());
    for (int n = kEntriesOfA / 2; n < kEntriesOfA; ++n)
        pWriterA->writeError("%s: entry %d\n", "A", n);
    // Released before anyone closes, so the closers can get the guard and finish the document.
    close(guardFd);
    endB.notify();
    endC.notify();
    EXPECT_TRUE(zvtest::childSucceeded(b)) << "opener B failed or did not report the timed-out guard";
    EXPECT_TRUE(zvtest::childSucceeded(c)) << "opener C failed or did not report the timed-out guard";
    // A closes after both children have ended and is therefore the last user, the one that writes
    // the closing element.
    pWriterA.reset();
    zv::setGuardTimeoutForTesting(0);

    const std::string content = readFile(path);
    EXPECT_EQ(countOf(content, "msg=\"A: entry "), static_cast<size_t>(kEntriesOfA)) << "entries of A lost";
    EXPECT_EQ(countOf(content, "msg=\"B: entry "), static_cast<size_t>(kEntriesPerOpener));
    EXPECT_EQ(countOf(content, "msg=\"C: entry "), static_cast<size_t>(kEntriesPerOpener));
    expectWellFormedLog(content);
}

// Every log file left its lock file and guard file behind: 1,194 of them after one run of the tests.
TEST_F(LogFilePtrTest, LastUserRemovesLockAndGuardFiles)
{
    const std::string path = logPath("tidy.xml");
    auto first = std::make_unique<LogFilePtr>(LogFilePtr::lfkXml);
    first->open(path, "none", true, false);
    auto second = std::make_unique<LogFilePtr>(LogFilePtr::lfkXml);
    second->open(path, "none", false, false);
    first.reset();
    // Removing the files now would let a later opener create new ones and take the log for unused
    // while the second user still writes.
    EXPECT_FALSE(logLockFilesIn(m_root + "/locks/zv").empty()) << "removed while a user is left";
    EXPECT_TRUE(zv::isLogFileInUseByOtherProcess(path));
    second.reset();
    EXPECT_EQ(logLockFilesIn(m_root + "/locks/zv"), std::vector<std::string>());
    expectWellFormedLog(readFile(path));
    // A later opener starts afresh.
    {
        LogFilePtr again(LogFilePtr::lfkXml);
        // The removed files must not disturb a new opening, which is again the only user and
        // cleans up after itself as well.
        EXPECT_TRUE(again.open(path, "none", false, false).isOnlyUser);
    }
    EXPECT_EQ(logLockFilesIn(m_root + "/locks/zv"), std::vector<std::string>());
}

// The shared lock directory belongs to another user, so it is refused: before, every process then had its log file to
// itself, and 8 writers of one user, each clearing the file, kept 200 of 1,800 entries. Now the processes of one user
// share the file through their own lock directory.
TEST_F(LogFilePtrTest, WritersOfOneUserShareTheFileWhenTheLockDirectoryIsAnotherUsers)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "switching to other users needs root";
    constexpr uid_t kOwnerOfSharedDirectory = 1001;
    constexpr uid_t kWritingUser = 1002;
    constexpr int kProcessCount = 8;
    constexpr int kMessagesPerProcess = 200;
    configureWriter("many", R"(outputfile="STDLOGDIR/many" clearFile="1")");
    const std::string shared = m_root + "/locks/zv";
    // The mode given to mkdir is reduced by the umask, so chmod sets it again to get exactly
    // 01777.
    ASSERT_EQ(mkdir(shared.c_str(), 01777), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(chown(shared.c_str(), kOwnerOfSharedDirectory, kOwnerOfSharedDirectory), 0);
    // The writing user needs to create its own lock directory in here and to pass through the root
    // directory, which the next call allows.
    ASSERT_EQ(chmod((m_root + "/locks").c_str(), 01777), 0);
    ASSERT_EQ(chmod(m_root.c_str(), 0755), 0);
    // lchown changes a symbolic link itself and not its target. The iterator does not visit the
    // directory it starts from, hence the separate chown behind the loop.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root + "/home"))
        ASSERT_EQ(lchown(entry.path().c_str(), kWritingUser, kWritingUser), 0);
    ASSERT_EQ(chown((m_root + "/home").c_str(), kWritingUser, kWritingUser), 0);

    zvtest::ProcessSignal start, allOpen, ready;
    std::vector<pid_t> children;
    for (int i = 0; i < kProcessCount; ++i) {
        children.push_back(zvtest::runInChild([&, i] {
            start.closeWriteEnd();
            allOpen.closeWriteEnd();
            // The group has to change first: after setuid the process is no longer root and could
            // not change its group. A true result of start.wait() means a byte instead of the end
            // of the pipe, which is a failure.
            if (setgid(kWritingUser) != 0 || setuid(kWritingUser) != 0 || start.wait())
                return false;
            LogMsgWriter writer("many", LogMsgWriter::kDebugFlagsFileName);
            // Written before the barrier, so an opener that wrongly cleared the file would take
            // this entry with it.
            writer.writeError("%s: process %d message %d\n", "run", i, 0);
            // Every writer is open before any goes on: a writer that finished first would leave the file to a
            // later one, which rightly clears a file nobody uses.
            ready.notify();
            if (allOpen.wait())
                return false;
            for (int n = 1; n < kMessagesPerProcess; ++n)
                writer.writeError("%s: process %d message %d\n", "run", i, n);
            return true;
        }));
    }
    start.closeWriteEnd();
    // One wait for each child, eight in total, before the second barrier opens.
    for (int i = 0; i < kProcessCount; ++i)
        EXPECT_TRUE(ready.wait());
    allOpen.closeWriteEnd();
    for (const pid_t child : children)
        EXPECT_TRUE(zvtest::childSucceeded(child));
    const std::string content = readFile(logPath("many.xml"));
    // 8 * 200 = 1600 entries, message 0 of each process included.
    EXPECT_EQ(countOf(content, "msg=\"run: process "), static_cast<size_t>(kProcessCount * kMessagesPerProcess))
        << "entries lost";
    expectWellFormedLog(content);
    // The lock directory of the user carries the numeric id, here zv-1002, and has to be tidied
    // like the shared one.
    EXPECT_EQ(logLockFilesIn(m_root + "/locks/zv-" + std::to_string(kWritingUser)), std::vector<std::string>());
}

// One combination of file format and clearing for the parameterized test. The extension must fit
// the format, because the test uses it to find the file the writer creates.
struct SharedFileCase
{
    // Becomes part of the test name, where GoogleTest accepts letters, digits and no spaces or
    // punctuation.
    const char* name;
    const char* fileFormat; // value of the fileFormat attribute
    // Includes the dot, as it is appended directly to the base name.
    const char* extension;
    bool clearFile;
};

// Adds the parameter to the fixture, so the tests can use configureWriter together with GetParam.
class LogFileSharedByProcesses : public LogFilePtrTest, public ::testing::WithParamInterface<SharedFileCase>
{
};

// Writers of several processes start together behind a barrier on a file that an earlier run left behind: no entry
// may be lost, whether the first of them clears the file or continues it.
TEST_P(LogFileSharedByProcesses, KeepsEveryEntryOfWritersStartedTogether)
{
    constexpr int kProcessCount = 8;
    constexpr int kMessagesPerProcess = 200;
    constexpr int kOldEntryCount = 50;
    const SharedFileCase& c = GetParam();
    // For the first case this gives outputfile="STDLOGDIR/many" fileFormat="xml" clearFile="1".
    configureWriter("many", std::string(R"(outputfile="STDLOGDIR/many" fileFormat=")") + c.fileFormat +
                                R"(" clearFile=")" + (c.clearFile ? "1" : "0") + "\"");
    const std::string path = logPath(std::string("many") + c.extension);
    {
        LogMsgWriter earlier("many", LogMsgWriter::kDebugFlagsFileName);
        for (int n = 0; n < kOldEntryCount; ++n)
            earlier.writeError("%s: old %d\n", "earlier", n);
    }
    // Kept in memory because clearing moves the file away; the backup is compared with it at the
    // end.
    const std::string oldContent = readFile(path);
    ASSERT_EQ(countOf(oldContent, "earlier: old "), static_cast<size_t>(kOldEntryCount));

    // Closing the write end of a pipe releases every process waiting on it at once.
    int start[2] = {-1, -1};
    int allOpen[2] = {-1, -1};
    int ready[2] = {-1, -1};
    ASSERT_EQ(pipe(start), 0);
    ASSERT_EQ(pipe(allOpen), 0);
    ASSERT_EQ(pipe(ready), 0);
    // read returns 0 only at the end of the pipe, when no write end is left open. A byte (1) or an
    // error (-1) gives false.
    const auto waitForClose = [](int fd) {
        char byte = 0;
        return read(fd, &byte, 1) == 0;
    };
    std::vector<pid_t> children;
    for (int i = 0; i < kProcessCount; ++i) {
        children.push_back(zvtest::runInChild([&, i] {
            // A child that kept its copies of these write ends would wait for itself, and the
            // barriers would never open.
            close(start[1]);
            close(allOpen[1]);
            close(ready[0]);
            if (!waitForClose(start[0]))
                return false;
            LogMsgWriter writer("many", LogMsgWriter::kDebugFlagsFileName);
            // Written while others are still opening: a later opener must neither truncate nor move it.
            writer.writeError("%s: process %d message %d\n", "run", i, 0);
            // A single byte tells the parent that this writer is open and has written its first
            // entry.
            const char byte = 1;
            if (write(ready[1], &byte, 1) != 1 || !waitForClose(allOpen[0]))
                return false;
            for (int n = 1; n < kMessagesPerProcess; ++n)
                writer.writeError("%s: process %d message %d\n", "run", i, n);
            return true;
        }));
    }
    close(start[0]);
    close(allOpen[0]);
    // The parent's copy has to go before the counting loop: if a child dies early, read then
    // reaches the end of the pipe instead of blocking forever.
    close(ready[1]);
    // Closes the last write end of the start pipe and so opens the first barrier.
    close(start[1]);
    int openCount = 0;
    char byte = 0;
    // Ends at eight bytes, or earlier once every child has closed its end; the expectation below
    // tells the two apart.
    while (openCount < kProcessCount && read(ready[0], &byte, 1) == 1)
        ++openCount;
    close(ready[0]);
    EXPECT_EQ(openCount, kProcessCount);
    // Every writer is open before any writes or closes: a later one would rightly clear a file nobody uses.
    close(allOpen[1]);
    for (const pid_t child : children)
        EXPECT_TRUE(zvtest::childSucceeded(child));

    const std::string content = readFile(path);
    // Maps the pair of process and message number to how often it occurs, so a lost entry and a
    // doubled one can be told apart. A total alone would hide one of each.
    std::map<std::pair<int, int>, int> seen;
    const std::regex entryPattern(R"(run: process (\d+) message (\d+))");
    for (auto it = std::sregex_iterator(content.begin(), content.end(), entryPattern); it != std::sregex_iterator();
         ++it)
        ++seen[{std::stoi((*it)[1].str()), std::stoi((*it)[2].str())}];
    EXPECT_EQ(seen.size(), static_cast<size_t>(kProcessCount * kMessagesPerProcess)) << "entries lost";
    for (const auto& [key, count] : seen)
        EXPECT_EQ(count, 1) << "process " << key.first << " message " << key.second;
    // Counts the bare prefix as well: an entry cut off before its numbers is missed by the pattern
    // but still shows up here.
    EXPECT_EQ(countOf(content, "run: process "), static_cast<size_t>(kProcessCount * kMessagesPerProcess));
    EXPECT_EQ(countOf(content, "earlier: old "), c.clearFile ? 0u : static_cast<size_t>(kOldEntryCount));
    if (c.clearFile) {
        // Equality with the complete old log also shows that clearing happened once. A second
        // clearing would have replaced the backup with a part of the new run.
        EXPECT_EQ(readFile(path + ".bak"), oldContent);
    }
    // The comparison with a std::string compares characters; two plain pointers would be compared
    // by address. The check for a complete document applies to the xml format.
    if (c.extension == std::string(".xml")) {
        expectWellFormedLog(content);
    }
    EXPECT_EQ(logLockFilesIn(m_root + "/locks/zv"), std::vector<std::string>()) << "lock files outlived their users";
}

// Crosses three formats with clearing and continuing, and names each test after its case, which
// makes a failure readable without an index.
INSTANTIATE_TEST_SUITE_P(Cases, LogFileSharedByProcesses,
                         ::testing::Values(SharedFileCase{"XmlCleared", "xml", ".xml", true},
                                           SharedFileCase{"XmlContinued", "xml", ".xml", false},
                                           SharedFileCase{"TextCleared", "text", ".txt", true},
                                           SharedFileCase{"TextContinued", "text", ".txt", false},
                                           SharedFileCase{"ZvlogCleared", "zvlog", ".zvlog", true},
                                           SharedFileCase{"ZvlogContinued", "zvlog", ".zvlog", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogFilePtrTest, LogFileListHoldsSortedUniqueBaseNames)
{
    LogMsgWriter writer("list", LogMsgWriter::kDebugFlagsFileName);
    // Four paths shrink to two names: both slash and backslash count as separators, b.zvlog and
    // a.zvlog each occur twice, and the output is sorted although b comes first in the input.
    writer.writeLogFileList(m_logDirectory, {"/x/b.zvlog", "/y/a.zvlog", "c\\b.zvlog", "a.zvlog"}, false);
    EXPECT_EQ(readFile(logPath("files.zvloglist")),
              "<logfiles>\n  <logfile name=\"a.zvlog\" />\n  <logfile name=\"b.zvlog\" />\n</logfiles>");
}

TEST_F(LogFilePtrTest, ZvlogWriterJoinsListWithExistingFilesOfOthers)
{
    // An empty file is enough, as the list depends on the file being there and not on its content.
    writeFile(logPath("a.zvlog"), "");
    writeDebugFlags(R"(<DebugWriterList>)"
                    R"(<DebugWriter name="other" fileFormat="zvlog" outputfile="STDLOGDIR/a"/>)"
                    R"(<DebugWriter name="gone" fileFormat="zvlog" outputfile="STDLOGDIR/c"/>)"
                    R"(<DebugWriter name="mine" flags="1" outputmask="100" fileFormat="zvlog" )"
                    R"(outputfile="STDLOGDIR/b"/></DebugWriterList>)");
    // Constructing the writer updates the list, which is read below while the writer is still
    // open. Its own b.zvlog is in it, a.zvlog joins because the file exists, and c.zvlog stays out
    // because nothing created it.
    LogMsgWriter writer("mine", LogMsgWriter::kDebugFlagsFileName);
    EXPECT_EQ(writer.getOutputFileName(), logPath("b.zvlog"));
    EXPECT_EQ(readFile(logPath("files.zvloglist")),
              "<logfiles>\n  <logfile name=\"a.zvlog\" />\n  <logfile name=\"b.zvlog\" />\n</logfiles>");
}

} // namespace
