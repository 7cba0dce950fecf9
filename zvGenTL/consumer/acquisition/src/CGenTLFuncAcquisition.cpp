// The acquisition start of the function object: the standard start over every stream, the multi-source start of
// the stream SourceSelector names, the application's start, and the post-processing thread.
#include "gentlconsumer/CGenTLFunc.h"
#include "driverframework/driverResultCodes.h"
#include "gentlconsumer/nodeMapLookups.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "gentlcommon/genTLTexts.h"
#include "gentlconsumer/GenTLProducerAdapter.h"
#include "gentlconsumer/genICamExceptionLog.h"
#include "gentlconsumer/threadNames.h"
#include "kelvane/kelvane.h"

#include <chrono>
#include <limits>
#include <string>
#include <thread>

namespace zv {
namespace {

// Starts image acquisition on the producer's data streams and then on the device, and launches the
// thread that handles delivered buffers. StartAcquisition waits for the prepared requests and
// hands over to DispatchStartAcquisition, which takes the multi-source path while the source
// selector is writable and the standard path otherwise. Both paths turn the acquisition mode into
// a frame count, refresh the payload size cache, start the producer's streams and then run the
// device's start command. m_acquisitionRun carries the state of the run between calls.
// StartPostProcessingThread must have created the streams before a start can find one.
constexpr const char* kStandard = "StartAcquisition_Standard";
constexpr const char* kMultiSource = "StartAcquisition_MultiSource";
constexpr int kEngineBusy = -2145;
constexpr uint64_t kUnlimitedFrames = AcquisitionRun::kUnlimitedFrames;

// Logged as "<function>(<line>): <message>." and stored as the calling thread's last error.
int report(const ILogMsgWriter& log, const char* function, int line, int code, const std::string& message)
{
    // The message is passed as an argument and not as the format, so percent signs inside it are
    // printed as they are. The line number comes from the caller, so the log names the place that
    // failed.
    log.writeError("%s(%d): %s.\n", function, line, message.c_str());
    kelvaneSetLastError(code, message.c_str());
    return code;
}

std::string postProcessingThreadName(const std::string& serial)
{
    // The serial is cut to leave room for the four characters of the suffix. A shorter serial is
    // kept whole, since substr stops at the end of the string.
    return serial.substr(0, kMaxThreadNameBytes - 4) + "C_PP";
}

} // namespace

int CGenTLFunc::DispatchStartAcquisition()
{
    // Writability is asked at each start, so the path can change between two starts of the same
    // device.
    if (m_pSourceSelector && IsNodeWritable(m_pSourceSelector))
        return StartAcquisition_MultiSource();
    return StartAcquisition_Standard();
}

int CGenTLFunc::StartAcquisition()
{
    // The requests prepared so far reach the producer first, so that the start finds their buffers queued. A wait
    // that ends without them has reported itself; the start goes on.
    IsAcquisitionPending(true);
    return DispatchStartAcquisition();
}

int CGenTLFunc::StartAcquisition_Standard()
{
    // A running acquisition ends the call without a log entry or a stored error. Single frame runs
    // are never marked as started below, so they pass this test.
    if (m_acquisitionRun.IsStarted())
        return kEngineBusy;
    // The pointer is tested before its readability. The start command merely has to exist here;
    // whether it can run shows when it is called.
    if (!m_mandatoryFeatures.m_pAcquisitionMode || !IsNodeReadable(m_mandatoryFeatures.m_pAcquisitionMode) ||
        !m_mandatoryFeatures.m_pAcquisitionStart)
        return report(GetLogWriter(), kStandard, __LINE__, kDmrFeatureNotAvailable,
                      "This device does not support all the features needed to start an acquisition");
    try {
        const auto channelCount = static_cast<uint32_t>(m_streamChannels.GetCount());
        uint32_t closedCount = 0;
        for (uint32_t i = 0; i < channelCount; ++i)
            if (m_streamChannels.Get(i) == nullptr || m_streamChannels.Get(i)->GetStreamHandle() == nullptr)
                ++closedCount;
        // With no channels at all both counts are 0, so that case is refused here too. One open
        // stream is enough to go on, which means a channel without a handle can still reach the
        // loop below.
        if (closedCount == channelCount)
            return report(GetLogWriter(), kStandard, __LINE__, kDmrInternalError,
                          sprintf("Cannot start the acquisition because non of the %u reported GenTL stream "
                                  "channels is operational right now",
                                  channelCount));
        // The run begins with one frame as a placeholder, and SetFramesToAcquire replaces it once
        // the mode has been read. A mode that matches none of the entries below keeps the 1.
        m_acquisitionRun.Begin(1);
        uint64_t frames = 1;
        const int64_t mode = m_mandatoryFeatures.m_pAcquisitionMode->GetIntValue(false, false);
        // A missing "Continuous" entry throws GenICam's null-pointer exception here.
        if (mode == m_mandatoryFeatures.m_pContinuousEntry->GetValue()) {
            frames = kUnlimitedFrames;
        } else if (m_pSingleFrameEntry && mode == m_pSingleFrameEntry->GetValue()) {
            // Since IsStarted does not cover single frame runs, the streams themselves are asked
            // whether one is still busy.
            if (IsAnyStreamChannelGrabbing())
                return kEngineBusy;
        } else if (m_pMultiFrameEntry && mode == m_pMultiFrameEntry->GetValue()) {
            if (IsNodeReadable(m_pAcquisitionFrameCount)) {
                const int64_t count = m_pAcquisitionFrameCount->GetValue(false, false);
                // A negative count or a product beyond 64 bits means as many as the device sends.
                uint64_t total = 0;
                // The product counts the frames of all streams together: a count of 10 with 3
                // channels gives 30. A count of 0 gives 0, which the loop below logs for each
                // stream instead of starting it.
                frames =
                    count < 0 || __builtin_mul_overflow(static_cast<uint64_t>(count), uint64_t{channelCount}, &total)
                        ? kUnlimitedFrames
                        : total;
            } else {
                frames = kUnlimitedFrames;
            }
        }
        m_acquisitionRun.SetFramesToAcquire(frames);
        // The layout is left alone for a single frame when the start command is already writable.
        // In all other cases it is set active before the first stream starts.
        if (!(frames == 1 && IsNodeWritable(m_mandatoryFeatures.m_pAcquisitionStart)))
            SetLayoutAcquisitionActive(true);
        for (uint32_t i = 0; i < channelCount; ++i) {
            StreamChannelData* const pChannel = m_streamChannels.Get(i);
            DS_HANDLE hStream = pChannel ? pChannel->GetStreamHandle() : nullptr;
            if (frames == 0) {
                GetLogWriter().writeError(
                    "%s: ERROR during call to DSStartAcquisition( %p ), requested the acquisition of 0 frames!\n",
                    kStandard, static_cast<void*>(hStream));
                continue;
            }
            if (pChannel) {
                // The cached size is cleared before the query, so no value from an earlier start
                // survives. If the query leaves the local variable untouched, 0 is stored.
                pChannel->SetPayloadSizeCache(0);
                size_t payloadSize = 0;
                pChannel->GetPayloadSize(payloadSize);
                pChannel->SetPayloadSizeCache(payloadSize);
            }
            // A refused stream is logged and the loop goes on, so one failing stream does not keep
            // the others from starting. The result of the whole call depends on the device command
            // below.
            const GC_ERROR result = m_pProducer->pDSStartAcquisition_(hStream, ACQ_START_FLAGS_DEFAULT, frames);
            if (result != GC_ERR_SUCCESS)
                GetLogWriter().writeError("%s: ERROR during call to DSStartAcquisition( %p, ACQ_START_FLAGS_DEFAULT, "
                                          "%ld ) for stream %u: %s.\n",
                                          kStandard, static_cast<void*>(hStream), static_cast<long>(frames), i,
                                          GCErrorToString(result));
        }
        // The streams are started before the device, so that they can already take buffers when
        // the first frame arrives.
        const int r = CallAcquisitionCommand(m_mandatoryFeatures.m_pAcquisitionStart);
        if (r == 0) {
            // A single frame ends by itself, so it leaves the run unmarked and the next start is
            // not turned away by IsStarted.
            if (frames != 1)
                m_acquisitionRun.MarkStarted();
            return 0;
        }
        report(GetLogWriter(), kStandard, __LINE__, r,
               sprintf("Failed to start the acquisition (%s(%d))", GCErrorToString(r), r));
        // The streams were started before the command failed and would otherwise be left running.
        // The caller still gets the command's code, not the result of the stop.
        DispatchStopAcquisition(true, true, false);
        return r;
    } catch (const Ezv& e) {
        return report(
            GetLogWriter(), kStandard, __LINE__, e.getErrorCode(),
            sprintf("Failed to start the acquisition (%s(%d))", e.getErrorString().c_str(), e.getErrorCode()));
    } catch (const GenICam::GenericException& e) {
        return report(GetLogWriter(), kStandard, __LINE__, kDmrInternalError, e.GetDescription());
    }
}

int CGenTLFunc::StartAcquisition_MultiSource()
{
    // IsStarted is not consulted on this path, because other sources may be running already. The
    // chosen stream's own state decides further down.
    if (!m_mandatoryFeatures.m_pAcquisitionMode || !IsNodeReadable(m_mandatoryFeatures.m_pAcquisitionMode) ||
        !m_mandatoryFeatures.m_pAcquisitionStart)
        return report(GetLogWriter(), kMultiSource, __LINE__, kDmrFeatureNotAvailable,
                      "This device does not support all the features needed to start an acquisition");
    try {
        const auto channelCount = static_cast<uint32_t>(m_streamChannels.GetCount());
        // A negative selector value becomes a very large unsigned number, -1 for example
        // 4294967295, and is caught by the range test that follows.
        const auto index = static_cast<uint32_t>(m_pSourceSelector->GetIntValue(false, false));
        if (index >= channelCount)
            return report(GetLogWriter(), kMultiSource, __LINE__, kDmrInternalError,
                          sprintf("The current value of 'SourceSelector'(%u) does not correspond to a stream "
                                  "channel index (0 - %u)! Don't know which stream to start!",
                                  index, channelCount));
        StreamChannelData* const pChannel = m_streamChannels.Get(index);
        if (pChannel && pChannel->IsGrabbing())
            return report(GetLogWriter(), kMultiSource, __LINE__, kEngineBusy,
                          sprintf("Acquisition for stream %u is already running", index));
        // The run object is shared by all sources, so the frame count of one source does not
        // become its limit. That count goes to the stream alone.
        m_acquisitionRun.Begin(kUnlimitedFrames);
        DS_HANDLE hStream = pChannel ? pChannel->GetStreamHandle() : nullptr;
        // Modes other than continuous and multi-frame, single frame among them, keep this 1.
        uint64_t frames = 1;
        const int64_t mode = m_mandatoryFeatures.m_pAcquisitionMode->GetIntValue(false, false);
        if (mode == m_mandatoryFeatures.m_pContinuousEntry->GetValue()) {
            frames = kUnlimitedFrames;
        } else if (m_pMultiFrameEntry && mode == m_pMultiFrameEntry->GetValue()) {
            if (IsNodeReadable(m_pAcquisitionFrameCount)) {
                const int64_t count = m_pAcquisitionFrameCount->GetValue(false, false);
                if (count == 0) {
                    GetLogWriter().writeError("%s: ERROR during call to DSStartAcquisition( %p ), requested the "
                                              "acquisition of 0 frames!\n",
                                              kMultiSource, static_cast<void*>(hStream));
                    return 0;
                }
                // The count is not multiplied by the number of channels as in the standard start,
                // because one stream is started here: 10 stays 10.
                frames = count < 0 ? kUnlimitedFrames : static_cast<uint64_t>(count);
            } else {
                frames = kUnlimitedFrames;
            }
        }
        if (pChannel) {
            pChannel->SetPayloadSizeCache(0);
            size_t payloadSize = 0;
            pChannel->GetPayloadSize(payloadSize);
            pChannel->SetPayloadSizeCache(payloadSize);
        }
        const GC_ERROR result = m_pProducer->pDSStartAcquisition_(hStream, ACQ_START_FLAGS_DEFAULT, frames);
        // With one stream there is nothing left to run after a failure, so the device command is
        // not sent.
        if (result != GC_ERR_SUCCESS) {
            // The caller learns that nothing started: the mapped code, not success.
            const std::string message =
                sprintf("ERROR during call to DSStartAcquisition( %p, ACQ_START_FLAGS_DEFAULT, %ld ) for stream %u: %s",
                        static_cast<void*>(hStream), static_cast<long>(frames), index, GCErrorToString(result));
            GetLogWriter().writeError("%s: %s.\n", kMultiSource, message.c_str());
            const int code = GCErrorToDriverErrorCode(result);
            kelvaneSetLastError(code, message.c_str());
            return code;
        }
        const int r = CallAcquisitionCommand(m_mandatoryFeatures.m_pAcquisitionStart);
        // The stream is already running at this point, so a failed device command has to be
        // followed by a stop.
        if (r != 0)
            DispatchStopAcquisition(true, true, false);
        return r;
    } catch (const Ezv& e) {
        return report(
            GetLogWriter(), kMultiSource, __LINE__, e.getErrorCode(),
            sprintf("Failed to start the acquisition (%s(%d))", e.getErrorString().c_str(), e.getErrorCode()));
    } catch (const GenICam::GenericException& e) {
        // GenICam exceptions carry no driver result code, so they are reported as an internal
        // error with their own description.
        return report(GetLogWriter(), kMultiSource, __LINE__, kDmrInternalError, e.GetDescription());
    }
}

void CGenTLFunc::StartPostProcessingThread()
{
    // The streams have to exist before their events can be checked and before the thread is
    // launched.
    CreateStreams(false);
    // A stream whose new-buffer event the producer refused could never tell of a delivered buffer: every request
    // would stay queued. The device does not open.
    m_streamChannels.ForEach([](const StreamChannelData& channel, uint32_t) {
        // Throwing here leaves the function before the thread begins, so no thread has to be ended
        // on this path.
        if (!channel.GetNewBufferEventFailure().empty())
            throw EInternalError(channel.GetNewBufferEventFailure());
    });
    if (m_streamChannels.IsEmpty())
        return;
    // The thread works on this object through the pointer handed over, so the object must outlive
    // it.
    m_postProcessingThread.begin(&CGenTLFunc::PostProcessingThreadEntry, 0, this, m_serial,
                                 postProcessingThreadName(m_serial));
    m_postProcessingThread.setPriority(kPostProcessingThreadPriority);
}

void CGenTLFunc::ResetStreamChannelStatistics()
{
    m_streamChannels.ResetStatistics();
}

} // namespace zv
