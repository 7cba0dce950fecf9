/*
 * Combines up to three 3x3 color matrices and one offset triplet into a single 3x4 matrix and
 * applies it to the image of a request. The constructor builds the settings list and attaches one
 * change handler to the input, twist and output settings. That handler adjusts which settings are
 * visible and writes the combined matrix into the read-only result rows. Prepare does no matrix
 * math of its own: it reads those result rows, reorders them for the filter and stores them in the
 * request's filter, which Execute then runs. The property tree is therefore the link between a
 * changed setting and the processed image, and the result rows must be up to date before a request
 * is prepared.
 */
#include "driverframework/CColorTwistFunc.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/LogMsgWriter.h"
#include "base/propertyTreeValues.h"
#include "driverframework/CDriver.h"
#include "driverframework/CProcHead.h"
#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/colorCorrectionMatrices.h"
#include "driverframework/matrixArithmetic.h"
#include "driverframework/propertyTreeCalls.h"
#include "stageSettingFlags.h"

namespace zv {

using namespace treecalls;

namespace {

// Flags for rows the user can edit. The result rows use the read-only set below, which lacks write
// access and has a fixed size.
constexpr uint32_t kRowFlags = kSettingFlags | cfShouldBeDisplayedAsList;
constexpr uint32_t kReadOnlyRowFlags = cfReadAccess | cfFixedSize | cfShouldBeDisplayedAsList;
constexpr const char* kRowFormat = "%8.5f";
constexpr double kRowMaximum = 100.0;
// Entries of the result rows are sums of products of the user rows' values, so they get wider
// limits than the ±100 of a single user row.
constexpr double kResultMaximum = 10000.0;
constexpr double kRowStepWidth = 0.00001;

// Serves as the default for each of the four matrices and as the result while they are switched
// off. The fourth column is the offset; matrices without offsets take just the first three values
// of a row.
constexpr double kIdentityRows[3][4] = {{1.0, 0.0, 0.0, 0.0}, {0.0, 1.0, 0.0, 0.0}, {0.0, 0.0, 1.0, 0.0}};

constexpr const char* kListDoc = "Features in this list will allow to apply various color transformation matrices.";
constexpr const char* kInputModeDoc =
    "User: A user-defined correction matrix using the properties 'ColorTwistInputCorrectionMatrixRow0' to "
    "'ColorTwistInputCorrectionMatrixRow2' will be used\nDeviceSpecific: For known sensors the color correction "
    "matrix of that sensor will be used. For unknown sensors a default matrix will be used\nOther: The selected "
    "correction matrix will be used";
constexpr const char* kOutputModeDoc = "Defines the type of the output color correction matrix";
constexpr const char* kOrdinals[3] = {"first", "second", "third"};

struct Matrix3
{
    double v[3][3];
};

Matrix3 identity()
{
    return Matrix3{{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}};
}

// Copies nine doubles in one run, so the rows of the source must lie in memory one after the
// other, row by row and without gaps.
Matrix3 toMatrix3(const CorrectionMatrix& matrix)
{
    Matrix3 result{};
    std::copy(&matrix.rows[0][0], &matrix.rows[0][0] + 9, &result.v[0][0]);
    return result;
}

// multiplyMatrices works on arrays of row pointers, hence the three small pointer tables. The
// result is built in a separate object, so neither operand changes. Order matters: the matrix
// passed as b acts on the pixel before a does.
Matrix3 multiply(const Matrix3& a, const Matrix3& b)
{
    Matrix3 c{};
    const double* const aRows[3] = {a.v[0], a.v[1], a.v[2]};
    const double* const bRows[3] = {b.v[0], b.v[1], b.v[2]};
    double* const cRows[3] = {c.v[0], c.v[1], c.v[2]};
    multiplyMatrices(3, 3, 3, aRows, bRows, cRows);
    return c;
}

// The first three values of the three rows from firstIndex of the list that holds hInList.
Matrix3 readMatrix(HOBJ hInList, uint32_t firstIndex)
{
    Matrix3 result{};
    std::vector<double> values;
    for (uint32_t r = 0; r < 3; ++r) {
        // Both index bounds are inclusive: 0 to 2 yields three values. For the twist rows, which
        // hold four, this leaves out the offset, and it keeps the copy below within the three
        // columns of the result row.
        ReadDoublePropertyArray(entryOf(hInList, firstIndex + r), values, 0, 2);
        std::copy(values.begin(), values.end(), result.v[r]);
    }
    return result;
}

// Hands the whole row over in one call. One write per value would give the row several
// intermediate states.
void writeDoubles(HOBJ hProp, const double* pValues, size_t count)
{
    std::vector<ZvValSlot> slots(count);
    for (size_t i = 0; i < count; ++i) {
        slots[i].doubleVal = pValues[i];
    }
    writeSlots(hProp, kTypeDouble, slots.data(), slots.size(), 0);
}

bool isOn(HOBJ hProp)
{
    return readInt32(hProp) != 0;
}

} // namespace

// Without a driver the stage keeps an invalid list handle and registers nothing. Otherwise the
// order is fixed: register the features, fill in modes and defaults, attach the handler, and
// release the handler as the last step.
CColorTwistFunc::CColorTwistFunc(CDriver* pDriver) : CImageProcFunc(pDriver, "ColorTwist"), m_hList(INVALID_ID)
{
    if (!pDriver) {
        return;
    }
    m_hList = CreateFeatureList(kListIndex, kListDoc);
    setVisibility(m_hList, cvGuru);
    const HOBJ hList = listOf(m_hList);
    // The f... constants must match the positions that RegisterMatrixFeatures hands out in
    // sequence: enable, mode, then three rows. Adding or dropping a feature here means changing
    // the constants as well.
    RegisterMatrixFeatures(hList, "ColorTwistInputCorrectionMatrix", true, true, kRowFormat, fInputCorrectionEnable,
                           kIdentityRows, false, false, "Enables the color twist input correction matrix.", kRowMaximum,
                           -kRowMaximum, kRowStepWidth);
    // The twist matrix has no mode, so its rows follow directly after the enable switch. It is
    // also the sole editable matrix whose rows hold a fourth value, the offset.
    RegisterMatrixFeatures(hList, "ColorTwist", true, false, kRowFormat, fTwistEnable, kIdentityRows, false, true,
                           "Enables the color twist matrix. The color twist filter can be used to apply a linear "
                           "transformation to a 3 channel image. Each pixel will at first be multiplied by a 3x3 "
                           "matrix and afterwards an offset triplet can be added.",
                           kRowMaximum, -kRowMaximum, kRowStepWidth);
    RegisterMatrixFeatures(hList, "ColorTwistOutputCorrectionMatrix", true, true, kRowFormat, fOutputCorrectionEnable,
                           kIdentityRows, false, false, "Enables the output color correction matrix.", kRowMaximum,
                           -kRowMaximum, kRowStepWidth);
    // The result rows have neither switch nor mode. Their identity default already fits the
    // initial state with the three enable switches off, so no calculation is needed during
    // construction.
    RegisterMatrixFeatures(hList, "ColorTwistResultingMatrix", false, false, kRowFormat, fResultingRow0, kIdentityRows,
                           true, true, "", kResultMaximum, -kResultMaximum, kRowStepWidth);

    const HOBJ hInputMode = entryOf(hList, fInputCorrectionMode);
    addTranslation(hInputMode, "User", cticmmUser);
    addTranslation(hInputMode, "DeviceSpecific", cticmmDeviceSpecific);
    // Entries without a name are left out of the selectable modes.
    for (const CorrectionMatrixEntry& entry : kCorrectionMatrixEntries) {
        if (entry.pName) {
            addTranslation(hInputMode, entry.pName, entry.code);
        }
    }
    writeInt32(hInputMode, static_cast<int32_t>(cticmmDeviceSpecific));
    setDocString(hInputMode, kInputModeDoc);
    const HOBJ hOutputMode = entryOf(hList, fOutputCorrectionMode);
    // The mode value is used directly as the index into this table. The names must keep the order
    // of the enumeration, and ctocmmUser has to be 0 with the other five modes following without a
    // gap.
    static constexpr const char* kOutputModeNames[] = {
        "User", "XYZToAdobeRGB_D50", "XYZTosRGB_D50", "XYZToWideGamutRGB_D50", "XYZToAdobeRGB_D65", "XYZTosRGB_D65"};
    for (int32_t mode = ctocmmUser; mode <= ctocmmXYZTosRGB_D65; ++mode) {
        addTranslation(hOutputMode, kOutputModeNames[mode], mode);
    }
    writeInt32(hOutputMode, ctocmmXYZTosRGB_D50);
    setDocString(hOutputMode, kOutputModeDoc);

    {
        // Attaching runs the handler at once; it stays idle until the constructor is done, so that nothing is
        // hidden before the first change.
        std::vector<HOBJ> features;
        // Covers the settings from the first enable switch up to the row before the result. The
        // result rows stay out on purpose: the handler writes them itself, and being attached to
        // them would make it trigger itself.
        for (uint32_t index = fInputCorrectionEnable; index < fResultingRow0; ++index) {
            features.push_back(entryOf(hList, index));
        }
        // Registered with an empty feature list; the loop below attaches it to one feature at a
        // time and checks each call.
        const HOBJ hMethod =
            RegisterChangeHandler("ColorTwistFeatureChangedHandler@ii",
                                  &ChangeHandlerTrampoline<&CColorTwistFunc::ColorTwistFeatureChanged>, {});
        for (const HOBJ hFeature : features) {
            check(hFeature, zvCompRegisterCallback(hFeature, hMethod, 0, kCallerFlag));
        }
    }
    for (uint32_t r = 0; r < 3; ++r) {
        const std::string ordinal = kOrdinals[r];
        setDocString(entryOf(hList, fInputCorrectionRow0 + r),
                     ("This property stores the " + ordinal +
                      " row of a user defined 3x3 input color correction matrix if "
                      "'ColorTwistInputCorrectionMatrixMode' is set to User. For other values of "
                      "'ColorTwistInputCorrectionMatrixMode' modifying this property will have no effect.")
                         .c_str());
        setDocString(entryOf(hList, fTwistRow0 + r),
                     ("This property stores 4 values. The first 3 components for the " + ordinal +
                      " row of the 3x4 matrix, the last component is the offset of this row.")
                         .c_str());
        setDocString(entryOf(hList, fOutputCorrectionRow0 + r),
                     ("This property stores the " + ordinal +
                      " row of a user defined 3x3 output color correction matrix if "
                      "'ColorTwistOutputCorrectionMatrixMode' is set to User. For other values of "
                      "'ColorTwistOutputCorrectionMatrixMode' modifying this property will have no effect.")
                         .c_str());
    }
    for (uint32_t r = 0; r < 3; ++r) {
        setDocString(entryOf(hList, fResultingRow0 + r),
                     ("This property stores the " + std::string(kOrdinals[r]) +
                      " row of the 3x4 resulting color twist matrix. This matrix is created by multiplying the "
                      "input correction matrix by the color twist matrix by the output correction matrix. Only "
                      "active matrices will be used to calculate the resulting matrix.")
                         .c_str());
    }
    // Must stay the last step: from here on the handler does its work instead of returning at
    // once.
    m_isConstructed = true;
}

// Registers one matrix as a run of consecutive list entries that starts at firstIndex. With a
// switch and a mode, a firstIndex of n gives the switch n, the mode n+1 and the rows n+2 to n+4.
// Without a mode the rows start at n+1, and without either they start at n. The mode gets no
// values here, since they differ per matrix; the constructor adds them.
void CColorTwistFunc::RegisterMatrixFeatures(HOBJ hList, const char* pBaseName, bool withEnable, bool withMode,
                                             const char* pFormat, uint32_t firstIndex,
                                             const double (&defaultRows)[3][4], bool isReadOnly, bool withOffsets,
                                             const char* pEnableDoc, double maximum, double minimum, double stepWidth)
{
    const std::string baseName = pBaseName;
    uint32_t index = firstIndex;
    if (withEnable) {
        const HOBJ hEnable = registerProp(hList, (baseName + "Enable").c_str(), kTypeInt32, kSettingFlags, index++, "");
        addTranslation(hEnable, "Off", 0);
        addTranslation(hEnable, "On", 1);
        writeInt32(hEnable, 0);
        setVisibility(hEnable, cvGuru);
        setUIntParam(hEnable, pidRepresentation, prtRepresentation, crBoolean);
        setDocString(hEnable, pEnableDoc);
    }
    if (withMode) {
        const HOBJ hMode = registerProp(hList, (baseName + "Mode").c_str(), kTypeInt32, kSettingFlags, index++, "");
        setVisibility(hMode, cvGuru);
    }
    const uint32_t valueCount = withOffsets ? 4 : 3;
    for (int r = 0; r < 3; ++r) {
        const std::string name = sprintf("%sRow%d", pBaseName, r);
        // Goes into the call as the wanted position in the list and comes back as the handle of
        // the new property, which the writes below need.
        HOBJ hRow = index++;
        check(hList, zvPropListRegisterProp(hList, name.c_str(), kTypeDouble, valueCount,
                                            isReadOnly ? kReadOnlyRowFlags : kRowFlags, pFormat, &hRow, kCallerFlag));
        // The limits and the step width are in place before the default values are written.
        writeDouble(hRow, maximum, kLimitMaximum);
        writeDouble(hRow, minimum, kLimitMinimum);
        writeDouble(hRow, stepWidth, kLimitStepWidth);
        writeDoubles(hRow, defaultRows[r], valueCount);
        setVisibility(hRow, cvGuru);
    }
}

// hInList may be any entry of the list, because entryOf reaches the sibling at the given index
// from it.
void CColorTwistFunc::SetMatrixRowsInvisible(HOBJ hInList, uint32_t firstIndex, bool isInvisible)
{
    for (uint32_t r = 0; r < 3; ++r) {
        setFlag(entryOf(hInList, firstIndex + r), cfInvisible, isInvisible);
    }
}

// Recalculates everything from the current settings, whichever feature has changed, so no partial
// state has to be tracked between calls. An Ezv error is logged and not passed on: the method then
// still returns 0, and result rows not yet written keep their former values.
int CColorTwistFunc::ColorTwistFeatureChanged(int hFeature)
{
    if (!m_isConstructed) {
        return 0;
    }
    try {
        // The handle arrives as a plain int. It also selects the list to work on, as the siblings
        // are looked up relative to the changed entry and not through m_hList.
        const auto hChanged = static_cast<HOBJ>(hFeature);
        const auto at = [hChanged](uint32_t index) { return entryOf(hChanged, index); };
        const bool isInputOn = isOn(at(fInputCorrectionEnable));
        const auto inputMode = static_cast<uint32_t>(readInt32(at(fInputCorrectionMode)));
        const bool isTwistOn = isOn(at(fTwistEnable));
        const bool isOutputOn = isOn(at(fOutputCorrectionEnable));
        const int32_t outputMode = readInt32(at(fOutputCorrectionMode));

        // A mode is shown while its matrix is on, and the rows of a correction matrix need the
        // mode User as well. With the input correction on and set to DeviceSpecific, for example,
        // the mode is visible and its three rows are hidden.
        setFlag(at(fInputCorrectionMode), cfInvisible, !isInputOn);
        SetMatrixRowsInvisible(hChanged, fInputCorrectionRow0, !isInputOn || inputMode != cticmmUser);
        SetMatrixRowsInvisible(hChanged, fTwistRow0, !isTwistOn);
        setFlag(at(fOutputCorrectionMode), cfInvisible, !isOutputOn);
        SetMatrixRowsInvisible(hChanged, fOutputCorrectionRow0, !isOutputOn || outputMode != ctocmmUser);

        // With the three matrices off, the result is the identity with zero offsets. It has to be
        // written all the same, since the rows may still hold an earlier combination.
        if (!isInputOn && !isTwistOn && !isOutputOn) {
            for (uint32_t r = 0; r < 3; ++r) {
                writeDoubles(at(fResultingRow0 + r), kIdentityRows[r], CFltColorTwist::kRowValueCount);
            }
            return 0;
        }

        // Holds the product of output correction and twist, the two matrices that act after the
        // input correction.
        Matrix3 part = identity();
        if (isOutputOn || isTwistOn) {
            Matrix3 output = identity();
            if (isOutputOn) {
                if (outputMode == ctocmmUser) {
                    output = readMatrix(hChanged, fOutputCorrectionRow0);
                } else if (outputMode >= ctocmmXYZToAdobeRGB_D50 && outputMode <= ctocmmXYZTosRGB_D65) {
                    // The table starts with the first fixed mode, as User has no entry in it;
                    // XYZToAdobeRGB_D50 therefore maps to index 0. A mode outside the range leaves
                    // the identity in place.
                    output = toMatrix3(kOutputCorrectionMatrices[outputMode - ctocmmXYZToAdobeRGB_D50]);
                }
            }
            const Matrix3 twist = isTwistOn ? readMatrix(hChanged, fTwistRow0) : identity();
            // Output stands on the left, so a pixel passes through the twist first and the output
            // correction second. If just one of the two is on, it is taken as it is, without a
            // multiplication.
            part = isOutputOn && isTwistOn ? multiply(output, twist) : (isOutputOn ? output : twist);
        }

        Matrix3 result = part;
        if (isInputOn) {
            uint32_t code = inputMode;
            // DeviceSpecific is a placeholder: the code the driver returns takes its place, and
            // the checks below work on that code. The setting itself stays unchanged.
            if (code == cticmmDeviceSpecific) {
                code = GetDriver()->GetDeviceCapabilityFlags();
            }
            // A device that reports "DeviceSpecific" itself, or a code without matrix, gets no correction.
            Matrix3 input = identity();
            if (code == cticmmDeviceSpecific) {
                GetLogWriter().writeError("%s: Device specific correction mode detected.\n",
                                          "ColorTwistFeatureChanged");
            } else if (code == cticmmUser) {
                input = readMatrix(hChanged, fInputCorrectionRow0);
            } else if (const CorrectionMatrix* const pMatrix = FindCorrectionMatrix(code)) {
                input = toMatrix3(*pMatrix);
            } else {
                GetLogWriter().writeError("%s: No correction matrix is known for the code 0x%x.\n",
                                          "ColorTwistFeatureChanged", code);
            }
            // An input matrix that is used alone goes into the result unchanged; in particular,
            // the scaling below does not apply to it.
            if (!isTwistOn && !isOutputOn) {
                result = input;
            } else {
                // Input stands on the right and so acts on the pixel first, which gives output ×
                // twist × input in total.
                result = multiply(part, input);
                if ((code & kCorrectionMethodXYZBit) != 0) {
                    const double s0 = (result.v[0][0] + result.v[0][1]) + result.v[0][2];
                    const double s1 = (result.v[1][0] + result.v[1][1]) + result.v[1][2];
                    const double s2 = (result.v[2][0] + result.v[2][1]) + result.v[2][2];
                    const double smallest = std::min(std::min(s2, s1), s0);
                    // Only a positive sum below 1.0 scales: dividing by 0 or a negative sum would destroy the
                    // matrix.
                    if (smallest < 1.0 && smallest > 0.0) {
                        // One common factor for the nine values lifts the smallest row sum to 1.0
                        // and keeps the ratios between the rows. Row sums of 0.8, 1.0 and 1.25
                        // give the factor 1.25 and become 1.0, 1.25 and 1.5625.
                        const double factor = 1.0 / smallest;
                        for (auto& row : result.v) {
                            for (double& value : row) {
                                value *= factor;
                            }
                        }
                    }
                }
            }
        }

        std::vector<double> twistRow;
        for (uint32_t r = 0; r < 3; ++r) {
            double row[CFltColorTwist::kRowValueCount] = {result.v[r][0], result.v[r][1], result.v[r][2], 0.0};
            if (isTwistOn) {
                // Reads just the value at index 3, the offset, into the fourth column. With the
                // twist off, the offset is 0.0 even if the hidden twist row still stores another
                // value.
                ReadDoublePropertyArray(at(fTwistRow0 + r), twistRow, 3, 3);
                row[3] = twistRow[0];
            }
            writeDoubles(at(fResultingRow0 + r), row, CFltColorTwist::kRowValueCount);
        }
    } catch (const Ezv& error) {
        LogHandlerFailure("ColorTwistFeatureChanged", error);
    }
    return 0;
}

// The cast relies on CreateData, which makes the per-request data of this stage with exactly this
// filter type.
CFltColorTwist& CColorTwistFunc::GetFilter(int32_t requestNr)
{
    return static_cast<CData<CFltColorTwist>*>(GetData(requestNr))->GetFilter();
}

// Configures the filter of this request from the request's own feature list. A list that is not
// found counts as inactive, as do three switches that are off. A non-zero result of the
// predecessor is passed on before the matrix is touched.
int CColorTwistFunc::Prepare(CProcHead& head)
{
    CFltColorTwist& filter = GetFilter(head.GetRequestNr());
    const HOBJ hFirst = FindFeatureList(head, kListIndex);
    const bool isActive =
        hFirst != INVALID_ID && (isOn(entryOf(hFirst, fTwistEnable)) || isOn(entryOf(hFirst, fInputCorrectionEnable)) ||
                                 isOn(entryOf(hFirst, fOutputCorrectionEnable)));
    PrepareFilter(head, filter, isActive);
    // The predecessors are prepared first, so that currentPixelFormat, read further down, is the
    // format they leave for this stage.
    const int result = GetPredecessor() ? GetPredecessor()->Prepare(head) : 0;
    if (!isActive || result != 0) {
        return result;
    }
    // The filter's channels run blue, green, red: rows and coefficients reversed.
    CFltColorTwist::Matrix matrix{};
    std::vector<double> values;
    for (int r = 0; r < 3; ++r) {
        ReadDoublePropertyArray(entryOf(hFirst, fResultingRow0 + static_cast<uint32_t>(r)), values, 0,
                                CFltColorTwist::kRowValueCount - 1);
        // The first result row (r = 0) lands at position (2 - 0) * 4 = 8, the last one at 0.
        // Within a row the three coefficients swap ends, {a, b, c, o} becoming {c, b, a, o}; the
        // offset keeps its place at the end.
        double* const pRow = &matrix[static_cast<size_t>((2 - r) * CFltColorTwist::kRowValueCount)];
        pRow[0] = values[2];
        pRow[1] = values[1];
        pRow[2] = values[0];
        pRow[3] = values[3];
    }
    filter.SetMatrix(matrix);
    filter.SetOutputFormat(head.GetProcessingParameters().currentPixelFormat);
    return 0;
}

// Relies on Prepare having set up the filter of the same request number.
int CColorTwistFunc::Execute(CProcHead& head)
{
    return ExecuteFilter(head, GetFilter(head.GetRequestNr()));
}

// Gives each data object a filter of its own, so the matrix set for one request does not overwrite
// that of another.
std::unique_ptr<CFuncObj::CFuncObjData> CColorTwistFunc::CreateData()
{
    return MakeData(std::make_unique<CFltColorTwist>());
}

} // namespace zv
