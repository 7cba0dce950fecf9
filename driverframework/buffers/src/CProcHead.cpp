/*
 * Holds the driver's view of one request and keeps it in step with the request's list in the
 * property tree. The constructor binds the entries by position and reads their values into
 * members. Simple setters compare with these members and write on a change only, while image
 * information is collected under a dirty mask until FlushRequestInfo() writes it.
 * BindRequestControl() has to come before UpdateRequestControlBinding(), which follows the control
 * to its setting and resets the values of the previous run. State and lock count are guarded by
 * m_stateLock, stage results by m_infoLock.
 */
#include "driverframework/CProcHead.h"

#include <bit>
#include <cstdarg>
#include <mutex>
#include <stdexcept>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/CUserSuppliedBuffer.h"
#include "driverframework/accessorHelpers.h"
#include "driverframework/bufferPartList.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/propertyTreeCalls.h"

namespace zv {

using namespace treecalls;

namespace {

// Entries of a request's list.
constexpr uint32_t kRequestState = 0;
// These positions have to match the order of the entries in the tree, because the entries are
// looked up by position and not by name.
constexpr uint32_t kRequestResult = 1;
constexpr uint32_t kRequestBufferSizeFilled = 2;
constexpr uint32_t kRequestPayloadType = 3;
constexpr uint32_t kRequestBufferParts = 4;
constexpr uint32_t kRequestImage = 5;
constexpr uint32_t kRequestInfo = 6;
// Entries of "Info".
constexpr uint32_t kInfoFrameNr = 0;
constexpr uint32_t kInfoTimeStamp = 1;
constexpr uint32_t kInfoSettingUsed = 2;
constexpr uint32_t kInfoFrameID = 3;
constexpr uint32_t kInfoExposeStart = 4;
constexpr uint32_t kInfoExposeTime = 5;
constexpr uint32_t kInfoGain = 6;
constexpr uint32_t kInfoVideoChannel = 7;
constexpr uint32_t kInfoMissingData = 8;
constexpr uint32_t kInfoImageProcessingResults = 9;
// Entry of the driver's "Info" list.
constexpr uint32_t kDriverInfoCaptureBufferAlignment = 6;
// Entries of a request control.
constexpr uint32_t kControlMode = 0;
constexpr uint32_t kControlSetting = 2;
constexpr uint32_t kControlRequestQueue = 3;
constexpr uint32_t kControlResultQueue = 4;
// Entries of a setting.
constexpr uint32_t kSettingImageProcessing = 3;
constexpr uint32_t kSettingImageDestination = 4;


// Passes INVALID_ID through, so an entry that is not there can be handed on without a test at each
// caller.
HOBJ firstEntryIfBound(HOBJ hListComponent)
{
    return hListComponent == INVALID_ID ? INVALID_ID : firstEntryOf(hListComponent);
}

bool isVisible(HOBJ hObj)
{
    return !hasFlag(hObj, cfInvisible);
}

} // namespace

// Binds the handles once, so that later calls need no lookup.
CProcHead::CProcHead(HOBJ hRequestList, ProcHeadDriverView& driver) : m_hRequestList(hRequestList), m_driver(driver)
{
    const HOBJ hFirst = firstEntryOf(hRequestList);
    m_hState = boundEntry(hFirst, kRequestState);
    m_hResult = boundEntry(hFirst, kRequestResult);
    m_hBufferSizeFilled = boundEntry(hFirst, kRequestBufferSizeFilled);
    m_hPayloadType = boundEntry(hFirst, kRequestPayloadType);

    m_hInfoFirst = firstEntryOf(entryOf(hFirst, kRequestInfo));
    m_hFrameNr = boundEntry(m_hInfoFirst, kInfoFrameNr);
    m_hExposeTime = boundEntry(m_hInfoFirst, kInfoExposeTime);
    m_hFrameID = boundEntry(m_hInfoFirst, kInfoFrameID);
    m_hExposeStart = boundEntry(m_hInfoFirst, kInfoExposeStart);
    m_hTimeStamp = boundEntry(m_hInfoFirst, kInfoTimeStamp);
    m_hGain = boundEntry(m_hInfoFirst, kInfoGain);
    m_hMissingData = boundEntry(m_hInfoFirst, kInfoMissingData);
    m_hVideoChannel = boundEntry(m_hInfoFirst, kInfoVideoChannel);
    m_hStageResultsFirst = firstEntryOf(entryOf(m_hInfoFirst, kInfoImageProcessingResults));

    // An entry that is not there leaves the member at its initial value; FlushRequestInfo() skips
    // such entries in the same way.
    const auto readIf = [](HOBJ hProp, auto reader, auto& cached) {
        if (hProp != INVALID_ID) {
            cached = reader(hProp, 0);
        }
    };
    readIf(m_hFrameID, readInt64, m_frameID);
    readIf(m_hFrameNr, readInt64, m_frameNr);
    readIf(m_hExposeTime, readInt32, m_exposeTime_us);
    readIf(m_hExposeStart, readInt32, m_exposeStart_us);
    readIf(m_hTimeStamp, readInt64, m_timeStamp_us);
    readIf(m_hGain, readDouble, m_gain_dB);
    readIf(m_hMissingData, readDouble, m_missingData_pc);
    readIf(m_hVideoChannel, readInt32, m_videoChannel);
    // SetResult(), SetBufferSizeFilled() and SetPayloadType() write only what differs from these
    // members, so the members have to start with what the list holds.
    readIf(m_hResult, readInt32, m_result);
    readIf(m_hBufferSizeFilled, readInt64, m_bufferSizeFilled);
    readIf(m_hPayloadType, readInt32, m_payloadType);

    // The number of the request is the index part of its list handle.
    m_requestNr = static_cast<int32_t>(hRequestList & kIndexMask);

    if (driver.GetSettingTemplate() != INVALID_ID) {
        const HOBJ hRequestInfo = CComponentAccessor(driver.GetSettingTemplate()).findComponent("RequestInfo", 0, 0);
        if (hRequestInfo != INVALID_ID) {
            // Only the position is kept. It is found by name once, in the template, and then used
            // in each setting the request is bound to; 0xFFFF is treated as "no such list" later
            // on.
            m_requestInfoIndex = static_cast<uint16_t>(hRequestInfo & kIndexMask);
        }
    }
    if (driver.GetInfoList() != INVALID_ID) {
        // Read by ValidateAndConfigureUserBuffer(); while it is INVALID_ID, user buffers need no
        // alignment.
        m_hCaptureBufferAlignment = boundEntry(firstEntryOf(driver.GetInfoList()), kDriverInfoCaptureBufferAlignment);
    }
    m_hBufferParts = boundEntry(hFirst, kRequestBufferParts);
    m_hBufferPartsFirst = firstEntryIfBound(m_hBufferParts);

    m_pImageBuffer = std::make_unique<CImageBuffer>(driver.GetImageBufferTemplate(), hRequestList, "Image",
                                                    &driver.GetLogWriter(), kRequestImage);
}

CProcHead::~CProcHead() = default;

// Formats the message in two passes, the first one only to learn its length. An empty message or a
// format error gives an empty text.
void CProcHead::logError(const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    std::string text;
    {
        va_list copy;
        // vsnprintf uses up the argument list it is given, so the measuring pass works on a copy
        // and leaves the original for the second.
        va_copy(copy, args);
        const int length = vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        if (length > 0) {
            // One more character for the terminating zero, which is cut off again below.
            text.resize(static_cast<size_t>(length) + 1);
            vsnprintf(text.data(), text.size(), format, args);
            text.resize(static_cast<size_t>(length));
        }
    }
    va_end(args);
    // Passed as an argument and not as the format, so a percent sign in the finished text is not
    // interpreted again.
    m_driver.GetLogWriter().writeError("%s", text.c_str());
}

// The size is 0 as long as no layout is current.
uint64_t CProcHead::GetImageSize() const
{
    return m_pCurrentLayout ? m_pCurrentLayout->GetImageSize() : 0;
}

// Writes the collected image information to the "Info" list. Values whose dirty bit is not set are
// left alone, so the tree sees no needless changes.
void CProcHead::FlushRequestInfo()
{
    CCompAccessLockScope componentLock;
    const auto writeIf = [](HOBJ hProp, auto writer, auto value) {
        if (hProp != INVALID_ID) {
            writer(hProp, value, 0);
        }
    };
    if (m_infoDirtyMask & kDirtyFrameID) {
        writeIf(m_hFrameID, writeInt64, m_frameID);
    }
    if (m_infoDirtyMask & kDirtyFrameNr) {
        writeIf(m_hFrameNr, writeInt64, m_frameNr);
    }
    if (m_infoDirtyMask & kDirtyExposeTime) {
        writeIf(m_hExposeTime, writeInt32, m_exposeTime_us);
    }
    if (m_infoDirtyMask & kDirtyExposeStart) {
        writeIf(m_hExposeStart, writeInt32, m_exposeStart_us);
    }
    if (m_infoDirtyMask & kDirtyTimeStamp) {
        writeIf(m_hTimeStamp, writeInt64, m_timeStamp_us);
    }
    if (m_infoDirtyMask & kDirtyGain) {
        writeIf(m_hGain, writeDouble, m_gain_dB);
    }
    if (m_infoDirtyMask & kDirtyMissingData) {
        writeIf(m_hMissingData, writeDouble, m_missingData_pc);
    }
    if (m_infoDirtyMask & kDirtyVideoChannel) {
        writeIf(m_hVideoChannel, writeInt32, m_videoChannel);
    }
    {
        // Held from the first lookup to the clear below, so a result from SetStageResult() is
        // either written now or kept for the next flush, but not lost in between.
        std::scoped_lock infoLock(m_infoLock);
        HOBJ hEntry = m_hStageResultsFirst;
        while (existsAt(hEntry)) {
            const auto chainIndex = static_cast<uint16_t>(hEntry & kIndexMask);
            const auto found = m_stageResults.find(chainIndex);
            // A stage that reported nothing counts as skipped. With results for the entries 0 and
            // 2 only, entry 1 is written as srSkipped and does not keep the result of the image
            // before.
            const auto result = static_cast<int64_t>(found != m_stageResults.end() ? found->second : srSkipped);
            if (chainIndex >= m_publishedStageResults.size()) {
                // The vector grows with the list; kNoStageResultPublished marks the entries that
                // have not been written yet.
                m_publishedStageResults.resize(chainIndex + 1U, kNoStageResultPublished);
            }
            // Most requests repeat the results of the one before; only a change is written.
            if (m_publishedStageResults[chainIndex] != result) {
                writeInt32(hEntry, static_cast<int32_t>(result));
                m_publishedStageResults[chainIndex] = result;
            }
            hEntry = getHandleParam(hEntry, pidNextSibling);
        }
        // The results belong to this image only; left in place, they would be taken for those of
        // the next one.
        m_stageResults.clear();
    }
    m_infoDirtyMask = 0;
}

// Keeps the result until the next FlushRequestInfo(). A second result for the same index replaces
// the first.
void CProcHead::SetStageResult(uint16_t chainIndex, uint32_t result)
{
    std::scoped_lock infoLock(m_infoLock);
    m_stageResults[chainIndex] = result;
}

uint32_t CProcHead::Lock()
{
    std::scoped_lock lock(m_stateLock);
    return ++m_lockCount;
}

// Each call has to pair with an earlier Lock(), as the count is not compared with 0 here.
uint32_t CProcHead::Unlock()
{
    std::scoped_lock lock(m_stateLock);
    return --m_lockCount;
}

uint32_t CProcHead::GetLockCount() const
{
    std::scoped_lock lock(m_stateLock);
    return m_lockCount;
}

// The switch and the count depend on different parts of flags: 1 enables counting and keeps the
// count, 2 enables it and starts again from 0, and 0 disables it and clears the count.
void CProcHead::SetLockCountingEnabled(uint8_t flags)
{
    std::scoped_lock lock(m_stateLock);
    m_isLockCountingEnabled = flags != 0;
    if ((flags & 0x1) == 0) {
        m_lockCount = 0;
    }
}

// Changes the state only if it is expectedState or if kForceStateChange is set. The return value
// tells whether the expectation was met, not whether the state was written: a forced change from
// another state takes effect and still returns -1. Test and write happen under m_stateLock, so of
// two callers expecting the same state only the first gets its change, provided that it leaves
// that state.
int CProcHead::SetState(int32_t newState, int32_t expectedState, int flags)
{
    std::scoped_lock lock(m_stateLock);
    // Read from the tree each time, as the state has no cached copy.
    const int32_t current = readInt32(m_hState);
    if (current == expectedState || (flags & kForceStateChange) != 0) {
        if (newState != current) {
            writeInt32(m_hState, newState);
        }
        // The memory entries of the image can be written only while the request is being
        // configured, so access is opened on the way into that state and closed on the way out.
        if (newState == rsBeingConfigured || current == rsBeingConfigured) {
            m_pImageBuffer->SetMemoryPropsWritable(newState == rsBeingConfigured);
        }
        // The application may have written "Data" and "Size" while configuring; the cache must not keep the values
        // of the image before, or the next image in the same buffer would leave the application's in the list.
        if (current == rsBeingConfigured && newState != rsBeingConfigured) {
            m_pImageBuffer->ReadBackMemoryProps();
        }
    }
    return current == expectedState ? 0 : -1;
}

int32_t CProcHead::GetState() const
{
    return readInt32(m_hState);
}

void CProcHead::SetResult(int32_t result)
{
    if (result != m_result) {
        // The member follows after the write, so that if the write throws, the next call with the
        // same value tries again.
        writeInt32(m_hResult, result);
        m_result = result;
    }
}

void CProcHead::SetBufferSizeFilled(int64_t size)
{
    if (size != m_bufferSizeFilled) {
        writeInt64(m_hBufferSizeFilled, size);
        m_bufferSizeFilled = size;
    }
}

void CProcHead::SetPayloadType(int32_t payloadType)
{
    if (payloadType != m_payloadType) {
        writeInt32(m_hPayloadType, payloadType);
        m_payloadType = payloadType;
    }
}

// Makes the "BufferParts" list hold exactly count sub-lists, named BufferPart0 onwards. With 5
// present and a count of 2, nothing is added and the last three are deleted; with 2 present and a
// count of 5, BufferPart2 to BufferPart4 are added.
void CProcHead::SetBufferPartCount(uint32_t count)
{
    if (m_bufferPartCount == int64_t{count})
        return;
    // No valid count while the list is being changed: if a tree call throws, the next call does
    // not return early but works from the real number of entries.
    m_bufferPartCount = -1;
    // Asked from the tree and not taken from the member, which may not be valid.
    const uint32_t existing = getParam(m_hBufferParts, pidElementCount).value.uintRep;
    for (uint32_t i = existing; i < count; ++i) {
        RegisterSubList(CComponentAccessor(m_hBufferParts), CComponentAccessor(m_driver.GetBufferPartTemplate()),
                        sprintf("BufferPart%u", i), kFirstFreeIndex);
    }
    for (uint32_t i = count; i < existing; ++i) {
        // Looked up again in each round, because deleting a list makes another one the last. Going
        // from the end keeps the lower part numbers in place.
        const HOBJ hLast = getHandleParam(firstEntryOf(m_hBufferParts), pidLastSibling);
        const HOBJ hList = listOf(hLast);
        check(hList, zvPropListDelete(hList, kCallerFlag));
    }
    if (existing != count) {
        // The parts and the single "Image" exclude each other: with parts the image is hidden,
        // without parts the list of parts is.
        setFlag(m_hBufferParts, cfInvisible, count == 0);
        m_pImageBuffer->SetVisible(count == 0);
    }
    // Adding the first part or deleting the last one changes the first entry, so the old handle
    // cannot be kept.
    m_hBufferPartsFirst = firstEntryOf(m_hBufferParts);
    m_bufferPartCount = count;
}

// Finds the part by its name and returns the first entry of its list, from which the other entries
// are reached by position. SetBufferPartCount() must have created the part before.
HOBJ CProcHead::GetBufferPartList(uint32_t partIndex) const
{
    const std::string name = sprintf("BufferPart%u", partIndex);
    ParamRecord in{};
    in.type = prtString;
    in.value.pcRep = const_cast<char*>(name.c_str());
    ParamRecord out{};
    check(m_hBufferPartsFirst, zvCompGetParam(m_hBufferPartsFirst, pidEntryByName, &in, 1, &out, 1, kCallerFlag));
    return firstEntryOf(out.value.hObj);
}

// Copies the description of one part into its list and then sets which entries are visible. The
// record is tested before the first write, so a refused one returns kDevInternalError and leaves
// the list unchanged.
int CProcHead::SetBufferPartInfo(uint32_t partIndex, const BufferPartInfo& info, bool showGeometryOfCompressedData)
{
    // The record comes from a device payload: its channel count sizes five entries and must describe its vectors.
    const auto count = static_cast<uint64_t>(info.channelCount);
    // A channel count of 3 needs five vectors of 3 elements each; a record with only 2 line
    // pitches is refused. A negative count is caught by the first test, before its huge unsigned
    // value in count could matter.
    const bool isChannelDataValid = info.channelCount >= 0 && info.channelCount <= CImageBuffer::kMaxChannels &&
                                    info.pixelPitches.size() == count && info.channelOffsets.size() == count &&
                                    info.linePitches.size() == count && info.channelDescs.size() == count &&
                                    info.channelBitDepths.size() == count;
    if (!isChannelDataValid) {
        logError("%s: Invalid channel data of buffer part %u of request number %d: channel count %lld (0 to %d), %zu "
                 "pixel pitches, %zu channel offsets, %zu line pitches, %zu channel descriptions, %zu bit depths\n",
                 "SetBufferPartInfo", partIndex, m_requestNr, static_cast<long long>(info.channelCount),
                 CImageBuffer::kMaxChannels, info.pixelPitches.size(), info.channelOffsets.size(),
                 info.linePitches.size(), info.channelDescs.size(), info.channelBitDepths.size());
        return kDevInternalError;
    }
    const HOBJ hFirst = GetBufferPartList(partIndex);
    const auto entry = [hFirst](uint32_t position) { return entryOf(hFirst, position); };
    writePointer(entry(bpeAddress), info.pAddress);
    writeInt64(entry(bpeDataSize), info.size);
    writeInt64(entry(bpeDataType), info.dataType);
    switch (info.dataType) {
    case bpdtUnknown:
    case bpdtGenICamChunkData:
    case bpdtGenDCGenICamChunkData:
    case bpdtGenDCGenICamXML:
        // These types carry no pixels, so the format is set to raw whatever the record says.
        writeInt32(entry(bpePixelFormat), ibpfRaw);
        break;
    default:
        // The range tests rely on the order of the enumerators. For types outside them the entry
        // keeps the pixel format it had.
        if ((info.dataType >= bpdt2DImage && info.dataType <= bpdtConfidenceMap) || info.dataType == bpdtJPEG ||
            info.dataType == bpdtJPEG2000 || (info.dataType >= bpdtGenDC2DImage && info.dataType <= bpdtGenDCH264)) {
            writeInt32(entry(bpePixelFormat), info.pixelFormat);
        }
        break;
    }
    writeInt64(entry(bpeWidth), info.width);
    writeInt64(entry(bpeHeight), info.height);
    writeInt64(entry(bpeOffsetX), info.offsetX);
    writeInt64(entry(bpeOffsetY), info.offsetY);
    writeInt64(entry(bpePaddingX), info.paddingX);
    writeInt64(entry(bpeBayerMosaicParity), info.bayerMosaicParity);
    writeInt64(entry(bpeBytesPerPixel), info.bytesPerPixel);
    // The per-channel entries hold exactly one value per channel of this part.
    for (const uint32_t position :
         {bpeChannelBitDepth, bpeChannelDesc, bpeChannelOffset, bpeLinePitch, bpePixelPitch}) {
        // The number of values is set before the arrays are written below, as a list reused from
        // an earlier image may hold another number of channels.
        setValueCount(entry(position), static_cast<uint32_t>(count));
    }
    writeInt64Array(entry(bpeChannelBitDepth), info.channelBitDepths);
    writeInt64(entry(bpeChannelCount), info.channelCount);
    writeStringArray(entry(bpeChannelDesc), info.channelDescs);
    writeInt64Array(entry(bpeChannelOffset), info.channelOffsets);
    writeInt64Array(entry(bpeLinePitch), info.linePitches);
    writeInt64Array(entry(bpePixelPitch), info.pixelPitches);
    writeInt64(entry(bpeSourceID), info.sourceID);
    writeInt64(entry(bpeRegionID), info.regionID);
    writeInt64(entry(bpeGroupID), info.groupID);
    return UpdateBufferPartVisibility(partIndex, info.dataType, showGeometryOfCompressedData);
}

// Shows the entries that make sense for the type of data. 2D images have geometry and pixel
// layout. JPEG and JPEG 2000 data have no pixel layout, and show their geometry only if the caller
// asks for it. For the remaining types, such as chunk data, both groups are hidden.
int CProcHead::UpdateBufferPartVisibility(uint32_t partIndex, int32_t dataType, bool showGeometryOfCompressedData)
{
    const HOBJ hFirst = GetBufferPartList(partIndex);
    bool showGeometry = false;
    bool showLayout = false;
    if ((dataType >= bpdt2DImage && dataType <= bpdtConfidenceMap) || dataType == bpdtGenDC2DImage) {
        showGeometry = true;
        showLayout = true;
    } else if (dataType == bpdtJPEG || dataType == bpdtJPEG2000 || dataType == bpdtGenDCJPEG ||
               dataType == bpdtGenDCJPEG2000) {
        showGeometry = showGeometryOfCompressedData;
    }
    // Width stands for its whole group: if it already has the wanted visibility, the loop is
    // skipped. The entries from bpeWidth to bpePaddingX must therefore be switched together and
    // not one by one.
    if (isVisible(entryOf(hFirst, bpeWidth)) != showGeometry) {
        for (uint32_t position = bpeWidth; position <= bpePaddingX; ++position) {
            setFlag(entryOf(hFirst, position), cfInvisible, !showGeometry);
        }
    }
    if (isVisible(entryOf(hFirst, bpeBayerMosaicParity)) != showLayout) {
        for (uint32_t position = bpeBytesPerPixel; position <= bpeChannelOffset; ++position) {
            setFlag(entryOf(hFirst, position), cfInvisible, !showLayout);
        }
    }
    return 0;
}

// Points the image properties at the data they should describe. Without parts that is the image
// itself, passed as INVALID_ID. With parts but none selected, the properties stay as they are.
void CProcHead::UpdateImageBufferProps()
{
    if (!existsAt(m_hBufferPartsFirst)) {
        m_pImageBuffer->UpdateProps(INVALID_ID);
        return;
    }
    if (m_selectedBufferPart < 0) {
        return;
    }
    // Tested before the cast to uint32_t, which could otherwise cut a number that is too large
    // down to a valid position and pick the wrong part.
    const HOBJ hPart = m_selectedBufferPart <= static_cast<int64_t>(kIndexMask - 1)
                           ? boundEntry(m_hBufferPartsFirst, static_cast<uint32_t>(m_selectedBufferPart))
                           : INVALID_ID;
    m_pImageBuffer->UpdateProps(hPart);
}

// Binds the entries of a request control; binding the same control again costs nothing.
void CProcHead::BindRequestControl(HOBJ hControl)
{
    if (hControl == m_hRequestControl) {
        return;
    }
    const HOBJ hFirst = firstEntryOf(hControl);
    const HOBJ hMode = boundEntry(hFirst, kControlMode);
    const HOBJ hSetting = boundEntry(hFirst, kControlSetting);
    const HOBJ hRequestQueue = boundEntry(hFirst, kControlRequestQueue);
    const HOBJ hResultQueue = boundEntry(hFirst, kControlResultQueue);
    // The members are set only after all lookups are done, so a lookup that throws leaves the
    // previous binding complete. The control handle would otherwise already match, and the next
    // call would return early with old entries.
    m_hRequestControl = hControl;
    m_hRequestControlMode = hMode;
    m_hRequestControlSetting = hSetting;
    m_hRequestControlRequestQueue = hRequestQueue;
    m_hRequestControlResultQueue = hResultQueue;
}

// Prepares the request for a new run with the setting its control points to.
// m_isConfigurationChanged ends up true if this is another setting than last time or if the change
// counter of the setting has moved.
void CProcHead::UpdateRequestControlBinding()
{
    // The property stores the handle of the setting as a 32-bit integer.
    const auto hSetting = static_cast<HOBJ>(readInt32(m_hRequestControlSetting));
    m_isConfigurationChanged = false;
    const HOBJ hSettingFirst = firstEntryOf(hSetting);
    if (hSettingFirst != m_hSettingFirst) {
        const HOBJ hSettingUsed = boundEntry(m_hInfoFirst, kInfoSettingUsed);
        if (hSettingUsed != INVALID_ID) {
            // Records in the request's "Info" list which setting is in use.
            writeInt32(hSettingUsed, static_cast<int32_t>(hSetting));
        }
        m_hSettingFirst = hSettingFirst;
        m_hImageProcessing = boundEntry(hSettingFirst, kSettingImageProcessing);
        m_hImageProcessingFirst = firstEntryIfBound(m_hImageProcessing);
        m_hImageDestination = boundEntry(hSettingFirst, kSettingImageDestination);
        // The counter read below is an unsigned 32-bit value held in 64 bits, so it cannot equal
        // -1, and a new setting is sure to count as changed.
        m_settingChangeCounter = -1;
        m_isConfigurationChanged = true;
    }
    const int64_t changeCounter = getParam(hSetting, pidChangeCounter).value.uintRep;
    if (changeCounter != m_settingChangeCounter) {
        m_settingChangeCounter = changeCounter;
        m_isConfigurationChanged = true;
        if (m_requestInfoIndex != 0xFFFF) {
            const int64_t requestInfoCounter =
                getParam(entryOf(m_hSettingFirst, m_requestInfoIndex), pidChangeCounter).value.uintRep;
            if (requestInfoCounter != m_requestInfoChangeCounter) {
                UpdateRequestInfoVisibility();
                m_requestInfoChangeCounter = requestInfoCounter;
            }
        }
    }
    // A control without queue entries leaves the queue numbers as they were.
    if (m_hRequestControlRequestQueue != INVALID_ID) {
        m_requestQueue = readInt32(m_hRequestControlRequestQueue);
    }
    if (m_hRequestControlResultQueue != INVALID_ID) {
        m_resultQueue = readInt32(m_hRequestControlResultQueue);
    }
    // These values belong to a single run. The -1 means that no buffer part is selected, which
    // makes UpdateImageBufferProps() leave the image properties alone when there are parts.
    m_intermediateBufferCount = 0;
    m_isCopiedToUserBuffer = false;
    m_processingParameters.keep = false;
    m_selectedBufferPart = -1;
}

// Hides or shows the entries of "Info" according to the switches in the setting's "RequestInfo"
// list.
void CProcHead::UpdateRequestInfoVisibility()
{
    if (m_requestInfoIndex == 0xFFFF || m_hSettingFirst == INVALID_ID) {
        return;
    }
    HOBJ hSwitch = firstEntryOf(entryOf(m_hSettingFirst, m_requestInfoIndex));
    while (existsAt(hSwitch)) {
        // A switch and its "Info" entry share the same position: the switch at position 6 controls
        // the gain, for example. Switches without a counterpart are passed over.
        const HOBJ hInfoEntry = boundEntry(m_hInfoFirst, hSwitch & kIndexMask);
        if (hInfoEntry != INVALID_ID) {
            // A switch that is itself hidden hides its entry as well, whatever its value.
            const bool isHidden = !isVisible(hSwitch) || readInt32(hSwitch) == 0;
            setFlag(hInfoEntry, cfInvisible, isHidden);
        }
        hSwitch = getHandleParam(hSwitch, pidNextSibling);
    }
}

// Takes over memory supplied by the application as the capture buffer. Requests in another memory
// mode return 0 at once. The capture layout is touched only after all checks have passed, so a
// refused buffer leaves the layout as it was.
int CProcHead::ValidateAndConfigureUserBuffer()
{
    static const char* const kFunction = "ValidateAndConfigureUserBuffer";
    const CImageBuffer& image = *m_pImageBuffer;
    if (readInt32(image.GetEntry(CImageBuffer::eMemoryMode)) != CImageBuffer::kMemoryModeUser) {
        return 0;
    }
    void* const pUser = readPointer(image.GetEntry(CImageBuffer::eData));
    if (!pUser) {
        logError("%s: Invalid user buffer assigned to request number %d\n", kFunction, m_requestNr);
        return kDevRequestBufferInvalid;
    }
    const int32_t alignment = m_hCaptureBufferAlignment != INVALID_ID ? readInt32(m_hCaptureBufferAlignment) : 0;
    if (alignment != 0) {
        // The mask below works for powers of two only. A bad alignment comes from the driver's own
        // list and not from the application, so it throws instead of returning a result code.
        if (alignment < 0 || !std::has_single_bit(static_cast<uint32_t>(alignment))) {
            throw std::invalid_argument("isAligned: Invalid alignment");
        }
        // For an alignment of 64 the mask is 63: address 0x1040 gives 0 and passes, address 0x1010
        // gives 16 and is refused. An alignment of 0 skips the test.
        if ((reinterpret_cast<uintptr_t>(pUser) & (static_cast<uintptr_t>(alignment) - 1)) != 0) {
            logError("%s: Someone tried to assign a misaligned user buffer to request number %d. Alignment needed: "
                     "%d, address got: %p\n",
                     kFunction, m_requestNr, alignment, pUser);
            return kDevRequestBufferMisaligned;
        }
    }
    // "Size" is a signed 32-bit value: a negative one would become a huge unsigned size and let the driver write
    // past the application's memory.
    const int32_t size = readInt32(image.GetEntry(CImageBuffer::eSize));
    if (size == 0) {
        logError("%s: Someone tried to assign a user buffer with size 0 to request number %d.\n", kFunction,
                 m_requestNr);
        return kDmrInputBufferTooSmall;
    }
    if (size < 0) {
        logError("%s: Someone tried to assign a user buffer with a negative size(%d) to request number %d.\n",
                 kFunction, size, m_requestNr);
        return kDmrInputBufferTooSmall;
    }
    m_captureLayout.ResetImageSize();
    // The layout owns this wrapper object. The cast to unsigned relies on the tests above, which
    // let only sizes greater than 0 through.
    m_captureLayout.AttachBuffer(std::make_unique<CUserSuppliedBuffer>(pUser, static_cast<uint64_t>(size)));
    m_captureLayout.GetBuffer()->SizeBuffer(m_captureLayout.GetSizeWithFooter());
    return 0;
}

// Can be called at any time: a layout or buffer that is not there is logged as a null pointer.
void CProcHead::DumpToLogFile() const
{
    const CBuffer* pBuffer = m_pCurrentLayout ? m_pCurrentLayout->GetBuffer() : nullptr;
    m_driver.GetLogWriter().writeInformation(
        "%s(%d): id: %d, this: %p m_pImageLayout: %p, buffer of image layout: %p data pointer of that buffer: %p\n",
        "DumpToLogFile", __LINE__, m_sequenceID, static_cast<const void*>(this),
        static_cast<const void*>(m_pCurrentLayout), static_cast<const void*>(pBuffer),
        pBuffer ? static_cast<const void*>(pBuffer->GetBufferPointer()) : nullptr);
}

} // namespace zv
