/*
 * Checks a four-part version number: parsing from text with given separators, comparison, partial
 * updates and conversion back to text. A field holding -1 was not given, and the parsing tests
 * rely on fields without a token keeping their old value.
 */
#include "base/VersionInfo.h"

#include <string>

#include <gtest/gtest.h>

namespace {

void expectFields(const zv::VersionInfo& v, int32_t major, int32_t minor, int32_t subMinor, int32_t build)
{
    EXPECT_EQ(v.major, major);
    EXPECT_EQ(v.minor, minor);
    EXPECT_EQ(v.subMinor, subMinor);
    EXPECT_EQ(v.build, build);
}

TEST(VersionInfo, DefaultHasNoFieldGiven)
{
    expectFields(zv::VersionInfo(), -1, -1, -1, -1);
}

TEST(VersionInfo, ComparesFieldByField)
{
    const zv::VersionInfo newer("2.4.1.5678", ".");
    const zv::VersionInfo older("2.4.0.9999", ".");
    EXPECT_TRUE(older < newer);
    EXPECT_FALSE(newer < older);
    EXPECT_TRUE(newer > older);
    EXPECT_TRUE(newer == zv::VersionInfo("2.4.1.5678", "."));
    // Equal versions must not be less than each other, as a strict ordering requires.
    EXPECT_FALSE(newer < zv::VersionInfo::parse("2.4.1.5678", "."));
    EXPECT_TRUE(zv::VersionInfo("1.0") > zv::VersionInfo("1")) << "a field given beats -1";
    EXPECT_TRUE(zv::VersionInfo("10.0") > zv::VersionInfo("9.99")) << "numbers, not texts";
}

struct ParseCase
{
    const char* name;
    std::string text;
    std::string separators;
    size_t tokens;
    int32_t major, minor, subMinor, build;
};

class VersionInfoParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(VersionInfoParse, FillsFieldsFromTokens)
{
    zv::VersionInfo v;
    // Presetting 7 exposes the fields that parsing leaves alone: "1.2" yields 1, 2, 7, 7, and an
    // empty text changes nothing.
    v.set(7, 7, 7, 7);
    // The return value counts the tokens found, not the fields filled: "1.2.3.4.5" returns 5
    // although the last token is ignored.
    EXPECT_EQ(v.fromString(GetParam().text, GetParam().separators), GetParam().tokens);
    expectFields(v, GetParam().major, GetParam().minor, GetParam().subMinor, GetParam().build);
}

// Each character of the separator text splits on its own, so "_-" breaks "3_7-1" into three
// tokens.
INSTANTIATE_TEST_SUITE_P(Cases, VersionInfoParse,
                         ::testing::Values(ParseCase{"TwoTokensKeepTheRest", "1.2", ".", 2, 1, 2, 7, 7},
                                           ParseCase{"FourTokens", "2.4.1.5678", ".", 4, 2, 4, 1, 5678},
                                           ParseCase{"ExtraTokensIgnored", "1.2.3.4.5", ".", 5, 1, 2, 3, 4},
                                           ParseCase{"SeveralSeparators", "3_7-1", "_-", 3, 3, 7, 1, 7},
                                           ParseCase{"NegativeToken", "3.7.1.-1", ".", 4, 3, 7, 1, -1},
                                           ParseCase{"Empty", "", ".", 0, 7, 7, 7, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VersionInfo, SetKeepsFieldsPassedAsMinusTwo)
{
    zv::VersionInfo v;
    v.set(1, 2, 3, 4);
    // kKeepField leaves a field as it is, whereas -1 is stored like an ordinary value: 1, 2, 3, 4
    // becomes 1, 9, 3, -1.
    v.set(zv::VersionInfo::kKeepField, 9, zv::VersionInfo::kKeepField, -1);
    expectFields(v, 1, 9, 3, -1);
}

TEST(VersionInfo, ToStringRoundTrips)
{
    zv::VersionInfo v;
    v.set(3, 7, 1, -1);
    EXPECT_EQ(v.toString("."), "3.7.1.-1");
    EXPECT_EQ(v.toString(", "), "3, 7, 1, -1");
    // A field of -1 is printed and read back as the token "-1", so no information is lost.
    EXPECT_EQ(zv::VersionInfo(v.toString(".")), v);
}

} // namespace
