#include "gentlconsumer/descriptionFiles.h"

#include "capturingLogger.h"
#include "loggerTestEnvironment.h"
#include "sha1Digest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace zv::test {
namespace {

// Each test works in the temporary directory of the logger's test environment.
class DescriptionFiles : public zvtest::LoggerTestEnvironment
{
protected:
    void SetUp() override
    {
        LoggerTestEnvironment::SetUp();
        m_directory = m_root;
    }

    std::string path(const std::string& name) const { return m_directory + "/" + name; }

    void writeFile(const std::string& name, const std::string& content) const
    {
        std::ofstream(path(name), std::ios::binary) << content;
    }

    std::string readFile(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string m_directory;
    CCapturingLogger m_log;
};

TEST_F(DescriptionFiles, ReadsAWholeFile)
{
    const std::string content("<x/>\0tail", 9);
    writeFile("a.xml", content);
    std::vector<char> data;
    ASSERT_TRUE(ReadDescriptionDataFromFile(path("a.xml"), data, &m_log));
    EXPECT_EQ(std::string(data.begin(), data.end()), content);
}

TEST_F(DescriptionFiles, EmptyFileIsReadWithSizeZero)
{
    writeFile("empty.xml", "");
    std::vector<char> data{'o', 'l', 'd'};
    EXPECT_TRUE(ReadDescriptionDataFromFile(path("empty.xml"), data, &m_log));
    EXPECT_TRUE(data.empty());
}

TEST_F(DescriptionFiles, MissingFileIsLoggedAndLeavesTheData)
{
    std::vector<char> data{'o', 'l', 'd'};
    EXPECT_FALSE(ReadDescriptionDataFromFile(path("missing.xml"), data, &m_log));
    EXPECT_EQ(data.size(), 3u);
    ASSERT_EQ(m_log.messagesOfLevel('E').size(), 1u);
    EXPECT_EQ(m_log.messagesOfLevel('E')[0],
              "ReadDescriptionDataFromFile: Cannot open file '" + path("missing.xml") + "'.\n");
}

// A FIFO would block the reader until a writer came; a file beyond the limit would be allocated whole.
TEST_F(DescriptionFiles, RefusesAFIFOAndAFileBeyondTheLimit)
{
    ASSERT_EQ(mkfifo(path("pipe.xml").c_str(), 0600), 0);
    std::vector<char> data;
    EXPECT_FALSE(ReadDescriptionDataFromFile(path("pipe.xml"), data, &m_log));
    {
        std::ofstream(path("big.xml"), std::ios::binary).put('x');
    }
    std::filesystem::resize_file(path("big.xml"), 65u * 1024u * 1024u);
    EXPECT_FALSE(ReadDescriptionDataFromFile(path("big.xml"), data, &m_log));
    std::filesystem::resize_file(path("big.xml"), kMaxDescriptionFileBytes);
    EXPECT_TRUE(ReadDescriptionDataFromFile(path("big.xml"), data, &m_log));
    EXPECT_EQ(data.size(), kMaxDescriptionFileBytes);
    const std::vector<std::string> errors = m_log.messagesOfLevel('E');
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("is no regular file of at most 67108864 bytes"), std::string::npos) << errors[0];
}

TEST_F(DescriptionFiles, FollowsALinkOnlyWhenAsked)
{
    writeFile("target.xml", "<x/>");
    std::filesystem::create_symlink(path("target.xml"), path("link.xml"));
    std::vector<char> data;
    EXPECT_TRUE(ReadDescriptionDataFromFile(path("link.xml"), data, &m_log));
    EXPECT_FALSE(ReadDescriptionDataFromFile(path("link.xml"), data, &m_log, false));
}

TEST_F(DescriptionFiles, WritesCleanedNamesInsideTheDirectory)
{
    ASSERT_TRUE(WriteDescriptionDataToFile(m_directory, "a:b/c.xml", "abc", 3));
    EXPECT_EQ(readFile("a@b@c.xml"), "abc");
    ASSERT_TRUE(WriteDescriptionDataToFile(m_directory, "../x.xml", "x", 1));
    EXPECT_EQ(readFile("..@x.xml"), "x");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(m_directory).parent_path() / "x.xml"));
}

TEST_F(DescriptionFiles, RefusesNothingToWriteNoDirectoryAndNamesOfDots)
{
    EXPECT_FALSE(WriteDescriptionDataToFile(m_directory, "zero.xml", "", 0));
    EXPECT_FALSE(WriteDescriptionDataToFile("", "a.xml", "a", 1));
    EXPECT_FALSE(WriteDescriptionDataToFile(m_directory, "..", "a", 1));
    EXPECT_FALSE(WriteDescriptionDataToFile(m_directory, "", "a", 1));
}

TEST_F(DescriptionFiles, DoesNotWriteThroughALink)
{
    writeFile("target.xml", "keep");
    std::filesystem::create_symlink(path("target.xml"), path("cached.xml"));
    EXPECT_FALSE(WriteDescriptionDataToFile(m_directory, "cached.xml", "new", 3));
    EXPECT_EQ(readFile("target.xml"), "keep");
}

struct FileNameCase
{
    const char* name;
    const char* fileName;
    bool isValid;
    bool isZipped;
};

class DescriptionFileNameCheck : public ::testing::TestWithParam<FileNameCase>
{
};

TEST_P(DescriptionFileNameCheck, NeedsAnExtensionAndTellsZip)
{
    CCapturingLogger log;
    bool isZipped = !GetParam().isZipped;
    EXPECT_EQ(ValidateFilename(GetParam().fileName, isZipped, &log), GetParam().isValid);
    if (GetParam().isValid) {
        EXPECT_EQ(isZipped, GetParam().isZipped);
        EXPECT_TRUE(log.messages().empty());
    } else {
        EXPECT_EQ(log.messagesOfLevel('E'),
                  std::vector<std::string>{std::string("ValidateFilename: Invalid file extension: ") +
                                           GetParam().fileName + ".\n"});
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DescriptionFileNameCheck,
                         ::testing::Values(FileNameCase{"Zip", "camera.Zip", true, true},
                                           FileNameCase{"Xml", "camera.xml", true, false},
                                           FileNameCase{"EndsInDot", "name.", true, false},
                                           FileNameCase{"ZipInside", "camera.zip.xml", true, false},
                                           FileNameCase{"NoDot", "camera", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DescriptionFileHash, ComparesTheWholeDigest)
{
    const std::string content = "<RegisterDescription/>";
    std::string digest = sha1Digest(content);
    const auto* pDigest = reinterpret_cast<const uint8_t*>(digest.data());
    EXPECT_TRUE(IsSHA1HashEqual(content.data(), content.size(), pDigest, digest.size()));
    EXPECT_FALSE(IsSHA1HashEqual(content.data(), content.size(), pDigest, 16));
    digest.back() = static_cast<char>(digest.back() ^ 1);
    EXPECT_FALSE(IsSHA1HashEqual(content.data(), content.size(), pDigest, digest.size()));
}

struct CleanCase
{
    const char* name;
    const char* fileName;
    const char* cleaned;
};

class DescriptionFileNameCleaning : public ::testing::TestWithParam<CleanCase>
{
};

TEST_P(DescriptionFileNameCleaning, ReplacesWhatNoFileNameHoldsAndRefusesDots)
{
    EXPECT_EQ(CleanDescriptionFileName(GetParam().fileName), GetParam().cleaned);
    const std::string path = DescriptionCachePath("/cache", GetParam().fileName);
    EXPECT_EQ(path, *GetParam().cleaned == '\0' ? std::string() : std::string("/cache/") + GetParam().cleaned);
}

INSTANTIATE_TEST_SUITE_P(Cases, DescriptionFileNameCleaning,
                         ::testing::Values(CleanCase{"Plain", "camera.xml", "camera.xml"},
                                           CleanCase{"Separators", "a:b/c\\d.xml", "a@b@c@d.xml"},
                                           CleanCase{"Parent", "../x.xml", "..@x.xml"},
                                           CleanCase{"Others", "<>\"|?*.zip", "@@@@@@.zip"}, CleanCase{"Dot", ".", ""},
                                           CleanCase{"Dots", "..", ""}, CleanCase{"Empty", "", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

struct NameHashCase
{
    const char* name;
    const char* fileName;
    // The digest in hexadecimal; empty for none.
    const char* hash;
};

class DescriptionFileNameHash : public ::testing::TestWithParam<NameHashCase>
{
};

TEST_P(DescriptionFileNameHash, ReadsTheFortyDigitsBeforeTheExtension)
{
    std::string expected;
    const std::string hex = GetParam().hash;
    for (size_t i = 0; i < hex.size(); i += 2)
        expected += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    EXPECT_EQ(HashFromDescriptionFileName(GetParam().fileName), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DescriptionFileNameHash,
    ::testing::Values(NameHashCase{"Digest", "model.0123456789abcdefABCDEF0123456789abcdef01.zip",
                                   "0123456789abcdefabcdef0123456789abcdef01"},
                      NameHashCase{"PairsEndAtOtherCharacters", "m.1zzz00112233445566778899aabbccddeeff0011.xml",
                                   "010000112233445566778899aabbccddeeff0011"},
                      NameHashCase{"ThirtyNine", "model.000000000000000000000000000000000000000.zip", ""},
                      NameHashCase{"TwoParts", "abababababababababababababababababababab.zip", ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zv::test
