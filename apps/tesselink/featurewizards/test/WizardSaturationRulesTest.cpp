// The colour correction wizard's saturation factor from its two controls, and the colour twist rows of a factor.
#include "WizardSaturationRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the slider table: the factor typed into the spin control and the slider position
// expected for it. The name becomes the suffix of the generated test.
struct SaturationSliderCase
{
    const char* name;
    double spin;
    int slider;
};

class WizardSaturationSlider : public ::testing::TestWithParam<SaturationSliderCase>
{
};

TEST_P(WizardSaturationSlider, TruncatesTheThousandths)
{
    EXPECT_EQ(saturationSliderFromSpin(GetParam().spin), GetParam().slider);
}

// Truncation goes toward zero: -0.0015 * 1000 is -1.5 and becomes -1, where rounding down would
// give -2. Likewise 8.19 gives 8189, where rounding to the nearest would give 8190.
INSTANTIATE_TEST_SUITE_P(Cases, WizardSaturationSlider,
                         ::testing::Values(SaturationSliderCase{"Half", 0.5, 500},
                                           // 8.19 * 1000 lies just below 8190 in double precision.
                                           SaturationSliderCase{"JustBelowAWholeNumber", 8.19, 8189},
                                           SaturationSliderCase{"Lowest", -10.0, -10000},
                                           SaturationSliderCase{"Highest", 10.0, 10000},
                                           SaturationSliderCase{"NegativeTowardZero", -0.0015, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WizardSaturationRules, FactorOfTheSlider)
{
    // The way back divides by 1000, so a truncated position does not return the typed factor: 8.19
    // becomes 8189 and then 8.189.
    EXPECT_DOUBLE_EQ(saturationFactorFromSlider(-10000), -10.0);
    EXPECT_DOUBLE_EQ(saturationFactorFromSlider(10000), 10.0);
    EXPECT_DOUBLE_EQ(saturationFactorFromSlider(8189), 8.189);
    EXPECT_DOUBLE_EQ(saturationFactorFromSlider(1000), 1.0);
}

TEST(WizardSaturationRules, RowsKeepTheLuminance)
{
    const auto identity = saturationRows(1.0);
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(identity[r][c], r == c ? 1.0 : 0.0, 1e-12) << r << c;
    // At factor 0 the three rows are equal, so the output channels all get the same weighted sum,
    // which is a grey.
    for (const auto& row : saturationRows(0.0)) {
        EXPECT_DOUBLE_EQ(row[0], 0.299);
        EXPECT_DOUBLE_EQ(row[1], 0.587);
        EXPECT_DOUBLE_EQ(row[2], 0.114);
    }
    const auto inverted = saturationRows(-1.0);
    // With weight w, a diagonal entry is w + (1-w)*K and the others in its column are w*(1-K). For
    // K = -1 and w = 0.299 that gives 0.299 - 0.701 and 2 * 0.299.
    EXPECT_NEAR(inverted[0][0], 0.299 - 0.701, 1e-12);
    EXPECT_NEAR(inverted[1][0], 2 * 0.299, 1e-12);
    // Every row sums to 1 for any factor: grey stays grey.
    for (const double k : {-10.0, 0.5, 8.189})
        for (const auto& row : saturationRows(k))
            EXPECT_NEAR(row[0] + row[1] + row[2], 1.0, 1e-9) << k;
}

TEST(WizardSaturationRules, FormulaShowsTheThreeRows)
{
    const auto pieces = saturationFormulaPieces();
    // Fatal on purpose: the checks below index up to pieces[10].
    ASSERT_EQ(pieces.size(), 11u);
    EXPECT_EQ(pieces[0].text, "Saturation Formula:\n");
    EXPECT_TRUE(pieces[0].isHeading);
    EXPECT_EQ(pieces[1].text, " [0.299 + 0.701*K       , 0.587*(1-K) , 0.114*(1-K)     ]\n");
    EXPECT_TRUE(pieces[2].text.Contains("0.587 + 0.413*K"));
    EXPECT_TRUE(pieces[3].text.Contains("0.114 + 0.886*K"));
    EXPECT_FALSE(pieces[3].isHeading);
    EXPECT_EQ(pieces[10].text, "K < 0 inverts color\n");
}

} // namespace
