/*
 * Converts slider positions and spin control values to and from the saturation factor and builds
 * three matrix rows from that factor; the formula text spells out the same coefficients as
 * saturationRows.
 */
#include "WizardSaturationRules.h"

#include <cmath>

double saturationFactorFromSlider(int position)
{
    return position / kSaturationSliderScale;
}

int saturationSliderFromSpin(double value)
{
    return static_cast<int>(std::trunc(value * kSaturationSliderScale));
}

std::array<std::array<double, 3>, 3> saturationRows(double k)
{
    // Weight and difference of a row add up to 1, so K = 1 gives the identity and K = 0 three
    // equal rows of weights. For other factors too a row sums to 1, which leaves grey unchanged
    // apart from rounding.
    constexpr std::array<double, 3> kWeights = {0.299, 0.587, 0.114};
    constexpr std::array<double, 3> kDifferences = {0.701, 0.413, 0.886};
    std::array<std::array<double, 3>, 3> rows{};
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c)
            rows[r][c] = r == c ? std::fma(kDifferences[r], k, kWeights[r]) : (1.0 - k) * kWeights[c];
    return rows;
}

std::vector<SaturationFormulaPiece> saturationFormulaPieces()
{
    return {{"Saturation Formula:\n", true},
            {" [0.299 + 0.701*K       , 0.587*(1-K) , 0.114*(1-K)     ]\n"},
            {" [0.299*(1-K) , 0.587 + 0.413*K       , 0.114*(1-K)     ]\n"},
            {" [0.299*(1-K) , 0.587*(1-K) , 0.114 + 0.886*K       ]\n"},
            {"\n"},
            {"K is the saturation factor\n"},
            {"K > 1 increases saturation\n"},
            {"K = 1 means no change\n"},
            {"0 < K < 1 decreases saturation\n"},
            {"K = 0 produces B&W\n"},
            {"K < 0 inverts color\n"}};
}
