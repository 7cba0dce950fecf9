/*
 * Extracts or rearranges the pixels of small windows, as delivered by sensors with polarization
 * filters, into a single channel image. The constructor registers the features, and two change
 * handlers keep their visibility and the limit of the channel index in step with the other
 * settings. For each request Prepare first prepares the preceding stage, then copies the features
 * into the parameters of that request's filter and announces the single channel format to later
 * stages. Execute runs the filter with those parameters, so it depends on a preceding Prepare.
 */
#include "driverframework/CImageProcFuncPolarizedDataExtraction.h"

#include <algorithm>
#include <utility>

#include "base/LogMsgWriter.h"
#include "base/propertyTreeValues.h"
#include "driverframework/CDriver.h"
#include "driverframework/CProcHead.h"
#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/propertyTreeCalls.h"
#include "stageSettingFlags.h"

namespace zv {

using namespace treecalls;

namespace {

// The filter starts switched off, so its detail features start hidden; PropertyChanged clears the
// flag on those that the selected mode calls for.
constexpr uint32_t kHiddenFeatureFlags = kSettingFlags | cfInvisible;
// Value index of the channel index's extra limit constant.
constexpr int kChannelIndexConstant = -4;

constexpr const char* kModeDocumentation =
    "Defines the way the data will be processed. In 'Vertical' mode the channels will be re-arranged one after the "
    "other thus the resulting image will have a reduced width but 'window width' times more lines then the input "
    "image. In 'Horizontal' mode, the resulting image will have a reduced height but 'window height' times more "
    "pixels per line. In 'ExtractSingle' only one selectable pixel from a user defined window will be extracted and "
    "forwarded. In 'MinimumValue' the pixel with the minimum value from a user defined window will be extracted an "
    "forwarded. In 'MeanValue' mode the mean value of all pixels within certain limits will be calculated and "
    "forwarded from a user defined window. In '2By2' mode the resulting image will have the same dimensions as the "
    "input image but the pixels of a 2 by 2 region will be rearranged into 2 by 2 macro blocks. In "
    "'DegreeOfPolarization' mode the degree of the polarization in the image is visualized. In "
    "'AngleOfPolarization' mode the angle of the polarization in the image is visualized. In "
    "'PseudoColorRepresentation' mode the degree and the angle of the polarization in the image are used to "
    "generate a pseudo-color image to visualize the degree and angle of the polarization in the image. ";

// Limits are stored as extra values of the property itself, addressed by the special indices
// kLimitMinimum and kLimitMaximum. Writing them leaves the actual value alone.
void setIntLimits(HOBJ hProp, int32_t minimum, int32_t maximum)
{
    writeInt32(hProp, minimum, kLimitMinimum);
    writeInt32(hProp, maximum, kLimitMaximum);
}

// A hidden integer feature with limits, documentation and value.
HOBJ registerLimitedInt(HOBJ hList, const char* pName, uint32_t index, int32_t minimum, int32_t maximum,
                        const char* pDocumentation, int32_t value)
{
    const HOBJ hProp = registerProp(hList, pName, kTypeInt32, kHiddenFeatureFlags, index, "");
    // The range is set before the value further down, so the property already has its limits when
    // it receives its initial value.
    setIntLimits(hProp, minimum, maximum);
    setDocString(hProp, pDocumentation);
    writeInt32(hProp, value);
    return hProp;
}

// The entry at index of the list that holds hFeature.
HOBJ siblingOf(HOBJ hFeature, uint32_t index)
{
    // Keeps the list part of the handle and swaps the entry index. If the mask covered the upper
    // 16 bits, 0x00050003 with index 1 would give 0x00050001. The index must fit into the bits
    // outside the mask, and whether such an entry exists is not tested.
    return (hFeature & kListIDMask) | index;
}

} // namespace

// Registers all features first and the change handlers last. Without a driver nothing is
// registered at all.
CImageProcFuncPolarizedDataExtraction::CImageProcFuncPolarizedDataExtraction(CDriver* pDriver)
    : CImageProcFunc(pDriver, "PolarizedDataExtraction")
{
    if (!pDriver) {
        return;
    }
    m_hList = CreateFeatureList(kListIndex, "Features of this filter will allow to extract or re-arrange pixel data "
                                            "of various multi-channel formats as well as from image sensors fitted "
                                            "with polarization filters into a single channel buffer");
    const HOBJ hList = listOf(m_hList);

    // Registered with the plain setting flags, so unlike the features below it is visible from the
    // start: it is the switch that reveals them.
    const HOBJ hEnable = registerProp(hList, "PolarizedDataExtractionEnable", kTypeInt32, kSettingFlags, fEnable, "");
    addTranslation(hEnable, "On", 1);
    addTranslation(hEnable, "Off", 0);
    setDocString(hEnable, "Enables the filter");
    writeInt32(hEnable, 0);
    // Marks the integer as a boolean for display; the stored values remain 0 and 1.
    setUIntParam(hEnable, pidRepresentation, prtRepresentation, crBoolean);

    const HOBJ hMode = registerProp(hList, "PolarizedDataExtractionMode", kTypeInt32, kHiddenFeatureFlags, fMode, "");
    // The first pair is spelled out so that the element type, a pair of const char* and int, can
    // be deduced for the rest. The numbers matter more than the order: PropertyChanged compares
    // the mode with 2 and 4 directly, so renumbering a mode means changing the handler too.
    for (const auto& [pText, value] : {std::pair{"Vertical", 0}, {"Horizontal", 1}, {"ExtractSingle", 2},
                                       {"MinimumValue", 3}, {"MeanValue", 4}, {"2By2", 5},
                                       {"DegreeOfPolarization", 7}, {"AngleOfPolarization", 6}}) {
        addTranslation(hMode, pText, value);
    }
    setDocString(hMode, kModeDocumentation);
    writeInt32(hMode, 0);

    // Width and height both range from 1 to 4, so a window has between 1 and 16 pixels and the
    // highest channel index lies between 0 and 15.
    const HOBJ hWidth = registerLimitedInt(hList, "PolarizedDataExtractionWindowWidth", fWindowWidth, 1, 4,
                                           "Defines the width of the window to be considered as a single region. "
                                           "For modes working with a fixed window width this property will be "
                                           "invisible.",
                                           2);

    const HOBJ hHeight = registerLimitedInt(hList, "PolarizedDataExtractionWindowHeight", fWindowHeight, 1, 4,
                                            "Defines the height of the window to be considered as a single region. "
                                            "For modes working with a fixed window height this property will be "
                                            "invisible.",
                                            2);

    const HOBJ hIndex = registerProp(hList, "PolarizedDataExtractionChannelIndex", kTypeInt32,
                                     kHiddenFeatureFlags | cfAlwaysForceClone, fChannelIndex, "");
    // The upper limit 3 belongs to the default window of 2 by 2: 2 * 2 - 1 = 3. WindowChanged
    // replaces it when the window changes, so new window defaults would need a new limit here as
    // well.
    setIntLimits(hIndex, 0, 3);
    writeInt32(hIndex, 0, kChannelIndexConstant);
    setDocString(hIndex, "If 'PolarizedDataExtractionMode' is set to 'ExtractSingle' this property will define which "
                         "pixel from a given window(default: 2 by 2) shall be extracted.");
    writeInt32(hIndex, 0);

    const HOBJ hInterpolation = registerProp(hList, "PolarizedDataExtractionInterpolationMode", kTypeInt32,
                                             kHiddenFeatureFlags, fInterpolationMode, "");
    addTranslation(hInterpolation, "Off", 0);
    addTranslation(hInterpolation, "Linear", 1);
    setDocString(hInterpolation, "Defines the interpolation mode for the data extraction. Everything different from "
                                 "'Off' will result in a larger output image. Interpolation will be applied to a "
                                 "'PolarizedDataExtractionWindow' of 2 by 2 only.");
    writeInt32(hInterpolation, 0);

    registerLimitedInt(hList, "PolarizedDataExtractionLowerLimit", fLowerLimit, 0, 65535,
                       "If 'PolarizedDataExtractionMode' is set to 'MeanValue' this property will define the minimum "
                       "value for a pixel to be taken into account for the mean calculation.",
                       0);
    // Starts at 255 although the limit allows values up to 65535, so for pixels with more than 8
    // bits this may have to be raised.
    registerLimitedInt(hList, "PolarizedDataExtractionUpperLimit", fUpperLimit, 0, 65535,
                       "If 'PolarizedDataExtractionMode' is set to 'MeanValue' this property will define the maximum "
                       "value for a pixel to be taken into account for the mean calculation.",
                       255);

    setVisibility(m_hList, cvExpert);
    // The call above covers only the list itself; this one starts at its first entry to reach the
    // features inside.
    SetListVisibilityToExpertRecursively(firstEntryOf(m_hList));

    // One handler serves all three features. It can do so because it does not care which of them
    // changed and looks up what it needs through siblingOf.
    RegisterChangeHandler("PolarizedDataExtractionPropertyChangedHandler@ii",
                          &ChangeHandlerTrampoline<&CImageProcFuncPolarizedDataExtraction::PropertyChanged>,
                          {hEnable, hMode, hInterpolation});
    RegisterChangeHandler("PolarizedDataExtractionWindowChangedHandler@ii",
                          &ChangeHandlerTrampoline<&CImageProcFuncPolarizedDataExtraction::WindowChanged>,
                          {hWidth, hHeight});
}

// The filters do not touch the layout when they are destroyed.
CImageProcFuncPolarizedDataExtraction::~CImageProcFuncPolarizedDataExtraction() = default;

// Recomputes the visibility of the dependent features from the current enable state and mode. With
// the filter on and mode 2, the mode, interpolation and channel index are shown and both limits
// hidden; with mode 4, the mode and both limits are shown and the other two hidden. Tree errors
// are logged and 0 is returned regardless.
int CImageProcFuncPolarizedDataExtraction::PropertyChanged(int hFeature)
{
    try {
        const auto hChanged = static_cast<HOBJ>(hFeature);
        const bool isOff = readInt32(siblingOf(hChanged, fEnable)) == 0;
        const int32_t mode = readInt32(siblingOf(hChanged, fMode));
        setFlag(siblingOf(hChanged, fMode), cfInvisible, isOff);
        // Modes 0 to 2, which are Vertical, Horizontal and ExtractSingle, are the ones that offer
        // interpolation.
        setFlag(siblingOf(hChanged, fInterpolationMode), cfInvisible, isOff || mode > 2);
        setFlag(siblingOf(hChanged, fChannelIndex), cfInvisible, isOff || mode != 2);
        setFlag(siblingOf(hChanged, fLowerLimit), cfInvisible, isOff || mode != 4);
        setFlag(siblingOf(hChanged, fUpperLimit), cfInvisible, isOff || mode != 4);
    } catch (const Ezv& error) {
        LogHandlerFailure("PropertyChanged", error);
    }
    return 0;
}

// Adapts the upper limit of the channel index to the window: 3 by 2 gives 3 * 2 - 1 = 5. Only the
// limit is written here; the stored index is not adjusted, which is why Prepare clamps it again.
int CImageProcFuncPolarizedDataExtraction::WindowChanged(int hFeature)
{
    try {
        const auto hChanged = static_cast<HOBJ>(hFeature);
        const int32_t width = readInt32(siblingOf(hChanged, fWindowWidth));
        const int32_t height = readInt32(siblingOf(hChanged, fWindowHeight));
        const HOBJ hIndex = siblingOf(hChanged, fChannelIndex);
        const int32_t maximum = width * height - 1;
        // Skips the write if the limit is already right, for instance when a 4 by 1 window becomes
        // 2 by 2 in a way that ends at the same maximum of 3.
        if (readInt32(hIndex, kLimitMaximum) != maximum) {
            writeInt32(hIndex, maximum, kLimitMaximum);
        }
    } catch (const Ezv& error) {
        LogHandlerFailure("WindowChanged", error);
    }
    return 0;
}

// The unchecked cast depends on CreateData building this filter type for the data object.
CFltPolarizedDataExtraction& CImageProcFuncPolarizedDataExtraction::GetFilter(int32_t requestNr)
{
    return static_cast<CData<CFltPolarizedDataExtraction>*>(GetData(requestNr))->GetFilter();
}

// Works in a fixed order: offer the accepted input formats, prepare the predecessor, set the
// enable state, then read the features. Errors of the predecessor are returned before the filter
// is touched.
int CImageProcFuncPolarizedDataExtraction::Prepare(CProcHead& head)
{
    CFltPolarizedDataExtraction& filter = GetFilter(head.GetRequestNr());
    const HOBJ hFirst = FindFeatureList(head, kListIndex);
    // The enable feature is read only if the list was found. A request whose settings lack the
    // list is treated as switched off, which also guarantees a usable hFirst for all reads below.
    const bool isOn = hFirst != INVALID_ID && readInt32(entryOf(hFirst, fEnable)) == 1;
    if (isOn) {
        std::vector<TImageBufferPixelFormat> scratch;
        // Done before the predecessor is prepared, so that earlier stages can respect the formats
        // this filter takes.
        SetSupportedInputFormats(head, filter.GetSupportedInputFormats(), scratch);
    }
    if (GetPredecessor()) {
        const int result = GetPredecessor()->Prepare(head);
        if (result != 0) {
            return result;
        }
    }
    // Also runs when the feature is off, so that a filter enabled for an earlier use is disabled
    // again.
    head.AddIntermediateBuffers(static_cast<uint32_t>(filter.SetEnable(isOn)));
    if (!isOn) {
        // Leaves the current pixel format as the predecessor set it, so a disabled stage does not
        // affect what later stages see.
        return 0;
    }
    // A reference, so the assignment at the end changes the format that later stages read. It is
    // taken after the predecessor's Prepare, which may have altered the format.
    TImageBufferPixelFormat& current = head.GetProcessingParameters().currentPixelFormat;
    CFltPolarizedDataExtraction::Parameters parameters;
    // Has to be stored before current is overwritten below, as the filter needs the format of the
    // incoming image and not that of its result.
    parameters.inputFormat = current;
    parameters.mode = readInt32(entryOf(hFirst, fMode));
    parameters.windowWidth = readInt32(entryOf(hFirst, fWindowWidth));
    parameters.windowHeight = readInt32(entryOf(hFirst, fWindowHeight));
    int32_t index = readInt32(entryOf(hFirst, fChannelIndex));
    parameters.interpolation = readInt32(entryOf(hFirst, fInterpolationMode));
    parameters.lowerLimit = readInt32(entryOf(hFirst, fLowerLimit));
    parameters.upperLimit = readInt32(entryOf(hFirst, fUpperLimit));
    // A stored index can lie beyond a window that shrank since: it would split into a position outside it.
    const int32_t width = std::max(parameters.windowWidth, 1);
    // The lower bound of 1 on both sides keeps the last index at 0 or above, which clamp needs for
    // a valid range, and keeps the division below from dividing by zero. The product is formed in
    // 64 bits so that it cannot overflow.
    const int64_t lastIndex = int64_t{width} * std::max(parameters.windowHeight, 1) - 1;
    // With a window of 2 by 2 the last index is 3, so a stored 7 becomes 3 and ends up at row 1,
    // column 1.
    index = static_cast<int32_t>(std::clamp<int64_t>(index, 0, lastIndex));
    // Splits the index row by row: in a window 3 wide and 2 high, index 4 gives row 4 / 3 = 1 and
    // column 4 - 1 * 3 = 1.
    parameters.verticalPosition = index / width;
    parameters.horizontalPosition = index - parameters.verticalPosition * width;
    filter.SetParameters(parameters);
    // Comes last and only on the enabled path: later stages must prepare for the single channel
    // output, while the filter itself has already received the input format.
    current = CFltPixelProcessingBase::GetSingleChannelFormat(current);
    return 0;
}

int CImageProcFuncPolarizedDataExtraction::Execute(CProcHead& head)
{
    return ExecuteFilter(head, GetFilter(head.GetRequestNr()));
}

std::unique_ptr<CFuncObj::CFuncObjData> CImageProcFuncPolarizedDataExtraction::CreateData()
{
    // Creates the filter that GetFilter later hands out, working with the layout held by this
    // object.
    return MakeData(std::make_unique<CFltPolarizedDataExtraction>(m_layout));
}

} // namespace zv
