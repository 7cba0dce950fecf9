// The "GenICam" layout's request settings, pending-request waits, transport-layer lock and idle stop.
#include "gentlconsumer/CGenICamFunc.h"
#include "driverframework/driverResultCodes.h"
#include "gentlconsumer/nodeMapLookups.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/CDriver.h"
#include "driverframework/CProcHead.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlcommon/pixelFormatHelpers.h"
#include "gentlconsumer/DevicePelkan.h"
#include "gentlconsumer/GenICamAdapterRemoteDevice.h"
#include "gentlconsumer/genICamExceptionLog.h"
#include "kelvane/kelvane.h"

#include <cmath>
#include <limits>
#include <mutex>
#include <string>

namespace zv {
namespace {

using namespace treecalls;

// Supplies what an acquisition needs besides the stream itself: it waits for pending requests
// before a device command runs, locks transport-layer parameters, records format, gain and
// exposure for each request, caches payload sizes and stops an idle stream. Format data takes one
// of two paths: while the parameters are locked, requests copy the snapshot filled by
// SetTLParamsLocked, otherwise the nodes are read anew for the request. The payload size cache,
// the pixel format lookup and the idle stop share the acquisition lock.
constexpr uint32_t kSystemRequestCountIndex = 1;

// An absent or unreadable node yields 0, which callers cannot tell from a stored 0. Only the low
// 32 bits of the 64-bit value survive: 0x100000005 becomes 5 and 0xFFFFFFFF becomes -1.
int32_t readLow32(const GenApi::CIntegerPtr& pNode)
{
    if (!pNode || !IsNodeReadable(pNode))
        return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(pNode->GetValue(false, false))));
}

// The value truncated toward zero and held inside int32 (NaN becomes 0).
int32_t toInt32(double value)
{
    // NaN compares false with both limits below and would reach the cast, whose result is
    // undefined for it.
    if (std::isnan(value))
        return 0;
    // Casting a double outside the int32 range is undefined, so both ends are held first: 3e9
    // gives 2147483647 and -3e9 gives -2147483648.
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

} // namespace

// ---- Feature hooks ----

int CGenICamFunc::AcquisitionSyncHook(HOBJ hMethod, HOBJ /*hCaller*/, ParamRecord* pParams, size_t paramCount,
                                      ParamRecord* /*pResults*/, size_t /*resultCount*/)
{
    // The type tags are checked before the value union is read: the first parameter must carry the
    // layout object, the second the wait mode as a 64-bit integer. Further parameters are ignored.
    if (pParams == nullptr || paramCount < 2 || pParams[0].type != prtPointer || pParams[1].type != prtInt64)
        return kDevHandleInvalid;
    auto* pSelf = static_cast<CGenICamFunc*>(pParams[0].value.ptrRep);
    if (pSelf == nullptr)
        return kDevHandleInvalid;
    // The wait has to come before the command, so that the command is not sent until the wait has
    // returned.
    pSelf->WaitForPendingRequests(pParams[1].value.int64Rep);
    // Without a method handle the call is a plain wait and reports 0.
    if (hMethod == INVALID_ID)
        return 0;
    return pSelf->GetGenICamAdapter()->ExecuteCommand(static_cast<int>(hMethod));
}

void CGenICamFunc::WaitForPendingRequests(int64_t waitMode)
{
    // Mode 0 does not wait while a stream channel still has buffers in use; every other mode goes
    // on regardless of the buffers.
    if (waitMode == 0 && HasAnyStreamChannelBuffersInUse())
        return;
    IsAcquisitionPending();
}

void CGenICamFunc::ReleasePendingCommandWaiters()
{
    GetPendingRequests().ReleaseWaiter();
}

// ---- Transport-layer lock ----

int CGenICamFunc::SetTLParamsLocked(bool locked)
{
    // The request count loses write access while locked and regains it on unlock. This happens
    // before the node is looked at, so it takes effect even when the method ends with -1.
    const HOBJ hSystem = GetDriver()->GetSystemTemplate();
    if (hSystem != INVALID_ID) {
        const HOBJ hRequestCount = boundEntry(listOf(hSystem), kSystemRequestCountIndex);
        if (hRequestCount != INVALID_ID)
            setFlag(hRequestCount, cfWriteAccess, !locked);
    }
    // The snapshot is refreshed on locking only. SnapshotRequestSetting copies it into the
    // requests for as long as m_boTLParamsLocked is set.
    if (locked)
        UpdateImageFormatInfo(m_layoutSnapshot);
    // Without transport-layer nodes this is an empty temporary; binding it to the const reference
    // keeps it alive to the end of the method.
    const GenApi::CIntegerPtr& pNode = m_pTLParamNodes ? m_pTLParamNodes->m_pTLParamsLocked : GenApi::CIntegerPtr();
    // -1 tells that there is no readable lock node; m_boTLParamsLocked then keeps its earlier
    // value.
    if (!pNode || !IsNodeReadable(pNode))
        return -1;
    const int64_t wanted = locked ? 1 : 0;
    if (IsNodeWritable(pNode) && pNode->GetValue(false, false) != wanted)
        pNode->SetValue(wanted, true);
    // The state is read back instead of taken from the argument: when locking is asked for but the
    // node is not writable and holds 0, the method returns 0 and the flag becomes false.
    const int64_t value = pNode->GetValue(false, false);
    m_boTLParamsLocked = value != 0;
    return static_cast<int>(value);
}

// ---- Image format ----

uint64_t CGenICamFunc::LookUpPixelFormat(int64_t value, const GenApi::CEnumerationPtr& pPixelFormat)
{
    // The caller must hold the acquisition lock, as UpdateImageFormatInfo does. A miss adds the
    // node's current entry to the table and searches once more.
    auto entry = GetPixelFormatHashTable().find(value);
    if (entry == GetPixelFormatHashTable().end()) {
        AddPixelFormatHashTableEntry(pPixelFormat->GetCurrentEntry());
        LogPixelFormatHashTable();
        // The entry just added belongs to the node's current value, which need not be the one
        // passed in, so the value is read again before the second search.
        value = pPixelFormat->GetIntValue(false, false);
        entry = GetPixelFormatHashTable().find(value);
    }
    // A value that is still missing is returned unchanged and serves as the pixel format itself.
    return entry != GetPixelFormatHashTable().end() ? entry->second.first : static_cast<uint64_t>(value);
}

// The pixel format comes from the first source that works: the readable PixelFormat node, then the
// stream channel's own format, then the fallback. Offsets and sizes without a readable node become
// 0.
void CGenICamFunc::UpdateImageFormatInfo(CDataGenICam& data, uint32_t streamIndex)
{
    const GenApi::CIntegerPtr noNode;
    data.m_imageOffsetX = readLow32(m_pTLParamNodes ? m_pTLParamNodes->m_pOffsetX : noNode);
    data.m_imageOffsetY = readLow32(m_pTLParamNodes ? m_pTLParamNodes->m_pOffsetY : noNode);
    data.m_width = readLow32(GetMandatoryFeatures().m_pWidth);
    data.m_height = readLow32(GetMandatoryFeatures().m_pHeight);

    const int32_t pixelFormatNamespace = static_cast<int32_t>(GetDevicePelkan()->GetPixelFormatNamespace());
    const GenApi::CEnumerationPtr& pPixelFormat = GetMandatoryFeatures().m_pPixelFormat;
    if (pPixelFormat && IsNodeReadable(pPixelFormat)) {
        const int64_t value = pPixelFormat->GetIntValue(false, false);
        // Declared outside the block so that the lock covers just the table access and the
        // conversions below run after its release.
        uint64_t pfnc = 0;
        {
            // The table is shared with the threads that prepare other requests and decode buffers.
            const std::lock_guard<CCriticalSection> lock(GetAcquisitionLock());
            pfnc = LookUpPixelFormat(value, pPixelFormat);
        }
        data.m_pixelFormat = PixelFormatToImageBufferFormat(pixelFormatNamespace, pfnc);
        data.m_bayerParity = GetBayerParity(pixelFormatNamespace, pfnc);
    } else {
        StreamChannelData* pChannel = GetStreamChannels().Get(streamIndex);
        uint32_t streamFormat = 0;
        // GenTL takes the size of the buffer through this variable on input.
        size_t size = sizeof(streamFormat);
        if (pChannel != nullptr && pChannel->DefinesPixelFormat() &&
            pChannel->GetStreamInfo(static_cast<STREAM_INFO_CMD>(kStreamInfoPixelFormat), &streamFormat, &size) ==
                GC_ERR_SUCCESS) {
            data.m_pixelFormat = PixelFormatToImageBufferFormat(pixelFormatNamespace, streamFormat);
            data.m_bayerParity = GetBayerParity(pixelFormatNamespace, streamFormat);
        } else {
            UpdateImageFormatInfoFallback(data);
        }
    }
    data.m_gain = GetGenICamAdapter()->GetGain();
    data.m_exposeTime_us = toInt32(GetGenICamAdapter()->GetExposureTime());
}

void CGenICamFunc::UpdateImageFormatInfoFallback(CDataGenICam& data)
{
    // -1 remains when there is no readable colour filter node to derive a parity from.
    data.m_bayerParity = -1;
    if (GetPixelColorFilter() && IsNodeReadable(GetPixelColorFilter()))
        data.m_bayerParity = BayerParityFromString(GetPixelColorFilter()->ToString(false, false).c_str());
    const GenApi::CEnumerationPtr& pPixelFormat = GetMandatoryFeatures().m_pPixelFormat;
    data.m_pixelFormat = ibpfRaw;
    // Here the node's value goes straight to the conversion, without the table lookup; ibpfRaw
    // stays when the node cannot be read.
    if (pPixelFormat && IsNodeReadable(pPixelFormat))
        data.m_pixelFormat =
            PixelFormatToImageBufferFormat(static_cast<int32_t>(GetDevicePelkan()->GetPixelFormatNamespace()),
                                           static_cast<uint64_t>(pPixelFormat->GetIntValue(false, false)));
}

void CGenICamFunc::SnapshotRequestSetting(CProcHead& head)
{
    // The cast demands the layout's own data type; a missing or foreign data object ends in
    // EInternalError instead of a request without settings.
    auto* pData = dynamic_cast<CDataGenICam*>(GetData(head.GetRequestNr()));
    if (pData == nullptr)
        throw EInternalError("SnapshotRequestSetting: the request has no data object of the layout");
    int32_t exposeTime_us = 0;
    if (IsTLParamsLocked()) {
        // Gain and exposure are read for each request even while locked; just the geometry and
        // pixel format rest on the snapshot. They are stored before the copy, so that the copy
        // sees the new values.
        m_layoutSnapshot.m_exposeTime_us = toInt32(GetGenICamAdapter()->GetExposureTime());
        m_layoutSnapshot.m_gain = GetGenICamAdapter()->GetGain();
        pData->CopyImageFormat(m_layoutSnapshot);
        exposeTime_us = m_layoutSnapshot.m_exposeTime_us;
    } else {
        UpdateImageFormatInfo(*pData);
        exposeTime_us = pData->m_exposeTime_us;
    }
    // The head marks only what differs from what it holds.
    head.SetExposeTime_us(exposeTime_us);
    head.SetGain_dB(pData->m_gain);

    const HOBJ hCamera = entryOf(head.GetSettingFirstEntry(), kSettingCameraIndex);
    // The timeout comes from the setting this request uses and is kept with the request's data.
    pData->m_imageRequestTimeout_ms = readInt32(entryOf(listOf(hCamera), m_timeoutPropertyIndex));
}

// ---- Payload size cache ----

int64_t CGenICamFunc::UpdatePayloadSizeCache()
{
    const std::lock_guard<CCriticalSection> lock(GetAcquisitionLock());
    // Declared outside the try block because the lookup after a failure needs it. It stays 0
    // without a readable source selector.
    int64_t key = 0;
    try {
        if (GetSourceSelector() && IsNodeReadable(GetSourceSelector()))
            key = GetSourceSelector()->GetIntValue(false, false);
        int64_t size = 0;
        const GenApi::CIntegerPtr& pPayloadSize = GetMandatoryFeatures().m_pPayloadSize;
        if (pPayloadSize && IsNodeReadable(pPayloadSize)) {
            size = pPayloadSize->GetValue(false, false);
        } else if (StreamChannelData* const pFirst = GetStreamChannels().Get(0)) {
            // Without a readable PayloadSize node the first stream channel is asked. A size beyond
            // int64 is dropped, which leaves 0.
            size_t streamSize = 0;
            if (pFirst->GetPayloadSize(streamSize) &&
                streamSize <= static_cast<size_t>(std::numeric_limits<int64_t>::max()))
                size = static_cast<int64_t>(streamSize);
        }
        // A size of 0 is stored like any other, so GetCachedPayloadSize then answers 0 until the
        // next update.
        m_payloadSizeCache[key] = size;
        return size;
    } catch (const Ezv& e) {
        const std::string text =
            sprintf("Failed to update payload size cache(%s(%d))", e.getErrorString().c_str(), e.getErrorCode());
        GetLogWriter().writeError("%s(%d): %s.\n", "UpdatePayloadSizeCache", __LINE__, text.c_str());
        kelvaneSetLastError(kDmrExecutionFailed, text.c_str());
    } catch (const GenICam::GenericException& e) {
        LogGenICamException(e, "UpdatePayloadSizeCache", __LINE__, GetLogWriter());
        kelvaneSetLastError(kDmrInternalError, e.GetDescription());
    }
    // Reached only after a failure, which was logged and set as last error but not thrown: the
    // last size known for this key is returned, or 0.
    const auto entry = m_payloadSizeCache.find(key);
    return entry != m_payloadSizeCache.end() ? entry->second : 0;
}

uint64_t CGenICamFunc::GetCachedPayloadSize(uint32_t streamIndex)
{
    {
        // The block ends this lock before the miss path, where UpdatePayloadSizeCache takes the
        // lock itself.
        const std::lock_guard<CCriticalSection> lock(GetAcquisitionLock());
        const auto entry = m_payloadSizeCache.find(streamIndex);
        if (entry != m_payloadSizeCache.end())
            return static_cast<uint64_t>(entry->second);
    }
    return static_cast<uint64_t>(UpdatePayloadSizeCache());
}

void CGenICamFunc::OnPayloadSizeChanged(GenApi::INode* /*pNode*/)
{
    UpdatePayloadSizeCache();
}

void CGenICamFunc::DeregisterPayloadSizeCallback()
{
    // Zero means that no callback is registered. The handle goes back to zero below, so a second
    // call does nothing.
    if (m_hPayloadSizeCallback == 0)
        return;
    const GenApi::CIntegerPtr& pPayloadSize = GetMandatoryFeatures().m_pPayloadSize;
    if (pPayloadSize && IsNodeReadable(pPayloadSize))
        DeregisterNodeCallback(pPayloadSize->GetNode(), m_hPayloadSizeCallback);
    m_hPayloadSizeCallback = 0;
}

// ---- Idle stop ----

void CGenICamFunc::CheckAcquisitionIdleTime(uint32_t& idleTime_ms)
{
    // idleTime_ms is the caller's counter: writing 0 starts a new idle period. It is kept at 0
    // while the user controls the acquisition, so the idle stop does not act then.
    if (GetAcquisitionRun().IsUserControlled()) {
        idleTime_ms = 0;
        return;
    }
    // The lock is held through the stop (the stops take it again): a request queued meanwhile would find the
    // acquisition still marked as started, start nothing and wait in a stopped stream for ever.
    const std::lock_guard<CCriticalSection> lock(GetAcquisitionLock());
    // Below the limit the counter is left to grow: with a limit of 2000, 1999 returns here and
    // 2000 goes on.
    if (idleTime_ms < GetAcquisitionIdleTimeMax_ms())
        return;
    // Buffers in use rule out a stop, yet the counter still restarts, so the next attempt comes a
    // full idle period later.
    if (!HasAnyStreamChannelBuffersInUse() && (GetAcquisitionRun().IsStarted() || IsAnyStreamChannelGrabbing()))
        DispatchStopAcquisition(true, true, false);
    idleTime_ms = 0;
}

} // namespace zv
