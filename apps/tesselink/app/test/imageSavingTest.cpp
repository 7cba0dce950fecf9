/*
 * Checks what is decided when an image is saved: the names of pixel formats and Bayer parities,
 * the file extension, the target path, and the XML file with the image's properties. The path
 * tests build a name from a path, an extension or raw suffix and compare it as text, without
 * writing files. The XML tests go a full circle: lines of the form "name: value" become a
 * document, expat reads it back, and the names and values must be the ones that went in.
 */
#include "imageSaving.h"
#include "imageFileFormats.h"
#include "pixelFormatNames.h"

#include <string>
#include <utility>
#include <vector>

#include <expat.h>
#include <gtest/gtest.h>

#include "quandor/quandor.h"

namespace imageSavingTest {
namespace {

using ImageSavingProperties = std::vector<std::pair<wxString, wxString>>;

// The Property elements of a meta data file as expat reads them; fails the test on a parse error.
ImageSavingProperties parseMetaDataXml(const wxString& xml)
{
    // Outlives the parser, which holds a pointer to it during the parse.
    struct Collected
    {
        ImageSavingProperties properties;
        std::vector<std::string> roots;
    } collected;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &collected);
    // expat takes a plain function pointer, so the lambda captures nothing and reaches the
    // collected data through the user pointer.
    XML_SetStartElementHandler(parser, [](void* pUser, const XML_Char* pName, const XML_Char** ppAttributes) {
        auto& state = *static_cast<Collected*>(pUser);
        // Elements with another name are noted apart. The check at the end expects exactly one of
        // them, "metadata", so a stray element fails the test too.
        if (std::string(pName) != "Property") {
            state.roots.emplace_back(pName);
            return;
        }
        wxString name;
        wxString value;
        // expat passes the attributes as a flat array of name and value in turn, ended by a null
        // pointer, hence the step of two.
        for (const XML_Char** ppAttribute = ppAttributes; *ppAttribute != nullptr; ppAttribute += 2) {
            if (std::string(ppAttribute[0]) == "name")
                name = wxString::FromUTF8(ppAttribute[1]);
            else if (std::string(ppAttribute[0]) == "value")
                value = wxString::FromUTF8(ppAttribute[1]);
        }
        state.properties.emplace_back(name, value);
    });
    // Held in a variable because the parser reads directly from this buffer; a temporary would be
    // gone before the parse.
    const wxScopedCharBuffer utf8 = xml.utf8_str();
    // The final 1 marks the end of the input, so a document that breaks off is reported as an
    // error instead of waiting for more.
    const bool isParsed = XML_Parse(parser, utf8.data(), static_cast<int>(utf8.length()), 1) == XML_STATUS_OK;
    // Does not return on failure, so the parser below is still freed. The error details have to be
    // read before that.
    EXPECT_TRUE(isParsed) << XML_ErrorString(XML_GetErrorCode(parser)) << " at line "
                          << XML_GetCurrentLineNumber(parser);
    XML_ParserFree(parser);
    EXPECT_EQ(collected.roots, std::vector<std::string>{"metadata"});
    return collected.properties;
}

struct PixelFormatNameCase
{
    int value;
    const char* name;
};

TEST(PixelFormatNames, EveryNameTranslatesToItsValueAndBack)
{
    // The values are written as numbers and not as enumeration constants, so a shifted enumeration
    // would be noticed. There is no 19, which the next test expects to have no name.
    const PixelFormatNameCase table[] = {
        {-1, "Auto"},
        {0, "Raw"},
        {1, "Mono8"},
        {2, "Mono16"},
        {3, "RGBx888Packed"},
        {4, "YUV422Packed"},
        {5, "RGBx888Planar"},
        {6, "Mono10"},
        {7, "Mono12"},
        {8, "Mono14"},
        {9, "RGB888Packed"},
        {10, "YUV444Planar"},
        {11, "Mono32"},
        {12, "YUV422Planar"},
        {13, "RGB101010Packed"},
        {14, "RGB121212Packed"},
        {15, "RGB141414Packed"},
        {16, "RGB161616Packed"},
        {17, "YUV422_UYVYPacked"},
        {18, "Mono12Packed_V2"},
        {20, "YUV422_10Packed"},
        {21, "YUV422_UYVY_10Packed"},
        {22, "BGR888Packed"},
        {23, "BGR101010Packed_V2"},
        {24, "YUV444_UYVPacked"},
        {25, "YUV444_UYV_10Packed"},
        {26, "YUV444Packed"},
        {27, "YUV444_10Packed"},
        {28, "Mono12Packed_V1"},
        {29, "YUV411_UYYVYY_Packed"},
        {30, "RGB888Planar"},
    };
    for (const PixelFormatNameCase& entry : table) {
        // Adds the name to any failure message, since the expectations below share one line for
        // all rows.
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(pixelFormatName(entry.value), wxString(entry.name));
        EXPECT_EQ(pixelFormatFromName(entry.name), entry.value);
    }
    // The enumeration's own constants give the same names.
    EXPECT_EQ(pixelFormatName(ibpfYUV411_UYYVYY_Packed), wxString("YUV411_UYYVYY_Packed"));
    EXPECT_EQ(pixelFormatName(ibpfMono12Packed_V1), wxString("Mono12Packed_V1"));
}

TEST(PixelFormatNames, ValuesAndNamesOutsideTheTableHaveNoCounterpart)
{
    // 19 is the gap inside the range; 31 and -2 are the first values beyond its two ends.
    for (const int value : {19, 31, -2, 1000})
        EXPECT_FALSE(pixelFormatName(value)) << value;
    // Names must match exactly: other letter case or a trailing blank finds nothing.
    for (const char* pName : {"mono8", "MONO8", "Mono8 ", "", "Unknown", "unknown"})
        EXPECT_FALSE(pixelFormatFromName(pName)) << pName;
}

TEST(BayerParityNames, TranslateExactly)
{
    // -1 is a proper result here, not a sign of failure; an unknown name gives a result that tests
    // as false.
    EXPECT_EQ(bayerParityFromName("Undefined"), -1);
    EXPECT_EQ(bayerParityFromName("Green-red"), 0);
    EXPECT_EQ(bayerParityFromName("Red-green"), 1);
    EXPECT_EQ(bayerParityFromName("Blue-green"), 2);
    EXPECT_EQ(bayerParityFromName("Green-blue"), 3);
    for (const char* pName : {"", "green-red", "GreenRed", "BG"})
        EXPECT_FALSE(bayerParityFromName(pName)) << pName;
}

TEST(ImageFileFormatExtension, NamesTheFourWritableFormatsAndRaw)
{
    EXPECT_EQ(imageFileFormatExtension(iffBMP), "bmp");
    EXPECT_EQ(imageFileFormatExtension(iffJPEG), "jpg");
    EXPECT_EQ(imageFileFormatExtension(iffPNG), "png");
    EXPECT_EQ(imageFileFormatExtension(iffTIFF), "tif");
    // -1 is the one value outside the enumeration with an extension of its own.
    EXPECT_EQ(imageFileFormatExtension(-1), "raw");
    // Other values get a readable text and not an extension, so the caller must not append it to a
    // file name unchecked.
    for (const int other : {0, 3, 12, 14, 17, 19, -2})
        EXPECT_EQ(imageFileFormatExtension(other), "UNKNOWN image file format") << other;
}

struct ImageTargetNameCase
{
    const char* name;
    const char* path;
    // Empty: a raw file.
    const char* extension;
    const char* target;
};
class ImageTargetName : public ::testing::TestWithParam<ImageTargetNameCase>
{
};

TEST_P(ImageTargetName, KeepsTheWholeGivenName)
{
    const ImageTargetNameCase& c = GetParam();
    // The empty extension selects the raw path, where size and pixel format become part of the
    // name: 640, 480 and "Mono8" give ".640x480.Mono8" before ".raw".
    const wxFileName target = *c.extension != '\0' ? imageFileTarget(c.path, c.extension)
                                                   : rawFileTarget(c.path, rawFileSuffix(640, 480, "Mono8"));
    EXPECT_EQ(target.GetFullPath(), wxString(c.target));
}

// An extension in the given name is kept and the new one added behind it, so "a.png" saved as a
// bitmap becomes "a.png.bmp".
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageTargetName,
    ::testing::Values(ImageTargetNameCase{"Bitmap", "/dir/IMG0001", "bmp", "/dir/IMG0001.bmp"},
                      ImageTargetNameCase{"ExtensionKept", "/dir/a.png", "bmp", "/dir/a.png.bmp"},
                      ImageTargetNameCase{"Tiff", "/dir/b", "tif", "/dir/b.tif"},
                      ImageTargetNameCase{"Raw", "/dir/img", "", "/dir/img.640x480.Mono8.raw"},
                      ImageTargetNameCase{"RawExtensionKept", "/dir/img.raw", "", "/dir/img.raw.640x480.Mono8.raw"},
                      // The name already ends with the suffix: only its last extension is replaced.
                      ImageTargetNameCase{"RawSuffixGiven", "/dir/img.640x480.Mono8", "", "/dir/img.640x480.raw"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RawFileSuffix, KeepsTheFileInItsFolder)
{
    EXPECT_EQ(rawFileSuffix(640, 480, "Mono8"), ".640x480.Mono8");
    // Slash and backslash each become an underscore, since either could act as a folder separator;
    // brackets and the equals sign may stay.
    EXPECT_EQ(rawFileSuffix(8, 2, "BayerRG8(BayerPattern=a/b\\c)"), ".8x2.BayerRG8(BayerPattern=a_b_c)");
    // The length 3 is given explicitly, because otherwise the string would end at the NUL
    // character. That character also becomes an underscore.
    EXPECT_EQ(rawFileSuffix(1, 1, wxString("a\0b", 3)), ".1x1.a_b");
    // The pixel format text ends up inside a file name, so path parts in it must not move the file
    // to another folder. For "../../etc/passwd" the folder stays "/data/images" and the full name
    // holds no slash.
    for (const char* pHostile : {"../../etc/passwd", "/absolute", "..\\..\\x", "..", "a/../../b"}) {
        SCOPED_TRACE(pHostile);
        const wxFileName target = rawFileTarget("/data/images/img", rawFileSuffix(640, 480, pHostile));
        EXPECT_EQ(target.GetPath(), wxString("/data/images"));
        EXPECT_EQ(target.GetExt(), wxString("raw"));
        EXPECT_EQ(target.GetFullName().Find('/'), wxNOT_FOUND);
    }
}

TEST(MetaDataFile, ReplacesTheImageExtension)
{
    EXPECT_EQ(metaDataFileOf(wxFileName("/dir/IMG0001.bmp")).GetFullPath(), wxString("/dir/IMG0001.xml"));
    // Only the last extension is exchanged; size and format remain in the name and keep the two
    // files recognisable as a pair.
    EXPECT_EQ(metaDataFileOf(wxFileName("/dir/img.640x480.Mono8.raw")).GetFullPath(),
              wxString("/dir/img.640x480.Mono8.xml"));
}

struct ImageInfoLineCase
{
    const char* name;
    const char* line;
    bool isParsed;
    const char* property;
    const char* value;
};
class ImageInfoLine : public ::testing::TestWithParam<ImageInfoLineCase>
{
};

TEST_P(ImageInfoLine, SplitsAtTheFirstColon)
{
    const ImageInfoLineCase& c = GetParam();
    const auto parsed = parseImageInfoLine(c.line);
    // Has to stop the test on a mismatch, because the lines below access the parsed pair, which
    // does not exist for a refused line.
    ASSERT_EQ(parsed.has_value(), c.isParsed);
    if (c.isParsed) {
        EXPECT_EQ(parsed->first, wxString(c.property));
        EXPECT_EQ(parsed->second, wxString(c.value));
    }
}

// A line needs a colon and a blank after it: "Time:12" is refused, while "Name: " is accepted with
// an empty value. Slashes in the name and further blanks in the value are kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageInfoLine,
    ::testing::Values(ImageInfoLineCase{"Plain", "Width: 640", true, "Width", "640"},
                      ImageInfoLineCase{"Prefixed", "Info/FrameNr: 17", true, "Info/FrameNr", "17"},
                      ImageInfoLineCase{"BlanksInValue", "Result: OK (done)", true, "Result", "OK (done)"},
                      ImageInfoLineCase{"EmptyValue", "Name: ", true, "Name", ""},
                      ImageInfoLineCase{"ColonWithoutBlank", "Time:12", false, "", ""},
                      ImageInfoLineCase{"NoColon", "Image Processing Applied", false, "", ""},
                      // The name ends at the first colon, the value after the next blank.
                      ImageInfoLineCase{"LaterColon", "a:b: c", true, "a", "c"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ImageMetaDataXml, ListsTheImageFileThenEveryParsableLine)
{
    const ImageMetaData metaData =
        imageMetaDataXml("/dir/IMG0001.bmp", {"Width: 640", "Height: 480", "garbage", "PixelFormat: Mono8"});
    // The whole document is compared, including the indentation, the order of the input lines and
    // the image file as first property.
    EXPECT_EQ(metaData.xml, wxString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                     "<metadata>\n"
                                     "    <Property name=\"imageFile\" value=\"/dir/IMG0001.bmp\" />\n"
                                     "    <Property name=\"Width\" value=\"640\" />\n"
                                     "    <Property name=\"Height\" value=\"480\" />\n"
                                     "    <Property name=\"PixelFormat\" value=\"Mono8\" />\n"
                                     "</metadata>\n"));
    // A line that cannot be split is left out of the document and returned to the caller, and the
    // lines after it are still written.
    EXPECT_EQ(metaData.skippedLines, std::vector<wxString>{"garbage"});
}

struct HostileMetaDataCase
{
    const char* name;
    // Goes in as the part before the colon and must come back unchanged; for the value the
    // expected text can differ, which is why there are two fields for it.
    wxString property;
    wxString value;
    // What a parser reads back as the value.
    wxString parsedValue;
};
class HostileImageMetaData : public ::testing::TestWithParam<HostileMetaDataCase>
{
};

// Device texts in request information (user data, chunk texts) went into the file as they were: "R&D <cam>" made it
// unreadable.
TEST_P(HostileImageMetaData, ParsesBackToTheSameNamesAndValues)
{
    const HostileMetaDataCase& c = GetParam();
    // The path is written as an attribute value too, so it carries the same special characters as
    // the properties.
    const wxString path = "/dir/R&D \"<cam>\".bmp";
    // The harmless line at the end shows that the value before it neither closed the document
    // early nor swallowed what follows.
    const ImageMetaData metaData = imageMetaDataXml(path, {c.property + ": " + c.value, "After: 1"});
    const ImageSavingProperties expected = {{"imageFile", path}, {c.property, c.parsedValue}, {"After", "1"}};
    EXPECT_EQ(parseMetaDataXml(metaData.xml), expected);
}

wxString hostileMegabyteValue()
{
    wxString value;
    // The piece has 8 characters, so 131072 rounds give 1048576 characters, half of which need
    // escaping or are next to one that does.
    for (int i = 0; i < (1 << 20) / 8; ++i)
        value << "a&b<c>\"d";
    return value;
}

// Builds the text from a code point, for characters that cannot be written well in a source
// literal, such as a lone surrogate.
wxString metaDataTextWith(const char* pBefore, wxUniChar::value_type c, const char* pAfter)
{
    wxString text(pBefore);
    text << wxUniChar(c) << pAfter;
    return text;
}

// "&amp;&#38;" must come back literally, so the ampersand of text that already looks escaped is
// escaped again. Tabs and line breaks have to be written as character references, because an XML
// parser turns raw ones inside an attribute into blanks. In NonAscii both name and value hold
// characters of more than one UTF-8 byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileImageMetaData,
    ::testing::Values(HostileMetaDataCase{"Ampersand", "UserData", "R&D <cam>", "R&D <cam>"},
                      HostileMetaDataCase{"Quotes", "Chunk", "say \"hi\" & 'bye'", "say \"hi\" & 'bye'"},
                      HostileMetaDataCase{"QuotedName", "my \"name\" <x>", "1", "1"},
                      HostileMetaDataCase{"EntityText", "Text", "&amp;&#38;", "&amp;&#38;"},
                      HostileMetaDataCase{"TabsAndBreaks", "Text", "a\tb\nc\rd", "a\tb\nc\rd"},
                      // XML 1.0 has no form for these: they read back as U+FFFD.
                      HostileMetaDataCase{"ControlCharacters", "Text",
                                          metaDataTextWith("a", 0x01, "b") + wxUniChar(0x1F),
                                          metaDataTextWith("a", 0xFFFD, "b") + wxUniChar(0xFFFD)},
                      HostileMetaDataCase{"NonCharacter", "Text", metaDataTextWith("x", 0xFFFE, ""),
                                          metaDataTextWith("x", 0xFFFD, "")},
                      HostileMetaDataCase{"LoneSurrogate", "Text", metaDataTextWith("x", 0xD800, "y"),
                                          metaDataTextWith("x", 0xFFFD, "y")},
                      HostileMetaDataCase{"NonAscii", wxString::FromUTF8("Gerät"), wxString::FromUTF8("größer – 10 µs"),
                                          wxString::FromUTF8("größer – 10 µs")},
                      HostileMetaDataCase{"MegabyteValue", "Big", hostileMegabyteValue(), hostileMegabyteValue()}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace imageSavingTest
