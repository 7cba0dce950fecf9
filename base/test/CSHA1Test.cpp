// GCC 12 at -O3 reports a false -Wrestrict inside std::string concatenation (GCC bug 105329); the pragma
// has to precede the standard headers, where the warning is located.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include "base/CSHA1.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// One message with its digest in the three text formats; name becomes the suffix of the test name.
struct DigestCase
{
    const char* name;
    std::string message;
    std::string hexSpaced;
    std::string decimal;
    std::string hexPlain;
};

// Hashes the message with a single update. finalize() comes before the report because it adds the
// padding and the length. A failed report is recorded by EXPECT_TRUE, yet the text is still
// returned, so the caller's comparison runs too.
std::string digestOf(const std::string& message, int format)
{
    zv::CSHA1 sha;
    sha.update(reinterpret_cast<const uint8_t*>(message.data()), message.size());
    sha.finalize();
    std::string text;
    EXPECT_TRUE(sha.reportToString(text, format));
    return text;
}

class CSHA1Digest : public ::testing::TestWithParam<DigestCase>
{
};

TEST_P(CSHA1Digest, MatchesPublishedValueInEveryFormat)
{
    EXPECT_EQ(digestOf(GetParam().message, zv::CSHA1::kReportHexSpaced), GetParam().hexSpaced);
    EXPECT_EQ(digestOf(GetParam().message, zv::CSHA1::kReportDecimal), GetParam().decimal);
    EXPECT_EQ(digestOf(GetParam().message, zv::CSHA1::kReportHexPlain), GetParam().hexPlain);
}

INSTANTIATE_TEST_SUITE_P(
    Published, CSHA1Digest,
    ::testing::Values(DigestCase{"Empty", "", "DA 39 A3 EE 5E 6B 4B 0D 32 55 BF EF 95 60 18 90 AF D8 07 09",
                                 "218 57 163 238 94 107 75 13 50 85 191 239 149 96 24 144 175 216 7 9",
                                 "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
                      DigestCase{"Abc", "abc", "A9 99 3E 36 47 06 81 6A BA 3E 25 71 78 50 C2 6C 9C D0 D8 9D",
                                 "169 153 62 54 71 6 129 106 186 62 37 113 120 80 194 108 156 208 216 157",
                                 "A9993E364706816ABA3E25717850C26C9CD0D89D"},
                      // 56 bytes: the padding needs a second block.
                      DigestCase{"TwoBlocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                                 "84 98 3E 44 1C 3B D2 6E BA AE 4A A1 F9 51 29 E5 E5 46 70 F1",
                                 "132 152 62 68 28 59 210 110 186 174 74 161 249 81 41 229 229 70 112 241",
                                 "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Fills the message with 3, 10, 17 and so on, modulo 256. The values repeat only after 256 bytes,
// so neighbouring 64-byte blocks differ and a block that is skipped or hashed twice changes the
// digest.
std::vector<uint8_t> patternMessage(size_t length)
{
    std::vector<uint8_t> data(length);
    for (size_t i = 0; i < length; ++i)
        data[i] = static_cast<uint8_t>(i * 7 + 3);
    return data;
}

// Feeds the data in steps of piece bytes, the last one cut to what is left: 1000 bytes in pieces
// of 999 give updates of 999 and 1. For data that is not empty, piece must be above zero, or the
// loop would not advance.
std::string digestInPieces(const std::vector<uint8_t>& data, size_t piece)
{
    zv::CSHA1 sha;
    for (size_t offset = 0; offset < data.size(); offset += piece)
        sha.update(data.data() + offset, std::min(piece, data.size() - offset));
    sha.finalize();
    std::string text;
    sha.reportToString(text, zv::CSHA1::kReportHexPlain);
    return text;
}

class CSHA1Pieces : public ::testing::TestWithParam<size_t>
{
};

// The reference is the same data in a single update, so this compares the class with itself; the
// published values are checked by the other tests.
TEST_P(CSHA1Pieces, GiveTheSameDigestAsOneBlock)
{
    const std::vector<uint8_t> data = patternMessage(1000);
    EXPECT_EQ(digestInPieces(data, GetParam()), digestInPieces(data, data.size()));
}

// SHA-1 works on blocks of 64 bytes. 63 and 65 make the block border wander through the pieces, 64
// keeps it aligned, and 1 fills a block byte by byte.
INSTANTIATE_TEST_SUITE_P(Sizes, CSHA1Pieces, ::testing::Values(1, 63, 64, 65, 999),
                         [](const auto& info) { return "Piece" + std::to_string(info.param); });

// 1000 updates of 1000 bytes give the million. As 1000 = 15 * 64 + 40, an update mostly ends
// inside a block and the rest has to be carried into the next one.
TEST(CSHA1, MillionAsMatchesPublishedValue)
{
    const std::string piece(1000, 'a');
    zv::CSHA1 sha;
    for (int i = 0; i < 1000; ++i)
        sha.update(reinterpret_cast<const uint8_t*>(piece.data()), piece.size());
    sha.finalize();
    std::string text;
    ASSERT_TRUE(sha.reportToString(text, zv::CSHA1::kReportHexPlain));
    EXPECT_EQ(text, "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F");
}

TEST(CSHA1, ResetStartsANewDigest)
{
    zv::CSHA1 sha;
    sha.update(reinterpret_cast<const uint8_t*>("xyz"), 3);
    sha.finalize();
    // Without this the second message would be added to a digest that is already finished. The two
    // bytes checked below are the first and last of the digest of "abc".
    sha.reset();
    sha.update(reinterpret_cast<const uint8_t*>("abc"), 3);
    sha.finalize();
    uint8_t hash[zv::CSHA1::kDigestBytes] = {};
    ASSERT_TRUE(sha.getHash(hash));
    EXPECT_EQ(hash[0], 0xA9);
    EXPECT_EQ(hash[19], 0x9D);
}

TEST(CSHA1, RejectsBadReportArguments)
{
    zv::CSHA1 sha;
    // Finalized first, so that the refusals below come from the arguments and not from an
    // unfinished digest.
    sha.finalize();
    char text[zv::CSHA1::kReportBufferBytes];
    EXPECT_FALSE(sha.report(text, 3));
    EXPECT_FALSE(sha.report(text, -1));
    EXPECT_FALSE(sha.report(nullptr, 0));
    EXPECT_FALSE(sha.getHash(nullptr));
    std::string out = "unchanged";
    EXPECT_FALSE(sha.reportToString(out, 3));
    // A refused format must leave the caller's string as it was.
    EXPECT_EQ(out, "unchanged");
}

class CSHA1File : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "CSHA1File.XXXXXX").string();
        // mkdtemp writes the unique name over the X characters in place, so pattern has to be a
        // modifiable string.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string writeFile(const std::string& name, const std::vector<uint8_t>& data)
    {
        const std::string path = (m_dir / name).string();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete when its path is returned.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
        return path;
    }

    std::filesystem::path m_dir;
};

// Sizes around the read chunk of 524800 bytes: exactly one chunk needs a further, empty read.
TEST_F(CSHA1File, HashesLikeUpdateAroundTheReadChunk)
{
    for (const size_t size : {0u, 1000u, 524799u, 524800u, 524801u, 1049600u}) {
        const std::vector<uint8_t> data = patternMessage(size);
        zv::CSHA1 sha;
        ASSERT_TRUE(sha.hashFile(writeFile("f" + std::to_string(size), data).c_str())) << size;
        sha.finalize();
        std::string text;
        sha.reportToString(text, zv::CSHA1::kReportHexPlain);
        // For the empty message no update is made at all; the 1 merely avoids a step of zero.
        EXPECT_EQ(text, digestInPieces(data, data.empty() ? 1 : data.size())) << size;
    }
}

// The failed calls sit between "ab" and "c", so the result matches the digest of "abc" only if
// they added nothing and reset nothing.
TEST_F(CSHA1File, MissingFileLeavesStateAlone)
{
    zv::CSHA1 sha;
    sha.update(reinterpret_cast<const uint8_t*>("ab"), 2);
    EXPECT_FALSE(sha.hashFile((m_dir / "missing").c_str()));
    EXPECT_FALSE(sha.hashFile(nullptr));
    sha.update(reinterpret_cast<const uint8_t*>("c"), 1);
    sha.finalize();
    std::string text;
    sha.reportToString(text, zv::CSHA1::kReportHexPlain);
    EXPECT_EQ(text, "A9993E364706816ABA3E25717850C26C9CD0D89D");
}

// Linux lets a directory be opened for reading and fails at the read itself, so this reaches a
// different error than a missing file does.
TEST_F(CSHA1File, DirectoryIsAReadError)
{
    zv::CSHA1 sha;
    EXPECT_FALSE(sha.hashFile(m_dir.c_str()));
}

} // namespace
