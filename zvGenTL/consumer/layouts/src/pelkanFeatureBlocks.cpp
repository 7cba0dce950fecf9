// The camera and digital I/O features the classic layouts bind.
#include "gentlconsumer/pelkanFeatureBlocks.h"

#include "gentlconsumer/nodeMapLookups.h"

#include <algorithm>
#include <cctype>

namespace zv {
namespace {

// The lookup kinds of the feature blocks: the implemented node of the name; else of the name + "Abs"; else of the
// alternative; and for the auto limits the first implemented of "zv" + name, name and name + "Abs".
GenApi::INode* plain(const GenApi::CNodeMapRef& nodeMap, const char* pName)
{
    return GetImplementedNode(nodeMap, pName);
}

GenApi::INode* withAbs(const GenApi::CNodeMapRef& nodeMap, const char* pName)
{
    return GetNodeWithFallback(nodeMap, pName);
}

GenApi::INode* withAlternative(const GenApi::CNodeMapRef& nodeMap, const char* pName, const char* pAlternative)
{
    return GetNodeWithFallback(nodeMap, pName, pAlternative);
}

GenApi::INode* limit(const GenApi::CNodeMapRef& nodeMap, const std::string& name)
{
    return GetFirstImplementedNode(nodeMap, "zv" + name, {name, name + "Abs"});
}

bool hasSymbolic(const GenApi::CEnumerationPtr& pEnum, const std::string& name)
{
    GenApi::gcstring_vector symbolics;
    pEnum->GetSymbolics(symbolics);
    return std::find(symbolics.begin(), symbolics.end(), name) != symbolics.end();
}

} // namespace

void CameraFeatures::Bind(const GenApi::CNodeMapRef& nodeMap)
{
    SensorTaps = plain(nodeMap, "SensorTaps");
    SensorWidth = plain(nodeMap, "SensorWidth");
    SensorHeight = plain(nodeMap, "SensorHeight");
    WidthMax = plain(nodeMap, "WidthMax");
    HeightMax = plain(nodeMap, "HeightMax");
    OffsetX = plain(nodeMap, "OffsetX");
    OffsetY = plain(nodeMap, "OffsetY");
    BinningHorizontal = plain(nodeMap, "BinningHorizontal");
    BinningVertical = plain(nodeMap, "BinningVertical");
    PartialScanMode = plain(nodeMap, "PartialScanMode");
    PixelColorFilter = plain(nodeMap, "PixelColorFilter");
    TestImageSelector = plain(nodeMap, "TestImageSelector");
    GainSelector = plain(nodeMap, "GainSelector");
    Gain = withAbs(nodeMap, "Gain");
    GainAuto = plain(nodeMap, "GainAuto");
    GainAutoDelayImages = withAlternative(nodeMap, "zvGainAutoDelayImages", "GainAutoDelayImages");
    GainAutoSpeed = withAlternative(nodeMap, "zvGainAutoSpeed", "GainAutoSpeed");
    BlackLevel = withAbs(nodeMap, "BlackLevel");
    BlackLevelRaw = plain(nodeMap, "BlackLevelRaw");
    BalanceWhiteAuto = plain(nodeMap, "BalanceWhiteAuto");
    ExposureAuto = plain(nodeMap, "ExposureAuto");
    ExposureAutoDelayImages = withAlternative(nodeMap, "zvExposureAutoDelayImages", "ExposureAutoDelayImages");
    ExposureAutoSpeed = withAlternative(nodeMap, "zvExposureAutoSpeed", "ExposureAutoSpeed");
    ExposureMode = plain(nodeMap, "ExposureMode");
    ALCAdjustMode = plain(nodeMap, "ALCAdjustMode");
    ALCAdjustRaw = plain(nodeMap, "ALCAdjustRaw");
    ExposureAutoAverageGrey = withAlternative(nodeMap, "zvExposureAutoAverageGrey", "DesiredAverageGreyValue_pc");
    ExposureTime = withAbs(nodeMap, "ExposureTime");
    AcquisitionFrameRate = withAbs(nodeMap, "AcquisitionFrameRate");
    DeviceClockFrequency = withAlternative(nodeMap, "zvDeviceClockFrequency", "AcquisitionPixelClock");
    TapCalibrationMode = plain(nodeMap, "TapCalibrationMode");
    TriggerSelector = plain(nodeMap, "TriggerSelector");
    TriggerMode = plain(nodeMap, "TriggerMode");
    TriggerSoftware = plain(nodeMap, "TriggerSoftware");
    TriggerSource = plain(nodeMap, "TriggerSource");
    TriggerActivation = plain(nodeMap, "TriggerActivation");
    TriggerDelay = withAbs(nodeMap, "TriggerDelay");
    AcquisitionBurstFrameCount = withAbs(nodeMap, "AcquisitionBurstFrameCount");
    SharpnessMode = plain(nodeMap, "SharpnessMode");
    SharpnessRaw = plain(nodeMap, "SharpnessRaw");
    DeviceSensorColorMode = withAlternative(nodeMap, "zvDeviceSensorColorMode", "SensorColorMode");
    AcquisitionFrameRateEnable = plain(nodeMap, "zvAcquisitionFrameRateEnable");

    GainAutoLowerLimit = limit(nodeMap, "GainAutoLowerLimit");
    GainAutoUpperLimit = limit(nodeMap, "GainAutoUpperLimit");
    ExposureAutoLowerLimit = limit(nodeMap, "ExposureAutoLowerLimit");
    ExposureAutoUpperLimit = limit(nodeMap, "ExposureAutoUpperLimit");

    TriggerSelectorEntryCount = 0;
    if (TriggerSelector) {
        GenApi::gcstring_vector symbolics;
        TriggerSelector->GetSymbolics(symbolics);
        TriggerSelectorEntryCount = symbolics.size();
    }
    TriggerFeaturesComplete = TriggerSelector && TriggerMode && TriggerSource && TriggerActivation;
    AutoLimitsComplete = GainAutoUpperLimit && ExposureAutoLowerLimit && ExposureAutoUpperLimit;

    ModelNameSuffixCode = 0;
    const GenApi::CStringPtr pModelName = plain(nodeMap, "DeviceModelName");
    if (IsNodeReadable(pModelName)) {
        std::string model = pModelName->GetValue();
        std::transform(model.begin(), model.end(), model.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (model.size() >= 2) {
            switch (model.back()) {
            case 'G':
                ModelNameSuffixCode = kSuffixG;
                break;
            case 'C':
                ModelNameSuffixCode = kSuffixC;
                break;
            case 'I':
                ModelNameSuffixCode = kSuffixI;
                break;
            default:
                break;
            }
        }
    }

    if (BalanceWhiteAuto) {
        try {
            BalanceWhiteAuto->FromString("Off", true);
        } catch (const GenICam::GenericException&) {
            // A camera that refuses "Off" keeps its own balance mode.
        }
    }
    try {
        if (!IsNodeWritable(OffsetY) && IsNodeWritable(SensorTaps)) {
            if (hasSymbolic(SensorTaps, "One"))
                SensorTaps->FromString("One", true);
            else if (hasSymbolic(SensorTaps, "Two"))
                SensorTaps->FromString("Two", true);
        }
    } catch (const GenICam::GenericException&) {
        // The tap setting is a convenience; the lookups above stay valid.
    }
}

void DigitalIOFeatures::Bind(const GenApi::CNodeMapRef& nodeMap)
{
    LineSelector = plain(nodeMap, "LineSelector");
    LineMode = plain(nodeMap, "LineMode");
    LineInverter = plain(nodeMap, "LineInverter");
    LineStatus = plain(nodeMap, "LineStatus");
    LineSource = plain(nodeMap, "LineSource");
    LineFormat = plain(nodeMap, "LineFormat");
    UserOutputSelector = plain(nodeMap, "UserOutputSelector");
    UserOutputValue = plain(nodeMap, "UserOutputValue");
    LineUpdate = plain(nodeMap, "LineUpdate");
    LineThreshold = plain(nodeMap, "LineThreshold");
    HRTCSelector = plain(nodeMap, "HRTCSelector");
    HRTCProgramSizeMax = plain(nodeMap, "HRTCProgramSizeMax");
    HRTCWaitClocksMax = plain(nodeMap, "HRTCWaitClocksMax");
    HRTCClockFrequency = plain(nodeMap, "HRTCClockFrequency");
    HRTCActive = plain(nodeMap, "HRTCActive");
    HRTCVersion = plain(nodeMap, "HRTCVersion");
    HRTCProgram = plain(nodeMap, "HRTCProgram");
    LineSelectorEntries.clear();
    if (LineSelector) {
        GenApi::gcstring_vector symbolics;
        LineSelector->GetSymbolics(symbolics);
        LineSelectorEntries.assign(symbolics.begin(), symbolics.end());
    }
}

} // namespace zv
