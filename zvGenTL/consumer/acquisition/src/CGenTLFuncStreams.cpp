// Stream creation, the error listener switch, the two stop modes and the application's stop of the function object.
#include "gentlconsumer/CGenTLFunc.h"
#include "gentlconsumer/nodeMapLookups.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/CDriver.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlcommon/GenTLExtensions.h"
#include "gentlcommon/genTLTexts.h"
#include "gentlconsumer/DevicePelkan.h"
#include "gentlconsumer/GenTLPortRemoteDevice.h"
#include "gentlconsumer/GenTLProducerAdapter.h"
#include "gentlconsumer/StreamChannelData3rdParty.h"
#include "gentlconsumer/StreamChannelDataZV.h"
#include "kelvane/kelvane.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace zv {
namespace {

using treecalls::entryOf;
using treecalls::existsAt;
using treecalls::listOf;
using treecalls::readInt32;
using treecalls::writeInt32;

// Reported as the last error by both stop modes, whatever the cause was.
constexpr int kStopFailedCode = -2122;
// Passed in place of a value index, -1 and -2 address a property's upper and lower limit rather
// than its value.
constexpr int kMaximumLimit = -1;
constexpr int kMinimumLimit = -2;
constexpr uint32_t kInfoCaptureBufferAlignment = 6;
// Linux allows 16 bytes for a thread name including the terminating zero, which leaves 15.
constexpr size_t kMaxThreadNameBytes = 15;

// Keeps at most 11 characters of the serial so that the four-character suffix always fits:
// "ABC123456789" gives "ABC12345678C_ER", 15 characters. A shorter serial is used whole.
std::string errorListenerThreadName(const std::string& serial)
{
    return serial.substr(0, kMaxThreadNameBytes - 4) + "C_ER";
}

} // namespace

// Asks the producer for the number of streams, opens a channel for each and then publishes limits
// and buffer alignment gathered from all of them. It may run again on an existing list: channels
// already there are opened again, and only missing ones are created.
void CGenTLFunc::CreateStreams(bool invalidateFeatureTrees)
{
    uint32_t streamChannelCount = 0;
    const GC_ERROR countResult =
        m_pProducer->pDevGetNumDataStreams_(m_pDevicePelkan->GetDeviceHandle(), &streamChannelCount);
    if (countResult != GC_ERR_SUCCESS) {
        m_pProducer->LogCallFailure(GetLogWriter(), "CreateStreams", "pDevGetNumDataStreams_",
                                    "( m_pDevicePelkan->GetDeviceHandle(), &streamChannelCount )", countResult);
        // The failed call may have written to the variable. Zero skips the loop, leaves the
        // request count limits alone and publishes an alignment of 0.
        streamChannelCount = 0;
    }
    // Negotiation needs the setting switched on and a remote device port opened for reading and
    // writing.
    const bool autoNegotiation =
        readInt32(m_pDevicePelkan->GetEntryHandle(DevicePelkan::eiAutoNegotiatePacketSize)) != 0 &&
        m_pRemoteDevicePort && m_pRemoteDevicePort->GetAccessMode() == GenApi::RW;
    const uint32_t autoNegotiationMode =
        static_cast<uint32_t>(readInt32(m_pDevicePelkan->GetEntryHandle(DevicePelkan::eiAutoNegotiatePacketSizeMode)));
    // Channel indices start at 0, so the highest queue number is one less than the count: 4
    // streams allow 0 to 3. With fewer than two streams the limit is left untouched.
    if (streamChannelCount >= 2)
        writeInt32(entryOf(listOf(GetDriver()->GetRequestCtrlTemplate()), CDriver::kRequestCtrlRequestQueue),
                   static_cast<int32_t>(streamChannelCount - 1), kMaximumLimit);
    // The current limits are read before the loop because the sums are measured against them, both
    // while adding and before writing.
    const HOBJ hRequestCount = entryOf(listOf(GetDriver()->GetSystemTemplate()), CDriver::kSystemRequestCount);
    const int32_t requestCountMax = readInt32(hRequestCount, kMaximumLimit);
    const int32_t requestCountMin = readInt32(hRequestCount, kMinimumLimit);

    const bool isOwnProducer = m_pProducer->m_producerKind == GenTLProducerAdapter::kProducerKindOwn;
    int64_t maxSum = 0;
    int64_t minSum = 0;
    size_t alignment = 0;
    for (uint32_t i = 0; i < streamChannelCount; ++i) {
        // The try block sits inside the loop so that a stream that fails to open is logged and the
        // others are still opened. Its channel stays in the list, which is why other methods check
        // the stream handle.
        try {
            StreamChannelData* pChannel = nullptr;
            {
                // The lock covers only the list access; Open runs without it and does not hold up
                // request processing.
                const std::lock_guard<CCriticalSection> lock(m_acquisitionLock);
                if (m_streamChannels.GetCount() <= i) {
                    if (isOwnProducer)
                        m_streamChannels.Append(
                            std::make_unique<StreamChannelDataZV>(m_pProducer, &GetLogWriter(), i, this));
                    else
                        m_streamChannels.Append(
                            std::make_unique<StreamChannelData3rdParty>(m_pProducer, &GetLogWriter(), i, this));
                }
                pChannel = m_streamChannels.Get(i);
            }
            pChannel->Open(autoNegotiation, autoNegotiationMode, m_pDevicePelkan->GetDeviceHandle(),
                           streamChannelCount > 1);
            if (invalidateFeatureTrees)
                pChannel->InvalidateFeatureTree();
            // For powers of two the largest alignment also satisfies every smaller one, so 64 and
            // 4096 give 4096.
            alignment = std::max(alignment, pChannel->GetBufferAlignment());
            uint64_t value = 0;
            size_t size = sizeof(value);
            // Only the own producer is asked for a maximum. Adding stops once the sum reaches the
            // present limit: with a limit of 100, two streams of 60 give 120, a third is not
            // added, and the limit is later left as it is.
            if (isOwnProducer &&
                pChannel->GetStreamInfo(static_cast<STREAM_INFO_CMD>(STREAM_INFO_BUF_ANNOUNCE_MAX), &value, &size) ==
                    GC_ERR_SUCCESS &&
                maxSum < requestCountMax)
                maxSum += static_cast<int32_t>(static_cast<uint32_t>(value));
            // Both variables were passed to the previous query, which may have changed them; size
            // in particular tells the call how much room value offers.
            value = 0;
            size = sizeof(value);
            if (pChannel->GetStreamInfo(STREAM_INFO_BUF_ANNOUNCE_MIN, &value, &size) == GC_ERR_SUCCESS &&
                minSum < requestCountMin)
                minSum += static_cast<int32_t>(static_cast<uint32_t>(value));
        } catch (const Ezv& e) {
            const std::string text = sprintf("ERROR: %s(%d)", e.getErrorString().c_str(), e.getErrorCode());
            GetLogWriter().writeError("%s(%d): %s.\n", "CreateStreams", __LINE__, text.c_str());
            kelvaneSetLastError(e.getErrorCode(), text.c_str());
        }
    }
    // The limits stay inside what the property accepts: a sum of 32-bit producer values cannot overflow 64 bits.
    if (maxSum > 0 && maxSum < requestCountMax)
        writeInt32(hRequestCount, static_cast<int32_t>(maxSum), kMaximumLimit);
    // The minimum is written only if it does not exceed the summed maximum. If no maximum was
    // gathered, as with other producers, maxSum is 0 and the minimum stays unchanged.
    if (minSum > 0 && minSum != requestCountMin && minSum <= maxSum)
        writeInt32(hRequestCount, static_cast<int32_t>(minSum), kMinimumLimit);
    // A power of two from the channels; 2^30 at most, beyond what a capture buffer alignment can be.
    const int32_t published = static_cast<int32_t>(std::min<size_t>(alignment, size_t{1} << 30));
    // Published twice: PrepareBuffer reads the indexed value, and the info list shows the same
    // number in the property tree.
    GetDriver()->SetIndexedValue(0, published);
    writeInt32(entryOf(listOf(GetDriver()->GetInfoList()), kInfoCaptureBufferAlignment), published);
}

// Returns whether the thread ran before the call, which lets a caller restore that state later.
// Asking for the state it is already in does nothing.
bool CGenTLFunc::SetErrorListenerThreadActive(bool active)
{
    const bool wasRunning = m_errorListenerThread.isRunning();
    if (wasRunning == active)
        return wasRunning;
    if (active) {
        const HOBJ hRegister = m_pDevicePelkan->GetEntryHandle(DevicePelkan::eiRegisterErrorEvent);
        // The thread starts only if the device has the registration entry and it is set to 1. A
        // call with true can therefore leave the thread stopped, and the return value does not
        // tell.
        if (hRegister != INVALID_ID && readInt32(hRegister) == 1)
            m_errorListenerThread.begin(&CGenTLFunc::ErrorListenerThreadEntry, kErrorListenerStackSizeBytes, this,
                                        m_serial, errorListenerThreadName(m_serial));
    } else {
        EndErrorListenerThread();
    }
    return wasRunning;
}

// A writable source selector chooses the multi-source stop. In that mode notifyLayout and
// forceStopCommand have no effect, since only flush is passed on.
int CGenTLFunc::DispatchStopAcquisition(bool notifyLayout, bool flush, bool forceStopCommand)
{
    bool multiSource = false;
    try {
        multiSource = IsNodeWritable(m_pSourceSelector);
    } catch (const GenICam::GenericException&) {
        // A node that cannot be queried counts as not writable, so the standard stop still takes
        // place.
        multiSource = false;
    }
    return multiSource ? StopAcquisition_MultiSource(flush)
                       : StopAcquisition_Standard(notifyLayout, flush, forceStopCommand);
}

int CGenTLFunc::StopAcquisition()
{
    // The requests still on their way to the producer get there first, as they would at a start; the stop then
    // sends "AcquisitionStop" whether or not the object saw the acquisition start.
    IsAcquisitionPending(false);
    // The arguments notify the layout, leave the queues unflushed and force the stop command.
    return DispatchStopAcquisition(true, false, true);
}

// Blocks until the streams have no buffers in use or the configured time has passed. A timeout is
// only logged, and the stop goes on.
void CGenTLFunc::WaitForBuffersToDrain()
{
    // Only the post-processing thread signals the drain: it must not wait for itself.
    if (IsPostProcessingThread())
        return;
    bool isInUse = false;
    {
        // Held for the check alone. Waiting under this lock would shut out ProcessRequest, which
        // needs it, for the whole wait.
        const std::lock_guard<CCriticalSection> lock(m_acquisitionLock);
        isInUse = HasAnyStreamChannelBuffersInUse();
    }
    if (!isInUse)
        return;
    // The signal is requested before the wait begins, so that the other thread knows someone is
    // waiting for it.
    m_postProcessingHandOver.RequestDrainSignal();
    // Only the post-processing thread and the shut-down signal the drain: a stream that never drains must not hold
    // the stop for ever.
    const uint32_t waitMax_ms = m_workerWaits.buffersDrainWait_ms;
    if (!m_postProcessingHandOver.WaitForDrain(waitMax_ms))
        GetLogWriter().writeWarning("%s: WARNING: The streams still have buffers in use after %u ms; stopping "
                                    "anyway.\n",
                                    "WaitForBuffersToDrain", waitMax_ms);
}

// Stops one stream on the host side and flushes it on request. The caller holds the acquisition
// lock and has checked that the stream handle is not null. Producer errors are logged and not
// returned, so a failed stop does not prevent the flush.
void CGenTLFunc::StopStream(StreamChannelData& channel, uint32_t index, bool flush, const char* function)
{
    const DS_HANDLE hStream = channel.GetStreamHandle();
    const bool isOwnProducer = m_pProducer->m_producerKind == GenTLProducerAdapter::kProducerKindOwn;
    // The own producer is called only while the channel is grabbing; any other producer gets the
    // stop call in either state.
    if (!isOwnProducer || channel.IsGrabbing()) {
        const GC_ERROR result = m_pProducer->pDSStopAcquisition_(hStream, ACQ_STOP_FLAGS_DEFAULT);
        if (result != GC_ERR_SUCCESS)
            GetLogWriter().writeError("%s: ERROR during call to DSStopAcquisition( %p, ACQ_STOP_FLAGS_DEFAULT ) for "
                                      "stream %u: %s.\n",
                                      function, hStream, index, GCErrorToString(result));
    }
    channel.SetPayloadSizeCache(0);
    if (flush) {
        // Moves the buffers still waiting in the input pool to the output queue, so that they come
        // back without having been filled.
        const GC_ERROR result = m_pProducer->pDSFlushQueue_(hStream, ACQ_QUEUE_INPUT_TO_OUTPUT);
        if (result != GC_ERR_SUCCESS)
            GetLogWriter().writeError("%s: ERROR during call to DSFlushQueue( %p, %s ) for stream %u: %s.\n",
                                      "CallDSFlushQueue", hStream, "ACQ_QUEUE_INPUT_TO_OUTPUT", index,
                                      GCErrorToString(result));
    }
}

// Works in a fixed order: wait for the buffers if configured, send the device its stop command,
// stop every open stream, then clear the run state. The result is that of the device command;
// stream errors are only logged.
int CGenTLFunc::StopAcquisition_Standard(bool notifyLayout, bool flush, bool forceStopCommand)
{
    try {
        // Must stay ahead of the lock below, because the wait needs buffers to move on while other
        // threads can still take that lock.
        if (m_hWaitForPendingRequestsOnStopEnable != INVALID_ID && existsAt(m_hWaitForPendingRequestsOnStopEnable) &&
            readInt32(m_hWaitForPendingRequestsOnStopEnable) != 0)
            WaitForBuffersToDrain();
        int result = 0;
        // If the run was not started here, the command is sent only on demand; StopAcquisition
        // demands it.
        if (m_acquisitionRun.IsStarted() || forceStopCommand)
            result = CallAcquisitionCommand(m_mandatoryFeatures.m_pAcquisitionStop);
        {
            const std::lock_guard<CCriticalSection> lock(m_acquisitionLock);
            for (uint32_t i = 0; i < m_streamChannels.GetCount(); ++i) {
                StreamChannelData* pChannel = m_streamChannels.Get(i);
                if (pChannel != nullptr && pChannel->GetStreamHandle() != nullptr)
                    StopStream(*pChannel, i, flush, "StopAcquisition_Standard");
            }
        }
        // The run state is cleared last because the test above and this one both read it. A stop
        // without a recorded start does not notify the layout.
        if (m_acquisitionRun.IsStarted()) {
            if (notifyLayout)
                SetLayoutAcquisitionActive(false);
            m_acquisitionRun.MarkStopped();
        }
        return result;
    } catch (const Ezv& e) {
        const std::string text =
            sprintf("Failed to stop the acquisition(%s(%d))", e.getErrorString().c_str(), e.getErrorCode());
        GetLogWriter().writeError("%s(%d): %s.\n", "StopAcquisition_Standard", __LINE__, text.c_str());
        kelvaneSetLastError(kStopFailedCode, text.c_str());
        // The last error holds kStopFailedCode while the caller receives the translated code of
        // the exception, so the two can differ. For a GenICam exception both are the same.
        return GCErrorToDriverErrorCode(e.getErrorCode());
    } catch (const GenICam::GenericException& e) {
        GetLogWriter().writeError("%s(%d): %s.\n", "StopAcquisition_Standard", __LINE__, e.GetDescription());
        kelvaneSetLastError(kStopFailedCode, e.GetDescription());
        return kStopFailedCode;
    }
}

// Stops only the stream that the source selector points to. The other streams go on, and the
// recorded run state is not touched here.
int CGenTLFunc::StopAcquisition_MultiSource(bool flush)
{
    try {
        const int64_t selector = m_pSourceSelector->GetIntValue(false, false);
        const std::lock_guard<CCriticalSection> lock(m_acquisitionLock);
        const size_t channelCount = m_streamChannels.GetCount();
        // The sign is tested before the cast, since -1 as an unsigned 64-bit number would be huge.
        // With 2 channels the selectors 0 and 1 pass. This check comes before the device command,
        // so a bad selector stops nothing.
        if (selector < 0 || static_cast<uint64_t>(selector) >= channelCount) {
            const std::string text =
                sprintf("The current value of 'SourceSelector'(%u) does not correspond to a stream channel index (0 - "
                        "%u)! Don't know which stream to start!",
                        static_cast<unsigned>(selector), static_cast<unsigned>(channelCount));
            GetLogWriter().writeError("%s(%d): %s.\n", "StopAcquisition_MultiSource", __LINE__, text.c_str());
            kelvaneSetLastError(kStopFailedCode, text.c_str());
            return kStopFailedCode;
        }
        // The device is told to stop before its stream is closed down on the host. The result of
        // this command is returned even if StopStream logs an error.
        const int result = CallAcquisitionCommand(m_mandatoryFeatures.m_pAcquisitionStop);
        StreamChannelData* pChannel = m_streamChannels.Get(static_cast<size_t>(selector));
        if (pChannel != nullptr && pChannel->GetStreamHandle() != nullptr)
            StopStream(*pChannel, static_cast<uint32_t>(selector), flush, "StopAcquisition_MultiSource");
        return result;
    } catch (const Ezv& e) {
        const std::string text =
            sprintf("Failed to stop the acquisition(%s(%d))", e.getErrorString().c_str(), e.getErrorCode());
        GetLogWriter().writeError("%s(%d): %s.\n", "StopAcquisition_MultiSource", __LINE__, text.c_str());
        kelvaneSetLastError(kStopFailedCode, text.c_str());
        return GCErrorToDriverErrorCode(e.getErrorCode());
    } catch (const GenICam::GenericException& e) {
        GetLogWriter().writeError("%s(%d): %s.\n", "StopAcquisition_MultiSource", __LINE__, e.GetDescription());
        kelvaneSetLastError(kStopFailedCode, e.GetDescription());
        return kStopFailedCode;
    }
}

} // namespace zv
