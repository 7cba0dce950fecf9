#include "base/logTextHelpers.h"

#include "base/LogFilePtr.h"
#include "base/LogMsgWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct MaskTextCase
{
    const char* name;
    uint32_t mask;
    const char* text;
};

class BitMaskToString : public ::testing::TestWithParam<MaskTextCase>
{
};

TEST_P(BitMaskToString, GroupsDigitsByEightFromTheRight)
{
    EXPECT_EQ(zv::bitMaskToString(GetParam().mask), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BitMaskToString,
    ::testing::Values(MaskTextCase{"Zero", 0, ""}, MaskTextCase{"One", 1, "1"},
                      MaskTextCase{"EightDigits", 0xFF, "11111111"}, MaskTextCase{"NineDigits", 0x1FF, "1 11111111"},
                      MaskTextCase{"Bit31", 0x80000000u, "10000000 00000000 00000000 00000000"},
                      MaskTextCase{"LowBitsAndBit31", 0x8000000Fu, "10000000 00000000 00000000 00001111"}),
    [](const auto& info) { return std::string(info.param.name); });

struct TextCase
{
    const char* name;
    std::string in;
    std::string out;
};

class EscapeXmlText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(EscapeXmlText, KeepsAttributeWellFormed)
{
    EXPECT_EQ(zv::escapeXmlText(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Cases, EscapeXmlText,
                         ::testing::Values(TextCase{"Plain", "f: it's fine", "f: it's fine"},
                                           TextCase{"Markup", "a<b & \"c\" >\n", "a&lt;b &amp; &quot;c&quot; &gt;"},
                                           TextCase{"EntityNotEscapedTwice", "&amp;", "&amp;amp;"},
                                           TextCase{"NewlinesDropped", "a\nb\n", "ab"},
                                           TextCase{"TabAndReturnAsReferences", "a\tb\r", "a&#9;b&#13;"},
                                           TextCase{"ControlCharacters",
                                                    std::string("a\x01"
                                                                "b\x1b",
                                                                4),
                                                    "a\\x01b\\x1B"},
                                           TextCase{"ValidUtf8Stays", "\xc3\xa4\xe2\x82\xac", "\xc3\xa4\xe2\x82\xac"},
                                           TextCase{"InvalidUtf8Escaped", "\xc3(\xff\xed\xa0\x80",
                                                    "\\xC3(\\xFF\\xED\\xA0\\x80"},
                                           TextCase{"TruncatedSequence", "a\xe2\x82", "a\\xE2\\x82"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReplaceMarkupCharacters, ReplacesEachByHash)
{
    EXPECT_EQ(zv::replaceMarkupCharacters("a\"b<c>d&e\nf'g"), "a#b#c#d#e#f'g");
}

TEST(BitMaskFromString, ReadsLastCharacterAsBitZero)
{
    EXPECT_EQ(zv::bitMaskFromString("111111"), 0x3Fu);
    EXPECT_EQ(zv::bitMaskFromString("110"), 0x6u);
    EXPECT_EQ(zv::bitMaskFromString(""), 0u);
}

struct FileNameCase
{
    const char* name;
    const char* in;
    uint32_t format;
    const char* out;
};

class ResolveLogFileName : public ::testing::TestWithParam<FileNameCase>
{
};

TEST_P(ResolveLogFileName, GivesPathWithExtension)
{
    EXPECT_EQ(LogMsgWriter::resolveLogFileName("/logs", GetParam().in, GetParam().format), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveLogFileName,
    ::testing::Values(FileNameCase{"XmlAdded", "log", 0, "log.xml"},
                      FileNameCase{"XmlAlreadyThere", "log.xml", 0, "log.xml"},
                      FileNameCase{"UpperCaseXmlGetsAnother", "log.XML", 0, "log.XML.xml"},
                      FileNameCase{"TextAdded", "log", 1, "log.txt"}, FileNameCase{"ZvlogAdded", "log", 2, "log.zvlog"},
                      FileNameCase{"OtherFormatIsXml", "log", 9, "log.xml"},
                      FileNameCase{"XmlForTextGetsTxt", "log.xml", 1, "log.xml.txt"},
                      FileNameCase{"BackslashesBecomeSlashes", "a\\b\\log", 1, "a/b/log.txt"},
                      FileNameCase{"PlaceholderReplacedOnce", "STDLOGDIR/STDLOGDIR", 2, "/logs/STDLOGDIR.zvlog"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MakeLogFileHeader, WritesDeclarationStylesheetAndEscapedRoot)
{
    EXPECT_EQ(zv::makeLogFileHeader("/l/a\"b&c.xml", "s.xsl"),
              "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n"
              "<?xml-stylesheet href=\"s.xsl\" type=\"text/xsl\"?>\n"
              "<Vexlor_riruvurLogFile name=\"/l/a&quot;b&amp;c.xml\">\n");
    EXPECT_EQ(zv::makeLogFileHeader("n", "none"), "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n"
                                                  "<Vexlor_riruvurLogFile name=\"n\">\n");
    EXPECT_EQ(zv::makeLogFileHeader("n", nullptr), zv::makeLogFileHeader("n", "none"));
}

TEST(LogFileLockName, ReplacesSeparatorsAndAppendsGuid)
{
    EXPECT_EQ(zv::logFileLockName("/a\\b/c.xml"), "#a#b#c.xmlE1181EB1-E598-46ab-B2EB-FA5B9B2FBF03");
}

} // namespace
