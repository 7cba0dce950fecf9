#include "base64.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> bytesOf(size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    return bytes;
}

std::string encode(const std::vector<uint8_t>& bytes)
{
    return zv::base64Encode(bytes.data(), bytes.size()).get();
}

struct EncodeCase
{
    const char* name;
    std::string input;
    std::string expected;
};

class Base64Encode : public ::testing::TestWithParam<EncodeCase>
{
};

TEST_P(Base64Encode, MatchesKnownText)
{
    const auto& input = GetParam().input;
    EXPECT_EQ(zv::base64Encode(reinterpret_cast<const uint8_t*>(input.data()), input.size()).get(),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Base64Encode,
                         ::testing::Values(EncodeCase{"Empty", "", ""}, EncodeCase{"OneByte", "f", "Zg=="},
                                           EncodeCase{"TwoBytes", "fo", "Zm8="},
                                           EncodeCase{"ThreeBytes", "foo", "Zm9v"},
                                           EncodeCase{"SixBytes", "foobar", "Zm9vYmFy"},
                                           EncodeCase{"HighBits", std::string("\xff\xfe\xfd", 3), "//79"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LineCase
{
    const char* name;
    size_t bytes;
    size_t lines;     // complete 76-character lines, each followed by CR LF
    std::string tail; // text after the last line break
};

class Base64Lines : public ::testing::TestWithParam<LineCase>
{
};

// Catches line breaks at the wrong place, a break after a padded group, and a capacity too small for the breaks.
TEST_P(Base64Lines, BreaksAfterEvery76CharactersOfCompleteGroups)
{
    const std::string text = encode(bytesOf(GetParam().bytes));
    size_t pos = 0;
    for (size_t line = 0; line < GetParam().lines; ++line) {
        ASSERT_GE(text.size(), pos + 78);
        EXPECT_EQ(text.substr(pos + 76, 2), "\r\n") << "line " << line;
        EXPECT_EQ(text.substr(pos, 76).find_first_of("\r\n="), std::string::npos);
        pos += 78;
    }
    const std::string tail = text.substr(pos);
    EXPECT_EQ(tail.find_first_of("\r\n"), std::string::npos);
    ASSERT_GE(tail.size(), GetParam().tail.size());
    EXPECT_EQ(tail.substr(tail.size() - GetParam().tail.size()), GetParam().tail);
    EXPECT_EQ(tail.size() % 4, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, Base64Lines,
                         ::testing::Values(LineCase{"ExactlyOneLine", 57, 1, ""},
                                           LineCase{"OneLineAndOneByte", 58, 1, "=="},
                                           LineCase{"OneLineAndTwoBytes", 59, 1, "="},
                                           LineCase{"JustBelowOneLine", 56, 0, "="}, LineCase{"TwoLines", 114, 2, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Base64Lines, ExactlyOneLineIs76CharactersAndCrLf)
{
    const std::string text = encode(bytesOf(57));
    EXPECT_EQ(text.size(), 78u);
    EXPECT_EQ(text.substr(76), "\r\n");
    const std::string longer = encode(bytesOf(58));
    EXPECT_EQ(longer.size(), 82u);
    EXPECT_EQ(longer.substr(80), "==");
}

struct DecodeCase
{
    const char* name;
    std::string text;
    bool hasBlock;
    std::string bytes;
    bool invalid;
};

class Base64Decode : public ::testing::TestWithParam<DecodeCase>
{
};

TEST_P(Base64Decode, GivesBytesAndFlag)
{
    const auto& c = GetParam();
    size_t length = c.text.size();
    bool invalid = false;
    const auto block = zv::base64Decode(c.text.c_str(), length, invalid);
    EXPECT_EQ(block != nullptr, c.hasBlock);
    ASSERT_EQ(length, c.bytes.size());
    if (block) {
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.get()), length), c.bytes);
    }
    EXPECT_EQ(invalid, c.invalid);
}

INSTANTIATE_TEST_SUITE_P(Cases, Base64Decode,
                         ::testing::Values(DecodeCase{"ThreeCharactersGiveNoBlock", "Zm9", false, "", false},
                                           DecodeCase{"EmptyGivesNoBlock", "", false, "", false},
                                           DecodeCase{"FullGroup", "Zm9v", true, "foo", false},
                                           DecodeCase{"PaddedOneByte", "Zm8=", true, "fo", false},
                                           DecodeCase{"PaddingEndsDecoding", "Zg==Zm9v", true, "f", false},
                                           DecodeCase{"TwoLeftOverCharacters", "Zm9vZg", true, "foof", false},
                                           DecodeCase{"SingleLeftOverCharacterIsDropped", "Zm9vZ", true, "foo", false},
                                           DecodeCase{"LineBreaksAreSkippedSilently", "Zm9v\r\nYmFy", true, "foobar",
                                                      false},
                                           DecodeCase{"BlankIsFlaggedAndSkipped", "Zm9v YmFy", true, "foobar", true},
                                           DecodeCase{"ForeignCharacterIsFlagged", "Zm9v*", true, "foo", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Base64Decode, RoundTripsAFullLineWithoutFlag)
{
    const auto bytes = bytesOf(57);
    const std::string text = encode(bytes);
    size_t length = text.size();
    bool invalid = false;
    const auto block = zv::base64Decode(text.c_str(), length, invalid);
    ASSERT_EQ(length, 57u);
    EXPECT_EQ(std::memcmp(block.get(), bytes.data(), 57), 0);
    EXPECT_FALSE(invalid);
}

// The length given may exceed the text; decoding must not read past its terminator.
TEST(Base64Decode, StopsAtTerminatorBeforeLength)
{
    const char text[] = "Zm9v\0Zm9v";
    size_t length = sizeof(text) - 1;
    bool invalid = false;
    const auto block = zv::base64Decode(text, length, invalid);
    EXPECT_EQ(length, 3u);
    EXPECT_FALSE(invalid);
}

TEST(Base64Decode, LengthLimitsTheCharactersRead)
{
    size_t length = 4;
    bool invalid = false;
    const auto block = zv::base64Decode("Zm9vYmFy", length, invalid);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.get()), length), "foo");
}

TEST(Base64Decode, NullTextGivesNoBlock)
{
    size_t length = 10;
    bool invalid = false;
    EXPECT_EQ(zv::base64Decode(nullptr, length, invalid), nullptr);
    EXPECT_EQ(length, 0u);
}

struct DecodeTextCase
{
    const char* name;
    const char* text;
    std::optional<std::string> expected;
};

class Base64DecodeText : public ::testing::TestWithParam<DecodeTextCase>
{
};

TEST_P(Base64DecodeText, GivesTheTextUpToItsFirstZeroOrNothing)
{
    EXPECT_EQ(zv::base64DecodeText(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Base64DecodeText,
                         ::testing::Values(DecodeTextCase{"Text", "YWJj", std::string("abc")},
                                           DecodeTextCase{"LineBreaksAreSkipped", "YW\r\nJj", std::string("abc")},
                                           DecodeTextCase{"EndsAtFirstZeroByte", "YQBi", std::string("a")},
                                           DecodeTextCase{"Empty", "", std::string()},
                                           DecodeTextCase{"Null", nullptr, std::string()},
                                           DecodeTextCase{"TooShort", "YW", std::nullopt},
                                           DecodeTextCase{"InvalidCharacter", "YW Jj", std::nullopt},
                                           DecodeTextCase{"NoBase64", "a b!", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
