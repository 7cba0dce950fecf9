// The classic layout's trigger features.
#include "gentlconsumer/CPelkanFunc.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/GenICamAdapter.h"
#include "gentlconsumer/GenICamAdapterRemoteDevice.h"
#include "gentlconsumer/componentFlagSets.h"
#include "gentlconsumer/pelkanListIndices.h"
#include "kelvane/kelvane.h"
#include "pelkanFeatureHelpers.h"
#include "pelkanIOLists.h"

#include <string>
#include <utility>
#include <vector>

namespace zv {
namespace {

using namespace treecalls;

constexpr int kLimitDefault = -4;
constexpr uint32_t kTriggerControlsFlags = cfReadAccess | cfWriteAccess | cfInvisible;

constexpr uint32_t kSubTriggerModeIndex = 0;
constexpr uint32_t kSubTriggerSoftwareIndex = 1;
constexpr uint32_t kSubTriggerSourceIndex = 2;
constexpr uint32_t kSubTriggerActivationIndex = 3;
constexpr uint32_t kSubTriggerDelayIndex = 4;
// The sub-list mirrors hold the setting's values for their selector: the adapter attaches no callbacks, so reads
// do not take the camera's value of whatever selector is current, and every selector gets its own mirrors (a node
// carries one update callback only). The sensor update writes them with the selector set first.
constexpr bool kSubMirrorCallbacks = false;

struct LegacyActivation
{
    const char* pActivation;
    const char* pLegacy;
    int32_t value;
};

constexpr LegacyActivation kLegacyActivations[] = {
    {"LevelLow", "OnLowLevel", 2},     {"LevelHigh", "OnHighLevel", 3}, {"FallingEdge", "OnFallingEdge", 4},
    {"RisingEdge", "OnRisingEdge", 5}, {"AnyEdge", "OnAnyEdge", 8},
};

std::vector<std::pair<std::string, int64_t>> dictionaryOf(HOBJ hProp)
{
    std::vector<std::pair<std::string, int64_t>> entries;
    CComponentAccessor(hProp).getTranslationTable(entries);
    return entries;
}

// The dictionary value of text in an enumeration mirror; false when it has none.
bool valueOfText(HOBJ hProp, const std::string& text, int64_t& value)
{
    for (const auto& [name, entryValue] : dictionaryOf(hProp)) {
        if (name == text) {
            value = entryValue;
            return true;
        }
    }
    return false;
}

// The default of an enumeration mirror: preferred when offered, else the current value.
void setMirrorDefault(HOBJ hMirror, const std::string& preferred)
{
    int64_t value = 0;
    if (!valueOfText(hMirror, preferred, value))
        value = readInt64(hMirror);
    writeInt64(hMirror, value, kLimitDefault);
}

using pelkanio::setPointerParam;

HOBJ existingTriggerEntry(HOBJ hList, uint32_t index)
{
    const HOBJ hEntry = entryOf(firstEntryOf(hList), index);
    return hasComponentAt(hEntry) ? hEntry : INVALID_ID;
}

} // namespace

HOBJ CPelkanFunc::RegisterTriggerFeatures(HOBJ hList, bool mapFrameStartActivation)
{
    const ILogMsgWriter& log = GetLogWriter();
    const HOBJ hOwnList = listOf(hList);
    const CameraFeatures& f = m_features;

    HOBJ hInterface = existingTriggerEntry(hList, kCameraTriggerInterfaceIndex);
    if (hInterface == INVALID_ID) {
        hInterface =
            registerProp(hOwnList, "TriggerInterface", kTypeInt32, kFlagsWritable, kCameraTriggerInterfaceIndex);
        addTranslation(hInterface, "Standard", 0);
        writeInt32(hInterface, 0);
    }
    const uint32_t legacyFlags =
        IsNodeWritable(f.TriggerMode) && !AreTimingFeaturesReadOnly() ? kFlagsWritable : kFlagsReadOnly;
    HOBJ hTriggerMode = existingTriggerEntry(hList, kCameraTriggerModeIndex);
    if (hTriggerMode == INVALID_ID)
        hTriggerMode = registerProp(hOwnList, "TriggerMode", kTypeInt32, legacyFlags, kCameraTriggerModeIndex);
    if (!f.TriggerFeaturesComplete)
        return hTriggerMode;

    if (existingTriggerEntry(hList, kCameraTriggerSourceIndex) == INVALID_ID) {
        const HOBJ hSource =
            registerProp(hOwnList, "TriggerSource", kTypeInt32, legacyFlags, kCameraTriggerSourceIndex);
        addTranslation(hSource, "GP-IN0", 0);
        addTranslation(hSource, "GP-IN1", 1);
        writeInt32(hSource, 0);
    }
    RegisterFrameDelay_usProperty(hList);

    HOBJ hActivationSource = INVALID_ID;
    if (IsNodeWritable(f.TriggerSelector)) {
        addTranslation(hInterface, "Advanced", 1);
        const HOBJ hControls = CComponentAccessor(hList).createList("TriggerControls", 0, kTriggerControlsFlags,
                                                                    kCameraTriggerControlsIndex);
        GenICamAdapterRemoteDevice& adapter = *GetGenICamAdapter();
        GenApi::gcstring_vector symbolics;
        f.TriggerSelector->GetSymbolics(symbolics);
        bool isTableFullWarned = false;
        for (size_t i = 0; i < symbolics.size(); ++i) {
            const std::string selector = symbolics[i].c_str();
            try {
                const HOBJ hSub = CComponentAccessor(hControls).createList(selector, 0, cfReadAccess | cfWriteAccess);
                ApplyNodeInfoToComponent(hSub, nodeOf(f.TriggerSelector->GetEntryByName(symbolics[i])));
                f.TriggerSelector->FromString(symbolics[i], true);
                const int64_t selectorValue = static_cast<int32_t>(f.TriggerSelector->GetIntValue());
                if (selector == "FrameBurstStart") {
                    // Required with this selector: a missing feature throws out of the whole registration.
                    HOBJ hBurst = INVALID_ID;
                    adapter.CreateElement(hList, f.AcquisitionBurstFrameCount->GetNode(), INVALID_ID,
                                          kCameraBurstFrameCountIndex, "", true, &hBurst, true);
                    if (hBurst != INVALID_ID)
                        m_frameBurstStartSelectorValue = selectorValue;
                }
                auto pRecord = std::make_unique<TriggerSelectorRecord>();
                pRecord->selectorValue = selectorValue;
                TriggerSelectorRecord* pRecordAddress = pRecord.get();
                m_triggerSelectorRecords.insert(std::move(pRecord));
                setPointerParam(hSub, pRecordAddress);

                HOBJ hMode = INVALID_ID;
                adapter.CreateElement(hSub, f.TriggerMode->GetNode(), INVALID_ID, kSubTriggerModeIndex, "", true,
                                      &hMode, kSubMirrorCallbacks);
                if (hMode != INVALID_ID && IsNodeWritable(f.TriggerMode))
                    setMirrorDefault(hMode, "Off");
                if (f.TriggerSoftware) {
                    const HOBJ hMethod =
                        registerMethod(listOf(hSub), "TriggerSoftware@i", &CPelkanFunc::TriggerSoftwareCall, this, 0,
                                       kSubTriggerSoftwareIndex);
                    ApplyNodeInfoToComponent(hMethod, f.TriggerSoftware->GetNode());
                }
                HOBJ hSource = INVALID_ID;
                adapter.CreateElement(hSub, f.TriggerSource->GetNode(), INVALID_ID, kSubTriggerSourceIndex, "", true,
                                      &hSource, kSubMirrorCallbacks);
                if (hSource != INVALID_ID && IsNodeWritable(f.TriggerSource)) {
                    for (const auto& [text, value] : dictionaryOf(hSource)) {
                        if (text.rfind("Line", 0) != 0)
                            continue;
                        try {
                            f.TriggerSource->FromString(text.c_str(), true);
                            // The mirror holds what the camera now has.
                            writeInt64(hSource, value);
                            break;
                        } catch (const GenICam::GenericException&) {
                            // The camera refuses this line: the next one.
                        } catch (const Ezv&) {
                            // The port failed for this line: the next one.
                        }
                    }
                    setMirrorDefault(hSource, "Software");
                }
                HOBJ hActivation = INVALID_ID;
                if (IsNodeReadable(f.TriggerActivation)) {
                    adapter.CreateElement(hSub, f.TriggerActivation->GetNode(), INVALID_ID, kSubTriggerActivationIndex,
                                          "", true, &hActivation, kSubMirrorCallbacks);
                    if (hActivation != INVALID_ID && IsNodeWritable(f.TriggerActivation))
                        setMirrorDefault(hActivation, "FallingEdge");
                }
                HOBJ hDelay = INVALID_ID;
                if (f.TriggerDelay)
                    adapter.CreateElement(hSub, f.TriggerDelay->GetNode(), INVALID_ID, kSubTriggerDelayIndex,
                                          "TriggerDelay", true, &hDelay, kSubMirrorCallbacks);
                if (selector == "FrameStart") {
                    setPointerParam(hTriggerMode, pRecordAddress);
                    m_frameStartSelectorValue = selectorValue;
                    if (mapFrameStartActivation)
                        hActivationSource = hActivation;
                }
                if (i < kTriggerSelectorSettingCount) {
                    TriggerSelectorSetting& setting = m_triggerSelectorSettings[i];
                    setting.selectorValue = selectorValue;
                    setting.mode = hMode != INVALID_ID ? readInt64(hMode) : 0;
                    setting.source = hSource != INVALID_ID ? readInt64(hSource) : 0;
                    setting.activation = hActivation != INVALID_ID ? readInt64(hActivation) : 0;
                    setting.delay = hDelay != INVALID_ID ? readDouble(hDelay) : 0.0;
                } else if (!isTableFullWarned) {
                    // The table holds 15 selectors; the further ones keep their lists only.
                    log.writeWarning("%s: WARNING: the camera offers %zu trigger selectors; only the first %zu are "
                                     "recorded for the camera update.\n",
                                     "RegisterTriggerFeatures", symbolics.size(), kTriggerSelectorSettingCount);
                    isTableFullWarned = true;
                }
            } catch (const Ezv& e) {
                log.writeError("%s(%d): Failed to create trigger feature list for trigger mode %s(%s/%d). This device "
                               "needs a firmware update!\n",
                               "RegisterTriggerFeatures", __LINE__, selector.c_str(), e.getErrorString().c_str(),
                               e.getErrorCode());
            }
        }
    }
    UpdateTriggerModeTranslations(hTriggerMode, hActivationSource,
                                  mapFrameStartActivation && SupportsTriggerWidthExposure(f));
    return hTriggerMode;
}

void CPelkanFunc::UpdateTriggerModeTranslations(HOBJ hTriggerMode, HOBJ hActivation, bool addOnHighExpose)
{
    const int32_t previous = readInt32(hTriggerMode);
    // A property without a dictionary yet has none to remove.
    zvPropRemoveTranslationTable(hTriggerMode, kCallerFlag);
    addTranslation(hTriggerMode, "Continuous", 0);
    if (hActivation != INVALID_ID && hasComponentAt(hActivation)) {
        for (const auto& [text, value] : dictionaryOf(hActivation)) {
            for (const LegacyActivation& legacy : kLegacyActivations)
                if (text == legacy.pActivation)
                    addTranslation(hTriggerMode, legacy.pLegacy, legacy.value);
        }
    }
    if (addOnHighExpose)
        addTranslation(hTriggerMode, "OnHighExpose", 6);
    // A mode no longer offered does not stay selected.
    writeInt32(hTriggerMode, acceptsInt32(hTriggerMode, previous) ? previous : 0);
}

} // namespace zv
