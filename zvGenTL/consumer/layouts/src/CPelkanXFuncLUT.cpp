// The X model's camera look-up tables: lists, snapshot and sensor update.
#include "gentlconsumer/CPelkanXFunc.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/CDriver.h"
#include "driverframework/CProcHead.h"
#include "driverframework/imageProcessingLists.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/GenICamAdapterRemoteDevice.h"
#include "gentlconsumer/genICamExceptionLog.h"
#include "gentlconsumer/nodeMapLookups.h"
#include "kelvane/kelvane.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zv {
namespace {

using namespace treecalls;

constexpr int32_t kImplementationHardware = 0;
constexpr int64_t kIndexMax10Bit = 1023;
constexpr int64_t kIndexMax12Bit = 4095;
constexpr int32_t kMapping10To10 = 0x000A000A;
constexpr int32_t kMapping12To10 = 0x000C000A;
constexpr size_t kTableWords = CGenTLFunc::CData::kLUTSizeBytes / sizeof(uint32_t);

template <typename T> T implementedFeature(const GenApi::CNodeMapRef& nodeMap, const char* pName)
{
    return T(GetImplementedNode(nodeMap, pName));
}

HOBJ componentNamed(const std::string& name, HOBJ hList)
{
    const HOBJ hFound = CPelkanFunc::FindComponentByName(name, hList);
    if (hFound == INVALID_ID)
        throwPropertyTreeError(hList, KELVANE_COMPONENT_NOT_FOUND);
    return hFound;
}

// The selector entry of table i and the entry an older firmware offers instead (null for none).
std::pair<const char*, const char*> selectorEntryOf(size_t i, uint64_t entryCount)
{
    switch (i) {
    case 0:
        return entryCount == 1 ? std::make_pair("Luminance", static_cast<const char*>(nullptr))
                               : std::make_pair("Green", "GreenRed");
    case 1:
        return {"Red", nullptr};
    case 2:
        return {"Green", "GreenBlue"};
    default:
        return {"Blue", nullptr};
    }
}

} // namespace

LUTFeatures::LUTFeatures(const GenApi::CNodeMapRef& nodeMap)
    : LUTSelector(implementedFeature<GenApi::CEnumerationPtr>(nodeMap, "LUTSelector")),
      LUTEnable(implementedFeature<GenApi::CBooleanPtr>(nodeMap, "LUTEnable")),
      LUTIndex(implementedFeature<GenApi::CIntegerPtr>(nodeMap, "LUTIndex")),
      LUTValue(implementedFeature<GenApi::CIntegerPtr>(nodeMap, "LUTValue")),
      LUTValueAll(implementedFeature<GenApi::CRegisterPtr>(nodeMap, "LUTValueAll"))
{
    LUTFeaturesComplete = LUTSelector && LUTEnable && LUTIndex && LUTValue && LUTValueAll;
    if (LUTSelector && IsNodeReadable(LUTSelector)) {
        GenApi::gcstring_vector symbolics;
        LUTSelector->GetSymbolics(symbolics);
        LUTSelectorEntryCount = symbolics.size();
    }
}

size_t CPelkanXFunc::LUTTableCount() const
{
    return static_cast<size_t>(std::min<uint64_t>(m_lutFeatures.LUTSelectorEntryCount, CData::kLUTCount));
}

size_t CPelkanXFunc::LUTTableBytes(const CProcHead& head, size_t i)
{
    const std::vector<int32_t>& table = head.GetLUTData().tables[i];
    return std::min(table.size(), kTableWords) * sizeof(uint32_t);
}

void CPelkanXFunc::CreateLayoutLists()
{
    CreateFeatureLists(INVALID_ID);
}

void CPelkanXFunc::CreateFeatureLists(HOBJ /*hList*/)
{
    if (!m_lutFeatures.LUTFeaturesComplete)
        return;
    const HOBJ hImageProcessing =
        entryOf(firstEntryOf(GetDriver()->GetSettingTemplate()), kSettingImageProcessingIndex);
    const HOBJ hOperations = componentNamed("LUTOperations", hImageProcessing);
    const HOBJ hImplementation = componentNamed("LUTImplementation", hOperations);
    const HOBJ hMapping = componentNamed("LUTMappingHardware", hOperations);
    const int64_t maximum = m_lutFeatures.LUTIndex->GetMax();
    if (maximum == kIndexMax10Bit) {
        addTranslation(hImplementation, "Hardware", kImplementationHardware);
        addTranslation(hMapping, "10To10", kMapping10To10);
    } else if (maximum == kIndexMax12Bit) {
        addTranslation(hImplementation, "Hardware", kImplementationHardware);
        addTranslation(hMapping, "12To10", kMapping12To10);
    }
}

void CPelkanXFunc::SnapshotLUT(CData& data, const CProcHead& head)
{
    const CProcHead::LUTData& lut = head.GetLUTData();
    if (!m_lutFeatures.LUTFeaturesComplete || !lut.isEnabled || lut.implementation != kImplementationHardware) {
        data.m_lutActive = 0;
        return;
    }
    data.m_lutActive = 1;
    for (size_t i = 0; i < LUTTableCount(); ++i) {
        const size_t bytes = LUTTableBytes(head, i);
        auto& table = data.m_luts[i];
        if (bytes == 0) {
            table.fill(0);
            continue;
        }
        std::memcpy(table.data(), lut.tables[i].data(), bytes);
    }
}

bool CPelkanXFunc::IsLUTUnchanged(const CData& data, const CProcHead& head) const
{
    if (!m_lutFeatures.LUTFeaturesComplete)
        return true;
    const CData& applied = m_appliedSetting;
    if (data.m_lutActive != 0) {
        for (size_t i = 0; i < LUTTableCount(); ++i) {
            if (std::memcmp(applied.m_luts[i].data(), data.m_luts[i].data(), LUTTableBytes(head, i)) != 0)
                return false;
        }
    }
    return applied.m_lutActive == data.m_lutActive;
}

bool CPelkanXFunc::IsSettingUnchangedCustom(const CData& data, CProcHead& head)
{
    if (!IsLUTUnchanged(data, head))
        return false;
    return CPelkanStandardFunc::IsSettingUnchangedCustom(data, head);
}

void CPelkanXFunc::UpdateSensorLUT(const CData& data, const CProcHead& head)
{
    const LUTFeatures& f = m_lutFeatures;
    CData& applied = m_appliedSetting;
    if (!f.LUTFeaturesComplete)
        return;
    const ILogMsgWriter& log = GetLogWriter();
    for (size_t i = 0; i < LUTTableCount(); ++i) {
        const size_t bytes = LUTTableBytes(head, i);
        const bool changed = std::memcmp(data.m_luts[i].data(), applied.m_luts[i].data(), bytes) != 0;
        // Taken before the write: a failing write is not retried until the table changes again.
        if (changed)
            std::memcpy(applied.m_luts[i].data(), data.m_luts[i].data(), bytes);
        const bool enableChanged = applied.m_lutActive != data.m_lutActive;
        if (!enableChanged && (data.m_lutActive == 0 || !changed))
            continue;

        const auto [pEntry, pAlternative] = selectorEntryOf(i, f.LUTSelectorEntryCount);
        try {
            f.LUTSelector->FromString(pEntry, true);
        } catch (const GenICam::GenericException& e) {
            if (pAlternative == nullptr) {
                log.writeError("%s(%d): Internal error. Could not write LUT selector value '%s'(%s).\n",
                               "UpdateSensorCustom", __LINE__, pEntry, FormatGenICamException(e, "").c_str());
                continue;
            }
            log.writeWarning("%s(%d): Deprecated LUT selector value detected: '%s'. Please update your devices "
                             "firmware.\n",
                             "UpdateSensorCustom", __LINE__, pAlternative);
            try {
                f.LUTSelector->FromString(pAlternative, true);
            } catch (const GenICam::GenericException& alternativeError) {
                LogGenICamException(alternativeError, "UpdateSensorCustom", __LINE__, log);
                continue;
            }
        }
        if (enableChanged)
            f.LUTEnable->SetValue(data.m_lutActive != 0, true);
        if (data.m_lutActive != 0 && changed) {
            std::vector<uint32_t> words(bytes / sizeof(uint32_t));
            std::memcpy(words.data(), data.m_luts[i].data(), words.size() * sizeof(uint32_t));
            for (uint32_t& word : words)
                word = htonl(word);
            f.LUTValueAll->Set(reinterpret_cast<const uint8_t*>(words.data()),
                               static_cast<int64_t>(words.size() * sizeof(uint32_t)), true);
        }
    }
    applied.m_lutActive = data.m_lutActive;
}

} // namespace zv
