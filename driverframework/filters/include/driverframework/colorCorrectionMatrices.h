#pragma once

#include <cstddef>
#include <cstdint>

// The built-in colour correction matrices of the colour twist stage: per image sensor and per camera model, each
// reached through its code method << 28 | group << 16 | index. Method 2 ("_CIECAM16") converts the camera's colour
// to CIE XYZ for a D50 white, method 1 ("_WPPLS") corrects it keeping white; so bit 29 is set exactly for the XYZ
// matrices. Group 1 holds the image sensors, groups 2 to 5 one camera family each, where a model's two entries share
// group and index.
namespace zv {

struct CorrectionMatrix
{
    double rows[3][3];
};

struct CorrectionMatrixEntry
{
    // The text of the code in the stage's input correction mode; null for a code that only a device reports.
    const char* pName;
    uint32_t code;
    // Into kCorrectionMatrices.
    uint8_t matrixIndex;
};

constexpr size_t kCorrectionMatrixCount = 55;
// Every "_CIECAM16" entry, then every "_WPPLS" entry, each in the order of the input correction mode's texts.
constexpr size_t kCorrectionMatrixEntryCount = 160;
constexpr uint32_t kCorrectionMethodXYZBit = 1u << 29;

extern const CorrectionMatrix kCorrectionMatrices[kCorrectionMatrixCount];
extern const CorrectionMatrixEntry kCorrectionMatrixEntries[kCorrectionMatrixEntryCount];

// The matrix of code; null for a code without one.
const CorrectionMatrix* FindCorrectionMatrix(uint32_t code);

// The conversions from CIE XYZ of the stage's output correction modes 1 to 5, each scaled to a smallest row sum of
// 1.0: AdobeRGB D50, sRGB D50, WideGamutRGB D50, AdobeRGB D65, sRGB D65.
constexpr size_t kOutputCorrectionMatrixCount = 5;
extern const CorrectionMatrix kOutputCorrectionMatrices[kOutputCorrectionMatrixCount];

} // namespace zv
