/*
 * Translates between pixel format names, 32-bit PFNC codes and the image buffer formats of the
 * driver framework, and answers questions about a code's class, support and Bayer parity. One
 * table of rows holds the properties of each code; two sorted arrays built from it at compile time
 * serve the searches by code and by name. A separate table leads back from an image buffer format
 * to a name, which is then resolved to a code by the same name search. Apart from
 * BayerParityFromString, the public functions first check the namespace and give their fallback
 * value for an unknown one. All tables are constant, so calls need no order and no locking.
 */
#include "gentlcommon/pixelFormatHelpers.h"

#include "driverframework/CImageLayout2D.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>
#include <utility>

namespace zv {

namespace {

// The two namespaces accepted here. Both are served from the same tables, so a code or name gives
// the same result whichever of the two the caller passes.
constexpr int32_t kNamespaceGEV = 1;
constexpr int32_t kNamespacePFNC32Bit = 4;
// Lies outside the valid parities 0 to 3, so a parity obtained from GetBayerParity can be handed
// to ImageBufferFormatToPixelFormat unchanged: -1 there selects the plain name instead of a Bayer
// one.
constexpr int32_t kNoParity = -1;

// Each value is a separate bit so that a row can combine its class with kSupported. The underlying
// type is fixed to uint32_t, so the combined value fits PixelFormatRow::flags without a cast. A
// row carries at most one class bit, and some carry none. Support is independent of class: Mono1p
// has kMono but not kSupported, while Data8 has kSupported and no class at all.
enum PixelFormatFlags : uint32_t
{
    kBayer = 0x1,
    kMono = 0x2,
    kRGB = 0x4,
    kYUV = 0x8,
    kSupported = 0x10
};

// One PFNC format. The code itself has a structure that formatByBitsPerPixel relies on: the top
// byte is 0x01 for single-component and 0x02 for multi-component formats, the next byte is the
// number of bits a pixel occupies, and the low 16 bits identify the format. For example 0x02180014
// (RGB8) is multi-component with 0x18 = 24 bits per pixel.
struct PixelFormatRow
{
    const char* name;
    uint32_t code;
    uint32_t flags;
    // The image buffer format is filled in for unsupported rows too, often as ibpfRaw but not
    // always: Mono10p gives ibpfMono10 without having kSupported. A format other than ibpfRaw is
    // therefore no sign of support.
    TImageBufferPixelFormat format;
    // One of the bmp constants in the Bayer rows and kNoParity in all others. The image buffer
    // format of a Bayer row is a plain mono or raw one, so the colour pattern is found only here.
    int32_t parity;
};

// Every PFNC name with its code, classes, support, image buffer format and Bayer parity.
constexpr PixelFormatRow kPixelFormats[] = {
    {"Mono8", 0x01080001, kMono | kSupported, ibpfMono8, kNoParity},
    {"Mono1p", 0x01010037, kMono, ibpfRaw, kNoParity},
    {"Mono2p", 0x01020038, kMono, ibpfRaw, kNoParity},
    {"Mono4p", 0x01040039, kMono, ibpfRaw, kNoParity},
    {"Mono8s", 0x01080002, kMono | kSupported, ibpfMono8, kNoParity},
    {"Mono10", 0x01100003, kMono | kSupported, ibpfMono10, kNoParity},
    {"Mono10p", 0x010A0046, kMono, ibpfMono10, kNoParity},
    {"Mono12", 0x01100005, kMono | kSupported, ibpfMono12, kNoParity},
    {"Mono12p", 0x010C0047, kMono | kSupported, ibpfMono12Packed_V1, kNoParity},
    {"Mono14", 0x01100025, kMono | kSupported, ibpfMono14, kNoParity},
    {"Mono14p", 0x010E0104, kMono, ibpfMono14, kNoParity},
    {"Mono16", 0x01100007, kMono | kSupported, ibpfMono16, kNoParity},
    {"Mono32", 0x01200111, kMono, ibpfMono32, kNoParity},
    {"BayerBG4p", 0x01040110, kBayer, ibpfRaw, bmpBG},
    {"BayerBG8", 0x0108000B, kBayer | kSupported, ibpfMono8, bmpBG},
    {"BayerBG10", 0x0110000F, kBayer | kSupported, ibpfMono10, bmpBG},
    {"BayerBG10p", 0x010A0052, kBayer, ibpfMono10, bmpBG},
    {"BayerBG12", 0x01100013, kBayer | kSupported, ibpfMono12, bmpBG},
    {"BayerBG12p", 0x010C0053, kBayer | kSupported, ibpfMono12Packed_V1, bmpBG},
    {"BayerBG14", 0x0110010C, kBayer | kSupported, ibpfMono14, bmpBG},
    {"BayerBG14p", 0x010E0108, kBayer, ibpfMono14, bmpBG},
    {"BayerBG16", 0x01100031, kBayer | kSupported, ibpfMono16, bmpBG},
    {"BayerGB4p", 0x0104010F, kBayer, ibpfRaw, bmpGB},
    {"BayerGB8", 0x0108000A, kBayer | kSupported, ibpfMono8, bmpGB},
    {"BayerGB10", 0x0110000E, kBayer | kSupported, ibpfMono10, bmpGB},
    {"BayerGB10p", 0x010A0054, kBayer, ibpfMono10, bmpGB},
    {"BayerGB12", 0x01100012, kBayer | kSupported, ibpfMono12, bmpGB},
    {"BayerGB12p", 0x010C0055, kBayer | kSupported, ibpfMono12Packed_V1, bmpGB},
    {"BayerGB14", 0x0110010B, kBayer | kSupported, ibpfMono14, bmpGB},
    {"BayerGB14p", 0x010E0107, kBayer, ibpfMono14, bmpGB},
    {"BayerGB16", 0x01100030, kBayer | kSupported, ibpfMono16, bmpGB},
    {"BayerGR4p", 0x0104010D, kBayer, ibpfRaw, bmpGR},
    {"BayerGR8", 0x01080008, kBayer | kSupported, ibpfMono8, bmpGR},
    {"BayerGR10", 0x0110000C, kBayer | kSupported, ibpfMono10, bmpGR},
    {"BayerGR10p", 0x010A0056, kBayer, ibpfMono10, bmpGR},
    {"BayerGR12", 0x01100010, kBayer | kSupported, ibpfMono12, bmpGR},
    {"BayerGR12p", 0x010C0057, kBayer | kSupported, ibpfMono12Packed_V1, bmpGR},
    {"BayerGR14", 0x01100109, kBayer | kSupported, ibpfMono14, bmpGR},
    {"BayerGR14p", 0x010E0105, kBayer, ibpfMono14, bmpGR},
    {"BayerGR16", 0x0110002E, kBayer | kSupported, ibpfMono16, bmpGR},
    {"BayerRG4p", 0x0104010E, kBayer, ibpfRaw, bmpRG},
    {"BayerRG8", 0x01080009, kBayer | kSupported, ibpfMono8, bmpRG},
    {"BayerRG10", 0x0110000D, kBayer | kSupported, ibpfMono10, bmpRG},
    {"BayerRG10p", 0x010A0058, kBayer, ibpfMono10, bmpRG},
    {"BayerRG12", 0x01100011, kBayer | kSupported, ibpfMono12, bmpRG},
    {"BayerRG12p", 0x010C0059, kBayer | kSupported, ibpfMono12Packed_V1, bmpRG},
    {"BayerRG14", 0x0110010A, kBayer | kSupported, ibpfMono14, bmpRG},
    {"BayerRG14p", 0x010E0106, kBayer, ibpfMono14, bmpRG},
    {"BayerRG16", 0x0110002F, kBayer | kSupported, ibpfMono16, bmpRG},
    {"RGBa8", 0x02200016, kRGB, ibpfRGBx888Packed, kNoParity},
    {"RGBa10", 0x0240005F, kRGB, ibpfRaw, kNoParity},
    {"RGBa10p", 0x02280060, kRGB, ibpfRaw, kNoParity},
    {"RGBa12", 0x02400061, kRGB, ibpfRaw, kNoParity},
    {"RGBa12p", 0x02300062, kRGB, ibpfRGB161616Packed, kNoParity},
    {"RGBa14", 0x02400063, kRGB, ibpfRaw, kNoParity},
    {"RGBa16", 0x02400064, kRGB, ibpfRaw, kNoParity},
    {"RGB8", 0x02180014, kRGB | kSupported, ibpfBGR888Packed, kNoParity},
    {"RGB8_Planar", 0x02180021, kRGB | kSupported, ibpfRGB888Planar, kNoParity},
    {"RGB10", 0x02300018, kRGB, ibpfRGB161616Packed, kNoParity},
    {"RGB10_Planar", 0x02300022, kRGB, ibpfRGB161616Packed, kNoParity},
    {"RGB10p", 0x021E005C, kRGB, ibpfRaw, kNoParity},
    {"RGB10p32", 0x0220001D, kRGB | kSupported, ibpfBGR101010Packed_V2, kNoParity},
    {"RGB12", 0x0230001A, kRGB, ibpfRGB121212Packed, kNoParity},
    {"RGB12_Planar", 0x02300023, kRGB, ibpfRGB161616Packed, kNoParity},
    {"RGB12p", 0x0224005D, kRGB, ibpfRaw, kNoParity},
    {"RGB14", 0x0230005E, kRGB, ibpfRGB161616Packed, kNoParity},
    {"RGB16", 0x02300033, kRGB, ibpfRGB161616Packed, kNoParity},
    {"RGB16_Planar", 0x02300024, kRGB, ibpfRGB161616Packed, kNoParity},
    {"RGB565p", 0x02100035, kRGB, ibpfRaw, kNoParity},
    {"BGRa8", 0x02200017, kRGB | kSupported, ibpfRGBx888Packed, kNoParity},
    {"BGRa10", 0x0240004C, kRGB, ibpfRaw, kNoParity},
    {"BGRa10p", 0x0228004D, kRGB, ibpfRaw, kNoParity},
    {"BGRa12", 0x0240004E, kRGB, ibpfRaw, kNoParity},
    {"BGRa12p", 0x0230004F, kRGB, ibpfRGB161616Packed, kNoParity},
    {"BGRa14", 0x02400050, kRGB, ibpfRaw, kNoParity},
    {"BGRa16", 0x02400051, kRGB, ibpfRaw, kNoParity},
    {"BGR8", 0x02180015, kRGB | kSupported, ibpfRGB888Packed, kNoParity},
    {"BGR10", 0x02300019, kRGB | kSupported, ibpfRGB101010Packed, kNoParity},
    {"BGR10p", 0x021E0048, kRGB, ibpfRaw, kNoParity},
    {"BGR12", 0x0230001B, kRGB | kSupported, ibpfRGB121212Packed, kNoParity},
    {"BGR12p", 0x02240049, kRGB, ibpfRaw, kNoParity},
    {"BGR14", 0x0230004A, kRGB | kSupported, ibpfRGB141414Packed, kNoParity},
    {"BGR16", 0x0230004B, kRGB | kSupported, ibpfRGB161616Packed, kNoParity},
    {"BGR565p", 0x02100036, kRGB, ibpfRaw, kNoParity},
    {"R8", 0x010800C9, kMono | kSupported, ibpfMono8, kNoParity},
    {"R10", 0x01100120, kMono | kSupported, ibpfMono16, kNoParity},
    {"R10_Deprecated", 0x010A00CA, kMono | kSupported, ibpfMono10, kNoParity},
    {"R12", 0x01100121, kMono | kSupported, ibpfMono16, kNoParity},
    {"R12_Deprecated", 0x010C00CB, kMono | kSupported, ibpfMono12, kNoParity},
    {"R16", 0x011000CC, kMono | kSupported, ibpfMono16, kNoParity},
    {"G8", 0x010800CD, kMono | kSupported, ibpfMono8, kNoParity},
    {"G10", 0x01100122, kMono | kSupported, ibpfMono16, kNoParity},
    {"G10_Deprecated", 0x010A00CE, kMono | kSupported, ibpfMono10, kNoParity},
    {"G12", 0x01100123, kMono | kSupported, ibpfMono16, kNoParity},
    {"G12_Deprecated", 0x010C00CF, kMono | kSupported, ibpfMono12, kNoParity},
    {"G16", 0x011000D0, kMono | kSupported, ibpfMono16, kNoParity},
    {"B8", 0x010800D1, kMono | kSupported, ibpfMono8, kNoParity},
    {"B10", 0x01100124, kMono | kSupported, ibpfMono16, kNoParity},
    {"B10_Deprecated", 0x010A00D2, kMono | kSupported, ibpfMono10, kNoParity},
    {"B12", 0x01100125, kMono | kSupported, ibpfMono16, kNoParity},
    {"B12_Deprecated", 0x010C00D3, kMono | kSupported, ibpfMono12, kNoParity},
    {"B16", 0x011000D4, kMono | kSupported, ibpfMono16, kNoParity},
    {"Coord3D_ABC8", 0x021800B2, kRGB | kSupported, ibpfRGB888Packed, kNoParity},
    {"Coord3D_ABC8_Planar", 0x021800B3, kRGB, ibpfRGB888Packed, kNoParity},
    {"Coord3D_ABC10p", 0x021E00DB, kRGB, ibpfRaw, kNoParity},
    {"Coord3D_ABC10p_Planar", 0x021E00DC, kRGB, ibpfRaw, kNoParity},
    {"Coord3D_ABC12p", 0x022400DE, kRGB, ibpfRaw, kNoParity},
    {"Coord3D_ABC12p_Planar", 0x022400DF, kRGB, ibpfRaw, kNoParity},
    {"Coord3D_ABC16", 0x023000B9, kRGB | kSupported, ibpfRGB161616Packed, kNoParity},
    {"Coord3D_ABC16_Planar", 0x023000BA, kRGB, ibpfRGB161616Packed, kNoParity},
    {"Coord3D_ABC32f", 0x026000C0, kRGB, ibpfRaw, kNoParity},
    {"Coord3D_ABC32f_Planar", 0x026000C1, kRGB, ibpfRaw, kNoParity},
    {"Coord3D_ABC64f", 0x02C00126, kRGB, ibpfRaw, kNoParity},
    {"Coord3D_ABC64f_Planar", 0x02C00127, kRGB, ibpfRaw, kNoParity},
    {"Coord3D_AC8", 0x021000B4, 0, ibpfMono16, kNoParity},
    {"Coord3D_AC8_Planar", 0x021000B5, 0, ibpfMono16, kNoParity},
    {"Coord3D_AC10p", 0x021400F0, 0, ibpfRaw, kNoParity},
    {"Coord3D_AC10p_Planar", 0x021400F1, 0, ibpfRaw, kNoParity},
    {"Coord3D_AC12p", 0x021800F2, 0, ibpfRaw, kNoParity},
    {"Coord3D_AC12p_Planar", 0x021800F3, 0, ibpfRaw, kNoParity},
    {"Coord3D_AC16", 0x022000BB, 0, ibpfMono32, kNoParity},
    {"Coord3D_AC16_Planar", 0x022000BC, 0, ibpfMono32, kNoParity},
    {"Coord3D_AC32f", 0x024000C2, 0, ibpfRaw, kNoParity},
    {"Coord3D_AC32f_Planar", 0x024000C3, 0, ibpfRaw, kNoParity},
    {"Coord3D_AC64f", 0x02800128, 0, ibpfRaw, kNoParity},
    {"Coord3D_AC64f_Planar", 0x02800129, 0, ibpfRaw, kNoParity},
    {"Coord3D_A8", 0x010800AF, kMono | kSupported, ibpfMono8, kNoParity},
    {"Coord3D_A10p", 0x010A00D5, kMono | kSupported, ibpfMono10, kNoParity},
    {"Coord3D_A12p", 0x010C00D8, kMono | kSupported, ibpfMono12Packed_V1, kNoParity},
    {"Coord3D_A16", 0x011000B6, kMono | kSupported, ibpfMono16, kNoParity},
    {"Coord3D_A32f", 0x012000BD, kMono | kSupported, ibpfMono32, kNoParity},
    {"Coord3D_A64f", 0x0140012A, 0, ibpfRaw, kNoParity},
    {"Coord3D_B8", 0x010800B0, kMono | kSupported, ibpfMono8, kNoParity},
    {"Coord3D_B10p", 0x010A00D6, kMono | kSupported, ibpfMono10, kNoParity},
    {"Coord3D_B12p", 0x010C00D9, kMono | kSupported, ibpfMono12Packed_V1, kNoParity},
    {"Coord3D_B16", 0x011000B7, kMono | kSupported, ibpfMono16, kNoParity},
    {"Coord3D_B32f", 0x012000BE, kMono | kSupported, ibpfMono32, kNoParity},
    {"Coord3D_B64f", 0x0140012B, 0, ibpfRaw, kNoParity},
    {"Coord3D_C8", 0x010800B1, kMono | kSupported, ibpfMono8, kNoParity},
    {"Coord3D_C10p", 0x010A00D7, kMono | kSupported, ibpfMono10, kNoParity},
    {"Coord3D_C12p", 0x010C00DA, kMono | kSupported, ibpfMono12Packed_V1, kNoParity},
    {"Coord3D_C16", 0x011000B8, kMono | kSupported, ibpfMono16, kNoParity},
    {"Coord3D_C32f", 0x012000BF, kMono | kSupported, ibpfMono32, kNoParity},
    {"Coord3D_C64f", 0x0140012C, 0, ibpfRaw, kNoParity},
    {"Confidence1", 0x010800C4, kMono | kSupported, ibpfMono8, kNoParity},
    {"Confidence1p", 0x010100C5, kMono, ibpfRaw, kNoParity},
    {"Confidence8", 0x010800C6, kMono | kSupported, ibpfMono8, kNoParity},
    {"Confidence16", 0x011000C7, kMono | kSupported, ibpfMono16, kNoParity},
    {"Confidence32f", 0x012000C8, kMono, ibpfMono32, kNoParity},
    {"BiColorBGRG8", 0x021000A6, kRGB, ibpfRaw, kNoParity},
    {"BiColorBGRG10", 0x022000A9, kRGB, ibpfRGBx888Packed, kNoParity},
    {"BiColorBGRG10p", 0x021400AA, kRGB, ibpfRaw, kNoParity},
    {"BiColorBGRG12", 0x022000AD, kRGB, ibpfRGBx888Packed, kNoParity},
    {"BiColorBGRG12p", 0x021800AE, kRGB, ibpfRGB888Packed, kNoParity},
    {"BiColorRGBG8", 0x021000A5, kRGB, ibpfRaw, kNoParity},
    {"BiColorRGBG10", 0x022000A7, kRGB, ibpfRGBx888Packed, kNoParity},
    {"BiColorRGBG10p", 0x021400A8, kRGB, ibpfRaw, kNoParity},
    {"BiColorRGBG12", 0x022000AB, kRGB, ibpfRGBx888Packed, kNoParity},
    {"BiColorRGBG12p", 0x021800AC, kRGB, ibpfRGB888Packed, kNoParity},
    {"Data8", 0x01080116, kSupported, ibpfRaw, kNoParity},
    {"Data8s", 0x01080117, 0, ibpfMono8, kNoParity},
    {"Data16", 0x01100118, kSupported, ibpfMono16, kNoParity},
    {"Data16s", 0x01100119, 0, ibpfMono16, kNoParity},
    {"Data32", 0x0120011A, kSupported, ibpfMono32, kNoParity},
    {"Data32f", 0x0120011C, 0, ibpfMono32, kNoParity},
    {"Data32s", 0x0120011B, kSupported, ibpfMono32, kNoParity},
    {"Data64", 0x0140011D, 0, ibpfRaw, kNoParity},
    {"Data64f", 0x0140011F, 0, ibpfRaw, kNoParity},
    {"Data64s", 0x0140011E, 0, ibpfRaw, kNoParity},
    {"SCF1WBWG8", 0x01080067, 0, ibpfMono8, kNoParity},
    {"SCF1WBWG10", 0x01100068, 0, ibpfMono16, kNoParity},
    {"SCF1WBWG10p", 0x010A0069, 0, ibpfMono10, kNoParity},
    {"SCF1WBWG12", 0x0110006A, 0, ibpfMono16, kNoParity},
    {"SCF1WBWG12p", 0x010C006B, 0, ibpfMono12, kNoParity},
    {"SCF1WBWG14", 0x0110006C, 0, ibpfMono16, kNoParity},
    {"SCF1WBWG16", 0x0110006D, 0, ibpfMono16, kNoParity},
    {"SCF1WGWB8", 0x0108006E, 0, ibpfMono8, kNoParity},
    {"SCF1WGWB10", 0x0110006F, 0, ibpfMono16, kNoParity},
    {"SCF1WGWB10p", 0x010A0070, 0, ibpfMono10, kNoParity},
    {"SCF1WGWB12", 0x01100071, 0, ibpfMono16, kNoParity},
    {"SCF1WGWB12p", 0x010C0072, 0, ibpfMono12, kNoParity},
    {"SCF1WGWB14", 0x01100073, 0, ibpfMono16, kNoParity},
    {"SCF1WGWB16", 0x01100074, 0, ibpfMono16, kNoParity},
    {"SCF1WGWR8", 0x01080075, 0, ibpfMono8, kNoParity},
    {"SCF1WGWR10", 0x01100076, 0, ibpfMono16, kNoParity},
    {"SCF1WGWR10p", 0x010A0077, 0, ibpfMono10, kNoParity},
    {"SCF1WGWR12", 0x01100078, 0, ibpfMono16, kNoParity},
    {"SCF1WGWR12p", 0x010C0079, 0, ibpfMono12, kNoParity},
    {"SCF1WGWR14", 0x0110007A, 0, ibpfMono16, kNoParity},
    {"SCF1WGWR16", 0x0110007B, 0, ibpfMono16, kNoParity},
    {"SCF1WRWG8", 0x0108007C, 0, ibpfMono8, kNoParity},
    {"SCF1WRWG10", 0x0110007D, 0, ibpfMono16, kNoParity},
    {"SCF1WRWG10p", 0x010A007E, 0, ibpfMono10, kNoParity},
    {"SCF1WRWG12", 0x0110007F, 0, ibpfMono16, kNoParity},
    {"SCF1WRWG12p", 0x010C0080, 0, ibpfMono12, kNoParity},
    {"SCF1WRWG14", 0x01100081, 0, ibpfMono16, kNoParity},
    {"SCF1WRWG16", 0x01100082, 0, ibpfMono16, kNoParity},
    {"YCbCr8", 0x0218005B, kYUV | kSupported, ibpfYUV444Packed, kNoParity},
    {"YCbCr8_CbYCr", 0x0218003A, kYUV, ibpfRaw, kNoParity},
    {"YCbCr10_CbYCr", 0x02300083, kYUV, ibpfRaw, kNoParity},
    {"YCbCr10p_CbYCr", 0x021E0084, kYUV, ibpfRaw, kNoParity},
    {"YCbCr12_CbYCr", 0x02300085, kYUV, ibpfRaw, kNoParity},
    {"YCbCr12p_CbYCr", 0x02240086, kYUV, ibpfRaw, kNoParity},
    {"YCbCr411_8", 0x020C005A, kYUV, ibpfYUV411_UYYVYY_Packed, kNoParity},
    {"YCbCr411_8_CbYYCrYY", 0x020C003C, kYUV | kSupported, ibpfYUV411_UYYVYY_Packed, kNoParity},
    {"YCbCr420_8_YY_CbCr_Semiplanar", 0x020C0112, kYUV, ibpfMono12, kNoParity},
    {"YCbCr420_8_YY_CrCb_Semiplanar", 0x020C0114, kYUV, ibpfMono12, kNoParity},
    {"YCbCr422_8", 0x0210003B, kYUV | kSupported, ibpfYUV422Packed, kNoParity},
    {"YCbCr422_8_CbYCrY", 0x02100043, kYUV, ibpfMono16, kNoParity},
    {"YCbCr422_8_YY_CbCr_Semiplanar", 0x02100113, kYUV, ibpfMono16, kNoParity},
    {"YCbCr422_8_YY_CrCb_Semiplanar", 0x02100115, kYUV, ibpfMono16, kNoParity},
    {"YCbCr422_10", 0x02200065, kYUV | kSupported, ibpfYUV422_10Packed, kNoParity},
    {"YCbCr422_10_CbYCrY", 0x02200099, kYUV | kSupported, ibpfYUV422_UYVY_10Packed, kNoParity},
    {"YCbCr422_10p", 0x02140087, kYUV, ibpfRaw, kNoParity},
    {"YCbCr422_10p_CbYCrY", 0x0214009A, kYUV, ibpfRaw, kNoParity},
    {"YCbCr422_12", 0x02200066, kYUV, ibpfMono32, kNoParity},
    {"YCbCr422_12_CbYCrY", 0x0220009B, kYUV, ibpfMono32, kNoParity},
    {"YCbCr422_12p", 0x02180088, kYUV, ibpfRaw, kNoParity},
    {"YCbCr422_12p_CbYCrY", 0x0218009C, kYUV, ibpfRaw, kNoParity},
    {"YCbCr601_8_CbYCr", 0x0218003D, kYUV, ibpfRaw, kNoParity},
    {"YCbCr601_10_CbYCr", 0x02300089, kYUV | kSupported, ibpfYUV444_UYV_10Packed, kNoParity},
    {"YCbCr601_10p_CbYCr", 0x021E008A, kYUV, ibpfRaw, kNoParity},
    {"YCbCr601_12_CbYCr", 0x0230008B, kYUV, ibpfRaw, kNoParity},
    {"YCbCr601_12p_CbYCr", 0x0224008C, kYUV, ibpfRaw, kNoParity},
    {"YCbCr601_411_8_CbYYCrYY", 0x020C003F, kYUV | kSupported, ibpfYUV411_UYYVYY_Packed, kNoParity},
    {"YCbCr601_422_8", 0x0210003E, kYUV | kSupported, ibpfYUV422Packed, kNoParity},
    {"YCbCr601_422_8_CbYCrY", 0x02100044, kYUV | kSupported, ibpfYUV422_UYVYPacked, kNoParity},
    {"YCbCr601_422_10", 0x0220008D, kYUV, ibpfMono32, kNoParity},
    {"YCbCr601_422_10_CbYCrY", 0x0220009D, kYUV, ibpfMono32, kNoParity},
    {"YCbCr601_422_10p", 0x0214008E, kYUV, ibpfRaw, kNoParity},
    {"YCbCr601_422_10p_CbYCrY", 0x0214009E, kYUV, ibpfRaw, kNoParity},
    {"YCbCr601_422_12", 0x0220008F, kYUV, ibpfMono32, kNoParity},
    {"YCbCr601_422_12_CbYCrY", 0x0220009F, kYUV, ibpfMono32, kNoParity},
    {"YCbCr601_422_12p", 0x02180090, kYUV, ibpfRaw, kNoParity},
    {"YCbCr601_422_12p_CbYCrY", 0x021800A0, kYUV, ibpfRaw, kNoParity},
    {"YCbCr709_8_CbYCr", 0x02180040, kYUV, ibpfRaw, kNoParity},
    {"YCbCr709_10_CbYCr", 0x02300091, kYUV, ibpfRaw, kNoParity},
    {"YCbCr709_10p_CbYCr", 0x021E0092, kYUV, ibpfRaw, kNoParity},
    {"YCbCr709_12_CbYCr", 0x02300093, kYUV, ibpfRaw, kNoParity},
    {"YCbCr709_12p_CbYCr", 0x02240094, kYUV, ibpfRaw, kNoParity},
    {"YCbCr709_411_8_CbYYCrYY", 0x020C0042, kYUV | kSupported, ibpfYUV411_UYYVYY_Packed, kNoParity},
    {"YCbCr709_422_8", 0x02100041, kYUV | kSupported, ibpfYUV422Packed, kNoParity},
    {"YCbCr709_422_8_CbYCrY", 0x02100045, kYUV | kSupported, ibpfYUV422_UYVYPacked, kNoParity},
    {"YCbCr709_422_10", 0x02200095, kYUV, ibpfMono32, kNoParity},
    {"YCbCr709_422_10_CbYCrY", 0x022000A1, kYUV, ibpfMono32, kNoParity},
    {"YCbCr709_422_10p", 0x02140096, kYUV, ibpfRaw, kNoParity},
    {"YCbCr709_422_10p_CbYCrY", 0x021400A2, kYUV, ibpfRaw, kNoParity},
    {"YCbCr709_422_12", 0x02200097, kYUV, ibpfMono32, kNoParity},
    {"YCbCr709_422_12_CbYCrY", 0x022000A3, kYUV, ibpfMono32, kNoParity},
    {"YCbCr709_422_12p", 0x02180098, kYUV, ibpfRaw, kNoParity},
    {"YCbCr709_422_12p_CbYCrY", 0x021800A4, kYUV, ibpfRaw, kNoParity},
    {"YCbCr2020_8_CbYCr", 0x021800F4, kYUV, ibpfRaw, kNoParity},
    {"YCbCr2020_10_CbYCr", 0x023000F5, kYUV, ibpfRaw, kNoParity},
    {"YCbCr2020_10p_CbYCr", 0x021E00F6, kYUV, ibpfRaw, kNoParity},
    {"YCbCr2020_12_CbYCr", 0x023000F7, kYUV, ibpfRaw, kNoParity},
    {"YCbCr2020_12p_CbYCr", 0x022400F8, kYUV, ibpfRaw, kNoParity},
    {"YCbCr2020_411_8_CbYYCrYY", 0x020C00F9, kYUV | kSupported, ibpfYUV411_UYYVYY_Packed, kNoParity},
    {"YCbCr2020_422_8", 0x021000FA, kYUV | kSupported, ibpfYUV422Packed, kNoParity},
    {"YCbCr2020_422_8_CbYCrY", 0x021000FB, kYUV | kSupported, ibpfYUV422_UYVYPacked, kNoParity},
    {"YCbCr2020_422_10", 0x022000FC, kYUV, ibpfMono32, kNoParity},
    {"YCbCr2020_422_10_CbYCrY", 0x022000FD, kYUV, ibpfMono32, kNoParity},
    {"YCbCr2020_422_10p", 0x021400FE, kYUV, ibpfRaw, kNoParity},
    {"YCbCr2020_422_10p_CbYCrY", 0x021400FF, kYUV, ibpfRaw, kNoParity},
    {"YCbCr2020_422_12", 0x02200100, kYUV, ibpfMono32, kNoParity},
    {"YCbCr2020_422_12_CbYCrY", 0x02200101, kYUV, ibpfMono32, kNoParity},
    {"YCbCr2020_422_12p", 0x02180102, kYUV, ibpfRaw, kNoParity},
    {"YCbCr2020_422_12p_CbYCrY", 0x02180103, kYUV, ibpfRaw, kNoParity},
    {"YUV8_UYV", 0x02180020, kYUV | kSupported, ibpfYUV444_UYVPacked, kNoParity},
    {"YUV411_8_UYYVYY", 0x020C001E, kYUV | kSupported, ibpfYUV411_UYYVYY_Packed, kNoParity},
    {"YUV422_8", 0x02100032, kYUV | kSupported, ibpfYUV422Packed, kNoParity},
    {"YUV422_8_UYVY", 0x0210001F, kYUV | kSupported, ibpfYUV422_UYVYPacked, kNoParity},
    {"Mono10Packed", 0x010C0004, kMono, ibpfMono12, kNoParity},
    {"Mono12Packed", 0x010C0006, kMono | kSupported, ibpfMono12Packed_V2, kNoParity},
    {"BayerBG10Packed", 0x010C0029, kBayer, ibpfMono12, bmpBG},
    {"BayerBG12Packed", 0x010C002D, kBayer | kSupported, ibpfMono12Packed_V2, bmpBG},
    {"BayerGB10Packed", 0x010C0028, kBayer, ibpfMono12, bmpGB},
    {"BayerGB12Packed", 0x010C002C, kBayer | kSupported, ibpfMono12Packed_V2, bmpGB},
    {"BayerGR10Packed", 0x010C0026, kBayer, ibpfMono12, bmpGR},
    {"BayerGR12Packed", 0x010C002A, kBayer | kSupported, ibpfMono12Packed_V2, bmpGR},
    {"BayerRG10Packed", 0x010C0027, kBayer, ibpfMono12, bmpRG},
    {"BayerRG12Packed", 0x010C002B, kBayer | kSupported, ibpfMono12Packed_V2, bmpRG},
    {"RGB10V1Packed", 0x0220001C, kRGB, ibpfRGBx888Packed, kNoParity},
    {"RGB12V1Packed", 0x02240034, kRGB, ibpfRaw, kNoParity},
};

// Holds just a name and a code. A legacy name takes part in the name search alone; once it is
// turned into a code, everything else comes from the row with that code, so a code used here must
// also have a row in kPixelFormats.
struct LegacyName
{
    const char* name;
    uint32_t code;
};

// The older GigE Vision names; each is another name of a PFNC code, whose row holds its properties.
constexpr LegacyName kLegacyNames[] = {
    {"RGB8Packed", 0x02180014},         {"BGR8Packed", 0x02180015},    {"RGB8Planar", 0x02180021},
    {"BGRA8Packed", 0x02200017},        {"BGR10V2Packed", 0x0220001D}, {"RGB10V2Packed", 0x0220001D},
    {"RGB10Planar", 0x02300022},        {"RGB12Packed", 0x0230001A},   {"BGR12Packed", 0x0230001B},
    {"RGB12Planar", 0x02300023},        {"RGB16Planar", 0x02300024},   {"YUV422_YUYVPacked", 0x02100032},
    {"YUV422_YUYV_Packed", 0x02100032}, {"YUV422Packed", 0x0210001F},  {"YUV444Packed", 0x02180020},
};

// The gate in front of the public look-ups that take a namespace. Without it, a code from some
// other namespace that happens to equal a PFNC code would be given that format's properties.
bool isKnownNamespace(int32_t pixelFormatNamespace)
{
    return pixelFormatNamespace == kNamespaceGEV || pixelFormatNamespace == kNamespacePFNC32Bit;
}

// The look-ups below are sorted at compile time: tables without a destructor, which a driver's thread can still read
// while the process exits. Where a code or name appears twice, its first row counts.
struct NamedCode
{
    // Views the string literal in the source table, which lives as long as the program, so no text
    // is copied.
    std::string_view name;
    uint32_t code;
    // Position in the joined list, PFNC rows first and legacy names after them. It serves only to
    // break ties between equal names, so a PFNC name wins over an identical legacy name.
    size_t order;
};

// Must equal the number of entries filled in below. Too small a value would make the initializer
// write past the array, which fails to compile; too large a value would leave empty names that
// sort to the front.
constexpr size_t kNamedCodeCount = std::size(kPixelFormats) + std::size(kLegacyNames);

// Holds pointers, so sorting leaves kPixelFormats in its written order and the rows are not
// duplicated. New rows can therefore be added to that table at any place, as the order needed by
// the binary search in findRow is produced here.
constexpr std::array<const PixelFormatRow*, std::size(kPixelFormats)> kRowsByCode = [] {
    std::array<const PixelFormatRow*, std::size(kPixelFormats)> rows{};
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = &kPixelFormats[i];
    std::sort(rows.begin(), rows.end(), [](const PixelFormatRow* pA, const PixelFormatRow* pB) {
        // std::sort does not keep equal elements in order, so equal codes are ordered by address.
        // Both pointers point into the same array, where a lower address means an earlier row;
        // lower_bound then lands on the first one.
        return pA->code != pB->code ? pA->code < pB->code : pA < pB;
    });
    return rows;
}();

// Joins the names of both tables into one sorted array, so a single search covers the current and
// the older names. The index i runs on from the first loop into the second and serves both as the
// slot to fill and as the order value.
constexpr std::array<NamedCode, kNamedCodeCount> kCodesByName = [] {
    std::array<NamedCode, kNamedCodeCount> codes{};
    size_t i = 0;
    for (const PixelFormatRow& row : kPixelFormats) {
        codes[i] = {row.name, row.code, i};
        ++i;
    }
    for (const LegacyName& legacy : kLegacyNames) {
        codes[i] = {legacy.name, legacy.code, i};
        ++i;
    }
    std::sort(codes.begin(), codes.end(), [](const NamedCode& a, const NamedCode& b) {
        // Compares names character by character, the same ordering that codeOfName searches with;
        // the two must stay alike or the binary search misses entries. The order value decides
        // between equal names, as std::sort alone would leave their sequence open.
        return a.name != b.name ? a.name < b.name : a.order < b.order;
    });
    return codes;
}();

// Binary search for the first row whose code is not below the wanted one, followed by a test for
// equality, because lower_bound also stops at the next larger code when there is no match. Returns
// nullptr for an unknown code. The code stays 64 bits wide throughout: 0x101080001 is not cut down
// to 0x01080001 and so does not pass for Mono8.
const PixelFormatRow* findRow(uint64_t code)
{
    const auto found = std::lower_bound(kRowsByCode.begin(), kRowsByCode.end(), code,
                                        [](const PixelFormatRow* pRow, uint64_t wanted) { return pRow->code < wanted; });
    return found != kRowsByCode.end() && (*found)->code == code ? *found : nullptr;
}

// Finds exact, case-sensitive matches only: "Mono8" gives 0x01080001, while "mono8" or "Mono" give
// kUnknownPixelFormat. The equality test is needed because lower_bound returns the next larger
// name when the wanted one is absent.
uint32_t codeOfName(std::string_view name)
{
    const auto found = std::lower_bound(kCodesByName.begin(), kCodesByName.end(), name,
                                        [](const NamedCode& entry, std::string_view wanted) { return entry.name < wanted; });
    return found != kCodesByName.end() && found->name == name ? found->code : kUnknownPixelFormat;
}

// Shared by the five yes-or-no questions below. False can mean an unknown namespace, an unknown
// code or a known code without the flag, and the caller cannot tell these apart. With several bits
// in flag, one match would be enough.
bool hasFlag(int32_t pixelFormatNamespace, uint64_t code, uint32_t flag)
{
    if (!isKnownNamespace(pixelFormatNamespace))
        return false;
    const PixelFormatRow* pRow = findRow(code);
    return pRow != nullptr && (pRow->flags & flag) != 0;
}

// Fallback for codes without a row: derives a format from the size and class stored in the code. A
// code of 0x02180099 has class 0x02 and 0x18 = 24 bits per pixel and becomes ibpfRGB888Packed;
// 0x010A1234 has 10 bits and becomes ibpfMono10. The size is the space a pixel takes, not its
// significant bits, so an unlisted format with 10 bits stored in 16 comes out as ibpfMono16. Sizes
// without a case give ibpfRaw.
TImageBufferPixelFormat formatByBitsPerPixel(uint64_t code)
{
    // The shifts below look only at the low 32 bits. Without this test, 0x101080000 would be read
    // as an 8-bit format although it is no valid 32-bit code.
    if (code > 0xFFFFFFFFu)
        return ibpfRaw;
    constexpr uint64_t kColourClass = 0x02;
    const uint64_t bitsPerPixel = (code >> 16) & 0xFF;
    // Only a top byte of exactly 0x02 takes the colour sizes. Any other value goes on to the
    // single-component switch, where 32 bits mean ibpfMono32 instead of ibpfRGBx888Packed.
    if (((code >> 24) & 0xFF) == kColourClass) {
        switch (bitsPerPixel) {
        case 24:
            return ibpfRGB888Packed;
        case 32:
            return ibpfRGBx888Packed;
        case 48:
            return ibpfRGB161616Packed;
        default:
            return ibpfRaw;
        }
    }
    switch (bitsPerPixel) {
    case 8:
        return ibpfMono8;
    case 10:
        return ibpfMono10;
    case 12:
        return ibpfMono12;
    case 14:
        return ibpfMono14;
    case 16:
        return ibpfMono16;
    case 32:
        return ibpfMono32;
    default:
        return ibpfRaw;
    }
}

// The names an image buffer format maps back to: its own, then the Bayer variants by parity 0 to 3 (for the
// formats that have them).
struct FormatNames
{
    TImageBufferPixelFormat format;
    // Used when there are no Bayer names or the parity is outside 0 to 3. It must be a name that
    // codeOfName can find.
    const char* name;
    // The index is the parity itself, so the sequence GR, RG, BG, GB must not be changed. Either
    // all four entries are set or none: ImageBufferFormatToPixelFormat tests just the first one,
    // and {} leaves all four null.
    std::array<const char*, 4> bayerNames;
};

// The way back is not a full inverse of kPixelFormats, because many codes share one image buffer
// format and a single name has to stand for them. Mono8s becomes ibpfMono8 and returns as Mono8;
// RGBa8 becomes ibpfRGBx888Packed and returns as BGRa8. The RGB and BGR names cross over in both
// tables: RGB8 belongs to ibpfBGR888Packed and BGR8 to ibpfRGB888Packed, so a change to one table
// has to be matched in the other. Three planar or 10-bit YUV formats have Mono8 as their name.
constexpr FormatNames kFormatNames[] = {
    {ibpfRaw, "Data8", {}},
    {ibpfMono8, "Mono8", {"BayerGR8", "BayerRG8", "BayerBG8", "BayerGB8"}},
    {ibpfMono16, "Mono16", {"BayerGR16", "BayerRG16", "BayerBG16", "BayerGB16"}},
    {ibpfRGBx888Packed, "BGRa8", {}},
    {ibpfYUV422Packed, "YCbCr422_8", {}},
    {ibpfRGBx888Planar, "RGB8_Planar", {}},
    {ibpfMono10, "Mono10", {"BayerGR10", "BayerRG10", "BayerBG10", "BayerGB10"}},
    {ibpfMono12, "Mono12", {"BayerGR12", "BayerRG12", "BayerBG12", "BayerGB12"}},
    {ibpfMono14, "Mono14", {"BayerGR14", "BayerRG14", "BayerBG14", "BayerGB14"}},
    {ibpfRGB888Packed, "BGR8", {}},
    {ibpfYUV444Planar, "Mono8", {}},
    {ibpfMono32, "Mono32", {}},
    {ibpfYUV422Planar, "Mono8", {}},
    {ibpfRGB101010Packed, "BGR10", {}},
    {ibpfRGB121212Packed, "BGR12", {}},
    {ibpfRGB141414Packed, "BGR14", {}},
    {ibpfRGB161616Packed, "BGR16", {}},
    {ibpfYUV422_UYVYPacked, "YUV422_8_UYVY", {}},
    {ibpfMono12Packed_V2, "Mono12Packed", {"BayerGR12Packed", "BayerRG12Packed", "BayerBG12Packed", "BayerGB12Packed"}},
    {ibpfYUV422_10Packed, "YCbCr422_10", {}},
    {ibpfYUV422_UYVY_10Packed, "YCbCr422_10_CbYCrY", {}},
    {ibpfBGR888Packed, "RGB8", {}},
    {ibpfBGR101010Packed_V2, "RGB10p32", {}},
    {ibpfYUV444_UYVPacked, "YUV8_UYV", {}},
    {ibpfYUV444_UYV_10Packed, "YCbCr601_10_CbYCr", {}},
    {ibpfYUV444Packed, "YCbCr8", {}},
    {ibpfYUV444_10Packed, "Mono8", {}},
    {ibpfMono12Packed_V1, "Mono12p", {"BayerGR12p", "BayerRG12p", "BayerBG12p", "BayerGB12p"}},
    {ibpfYUV411_UYYVYY_Packed, "YUV411_8_UYYVYY", {}},
    {ibpfRGB888Planar, "RGB8_Planar", {}}};

} // namespace

// Accepts PFNC and legacy names alike, so "RGB8" and "RGB8Packed" both give 0x02180014. An unknown
// namespace and an unknown name share the same result, kUnknownPixelFormat.
uint32_t PixelFormatFromString(int32_t pixelFormatNamespace, const std::string& name)
{
    return isKnownNamespace(pixelFormatNamespace) ? codeOfName(name) : kUnknownPixelFormat;
}

// Covers packed and unsupported Bayer formats as well; BayerRG10p is Bayer although it lacks
// kSupported. The rows with this flag are the ones that have a parity.
bool IsBayerPixelFormat(int32_t pixelFormatNamespace, uint64_t code)
{
    return hasFlag(pixelFormatNamespace, code, kBayer);
}

// Bayer formats are not mono here, even though they map to mono image buffer formats: BayerRG8
// becomes ibpfMono8, yet this returns false for it. Single-channel formats such as R8, Coord3D_A8
// and Confidence8 do count as mono.
bool IsMonoPixelFormat(int32_t pixelFormatNamespace, uint64_t code)
{
    return hasFlag(pixelFormatNamespace, code, kMono);
}

// The class is wider than plain RGB: it takes in the BGR and alpha variants, the BiColor formats
// and the three-coordinate Coord3D_ABC ones. The two-coordinate Coord3D_AC formats have no class
// and give false.
bool IsRGBPixelFormat(int32_t pixelFormatNamespace, uint64_t code)
{
    return hasFlag(pixelFormatNamespace, code, kRGB);
}

// Covers the rows named YCbCr as well as those named YUV, in packed and semiplanar layouts.
bool IsYUVPixelFormat(int32_t pixelFormatNamespace, uint64_t code)
{
    return hasFlag(pixelFormatNamespace, code, kYUV);
}

// Reads the kSupported bit of the row, so a code without a row is never supported. That holds even
// where PixelFormatToImageBufferFormat finds a usable format for it from its size, so a caller
// that needs both answers has to ask both functions.
bool IsPixelFormatSupported(int32_t pixelFormatNamespace, uint64_t code)
{
    return hasFlag(pixelFormatNamespace, code, kSupported);
}

// Gives the parity for a Bayer code, such as bmpRG for 0x01080009 (BayerRG8). An unknown
// namespace, an unknown code and a known code that is not Bayer all give kNoParity.
int32_t GetBayerParity(int32_t pixelFormatNamespace, uint64_t code)
{
    if (!isKnownNamespace(pixelFormatNamespace))
        return kNoParity;
    const PixelFormatRow* pRow = findRow(code);
    return pRow != nullptr ? pRow->parity : kNoParity;
}

// Expects the bare pattern name, not a pixel format name: "BayerRG" gives bmpRG, but "BayerRG8"
// gives kNoParity, because the whole text is compared. To get the parity of a full format name,
// resolve it with PixelFormatFromString and pass the code to GetBayerParity.
int32_t BayerParityFromString(const std::string& name)
{
    static constexpr std::array<std::pair<std::string_view, int32_t>, 4> kParities{
        {{"BayerGR", bmpGR}, {"BayerRG", bmpRG}, {"BayerBG", bmpBG}, {"BayerGB", bmpGB}}};
    for (const auto& [text, parity] : kParities) {
        if (name == text)
            return parity;
    }
    return kNoParity;
}

// The table has priority over the size in the code, and this matters for unpacked formats. Mono10
// is 0x01100003 and takes 16 bits per pixel, so the size alone would give ibpfMono16, while its
// row gives ibpfMono10. The size is used just for codes without a row. ibpfRaw is the answer for
// an unknown namespace, but also a regular one for many known formats.
TImageBufferPixelFormat PixelFormatToImageBufferFormat(int32_t pixelFormatNamespace, uint64_t code)
{
    if (!isKnownNamespace(pixelFormatNamespace))
        return ibpfRaw;
    const PixelFormatRow* pRow = findRow(code);
    return pRow != nullptr ? pRow->format : formatByBitsPerPixel(code);
}

// Goes from format to name to code. ibpfMono8 with parity 1 picks "BayerRG8" and returns
// 0x01080009; with parity -1 it picks "Mono8" and returns 0x01080001. ibpfRGB888Packed has no
// Bayer names, so its parity is ignored and "BGR8" gives 0x02180015. An unknown namespace or a
// format without an entry in kFormatNames returns 0.
uint32_t ImageBufferFormatToPixelFormat(int32_t pixelFormatNamespace, TImageBufferPixelFormat format, int32_t parity)
{
    if (!isKnownNamespace(pixelFormatNamespace))
        return 0;
    // A linear search is enough for this short table, which lists each format once. If a format
    // were entered twice, the first entry would be used.
    for (const FormatNames& names : kFormatNames) {
        if (names.format != format)
            continue;
        // The range test comes before the parity is used as an index, which also makes the cast of
        // a signed value to size_t valid. A parity outside 0 to 3 is not an error; it means that
        // the plain name is wanted.
        const bool bayer = names.bayerNames[0] != nullptr && parity >= 0 && parity < 4;
        return codeOfName(bayer ? names.bayerNames[static_cast<size_t>(parity)] : names.name);
    }
    return 0;
}

} // namespace zv
