/*
 * Mirrors the driver's request counters and averages into the "Statistics" property list. Each
 * finished request goes into m_statistics first, and the snapshot that comes back supplies the
 * values written to the entries. A reset clears that state before it zeroes the list. The two
 * functions that write zeros take the component access lock themselves, while UpdateStatistics
 * relies on its caller, the worker, to hold it.
 */
#include "driverframework/CDriver.h"

#include "driverConstants.h"

#include <string>

#include "base/CCompAccessLockScope.h"
#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/propertyTreeCalls.h"

namespace zv {

using namespace treecalls;

namespace {

// Positions in "Statistics".
constexpr uint32_t kFramesPerSecond = 1;
constexpr uint32_t kBandwidthConsumed = 2;
constexpr uint32_t kFrameCount = 3;
constexpr uint32_t kErrorCount = 4;
constexpr uint32_t kQueueTime = 12;
constexpr uint32_t kCaptureTime = 13;
constexpr uint32_t kImageProcTime = 14;
constexpr uint32_t kFormatConvertTime = 15;

// Writes 0 into every int32, int64 and double property of the list that hInList lies in.
void zeroNumbersOfList(HOBJ hInList)
{
    // Going back to the first sibling lets any entry of the list serve as the starting point, even
    // the reset method's own.
    for (HOBJ hEntry = getHandleParam(hInList, pidFirstSibling); hasComponentAt(hEntry);
         hEntry = getHandleParam(hEntry, pidNextSibling)) {
        switch (getParam(hEntry, pidType).value.uintRep) {
        case ctPropInt:
            writeInt32(hEntry, 0);
            break;
        case ctPropInt64:
            writeInt64(hEntry, 0);
            break;
        case ctPropFloat:
            writeDouble(hEntry, 0.0);
            break;
        // Entries of other types keep their content.
        default:
            break;
        }
    }
}

} // namespace

void CDriver::UpdateStatistics(int32_t result, CProcHead& head, bool countAsError)
{
    const DriverStatistics::Snapshot state = m_statistics.countRequest(result, countAsError);
    writeDouble(m_hStatisticsEntries[kFramesPerSecond], DriverStatistics::framesPerSecond(state.period_s));
    writeDouble(m_hStatisticsEntries[kBandwidthConsumed],
                DriverStatistics::bandwidthConsumed_kBps(state.period_s, state.averageImageSize));
    writeInt32(m_hStatisticsEntries[kFrameCount], state.counters.frameCount);
    const RequestDurations& durations = head.GetDurations();
    writeDouble(m_hStatisticsEntries[kQueueTime], durations.queue_s);
    writeDouble(m_hStatisticsEntries[kCaptureTime], durations.capture_s);
    writeDouble(m_hStatisticsEntries[kImageProcTime], durations.imageProcessing_s);
    writeDouble(m_hStatisticsEntries[kFormatConvertTime], durations.formatConversion_s);
    // A failed result with countAsError false, such as one that arrives while a reset is pending,
    // leaves the error entry untouched.
    if (result != 0 && countAsError) {
        writeInt32(m_hStatisticsEntries[kErrorCount], state.counters.errorCount);
    }
    switch (result) {
    case kResultFrameIncomplete:
        // A negative percentage leaves the average alone, but the incomplete count below is still
        // written.
        if (const double missing_pc = head.GetMissingData_pc(); missing_pc >= 0.0) {
            // The running average is read back from its own entry, so the property is the store as
            // well as the display. The count from before this request goes with it.
            const HOBJ hAverage = m_hStatisticsEntries[kMissingDataAverage];
            writeDouble(hAverage, DriverStatistics::nextMissingDataAverage(readDouble(hAverage),
                                                                           state.incompleteCountBefore, missing_pc));
        }
        writeInt32(m_hStatisticsEntries[kFramesIncompleteCount], state.counters.incompleteCount);
        break;
    case kResultAborted:
        writeInt32(m_hStatisticsEntries[kAbortedRequestsCount], state.counters.abortedCount);
        break;
    case kResultTimeout:
        writeInt32(m_hStatisticsEntries[kTimedOutRequestsCount], state.counters.timedOutCount);
        break;
    default:
        break;
    }
    // The head is valid here, whereas ResetStatistics passes null with a last argument of 1, so
    // the receiver must check before using it.
    UpdateDeviceSpecificStatistics(result, &head, 0);
}

double CDriver::GetBandwidthConsumed() const
{
    // Computed from a fresh snapshot, not read from the property, so it can be ahead of the list
    // until the next update.
    const DriverStatistics::Snapshot state = m_statistics.snapshot();
    return DriverStatistics::bandwidthConsumed_kBps(state.period_s, state.averageImageSize);
}

void CDriver::UpdateImageSizeAverage(uint64_t imageSize)
{
    // The worker calls this before UpdateStatistics for the same request, so the snapshot taken
    // there already includes this image.
    m_statistics.updateImageSizeAverage(imageSize);
}

void CDriver::ResetStatisticsOnIdle()
{
    // Under the lock UpdateStatistics runs in, so that the zeros never overwrite a newer rate.
    CCompAccessLockScope lock;
    // Both entries derive from the frame period and so drop to zero together; the counters stay.
    if (m_statistics.resetFrameRateIfIdle()) {
        writeDouble(m_hStatisticsEntries[kFramesPerSecond], 0.0);
        writeDouble(m_hStatisticsEntries[kBandwidthConsumed], 0.0);
    }
}

int CDriver::ResetStatisticsStub(HOBJ hCall, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*,
                                 size_t)
{
    return ObjectHandlerCall(&CDriver::ResetStatistics, static_cast<int>(hCall), pUserRecords, userRecordCount);
}

int CDriver::ResetStatistics(int hMethod)
{
    try {
        // The worker counts and writes under this lock too, so no update lands between the reset of the state
        // and the zeros in the list. The device-specific statistics are reset under it for the same reason, as the
        // worker updates them under it.
        CCompAccessLockScope lock;
        m_statistics.reset();
        UpdateDeviceSpecificStatistics(0, nullptr, 1);
        zeroNumbersOfList(static_cast<HOBJ>(hMethod));
        return 0;
    } catch (const Ezv& error) {
        // Unwinding has already released the lock here. The internal state may be reset while some
        // entries still hold old numbers.
        ReportError(
            "ResetStatistics", __LINE__, error.getErrorCode(),
            sprintf("Failed reset statistical data(%s/%d)", error.getErrorString().c_str(), error.getErrorCode()));
        return error.getErrorCode();
    }
}

} // namespace zv
