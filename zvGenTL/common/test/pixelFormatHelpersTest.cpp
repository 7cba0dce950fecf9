/*
 * Checks the conversions between pixel format names, their 32-bit codes, the image buffer formats
 * and the Bayer parity. Name lookup comes first: its codes are tested for uniqueness, for the
 * class and depth held in their upper bytes, and against literal values. The class tests then take
 * their codes from that lookup, so a fault there shows up in them as well. The mappings to and
 * from image buffer formats are tested with tables and finally against each other in a round trip.
 * Throughout, the namespaces 1 and 4 must behave alike, while other namespace numbers must be
 * refused.
 */
#include "gentlcommon/pixelFormatHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <set>
#include <string>

namespace {

// The two namespace numbers the functions accept. The tests pass 0, 2 and 3 as numbers that must
// be refused.
constexpr int32_t kGEV = 1;
constexpr int32_t kPFNC = 4;

// Every name of the PFNC 2.x table.
const char* const kPFNCNames[] = {"Mono8",
                                  "Mono1p",
                                  "Mono2p",
                                  "Mono4p",
                                  "Mono8s",
                                  "Mono10",
                                  "Mono10p",
                                  "Mono12",
                                  "Mono12p",
                                  "Mono14",
                                  "Mono14p",
                                  "Mono16",
                                  "Mono32",
                                  "BayerBG4p",
                                  "BayerBG8",
                                  "BayerBG10",
                                  "BayerBG10p",
                                  "BayerBG12",
                                  "BayerBG12p",
                                  "BayerBG14",
                                  "BayerBG14p",
                                  "BayerBG16",
                                  "BayerGB4p",
                                  "BayerGB8",
                                  "BayerGB10",
                                  "BayerGB10p",
                                  "BayerGB12",
                                  "BayerGB12p",
                                  "BayerGB14",
                                  "BayerGB14p",
                                  "BayerGB16",
                                  "BayerGR4p",
                                  "BayerGR8",
                                  "BayerGR10",
                                  "BayerGR10p",
                                  "BayerGR12",
                                  "BayerGR12p",
                                  "BayerGR14",
                                  "BayerGR14p",
                                  "BayerGR16",
                                  "BayerRG4p",
                                  "BayerRG8",
                                  "BayerRG10",
                                  "BayerRG10p",
                                  "BayerRG12",
                                  "BayerRG12p",
                                  "BayerRG14",
                                  "BayerRG14p",
                                  "BayerRG16",
                                  "RGBa8",
                                  "RGBa10",
                                  "RGBa10p",
                                  "RGBa12",
                                  "RGBa12p",
                                  "RGBa14",
                                  "RGBa16",
                                  "RGB8",
                                  "RGB8_Planar",
                                  "RGB10",
                                  "RGB10_Planar",
                                  "RGB10p",
                                  "RGB10p32",
                                  "RGB12",
                                  "RGB12_Planar",
                                  "RGB12p",
                                  "RGB14",
                                  "RGB16",
                                  "RGB16_Planar",
                                  "RGB565p",
                                  "BGRa8",
                                  "BGRa10",
                                  "BGRa10p",
                                  "BGRa12",
                                  "BGRa12p",
                                  "BGRa14",
                                  "BGRa16",
                                  "BGR8",
                                  "BGR10",
                                  "BGR10p",
                                  "BGR12",
                                  "BGR12p",
                                  "BGR14",
                                  "BGR16",
                                  "BGR565p",
                                  "R8",
                                  "R10",
                                  "R10_Deprecated",
                                  "R12",
                                  "R12_Deprecated",
                                  "R16",
                                  "G8",
                                  "G10",
                                  "G10_Deprecated",
                                  "G12",
                                  "G12_Deprecated",
                                  "G16",
                                  "B8",
                                  "B10",
                                  "B10_Deprecated",
                                  "B12",
                                  "B12_Deprecated",
                                  "B16",
                                  "Coord3D_ABC8",
                                  "Coord3D_ABC8_Planar",
                                  "Coord3D_ABC10p",
                                  "Coord3D_ABC10p_Planar",
                                  "Coord3D_ABC12p",
                                  "Coord3D_ABC12p_Planar",
                                  "Coord3D_ABC16",
                                  "Coord3D_ABC16_Planar",
                                  "Coord3D_ABC32f",
                                  "Coord3D_ABC32f_Planar",
                                  "Coord3D_ABC64f",
                                  "Coord3D_ABC64f_Planar",
                                  "Coord3D_AC8",
                                  "Coord3D_AC8_Planar",
                                  "Coord3D_AC10p",
                                  "Coord3D_AC10p_Planar",
                                  "Coord3D_AC12p",
                                  "Coord3D_AC12p_Planar",
                                  "Coord3D_AC16",
                                  "Coord3D_AC16_Planar",
                                  "Coord3D_AC32f",
                                  "Coord3D_AC32f_Planar",
                                  "Coord3D_AC64f",
                                  "Coord3D_AC64f_Planar",
                                  "Coord3D_A8",
                                  "Coord3D_A10p",
                                  "Coord3D_A12p",
                                  "Coord3D_A16",
                                  "Coord3D_A32f",
                                  "Coord3D_A64f",
                                  "Coord3D_B8",
                                  "Coord3D_B10p",
                                  "Coord3D_B12p",
                                  "Coord3D_B16",
                                  "Coord3D_B32f",
                                  "Coord3D_B64f",
                                  "Coord3D_C8",
                                  "Coord3D_C10p",
                                  "Coord3D_C12p",
                                  "Coord3D_C16",
                                  "Coord3D_C32f",
                                  "Coord3D_C64f",
                                  "Confidence1",
                                  "Confidence1p",
                                  "Confidence8",
                                  "Confidence16",
                                  "Confidence32f",
                                  "BiColorBGRG8",
                                  "BiColorBGRG10",
                                  "BiColorBGRG10p",
                                  "BiColorBGRG12",
                                  "BiColorBGRG12p",
                                  "BiColorRGBG8",
                                  "BiColorRGBG10",
                                  "BiColorRGBG10p",
                                  "BiColorRGBG12",
                                  "BiColorRGBG12p",
                                  "Data8",
                                  "Data8s",
                                  "Data16",
                                  "Data16s",
                                  "Data32",
                                  "Data32f",
                                  "Data32s",
                                  "Data64",
                                  "Data64f",
                                  "Data64s",
                                  "SCF1WBWG8",
                                  "SCF1WBWG10",
                                  "SCF1WBWG10p",
                                  "SCF1WBWG12",
                                  "SCF1WBWG12p",
                                  "SCF1WBWG14",
                                  "SCF1WBWG16",
                                  "SCF1WGWB8",
                                  "SCF1WGWB10",
                                  "SCF1WGWB10p",
                                  "SCF1WGWB12",
                                  "SCF1WGWB12p",
                                  "SCF1WGWB14",
                                  "SCF1WGWB16",
                                  "SCF1WGWR8",
                                  "SCF1WGWR10",
                                  "SCF1WGWR10p",
                                  "SCF1WGWR12",
                                  "SCF1WGWR12p",
                                  "SCF1WGWR14",
                                  "SCF1WGWR16",
                                  "SCF1WRWG8",
                                  "SCF1WRWG10",
                                  "SCF1WRWG10p",
                                  "SCF1WRWG12",
                                  "SCF1WRWG12p",
                                  "SCF1WRWG14",
                                  "SCF1WRWG16",
                                  "YCbCr8",
                                  "YCbCr8_CbYCr",
                                  "YCbCr10_CbYCr",
                                  "YCbCr10p_CbYCr",
                                  "YCbCr12_CbYCr",
                                  "YCbCr12p_CbYCr",
                                  "YCbCr411_8",
                                  "YCbCr411_8_CbYYCrYY",
                                  "YCbCr420_8_YY_CbCr_Semiplanar",
                                  "YCbCr420_8_YY_CrCb_Semiplanar",
                                  "YCbCr422_8",
                                  "YCbCr422_8_CbYCrY",
                                  "YCbCr422_8_YY_CbCr_Semiplanar",
                                  "YCbCr422_8_YY_CrCb_Semiplanar",
                                  "YCbCr422_10",
                                  "YCbCr422_10_CbYCrY",
                                  "YCbCr422_10p",
                                  "YCbCr422_10p_CbYCrY",
                                  "YCbCr422_12",
                                  "YCbCr422_12_CbYCrY",
                                  "YCbCr422_12p",
                                  "YCbCr422_12p_CbYCrY",
                                  "YCbCr601_8_CbYCr",
                                  "YCbCr601_10_CbYCr",
                                  "YCbCr601_10p_CbYCr",
                                  "YCbCr601_12_CbYCr",
                                  "YCbCr601_12p_CbYCr",
                                  "YCbCr601_411_8_CbYYCrYY",
                                  "YCbCr601_422_8",
                                  "YCbCr601_422_8_CbYCrY",
                                  "YCbCr601_422_10",
                                  "YCbCr601_422_10_CbYCrY",
                                  "YCbCr601_422_10p",
                                  "YCbCr601_422_10p_CbYCrY",
                                  "YCbCr601_422_12",
                                  "YCbCr601_422_12_CbYCrY",
                                  "YCbCr601_422_12p",
                                  "YCbCr601_422_12p_CbYCrY",
                                  "YCbCr709_8_CbYCr",
                                  "YCbCr709_10_CbYCr",
                                  "YCbCr709_10p_CbYCr",
                                  "YCbCr709_12_CbYCr",
                                  "YCbCr709_12p_CbYCr",
                                  "YCbCr709_411_8_CbYYCrYY",
                                  "YCbCr709_422_8",
                                  "YCbCr709_422_8_CbYCrY",
                                  "YCbCr709_422_10",
                                  "YCbCr709_422_10_CbYCrY",
                                  "YCbCr709_422_10p",
                                  "YCbCr709_422_10p_CbYCrY",
                                  "YCbCr709_422_12",
                                  "YCbCr709_422_12_CbYCrY",
                                  "YCbCr709_422_12p",
                                  "YCbCr709_422_12p_CbYCrY",
                                  "YCbCr2020_8_CbYCr",
                                  "YCbCr2020_10_CbYCr",
                                  "YCbCr2020_10p_CbYCr",
                                  "YCbCr2020_12_CbYCr",
                                  "YCbCr2020_12p_CbYCr",
                                  "YCbCr2020_411_8_CbYYCrYY",
                                  "YCbCr2020_422_8",
                                  "YCbCr2020_422_8_CbYCrY",
                                  "YCbCr2020_422_10",
                                  "YCbCr2020_422_10_CbYCrY",
                                  "YCbCr2020_422_10p",
                                  "YCbCr2020_422_10p_CbYCrY",
                                  "YCbCr2020_422_12",
                                  "YCbCr2020_422_12_CbYCrY",
                                  "YCbCr2020_422_12p",
                                  "YCbCr2020_422_12p_CbYCrY",
                                  "YUV8_UYV",
                                  "YUV411_8_UYYVYY",
                                  "YUV422_8",
                                  "YUV422_8_UYVY",
                                  "Mono10Packed",
                                  "Mono12Packed",
                                  "BayerBG10Packed",
                                  "BayerBG12Packed",
                                  "BayerGB10Packed",
                                  "BayerGB12Packed",
                                  "BayerGR10Packed",
                                  "BayerGR12Packed",
                                  "BayerRG10Packed",
                                  "BayerRG12Packed",
                                  "RGB10V1Packed",
                                  "RGB12V1Packed"};

// Older names that share a code with an entry of kPFNCNames. They stay in a list of their own
// because the uniqueness check would fail on them: RGB8Packed has the code 0x02180014 of RGB8, and
// BGR10V2Packed and RGB10V2Packed both have the code 0x0220001D of RGB10p32.
const char* const kLegacyNames[] = {"RGB8Packed",         "BGR8Packed",    "RGB8Planar",  "BGRA8Packed",
                                    "BGR10V2Packed",      "RGB10V2Packed", "RGB10Planar", "RGB12Packed",
                                    "BGR12Packed",        "RGB12Planar",   "RGB16Planar", "YUV422_YUYVPacked",
                                    "YUV422_YUYV_Packed", "YUV422Packed",  "YUV444Packed"};

// Looks up each name in both namespaces and collects the codes in a set. The set serves twice: it
// reveals two names with one code, and afterwards it is the stock of known codes in which the code
// of each legacy name must be found.
TEST(PixelFormatFromString, KnowsEveryNameWithItsOwnCode)
{
    std::set<uint32_t> codes;
    for (const char* name : kPFNCNames) {
        const uint32_t code = zv::PixelFormatFromString(kPFNC, name);
        // A failed lookup gives the same value for any unknown name, so two missing names would
        // also be reported as sharing a code. This check, which does not stop the loop, tells the
        // two faults apart.
        EXPECT_NE(code, zv::kUnknownPixelFormat) << name;
        EXPECT_EQ(zv::PixelFormatFromString(kGEV, name), code) << name;
        // insert gives false in `second` if the code is already in the set, which names the later
        // of the two clashing entries.
        EXPECT_TRUE(codes.insert(code).second) << name << " shares its code";
    }
    // The number goes with the length of kPFNCNames: adding or removing a name there means
    // changing it here. It also notices an entry dropped from the list by accident, which the loop
    // above cannot.
    EXPECT_EQ(codes.size(), 283u);
    // Each legacy name is another name of a PFNC code.
    for (const char* name : kLegacyNames)
        EXPECT_EQ(codes.count(zv::PixelFormatFromString(kGEV, name)), 1u) << name;
}

// The bits per pixel that a single-component name implies, and the component class of every name.
TEST(PixelFormatFromString, CodesCarryTheDepthAndClassTheirNamesImply)
{
    // Group 1 is the family, group 2 the depth and group 3 the optional suffix. A colour letter or
    // coordinate axis must stand alone before the digits, so R10 and Coord3D_A8 match, while RGB8
    // and Coord3D_AC8 do not. Families with several letters are spelled out, as with Bayer and
    // SCF1W, because they still store one component per pixel.
    const std::regex single("(Mono|Bayer(?:GR|RG|GB|BG)|[RGB]|Coord3D_[ABC]|Confidence|Data|SCF1W[BGR]W[BGR])([0-9]+)("
                            "p|s|f|Packed|_Deprecated)?");
    for (const char* name : kPFNCNames) {
        const uint32_t code = zv::PixelFormatFromString(kPFNC, name);
        // A code holds the component class in its top byte, the bits per pixel in the next and an
        // identifier in the low 16 bits. Mono12p is 0x010C0047: class 0x01, 0x0C = 12 bits,
        // identifier 0x0047.
        const uint32_t classByte = code >> 24;
        const uint32_t bitsPerPixel = (code >> 16) & 0xFF;
        std::cmatch match;
        // regex_match has to cover the whole name, so RGB8 cannot slip through by its tail B8. The
        // names left over have several components, and only their class is checked, since the
        // number in the name is not their bits per pixel: YCbCr411_8_CbYYCrYY is 0x020C003C, with
        // 12 bits and not 8.
        if (!std::regex_match(name, match, single)) {
            EXPECT_EQ(classByte, 0x02u) << name;
            // The groups are empty after a failed match, and std::stoul throws on an empty string,
            // so the rest must be skipped.
            continue;
        }
        EXPECT_EQ(classByte, 0x01u) << name;
        const uint32_t bits = static_cast<uint32_t>(std::stoul(match[2].str()));
        // A group that took no part in the match gives an empty string, so Mono8 goes on with an
        // empty suffix.
        const std::string suffix = match[3].str();
        // Without packing, a component fills the next container of 8, 16, 32 or 64 bits: Mono10
        // takes 16, Confidence1 takes 8 and Data64f takes 64. The suffixes s and f change only the
        // kind of number and keep this size.
        uint32_t expected = bits <= 8 ? 8 : bits <= 16 ? 16 : bits <= 32 ? 32 : 64;
        // The suffixes p and _Deprecated mean no padding, so the depth itself is expected: 1 for
        // Confidence1p and 10 for R10_Deprecated. Packed means 12 bits even at depth 10, as in
        // Mono10Packed with the code 0x010C0004.
        if (suffix == "p" || suffix == "_Deprecated")
            expected = bits;
        else if (suffix == "Packed")
            expected = 12;
        EXPECT_EQ(bitsPerPixel, expected) << name;
    }
}

// Pairs a literal code with a name. A code may occur in several rows, since legacy names repeat
// the codes of newer ones, but a name should have one code.
struct NamedCode
{
    uint32_t code;
    const char* name;
};

// Codes the GigE Vision pixel format classes name, with the legacy names.
constexpr NamedCode kGigEVisionCodes[] = {{0x01010037, "Mono1p"},
                                          {0x01020038, "Mono2p"},
                                          {0x01040039, "Mono4p"},
                                          {0x01080001, "Mono8"},
                                          {0x01080002, "Mono8s"},
                                          {0x01100003, "Mono10"},
                                          {0x010C0004, "Mono10Packed"},
                                          {0x01100005, "Mono12"},
                                          {0x010C0006, "Mono12Packed"},
                                          {0x01100025, "Mono14"},
                                          {0x01100007, "Mono16"},
                                          {0x02180014, "RGB8"},
                                          {0x02180015, "BGR8"},
                                          {0x02200016, "RGBa8"},
                                          {0x02200017, "BGRa8"},
                                          {0x02300018, "RGB10"},
                                          {0x02300019, "BGR10"},
                                          {0x0230001A, "RGB12"},
                                          {0x0230001B, "BGR12"},
                                          {0x02300033, "RGB16"},
                                          {0x0220001C, "RGB10V1Packed"},
                                          {0x0220001D, "RGB10p32"},
                                          {0x02240034, "RGB12V1Packed"},
                                          {0x02100035, "RGB565p"},
                                          {0x02100036, "BGR565p"},
                                          {0x02180021, "RGB8_Planar"},
                                          {0x02300022, "RGB10_Planar"},
                                          {0x02300023, "RGB12_Planar"},
                                          {0x02300024, "RGB16_Planar"},
                                          {0x020C001E, "YUV411_8_UYYVYY"},
                                          {0x0210001F, "YUV422_8_UYVY"},
                                          {0x02180020, "YUV8_UYV"},
                                          {0x02100032, "YUV422_8"},
                                          {0x0218003A, "YCbCr8_CbYCr"},
                                          {0x0210003B, "YCbCr422_8"},
                                          {0x020C003C, "YCbCr411_8_CbYYCrYY"},
                                          {0x0218003D, "YCbCr601_8_CbYCr"},
                                          {0x0210003E, "YCbCr601_422_8"},
                                          {0x020C003F, "YCbCr601_411_8_CbYYCrYY"},
                                          {0x02180040, "YCbCr709_8_CbYCr"},
                                          {0x02100041, "YCbCr709_422_8"},
                                          {0x020C0042, "YCbCr709_411_8_CbYYCrYY"},
                                          {0x02100043, "YCbCr422_8_CbYCrY"},
                                          {0x02100044, "YCbCr601_422_8_CbYCrY"},
                                          {0x02100045, "YCbCr709_422_8_CbYCrY"},
                                          {0x02180014, "RGB8Packed"},
                                          {0x02180015, "BGR8Packed"},
                                          {0x02180021, "RGB8Planar"},
                                          {0x02200017, "BGRA8Packed"},
                                          {0x0220001D, "BGR10V2Packed"},
                                          {0x0220001D, "RGB10V2Packed"},
                                          {0x02300022, "RGB10Planar"},
                                          {0x0230001A, "RGB12Packed"},
                                          {0x0230001B, "BGR12Packed"},
                                          {0x02300023, "RGB12Planar"},
                                          {0x02300024, "RGB16Planar"},
                                          {0x02100032, "YUV422_YUYVPacked"},
                                          {0x02100032, "YUV422_YUYV_Packed"},
                                          {0x0210001F, "YUV422Packed"},
                                          {0x02180020, "YUV444Packed"},
                                          {0x0108000B, "BayerBG8"},
                                          {0x01100011, "BayerRG12"}};

// Pins the exact values. The tests above would not notice if two codes of equal class and depth
// were exchanged, such as 0x02180014 for RGB8 and 0x02180015 for BGR8. The literals include the 15
// legacy names, so each must resolve to the right code and not merely to a known one.
TEST(PixelFormatFromString, GivesTheGigEVisionCodes)
{
    for (const NamedCode& entry : kGigEVisionCodes)
        EXPECT_EQ(zv::PixelFormatFromString(kGEV, entry.name), entry.code) << entry.name;
}

// One lookup with its result. `name` only labels the test, while `text` is what gets looked up;
// they differ because GoogleTest accepts just letters, digits and underscores in a label, and it
// must not be empty.
struct NameCase
{
    const char* name;
    int32_t pixelFormatNamespace;
    const char* text;
    uint32_t code;
};

class PixelFormatFromStringCases : public ::testing::TestWithParam<NameCase>
{
};

// Lookup neither folds case nor trims blanks, and a failure is reported by the value 0xFFFFFFFF
// rather than by an exception or zero.
TEST_P(PixelFormatFromStringCases, LooksUpExactly)
{
    EXPECT_EQ(zv::PixelFormatFromString(GetParam().pixelFormatNamespace, GetParam().text), GetParam().code);
}

// Mono8 appears in five rows that change one thing at a time: the case of a letter, a trailing
// blank or the namespace makes the lookup fail. InvalidPixelFormat must be unknown like any other
// word, so that a caller cannot obtain a code from it. The failure value is written as a literal
// here, so a change of the constant would be noticed.
INSTANTIATE_TEST_SUITE_P(
    Cases, PixelFormatFromStringCases,
    ::testing::Values(NameCase{"Mono8", kPFNC, "Mono8", 0x01080001}, NameCase{"Legacy", kGEV, "RGB8Packed", 0x02180014},
                      NameCase{"LowerCase", kPFNC, "mono8", 0xFFFFFFFFu},
                      NameCase{"OtherNamespace", 2, "Mono8", 0xFFFFFFFFu},
                      NameCase{"UnknownNamespace", 0, "Mono8", 0xFFFFFFFFu},
                      NameCase{"InvalidPixelFormatIsNoName", kPFNC, "InvalidPixelFormat", 0xFFFFFFFFu},
                      NameCase{"TrailingBlank", kPFNC, "Mono8 ", 0xFFFFFFFFu},
                      NameCase{"Empty", kPFNC, "", 0xFFFFFFFFu}),
    [](const auto& info) { return std::string(info.param.name); });

// What each query must answer for one named format. In these rows at most one of the four class
// flags is set, and `supported` does not follow from them: Data32s is in none of the classes yet
// supported, while RGBa10p counts as RGB and is not supported.
struct ClassCase
{
    const char* name;
    const char* format;
    bool bayer;
    bool mono;
    bool rgb;
    bool yuv;
    bool supported;
    // The Bayer pattern as 0 for GR, 1 for RG, 2 for BG and 3 for GB, or -1 for a format without
    // one. It is expected for unsupported Bayer formats too, such as BayerGB10Packed with 3.
    int32_t parity;
};

class PixelFormatClasses : public ::testing::TestWithParam<ClassCase>
{
};

// Turns the format name into a code and puts that code to the six queries, first in both accepted
// namespaces and then in others.
TEST_P(PixelFormatClasses, ClassifiesTheNamedCode)
{
    const ClassCase& c = GetParam();
    const uint32_t code = zv::PixelFormatFromString(kPFNC, c.format);
    // Stops here if the name is not found. A row such as Coord3DAC8 expects nothing but refusals,
    // so a misspelt format name might otherwise go unnoticed.
    ASSERT_NE(code, zv::kUnknownPixelFormat);
    // The code was looked up with kPFNC but has to be classified the same way under kGEV,
    // including the rows with legacy names.
    for (const int32_t pixelFormatNamespace : {kGEV, kPFNC}) {
        EXPECT_EQ(zv::IsBayerPixelFormat(pixelFormatNamespace, code), c.bayer);
        EXPECT_EQ(zv::IsMonoPixelFormat(pixelFormatNamespace, code), c.mono);
        EXPECT_EQ(zv::IsRGBPixelFormat(pixelFormatNamespace, code), c.rgb);
        EXPECT_EQ(zv::IsYUVPixelFormat(pixelFormatNamespace, code), c.yuv);
        EXPECT_EQ(zv::IsPixelFormatSupported(pixelFormatNamespace, code), c.supported);
        EXPECT_EQ(zv::GetBayerParity(pixelFormatNamespace, code), c.parity);
    }
    // Any other namespace knows nothing.
    EXPECT_FALSE(zv::IsBayerPixelFormat(2, code) || zv::IsMonoPixelFormat(2, code) || zv::IsRGBPixelFormat(2, code) ||
                 zv::IsYUVPixelFormat(2, code) || zv::IsPixelFormatSupported(2, code));
    // The refusal has to be -1, because 0 is the valid parity of GR.
    EXPECT_EQ(zv::GetBayerParity(3, code), -1);
}

// The rows sit on the borders between classes. Single components such as R10_Deprecated,
// Coord3D_C32f and Confidence1p count as mono, but Coord3D_C64f does not. Coord3D_ABC64f_Planar
// and BiColorRGBG8 count as RGB, while the two-component Coord3D_AC8 and the Data and SCF1 formats
// belong to no class. Packing matters for support: Mono12p is supported and Mono10p is not. So
// does the planar layout: BGR12Packed is supported and RGB12Planar is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, PixelFormatClasses,
    ::testing::Values(ClassCase{"Mono8", "Mono8", false, true, false, false, true, -1},
                      ClassCase{"Mono10p", "Mono10p", false, true, false, false, false, -1},
                      ClassCase{"Mono12p", "Mono12p", false, true, false, false, true, -1},
                      ClassCase{"BayerRG12p", "BayerRG12p", true, false, false, false, true, 1},
                      ClassCase{"BayerGR8", "BayerGR8", true, false, false, false, true, 0},
                      ClassCase{"BayerBG16", "BayerBG16", true, false, false, false, true, 2},
                      ClassCase{"BayerGB10Packed", "BayerGB10Packed", true, false, false, false, false, 3},
                      ClassCase{"BayerGB4p", "BayerGB4p", true, false, false, false, false, 3},
                      ClassCase{"BayerBG14p", "BayerBG14p", true, false, false, false, false, 2},
                      ClassCase{"R10Deprecated", "R10_Deprecated", false, true, false, false, true, -1},
                      ClassCase{"Coord3DC32f", "Coord3D_C32f", false, true, false, false, true, -1},
                      ClassCase{"Coord3DC64f", "Coord3D_C64f", false, false, false, false, false, -1},
                      ClassCase{"Coord3DAC8", "Coord3D_AC8", false, false, false, false, false, -1},
                      ClassCase{"Coord3DABC64fPlanar", "Coord3D_ABC64f_Planar", false, false, true, false, false, -1},
                      ClassCase{"Confidence1p", "Confidence1p", false, true, false, false, false, -1},
                      ClassCase{"BiColorRGBG8", "BiColorRGBG8", false, false, true, false, false, -1},
                      ClassCase{"RGBa10p", "RGBa10p", false, false, true, false, false, -1},
                      ClassCase{"RGB10V1Packed", "RGB10V1Packed", false, false, true, false, false, -1},
                      ClassCase{"BGR14", "BGR14", false, false, true, false, true, -1},
                      ClassCase{"Data32s", "Data32s", false, false, false, false, true, -1},
                      ClassCase{"Data8s", "Data8s", false, false, false, false, false, -1},
                      ClassCase{"SCF1WGWR12p", "SCF1WGWR12p", false, false, false, false, false, -1},
                      ClassCase{"YCbCr2020422_8CbYCrY", "YCbCr2020_422_8_CbYCrY", false, false, false, true, true, -1},
                      ClassCase{"YCbCr422_12p", "YCbCr422_12p", false, false, false, true, false, -1},
                      ClassCase{"YUV8UYV", "YUV8_UYV", false, false, false, true, true, -1},
                      ClassCase{"LegacyBGR12Packed", "BGR12Packed", false, false, true, false, true, -1},
                      ClassCase{"LegacyRGB12Planar", "RGB12Planar", false, false, true, false, false, -1},
                      ClassCase{"LegacyYUV422Packed", "YUV422Packed", false, false, false, true, true, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// This plain TEST can share the name of the fixture above because the parameterized tests run
// under the name Cases/PixelFormatClasses, which GoogleTest treats as another suite.
TEST(PixelFormatClasses, UnnamedCodesAreInNoClass)
{
    // A code must be known as a whole. 0x0108FFFF has the class and depth of an 8-bit mono format
    // but no name. 0x1'01080001 is Mono8 with bit 32 set, and would pass as Mono8 if it were cut
    // to 32 bits before the comparison. The casts give the list a single type, which the loop
    // needs.
    for (const uint64_t code : {uint64_t{0}, uint64_t{0x0108FFFF}, uint64_t{0x1'01080001}}) {
        EXPECT_FALSE(zv::IsMonoPixelFormat(kPFNC, code)) << code;
        EXPECT_FALSE(zv::IsPixelFormatSupported(kPFNC, code)) << code;
        EXPECT_EQ(zv::GetBayerParity(kPFNC, code), -1) << code;
    }
}

// One mapping from a code to a buffer format. `name` is only a label.
struct ToBufferCase
{
    const char* name;
    int32_t pixelFormatNamespace;
    // 64 bits wide, so that the row Above32Bits can pass a value that does not fit in a 32-bit
    // code.
    uint64_t code;
    zv::TImageBufferPixelFormat format;
};

class PixelFormatToImageBufferFormat : public ::testing::TestWithParam<ToBufferCase>
{
};

// The mapping has no error value: a code or namespace it cannot place gives ibpfRaw.
TEST_P(PixelFormatToImageBufferFormat, MapsTheCode)
{
    EXPECT_EQ(zv::PixelFormatToImageBufferFormat(GetParam().pixelFormatNamespace, GetParam().code), GetParam().format);
}

// Named codes come first. The colour order is named the other way round on the two sides, so RGB8
// maps to ibpfBGR888Packed and BGR8 to ibpfRGB888Packed. BayerGB8 becomes ibpfMono8, which loses
// the pattern, so a caller has to keep the parity separately. The two 12-bit packings must not be
// mixed up: Mono12Packed is V2 and Mono12p is V1.
INSTANTIATE_TEST_SUITE_P(
    Cases, PixelFormatToImageBufferFormat,
    ::testing::Values(ToBufferCase{"RGB8", kPFNC, 0x02180014, zv::ibpfBGR888Packed},
                      ToBufferCase{"BGR8", kGEV, 0x02180015, zv::ibpfRGB888Packed},
                      ToBufferCase{"BayerGB8", kPFNC, 0x0108000A, zv::ibpfMono8},
                      ToBufferCase{"YCbCr422_8_CbYCrY", kPFNC, 0x02100043, zv::ibpfMono16},
                      ToBufferCase{"Mono12Packed", kPFNC, 0x010C0006, zv::ibpfMono12Packed_V2},
                      ToBufferCase{"Mono12p", kPFNC, 0x010C0047, zv::ibpfMono12Packed_V1},
                      ToBufferCase{"Mono10Packed", kPFNC, 0x010C0004, zv::ibpfMono12},
                      ToBufferCase{"Mono1p", kPFNC, 0x01010037, zv::ibpfRaw},
                      ToBufferCase{"UnnamedMono10Bits", kPFNC, 0x010AFFF0, zv::ibpfMono10},
                      ToBufferCase{"Unnamed17Bits", kPFNC, 0x0111FFF0, zv::ibpfRaw},
                      ToBufferCase{"UnnamedMono32Bits", kPFNC, 0x0120FFF0, zv::ibpfMono32},
                      ToBufferCase{"UnnamedColour24Bits", kPFNC, 0x0218FFF0, zv::ibpfRGB888Packed},
                      ToBufferCase{"UnnamedColour32Bits", kPFNC, 0x0220FFF0, zv::ibpfRGBx888Packed},
                      ToBufferCase{"UnnamedColour48Bits", kPFNC, 0x0230FFF0, zv::ibpfRGB161616Packed},
                      ToBufferCase{"UnnamedColour16Bits", kPFNC, 0x0210FFF0, zv::ibpfRaw},
                      ToBufferCase{"NoFormat", kPFNC, 0, zv::ibpfRaw},
                      ToBufferCase{"Above32Bits", kPFNC, 0x1'01080001, zv::ibpfRaw},
                      ToBufferCase{"OtherNamespace", 2, 0x01080001, zv::ibpfRaw}),
    [](const auto& info) { return std::string(info.param.name); });

// One choice of a code for a buffer format. The parity is a separate input because the mono buffer
// formats do not tell whether the pixels carry a Bayer pattern.
struct FromBufferCase
{
    const char* name;
    zv::TImageBufferPixelFormat format;
    int32_t parity;
    // The expected code, with 0 where the format has none. This differs from the name lookup,
    // which reports a failure as 0xFFFFFFFF, so the two results need different checks.
    uint32_t code;
};

class ImageBufferFormatToPixelFormat : public ::testing::TestWithParam<FromBufferCase>
{
};

// Both accepted namespaces must choose the same code, and namespace 2 must give 0 even for a
// format and parity that are valid elsewhere.
TEST_P(ImageBufferFormatToPixelFormat, ChoosesTheCode)
{
    EXPECT_EQ(zv::ImageBufferFormatToPixelFormat(kPFNC, GetParam().format, GetParam().parity), GetParam().code);
    EXPECT_EQ(zv::ImageBufferFormatToPixelFormat(kGEV, GetParam().format, GetParam().parity), GetParam().code);
    EXPECT_EQ(zv::ImageBufferFormatToPixelFormat(2, GetParam().format, GetParam().parity), 0u);
}

// A parity from 0 to 3 selects a Bayer code and other values fall back to mono: ibpfMono10 gives
// 0x0110000F for 2, but 0x01100003 for both -1 and 4. Codes cannot be computed as a base plus the
// parity: for 8 bits, parity 0 is 0x01080008 and parity 3 is 0x0108000A, while 0x0108000B is
// BayerBG8 with parity 2. Raw, colour and 32-bit mono formats ignore the parity.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageBufferFormatToPixelFormat,
    ::testing::Values(FromBufferCase{"Mono10BayerBG", zv::ibpfMono10, 2, 0x0110000F},
                      FromBufferCase{"Mono10NoParity", zv::ibpfMono10, -1, 0x01100003},
                      FromBufferCase{"Mono10ParityOutOfRange", zv::ibpfMono10, 4, 0x01100003},
                      FromBufferCase{"Mono8BayerGR", zv::ibpfMono8, 0, 0x01080008},
                      FromBufferCase{"Mono8BayerGB", zv::ibpfMono8, 3, 0x0108000A},
                      FromBufferCase{"Mono14BayerRG", zv::ibpfMono14, 1, zv::PixelFormatFromString(kPFNC, "BayerRG14")},
                      FromBufferCase{"Mono12PackedV1BayerRG", zv::ibpfMono12Packed_V1, 1, 0x010C0059},
                      FromBufferCase{"Mono12PackedV2BayerBG", zv::ibpfMono12Packed_V2, 2, 0x010C002D},
                      FromBufferCase{"Mono12PackedV2", zv::ibpfMono12Packed_V2, -1, 0x010C0006},
                      FromBufferCase{"RawIgnoresParity", zv::ibpfRaw, 1, 0x01080116},
                      FromBufferCase{"BGR888Packed", zv::ibpfBGR888Packed, -1, 0x02180014},
                      FromBufferCase{"RGB888Packed", zv::ibpfRGB888Packed, 0, 0x02180015},
                      FromBufferCase{"RGBx888Planar", zv::ibpfRGBx888Planar, -1, 0x02180021},
                      FromBufferCase{"YUV444Planar", zv::ibpfYUV444Planar, -1, 0x01080001},
                      FromBufferCase{"Mono32", zv::ibpfMono32, 2, zv::PixelFormatFromString(kPFNC, "Mono32")},
                      FromBufferCase{"NoFormat19", static_cast<zv::TImageBufferPixelFormat>(19), -1, 0},
                      FromBufferCase{"Auto", zv::ibpfAuto, -1, 0},
                      FromBufferCase{"Above30", static_cast<zv::TImageBufferPixelFormat>(31), -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Every published format comes back from the code it maps to, but where the mapping is knowingly lossy.
TEST(ImageBufferFormatToPixelFormat, CodesMapBackToTheirFormat)
{
    // Walks the numbers 0 to 30 instead of a list of enumerators. A format added above 30 is not
    // covered until this limit is raised, and the row Above30, which expects 0 for 31, would then
    // need a change as well.
    for (int32_t value = 0; value <= 30; ++value) {
        const auto format = static_cast<zv::TImageBufferPixelFormat>(value);
        // Parity -1 asks for the plain code, without a Bayer pattern.
        const uint32_t code = zv::ImageBufferFormatToPixelFormat(kPFNC, format, -1);
        // 19 is a gap in the numbering and must give no code. It is skipped afterwards, as there
        // is no format to come back to.
        if (value == 19) {
            EXPECT_EQ(code, 0u);
            continue;
        }
        // Ends the test at the first format without a code. Going on would pass 0 to the reverse
        // mapping, which answers ibpfRaw, and the comparison below would then report a misleading
        // second failure.
        ASSERT_NE(code, 0u) << value;
        // For example, ibpfBGR888Packed gives 0x02180014, the code of RGB8, which maps back to
        // ibpfBGR888Packed. If only one direction exchanged the colour order, the result would be
        // ibpfRGB888Packed and the test would fail.
        const zv::TImageBufferPixelFormat back = zv::PixelFormatToImageBufferFormat(kPFNC, code);
        // These four formats have to borrow a code that does not describe them fully.
        // ibpfRGBx888Planar gets 0x02180021, the code of RGB8_Planar, and ibpfYUV444Planar gets
        // 0x01080001, the code of Mono8, from which the original format cannot be told.
        const bool lossy = format == zv::ibpfRGBx888Planar || format == zv::ibpfYUV444Planar ||
                           format == zv::ibpfYUV422Planar || format == zv::ibpfYUV444_10Packed;
        // Lossy formats are exempt from the comparison but not from the check for a non-zero code
        // above. Nor does the test demand that they come back as something else.
        if (!lossy) {
            EXPECT_EQ(back, format) << value;
        }
    }
}

// One text with its parity, where -1 stands for a text that names no pattern.
struct BayerParityCase
{
    const char* name;
    const char* text;
    int32_t parity;
};

class BayerParityFromString : public ::testing::TestWithParam<BayerParityCase>
{
};

// Here the parity comes from a text alone, with neither a namespace nor a code.
TEST_P(BayerParityFromString, NamesTheParity)
{
    EXPECT_EQ(zv::BayerParityFromString(GetParam().text), GetParam().parity);
}

// The numbers must agree with those GetBayerParity returns and ImageBufferFormatToPixelFormat
// accepts, since a parity read from a text may be handed on to the latter. The whole text has to
// match: BayerGR8 gives -1 although it starts with a valid pattern, so a full format name needs
// PixelFormatFromString followed by GetBayerParity instead. Lower case and an empty text give -1
// too.
INSTANTIATE_TEST_SUITE_P(Cases, BayerParityFromString,
                         ::testing::Values(BayerParityCase{"GR", "BayerGR", 0}, BayerParityCase{"RG", "BayerRG", 1},
                                           BayerParityCase{"BG", "BayerBG", 2}, BayerParityCase{"GB", "BayerGB", 3},
                                           BayerParityCase{"WithDepth", "BayerGR8", -1},
                                           BayerParityCase{"LowerCase", "bayergr", -1},
                                           BayerParityCase{"Empty", "", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
