/*
 * Checks the colour twist stage through its properties: a test writes features, the stage
 * recomputes its three resulting rows on the change, and the rows are read back. Expected rows are
 * worked out here in double precision from the same matrix tables the stage draws on, then
 * compared within the step width of the properties. A table of cases covers how input correction,
 * twist and output correction combine and when the result is scaled. The remaining tests cover
 * defaults, mode lists, device codes, visibility and error messages. The last one follows the
 * result through Prepare into the filter, using a request bound to the "Base" setting rather than
 * the template the other tests write to.
 */
#include "driverframework/CColorTwistFunc.h"

#include "base/propertyTreeValues.h"
#include "driverFixture.h"
#include "driverframework/chainStages.h"
#include "driverframework/colorCorrectionMatrices.h"
#include "driverframework/imageProcessingLists.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zv::test {
namespace {

using Rows = std::array<std::array<double, 4>, 3>;
using Matrix3 = std::array<std::array<double, 3>, 3>;

// Each row holds three factors and, in the fourth place, the offset added to that channel.
constexpr Rows kIdentityRows = {{{1.0, 0.0, 0.0, 0.0}, {0.0, 1.0, 0.0, 0.0}, {0.0, 0.0, 1.0, 0.0}}};
// Bit 29 (0x20000000) is set in this code, which puts it among the XYZ matrices whose result may
// be scaled.
constexpr uint32_t kSonyICX424 = 0x20010007;
// Half the rows' step width, and a little.
constexpr double kStepTolerance = 5.1e-6;
// Bit 29 is clear here, so this code stands for the white preserving group, which is left
// unscaled.
constexpr uint32_t kOrlaWPPLS = 0x10020001;

// The code must have an entry in the table, because the pointer returned by the lookup is used
// without a check.
Matrix3 tableMatrix(uint32_t code)
{
    const CorrectionMatrix* const pMatrix = FindCorrectionMatrix(code);
    Matrix3 result{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            result[r][c] = pMatrix->rows[r][c];
        }
    }
    return result;
}

// Modes count from 1 while the table counts from 0, so mode 3 reads entry 2. Mode 0 is "User" and
// has no entry, so it must not be passed.
Matrix3 outputMatrix(int mode)
{
    Matrix3 result{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            result[r][c] = kOutputCorrectionMatrices[mode - 1].rows[r][c];
        }
    }
    return result;
}

// The product as the plain kernel forms it: a fused chain from 0.0.
Matrix3 product(const Matrix3& a, const Matrix3& b)
{
    Matrix3 c{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            double acc = 0.0;
            for (int k = 0; k < 3; ++k) {
                // b is the matrix applied first to a colour and a the one applied after it, so
                // swapping the arguments gives a different result. Each fma rounds once, after the
                // addition.
                acc = std::fma(a[i][k], b[k][j], acc);
            }
            c[i][j] = acc;
        }
    }
    return c;
}

// A row's sum is what that channel yields for the input (1, 1, 1), so the smallest sum belongs to
// the channel that white drives least. The diagonal matrix of 0.5 gives 0.5.
double smallestRowSum(const Matrix3& m)
{
    return std::min(std::min((m[2][0] + m[2][1]) + m[2][2], (m[1][0] + m[1][1]) + m[1][2]),
                    (m[0][0] + m[0][1]) + m[0][2]);
}

// Brings the smallest row sum to 1 and keeps the ratios between all nine values. With row sums
// 0.5, 0.8 and 1.0 the factor is 2 and the sums become 1.0, 1.6 and 2.0. The smallest sum must be
// above 0, or the factor is infinite or turns the signs.
Matrix3 scaledToSmallestRowSumOne(Matrix3 m)
{
    const double factor = 1.0 / smallestRowSum(m);
    for (auto& row : m) {
        for (double& value : row) {
            value *= factor;
        }
    }
    return m;
}

// Without a second argument the offsets are zero, which is what a composition without the twist
// yields.
Rows withOffsets(const Matrix3& m, std::array<double, 3> offsets = {})
{
    Rows rows{};
    for (int r = 0; r < 3; ++r) {
        rows[r] = {m[r][0], m[r][1], m[r][2], offsets[r]};
    }
    return rows;
}

// The rows sum to 0.97, 1.0 and 0.9 and the matrix is not symmetric, so a transposed matrix or
// swapped factors show up in the result.
constexpr Matrix3 kUserInput = {{{0.9, 0.05, 0.02}, {0.1, 0.8, 0.1}, {0.0, 0.2, 0.7}}};
// The three offsets differ in size and sign, so a lost, swapped or scaled offset is noticed.
constexpr Rows kTwist = {{{0.5, 0.25, 0.125, 3.0}, {0.1, 0.7, 0.2, -2.0}, {0.0, 0.3, 0.6, 7.5}}};

// Reaches the features by their index in the template's list. The setters go through the property
// interface, so each write can trigger the stage's change handling just as an application's write
// would.
class CColorTwistFuncTest : public ChainStageFixture<CColorTwistFunc, ckColorTwist>
{
protected:
    // The wide parameter takes plain ints and unsigned matrix codes alike; the cast then hands the
    // property the low 32 bits.
    void set(uint32_t index, int64_t value) { writeInt(feature(index), static_cast<int32_t>(value)); }
    void setRow(uint32_t index, const std::vector<double>& values) const
    {
        std::vector<ZvValSlot> slots(values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            slots[i].doubleVal = values[i];
        }
        const ZvValBufferView view{2, slots.size(), slots.data()};
        // A failed assertion leaves just this helper, not the calling test; the index in the
        // message tells which row was refused.
        ASSERT_EQ(zvPropSetVal(feature(index), &view, 0, 1, nullptr, 0, 1), 0) << index;
    }
    void setMatrix(uint32_t firstIndex, const Matrix3& m) const
    {
        // Relies on the three row features having consecutive indices. Correction rows take 3
        // values, whereas twist rows take 4 and go through setTwist.
        for (uint32_t r = 0; r < 3; ++r) {
            setRow(firstIndex + r, {m[r][0], m[r][1], m[r][2]});
        }
    }
    void setTwist(const Rows& rows) const
    {
        for (uint32_t r = 0; r < 3; ++r) {
            setRow(CColorTwistFunc::fTwistRow0 + r, {rows[r][0], rows[r][1], rows[r][2], rows[r][3]});
        }
    }
    std::vector<double> row(uint32_t index) const
    {
        std::vector<double> values;
        // The range 0 to -1 covers the whole row: 3 values for a correction row, 4 for a twist or
        // resulting row.
        ReadDoublePropertyArray(feature(index), values, 0, -1);
        return values;
    }
    Rows result() const
    {
        Rows rows{};
        for (uint32_t r = 0; r < 3; ++r) {
            const std::vector<double> values = row(CColorTwistFunc::fResultingRow0 + r);
            // ASSERT_EQ needs a function returning void, so the size is checked with EXPECT_EQ and
            // the copy still runs. A shorter row would leave zeros in its last places.
            EXPECT_EQ(values.size(), 4u);
            std::copy(values.begin(), values.end(), rows[r].begin());
        }
        return rows;
    }
    bool isInvisible(uint32_t index) const
    {
        return (queryParam(feature(index), pidFlags).value.uintRep & cfInvisible) != 0;
    }
    std::vector<std::string> errors() const { return m_logger.messagesOfLevel('E'); }
};

void expectRows(const Rows& actual, const Rows& expected)
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            // The tree rounds written values to the step width 0.00001.
            EXPECT_NEAR(actual[r][c], expected[r][c], kStepTolerance) << "row " << r << " value " << c;
        }
    }
}

TEST_F(CColorTwistFuncTest, PublishesSeventeenGuruFeaturesWithTheirDefaults)
{
    // The stage must publish its list as entry 22 of the template's image processing list, not as
    // a list of its own elsewhere.
    const HOBJ hImageProcessing =
        TestDriver::entryOfList(m_pDriver->GetSettingTemplate(), kSettingImageProcessingIndex);
    EXPECT_EQ(m_pStage->GetFeatureList(), TestDriver::entryOfList(hImageProcessing, 22));
    EXPECT_EQ(nameOf(m_pStage->GetFeatureList()), "ColorTwist");
    EXPECT_EQ(queryParam(m_pStage->GetFeatureList(), pidVisibility).value.uintRep, cvGuru);
    // A name's position is also the feature's index, so this table pins the order of the index
    // constants as well as the names.
    const std::vector<std::string> names = {"ColorTwistInputCorrectionMatrixEnable",
                                            "ColorTwistInputCorrectionMatrixMode",
                                            "ColorTwistInputCorrectionMatrixRow0",
                                            "ColorTwistInputCorrectionMatrixRow1",
                                            "ColorTwistInputCorrectionMatrixRow2",
                                            "ColorTwistEnable",
                                            "ColorTwistRow0",
                                            "ColorTwistRow1",
                                            "ColorTwistRow2",
                                            "ColorTwistOutputCorrectionMatrixEnable",
                                            "ColorTwistOutputCorrectionMatrixMode",
                                            "ColorTwistOutputCorrectionMatrixRow0",
                                            "ColorTwistOutputCorrectionMatrixRow1",
                                            "ColorTwistOutputCorrectionMatrixRow2",
                                            "ColorTwistResultingMatrixRow0",
                                            "ColorTwistResultingMatrixRow1",
                                            "ColorTwistResultingMatrixRow2"};
    for (uint32_t index = 0; index < CColorTwistFunc::fFeatureCount; ++index) {
        EXPECT_EQ(nameOf(feature(index)), names[index]);
        EXPECT_EQ(queryParam(feature(index), pidVisibility).value.uintRep, cvGuru) << index;
        // Nothing is hidden yet although all parts are off, because the visibility rules are first
        // applied on a change.
        EXPECT_FALSE(isInvisible(index)) << index;
    }
    // The defaults are "DeviceSpecific" for the input and "XYZTosRGB_D50" for the output.
    EXPECT_EQ(readInt(feature(CColorTwistFunc::fInputCorrectionMode)), 0x12000);
    EXPECT_EQ(readInt(feature(CColorTwistFunc::fOutputCorrectionMode)), 2);
    const std::vector<double> inputRow = row(CColorTwistFunc::fInputCorrectionRow0 + 1);
    ASSERT_EQ(inputRow.size(), 3u);
    EXPECT_NEAR(inputRow[0], 0.0, 1e-9);
    EXPECT_NEAR(inputRow[1], 1.0, 1e-9);
    const std::vector<double> twistRow = row(CColorTwistFunc::fTwistRow0 + 2);
    ASSERT_EQ(twistRow.size(), 4u);
    EXPECT_NEAR(twistRow[2], 1.0, 1e-9);
    EXPECT_NEAR(twistRow[3], 0.0, 1e-9);
    expectRows(result(), kIdentityRows);
    // The flags of a resulting row and of a twist row differ in one bit, 0x47 against 0x45, that
    // is 0x2.
    EXPECT_EQ(queryParam(feature(CColorTwistFunc::fResultingRow0), pidFlags).value.uintRep, 0x45u);
    EXPECT_EQ(queryParam(feature(CColorTwistFunc::fTwistRow0), pidFlags).value.uintRep, 0x47u);
    // Writing without a value buffer has to be refused with a nonzero result.
    EXPECT_NE(zvPropSetVal(feature(CColorTwistFunc::fTwistRow0), nullptr, 0, 1, nullptr, 0, 1), 0);
}

TEST_F(CColorTwistFuncTest, InputModeListsUserDeviceSpecificThenXYZThenWhitePreservingTexts)
{
    const HOBJ hMode = feature(CColorTwistFunc::fInputCorrectionMode);
    std::vector<std::string> texts;
    std::vector<int64_t> values;
    for (const auto& [text, value] : dictionaryOf(hMode)) {
        texts.push_back(text);
        // Going through uint32_t keeps a code with its top bit set from becoming a negative 64-bit
        // value.
        values.push_back(static_cast<uint32_t>(value));
    }
    ASSERT_EQ(texts.size(), 160u);
    ASSERT_EQ(values.size(), 160u);
    EXPECT_EQ(texts[0], "User");
    EXPECT_EQ(values[0], 0x11000);
    EXPECT_EQ(texts[1], "DeviceSpecific");
    EXPECT_EQ(values[1], 0x12000);
    for (size_t i = 2; i < texts.size(); ++i) {
        // The 160 entries are 2 special modes, then 95 XYZ matrices at 2 to 96, then 63 white
        // preserving ones at 97 to 159.
        const bool isXYZ = i < 2 + 95;
        const std::string suffix = isXYZ ? "_CIECAM16" : "_WPPLS";
        EXPECT_EQ(texts[i].substr(texts[i].size() - suffix.size()), suffix) << texts[i];
        // Ties the text to the code: bit 29 has to agree with the suffix, since the decision to
        // scale depends on the matrix group.
        EXPECT_EQ((values[i] & (1 << 29)) != 0, isXYZ) << texts[i];
        // The two special modes are left out of this loop; every other entry offered to the user
        // must lead to a matrix.
        EXPECT_NE(FindCorrectionMatrix(static_cast<uint32_t>(values[i])), nullptr) << texts[i];
    }
    // Values 1 to 5 are the table position plus one, which outputMatrix relies on; 0 selects the
    // user's own rows.
    EXPECT_EQ(dictionaryOf(feature(CColorTwistFunc::fOutputCorrectionMode)),
              (std::vector<std::pair<std::string, int32_t>>{{"User", 0},
                                                            {"XYZToAdobeRGB_D50", 1},
                                                            {"XYZTosRGB_D50", 2},
                                                            {"XYZToWideGamutRGB_D50", 3},
                                                            {"XYZToAdobeRGB_D65", 4},
                                                            {"XYZTosRGB_D65", 5}}));
}

TEST_F(CColorTwistFuncTest, AnyChangeWithEverythingOffWritesTheIdentity)
{
    // Rows other than the identity are stored while the twist is off, so the result would show it
    // if a disabled part were applied.
    setTwist(kTwist);
    for (uint32_t index = 0; index < CColorTwistFunc::fResultingRow0; ++index) {
        for (uint32_t r = 0; r < 3; ++r) {
            // Fills the result with a value the composition cannot give here. Finding the identity
            // afterwards proves that this very change caused a recomputation, rather than an
            // earlier one.
            setRow(CColorTwistFunc::fResultingRow0 + r, {5.0, 5.0, 5.0, 5.0});
        }
        if (index == CColorTwistFunc::fInputCorrectionMode) {
            set(index, kSonyICX424);
        } else if (index == CColorTwistFunc::fOutputCorrectionMode) {
            set(index, 3);
        } else if (index == CColorTwistFunc::fInputCorrectionEnable || index == CColorTwistFunc::fTwistEnable ||
                   index == CColorTwistFunc::fOutputCorrectionEnable) {
            set(index, 0);
            // Writing the value a property holds may not notify; change it back and forth.
            set(index, 1);
            set(index, 0);
        } else {
            // Twist rows need four values and correction rows three; the length has to match the
            // property.
            setRow(index,
                   std::vector<double>(
                       index >= CColorTwistFunc::fTwistRow0 && index < CColorTwistFunc::fTwistRow0 + 3 ? 4 : 3, 0.25));
        }
        expectRows(result(), kIdentityRows);
    }
    EXPECT_TRUE(errors().empty());
}

// One arrangement of features and the rows it must produce. Both are functions, so they run inside
// the test, where the stage exists and checks made while computing the expectation count for that
// test.
struct CompositionCase
{
    // Becomes part of the test's name, so it must be unique and consist of letters, digits or
    // underscores.
    const char* name;
    std::function<void(CColorTwistFuncTest&)> arrange;
    std::function<Rows()> expected;
};

// Makes the fixture's protected setters public, because the case lambdas and the enable helpers
// are not members. Those take the base class and cast down, which holds because the test body
// passes itself, an object of this class.
class CColorTwistFuncComposition : public CColorTwistFuncTest, public ::testing::WithParamInterface<CompositionCase>
{
public:
    // The fixture's feature setters for the table's arrangements.
    using CColorTwistFuncTest::set;
    using CColorTwistFuncTest::setMatrix;
    using CColorTwistFuncTest::setTwist;
    TestDriver& driver() { return *m_pDriver; }
};

TEST_P(CColorTwistFuncComposition, ResultingRowsComposeTheEnabledParts)
{
    GetParam().arrange(*this);
    expectRows(result(), GetParam().expected());
}

// The mode is written before the enable, so the change that switches the part on already composes
// with the wanted code instead of the default mode.
void enableInput(CColorTwistFuncTest& test, uint32_t code)
{
    auto& t = static_cast<CColorTwistFuncComposition&>(test);
    t.set(CColorTwistFunc::fInputCorrectionMode, code);
    t.set(CColorTwistFunc::fInputCorrectionEnable, 1);
}

void enableOutput(CColorTwistFuncTest& test, int mode)
{
    auto& t = static_cast<CColorTwistFuncComposition&>(test);
    t.set(CColorTwistFunc::fOutputCorrectionMode, mode);
    t.set(CColorTwistFunc::fOutputCorrectionEnable, 1);
}

void enableTwist(CColorTwistFuncTest& test)
{
    auto& t = static_cast<CColorTwistFuncComposition&>(test);
    t.setTwist(kTwist);
    t.set(CColorTwistFunc::fTwistEnable, 1);
}

// Drops the offsets, since the matrix product covers just the 3x3 part and the offsets are added
// to the expectation separately.
Matrix3 twist3()
{
    Matrix3 m{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            m[r][c] = kTwist[r][c];
        }
    }
    return m;
}

// These three replace the output correction through the user rows and steer the row sums: negated,
// halved or doubled compared with the input matrix.
constexpr Matrix3 kNegativeOutput = {{{-1.0, 0.0, 0.0}, {0.0, -1.0, 0.0}, {0.0, 0.0, -1.0}}};
constexpr Matrix3 kHalfOutput = {{{0.5, 0.0, 0.0}, {0.0, 0.5, 0.0}, {0.0, 0.0, 0.5}}};
constexpr Matrix3 kDoubleOutput = {{{2.0, 0.0, 0.0}, {0.0, 2.0, 0.0}, {0.0, 0.0, 2.0}}};

INSTANTIATE_TEST_SUITE_P(
    Cases, CColorTwistFuncComposition,
    ::testing::Values(
        CompositionCase{"OnlyTwistGivesItsRowsWithOffsets", [](CColorTwistFuncTest& t) { enableTwist(t); },
                        [] { return kTwist; }},
        CompositionCase{"OnlyOutputModeThreeGivesWideGamut", [](CColorTwistFuncTest& t) { enableOutput(t, 3); },
                        [] { return withOffsets(outputMatrix(3)); }},
        CompositionCase{"XYZInputAloneIsNotScaled", [](CColorTwistFuncTest& t) { enableInput(t, kSonyICX424); },
                        [] { return withOffsets(tableMatrix(kSonyICX424)); }},
        CompositionCase{"XYZInputWithOutputIsScaledToRowSumOne",
                        [](CColorTwistFuncTest& t) {
                            // The rows are stored first and then selected with mode 0, so the
                            // "User" output already has its values when it is enabled.
                            static_cast<CColorTwistFuncComposition&>(t).setMatrix(
                                CColorTwistFunc::fOutputCorrectionRow0, kHalfOutput);
                            enableOutput(t, 0);
                            enableInput(t, kSonyICX424);
                        },
                        [] {
                            const Matrix3 plain = product(kHalfOutput, tableMatrix(kSonyICX424));
                            // Guards the case itself: unless the smallest sum is below 1, scaling
                            // would not apply and the case would prove nothing.
                            EXPECT_LT(smallestRowSum(plain), 1.0);
                            return withOffsets(scaledToSmallestRowSumOne(plain));
                        }},
        CompositionCase{"XYZInputWithRowSumsAboveOneIsLeftAlone",
                        [](CColorTwistFuncTest& t) {
                            // Counts on the doubled matrix having no row sum below 1, which takes
                            // a smallest sum of at least 0.5 in the table matrix.
                            static_cast<CColorTwistFuncComposition&>(t).setMatrix(
                                CColorTwistFunc::fOutputCorrectionRow0, kDoubleOutput);
                            enableOutput(t, 0);
                            enableInput(t, kSonyICX424);
                        },
                        [] { return withOffsets(product(kDoubleOutput, tableMatrix(kSonyICX424))); }},
        // Scaling by the inverse of a sum of 0 or below would blow the matrix up or invert its signs.
        CompositionCase{"XYZInputWithNegativeRowSumsIsLeftAlone",
                        [](CColorTwistFuncTest& t) {
                            static_cast<CColorTwistFuncComposition&>(t).setMatrix(
                                CColorTwistFunc::fOutputCorrectionRow0, kNegativeOutput);
                            enableOutput(t, 0);
                            enableInput(t, kSonyICX424);
                        },
                        [] {
                            const Matrix3 plain = product(kNegativeOutput, tableMatrix(kSonyICX424));
                            // A negative sum is also below 1, so this case separates the rule
                            // "between 0 and 1" from a plain "below 1". For a sum of -0.5 the
                            // factor would be -2.
                            EXPECT_LT(smallestRowSum(plain), 0.0);
                            return withOffsets(plain);
                        }},
        CompositionCase{"WhitePreservingInputIsNeverScaled",
                        [](CColorTwistFuncTest& t) {
                            enableOutput(t, 5);
                            enableInput(t, kOrlaWPPLS);
                        },
                        [] {
                            const Matrix3 plain = product(outputMatrix(5), tableMatrix(kOrlaWPPLS));
                            // The sum alone would call for scaling, so it is the group of the
                            // input code that keeps this result as it is.
                            EXPECT_LT(smallestRowSum(plain), 1.0);
                            return withOffsets(plain);
                        }},
        CompositionCase{"UserInputIsNeverScaled",
                        [](CColorTwistFuncTest& t) {
                            static_cast<CColorTwistFuncComposition&>(t).setMatrix(CColorTwistFunc::fInputCorrectionRow0,
                                                                                  kUserInput);
                            enableOutput(t, 3);
                            enableInput(t, cticmmUser);
                        },
                        [] { return withOffsets(product(outputMatrix(3), kUserInput)); }},
        CompositionCase{"TwistOffsetsPassTheOutputCorrectionUnchanged",
                        [](CColorTwistFuncTest& t) {
                            enableTwist(t);
                            enableOutput(t, 1);
                        },
                        [] {
                            // The output matrix multiplies the 3x3 part but not the offsets, so
                            // 3.0, -2.0 and 7.5 come out as entered. Multiplying full affine
                            // matrices would mix the offsets across the channels.
                            return withOffsets(product(outputMatrix(1), twist3()), {3.0, -2.0, 7.5});
                        }},
        CompositionCase{"AllThreeApplyInputFirst",
                        [](CColorTwistFuncTest& t) {
                            // The parts are switched on in a different order from the one they
                            // apply in, so the result must not depend on the order of the changes.
                            enableTwist(t);
                            enableOutput(t, 2);
                            enableInput(t, kOrlaWPPLS);
                        },
                        [] {
                            // Read from right to left: a colour meets the input matrix first, then
                            // the twist, then the output matrix.
                            return withOffsets(product(product(outputMatrix(2), twist3()), tableMatrix(kOrlaWPPLS)),
                                               {3.0, -2.0, 7.5});
                        }},
        CompositionCase{"DeviceSpecificOnAnUnidentifiedDeviceUsesTheUserRows",
                        [](CColorTwistFuncTest& t) {
                            static_cast<CColorTwistFuncComposition&>(t).setMatrix(CColorTwistFunc::fInputCorrectionRow0,
                                                                                  kUserInput);
                            enableInput(t, cticmmDeviceSpecific);
                        },
                        [] { return withOffsets(kUserInput); }},
        CompositionCase{"DeviceSpecificTakesTheDevicesOwnCode",
                        [](CColorTwistFuncTest& t) {
                            // The code is set on the device before the enable, whose change then
                            // looks it up through the "DeviceSpecific" mode.
                            static_cast<CColorTwistFuncComposition&>(t).driver().GetTestDeviceHead()->SetSensorCode(
                                0x20010015);
                            enableOutput(t, 2);
                            enableInput(t, cticmmDeviceSpecific);
                        },
                        [] {
                            const Matrix3 plain = product(outputMatrix(2), tableMatrix(0x20010015));
                            // This code has bit 29 set, so the scaling rule applies and the
                            // expectation decides by the sum: 0.8 would give a factor of 1.25,
                            // while 1.0 or more leaves the product alone.
                            return withOffsets(smallestRowSum(plain) < 1.0 ? scaledToSmallestRowSumOne(plain) : plain);
                        }}),
    [](const auto& info) { return std::string(info.param.name); });

// "DeviceSpecific" reported by the device itself names no matrix: the input correction is the identity rather
// than whatever matrix was composed before.
TEST_F(CColorTwistFuncTest, ADeviceReportingDeviceSpecificGetsTheIdentityAndTheLogLine)
{
    // The user rows differ from the identity, so falling back to them, as for an unidentified
    // device, would be noticed. The mode is not written because "DeviceSpecific" is the default.
    setMatrix(CColorTwistFunc::fInputCorrectionRow0, kUserInput);
    m_pDriver->GetTestDeviceHead()->SetSensorCode(cticmmDeviceSpecific);
    set(CColorTwistFunc::fInputCorrectionEnable, 1);
    expectRows(result(), kIdentityRows);
    setTwist(kTwist);
    set(CColorTwistFunc::fTwistEnable, 1);
    expectRows(result(), kTwist);
    const std::vector<std::string> messages = errors();
    // front() needs at least one entry, so the test stops here if nothing was logged. Later
    // changes may log the line again, hence just the first is compared.
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front(), "ColorTwistFeatureChanged: Device specific correction mode detected.\n");
}

TEST_F(CColorTwistFuncTest, ACodeWithoutMatrixFromTheDeviceGetsTheIdentity)
{
    // Looks like an XYZ code, with bit 29 set, but has no entry in the table, so the lookup fails
    // and the code appears in the message in hexadecimal.
    m_pDriver->GetTestDeviceHead()->SetSensorCode(0x20010030);
    set(CColorTwistFunc::fInputCorrectionEnable, 1);
    expectRows(result(), kIdentityRows);
    // Once per list: the template's and the derived "Base" setting's.
    ASSERT_FALSE(errors().empty());
    for (const std::string& message : errors()) {
        EXPECT_EQ(message, "ColorTwistFeatureChanged: No correction matrix is known for the code 0x20010030.\n");
    }
}

TEST_F(CColorTwistFuncTest, VisibilityFollowsTheEnablesAndModes)
{
    // Collects the hidden indices in ascending order, so the expected lists must be ascending too.
    // Comparing the whole list also catches a feature hidden by mistake.
    const auto hidden = [this](std::initializer_list<uint32_t> indices) {
        std::vector<uint32_t> result;
        for (uint32_t index = 0; index < CColorTwistFunc::fFeatureCount; ++index) {
            if (isInvisible(index)) {
                result.push_back(index);
            }
        }
        EXPECT_EQ(result, std::vector<uint32_t>(indices));
    };
    // The first change applies the rules.
    set(CColorTwistFunc::fOutputCorrectionMode, 3);
    // With all parts off, the enables (0, 5, 9) and the resulting rows (14 to 16) stay visible.
    // The mode written here is hidden by its own change and still keeps its value.
    hidden({1, 2, 3, 4, 6, 7, 8, 10, 11, 12, 13});
    set(CColorTwistFunc::fInputCorrectionEnable, 1);
    // The input mode appears but its rows stay hidden, because the mode is still "DeviceSpecific";
    // rows are shown for "User".
    hidden({2, 3, 4, 6, 7, 8, 10, 11, 12, 13});
    set(CColorTwistFunc::fInputCorrectionMode, cticmmUser);
    hidden({6, 7, 8, 10, 11, 12, 13});
    set(CColorTwistFunc::fTwistEnable, 1);
    set(CColorTwistFunc::fOutputCorrectionEnable, 1);
    // The output rows remain hidden since the mode is 3 from the first step; mode 0 then reveals
    // them.
    hidden({11, 12, 13});
    set(CColorTwistFunc::fOutputCorrectionMode, 0);
    hidden({});
    set(CColorTwistFunc::fInputCorrectionMode, kSonyICX424);
    hidden({2, 3, 4});
    set(CColorTwistFunc::fInputCorrectionEnable, 0);
    set(CColorTwistFunc::fOutputCorrectionEnable, 0);
    // The twist was left enabled, so its rows 6 to 8 stay visible while both corrections disappear
    // again.
    hidden({1, 2, 3, 4, 10, 11, 12, 13});
}

TEST_F(CColorTwistFuncTest, PrepareHandsTheResultReversedAndOnlyAtThePrepare)
{
    const HOBJ hControl = TestDriver::entryOfList(m_pDriver->GetRequestControlsList(), 0);
    // The request has to point at the "Base" setting before the binding is updated, because
    // Prepare takes its features from the setting bound to the request.
    writeInt(TestDriver::entryOfList(hControl, CDriver::kRequestCtrlSetting),
             static_cast<int32_t>(m_pDriver->GetBaseSetting()));
    CProcHead& head = *m_pDriver->GetRequest(0);
    head.BindRequestControl(hControl);
    head.UpdateRequestControlBinding();
    CFltColorTwist& filter = m_pStage->GetFilter(0);

    // Everything off: the filter stays off and needs no buffer.
    EXPECT_EQ(m_pStage->Prepare(head), 0);
    EXPECT_FALSE(filter.IsEnabled());
    EXPECT_EQ(head.GetIntermediateBufferCount(), 0U);

    // The request's setting is "Base", derived from the template: its own list counts.
    const HOBJ hFirst = TestDriver::entryOfList(
        TestDriver::entryOfList(TestDriver::entryOfList(m_pDriver->GetBaseSetting(), kSettingImageProcessingIndex),
                                CColorTwistFunc::kListIndex),
        0);
    // The low 16 bits of a handle are the position within its list, so replacing them turns the
    // handle of the first entry into that of any other feature in the same list.
    const auto baseFeature = [hFirst](uint32_t index) { return (hFirst & 0xFFFF0000u) | index; };
    const Rows twist = {{{0.1, 0.2, 0.3, 4.0}, {0.5, 0.6, 0.7, 8.0}, {0.9, 1.0, 1.1, 12.0}}};
    for (uint32_t r = 0; r < 3; ++r) {
        std::vector<ZvValSlot> slots(4);
        for (size_t i = 0; i < 4; ++i) {
            slots[i].doubleVal = twist[r][i];
        }
        const ZvValBufferView view{2, 4, slots.data()};
        ASSERT_EQ(zvPropSetVal(baseFeature(CColorTwistFunc::fTwistRow0 + r), &view, 0, 1, nullptr, 0, 1), 0);
    }
    writeInt(baseFeature(CColorTwistFunc::fTwistEnable), 1);
    // The format is set before Prepare because the filter takes it over as its destination format.
    head.GetProcessingParameters().currentPixelFormat = ibpfRGB888Planar;
    EXPECT_EQ(m_pStage->Prepare(head), 0);
    EXPECT_TRUE(filter.IsEnabled());
    EXPECT_EQ(filter.GetDestinationFormat(), ibpfRGB888Planar);
    // Rows and colour columns are both reversed, while each offset stays last in its row. The
    // value at row r, column c moves to row 2 - r, column 2 - c: 0.3 from row 0, column 2 lands at
    // index 8.
    const CFltColorTwist::Matrix expected = {1.1, 1.0, 0.9, 12.0, 0.7, 0.6, 0.5, 8.0, 0.3, 0.2, 0.1, 4.0};
    const auto expectMatrix = [&filter](const CFltColorTwist::Matrix& matrix) {
        for (size_t i = 0; i < matrix.size(); ++i) {
            // The tight tolerance works because the twist values are multiples of the step width,
            // so rounding in the properties does not alter them.
            EXPECT_NEAR(filter.GetMatrix()[i], matrix[i], 1e-9) << i;
        }
    };
    expectMatrix(expected);

    writeInt(baseFeature(CColorTwistFunc::fTwistEnable), 0);
    writeInt(baseFeature(CColorTwistFunc::fOutputCorrectionEnable), 1);
    // The features have changed but the filter keeps the old matrix until the next Prepare, so a
    // change in between does not reach it.
    expectMatrix(expected);
    EXPECT_EQ(m_pStage->Prepare(head), 0);
    // The output mode is still its default 2, hence table entry 1, and the reversal brings its
    // last diagonal value to the front. This result is rounded to the step width, so the wider
    // tolerance is needed.
    EXPECT_NEAR(filter.GetMatrix()[0], kOutputCorrectionMatrices[1].rows[2][2], kStepTolerance);
    EXPECT_NEAR(filter.GetMatrix()[3], 0.0, 1e-9);
    // The template's list stayed as it was.
    expectRows(result(), kIdentityRows);
}

} // namespace
} // namespace zv::test
