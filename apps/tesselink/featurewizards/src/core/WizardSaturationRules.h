#pragma once

// What the colour correction wizard computes: the saturation factor of its slider and spin control, and the colour
// twist rows and formula text of a factor.

#include <wx/string.h>

#include <array>
#include <vector>

// The slider's positions are thousandths of the factor.
constexpr int kSaturationSliderMin = -10000;
constexpr int kSaturationSliderMax = 10000;
constexpr double kSaturationSliderScale = 1000.0;

// The factor of a slider position.
double saturationFactorFromSlider(int position);
// The slider position of a spin control value: value times 1000, truncated toward zero (8.19 gives 8189, the product
// lying just below 8190 in double precision).
int saturationSliderFromSpin(double value);

// The three colour twist rows of factor K, keeping the luminance (0.299 R + 0.587 G + 0.114 B): row r is
// [Y weights scaled by (1 - K)] plus K on its diagonal.
std::array<std::array<double, 3>, 3> saturationRows(double k);

// One piece of the formula text: the text and whether it is the (bold, underlined) heading.
struct SaturationFormulaPiece
{
    wxString text;
    bool isHeading = false;
};
std::vector<SaturationFormulaPiece> saturationFormulaPieces();
