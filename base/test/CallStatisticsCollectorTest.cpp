/*
 * Tests CallStatisticsCollector, which counts calls per key and writes one "key: count" line for
 * each when it is destroyed. That is why the tests put the collector in an inner scope and read
 * the file after it. The first holder of a file empties it on construction, while a collector that
 * finds the file in use by another process appends. The fixture supplies the log directory and the
 * system log, and the two-process test uses signals to fix the order.
 */
#include "base/CallStatisticsCollector.h"

#include "loggerTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using zvtest::readFile;
using zvtest::writeFile;

class CallStatisticsCollectorTest : public zvtest::LoggerTestEnvironment
{
};

TEST_F(CallStatisticsCollectorTest, CountsTextKeysInSortedLines)
{
    {
        CallStatisticsCollector<std::string> collector("statistics.txt");
        collector.registerCall("B");
        collector.registerCall("A");
        collector.registerCall("A");
    }
    EXPECT_EQ(readFile(logPath("statistics.txt")), "A: 2\nB: 1\n");
}

TEST_F(CallStatisticsCollectorTest, WritesIntegerKeysInHex)
{
    {
        CallStatisticsCollector<uint64_t> collector("statistics.port.txt");
        collector.registerCall(4096);
        // Needs all 64 bits, so a key cut to 32 would print as 0. 4096 is 1000 in hex, written
        // without a prefix.
        collector.registerCall(0xFFFFFFFF00000000ull);
        collector.registerCall(4096);
    }
    EXPECT_EQ(readFile(logPath("statistics.port.txt")), "1000: 2\nffffffff00000000: 1\n");
}

TEST_F(CallStatisticsCollectorTest, CountsFunctionNamePointers)
{
    {
        CallStatisticsCollector<const char*> collector("statistics.txt");
        collector.registerCall("zvOpen");
        collector.registerCall("zvClose");
    }
    // The lines are in order of name although zvOpen was registered first.
    EXPECT_EQ(readFile(logPath("statistics.txt")), "zvClose: 1\nzvOpen: 1\n");
}

TEST_F(CallStatisticsCollectorTest, NoCallsAppendNothing)
{
    {
        CallStatisticsCollector<std::string> collector("statistics.txt");
    }
    EXPECT_EQ(readFile(logPath("statistics.txt")), "");
}

TEST_F(CallStatisticsCollectorTest, FirstHolderStartsFileAfresh)
{
    writeFile(logPath("statistics.txt"), "old: 1\n");
    {
        CallStatisticsCollector<std::string> collector("statistics.txt");
        // The old line is gone as soon as the collector exists, before any call is registered.
        EXPECT_EQ(readFile(logPath("statistics.txt")), "");
        collector.registerCall("new");
    }
    EXPECT_EQ(readFile(logPath("statistics.txt")), "new: 1\n");
}

TEST_F(CallStatisticsCollectorTest, ConcurrentProcessesBothKeepTheirLines)
{
    writeFile(logPath("statistics.txt"), "old: 1\n");
    zvtest::ProcessSignal childReady, parentReady;
    // The child opens the file first and keeps it open until the parent signals. Its collector is
    // destroyed when the lambda returns, and that writes its line.
    const pid_t child = zvtest::runInChild([&] {
        CallStatisticsCollector<std::string> collector("statistics.txt");
        collector.registerCall("child");
        childReady.notify();
        return parentReady.wait();
    });
    ASSERT_TRUE(childReady.wait());
    {
        // The child holds the file: this collector must not empty it.
        CallStatisticsCollector<std::string> collector("statistics.txt");
        collector.registerCall("parent");
        // Sent only after the parent's collector exists, so that both hold the file at the same
        // time.
        parentReady.notify();
        // Checked inside the scope: the child has finished, and written its line, before the
        // parent's collector writes. This gives the order expected below.
        ASSERT_TRUE(zvtest::childSucceeded(child));
    }
    const std::string content = readFile(logPath("statistics.txt"));
    EXPECT_EQ(content, "child: 1\nparent: 1\n") << content;
}

TEST_F(CallStatisticsCollectorTest, MissingLogDirectoryCountsWithoutFile)
{
    // With the directory gone the file cannot be opened. The collector must still accept calls and
    // report the problem just once in the system log.
    std::filesystem::remove_all(m_logDirectory);
    CallStatisticsCollector<std::string> collector("statistics.txt");
    collector.registerCall("A");
    const std::vector<std::string> lines = systemLog();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("CallStatisticsCollector(", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("could not be opened, open error"), std::string::npos) << lines[0];
}

} // namespace
