// The post-processing thread of the acquisition function object: every delivered buffer completes its request,
// which goes on to the processing chain or straight back to the driver core.
#include "gentlconsumer/CGenTLFunc.h"
#include "gentlconsumer/ChunkDecodingContext.h"
#include "gentlconsumer/nodeMapLookups.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/CDriver.h"
#include "gentlconsumer/GenTLProducerAdapter.h"
#include "gentlconsumer/ProcHeadGenTLConsumer.h"
#include "gentlconsumer/genICamExceptionLog.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace zv {
namespace {

constexpr const char* kThreadPostProcessBuffer = "ThreadPostProcessBuffer";
// Marks a value the producer could not tell; width, height and pixel format are then read from the
// device's nodes.
constexpr uint64_t kAllOnes = std::numeric_limits<uint64_t>::max();
constexpr uint64_t kPayloadTypeImage = 1;
constexpr uint64_t kPayloadTypeChunkData = 4;
constexpr uint64_t kPayloadTypeJPEG = 5;
constexpr uint64_t kPayloadTypeJPEG2000 = 6;
constexpr uint64_t kPayloadTypeChunkOnly = 8;
constexpr uint64_t kPayloadTypeMultiPart = 10;
constexpr uint64_t kPayloadTypeGenDC = 11;

// Request results.
constexpr int32_t kResultOK = 0;
constexpr int32_t kResultTimeout = 1;
constexpr int32_t kResultError = 2;
constexpr int32_t kResultAborted = 3;
constexpr int32_t kResultIncomplete = 4;
constexpr int32_t kResultInconsistent = 6;
constexpr int32_t kResultFrameCorrupt = 7;
// The cast yields the lowest int32_t, well apart from the small positive results above.
constexpr int32_t kResultUnprocessable = static_cast<int32_t>(0x80000000u);

// The request's payload type for a GenTL payload type.
int32_t requestPayloadType(uint64_t payloadType)
{
    // Both chunk types, 4 and 8, become 8, while 1, 5, 6, 7, 10 and 11 keep their number. Anything
    // else, 9 for example, becomes 0.
    switch (payloadType) {
    case 1:
        return 1;
    case 4:
    case 8:
        return 8;
    case 5:
    case 6:
    case 7:
    case 10:
    case 11:
        return static_cast<int32_t>(payloadType);
    default:
        return 0;
    }
}

// A double value truncated towards zero into the 64-bit range; not-a-number gives 0.
int64_t truncateToInt64(double value)
{
    // Converting not-a-number or an out-of-range double to an integer is undefined in C++, so
    // these cases are settled before the cast. In range, 2.7 gives 2 and -2.7 gives -2.
    if (std::isnan(value))
        return 0;
    // As a double this literal rounds up to 2^63, the first value that no longer fits, hence the
    // comparison with >=.
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

// The object whose post-processing thread the calling thread is.
thread_local const CGenTLFunc* t_pPostProcessingOwner = nullptr;

} // namespace

CGenTLFunc::PostProcessingState::PostProcessingState() = default;
CGenTLFunc::PostProcessingState::~PostProcessingState() = default;
CGenTLFunc::PostProcessingState::PostProcessingState(PostProcessingState&&) noexcept = default;
CGenTLFunc::PostProcessingState& CGenTLFunc::PostProcessingState::operator=(PostProcessingState&&) noexcept = default;

void* CGenTLFunc::PostProcessingThreadEntry(void* pArgument)
{
    static_cast<CGenTLFunc*>(pArgument)->ThreadPostProcessBuffer();
    return nullptr;
}

// Chooses where the thread will wait. With exactly one stream it waits on that channel directly;
// otherwise it takes batches from m_postProcessingHandOver.
CGenTLFunc::PostProcessingState CGenTLFunc::BeginPostProcessing()
{
    PostProcessingState state;
    state.pMessage = std::make_shared<GenTLBufferMsg>();
    state.pContext = CreateChunkDecodingContext();
    const std::lock_guard<CCriticalSection> lock(m_acquisitionLock);
    state.pFirstChannel = m_streamChannels.Get(0);
    state.isSingleStream = m_streamChannels.GetCount() == 1;
    // Publishes the channel so that EndPostProcessingThread can abort a wait on it. With several
    // streams it stays null, and the hand-over is woken instead.
    m_pPostProcessingWaitChannel.store(state.isSingleStream ? state.pFirstChannel : nullptr);
    return state;
}

void CGenTLFunc::EndPostProcessingThread()
{
    if (m_postProcessingThread.isRunning()) {
        // The flag is cleared before either wake-up, so a woken thread finds the stop and does not
        // wait again. Waking the hand-over covers the case of several streams.
        m_postProcessingThread.requestStop();
        // A thread that publishes its channel after this look sees the cleared flag before it waits.
        if (StreamChannelData* const pChannel = m_pPostProcessingWaitChannel.load())
            pChannel->AbortWait();
        m_postProcessingHandOver.WakeTaker();
    }
    m_postProcessingThread.end();
    m_pPostProcessingWaitChannel.store(nullptr);
}

bool CGenTLFunc::IsPostProcessingThread() const
{
    // The marker is thread-local and set by ThreadPostProcessBuffer, so this is true only on this
    // object's own thread; another object's post-processing thread gets false.
    return t_pPostProcessingOwner == this;
}

void CGenTLFunc::ThreadPostProcessBuffer()
{
    // Set before anything else, so IsPostProcessingThread already answers correctly for code
    // called from BeginPostProcessing.
    t_pPostProcessingOwner = this;
    PostProcessingState state;
    try {
        state = BeginPostProcessing();
    } catch (const Ezv& e) {
        GetLogWriter().writeError("%s: ERROR: %s(%d)\n", kThreadPostProcessBuffer, e.getErrorString().c_str(),
                                  e.getErrorCode());
        return;
    } catch (const GenICam::GenericException& e) {
        LogGenICamException(e, kThreadPostProcessBuffer, __LINE__, GetLogWriter());
        return;
    }
    while (m_postProcessingThread.isRunning()) {
        // Nothing may end the thread but the stop: a buffer that fails is logged and the next one comes.
        try {
            PostProcessingStep(state);
        } catch (const Ezv& e) {
            GetLogWriter().writeError("%s: ERROR: %s(%d)\n", kThreadPostProcessBuffer, e.getErrorString().c_str(),
                                      e.getErrorCode());
        } catch (const GenICam::GenericException& e) {
            LogGenICamException(e, kThreadPostProcessBuffer, __LINE__, GetLogWriter());
        } catch (const std::exception& e) {
            GetLogWriter().writeError("%s: ERROR: %s\n", kThreadPostProcessBuffer, e.what());
        }
    }
    // A stop can arrive while the batch still holds messages that were taken but not begun. They
    // are left with the hand-over, since state ends with this function.
    m_postProcessingHandOver.KeepUnbegun(state.batch);
}

// Starts the grace period after an abort: queued buffers are marked, and PostProcessingStep calls
// ReturnAbortedBuffers once the time is up. If nothing was marked, an earlier schedule stays as it
// is.
void CGenTLFunc::ScheduleReturnOfAbortedBuffers()
{
    size_t marked = 0;
    {
        const std::lock_guard<CCriticalSection> lock(m_acquisitionLock);
        m_streamChannels.ForEach([&](StreamChannelData& channel, uint32_t) {
            if (channel.GetStreamHandle() != nullptr)
                marked += channel.MarkQueuedBuffersAborted();
        });
    }
    if (marked == 0)
        return;
    // The due time is stored before the flag, so a step that sees the flag also sees this time. At
    // clock 10.0 s with a wait of 500 ms, the buffers are due at 10.5 s.
    m_abortedBuffersDue_s.store(WorkerClock_s() + m_workerWaits.abortReturnWait_ms / 1000.0);
    m_areAbortedBuffersDue.store(true);
}

// Gives back the requests whose marked buffers did not return in time. ProcessBufferMessage
// recognises such a buffer if it does arrive later, because the request's m_hBuf no longer
// matches.
void CGenTLFunc::ReturnAbortedBuffers()
{
    // Cleared first, so a schedule made while this runs sets the flag again and is not lost.
    m_areAbortedBuffersDue.store(false);
    std::vector<std::pair<StreamChannelData*, std::vector<ProcHeadGenTLConsumer*>>> taken;
    {
        // The buffers are only collected under the lock; logging and returning the requests happen
        // after it is released.
        const std::lock_guard<CCriticalSection> lock(m_acquisitionLock);
        m_streamChannels.ForEach([&](StreamChannelData& channel, uint32_t) {
            taken.emplace_back(&channel, channel.TakeBackAbortedBuffers());
        });
    }
    for (auto& [pChannel, heads] : taken) {
        if (!heads.empty())
            GetLogWriter().writeWarning("%s: WARNING: %zu buffers of stream %u did not come back within %u ms of an "
                                        "abort; their requests are given back aborted.\n",
                                        "ReturnAbortedBuffers", heads.size(), pChannel->GetStreamIndex(),
                                        m_workerWaits.abortReturnWait_ms);
        for (ProcHeadGenTLConsumer* pHead : heads) {
            // The layout lets go of its buffer and size and type are zeroed before queueing, so
            // the aborted request does not present old content as a new image.
            if (CImageLayout2D* pLayout = pHead->GetCurrentLayout())
                pLayout->ReleaseBuffer();
            pHead->SetBufferSizeFilled(0);
            pHead->SetPayloadType(0);
            GetDriver()->QueueRequestResult(kResultAborted, pHead, 0);
        }
        // Taking back the last buffer may be what a closing stream was waiting for, as finishClose
        // does for delivered buffers.
        if (pChannel->IsClosePending() && pChannel->GetBuffersInUse() == 0)
            pChannel->Destroy();
    }
}

// One round of the thread: answer a waiting drain request, return overdue aborted buffers, then
// wait at most one slice for a buffer and process it. Because a single message is handled per
// call, the first two checks run between the messages of a batch as well.
void CGenTLFunc::PostProcessingStep(PostProcessingState& state)
{
    if (m_postProcessingHandOver.IsDrainSignalRequested() && !HasAnyStreamChannelBuffersInUse())
        m_postProcessingHandOver.SignalDrainedIfRequested();
    if (m_areAbortedBuffersDue.load() && WorkerClock_s() >= m_abortedBuffersDue_s.load())
        ReturnAbortedBuffers();
    const uint32_t slice_ms = m_workerWaits.bufferWait_ms;
    const auto idle = [&] {
        // Adds one slice but stops at UINT32_MAX instead of wrapping to a small idle time. With a
        // slice of 100 ms the sum is capped once idleTime_ms exceeds 4294967195.
        state.idleTime_ms = state.idleTime_ms > UINT32_MAX - slice_ms ? UINT32_MAX : state.idleTime_ms + slice_ms;
        CheckAcquisitionIdleTime(state.idleTime_ms);
    };
    if (state.isSingleStream) {
        // There is no channel to wait on, so the sleep stands in for the wait and keeps the loop
        // from spinning.
        if (state.pFirstChannel == nullptr) {
            WorkerSleep(slice_ms);
            idle();
            return;
        }
        const GC_ERROR result = state.pFirstChannel->WaitForBufferAndGetInfo(slice_ms, *state.pMessage);
        // Only an empty wait counts as idle time. Other failures, such as an aborted wait, neither
        // add to it nor lead to processing.
        if (result == GC_ERR_TIMEOUT || result == GC_ERR_NO_DATA)
            idle();
        else if (result == GC_ERR_SUCCESS)
            ProcessBufferMessage(*state.pMessage, state);
        return;
    }
    bool isTimedOut = true;
    PostProcessingHandOver& handOver = m_postProcessingHandOver;
    // A new batch is taken only when the current one has no messages left to begin.
    if (!handOver.HasUnbegun(state.batch) && !handOver.Take(state.batch, slice_ms, &isTimedOut)) {
        // A stop's wake-up is no empty wait.
        if (isTimedOut)
            idle();
        return;
    }
    if (GenTLBufferMsg* const pMessage = handOver.BeginNext(state.batch))
        ProcessBufferMessage(*pMessage, state);
}

void CGenTLFunc::StopAfterLastFrame()
{
    // The own producer ends a counted acquisition by itself.
    if (m_pProducer->m_producerKind == GenTLProducerAdapter::kProducerKindOwn)
        return;
    // A writable source selector means that the stop has to go through the multi-source variant.
    if (IsNodeWritable(m_pSourceSelector))
        StopAcquisition_MultiSource(false);
    else
        StopAcquisition_Standard(false, false, false);
}

// Takes one delivered buffer from the stop check to the return of its request. The request leaves
// through the next function object, or through QueueRequestResult when there is no successor or
// the result is a failure. Exceptions not caught here reach the loop in ThreadPostProcessBuffer,
// which logs them and carries on.
void CGenTLFunc::ProcessBufferMessage(GenTLBufferMsg& msg, PostProcessingState& state)
{
    BufferInfoFullRecord& info = msg.info;
    // 1. A buffer of a closed stream, or one the stream never announced (GetBufferInfo logged it).
    if (msg.result == GC_ERR_INVALID_HANDLE)
        return;
    // 2.
    state.idleTime_ms = 0;
    CheckAcquisitionIdleTime(state.idleTime_ms);

    // 3. Frame end.
    const uint64_t framesAcquired = m_acquisitionRun.CountFrame();
    // With 1 frame to acquire, any delivered buffer triggers the stop. From 2 upwards it happens
    // exactly when the count is reached, with 3 at the third frame, and only while the acquisition
    // runs. A value of 0 matches neither branch.
    const uint64_t framesToAcquire = m_acquisitionRun.GetFramesToAcquire();
    try {
        if (framesToAcquire == 1) {
            StopAfterLastFrame();
            if (IsLayoutAcquisitionActive())
                SetLayoutAcquisitionActive(false);
        } else if (framesToAcquire >= 2 && framesToAcquire == framesAcquired && IsAcquisitionRunning()) {
            StopAfterLastFrame();
            SetLayoutAcquisitionActive(false);
        }
    } catch (const Ezv& e) {
        // A failed stop must not cost the frame, so processing goes on after logging.
        GetLogWriter().writeError("%s: Failed to modify 'TLParamsLocked'(%s(%d)).\n", kThreadPostProcessBuffer,
                                  e.getErrorString().c_str(), e.getErrorCode());
    } catch (const GenICam::GenericException& e) {
        LogGenICamException(e, kThreadPostProcessBuffer, __LINE__, GetLogWriter());
    }

    // 4. Geometry the producer could not tell.
    if (info.height == kAllOnes && IsNodeReadable(m_mandatoryFeatures.m_pHeight))
        info.height = static_cast<uint64_t>(m_mandatoryFeatures.m_pHeight->GetValue());
    // Only fields still set to all ones are filled in; a value reported by the producer is kept.
    if (info.pixelFormat == kAllOnes && IsNodeReadable(m_mandatoryFeatures.m_pPixelFormat))
        info.pixelFormat = static_cast<uint64_t>(m_mandatoryFeatures.m_pPixelFormat->GetIntValue());
    if (info.width == kAllOnes && IsNodeReadable(m_mandatoryFeatures.m_pWidth))
        info.width = static_cast<uint64_t>(m_mandatoryFeatures.m_pWidth->GetValue());

    // 5. The request. A buffer that cannot be tied to a usable request is dropped here: nothing of it is used.
    auto* const pHead = reinterpret_cast<ProcHeadGenTLConsumer*>(static_cast<uintptr_t>(info.userPointer));
    // The user pointer carries the request's address. It is checked together with the layout and
    // the data pointer before any of them is used.
    if (pHead == nullptr) {
        GetLogWriter().writeError("%s: Driver BUG!!! Invalid procHead detected!.\n", kThreadPostProcessBuffer);
        GetDriver()->DumpRequestsToLogFile();
        return;
    }
    ProcHeadGenTLConsumer& head = *pHead;
    CImageLayout2D* const pLayout = head.GetCurrentLayout();
    if (pLayout == nullptr) {
        GetLogWriter().writeError("%s: Driver BUG!!! Invalid image layout pointer detected at procHead %p!.\n",
                                  kThreadPostProcessBuffer, static_cast<void*>(pHead));
        GetDriver()->DumpRequestsToLogFile();
        return;
    }
    if (pLayout->GetBuffer() == nullptr || pLayout->GetBuffer()->GetBufferPointer() == nullptr) {
        GetLogWriter().writeError("%s: Driver BUG!!! Invalid data pointer detected at image layout pointer %p "
                                  "attached to procHead %p!.\n",
                                  kThreadPostProcessBuffer, static_cast<void*>(pLayout), static_cast<void*>(pHead));
        GetDriver()->DumpRequestsToLogFile();
        return;
    }
    CImageLayout2D& layout = *pLayout;
    StreamChannelData* const pChannel = msg.pStream;
    // 14. A stream that waits to be closed gives its buffers back; the last one closes it.
    const auto finishClose = [&] {
        // Run as the last step of the paths that finish a request. The buffer is revoked first, as
        // the channel may be destroyed only when none is in use.
        if (pChannel != nullptr && pChannel->IsClosePending()) {
            pChannel->RevokeCaptureBuffer(&head);
            if (pChannel->GetBuffersInUse() == 0)
                pChannel->Destroy();
        }
    };
    // An abort took the buffer back and returned the request before the producer delivered it after all.
    if (head.m_hBuf != msg.hBuffer) {
        // The request has already been given back, so this path leaves it, its layout and the
        // frame counter untouched.
        GetLogWriter().writeError("%s: ERROR: Buffer %p came back after its request %d had been given back without "
                                  "it; the buffer is dropped.\n",
                                  kThreadPostProcessBuffer, msg.hBuffer, static_cast<int>(head.GetRequestNr()));
        return;
    }
    // The description could not be used: nothing of the buffer is, the request fails and its buffer is queued
    // again with the request's next use.
    if (msg.result == GC_ERR_INVALID_BUFFER) {
        layout.ReleaseBuffer();
        head.SetBufferSizeFilled(0);
        head.SetPayloadType(0);
        head.SetResult(kResultError);
        GetDriver()->QueueRequestResult(kResultError, &head, 1);
        // The failed buffer uses up a frame number: if it came at counter 7, the next good frame
        // gets number 8.
        ++state.frameCounter;
        finishClose();
        return;
    }

    // 6. Chunk data.
    bool chunkFailed = false;
    // From GenTL 1.4 on the producer can flag chunks on any payload type, for instance on a plain
    // image, so the type alone does not decide. A failure here turns an otherwise good result into
    // kResultInconsistent in step 10.
    if (info.payloadType == kPayloadTypeChunkData || info.payloadType == kPayloadTypeChunkOnly ||
        (m_pProducer->SupportsGenTLVersion(1, 4) && info.containsChunkData != 0))
        chunkFailed = HandleChunkData(head, msg, layout, *state.pContext);
    else
        HideChunkDataList(head);

    // 7. The buffer's content.
    const bool isGenDCParserEnabled = msg.pStream != nullptr && msg.pStream->IsGenDCParserEnabled();
    bool isGenDCWithoutParts = false;
    // The last argument of HandleMultiPartData is false for the two JPEG types and true for
    // multi-part and GenDC data.
    switch (info.payloadType) {
    case kPayloadTypeImage:
        HandleImageData(head, msg, layout);
        SetBufferBayerAttribute(head, info.pixelFormat);
        break;
    case kPayloadTypeJPEG:
    case kPayloadTypeJPEG2000:
        HandleMultiPartData(head, msg, layout, *state.pContext, false);
        break;
    case kPayloadTypeMultiPart:
        HandleMultiPartData(head, msg, layout, *state.pContext, true);
        break;
    case kPayloadTypeGenDC:
        layout.SetAttributes({});
        if (msg.partCount != 0) {
            HandleMultiPartData(head, msg, layout, *state.pContext, true);
        } else {
            head.SetBufferPartCount(0);
            // Missing parts count as inconsistent only if the stream's GenDC parser is enabled;
            // with the parser off, the container is passed on without complaint.
            isGenDCWithoutParts = isGenDCParserEnabled;
        }
        break;
    default:
        // Types without a handler, including chunk data, carry no parts but still get the Bayer
        // attribute for their pixel format.
        head.SetBufferPartCount(0);
        SetBufferBayerAttribute(head, info.pixelFormat);
        break;
    }

    // 8.
    {
        const std::lock_guard<CCriticalSection> lock(m_acquisitionLock);
        m_totalUnderrunCount = m_streamChannels.GetTotalUnderrunCount();
    }

    // 9. Request information.
    head.SetFrameNr(state.frameCounter);
    head.SetFrameID(static_cast<int64_t>(info.frameID));
    // Both branches end in microseconds: 1500 ns gives 1.5, and 250 ticks at 125 ticks per
    // microsecond give 2. The fraction is then cut off, so 1.5 is stored as 1.
    const double timestamp_us = info.timestampIsNs != 0
                                    ? static_cast<double>(info.timestamp) / 1000.0
                                    : static_cast<double>(info.timestamp) / m_timestampTicksPerMicrosecond;
    head.SetTimeStamp_us(truncateToInt64(timestamp_us));
    head.m_packetsRecovered = info.packetsRecovered;
    head.m_retransmitsIssued = info.retransmitsIssued;
    head.m_deliveredDataSize = info.dataSize;

    // 10. Result.
    const bool isIncomplete = info.isIncomplete != 0 || info.packetsMissing != 0;
    // The order of the tests sets the priority, since several conditions can hold at once. A
    // corrupt frame that also lacks packets is reported as corrupt, and an incomplete one with
    // failed chunks as incomplete.
    int32_t result = kResultOK;
    if (info.frameCorrupt != 0)
        result = kResultFrameCorrupt;
    else if (info.unprocessable != 0)
        result = kResultUnprocessable;
    else if (info.timedOut != 0)
        result = kResultTimeout;
    else if (info.noNewData != 0)
        result = kResultAborted;
    else if (isIncomplete)
        result = kResultIncomplete;
    else if (chunkFailed || isGenDCWithoutParts)
        result = kResultInconsistent;
    head.SetResult(result);

    // 11. Missing data; a layout without bytes has nothing missing to measure.
    double missing_pc = 0.0;
    const uint64_t imageSize = layout.GetImageSize();
    if (isIncomplete && imageSize != 0) {
        // Estimated from full packets: 10 missing packets of 1000 bytes in an image of 100000
        // bytes give 10 %. The cap is needed because packets can carry more than the image's
        // bytes, chunk data for example.
        missing_pc = static_cast<double>(info.packetsMissing) * 100.0 * static_cast<double>(info.packetPayloadSize) /
                     static_cast<double>(imageSize);
        missing_pc = std::min(missing_pc, 100.0);
    }
    head.SetMissingData_pc(missing_pc);

    // 12. On to the chain, or back to the driver core.
    if (result == kResultOK || result == kResultIncomplete || result == kResultInconsistent) {
        // The delivered chunk payload size, where the producer reports one, takes precedence over
        // the filled size.
        head.SetBufferSizeFilled(static_cast<int64_t>(
            info.deliveredChunkPayloadSize != 0 ? info.deliveredChunkPayloadSize : info.sizeFilled));
        head.SetPayloadType(requestPayloadType(info.payloadType));
        UpdateVideoChannelFromChunk(head);
        RunAutoControl(head);
        OnRequestPostProcessed(head);
        if (CFuncObj* const pNext = GetSuccessor()) {
            GetDriver()->ApplyThreadCount();
            pNext->Execute(head);
        } else {
            // Without a stage to deliver it the request would never come back.
            GetDriver()->QueueRequestResult(result, &head, 1);
        }
    } else {
        // Failed results skip auto control and the chain, and the request goes back without image
        // data. The last argument is 0 for an aborted request, as in ReturnAbortedBuffers, and 1
        // for the other failures.
        layout.ReleaseBuffer();
        head.SetBufferSizeFilled(0);
        head.SetPayloadType(0);
        GetDriver()->QueueRequestResult(result, &head, result != kResultAborted ? 1 : 0);
    }

    // 13.
    ++state.frameCounter;
    // Comes last because it revokes the buffer and may destroy the channel, which the steps above
    // still use.
    finishClose();
}

} // namespace zv
