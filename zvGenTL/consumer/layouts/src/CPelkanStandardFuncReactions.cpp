// The standard layout's reactions to camera property changes.
#include "gentlconsumer/CPelkanStandardFunc.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/pelkanListIndices.h"
#include "kelvane/kelvane.h"
#include "pelkanFeatureHelpers.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zv {
namespace {

using namespace treecalls;

void hide(HOBJ hComponent, bool hidden)
{
    if (hComponent != INVALID_ID)
        setFlag(hComponent, cfInvisible, hidden);
}

// The value of the dictionary entry named name of hProp (an integer property of either width).
bool dictionaryValue(HOBJ hProp, const std::string& name, int64_t& value)
{
    std::vector<std::pair<std::string, int64_t>> wide;
    try {
        CComponentAccessor(hProp).getTranslationTable(wide);
    } catch (const Ezv&) {
        std::vector<std::pair<std::string, int32_t>> narrow;
        CComponentAccessor(hProp).getTranslationTable(narrow);
        for (const auto& [text, entry] : narrow)
            wide.emplace_back(text, entry);
    }
    for (const auto& [text, entry] : wide) {
        if (text == name) {
            value = entry;
            return true;
        }
    }
    return false;
}

bool isWide(HOBJ hProp)
{
    std::vector<std::pair<std::string, int64_t>> wide;
    try {
        CComponentAccessor(hProp).getTranslationTable(wide);
        return true;
    } catch (const Ezv&) {
        return false;
    }
}

// Writes the entry named name; false when hProp has none.
bool writeByName(HOBJ hProp, const std::string& name)
{
    int64_t value = 0;
    if (!dictionaryValue(hProp, name, value))
        return false;
    if (isWide(hProp))
        writeInt64(hProp, value);
    else
        writeInt32(hProp, static_cast<int32_t>(value));
    return true;
}

// The activation entry name of a legacy trigger mode; empty: leave it.
std::string activationFor(int32_t triggerMode, HOBJ hActivation)
{
    int64_t unused = 0;
    switch (triggerMode) {
    case 2:
        return "LevelLow";
    case 3:
        return "LevelHigh";
    case 4:
        return "FallingEdge";
    case 5:
        return "RisingEdge";
    case 6:
        if (dictionaryValue(hActivation, "LevelHigh", unused))
            return "LevelHigh";
        return dictionaryValue(hActivation, "RisingEdge", unused) ? "RisingEdge" : "";
    case 7:
        if (dictionaryValue(hActivation, "LevelLow", unused))
            return "LevelLow";
        return dictionaryValue(hActivation, "FallingEdge", unused) ? "FallingEdge" : "";
    default:
        return "";
    }
}

constexpr uint32_t kParameterAoiMode = 0;
constexpr uint32_t kParameterAoi = 1;
constexpr uint32_t kParameterControllerSpeed = 3;
constexpr uint32_t kParameterControllerDelay = 4;
constexpr uint32_t kParameterControllerParameter = 5;
constexpr int32_t kControllerSpeedUser = 3;

bool isImplemented(GenApi::IBase* pFeature)
{
    return pFeature != nullptr && GenApi::IsImplemented(pFeature->GetAccessMode());
}

} // namespace

int CPelkanStandardFunc::UpdateDeviceAutoControlState(HOBJ hCameraSettings, HOBJ /*hGain*/, bool* pIsAGCOn,
                                                      HOBJ /*hExposure*/, bool* pIsAECOn)
{
    const HOBJ h = hCameraSettings;
    const int32_t tm = readOr(sibling(h, kCameraTriggerModeIndex), 0);
    const HOBJ hExposeMode = sibling(h, kCameraExposeModeIndex);
    const int32_t em = readOr(hExposeMode, 0);
    const int32_t aec = readOr(sibling(h, kCameraAutoExposeControlIndex), 0);
    const int32_t agc = readOr(sibling(h, kCameraAutoGainControlIndex), 0);
    const HOBJ hParameters = sibling(h, kCameraAutoControlParametersIndex);
    const auto parameter = [&](uint32_t index) { return listEntryAt(hParameters, index); };

    hide(hExposeMode, tm != 0);
    const HOBJ hSpeed = parameter(kParameterControllerSpeed);
    if (hSpeed != INVALID_ID && acceptsInt32(hSpeed, kControllerSpeedUser))
        check(hSpeed, zvPropRemoveTranslationEntry(hSpeed, "User", kCallerFlag));

    const bool isTriggerWidth = tm == 6 || tm == 7;
    const bool isWithoutShutter = tm == 0 && em == 2;
    if (pIsAGCOn != nullptr)
        *pIsAGCOn = agc == 1;
    if (pIsAECOn != nullptr)
        *pIsAECOn = isTriggerWidth || aec == 1 || isWithoutShutter;

    const CameraFeatures& f = m_features;
    hide(hSpeed, !isImplemented(f.GainAutoSpeed) && !isImplemented(f.ExposureAutoSpeed));
    hide(parameter(kParameterControllerDelay),
         !isImplemented(f.GainAutoDelayImages) && !isImplemented(f.ExposureAutoDelayImages));
    hide(parameter(kParameterControllerParameter), true);

    const bool gainLimitsHidden = agc == 0 || !f.AutoLimitsComplete;
    hide(parameter(kParameterGainLowerLimit), gainLimitsHidden);
    hide(parameter(kParameterGainUpperLimit), gainLimitsHidden);
    if (!isImplemented(f.GainAutoLowerLimit) && parameter(kParameterGainLowerLimit) != INVALID_ID)
        setFlag(parameter(kParameterGainLowerLimit), cfWriteAccess, false);
    const bool exposeLimitsHidden = aec == 0 || !f.AutoLimitsComplete || isTriggerWidth || isWithoutShutter;
    hide(parameter(kParameterExposeLowerLimit), exposeLimitsHidden);
    hide(parameter(kParameterExposeUpperLimit), exposeLimitsHidden);

    hide(parameter(kParameterAoiMode), true);
    hide(parameter(kParameterAoi), true);
    hide(hParameters, agc == 0 && aec == 0);
    return 0;
}

int CPelkanStandardFunc::CamPropHandler(int hComponent)
{
    HOBJ h = static_cast<HOBJ>(hComponent);
    const HOBJ hParent = getHandleParam(h, pidParentList);
    if (hasComponentAt(hParent) && CComponentAccessor(hParent).getStringParam(pidName) == "AutoControlParameters")
        h = hParent;

    const HOBJ hInterface = sibling(h, kCameraTriggerInterfaceIndex);
    const HOBJ hTriggerMode = sibling(h, kCameraTriggerModeIndex);
    const HOBJ hTriggerSource = sibling(h, kCameraTriggerSourceIndex);
    const int32_t ti = readOr(hInterface, 0);
    hide(hTriggerMode, ti != 0);
    hide(hTriggerSource, ti != 0);
    hide(sibling(h, kCameraBurstFrameCountIndex), ti == 0);

    const HOBJ hControls = sibling(h, kCameraTriggerControlsIndex);
    const bool isComplete = m_features.TriggerFeaturesComplete && hControls != INVALID_ID;
    if (isComplete) {
        hide(hControls, ti == 0);
        for (HOBJ hEntry = firstEntryOf(hControls); hasComponentAt(hEntry);
             hEntry = getHandleParam(hEntry, pidNextSibling))
            hide(hEntry, ti == 0);
    }

    const int32_t tm = readOr(hTriggerMode, 0);
    hide(sibling(h, kCameraFrameDelayIndex), tm < 2 || ti != 0);

    if (ti == 0 && isComplete) {
        hide(hTriggerSource, tm < 2);
        const HOBJ hFrameStart = CComponentAccessor(hControls).findComponent("FrameStart", 0, 0);
        if (hasComponentAt(hFrameStart)) {
            const HOBJ hMode = listEntryAt(hFrameStart, kControlTriggerMode);
            if (hMode != INVALID_ID) {
                if (isWide(hMode))
                    writeInt64(hMode, tm != 0 ? 1 : 0);
                else
                    writeInt32(hMode, tm != 0 ? 1 : 0);
            }

            if (hTriggerSource != INVALID_ID) {
                const std::string source = CComponentAccessor(hTriggerSource).readValueAsString();
                const HOBJ hInput = hasComponentAt(m_hDigitalInputs)
                                        ? CComponentAccessor(m_hDigitalInputs).findComponent(source, 0, 0)
                                        : INVALID_ID;
                const LineRecord* pLine = nullptr;
                if (hasComponentAt(hInput)) {
                    const void* pPointer = getParam(hInput, pidSharedUserData).value.ptrRep;
                    for (const std::unique_ptr<LineRecord>& pRecord : m_lineRecords)
                        if (pRecord.get() == pPointer)
                            pLine = pRecord.get();
                }
                const HOBJ hSourceControl = listEntryAt(hFrameStart, kControlTriggerSource);
                if (pLine != nullptr && hSourceControl != INVALID_ID)
                    WriteTriggerSource(hSourceControl, *pLine);
                else if (pLine == nullptr)
                    GetLogWriter().writeError("%s: ERROR: Invalid trigger source mode! BUG in implementation!\n",
                                              "CamPropHandler");
            }

            const HOBJ hActivation = listEntryAt(hFrameStart, kControlTriggerActivation);
            if (hActivation != INVALID_ID) {
                const std::string activation = activationFor(tm, hActivation);
                if (!activation.empty())
                    writeByName(hActivation, activation);
            }
            const HOBJ hDelay = listEntryAt(hFrameStart, kControlTriggerDelay);
            const HOBJ hFrameDelay = sibling(h, kCameraFrameDelayIndex);
            if (hDelay != INVALID_ID && hFrameDelay != INVALID_ID)
                writeDouble(hDelay, static_cast<double>(readInt32(hFrameDelay)));
        }
    }

    const HOBJ hGain = sibling(h, kCameraGainIndex);
    const HOBJ hExpose = sibling(h, kCameraExposeIndex);
    bool gainHidden = false;
    bool exposeHidden = false;
    // The controller exchanges values with both properties; a camera without one of them has no controller.
    if (hGain != INVALID_ID && hExpose != INVALID_ID)
        UpdateAutoControlState(h, hGain, &gainHidden, hExpose, &exposeHidden);

    bool em2 = false;
    const HOBJ hExposeMode = sibling(h, kCameraExposeModeIndex);
    if (hExposeMode != INVALID_ID) {
        hide(hExposeMode, tm != 0);
        em2 = readInt32(hExposeMode) == 2;
    }
    exposeHidden = exposeHidden || tm == 6 || (tm == 0 && em2);
    hide(hGain, gainHidden);
    hide(hExpose, exposeHidden);

    OnCameraPropertyChangedCustom(h);
    return 0;
}

} // namespace zv
