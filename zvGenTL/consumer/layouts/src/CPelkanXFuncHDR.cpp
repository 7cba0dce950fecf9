// The X model's HDR features: their setting snapshot and sensor update.
#include "gentlconsumer/CPelkanXFunc.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/hdrControlList.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/GenICamAdapterRemoteDevice.h"
#include "gentlconsumer/genICamExceptionLog.h"
#include "gentlconsumer/nodeMapLookups.h"
#include "kelvane/kelvane.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace zv {
namespace {

using namespace treecalls;

constexpr const char* kDualKneePrefix = "zvDualKneePoint";
constexpr size_t kDualKneePrefixLength = 15;
constexpr const char* kDualKneeUser = "zvDualKneePointUser";
constexpr uint32_t kKneePointExposure = 0;
constexpr uint32_t kKneePointVoltage = 1;

template <typename T> T implemented(const GenApi::CNodeMapRef& nodeMap, const char* pName)
{
    return T(GetImplementedNode(nodeMap, pName));
}

int32_t saturatedInt32(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The property list of knee point i in the "HDRControl" list whose first entry is hFirst.
HOBJ kneePointFirst(HOBJ hFirst, uint32_t i)
{
    const HOBJ hKneePoints = entryOf(hFirst, hdrKneePoints);
    return firstEntryOf(entryOf(firstEntryOf(hKneePoints), i));
}

// Value, then minimum, then maximum of pValue into hProp; the value only when withValue.
void copyIntegerWithRange(HOBJ hProp, const GenApi::CIntegerPtr& pValue, bool valueFirst, bool withValue)
{
    if (valueFirst && withValue)
        writeInt32(hProp, saturatedInt32(pValue->GetValue()));
    writeInt32(hProp, saturatedInt32(pValue->GetMin()), kLimitMinimum);
    writeInt32(hProp, saturatedInt32(pValue->GetMax()), kLimitMaximum);
    if (!valueFirst && withValue)
        writeInt32(hProp, saturatedInt32(pValue->GetValue()));
}

} // namespace

HDRFeatures::HDRFeatures(const GenApi::CNodeMapRef& nodeMap)
    : HDREnable(implemented<GenApi::CBooleanPtr>(nodeMap, "HDREnable")),
      HDRMode(implemented<GenApi::CEnumerationPtr>(nodeMap, "HDRMode")),
      HDRParameterIndex(implemented<GenApi::CIntegerPtr>(nodeMap, "HDRParameterIndex")),
      HDRVoltage_mV(implemented<GenApi::CIntegerPtr>(nodeMap, "HDRVoltage_mV")),
      HDRExposure_ppm(implemented<GenApi::CIntegerPtr>(nodeMap, "HDRExposure_ppm")),
      zvHDREnable(implemented<GenApi::CBooleanPtr>(nodeMap, "zvHDREnable")),
      zvHDRPreset(implemented<GenApi::CEnumerationPtr>(nodeMap, "zvHDRPreset")),
      zvHDRSelector(implemented<GenApi::CEnumerationPtr>(nodeMap, "zvHDRSelector")),
      zvHDRVoltage1(implemented<GenApi::CIntegerPtr>(nodeMap, "zvHDRVoltage1")),
      zvHDRVoltage2(implemented<GenApi::CIntegerPtr>(nodeMap, "zvHDRVoltage2")),
      zvHDRExposure1(implemented<GenApi::CIntegerPtr>(nodeMap, "zvHDRExposure1")),
      zvHDRExposure2(implemented<GenApi::CIntegerPtr>(nodeMap, "zvHDRExposure2"))
{
    HDRFeaturesComplete = HDREnable && HDRMode && HDRParameterIndex && HDRVoltage_mV && HDRExposure_ppm;
    DualKneeFeaturesComplete = zvHDREnable && zvHDRPreset && zvHDRSelector && zvHDRVoltage1 && zvHDRVoltage2 &&
                               zvHDRExposure1 && zvHDRExposure2;
}

std::string HDRModeFromDualKneePreset(const std::string& preset)
{
    if (preset.size() <= kDualKneePrefixLength || preset.compare(0, kDualKneePrefixLength, kDualKneePrefix) != 0)
        return std::string();
    const std::string rest = preset.substr(kDualKneePrefixLength);
    if (std::isdigit(static_cast<unsigned char>(rest[0])) != 0)
        return "Fixed" + rest;
    return rest;
}

void CPelkanXFunc::SetupDeviceHDRFeatures(HOBJ hHDRControl)
{
    const HDRFeatures& f = m_hdrFeatures;
    const HOBJ hFirst = firstEntryOf(hHDRControl);
    const HOBJ hMode = entryOf(hFirst, hdrMode);
    // The mode entry of that name; a name the list does not offer leaves the mode as it is.
    const auto setModeByName = [&](const std::string& mode, const std::string& deviceText) {
        std::vector<std::pair<std::string, int32_t>> dictionary;
        CComponentAccessor(hMode).getTranslationTable(dictionary);
        for (const auto& [name, value] : dictionary) {
            if (!mode.empty() && name == mode) {
                writeInt32(hMode, value);
                return;
            }
        }
        GetLogWriter().writeWarning("%s: WARNING: The device's HDR setting '%s' has no HDRMode entry; the mode is "
                                    "left as it is.\n",
                                    "ReadHDRFeaturesFromDevice", deviceText.c_str());
    };
    try {
        if (f.HDRFeaturesComplete) {
            writeInt32(entryOf(hFirst, hdrEnable), f.HDREnable->GetValue() ? 1 : 0);
            const std::string mode = f.HDRMode->ToString().c_str();
            setModeByName(mode, mode);
            const int32_t count = readInt32(entryOf(hFirst, hdrKneePointCount));
            for (int32_t i = 0; i < count; ++i) {
                f.HDRParameterIndex->SetValue(i, true);
                const HOBJ hKnee = kneePointFirst(hFirst, static_cast<uint32_t>(i));
                copyIntegerWithRange(entryOf(hKnee, kKneePointVoltage), f.HDRVoltage_mV, true, true);
                copyIntegerWithRange(entryOf(hKnee, kKneePointExposure), f.HDRExposure_ppm, true, true);
            }
        } else if (f.DualKneeFeaturesComplete) {
            writeInt32(entryOf(hFirst, hdrEnable), f.zvHDREnable->GetValue() ? 1 : 0);
            const std::string preset = f.zvHDRPreset->ToString().c_str();
            setModeByName(HDRModeFromDualKneePreset(preset), preset);
            const std::pair<const GenApi::CIntegerPtr*, const GenApi::CIntegerPtr*> points[] = {
                {&f.zvHDRVoltage1, &f.zvHDRExposure1}, {&f.zvHDRVoltage2, &f.zvHDRExposure2}};
            for (uint32_t i = 0; i < 2; ++i) {
                const HOBJ hKnee = kneePointFirst(hFirst, i);
                const GenApi::CIntegerPtr& pVoltage = *points[i].first;
                const GenApi::CIntegerPtr& pExposure = *points[i].second;
                copyIntegerWithRange(entryOf(hKnee, kKneePointVoltage), pVoltage, false, IsNodeReadable(pVoltage));
                copyIntegerWithRange(entryOf(hKnee, kKneePointExposure), pExposure, false, IsNodeReadable(pExposure));
            }
        }
    } catch (const GenICam::GenericException& e) {
        // The list builder handles driver errors only: it logs this one and takes the list away.
        LogGenICamException(e, "ReadHDRFeaturesFromDevice", __LINE__, GetLogWriter());
        throw EInternalError(FormatGenICamException(e, ""));
    }
}

void CPelkanXFunc::SnapshotHDR(CData& data, HOBJ hCamera)
{
    const HOBJ hHDR = entryOf(firstEntryOf(hCamera), kCameraHDRControlIndex);
    // No list: its registration failed and was logged.
    if (!hasComponentAt(hHDR))
        return;
    const HOBJ hFirst = firstEntryOf(hHDR);
    data.m_hdrEnable = readInt32(entryOf(hFirst, hdrEnable)) != 0 ? 1 : 0;
    data.m_hdrMode = readInt32(entryOf(hFirst, hdrMode));
    if (data.m_hdrMode != kHDRUserMode)
        return;
    const int32_t count = readInt32(entryOf(hFirst, hdrKneePointCount));
    for (uint32_t i = 0; i < CData::kKneePointCount; ++i) {
        if (static_cast<int64_t>(i) < count) {
            const HOBJ hKnee = kneePointFirst(hFirst, i);
            data.m_kneePointExposure_ppm[i] = readInt32(entryOf(hKnee, kKneePointExposure));
            data.m_kneePointVoltage_mV[i] = readInt32(entryOf(hKnee, kKneePointVoltage));
        } else {
            data.m_kneePointExposure_ppm[i] = 0;
            data.m_kneePointVoltage_mV[i] = 0;
        }
    }
}

void CPelkanXFunc::UpdateSensorHDR(const CData& n)
{
    const CData& a = m_appliedSetting;
    const HDRFeatures& f = m_hdrFeatures;
    if (f.HDRFeaturesComplete) {
        if (a.m_hdrEnable != n.m_hdrEnable && IsNodeWritable(f.HDREnable))
            f.HDREnable->SetValue(n.m_hdrEnable != 0, true);
        if (n.m_hdrEnable == 0)
            return;
        if (a.m_hdrMode != n.m_hdrMode && IsNodeWritable(f.HDRMode)) {
            const std::string name = n.m_hdrMode == kHDRUserMode
                                         ? std::string("User")
                                         : sprintf("Fixed%lld", static_cast<long long>(n.m_hdrMode));
            f.HDRMode->FromString(name.c_str(), true);
        }
        if (n.m_hdrMode != kHDRUserMode)
            return;
        const int64_t maximum = f.HDRParameterIndex->GetMax();
        const int64_t count = maximum < 0 ? 0 : std::min<int64_t>(maximum, CData::kKneePointCount - 1) + 1;
        for (int64_t i = 0; i < count; ++i) {
            const auto k = static_cast<size_t>(i);
            if (a.m_kneePointExposure_ppm[k] == n.m_kneePointExposure_ppm[k] &&
                a.m_kneePointVoltage_mV[k] == n.m_kneePointVoltage_mV[k])
                continue;
            f.HDRParameterIndex->SetValue(i, true);
            f.HDRExposure_ppm->SetValue(n.m_kneePointExposure_ppm[k], true);
            f.HDRVoltage_mV->SetValue(n.m_kneePointVoltage_mV[k], true);
        }
        return;
    }
    if (!f.DualKneeFeaturesComplete)
        return;
    if (a.m_hdrEnable != n.m_hdrEnable && IsNodeWritable(f.zvHDREnable))
        f.zvHDREnable->SetValue(n.m_hdrEnable != 0, true);
    if (n.m_hdrEnable == 0)
        return;
    if (a.m_hdrMode != n.m_hdrMode && IsNodeWritable(f.zvHDRPreset)) {
        const std::string name = n.m_hdrMode == kHDRUserMode
                                     ? std::string(kDualKneeUser)
                                     : sprintf("%s%lld", kDualKneePrefix, static_cast<long long>(n.m_hdrMode));
        f.zvHDRPreset->FromString(name.c_str(), true);
    }
    if (n.m_hdrMode != kHDRUserMode)
        return;
    if (IsNodeWritable(f.zvHDRSelector))
        f.zvHDRSelector->FromString(kDualKneeUser, true);
    const auto writeIfChanged = [](const GenApi::CIntegerPtr& pFeature, int64_t applied, int64_t value) {
        if (applied != value && IsNodeWritable(pFeature))
            pFeature->SetValue(value, true);
    };
    writeIfChanged(f.zvHDRExposure1, a.m_kneePointExposure_ppm[0], n.m_kneePointExposure_ppm[0]);
    writeIfChanged(f.zvHDRVoltage1, a.m_kneePointVoltage_mV[0], n.m_kneePointVoltage_mV[0]);
    writeIfChanged(f.zvHDRExposure2, a.m_kneePointExposure_ppm[1], n.m_kneePointExposure_ppm[1]);
    writeIfChanged(f.zvHDRVoltage2, a.m_kneePointVoltage_mV[1], n.m_kneePointVoltage_mV[1]);
}

} // namespace zv
