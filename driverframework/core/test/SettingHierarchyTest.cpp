// GCC 12 at -O3 reports a false -Wrestrict inside std::string concatenation (GCC bug 105329); the pragma
// has to precede the standard headers, where the warning is located.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include "driverframework/SettingHierarchy.h"

#include "../fuzz/settingHierarchyFuzzEntry.h"
#include "accessorTestTree.h"
#include "base/Exceptions.h"
#include "kelvane/kelvaneSettings.h"
#include "loggerTestEnvironment.h"

#include <gtest/gtest.h>

#include <barrier>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zv::test {
namespace {

#ifndef ZV_SETTING_HIERARCHY_CORPUS_DIR
// The fallback is a relative path, so without a definition from the build the corpus test depends
// on the working directory.
#define ZV_SETTING_HIERARCHY_CORPUS_DIR "driverframework/core/fuzz/corpus/settingHierarchy_fuzz"
#endif

// Keeps errors and warnings, one text each.
class CHierarchyLog : public ILogMsgWriter
{
public:
    void writeDebug(const char*, ...) const override {}
    void writeImportantInformation(const char*, ...) const override {}
    // The attribute counts the implicit this as argument 1, hence format is 2 and the variadic
    // part starts at 3.
    void writeWarning(const char* format, ...) const override __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        keep(warnings, format, args);
        va_end(args);
    }
    void writeError(const char* format, ...) const override __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        keep(errors, format, args);
        va_end(args);
    }
    void writeCriticalError(const char*, ...) const override {}
    void writeInformation(const char*, ...) const override {}
    void writeLoggerStatus(const char*, ...) const override {}

    // Mutable because the writer interface logs through const methods.
    mutable std::vector<std::string> errors;
    mutable std::vector<std::string> warnings;

private:
    // Being static it has no this, so format is again argument 2; the 0 says that the arguments
    // come as a va_list and cannot be checked against it.
    static void keep(std::vector<std::string>& into, const char* format, va_list args)
        __attribute__((format(printf, 2, 0)))
    {
        char text[1024];
        // Cuts a message after 1023 characters and always terminates it, so the text can be stored
        // as a C string.
        std::vsnprintf(text, sizeof(text), format, args);
        into.emplace_back(text);
    }
};

struct FileNameCase
{
    const char* name;
    const char* in;
    const char* out;
};

class BuildFileName : public ::testing::TestWithParam<FileNameCase>
{
};

TEST_P(BuildFileName, AppendsTheExtensionOnlyWithoutOne)
{
    EXPECT_EQ(SettingHierarchyXMLParser::BuildFileName(GetParam().in, ".xml"), GetParam().out);
}

// A dot counts as an extension only after the last separator and with something behind it:
// "dir.d/setA" and "setA." both get ".xml", the latter becoming "setA..xml". The backslash
// separates as well. A path without a file name, "//" or "", comes back unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, BuildFileName,
                         ::testing::Values(FileNameCase{"Plain", "setA", "setA.xml"},
                                           FileNameCase{"WithExtension", "dir/setA.xml", "dir/setA.xml"},
                                           FileNameCase{"DottedDirectoryWithExtension", "dir.d/setA.cfg",
                                                        "dir.d/setA.cfg"},
                                           FileNameCase{"DottedDirectory", "dir.d/setA", "dir.d/setA.xml"},
                                           FileNameCase{"TrailingDot", "setA.", "setA..xml"},
                                           FileNameCase{"Backslash", "dir.d\\setA", "dir.d\\setA.xml"},
                                           FileNameCase{"OnlySeparators", "//", "//"}, FileNameCase{"Empty", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// A list "cam" with a nested list, so that its document holds two "<PropList", exported as a RAM setting.
class SettingHierarchyTest : public CAccessorTreeTest
{
protected:
    void SetUp() override
    {
        CAccessorTreeTest::SetUp();
        // The test's name keeps the RAM settings of different tests apart.
        m_name = std::string("hierarchy_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        CComponentAccessor(m_hTest).createList("io", 0, kReadWrite);
    }

    void TearDown() override
    {
        // The result is ignored because some tests never create the RAM setting.
        zvDeleteSetting(m_name.c_str(), sfRAM, 0, 1);
        CAccessorTreeTest::TearDown();
    }

    void exportRAM() { CComponentAccessor(m_hTest).exportToFile(m_name, sfRAM, 0); }

    std::string ramText() const
    {
        size_t size = 0;
        // The first call has no buffer and only asks for the size, which the second call then
        // fills.
        EXPECT_EQ(zvReadSettingFromRAM(m_name.c_str(), nullptr, &size, 0, 1), 0);
        std::string text(size, '\0');
        EXPECT_EQ(zvReadSettingFromRAM(m_name.c_str(), text.data(), &size, 0, 1), 0);
        // The reported size includes the terminating zero, which is cut off so that the text
        // compares equal to plain strings; a size of 0 must not wrap around.
        text.resize(size > 0 ? size - 1 : 0);
        return text;
    }

    // Replaces the text of the RAM setting (which must exist) by document.
    void writeRAM(const std::string& document)
    {
        exportRAM();
        ASSERT_EQ(zvWriteSettingToRAM(m_name.c_str(), document.c_str(), document.size(), 0, 1), 0);
    }

    SettingHierarchyMap queryRAM()
    {
        // The stale entry shows that a query replaces the map's content instead of adding to it.
        SettingHierarchyMap map{{"stale", "entry"}};
        SettingHierarchy(m_log).query(m_name, map, sfRAM, 1);
        return map;
    }

    CHierarchyLog m_log;
    std::string m_name;
};

// The block for A and C under Base and B under A. Siblings come in name order, a child stands
// directly inside its parent's element, and each tag ends its line without indentation.
constexpr const char* kBlockACB = "<HierarchyTable>\n<HierarchyEntry name=\"Base\">\n<HierarchyEntry name=\"A\">\n"
                                  "<HierarchyEntry name=\"B\">\n</HierarchyEntry>\n</HierarchyEntry>\n"
                                  "<HierarchyEntry name=\"C\">\n</HierarchyEntry>\n</HierarchyEntry>\n"
                                  "</HierarchyTable>\n";

TEST_F(SettingHierarchyTest, StoreWritesChildrenInsideTheirParentBeforeTheSecondPropList)
{
    exportRAM();
    const std::string before = ramText();
    // "Base" is no key here and is still written, as the root. X is left out because its parent
    // "Elsewhere" cannot be reached from "Base".
    SettingHierarchy(m_log).store(m_name, {{"A", "Base"}, {"C", "Base"}, {"B", "A"}, {"X", "Elsewhere"}}, sfRAM, 1);

    std::string expected = before;
    // The inner search finds the first "<PropList"; starting one character further on yields the
    // second, which is where the block belongs.
    const size_t second = expected.find("<PropList", expected.find("<PropList") + 1);
    ASSERT_NE(second, std::string::npos);
    expected.insert(second, kBlockACB);
    // Comparing the whole text also proves that nothing outside the inserted block changed.
    EXPECT_EQ(ramText(), expected);
    EXPECT_EQ(queryRAM(), (SettingHierarchyMap{{"Base", ""}, {"A", "Base"}, {"B", "A"}, {"C", "Base"}}));
    EXPECT_TRUE(m_log.errors.empty());
}

TEST_F(SettingHierarchyTest, DocumentWithOnePropListAndEmptyMapStayUnchanged)
{
    // Entry 0 is the nested list from SetUp. Without it the document has a single "<PropList" and
    // so no place for the block.
    CComponentAccessor(m_hTest).removeListEntry(0);
    exportRAM();
    const std::string before = ramText();
    SettingHierarchy(m_log).store(m_name, {{"Base", "Default"}, {"A", "Base"}}, sfRAM, 1);
    EXPECT_EQ(ramText(), before);

    CComponentAccessor(m_hTest).createList("io", 0, kReadWrite);
    exportRAM();
    const std::string withList = ramText();
    SettingHierarchy(m_log).store(m_name, {}, sfRAM, 1);
    EXPECT_EQ(ramText(), withList);
}

// A parent cycle through "Base" (a hostile file can nest "Base" inside "A") once made the writer recurse
// without end.
TEST_F(SettingHierarchyTest, ParentCycleThroughBaseIsWrittenOnce)
{
    exportRAM();
    SettingHierarchy(m_log).store(m_name, {{"Base", "A"}, {"A", "Base"}, {"B", "B"}}, sfRAM, 1);
    // Writing starts at "Base" and goes down to A, where "Base" is not entered again; its own
    // parent A is lost and reads back as "". B is its own parent, so no path from "Base" leads to
    // it.
    EXPECT_EQ(queryRAM(), (SettingHierarchyMap{{"Base", ""}, {"A", "Base"}}));
}

TEST_F(SettingHierarchyTest, LongChainOfParentsRoundTrips)
{
    SettingHierarchyMap chain;
    std::string parent = "Base";
    // Builds S0 under "Base", S1 under S0 and so on to S19999. At that depth, code that used a
    // stack frame per level could run out of stack, in the writer as well as in the reader.
    for (int i = 0; i < 20000; ++i) {
        const std::string name = "S" + std::to_string(i);
        chain[name] = parent;
        parent = name;
    }
    exportRAM();
    SettingHierarchy(m_log).store(m_name, chain, sfRAM, 1);
    // The query reports the root with an empty parent although the stored map had no entry for it.
    chain["Base"] = "";
    EXPECT_EQ(queryRAM(), chain);
}

// Names were once written unescaped, which broke the stored document.
TEST_F(SettingHierarchyTest, NamesWithMarkupCharactersRoundTrip)
{
    // Besides the markup characters this holds a tab and a newline. An XML parser turns these into
    // spaces when they stand literally in an attribute value, so they survive only as character
    // references.
    const std::string odd = "q\"&<>'\t\nx";
    exportRAM();
    SettingHierarchy(m_log).store(m_name, {{"Base", "Default"}, {odd, "Base"}, {"c", odd}}, sfRAM, 1);
    EXPECT_EQ(queryRAM(), (SettingHierarchyMap{{"Base", ""}, {odd, "Base"}, {"c", odd}}));
    EXPECT_TRUE(m_log.errors.empty());
    // The tree must still be able to import the setting with the block in it; an exception here
    // fails the test.
    CComponentAccessor(m_hTest).updateFromFile(m_name, sfRAM, 0);
}

TEST_F(SettingHierarchyTest, NameXMLCannotCarryIsLeftOutWithItsChildren)
{
    exportRAM();
    // XML 1.0 does not allow the character 0x01, not even as a reference, so escaping cannot save
    // this name. Its child goes with it, as it has no written parent to stand in.
    SettingHierarchy(m_log).store(
        m_name, {{"Base", "Default"}, {"bad\x01", "Base"}, {"child", "bad\x01"}, {"ok", "Base"}}, sfRAM, 1);
    EXPECT_EQ(queryRAM(), (SettingHierarchyMap{{"Base", ""}, {"ok", "Base"}}));
    // One warning covers the name and its dropped child.
    EXPECT_EQ(m_log.warnings.size(), 1u);
    EXPECT_TRUE(m_log.errors.empty());
    // The stored setting stays readable for the tree.
    CComponentAccessor(m_hTest).updateFromFile(m_name, sfRAM, 0);
}

struct HierarchyBlockCase
{
    const char* name;
    const char* document;
    // The complete map after the query, including entries read before an error.
    SettingHierarchyMap expected;
    const char* error; // the one error line expected, or empty
};

// Uses WithParamInterface because the fixture already derives from ::testing::Test; TestWithParam
// would bring in a second one.
class SettingHierarchyQuery : public SettingHierarchyTest, public ::testing::WithParamInterface<HierarchyBlockCase>
{
};

TEST_P(SettingHierarchyQuery, ReadsEntriesAndLogsOnce)
{
    writeRAM(GetParam().document);
    EXPECT_EQ(queryRAM(), GetParam().expected);
    if (*GetParam().error == '\0') {
        // The message is evaluated only when the check fails, and then the list has a first
        // element.
        EXPECT_TRUE(m_log.errors.empty()) << m_log.errors.front();
    } else {
        ASSERT_EQ(m_log.errors.size(), 1u);
        // A substring is enough, so a case can give just the constant part of a message, such as
        // "query(".
        EXPECT_NE(m_log.errors.front().find(GetParam().error), std::string::npos) << m_log.errors.front();
    }
}

// Entries count even outside a table, and errors do not discard what was read. With two tables
// both are read and one error is logged. An entry without a name is skipped, so its child A
// belongs to the nearest named ancestor, "Base". When a name occurs twice, the later parent wins:
// A is first at the top level, then inside X, and ends as {"A", "X"}. In the malformed document A
// is never closed, yet "Base" and A are kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingHierarchyQuery,
    ::testing::Values(
        HierarchyBlockCase{
            "EntryInsideBase",
            "<P><HierarchyTable><HierarchyEntry name=\"Base\"><HierarchyEntry name=\"A\"/></HierarchyEntry>"
            "</HierarchyTable></P>",
            {{"Base", ""}, {"A", "Base"}},
            ""},
        HierarchyBlockCase{"TwoTables",
                           "<P><HierarchyTable><HierarchyEntry name=\"Base\"/></HierarchyTable>"
                           "<HierarchyTable><HierarchyEntry name=\"B\"/></HierarchyTable></P>",
                           {{"Base", ""}, {"B", ""}},
                           "ERROR!!! more than one hierarchy tables detected.\n"},
        HierarchyBlockCase{"NestedTable",
                           "<P><HierarchyTable><HierarchyTable></HierarchyTable></HierarchyTable></P>",
                           {},
                           "ERROR!!! Nested hierarchy table detected.\n"},
        HierarchyBlockCase{"EntryWithoutName",
                           "<P><HierarchyEntry name=\"Base\"><HierarchyEntry other=\"x\"><HierarchyEntry name=\"A\"/>"
                           "</HierarchyEntry></HierarchyEntry></P>",
                           {{"Base", ""}, {"A", "Base"}},
                           "ERROR: HierarchyEntry element without a name attribute detected.\n"},
        HierarchyBlockCase{"LastOccurrenceWins",
                           "<P><HierarchyEntry name=\"A\"/><HierarchyEntry name=\"X\"><HierarchyEntry name=\"A\"/>"
                           "</HierarchyEntry></P>",
                           {{"A", "X"}, {"X", ""}},
                           ""},
        HierarchyBlockCase{"MalformedKeepsWhatWasRead",
                           "<P><HierarchyEntry name=\"Base\"><HierarchyEntry name=\"A\"></P>",
                           {{"Base", ""}, {"A", "Base"}},
                           "query("},
        HierarchyBlockCase{"Empty", "", {}, "ERROR!!! XML error: "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingHierarchyTest, MissingRAMSettingThrowsCantAccessData)
{
    SettingHierarchyMap map{{"stale", "entry"}};
    try {
        SettingHierarchy(m_log).query(m_name, map, sfRAM, 1);
        FAIL() << "no exception";
    } catch (const ECantAccessData& error) {
        EXPECT_EQ(error.getErrorCode(), -2025);
        EXPECT_EQ(error.getErrorString(), "Can't access data '" + m_name + "'");
    }
    // The map is cleared even though the query throws, so a caller that catches the exception
    // finds no old entries.
    EXPECT_TRUE(map.empty());
    EXPECT_THROW(SettingHierarchy(m_log).store(m_name, {{"A", "Base"}}, sfRAM, 1), ECantAccessData);
    // Removing a setting that does not exist counts as success, unlike reading or storing it.
    EXPECT_EQ(SettingHierarchy(m_log).remove(m_name, sfRAM, 1), 0);
}

// File storage runs in a working directory of its own.
class SettingHierarchyFileTest : public SettingHierarchyTest
{
protected:
    void SetUp() override
    {
        SettingHierarchyTest::SetUp();
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/zvSettingHierarchy.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_directory = pattern;
        // Remembered before the switch; the working directory belongs to the whole process, so
        // later tests would otherwise run in this one.
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_directory);
    }

    void TearDown() override
    {
        // Leaves the directory before deleting it, so that the process does not stay in one that
        // is gone.
        std::filesystem::current_path(m_previous);
        std::error_code ignored;
        // The overload with an error code keeps a failed clean-up from throwing.
        std::filesystem::remove_all(m_directory, ignored);
        SettingHierarchyTest::TearDown();
    }

    std::string m_directory;
    std::filesystem::path m_previous;
};

TEST_F(SettingHierarchyFileTest, StoreAndQueryRoundTripThroughTheFile)
{
    // The name is given without an extension; the file on disk is "setA.xml".
    CComponentAccessor(m_hTest).exportToFile("setA", sfFile, 0);
    const std::string before = zvtest::readFile("setA.xml");
    ASSERT_FALSE(before.empty());
    const SettingHierarchy hierarchy(m_log);
    hierarchy.store("setA", {{"A", "Base"}, {"C", "Base"}, {"B", "A"}}, sfFile, 1);
    const std::string after = zvtest::readFile("setA.xml");
    // The size shows that exactly one block was added, and the search below that it stands there
    // in one piece.
    EXPECT_EQ(after.size(), before.size() + std::string(kBlockACB).size());
    EXPECT_NE(after.find(kBlockACB), std::string::npos);

    SettingHierarchyMap map;
    hierarchy.query("setA", map, sfFile, 1);
    EXPECT_EQ(map, (SettingHierarchyMap{{"Base", ""}, {"A", "Base"}, {"B", "A"}, {"C", "Base"}}));
    EXPECT_TRUE(m_log.errors.empty());
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1);
}

TEST_F(SettingHierarchyFileTest, MissingAndEmptyFiles)
{
    const SettingHierarchy hierarchy(m_log);
    SettingHierarchyMap map;
    EXPECT_THROW(hierarchy.query("none", map, sfFile, 1), ECantAccessData);
    // For a missing file store logs an error and returns, whereas query throws, and store throws
    // for a missing RAM setting. The query above logs nothing, hence exactly one error.
    hierarchy.store("none", {{"A", "Base"}}, sfFile, 1);
    ASSERT_EQ(m_log.errors.size(), 1u);
    EXPECT_NE(m_log.errors.front().find("): Cannot open file none.xml for reading.\n"), std::string::npos);
    // A failed store must not leave a new file behind.
    EXPECT_FALSE(std::filesystem::exists("none.xml"));

    zvtest::writeFile("empty.xml", "");
    hierarchy.query("empty", map, sfFile, 1);
    EXPECT_TRUE(map.empty());
    // Still the one error from the store: an empty file reads as an empty map without complaint,
    // while an empty RAM document logs an XML error.
    EXPECT_EQ(m_log.errors.size(), 1u);
}

// Stores running at once into one file each insert their block: none is lost to another's write.
TEST_F(SettingHierarchyFileTest, ConcurrentStoresKeepEveryBlock)
{
    CComponentAccessor(m_hTest).exportToFile("shared", sfFile, 0);
    constexpr int kStores = 6;
    // Holds every thread until all six are ready, which makes it likely that the stores overlap.
    std::barrier start(kStores);
    std::vector<std::thread> threads;
    for (int i = 0; i < kStores; ++i) {
        // The index is copied because the loop goes on changing it while the thread runs; what is
        // captured by reference lives until the joins below.
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            // Each thread has a SettingHierarchy of its own, so the stores must be kept apart by
            // something that reaches beyond a single object.
            SettingHierarchy(m_log).store("shared", {{"T" + std::to_string(i), "Base"}}, sfFile, 1);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    const std::string text = zvtest::readFile("shared.xml");
    // A store adds a table and does not merge into an existing one, so six stores leave six
    // tables. A read overtaken by another thread's write would lower this count.
    EXPECT_EQ(zvtest::countOf(text, "<HierarchyTable>"), static_cast<size_t>(kStores));
    for (int i = 0; i < kStores; ++i)
        EXPECT_EQ(zvtest::countOf(text, "name=\"T" + std::to_string(i) + "\""), 1u) << i;
}

// Every seed and every input the fuzzer once failed on reads, stores and reads again without failing.
TEST(fuzzSettingHierarchy, ReplaysCorpus)
{
    const std::filesystem::path dir(ZV_SETTING_HIERARCHY_CORPUS_DIR);
    // A wrong path has to fail here instead of passing with nothing replayed.
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream file(entry.path(), std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(zv::fuzzSettingHierarchy(reinterpret_cast<const uint8_t*>(data.data()), data.size()))
            << entry.path();
        ++count;
    }
    // Catches a corpus directory that exists but is nearly empty.
    EXPECT_GE(count, 5u);
}

} // namespace
} // namespace zv::test
