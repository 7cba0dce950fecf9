#include "componentTexts.h"

#include "proptree/kelvaneTypes.h"

#include <gtest/gtest.h>

#include <string>

namespace zv::test {
namespace {

struct TextCase
{
    const char* name;
    uint32_t value;
    const char* text;
};

std::string textCaseName(const ::testing::TestParamInfo<TextCase>& info)
{
    return info.param.name;
}

class ComponentTypeText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(ComponentTypeText, IsTheFixedText)
{
    EXPECT_STREQ(typeToString(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, ComponentTypeText,
                         ::testing::Values(TextCase{"Property", 0x10000, "property"},
                                           TextCase{"Int", 0x10001, "32 bit integer property"},
                                           TextCase{"Double", 0x10002, "64 bit floating point property"},
                                           TextCase{"Pointer", 0x10003, "pointer property"},
                                           TextCase{"String", 0x10004, "string property"},
                                           TextCase{"Int64", 0x10005, "64 bit integer property"},
                                           TextCase{"List", 0x20000, "list"}, TextCase{"Method", 0x40000, "method"},
                                           TextCase{"UnknownValueType", 0x10006, "unknown component type"},
                                           TextCase{"Zero", 0, "unknown component type"},
                                           TextCase{"ListAndMethod", 0x60000, "unknown component type"}),
                         textCaseName);

class VisibilityText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(VisibilityText, IsTheFixedText)
{
    EXPECT_STREQ(visibilityToString(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, VisibilityText,
                         ::testing::Values(TextCase{"Beginner", 0, "Beginner"}, TextCase{"Expert", 1, "Expert"},
                                           TextCase{"Guru", 2, "Guru"}, TextCase{"Invisible", 3, "Invisible"},
                                           TextCase{"Four", 4, "Unknown visibility"},
                                           TextCase{"AllBits", 0xFFFFFFFF, "Unknown visibility"}),
                         textCaseName);

class RepresentationText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(RepresentationText, IsTheFixedText)
{
    EXPECT_STREQ(representationToString(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, RepresentationText,
                         ::testing::Values(TextCase{"Undefined", 0, "Undefined"}, TextCase{"Linear", 1, "Linear"},
                                           TextCase{"Logarithmic", 2, "Logarithmic"}, TextCase{"Boolean", 3, "Boolean"},
                                           TextCase{"PureNumber", 4, "PureNumber"},
                                           TextCase{"HexNumber", 5, "HexNumber"},
                                           TextCase{"IPv4Address", 6, "IPv4Address"},
                                           TextCase{"MACAddress", 7, "MACAddress"}, TextCase{"FileName", 8, "FileName"},
                                           TextCase{"DirectoryName", 9, "DirectoryName"},
                                           TextCase{"Ten", 10, "Unknown representation"},
                                           TextCase{"AllBits", 0xFFFFFFFF, "Unknown representation"}),
                         textCaseName);

class FlagsText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(FlagsText, NamesSetFlagsFromHighestBit)
{
    EXPECT_EQ(flagsToString(GetParam().value, " | "), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlagsText,
    ::testing::Values(TextCase{"None", 0, ""}, TextCase{"UnusedBitOnly", 0x8, ""},
                      TextCase{"BitsAboveKnownOnly", 0xFFFFC000u, ""},
                      TextCase{"ReadWrite", 0x3, "cfWriteAccess | cfReadAccess"},
                      TextCase{"Single", cfFixedSize, "cfFixedSize"},
                      TextCase{"EveryKnownFlag", 0x3FFF,
                               "cfAlwaysForceUpdate | cfShouldBeDisplayedAsEnumeration | cfContainsBinaryData | "
                               "cfNotImplemented | cfNotAvailable | cfAlwaysForceClone | cfDisallowSerialize | "
                               "cfShouldBeDisplayedAsList | cfAllowValueCombinations | cfInvisible | cfFixedSize | "
                               "cfWriteAccess | cfReadAccess"},
                      TextCase{"KnownWithUnknownBits", 0x80000000u | 0x8 | cfInvisible, "cfInvisible"}),
    textCaseName);

TEST(FlagsTextSeparator, IsWrittenOnlyBetweenNames)
{
    EXPECT_EQ(flagsToString(0x3, ""), "cfWriteAccesscfReadAccess");
    EXPECT_EQ(flagsToString(0x1, ", "), "cfReadAccess");
}

} // namespace
} // namespace zv::test
