// Request processing of the device end: capture buffers, their GenTL announcement and queueing, and the automatic
// acquisition start.
#include "gentlconsumer/CGenICamDeviceData.h"
#include "gentlconsumer/CGenTLFunc.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/CDriver.h"
#include "driverframework/CUserSuppliedBuffer.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlcommon/pixelFormatHelpers.h"
#include "gentlconsumer/DevicePelkan.h"
#include "gentlconsumer/GenTLProducerBuffer.h"
#include "gentlconsumer/ProcHeadGenTLConsumer.h"
#include "gentlconsumer/genICamExceptionLog.h"

#include <mutex>

namespace zv {
namespace {

constexpr int32_t kModeTrial = 3;
// The cast keeps the bit pattern, so the result codes are negative as int32_t; this one is
// -2147483641.
constexpr int32_t kResultNotSupported = static_cast<int32_t>(0x80000007u);
constexpr int32_t kResultInternalError = static_cast<int32_t>(0x80000000u);
constexpr int kCountAsError = 1;
constexpr uint32_t kPitchGranularity = 32;

// True when the capture layout holds a buffer supplied by the user and the head has no
// intermediate buffers. A layout without a buffer gives false, because dynamic_cast of a null
// pointer is null.
bool isUserBufferDue(ProcHeadGenTLConsumer& head)
{
    return dynamic_cast<const CUserSuppliedBuffer*>(head.GetCaptureLayout().GetBuffer()) != nullptr &&
           head.GetIntermediateBufferCount() == 0;
}

// The layout's image size becomes at least size, its buffer sized for it.
void growTo(CImageLayout2D& layout, uint64_t size)
{
    // Only ever grows: a layout that is already large enough keeps its size and its buffer.
    if (layout.GetImageSize() >= size)
        return;
    // The image size is set first because the buffer is then sized from the layout's own total,
    // footer included.
    layout.SetImageSize(size);
    if (CBuffer* pBuffer = layout.GetBuffer())
        pBuffer->SizeBuffer(layout.GetSizeWithFooter());
}

bool isPitchFamily(uint32_t familyCode)
{
    return familyCode == 0x30001 || familyCode == 0x30002 || familyCode == 0x30003;
}

} // namespace

// A grabbing stream counts as running even if this object did not record a start itself.
bool CGenTLFunc::IsAcquisitionRunning() const
{
    return m_acquisitionRun.IsStarted() || IsAnyStreamChannelGrabbing();
}

// Takes one of two routes. A trial request only gets a layout and runs through the function chain,
// while a capture request gets a buffer that is announced and queued at the producer. Each return
// uncounts the pending request once; a new exit must do the same or the count stays too high.
void CGenTLFunc::ProcessRequest(CGenICamDeviceData& data, ProcHeadGenTLConsumer& head)
{
    head.m_secondsSincePreparation = head.m_preparationStopWatch.elapsedAndRestart();
    const int32_t mode = treecalls::readInt32(head.GetRequestControlMode());
    if (mode == kModeTrial) {
        {
            // The lock covers the layout and the count only. It is released before the chain runs,
            // so the stages behind this one do not execute under it.
            std::lock_guard<CCriticalSection> lock(m_acquisitionLock);
            PrepareRequestLayout(head, data, data.CaptureLayout());
            // Counted out before the chain runs: the chain may give the request back, and it may be prepared
            // again, before the chain returns here.
            UncountPendingRequest(head);
        }
        // Without a next stage there is nothing to run the request through.
        if (CFuncObj* pNext = GetSuccessor())
            pNext->Execute(head);
        return;
    }
    // Held to the end of the method, so the channel found below cannot be removed by another
    // holder of this lock between preparing, announcing and queueing the buffer.
    std::lock_guard<CCriticalSection> lock(m_acquisitionLock);
    int32_t result = 0;
    // Having no stream at all is reported as not supported; a stream that exists but cannot take
    // the request ends as an internal error.
    if (m_streamChannels.IsEmpty()) {
        result = kResultNotSupported;
    } else {
        // An index beyond the list, or a missing channel, is an unusable channel.
        StreamChannelData* const pChannel = m_streamChannels.Get(data.m_streamChannelIndex);
        bool queued = false;
        // The order counts: PrepareBuffer stands last so that memory is installed only for a
        // channel that is open and not about to close.
        if (pChannel && pChannel->GetStreamHandle() != nullptr && !pChannel->IsClosePending() &&
            PrepareBuffer(head, data)) {
            // True when the current layout is not the head's own capture layout and the channel
            // prefers to allocate and announce in one step. AnnounceBuffer is then skipped, but
            // the handle is still checked before it is queued.
            const bool preAnnounced =
                head.GetCurrentLayout() != &head.GetCaptureLayout() && pChannel->PrefersAllocAndAnnounce();
            if ((preAnnounced || pChannel->AnnounceBuffer(head) == GC_ERR_SUCCESS) && head.m_hBuf != nullptr &&
                pChannel->QueueBuffer(head.m_hBuf, data.m_imageRequestTimeout_ms) == GC_ERR_SUCCESS)
                queued = true;
        }
        if (queued) {
            // The start comes after the buffer is queued, so the producer has one to fill when the
            // stream begins. It is skipped if the user controls the acquisition or it already
            // runs. A failed start is only logged, and the request stays queued.
            if (!m_acquisitionRun.IsUserControlled() && !IsAcquisitionRunning()) {
                const int started = DispatchStartAcquisition();
                if (started != 0)
                    GetLogWriter().writeError("%s: Failed to start acquisition engine: %d.\n", "ProcessRequest",
                                              started);
            }
            UncountPendingRequest(head);
            return;
        }
        result = kResultInternalError;
    }
    // Failure route: the layout lets go of its buffer before the request goes back with its error
    // result.
    if (CImageLayout2D* pLayout = head.GetCurrentLayout())
        pLayout->ReleaseBuffer();
    GetDriver()->QueueRequestResult(result, &head, kCountAsError);
    UncountPendingRequest(head);
}

// Gives the data's capture layout a buffer for the selected channel and makes it the head's
// current layout. Memory comes from the producer's allocator, from the user's buffer or from the
// driver. For the last two, an announcement that no longer fits the memory or the stream is taken
// back here, so that ProcessRequest can announce anew. Returns false for a missing channel or a
// caught exception.
bool CGenTLFunc::PrepareBuffer(ProcHeadGenTLConsumer& head, CGenICamDeviceData& data)
{
    try {
        CImageLayout2D* pLayout = &data.CaptureLayout();
        const uint32_t index = data.m_streamChannelIndex;
        StreamChannelData* const pChannel = m_streamChannels.Get(index);
        if (pChannel == nullptr)
            return false;
        // Index 0 holds the buffer alignment that CreateStreams publishes.
        const int alignment = GetDriver()->GetIndexedValue(0);
        const bool userBufferDue = isUserBufferDue(head);
        // A buffer supplied by the user has priority over the channel's wish to allocate by
        // itself.
        if (!userBufferDue && pChannel->PrefersAllocAndAnnounce()) {
            // Set before the allocator is built, because the allocator is handed this head and the
            // channel must already be in it.
            head.m_pStreamChannel = pChannel;
            BufferAllocator_GenTLProducer allocator(alignment, head);
            GetDriver()->InstallBuffer_Prologue(pLayout, GetBufferSize(index), false, 0, 0, 0, &allocator);
        } else {
            uint64_t rememberedSize = 0;
            int installed = 0;
            const bool autoDelete = GetDriver()->IsBufferAutoDeleteRequested();
            if (userBufferDue) {
                CBuffer* const pUser = head.GetCaptureLayout().GetBuffer();
                // The size is noted before the installation, which may replace or resize the
                // buffer; the comparison below needs the old value.
                rememberedSize = pUser->GetAllocatedSize();
                pUser->SetDataOffset(0);
                installed = GetDriver()->InstallBuffer(head, pLayout, data.m_pixelFormat, data.m_width, data.m_height,
                                                       autoDelete, 0, 0, 0);
                // The installation sizes the layout from format, width and height. The stream may
                // need more than that, so the layout is raised to the channel's buffer size.
                growTo(*pLayout, GetBufferSize(index));
            } else {
                if (CBuffer* pBuffer = pLayout->GetBuffer()) {
                    pBuffer->SetDataOffset(0);
                    rememberedSize = pBuffer->GetAllocatedSize();
                } else {
                    // With no buffer yet, the layout's image size stands in for the old allocation
                    // size.
                    rememberedSize = pLayout->GetImageSize();
                }
                installed = GetDriver()->InstallBuffer_Prologue(pLayout, GetBufferSize(index), false, 0, 0, 0, nullptr);
            }
            CBuffer* const pBuffer = pLayout->GetBuffer();
            // The old announcement is void if the installation reports bit 0, if there is no
            // buffer, if the allocation changed size or address, or if the head was bound to
            // another channel or to an earlier opening of this one. With an old size of 4096 and a
            // new one of 8192 the size test alone makes it stale.
            const bool stale =
                (installed & 1) != 0 || pBuffer == nullptr || rememberedSize != pBuffer->GetAllocatedSize() ||
                (head.m_pAnnouncedMemory != nullptr && head.m_pAnnouncedMemory != pBuffer->GetBufferPointer()) ||
                (head.m_pStreamChannel != nullptr && (head.m_pStreamChannel != pChannel ||
                                                      head.m_pStreamChannel->GetOpenCount() != head.m_announcedOpenCount));
            if (stale) {
                if (head.m_hBuf != nullptr && head.m_pStreamChannel != nullptr) {
                    // Equal open counts mean the stream is still in the opening in which the
                    // buffer was announced, so the handle is valid and must be revoked.
                    if (head.m_pStreamChannel->GetOpenCount() == head.m_announcedOpenCount)
                        head.m_pStreamChannel->RevokeCaptureBuffer(&head);
                    else
                        // The handle belongs to a closed opening of the stream: nothing to give back.
                        head.m_hBuf = nullptr;
                }
                // Comes after the revoke, which still needs the handle and the channel stored in
                // the head.
                head.ResetGenTLBufferBinding();
            }
        }
        // Must come before SetBufferBayerAttribute, which works on the head's current layout.
        head.SetCurrentLayout(pLayout);
        SetBufferBayerAttribute(head, ImageBufferFormatToPixelFormat(
                                          static_cast<int32_t>(m_pDevicePelkan->GetPixelFormatNamespace()),
                                          data.m_pixelFormat, data.m_bayerParity));
        return true;
    } catch (const Ezv& e) {
        GetLogWriter().writeError("%s: ERROR: %s(%d)\n", "PrepareBuffer", e.getErrorString().c_str(),
                                  e.getErrorCode());
    } catch (const GenICam::GenericException& e) {
        LogGenICamException(e, "PrepareBuffer", __LINE__, GetLogWriter());
    }
    return false;
}

// Used for trial requests: sizes the layout from the requested format and the channel's buffer
// size, pads the line pitch for certain device families and writes the parity and offset
// attributes. The caller holds the acquisition lock.
void CGenTLFunc::PrepareRequestLayout(CProcHead& head, CGenICamDeviceData& data, CImageLayout2D& layout)
{
    GetDriver()->InstallBuffer_Prologue(&layout, data.m_pixelFormat, data.m_width, data.m_height,
                                        GetDriver()->IsBufferAutoDeleteRequested(), 0, 0, 0, true, nullptr);
    growTo(layout, GetBufferSize(data.m_streamChannelIndex));
    if (isPitchFamily(m_pDevicePelkan->GetFamilyCode())) {
        for (int c = 0; c < layout.GetChannelCount(); ++c) {
            const uint32_t pitch = layout.GetLinePitch(c);
            // A pitch that is already a multiple of 32 stays as it is.
            if (pitch % kPitchGranularity == 0)
                continue;
            // Rounds up to the next multiple of 32: 1000 + 31 is 1031, divided by 32 gives 32, and
            // the pitch becomes 1024. The sum is done in 64 bits because a pitch just below 2^32
            // would wrap in 32.
            const uint64_t rounded =
                (uint64_t{layout.GetLinePitch(0)} + kPitchGranularity - 1) / kPitchGranularity * kPitchGranularity;
            // A pitch such as 4294967290 would round to 2^32, which no longer fits, so it is left
            // unpadded.
            if (rounded > UINT32_MAX)
                continue;
            layout.SetLinePitch(static_cast<uint32_t>(rounded), c);
        }
        // The wider lines must lie inside the layout: grow it to the last line's end.
        uint64_t needed = 0;
        // A channel ends at pitch times height plus its offset, and the furthest end decides. A
        // pitch of 1024 with 480 lines at offset 0 needs 491520 bytes.
        for (int c = 0; c < layout.GetChannelCount(); ++c) {
            uint64_t end = 0;
            // A wrapped result would look like a small size and leave the layout too short, so an
            // overflow throws instead.
            if (__builtin_mul_overflow(uint64_t{layout.GetLinePitch(c)}, uint64_t{layout.GetHeight()}, &end) ||
                __builtin_add_overflow(end, uint64_t{layout.GetChannelOffset(c)}, &end))
                throw EInternalError("PrepareRequestLayout: the padded image exceeds 64 bits");
            needed = std::max(needed, end);
        }
        growTo(layout, needed);
    }
    head.SetCurrentLayout(&layout);
    // A parity in range is set and -1 removes the attribute; any other value leaves the attribute
    // alone.
    if (data.m_bayerParity >= bmpGR && data.m_bayerParity <= bmpGB)
        layout.SetAttribute(ilaBayerMosaicParity, data.m_bayerParity);
    else if (data.m_bayerParity == -1)
        layout.RemoveAttribute(ilaBayerMosaicParity);
    layout.SetAttribute(ilaOffsetX, data.m_imageOffsetX);
    layout.SetAttribute(ilaOffsetY, data.m_imageOffsetY);
}

// Gives INVALID_ID both for an empty info list and for a chunk data entry that has no component
// behind it, so callers need a single check.
HOBJ CGenTLFunc::GetChunkDataListHandle(const CProcHead& head) const
{
    const HOBJ hInfoFirst = head.GetInfoFirstEntry();
    if (hInfoFirst == INVALID_ID)
        return INVALID_ID;
    const HOBJ hChunkData = treecalls::entryOf(hInfoFirst, kInfoChunkDataIndex);
    return treecalls::hasComponentAt(hChunkData) ? hChunkData : INVALID_ID;
}

// Hides the list by its invisible flag and does not delete it. Without a chunk data list it does
// nothing.
void CGenTLFunc::HideChunkDataList(CProcHead& head)
{
    const HOBJ hChunkData = GetChunkDataListHandle(head);
    if (hChunkData == INVALID_ID || !treecalls::existsAt(hChunkData))
        return;
    treecalls::setFlag(hChunkData, cfInvisible, true);
}

} // namespace zv
