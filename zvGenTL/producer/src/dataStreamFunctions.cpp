// The GenTL data stream functions and their extensions: DSAnnounceBuffer, DSAllocAndAnnounceBuffer, DSFlushQueue,
// DSStartAcquisition, DSStopAcquisition, DSGetInfo, DSGetBufferID, DSGetParentDev, DSClose, DSRevokeBuffer,
// DSQueueBuffer, TLIZV_DSQueueBufferEx, TLIZV_DSSetStreamParam, DSGetNumFlows and DSGetFlowInfo.
#include "praxen/DataStreamModule.h"
#include "praxen/DeviceModule.h"
#include "praxen/SystemModule.h"
#include "praxen/gentlFrame.h"
#include "praxen/producerRegistries.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "gentlcommon/GenTL.h"
#include "gentlcommon/GenTLExtensions.h"
#include "gentlcommon/genTLHelpers.h"
#include "gentlcommon/genTLTexts.h"

namespace {

// Shared by both announcing functions and run before the stream handle is resolved, so these
// errors take precedence over a bad handle. The handle pointer is tested before the size.
void announceChecks(size_t iSize, const BUFFER_HANDLE* phBuffer)
{
    if (phBuffer == nullptr)
        throw zv::ETLInvalidParameter("Invalid phBuffer parameter(NULL)");
    if (iSize == 0)
        throw zv::ETLInvalidParameter("Invalid buffer size passed(0)");
}

bool isLegacyMode()
{
    // Without a System module the answer is false, so the stricter non-legacy rules apply.
    const SystemModule* pSystem = SystemModule::GetInstance();
    return pSystem != nullptr && pSystem->IsLegacyMode();
}

} // namespace

GC_API DSAnnounceBuffer(DS_HANDLE hDataStream, void* pBuffer, size_t iSize, void* pPrivate, BUFFER_HANDLE* phBuffer)
{
    return zv::gentlFrame("DSAnnounceBuffer", [&] {
        // The caller's memory is checked first because AnnounceBuffer also accepts a null address,
        // which is how DSAllocAndAnnounceBuffer calls it. The two cases have to be kept apart
        // here.
        zv::CheckBufferPointer(pBuffer);
        announceChecks(iSize, phBuffer);
        // The handle is stored after the announcement has succeeded, so a failure leaves *phBuffer
        // unchanged.
        zv::GenTLBuffer* pAnnounced = ResolveDataStreamHandle(hDataStream)->AnnounceBuffer(pBuffer, iSize, pPrivate);
        *phBuffer = HandleOf(*pAnnounced);
    });
}

GC_API DSAllocAndAnnounceBuffer(DS_HANDLE hDataStream, size_t iSize, void* pPrivate, BUFFER_HANDLE* phBuffer)
{
    return zv::gentlFrame("DSAllocAndAnnounceBuffer", [&] {
        announceChecks(iSize, phBuffer);
        // The null address stands for "no memory from the caller". Apart from this argument and
        // the missing pointer check, the path is that of DSAnnounceBuffer.
        zv::GenTLBuffer* pAnnounced = ResolveDataStreamHandle(hDataStream)->AnnounceBuffer(nullptr, iSize, pPrivate);
        *phBuffer = HandleOf(*pAnnounced);
    });
}

GC_API DSFlushQueue(DS_HANDLE hDataStream, ACQ_QUEUE_TYPE iOperation)
{
    return zv::gentlFrame("DSFlushQueue", [&] {
        zv::DataStreamModule* pStream = ResolveDataStreamHandle(hDataStream);
        // The handle has been resolved by now, so an unknown operation on a bad handle is reported
        // as a bad handle.
        switch (iOperation) {
        case ACQ_QUEUE_INPUT_TO_OUTPUT:
            pStream->FlushInputToOutput();
            return;
        case ACQ_QUEUE_OUTPUT_DISCARD:
            pStream->DiscardOutputQueue();
            return;
        case ACQ_QUEUE_ALL_TO_INPUT:
            // The order matters: the output queue is emptied before the unqueued buffers are
            // queued, so that buffers released by the first step can be picked up by the second.
            // The other way round they would be left behind.
            pStream->DiscardOutputQueue();
            pStream->QueueAllUnqueued();
            return;
        case ACQ_QUEUE_UNQUEUED_TO_INPUT:
            pStream->QueueAllUnqueued();
            return;
        case ACQ_QUEUE_ALL_DISCARD:
            pStream->DiscardAll();
            return;
        default:
            throw zv::ETLInvalidParameter(zv::AcqQueueTypeToString(iOperation));
        }
    });
}

GC_API DSStartAcquisition(DS_HANDLE hDataStream, ACQ_START_FLAGS iStartFlags, uint64_t iNumToAcquire)
{
    return zv::gentlFrame("DSStartAcquisition", [&] {
        // Other start flags are answered as not implemented, whereas DSStopAcquisition answers
        // unknown stop flags as an invalid parameter.
        if (iStartFlags != ACQ_START_FLAGS_DEFAULT)
            throw zv::ETLNotImplemented(zv::sprintf("Unsupported value for iStartFlags(%d)", iStartFlags));
        // Zero is the one count refused here. Any other value, GENTL_INFINITE included, is passed
        // to the stream unchanged.
        if (iNumToAcquire == 0)
            throw zv::ETLInvalidParameter("Number of Images to Diridor equals 0!");
        zv::DataStreamModule* pStream = ResolveDataStreamHandle(hDataStream);
        // Outside legacy mode at least one buffer must have been announced before the start. In
        // legacy mode the left side is false, so the count is not even asked for and a start
        // without buffers goes through to the stream.
        if (!isLegacyMode() && pStream->GetNumAnnounced() == 0)
            throw zv::ETLInvalidBuffer("No buffers have been announced so far");
        pStream->StartAcquisition(iNumToAcquire);
    });
}

GC_API DSStopAcquisition(DS_HANDLE hDataStream, ACQ_STOP_FLAGS iStopFlags)
{
    return zv::gentlFrame("DSStopAcquisition", [&] {
        zv::DataStreamModule* pStream = ResolveDataStreamHandle(hDataStream);
        // The handle comes before the flags here, the reverse of DSStartAcquisition. A call with
        // both wrong therefore fails with a different error in the two functions.
        if (iStopFlags != ACQ_STOP_FLAGS_DEFAULT && iStopFlags != ACQ_STOP_FLAGS_KILL)
            throw zv::ETLInvalidParameter(zv::sprintf("Invalid/unsupported value for iStopFlags(%d)", iStopFlags));
        pStream->StopAcquisition(static_cast<uint32_t>(iStopFlags));
    });
}

GC_API DSGetInfo(DS_HANDLE hDataStream, STREAM_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return zv::gentlFrame(
        "DSGetInfo", [&] { ResolveDataStreamHandle(hDataStream)->GetInfoEntry(iInfoCmd, piType, pBuffer, piSize); });
}

GC_API DSGetBufferID(DS_HANDLE hDataStream, uint32_t iIndex, BUFFER_HANDLE* phBuffer)
{
    return zv::gentlFrame("DSGetBufferID", [&] {
        if (phBuffer == nullptr)
            throw zv::ETLInvalidParameter("Invalid phBuffer parameter(NULL)");
        // The index is passed on as given, and the caller's handle is written once the stream has
        // returned a buffer.
        zv::GenTLBuffer* pBuffer = ResolveDataStreamHandle(hDataStream)->GetBufferByIndex(iIndex);
        *phBuffer = HandleOf(*pBuffer);
    });
}

GC_API DSGetParentDev(DS_HANDLE hDataStream, DEV_HANDLE* phDevice)
{
    return zv::gentlFrame("DSGetParentDev", [&] {
        DeviceModule* pDevice = nullptr;
        // One search yields the stream and, where there is one, its device. pDevice can still be
        // null for a stream that was found, which the parent selection below allows for.
        zv::DataStreamModule* pStream = zv::producerRegistries().dataStreams.FindStream(hDataStream, &pDevice);
        // Called for the exception it raises, so that an unknown handle gets the same code and
        // text here as in the other stream functions. Its return value is dropped, and the code
        // below relies on pStream being set.
        if (pStream == nullptr)
            ResolveDataStreamHandle(hDataStream);
        if (phDevice == nullptr)
            throw zv::ETLInvalidParameter("Invalid phDevice parameter");
        // The device from the registry is preferred and the stream's own parent is the fallback.
        // If neither exists, the call succeeds and delivers a null handle.
        TransportLayerLibInternalPort* pParent = pDevice != nullptr ? pDevice : pStream->GetParent();
        *phDevice = pParent != nullptr ? HandleOf(*pParent) : nullptr;
    });
}

GC_API DSClose(DS_HANDLE hDataStream)
{
    return zv::gentlFrame("DSClose", [&] {
        DeviceModule* pDevice = nullptr;
        // The device is needed as well as the stream, because the closing is done by the device
        // and not by the stream itself.
        zv::DataStreamModule* pStream = zv::producerRegistries().dataStreams.FindStream(hDataStream, &pDevice);
        if (pStream == nullptr)
            ResolveDataStreamHandle(hDataStream);
        // CloseStream is the last step: pStream must not be used after it. For a stream with no
        // device the call returns success without doing anything further.
        if (pDevice != nullptr)
            pDevice->CloseStream(pStream);
    });
}

GC_API DSRevokeBuffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, void** ppBuffer, void** ppPrivate)
{
    return zv::gentlFrame("DSRevokeBuffer", [&] {
        zv::DataStreamModule* pStream = ResolveDataStreamHandle(hDataStream);
        // The buffer is looked up in this stream first, so a handle from another stream is not
        // taken for one of its own. Both output pointers are handed on as given.
        pStream->RevokeBuffer(pStream->FindBuffer(hBuffer), ppBuffer, ppPrivate);
    });
}

GC_API TLIZV_DSQueueBufferEx(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, uint32_t iQueueOption)
{
    return zv::gentlFrame("TLIZV_DSQueueBufferEx", [&] {
        zv::DataStreamModule* pStream = ResolveDataStreamHandle(hDataStream);
        // The handle text and code of this function for a buffer the stream did not announce.
        pStream->FindBuffer(hBuffer);
        // The stream takes the handle here, not the buffer found above, whose look-up served as a
        // check.
        pStream->QueueBufferByHandle(hBuffer, iQueueOption);
    });
}

GC_API DSQueueBuffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer)
{
    // There is no frame of its own here: the call runs in that of TLIZV_DSQueueBufferEx, so a
    // failure is handled under that function's name. Wrapping it again would nest two frames.
    return TLIZV_DSQueueBufferEx(hDataStream, hBuffer, 0);
}

GC_API TLIZV_DSSetStreamParam(DS_HANDLE hDataStream, int32_t iInfoCmd, int32_t* piType, const void* pBuffer,
                              size_t iSize)
{
    return zv::gentlFrame("TLIZV_DSSetStreamParam", [&] {
        // Type, address and size go to the stream unchecked, so the rules for each parameter
        // belong to SetStreamParamEntry.
        ResolveDataStreamHandle(hDataStream)->SetStreamParamEntry(iInfoCmd, piType, pBuffer, iSize);
    });
}

GC_API DSGetNumFlows(DS_HANDLE hDataStream, uint32_t* piNumFlows)
{
    return zv::gentlFrame("DSGetNumFlows", [&] {
        if (piNumFlows == nullptr)
            throw zv::ETLInvalidParameter("piNumFlows is invalid(NULL)");
        *piNumFlows = ResolveDataStreamHandle(hDataStream)->GetNumFlows();
    });
}

GC_API DSGetFlowInfo(DS_HANDLE hDataStream, uint32_t iFlowIndex, FLOW_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                     void* pBuffer, size_t* piSize)
{
    return zv::gentlFrame("DSGetFlowInfo", [&] {
        // The flow index is not compared with GetNumFlows here; it is passed on together with the
        // output pointers.
        ResolveDataStreamHandle(hDataStream)->GetFlowInfoEntry(iFlowIndex, iInfoCmd, piType, pBuffer, piSize);
    });
}
