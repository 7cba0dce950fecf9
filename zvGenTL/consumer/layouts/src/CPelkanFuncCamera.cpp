// The classic layout's camera setting: the base properties and their change handler.
#include "gentlconsumer/CPelkanFunc.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/propertyTreeErrors.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/CDriver.h"
#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlcommon/pixelFormatHelpers.h"
#include "gentlconsumer/DevicePelkan.h"
#include "gentlconsumer/GenICamAdapter.h"
#include "gentlconsumer/GenICamAdapterRemoteDevice.h"
#include "gentlconsumer/componentFlagSets.h"
#include "gentlconsumer/genICamExceptionLog.h"
#include "gentlconsumer/pelkanListIndices.h"
#include "kelvane/kelvane.h"
#include "pelkanFeatureHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace zv {
namespace {

using namespace treecalls;

constexpr uint32_t kFlagsReadAccessOnly = cfReadAccess;
constexpr int32_t kDefaultExpose_us = 20000;

constexpr uint32_t kCameraPartialScanIndex = 10;
constexpr uint32_t kCameraBinningIndex = 14;

// A camera double as int32, saturated; NaN as 0.
int32_t clampInt32(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int32_t>(std::clamp(value, static_cast<double>(std::numeric_limits<int32_t>::min()),
                                           static_cast<double>(std::numeric_limits<int32_t>::max())));
}

void warnUnsupported(const ILogMsgWriter& log, const char* pFunction, const char* pProperty)
{
    log.writeWarning("%s: WARNING: The %s feature is currently unsupported by this device. A firmware update will "
                     "fix this.\n",
                     pFunction, pProperty);
}

HOBJ existingCameraEntry(HOBJ hList, uint32_t index)
{
    const HOBJ hEntry = entryOf(firstEntryOf(hList), index);
    return hasComponentAt(hEntry) ? hEntry : INVALID_ID;
}

// Every available entry of pEnum as a dictionary entry of hProp.
void registerEntriesFromEnumeration(HOBJ hProp, const GenApi::CEnumerationPtr& pEnum)
{
    GenApi::NodeList_t entries;
    pEnum->GetEntries(entries);
    for (GenApi::INode* pNode : entries) {
        auto* pEntry = dynamic_cast<GenApi::IEnumEntry*>(pNode);
        if (pEntry != nullptr && GenApi::IsAvailable(pEntry->GetAccessMode()))
            addTranslation(hProp, pEntry->GetSymbolic().c_str(), pEntry->GetValue());
    }
}

} // namespace

void CPelkanFunc::CreateBase(const std::string& name)
{
    CDriver* pDriver = GetDriver();
    if (pDriver == nullptr)
        throw EInternalError("CreateBase needs a driver");
    const HOBJ hSetting = pDriver->GetSettingTemplate();
    // Deletes the new list itself when its registration fails.
    const HOBJ hCamera = CComponentAccessor(hSetting).createList(name, 0, cfReadAccess | cfWriteAccess, 1);
    try {
        setDocString(hCamera, "This list contains features to control the device");
        SetCameraSettingsList(hCamera);

        uint32_t binningWrite = 0;
        if (!AreAOIFeaturesReadOnly() &&
            (IsNodeWritable(m_features.BinningHorizontal) || IsNodeWritable(m_features.BinningVertical)))
            binningWrite = cfWriteAccess;
        const int64_t maxH = m_features.BinningHorizontal ? m_features.BinningHorizontal->GetMax() : 1;
        const int64_t maxV = m_features.BinningVertical ? m_features.BinningVertical->GetMax() : 1;
        RegisterBinningModeProperty(hCamera, binningWrite, kCameraBinningIndex, maxH, maxV);
        if (IsNodeWritable(m_features.BinningHorizontal))
            m_features.BinningHorizontal->SetValue(1, true);
        if (IsNodeWritable(m_features.BinningVertical))
            m_features.BinningVertical->SetValue(1, true);

        RegisterAOIList(hCamera);
        RegisterExposureModeProperty(hCamera);
        RegisterExposureTimeProperty(hCamera);
        RegisterGainProperty(hCamera);
        RegisterTestModeProperty(hCamera);

        CreateAutoControlParameterList(kCameraAutoControlParametersIndex, kCameraAutoControlModeIndex,
                                       kCameraAutoGainControlIndex, kCameraAutoExposeControlIndex,
                                       entryOf(firstEntryOf(hCamera), kCameraAoiIndex));
        // The limit set-up copies both ranges; a camera without one of them keeps the defaults.
        const HOBJ hGain = existingCameraEntry(hCamera, kCameraGainIndex);
        const HOBJ hExpose = existingCameraEntry(hCamera, kCameraExposeIndex);
        if (hGain != INVALID_ID && hExpose != INVALID_ID)
            UpdateAutoControlLimits(firstEntryOf(hCamera), hGain, hExpose);

        CreateBaseCustom(hCamera);

        RegisterImageRequestTimeoutProperty(hCamera, kCameraRequestTimeoutIndex);
        const HOBJ hPixelFormat = RegisterTransferPixelFormatProperty(hCamera, kCameraPixelFormatIndex);
        if (hPixelFormat != INVALID_ID && !IsNodeWritable(GetMandatoryFeatures().m_pPixelFormat))
            setFlag(hPixelFormat, cfWriteAccess, false);
        RegisterCapturePixelFormats();

        m_hCameraPropChangedMethod =
            registerMethod(listOf(pDriver->GetCallbacksList()), "PelkanCameraPropChangedStub@ii",
                           &CPelkanFunc::PelkanCameraPropChangedStub, this, 0, kFirstFreeIndex);
    } catch (const Ezv&) {
        CComponentAccessor(hCamera).deleteList();
        SetCameraSettingsList(INVALID_ID);
        throw;
    } catch (const GenICam::GenericException& e) {
        LogGenICamException(e, "CreateBase", __LINE__, GetLogWriter());
        CComponentAccessor(hCamera).deleteList();
        SetCameraSettingsList(INVALID_ID);
        throw EInternalError(FormatGenICamException(e, ""));
    }
}

void CPelkanFunc::RegisterAOIList(HOBJ hList)
{
    const ILogMsgWriter& log = GetLogWriter();
    CComponentAccessor::cloneListInto(listOf(hList), listOf(GetDriver()->GetAoiTemplate()), "", kCameraAoiIndex);
    const HOBJ hFirst = firstEntryOf(entryOf(firstEntryOf(hList), kCameraAoiIndex));
    const HOBJ hX = entryOf(hFirst, 0);
    const HOBJ hY = entryOf(hFirst, 1);
    const HOBJ hW = entryOf(hFirst, 2);
    const HOBJ hH = entryOf(hFirst, 3);

    // Required: a camera without them fails here.
    const GenApi::CIntegerPtr& pWidth = GetMandatoryFeatures().m_pWidth;
    const GenApi::CIntegerPtr& pHeight = GetMandatoryFeatures().m_pHeight;
    const auto setSize = [&](HOBJ hProp, const GenApi::CIntegerPtr& pMax, const GenApi::CIntegerPtr& pSize) {
        const int64_t maximum = pMax->GetValue();
        writeInt32(hProp, clampInt32(maximum), kLimitMaximum);
        writeInt32(hProp, clampInt32(pSize->GetMin()), kLimitMinimum);
        writeInt32(hProp, clampInt32(pSize->GetInc()), kLimitStepWidth);
        writeInt32(hProp, static_cast<int32_t>(maximum));
    };
    setSize(hW, m_features.WidthMax, pWidth);
    setSize(hH, m_features.HeightMax, pHeight);

    const auto setOffset = [&](HOBJ hProp, const GenApi::CIntegerPtr& pOffset, const GenApi::CIntegerPtr& pMax,
                               const char* pAxis) {
        if (!pOffset) {
            log.writeWarning("%s: WARNING: The %s-offset feature currently is unsupported by this device. A firmware "
                             "update will fix this.\n",
                             "RegisterAOIList", pAxis);
            setFlag(hProp, cfWriteAccess, false);
            writeInt32(hProp, 0);
            return;
        }
        const int64_t minimum = pOffset->GetMin();
        const int64_t increment = pOffset->GetInc();
        writeInt32(hProp, clampInt32(minimum), kLimitMinimum);
        writeInt32(hProp, clampInt32(pMax->GetValue() - increment), kLimitMaximum);
        writeInt32(hProp, clampInt32(increment), kLimitStepWidth);
        writeInt32(hProp, static_cast<int32_t>(minimum));
    };
    setOffset(hX, m_features.OffsetX, m_features.WidthMax, "x");
    setOffset(hY, m_features.OffsetY, m_features.HeightMax, "y");

    const bool isReadOnly = AreAOIFeaturesReadOnly();
    const auto restrict = [&](HOBJ hProp, GenApi::IBase* pFeature) {
        if (isReadOnly || !IsNodeWritable(pFeature))
            setFlag(hProp, cfWriteAccess, false);
    };
    restrict(hX, m_features.OffsetX);
    restrict(hY, m_features.OffsetY);
    restrict(hW, pWidth);
    restrict(hH, pHeight);
}

HOBJ CPelkanFunc::RegisterExposureModeProperty(HOBJ hList)
{
    if (!m_features.ExposureMode) {
        warnUnsupported(GetLogWriter(), "RegisterExposureModeProperty", "ExposeMode");
        return INVALID_ID;
    }
    HOBJ hProp = existingCameraEntry(hList, kCameraExposeModeIndex);
    int32_t previous = 0;
    if (hProp != INVALID_ID) {
        previous = readInt32(hProp);
        check(hProp, zvPropRemoveTranslationTable(hProp, kCallerFlag));
    } else {
        const bool isWritable = IsNodeWritable(m_features.ExposureMode) && !AreTimingFeaturesReadOnly();
        hProp = registerProp(listOf(hList), "ExposeMode", kTypeInt32, isWritable ? kFlagsWritable : kFlagsReadOnly,
                             kCameraExposeModeIndex);
    }
    GenApi::gcstring_vector symbolics;
    m_features.ExposureMode->GetSymbolics(symbolics);
    for (const GenApi::gcstring& symbolic : symbolics) {
        if (symbolic == "Timed") {
            addTranslation(hProp, "Standard", 0);
            writeInt32(hProp, 0);
        } else if (symbolic == "zvOverlapped") {
            addTranslation(hProp, "Overlapped", 1);
        } else if (symbolic == "Off") {
            addTranslation(hProp, "NoShutter", 2);
        }
    }
    if (acceptsInt32(hProp, previous))
        writeInt32(hProp, previous);
    return hProp;
}

HOBJ CPelkanFunc::RegisterExposureTimeProperty(HOBJ hList)
{
    const GenApi::CFloatPtr& pExposure = m_features.ExposureTime;
    if (!pExposure) {
        warnUnsupported(GetLogWriter(), "RegisterExposureTimeProperty", "Expose_us");
        return INVALID_ID;
    }
    const bool isWritable =
        GetDevicePelkan() != nullptr && GetDevicePelkan()->HasWriteAccess() && !AreTimingFeaturesReadOnly();
    const HOBJ hProp = registerProp(listOf(hList), "Expose_us", kTypeInt32,
                                    isWritable ? kFlagsWritable : kFlagsReadOnly, kCameraExposeIndex);
    const int32_t minimum = clampInt32(pExposure->GetMin());
    const int32_t maximum = clampInt32(pExposure->GetMax());
    writeInt32(hProp, maximum, kLimitMaximum);
    writeInt32(hProp, minimum, kLimitMinimum);
    // Raised to the minimum, then lowered to the maximum: the maximum wins.
    writeInt32(hProp, std::min(std::max(kDefaultExpose_us, minimum), maximum));
    setUIntParam(hProp, pidRepresentation, prtRepresentation, crLogarithmic);
    ApplyNodeInfoToComponent(hProp, nodeOf(pExposure));
    return hProp;
}

HOBJ CPelkanFunc::RegisterGainProperty(HOBJ hList)
{
    const GenApi::CFloatPtr& pGain = m_features.Gain;
    if (!pGain) {
        warnUnsupported(GetLogWriter(), "RegisterGainProperty", "Gain_dB");
        return INVALID_ID;
    }
    const GenApi::CEnumerationPtr& pSelector = m_features.GainSelector;
    m_gainSelectorValues.clear();
    size_t valueCount = 1;
    if (pSelector) {
        GenApi::NodeList_t entries;
        pSelector->GetEntries(entries);
        std::vector<GenApi::IEnumEntry*> named;
        for (GenApi::INode* pNode : entries)
            if (auto* pEntry = dynamic_cast<GenApi::IEnumEntry*>(pNode))
                named.push_back(pEntry);
        if (named.size() == 3) {
            m_gainSelectorValues.assign(3, pSelector->GetIntValue());
            for (GenApi::IEnumEntry* pEntry : named) {
                const std::string symbolic = pEntry->GetSymbolic().c_str();
                if (symbolic.find("Red") != std::string::npos)
                    m_gainSelectorValues[0] = pEntry->GetValue();
                else if (symbolic.find("Green") != std::string::npos)
                    m_gainSelectorValues[1] = pEntry->GetValue();
                else if (symbolic.find("Blue") != std::string::npos)
                    m_gainSelectorValues[2] = pEntry->GetValue();
            }
            valueCount = 3;
        } else if (named.size() == 1) {
            m_gainSelectorValues.push_back(pSelector->GetIntValue());
        } else {
            for (GenApi::IEnumEntry* pEntry : named) {
                if (std::string(pEntry->GetSymbolic().c_str()).find("AnalogAll") != std::string::npos) {
                    m_gainSelectorValues.push_back(pEntry->GetValue());
                    break;
                }
            }
        }
    }
    const bool isWritable = IsNodeWritable(pGain) && !AreAnalogFeaturesReadOnly();
    uint32_t flags = isWritable ? kFlagsWritable : kFlagsReadOnly;
    if (valueCount == 3)
        flags |= cfShouldBeDisplayedAsList;
    const HOBJ hProp = registerProp(listOf(hList), "Gain_dB", kTypeDouble, flags, kCameraGainIndex, "%.3f");
    if (valueCount > 1)
        setValueCount(hProp, static_cast<uint32_t>(valueCount));
    writeDouble(hProp, pGain->GetMax(), kLimitMaximum);
    writeDouble(hProp, pGain->GetMin(), kLimitMinimum);
    setDocString(hProp, "A floating point property to define the gain in dB");
    // Without a selector value to select, the gain is read as it is.
    if (!pSelector || m_gainSelectorValues.empty()) {
        writeDouble(hProp, pGain->GetValue());
    } else {
        for (size_t i = 0; i < m_gainSelectorValues.size(); ++i) {
            pSelector->SetIntValue(m_gainSelectorValues[i], true);
            writeDouble(hProp, pGain->GetValue(), static_cast<int>(i));
        }
    }
    if (pGain->HasInc())
        writeDouble(hProp, pGain->GetInc(), kLimitStepWidth);
    return hProp;
}

HOBJ CPelkanFunc::RegisterTestModeProperty(HOBJ hList)
{
    const GenApi::CEnumerationPtr& pTest = m_features.TestImageSelector;
    const bool isWritable = pTest && IsNodeWritable(pTest) && !AreAOIFeaturesReadOnly();
    const HOBJ hProp = registerProp(listOf(hList), "TestMode", kTypeInt32, isWritable ? kFlagsWritable : kFlagsReadOnly,
                                    kCameraTestModeIndex);
    if (pTest)
        registerEntriesFromEnumeration(hProp, pTest);
    else
        addTranslation(hProp, "Off", 0);
    if (acceptsInt32(hProp, 0))
        writeInt32(hProp, 0);
    return hProp;
}

HOBJ CPelkanFunc::RegisterPartialScanModeProperty(HOBJ hList)
{
    const GenApi::CEnumerationPtr& pScan = m_features.PartialScanMode;
    const bool isWritable = pScan && IsNodeWritable(pScan) && !AreAOIFeaturesReadOnly();
    const HOBJ hProp = registerProp(listOf(hList), "PartialScanMode", kTypeInt32,
                                    isWritable ? kFlagsWritable : kFlagsReadOnly, kCameraPartialScanIndex);
    if (pScan)
        registerEntriesFromEnumeration(hProp, pScan);
    else
        addTranslation(hProp, "Off", 0);
    if (acceptsInt32(hProp, 0))
        writeInt32(hProp, 0);
    setVisibility(hProp, cvExpert);
    return hProp;
}

HOBJ CPelkanFunc::RegisterSharpnessProperty(HOBJ hList)
{
    if (!m_features.SharpnessMode || !m_features.SharpnessRaw) {
        warnUnsupported(GetLogWriter(), "RegisterSharpnessProperty", "Sharpness");
        return INVALID_ID;
    }
    const bool isWritable = IsNodeWritable(m_features.SharpnessMode) && IsNodeWritable(m_features.SharpnessRaw);
    const HOBJ hProp = registerProp(listOf(hList), "Sharpness", kTypeInt32,
                                    isWritable ? kFlagsWritable : kFlagsReadAccessOnly, kCameraSharpnessIndex);
    writeInt32(hProp, static_cast<int32_t>(m_features.SharpnessRaw->GetMax()), kLimitMaximum);
    writeInt32(hProp, static_cast<int32_t>(m_features.SharpnessRaw->GetMin()), kLimitMinimum);
    writeInt32(hProp, 1, kLimitStepWidth);
    writeInt32(hProp, 0);
    return hProp;
}

HOBJ CPelkanFunc::RegisterAcquisitionFrameRateProperty(HOBJ hList)
{
    const GenApi::CFloatPtr& pRate = m_features.AcquisitionFrameRate;
    if (!pRate || !(pRate->GetMax() > pRate->GetMin())) {
        warnUnsupported(GetLogWriter(), "RegisterAcquisitionFrameRateProperty", "FrameRate_Hz");
        return INVALID_ID;
    }
    const double minimum = pRate->GetMin();
    const double maximum = pRate->GetMax();
    pRate->SetValue(std::clamp(pRate->GetValue(), minimum, maximum), true);
    const bool isWritable = IsNodeWritable(pRate) && !AreTimingFeaturesReadOnly();
    const HOBJ hProp = registerProp(listOf(hList), "FrameRate_Hz", kTypeDouble,
                                    isWritable ? kFlagsWritable : kFlagsReadOnly, kCameraFrameRateIndex, "%.3f");
    writeDouble(hProp, maximum, kLimitMaximum);
    writeDouble(hProp, minimum, kLimitMinimum);
    writeDouble(hProp, pRate->GetValue());
    setUIntParam(hProp, pidRepresentation, prtRepresentation, crLogarithmic);
    if (pRate->HasInc())
        writeDouble(hProp, pRate->GetInc(), kLimitStepWidth);
    ApplyNodeInfoToComponent(hProp, nodeOf(pRate));
    return hProp;
}

HOBJ CPelkanFunc::RegisterOffset_pcProperty(HOBJ hList)
{
    const bool useFloat = IsNodeReadable(m_features.BlackLevel);
    if (!useFloat && !IsNodeReadable(m_features.BlackLevelRaw)) {
        warnUnsupported(GetLogWriter(), "RegisterOffset_pcProperty", "Offset_pc");
        return INVALID_ID;
    }
    m_offsetMin_pc = GetOffsetMin_pc();
    const double fmin =
        useFloat ? m_features.BlackLevel->GetMin() : static_cast<double>(m_features.BlackLevelRaw->GetMin());
    const double fmax =
        useFloat ? m_features.BlackLevel->GetMax() : static_cast<double>(m_features.BlackLevelRaw->GetMax());
    double minimum = m_offsetMin_pc;
    double maximum = 100.0;
    if (UseBlackLevelRangeForOffset()) {
        if (fmin >= 0.0) {
            minimum = 0.0;
        } else {
            const double a = std::fabs(fmin);
            const double b = std::fabs(fmax);
            // b == 0 or a == 0 would divide by zero: the side without a range stays at its bound.
            if (a <= b) {
                minimum = b > 0.0 ? a * (-100.0 / b) : -100.0;
            } else {
                minimum = -100.0;
                maximum = a > 0.0 ? (100.0 / a) * b : 100.0;
            }
        }
        m_offsetMin_pc = minimum;
    }
    const bool isWritable = (IsNodeWritable(m_features.BlackLevel) || IsNodeWritable(m_features.BlackLevelRaw)) &&
                            !AreAnalogFeaturesReadOnly();
    const HOBJ hProp = registerProp(listOf(hList), "Offset_pc", kTypeDouble,
                                    isWritable ? kFlagsWritable : kFlagsReadOnly, kCameraOffsetIndex, "%.1f %%");
    writeDouble(hProp, 0.0);
    writeDouble(hProp, maximum, kLimitMaximum);
    writeDouble(hProp, minimum, kLimitMinimum);
    writeDouble(hProp, 1.0, kLimitStepWidth);
    const double readMaximum = readDouble(hProp, kLimitMaximum);
    const double readMinimum = readDouble(hProp, kLimitMinimum);
    double featureSpan = 0.0;
    if (useFloat) {
        featureSpan = fmax - fmin + 1.0;
    } else {
        // In 64 bits with overflow checked; a span beyond it is taken in doubles.
        int64_t span = 0;
        const int64_t rawMin = m_features.BlackLevelRaw->GetMin();
        const int64_t rawMax = m_features.BlackLevelRaw->GetMax();
        if (!__builtin_sub_overflow(rawMax, rawMin, &span) && !__builtin_add_overflow(span, int64_t{1}, &span))
            featureSpan = static_cast<double>(span);
        else
            featureSpan = static_cast<double>(rawMax) - static_cast<double>(rawMin) + 1.0;
    }
    const double percentSpan = readMaximum - readMinimum;
    m_offsetScale = percentSpan != 0.0 ? featureSpan / percentSpan : 1.0;
    setVisibility(hProp, GetNodeVisibility(nodeOf(useFloat ? static_cast<GenApi::IBase*>(m_features.BlackLevel)
                                                           : static_cast<GenApi::IBase*>(m_features.BlackLevelRaw))));
    return hProp;
}

HOBJ CPelkanFunc::RegisterFrameDelay_usProperty(HOBJ hList)
{
    const GenApi::CFloatPtr& pDelay = m_features.TriggerDelay;
    if (!pDelay) {
        warnUnsupported(GetLogWriter(), "RegisterFrameDelay_usProperty", "FrameDelay_us");
        return INVALID_ID;
    }
    const double featureMin = pDelay->GetMin();
    int32_t minimum = clampInt32(featureMin);
    // A fractional minimum is raised to the next whole microsecond the camera accepts.
    if (featureMin != std::trunc(featureMin) && minimum < std::numeric_limits<int32_t>::max())
        ++minimum;
    const int32_t maximum = clampInt32(pDelay->GetMax());
    const bool isWritable = IsNodeWritable(pDelay) && !AreTimingFeaturesReadOnly();
    const HOBJ hProp = registerProp(listOf(hList), "FrameDelay_us", kTypeInt32,
                                    isWritable ? kFlagsWritable : kFlagsReadOnly, kCameraFrameDelayIndex);
    writeInt32(hProp, maximum, kLimitMaximum);
    writeInt32(hProp, minimum, kLimitMinimum);
    writeInt32(hProp, minimum);
    setUIntParam(hProp, pidRepresentation, prtRepresentation,
                 GenApiRepresentationToComponentRepresentation(pDelay->GetRepresentation()));
    ApplyNodeInfoToComponent(hProp, nodeOf(pDelay));
    return hProp;
}

void CPelkanFunc::RegisterCapturePixelFormats()
{
    const GenApi::CEnumerationPtr& pFormat = GetMandatoryFeatures().m_pPixelFormat;
    const int64_t formatNamespace = GetDevicePelkan() != nullptr ? GetDevicePelkan()->GetPixelFormatNamespace() : 0;
    GenApi::NodeList_t entries;
    pFormat->GetEntries(entries);
    for (GenApi::INode* pNode : entries) {
        auto* pEntry = dynamic_cast<GenApi::IEnumEntry*>(pNode);
        if (pEntry == nullptr || !IsNodeReadable(pEntry))
            continue;
        const int64_t code = pEntry->GetValue();
        if (code < 0 || code > std::numeric_limits<uint32_t>::max() ||
            !IsPixelFormatSupported(static_cast<int32_t>(formatNamespace), static_cast<uint64_t>(code))) {
            GetLogWriter().writeWarning("%s: This device supports pixel format %s which we cannot handle currently.\n",
                                        "RegisterCapturePixelFormats", pNode->GetDisplayName().c_str());
            continue;
        }
        m_captureFormats.insert(static_cast<uint32_t>(code));
        AddTransferPixelFormat(
            PixelFormatToImageBufferFormat(static_cast<int32_t>(formatNamespace), static_cast<uint64_t>(code)));
    }
}

int CPelkanFunc::PelkanCameraPropChangedStub(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                             ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    if (pCallerRecords == nullptr || callerRecordCount == 0)
        return kDevHandleInvalid;
    return ObjectHandlerCall(&CPelkanFunc::CamPropHandler, callerInt(pCallerRecords, callerRecordCount), pUserRecords,
                             userRecordCount);
}

} // namespace zv
