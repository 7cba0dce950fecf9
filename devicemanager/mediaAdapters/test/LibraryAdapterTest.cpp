// The FFmpeg adapter's search, on stand-in libraries (fakeFFmpeg.c, one folder per variant) and an empty folder
// standing in for the default search path.
#include "mediaAdapters/ffmpeg/LibraryAdapter.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "loggerTestEnvironment.h"
#include "mediaAdapters/mediaTexts.h"
#include "osAbstraction/CLibrary.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ffmpeg::test {
namespace {

using zvtest::ScopedEnvironmentVariable;

// Opens the text of each failed search; the sentences for the directories tried follow directly,
// which is why it ends with a space.
constexpr const char* kFixedSentence =
    "None of the supported locations did contain a matching version of all the FFmpeg libraries needed. ";
constexpr const char* kDefaultSentence = "Tried the systems default search path to find version 5.x without success.";

// Gives the folder without a trailing slash, so that tests can check that the adapter adds it.
std::string standIns(const std::string& variant)
{
    return std::string(ZV_FFMPEG_STAND_INS) + "/" + variant;
}

// Builds the versioned file name the loader looks for: "avutil" and 57 give "libavutil.so.57".
std::string soname(const char* library, unsigned major)
{
    return std::string("lib") + library + ".so." + std::to_string(major);
}

bool isMapped(const std::string& path)
{
    // Only asks for a library that is already mapped. The handle counts as a reference and has to
    // be closed again, or the check would keep the library loaded.
    void* pHandle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (pHandle != nullptr)
        dlclose(pHandle);
    return pHandle != nullptr;
}

// Keeps the messages of the levels the adapter writes.
class CRecordingLog : public CDropAllLogWriter
{
public:
    void writeError(const char* format, ...) const override __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        record("error", format, args);
        va_end(args);
    }
    void writeInformation(const char* format, ...) const override __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        record("information", format, args);
        va_end(args);
    }

    mutable std::vector<std::string> messages;

private:
    // The arguments arrive as a va_list, so the attribute's last number is 0 and only the format
    // string is checked. The format is parameter 3 because the implicit this counts as the first.
    void record(const char* level, const char* format, va_list args) const __attribute__((format(printf, 3, 0)))
    {
        char text[1024];
        std::vsnprintf(text, sizeof(text), format, args);
        // The level goes in front of the text, so a test can tell an "information: " message from
        // an "error: " one.
        messages.push_back(std::string(level) + ": " + text);
    }
};

// A fresh adapter; the default search path is an empty folder unless a test says otherwise.
class LibraryAdapterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Drops an adapter left by an earlier test, so that each test starts with nothing loaded.
        LibraryAdapter::destroyInstance();
        char pattern[] = "/tmp/zvFFmpegTest.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_empty = pattern;
        LibraryAdapter::setDefaultPathDirectoryForTesting(m_empty);
        // Unsets the variable for the test, so a value from the developer's shell can't redirect
        // the search.
        m_directory.emplace(LibraryAdapter::kDirectoryVariable, nullptr);
    }
    void TearDown() override
    {
        LibraryAdapter::destroyInstance();
        LibraryAdapter::setDefaultPathDirectoryForTesting("");
        m_directory.reset();
        std::filesystem::remove_all(m_empty);
    }

    // init's exception: code and text; nullopt when it loaded.
    std::optional<zv::Ezv> initFailure()
    {
        // Only zv::Ezv is turned into a result; another exception escapes and fails the test. The
        // return copies the base part alone, so tests tell the failures apart by code, not by
        // type.
        try {
            LibraryAdapter::instance()->init(&m_log);
        } catch (const zv::Ezv& error) {
            return error;
        }
        return std::nullopt;
    }
    // emplace destroys the current guard before it constructs the next, so two guards for the
    // variable never overlap.
    void setDirectory(const char* value) { m_directory.emplace(LibraryAdapter::kDirectoryVariable, value); }

    std::string m_empty;
    CRecordingLog m_log;
    std::optional<ScopedEnvironmentVariable> m_directory;
};

struct SearchCase
{
    const char* name;
    // The variable's value: nullptr unset, "EMPTY" the empty folder without its slash, a variant's folder otherwise.
    const char* directory;
    // The sentences expected after the fixed one. DIR stands for the directory, whose path is
    // known only at run time.
    const char* report;
};

class LibraryAdapterSearch : public LibraryAdapterTest, public ::testing::WithParamInterface<SearchCase>
{
};

TEST_P(LibraryAdapterSearch, FailsWithOneSentencePerDirectory)
{
    const SearchCase& c = GetParam();
    std::string directory;
    if (c.directory != nullptr) {
        // Maps the case to a real path: "EMPTY" to the temporary folder, an empty text to itself,
        // and another name to that variant's folder. With nullptr the variable stays unset, as
        // SetUp left it.
        directory = std::string(c.directory) == "EMPTY" ? m_empty : *c.directory == '\0' ? "" : standIns(c.directory);
        setDirectory(directory.c_str());
    }
    const std::optional<zv::Ezv> failure = initFailure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->getErrorCode(), -2127);
    std::string report = c.report;
    // Replaces the first DIR only; the reports contain it once at most. With the folder /tmp/a the
    // text becomes "Tried '/tmp/a/' to find version 5.x without success.", the slash coming from
    // the report.
    const size_t at = report.find("DIR");
    if (at != std::string::npos)
        report.replace(at, 3, directory);
    EXPECT_EQ(failure->getErrorString(), kFixedSentence + report);
    EXPECT_TRUE(LibraryAdapter::instance()->hasFailed());
    EXPECT_FALSE(LibraryAdapter::instance()->isLoaded());
}

// An unset variable gives one sentence, for the default path. A variable that is set adds a
// sentence in front, even if its value is empty: the default path is then reported twice.
const SearchCase kSearches[] = {
    {"NothingAnywhere", nullptr, kDefaultSentence},
    {"DirectoryWithoutSlash", "EMPTY",
     "Tried 'DIR/' to find version 5.x without success. Tried the systems default search path to find version 5.x "
     "without success."},
    {"EmptyDirectoryIsTheDefaultPath", "",
     "Tried the systems default search path to find version 5.x without success. Tried the systems default search "
     "path to find version 5.x without success."},
    {"AvutilMissing", "noAvutil",
     "Tried 'DIR/' to find version 5.x without success. Tried the systems default search path to find version 5.x "
     "without success."},
    {"AvcodecOfAnotherMajor", "oldAvcodec",
     "Tried 'DIR/' to find version 5.x without success. Tried the systems default search path to find version 5.x "
     "without success."},
};

// The lambda names each test after its case; googletest accepts only letters, digits and
// underscores there, and the names must be unique.
INSTANTIATE_TEST_SUITE_P(Directories, LibraryAdapterSearch, ::testing::ValuesIn(kSearches),
                         [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

TEST_F(LibraryAdapterTest, TriesTheDirectoryWithASlashFirst)
{
    setDirectory(m_empty.c_str());
    ASSERT_TRUE(initFailure());
    // Stops here if nothing was logged, since the next lines read the first message.
    ASSERT_FALSE(m_log.messages.empty());
    EXPECT_NE(m_log.messages[0].find("tryToLoadLibraries"), std::string::npos) << m_log.messages[0];
    EXPECT_NE(m_log.messages[0].find("Dynamic Library " + m_empty + "/" +
                                     soname("avcodec", LibraryAdapter::kAvcodecMajor) + " not found on the system"),
              std::string::npos)
        << m_log.messages[0];
}

// This variant fails for lack of avutil. The other libraries may have been loaded before that is
// noticed, and must not stay mapped beside those of a later directory.
TEST_F(LibraryAdapterTest, LibrariesOfAFailedDirectoryAreUnloaded)
{
    const std::string directory = standIns("noAvutil");
    setDirectory(directory.c_str());
    ASSERT_TRUE(initFailure());
    EXPECT_FALSE(isMapped(directory + "/" + soname("avcodec", LibraryAdapter::kAvcodecMajor)));
    EXPECT_FALSE(isMapped(directory + "/" + soname("avformat", LibraryAdapter::kAvformatMajor)));
}

TEST_F(LibraryAdapterTest, AnotherMajorIsLoggedWithBothVersions)
{
    const std::string directory = standIns("oldAvcodec");
    setDirectory(directory.c_str());
    ASSERT_TRUE(initFailure());
    ASSERT_FALSE(m_log.messages.empty());
    EXPECT_NE(m_log.messages[0].find("is version " + std::to_string(LibraryAdapter::kAvcodecMajor - 1) +
                                     ".0.100, but this build needs major version " +
                                     std::to_string(LibraryAdapter::kAvcodecMajor)),
              std::string::npos)
        << m_log.messages[0];
}

// av_rescale_q is bound although the stream writer may not call it: every function counts.
TEST_F(LibraryAdapterTest, MissingFunctionFailsAfterTheLibrariesLoaded)
{
    // The variant is used as the default path here, so the search succeeds and only the binding of
    // the functions can fail.
    LibraryAdapter::setDefaultPathDirectoryForTesting(standIns("noRescale"));
    const std::optional<zv::Ezv> failure = initFailure();
    ASSERT_TRUE(failure);
    // Code -2109 is the missing symbol; a search that finds no libraries gives -2127 instead.
    EXPECT_EQ(failure->getErrorCode(), -2109);
    EXPECT_EQ(failure->getErrorString(), "The symbol av_rescale_q couldn't be found in " + standIns("noRescale") + "/" +
                                             soname("avutil", LibraryAdapter::kAvutilMajor));
    EXPECT_TRUE(LibraryAdapter::instance()->hasFailed());
}

TEST_F(LibraryAdapterTest, DirectoryOfTheVariableIsUsedBeforeTheDefaultPath)
{
    const std::string directory = standIns("complete");
    setDirectory(directory.c_str());
    // The default path is still the empty folder, so loading can succeed only through the
    // variable.
    ASSERT_FALSE(initFailure());
    LibraryAdapter& adapter = *LibraryAdapter::instance();
    EXPECT_TRUE(adapter.isLoaded());
    EXPECT_FALSE(adapter.hasFailed());
    EXPECT_EQ(adapter.packageMajor(), 5u);
    EXPECT_EQ(adapter.pavcodec_register_all_, nullptr);
    EXPECT_NE(adapter.pav_rescale_q_, nullptr);
    // One message in all: the first directory fits, so no failed attempt is logged before it.
    ASSERT_EQ(m_log.messages.size(), 1u);
    EXPECT_NE(m_log.messages[0].find("information: tryToLoadLibraries("), std::string::npos);
    EXPECT_NE(m_log.messages[0].find("): Will use FFmpeg package 5.x from '" + directory + "/'.\n"), std::string::npos)
        << m_log.messages[0];
}

// init starts from a reset: a failed search is repeated in full.
TEST_F(LibraryAdapterTest, LaterInitSearchesAgain)
{
    ASSERT_TRUE(initFailure());
    // Changes the search path between the two calls without destroying the adapter; a remembered
    // failure would make the second init fail too.
    LibraryAdapter::setDefaultPathDirectoryForTesting(standIns("complete"));
    EXPECT_FALSE(initFailure());
    EXPECT_TRUE(LibraryAdapter::instance()->isLoaded());
}

TEST_F(LibraryAdapterTest, SystemFFmpegLoadsFromTheDefaultPath)
{
    LibraryAdapter::setDefaultPathDirectoryForTesting("");
    // Probes with a library object of its own, so that a machine without FFmpeg skips the test
    // instead of failing it.
    if (!zv::CLibrary(soname("avcodec", LibraryAdapter::kAvcodecMajor).c_str(), false).isLoaded())
        GTEST_SKIP() << "FFmpeg is not installed (scripts/install-deps)";
    ASSERT_FALSE(initFailure());
    EXPECT_NE(m_log.messages.at(0).find("from 'the systems default search path'"), std::string::npos);
    EXPECT_EQ(LibraryAdapter::instance()->getFFmpegErrorString(AVERROR_EOF), "End of file");
}

// Serves both name tests below: the value goes in, the text must come out.
struct NameCase
{
    const char* name;
    int value;
    const char* text;
};

class FFmpegNames : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(FFmpegNames, NameErrorCodes)
{
    EXPECT_STREQ(getErrorCodeName(GetParam().value), GetParam().text);
}

// An unknown code is printed as 32 bits in hexadecimal, so -1 appears as 0xffffffff.
INSTANTIATE_TEST_SUITE_P(
    Codes, FFmpegNames,
    ::testing::Values(NameCase{"EndOfFile", AVERROR_EOF, "AVERROR_EOF"}, NameCase{"Bug2", AVERROR_BUG2, "AVERROR_BUG2"},
                      NameCase{"HttpServerError", AVERROR_HTTP_SERVER_ERROR, "AVERROR_HTTP_SERVER_ERROR"},
                      NameCase{"Unknown", -1, "UNKNOWN ERROR CODE(0xffffffff)"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

class PixelFormatNames : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(PixelFormatNames, NameTheFramesFormats)
{
    EXPECT_STREQ(getPixelFormatName(GetParam().value), GetParam().text);
}

// Formats without a name show the value twice, in hexadecimal and then in decimal: 7 gives
// 0x00000007(7).
INSTANTIATE_TEST_SUITE_P(
    Formats, PixelFormatNames,
    ::testing::Values(NameCase{"Planar420", 0, "AV_PIX_FMT_YUV420P"}, NameCase{"Planar422", 4, "AV_PIX_FMT_YUV422P"},
                      NameCase{"Other", 7, "UNKNOWN/UNSUPPORTED PIXEL FORMAT(0x00000007(7))"},
                      NameCase{"Negative", -1, "UNKNOWN/UNSUPPORTED PIXEL FORMAT(0xffffffff(-1))"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// A name formatted by another thread leaves this thread's text alone.
TEST(FFmpegNameBuffers, BelongToTheirThread)
{
    // Unknown values are used on purpose, because their texts have to be formatted into a buffer.
    // The other thread formats different values and is joined before the pointers are read, so a
    // shared buffer would show 2 and 10 here.
    const char* pMine = getErrorCodeName(1);
    const char* pMinePixel = getPixelFormatName(9);
    std::thread([] {
        getErrorCodeName(2);
        getPixelFormatName(10);
    }).join();
    EXPECT_STREQ(pMine, "UNKNOWN ERROR CODE(0x00000001)");
    EXPECT_STREQ(pMinePixel, "UNKNOWN/UNSUPPORTED PIXEL FORMAT(0x00000009(9))");
}

TEST(FormatToBuffer, CutsTheTextKeepsTheZeroAndReturnsTheFullLength)
{
    char buffer[8];
    // The filling makes a write behind the given size visible.
    std::memset(buffer, 'x', sizeof(buffer));
    // "abcdef-42" has 9 characters. Size 6 leaves room for 5 and the closing zero, so the buffer
    // holds "abcde" while the result is still 9, which lets a caller notice the cut.
    EXPECT_EQ(zv::formatToBuffer(buffer, 6, "%s-%d", "abcdef", 42), 9);
    EXPECT_STREQ(buffer, "abcde");
    EXPECT_EQ(buffer[6], 'x') << "nothing behind the size";
    EXPECT_EQ(zv::formatToBuffer(buffer, sizeof(buffer), "%d", 7), 1);
    EXPECT_STREQ(buffer, "7");
}

} // namespace
} // namespace ffmpeg::test
