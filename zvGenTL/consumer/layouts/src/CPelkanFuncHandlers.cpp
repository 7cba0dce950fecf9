// The classic layout's chunk, digital I/O and trigger handlers and its request information.
#include "gentlconsumer/CPelkanFunc.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/CProcHead.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/GenICamAdapterRemoteDevice.h"
#include "gentlconsumer/genICamExceptionLog.h"
#include "gentlconsumer/nodeMapLookups.h"
#include "gentlconsumer/pelkanListIndices.h"
#include "kelvane/kelvane.h"

#include <memory>
#include <string>

namespace zv {
namespace {

using namespace treecalls;

// Returned by the input and trigger handlers after a GenICam exception. The last error they set
// then is kDmrInternalError, so the two codes differ.
constexpr int kDeviceInternalError = -2124;
// Shared by the line update and the software trigger, both of which go through
// ExecuteCommandAndWait.
constexpr uint32_t kCommandRetries = 5;
constexpr uint32_t kCommandRetryInterval_ms = 100;
// Lines the failure messages of the handlers carry.
// The chunk information features' list in a request's information list.
constexpr uint32_t kChunkDataInfoIndex = 10;
// Output modes.
constexpr int32_t kModeInternalVD = 6;
// This source is fixed, whereas the other non-manual modes take theirs from the LineRecord of the
// line.
constexpr int64_t kInternalVDSource = 3;
// Information entries the chunks "Timestamp" and "VideoChannel" belong to, and the first entry of other chunks.
constexpr uint16_t kInfoTimestampIndex = 1;
constexpr uint16_t kInfoVideoChannelIndex = 7;
constexpr uint16_t kFirstChunkInfoIndex = 11;
// A chunk gets the writable set if ChunkEnable can be written on the device, otherwise the
// read-only set, which differs just by the missing cfWriteAccess.
constexpr uint32_t kChunkFlagsWritable = cfReadAccess | cfWriteAccess | cfFixedSize;
constexpr uint32_t kChunkFlagsReadOnly = cfReadAccess | cfFixedSize;

// Returns the raw pointer stored at the component. The caller must know the record type behind it,
// and the record must live as long as the component refers to it.
void* pointerParamOf(HOBJ hComponent)
{
    return getParam(hComponent, pidSharedUserData).value.ptrRep;
}

// Gives INVALID_ID for a missing entry, so optional properties can be tested with one comparison
// and an empty list is not indexed.
HOBJ entryIfExists(HOBJ hFirstEntry, uint32_t index)
{
    if (hFirstEntry == INVALID_ID)
        return INVALID_ID;
    const HOBJ hEntry = entryOf(hFirstEntry, index);
    return hasComponentAt(hEntry) ? hEntry : INVALID_ID;
}

void selectLine(const GenApi::CEnumerationPtr& pLineSelector, int64_t selectorValue)
{
    // Writing only on a difference saves a device access when the same line is used again. If the
    // selector is not writable, the current selection stays.
    if (IsNodeWritable(pLineSelector) && pLineSelector->GetIntValue() != selectorValue)
        pLineSelector->SetIntValue(selectorValue, true);
}

} // namespace

// With compare set, the current value is read and newValue is written if it differs from expected.
// Without it nothing is read, and the write is skipped when newValue equals expected. Example:
// expected 4, newValue 4, current 2 writes 4 with compare and nothing without it.
void CPelkanFunc::SetEnumerationValueIfWritable(const GenApi::CEnumerationPtr& pEnum, int64_t expected,
                                                int64_t newValue, bool compare)
{
    if (!IsNodeWritable(pEnum))
        return;
    // Both arguments are false, so the value is not verified and may come from the node cache.
    const bool isThere = compare ? pEnum->GetIntValue(false, false) == expected : newValue == expected;
    if (!isThere)
        pEnum->SetIntValue(newValue, true);
}

// Refreshes one input property from the camera when it is read. On failure the property keeps its
// old value and the error code is returned.
int CPelkanFunc::OnDigitalInputsRead(HOBJ hProperty)
{
    std::string text;
    try {
        // Where the camera has an update command, it must run before LineStatus is read, or the
        // status could be that of an earlier moment.
        if (m_ioFeatures.LineUpdate)
            ExecuteCommandAndWait(m_ioFeatures.LineUpdate, kCommandRetries, kCommandRetryInterval_ms);
        const auto* pRecord = static_cast<const LineRecord*>(pointerParamOf(hProperty));
        if (pRecord == nullptr)
            throw EInternalError(sprintf("No line record at input property 0x%08x", hProperty));
        // LineStatus refers to the selected line, so the selector has to be set before the status
        // is read.
        selectLine(m_ioFeatures.LineSelector, pRecord->selectorValue);
        // Without a LineStatus feature the property is left unchanged and the call still succeeds.
        if (m_ioFeatures.LineStatus)
            writeInt32(hProperty, m_ioFeatures.LineStatus->GetValue(false, false) ? 1 : 0);
        return 0;
    } catch (const Ezv& e) {
        // Library errors return their own code, while the last error is set to kDmrExecutionFailed
        // with this text.
        text = sprintf("Failed to update input pins(%s(%d))", e.getErrorString().c_str(), e.getErrorCode());
        GetLogWriter().writeError("%s(%d): %s.\n", "OnDigitalInputsRead", __LINE__, text.c_str());
        kelvaneSetLastError(kDmrExecutionFailed, text.c_str());
        return e.getErrorCode();
    } catch (const GenICam::GenericException& e) {
        text = e.GetDescription();
        GetLogWriter().writeError("%s(%d): %s.\n", "OnDigitalInputsRead", __LINE__, text.c_str());
        kelvaneSetLastError(kDmrInternalError, text.c_str());
        return kDeviceInternalError;
    }
}

// Applies the mode, state and inverter of one output to the camera. Failures are logged and 0 is
// returned all the same, so callers cannot tell from the result whether the pin was changed.
int CPelkanFunc::OnDigitalOutputsChanged(int hList)
{
    // A handler that returns true here has dealt with the output completely, and none of the
    // standard steps run.
    if (OnDigitalOutputModeCustom(hList))
        return 0;
    const auto hOutputList = static_cast<HOBJ>(hList);
    try {
        const HOBJ hFirst = firstEntryOf(hOutputList);
        const int32_t mode = readInt32(entryOf(hFirst, kOutputModeIndex));
        const HOBJ hState = entryIfExists(hFirst, kOutputStateIndex);
        const HOBJ hInverter = entryIfExists(hFirst, kOutputInverterIndex);
        // State and inverter are shown in turn: manual mode shows the state and hides the
        // inverter, any other mode does the opposite. Either property may be missing.
        if (hInverter != INVALID_ID)
            setFlag(hInverter, cfInvisible, mode == kModeManual);
        if (hState != INVALID_ID)
            setFlag(hState, cfInvisible, mode != kModeManual);
        const auto* pRecord = static_cast<const LineRecord*>(pointerParamOf(hOutputList));
        if (pRecord == nullptr)
            throw EInternalError("no line record");
        // LineSource and LineInverter act on the selected line, so this has to come before each
        // write below.
        selectLine(m_ioFeatures.LineSelector, pRecord->selectorValue);

        // A value of -1 stands for a source the line does not have, both here and in the record.
        int64_t source = -1;
        switch (mode) {
        case kModeManual:
            // The user output is the preferred source for manual mode. The off source is used only
            // if the line has no user output.
            if (pRecord->sourceUserOutput != -1)
                SetEnumerationValueIfWritable(m_ioFeatures.LineSource, pRecord->sourceUserOutput,
                                              pRecord->sourceUserOutput, true);
            else if (pRecord->sourceOff != -1)
                SetEnumerationValueIfWritable(m_ioFeatures.LineSource, pRecord->sourceOff, pRecord->sourceOff, true);
            // The selector comes before UserOutputValue, because the value is written to the
            // output selected at that time.
            if (IsNodeWritable(m_ioFeatures.UserOutputSelector) && pRecord->userOutputSelectorValue != -1)
                m_ioFeatures.UserOutputSelector->SetIntValue(pRecord->userOutputSelectorValue, true);
            if (hState != INVALID_ID && IsNodeWritable(m_ioFeatures.UserOutputValue))
                m_ioFeatures.UserOutputValue->SetValue(readInt32(hState) != 0, true);
            // Manual mode ends here, so the inverter, which is hidden in this mode, is not
            // written.
            return 0;
        case kModeExposureActive:
            source = pRecord->sourceExposureActive;
            break;
        case kModeInternalVD:
            source = kInternalVDSource;
            break;
        case kModeExposureAndAcquisitionActive:
            source = pRecord->sourceExposureAndAcquisitionActive;
            break;
        case kModeTemperatureOutOfRange:
            source = pRecord->sourceTemperatureOutOfRange;
            break;
        default:
            GetLogWriter().writeError("%s: Unhandled output pin mode(%d).\n", "OnDigitalOutputsChanged", mode);
            // An unknown mode leaves source and inverter alone, though visibility and line
            // selection have already been changed.
            return 0;
        }
        // A line without that source keeps its present one.
        if (source != -1 && IsNodeWritable(m_ioFeatures.LineSource))
            m_ioFeatures.LineSource->SetIntValue(source, true);
        if (hInverter != INVALID_ID && IsNodeWritable(m_ioFeatures.LineInverter))
            m_ioFeatures.LineInverter->SetValue(readInt32(hInverter) != 0, true);
    } catch (const Ezv& e) {
        std::string name;
        // Reading the name can fail too. The inner handler keeps that second error from leaving
        // the function and losing the message about the first.
        try {
            name = CComponentAccessor(hOutputList).getStringParam(pidName);
        } catch (const Ezv&) {
            // The list vanished: the message goes out without its name.
        }
        GetLogWriter().writeError("%s: Failed to update output pin %s(%s(%d)).\n", "OnDigitalOutputsChanged",
                                  name.c_str(), e.getErrorString().c_str(), e.getErrorCode());
    } catch (const GenICam::GenericException& e) {
        LogGenICamException(e, "OnDigitalOutputsChanged", __LINE__, GetLogWriter());
    }
    return 0;
}

void CPelkanFunc::AttachChunkToRequestInfo(HOBJ hInfoList, RequestInfoItems& items, const RequestInfoItem& descriptor,
                                           uint16_t index)
{
    // Throws std::out_of_range if the information list has no such entry. The registration loop
    // catches this, logs the chunk and goes on.
    RequestInfoItem& item = items.at(index);
    // The name of the descriptor is not taken over, so the standard entry keeps its own.
    item.flags = descriptor.flags;
    item.defaultValue = descriptor.defaultValue;
    item.userData = descriptor.userData;
    const HOBJ hInfoProperty = entryOf(firstEntryOf(hInfoList), index);
    // The property exists already, so the pointer must be stored at it as well as in the item.
    // CollectChunkEnableFlags later reads it from properties.
    ParamRecord pointer = pointerRecord(reinterpret_cast<void*>(descriptor.userData));
    check(hInfoProperty, zvCompSetParam(hInfoProperty, pidSharedUserData, &pointer, 1, kCallerFlag));
}

// Connects each chunk the camera offers with a request information entry. Every entry carries a
// pointer to a ChunkNodePair, through which CollectChunkEnableFlags finds the selector value of
// the chunk.
void CPelkanFunc::RegisterAdditionalRequestProperties(HOBJ hRequestList, RequestInfoItems& items)
{
    const HOBJ hInfoList = entryOf(firstEntryOf(hRequestList), kRequestInfoIndex);
    if (!GetChunkFeatures().IsChunkControlSupported())
        return;
    GetGenICamAdapter()->CreateChunkInfoFeatures(hInfoList, kChunkDataInfoIndex);
    const GenApi::CBooleanPtr pModeActive = GetChunkFeatures().ChunkModeActive();
    const GenApi::CEnumerationPtr pSelector = GetChunkFeatures().ChunkSelector();
    const GenApi::CBooleanPtr pEnable = GetChunkFeatures().ChunkEnable();
    GenApi::gcstring_vector symbolics;
    bool isModeActive = false;
    try {
        // Mode and chunk names are needed for all entries, so a failure here ends the
        // registration. Failures inside the loop cost one chunk only.
        isModeActive = pModeActive->GetValue(false, false);
        pSelector->GetSymbolics(symbolics);
    } catch (const Ezv& e) {
        GetLogWriter().writeError("%s: ERROR: %s(%d)\n", "RegisterAdditionalRequestProperties",
                                  e.getErrorString().c_str(), e.getErrorCode());
        return;
    } catch (const GenICam::GenericException& e) {
        LogGenICamException(e, "RegisterAdditionalRequestProperties", __LINE__, GetLogWriter());
        return;
    }
    const GenApi::CNodeMapRef& nodeMap = GetGenICamAdapter()->GetNodeMap();
    for (size_t i = 0; i < symbolics.size(); ++i) {
        const std::string& name = symbolics[i];
        try {
            // ChunkEnable refers to the selected chunk, so the selector must be moved before the
            // flag and its access are read below.
            pSelector->FromString(name, true);
            auto pPair = std::make_unique<ChunkNodePair>();
            pPair->selectorValue = pSelector->GetIntValue();
            // The chunk "Gain" is looked up as node "ChunkGain". If that node does not exist, the
            // cast yields null and the pair is still stored, as its selector value is needed for
            // switching the chunk.
            GenApi::INode* pNode = nodeMap._GetNode(("Chunk" + name).c_str());
            pPair->pNode = dynamic_cast<GenApi::IValue*>(pNode);
            // The address is taken before the unique_ptr is moved into m_chunkNodes. Moving
            // changes the owner but not the object, so the pointer remains valid while the
            // container holds the pair.
            ChunkNodePair* pStored = pPair.get();
            m_chunkNodes.insert(std::move(pPair));
            if (name == "Image")
                m_chunkSelectorValueImage = pStored->selectorValue;
            else if (name == "PixelFormat")
                m_chunkSelectorValuePixelFormat = pStored->selectorValue;
            RequestInfoItem descriptor;
            descriptor.name = name;
            descriptor.flags = IsNodeWritable(pEnable) ? kChunkFlagsWritable : kChunkFlagsReadOnly;
            // The default is 1 only if chunk mode is active and the chunk is enabled. With the
            // mode off, ChunkEnable is not read.
            descriptor.defaultValue = isModeActive && pEnable->GetValue(false, false) ? 1 : 0;
            descriptor.userData = reinterpret_cast<uintptr_t>(pStored);
            if (name == "Timestamp") {
                AttachChunkToRequestInfo(hInfoList, items, descriptor, kInfoTimestampIndex);
            } else if (name == "VideoChannel") {
                AttachChunkToRequestInfo(hInfoList, items, descriptor, kInfoVideoChannelIndex);
            } else {
                // The index follows the position in the selector; one that does not fit the 16-bit key is left out.
                const size_t index = kFirstChunkInfoIndex + i;
                if (index <= UINT16_MAX)
                    items.emplace(static_cast<uint16_t>(index), std::move(descriptor));
            }
        } catch (const Ezv& e) {
            GetLogWriter().writeError("%s: ERROR: %s(%d)\n", "RegisterAdditionalRequestProperties",
                                      e.getErrorString().c_str(), e.getErrorCode());
        } catch (const GenICam::GenericException& e) {
            LogGenICamException(e, "RegisterAdditionalRequestProperties", __LINE__, GetLogWriter());
        } catch (const std::out_of_range&) {
            GetLogWriter().writeError("%s: ERROR: no request information entry for chunk %s\n",
                                      "RegisterAdditionalRequestProperties", name.c_str());
        }
    }
}

void CPelkanFunc::CollectChunkEnableFlags(CProcHead& head)
{
    if (!GetChunkFeatures().IsChunkControlSupported())
        return;
    // A request without classic setting data is left alone; no error is reported here.
    auto* pData = dynamic_cast<CData*>(GetData(head.GetRequestNr()));
    if (pData != nullptr)
        CollectChunkEnableFlags(entryOf(head.GetSettingFirstEntry(), kSettingRequestInfoIndex), *pData);
}

// Translates the user's chunk switches into the mode and enable flags of the setting, which
// IsCameraParameterPartEqual compares with the applied setting.
void CPelkanFunc::CollectChunkEnableFlags(HOBJ hSwitches, CData& data)
{
    if (!GetChunkFeatures().IsChunkControlSupported())
        return;
    CData* pData = &data;
    // Chunk mode starts as off and is turned on by the first enabled switch found below, so a list
    // without enabled switches leaves it at 0.
    pData->m_chunkModeActive = 0;
    // The bounds are checked before the value becomes an array index. A value outside them is
    // skipped with a warning, and the remaining chunks are still handled.
    const auto enable = [&](int64_t selectorValue) {
        // The flags cover selector values 0 to 31 only; a camera value outside them (or an absent chunk, -1)
        // has no flag.
        if (selectorValue < 0 || selectorValue >= static_cast<int64_t>(CData::kChunkEnableCount)) {
            GetLogWriter().writeWarning("%s: WARNING: chunk selector value %lld has no enable flag; skipped.\n",
                                        "CollectChunkEnableFlags", static_cast<long long>(selectorValue));
            return false;
        }
        pData->m_chunkEnable[static_cast<size_t>(selectorValue)] = 1;
        return true;
    };
    // A missing switch list counts as one without entries, so chunk mode stays off.
    HOBJ hEntry = hasComponentAt(hSwitches) ? firstEntryOf(hSwitches) : INVALID_ID;
    for (; hEntry != INVALID_ID && hasComponentAt(hEntry); hEntry = getHandleParam(hEntry, pidNextSibling)) {
        const auto* pPair = static_cast<const ChunkNodePair*>(pointerParamOf(hEntry));
        // Entries without a ChunkNodePair are no chunk switches and are passed over, whatever
        // their value.
        if (pPair == nullptr || readInt32(hEntry) != 1)
            continue;
        pData->m_chunkModeActive = 1;
        enable(pPair->selectorValue);
    }
    // Once any chunk is on, pixel format and image are switched on as well, since chunk mode would
    // otherwise deliver data without them. If only a chunk with selector value 5 is enabled, flag
    // 5 is set together with these two.
    if (pData->m_chunkModeActive != 0) {
        enable(m_chunkSelectorValuePixelFormat);
        enable(m_chunkSelectorValueImage);
    }
}

int CPelkanFunc::OnTriggerSoftware(int hList)
{
    // Cameras without the command are answered before any device access or record lookup.
    if (!m_features.TriggerSoftware)
        return kDmrFeatureNotAvailable;
    std::string text;
    try {
        // A nonzero result is passed on unchanged, and the trigger is not sent.
        const int pending = IsAcquisitionPending();
        if (pending != 0)
            return pending;
        const auto* pRecord = static_cast<const TriggerSelectorRecord*>(pointerParamOf(static_cast<HOBJ>(hList)));
        if (pRecord == nullptr)
            throw EInternalError(sprintf("No trigger selector record at list 0x%08x", static_cast<HOBJ>(hList)));
        const GenApi::CEnumerationPtr& pSelector = m_features.TriggerSelector;
        // TriggerSoftware acts on the selected trigger. The selector is therefore set first, and
        // written only if it points to another trigger.
        if (IsNodeWritable(pSelector) && pSelector->GetIntValue() != pRecord->selectorValue)
            pSelector->SetIntValue(pRecord->selectorValue, true);
        // A command that was not carried out gives kDmrExecutionFailed, even though no exception
        // was thrown.
        return ExecuteCommandAndWait(m_features.TriggerSoftware, kCommandRetries, kCommandRetryInterval_ms)
                   ? 0
                   : kDmrExecutionFailed;
    } catch (const Ezv& e) {
        text = sprintf("Failed to execute trigger command(%s(%d))", e.getErrorString().c_str(), e.getErrorCode());
        GetLogWriter().writeError("%s(%d): %s.\n", "OnTriggerSoftware", __LINE__, text.c_str());
        kelvaneSetLastError(kDmrExecutionFailed, text.c_str());
        return e.getErrorCode();
    } catch (const GenICam::GenericException& e) {
        text = e.GetDescription();
        GetLogWriter().writeError("%s(%d): %s.\n", "OnTriggerSoftware", __LINE__, text.c_str());
        kelvaneSetLastError(kDmrInternalError, text.c_str());
        return kDeviceInternalError;
    }
}

} // namespace zv
