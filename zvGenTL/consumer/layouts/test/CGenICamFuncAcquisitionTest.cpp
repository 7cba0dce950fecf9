/*
 * Drives CGenICamFunc against a scripted producer and a register-backed camera, and judges it by
 * recorded register writes, producer call counts and the function's own state. A test picks its
 * camera options first, calls build, and runs CreateFeatureLists before it looks up a feature.
 * Registers changed directly stay unseen by the node map until InvalidateNodes, so the two steps
 * go together. Tests of blocking hooks count a request as pending, call the feature on a second
 * thread, poll until it waits, then release it and join before reading results. The later tests
 * follow a request from the snapshot of its setting through Prepare and Execute to the driver's
 * control queue.
 */
#include "genICamFuncFixture.h"

#include "driverframework/deviceControl.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zv::test {
namespace {

using namespace treecalls;

constexpr uint32_t kMono16 = 0x01100007;

// Shifting instead of copying memory keeps the result independent of the host's byte order: (1 <<
// 32) + 10 becomes 0A 00 00 00 01 00 00 00.
std::string littleEndian64(uint64_t value)
{
    std::string bytes(8, '\0');
    for (size_t i = 0; i < 8; ++i)
        bytes[i] = static_cast<char>(value >> (8 * i));
    return bytes;
}

// A hook is stalled by a request number that sits in the pending requests without a real request
// behind it. Count puts it there, and the hook under test waits until Uncount takes it out or an
// abort comes.
class GenICamFuncAcquisitionTest : public GenICamFuncTest
{
protected:
    // The names ending in "@i" are run with zvMethCall, the others are written as properties. A
    // failed lookup shows as INVALID_ID, which most callers assert on before they start a thread.
    HOBJ feature(const std::string& name) const
    {
        const HOBJ hControl = child(child(func().GetCameraList(), "GenICam"), "AcquisitionControl");
        return child(hControl, name);
    }

    // A prepared request on its way to the producer.
    void holdRequest() { ASSERT_TRUE(func().GetPendingRequests().Count(kHeldRequestNr)); }

    bool isWaiting() const { return func().GetPendingRequests().HasWaiter(); }

    // Waits until a hook waits, or until done is set; whether a hook waits.
    bool waitUntilWaitingOr(const std::atomic<bool>& done) const
    {
        // The loop ends when one of the two conditions comes true, so the thread under test has to
        // set done as its last act, after the hooked call has come back.
        for (;;) {
            if (isWaiting())
                return true;
            if (done.load())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // What the acquisition engine does when the request reached the producer.
    void queueHeldRequest() { EXPECT_TRUE(func().GetPendingRequests().Uncount(kHeldRequestNr)); }

    static constexpr int32_t kHeldRequestNr = 0;

    // Counts over the whole record of writes. A test whose setup may already have written the
    // address takes a count beforehand and compares with that.
    size_t writeCount(uint64_t address) const
    {
        size_t count = 0;
        for (const AccessRecord& record : registerWrites())
            if (record.number == address)
                ++count;
        return count;
    }

    // Reaches the node map directly instead of through the component lists, so a value can be
    // changed without CreateFeatureLists.
    GenApi::INode* node(const char* pName) { return func().GetGenICamAdapter()->GetNodeMap()._GetNode(pName); }
};

// ---- Hooks ----

TEST_F(GenICamFuncAcquisitionTest, SoftwareTriggerWaitsUntilThePreparedRequestIsQueued)
{
    build();
    func().CreateFeatureLists(func().GetCameraList());
    const HOBJ hTrigger = feature("TriggerSoftware@i");
    ASSERT_NE(hTrigger, INVALID_ID);
    holdRequest();
    std::atomic<bool> done{false};
    // Both start at -1, so the zeros expected later prove that the call returned success and also
    // filled in its result.
    int callResult = -1;
    int64_t result = -1;
    std::thread caller([&] {
        callResult = zvMethCall(hTrigger, nullptr, 0, &result, 1);
        done = true;
    });
    ASSERT_TRUE(waitUntilWaitingOr(done));
    // No write while the hook is blocked and one after the release: together the two counts prove
    // that the command reaches the camera after the wait, not before it.
    EXPECT_EQ(writeCount(kTriggerSoftwareAddress), 0u);
    queueHeldRequest();
    // callResult and result are plain variables written by the other thread; the join is what
    // makes them readable here.
    caller.join();
    EXPECT_EQ(callResult, 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(writeCount(kTriggerSoftwareAddress), 1u);
}

TEST_F(GenICamFuncAcquisitionTest, HookedPropertyWriteWaitsThenTheAdapterWrites)
{
    build();
    func().CreateFeatureLists(func().GetCameraList());
    const HOBJ hOutput = feature("UserOutputValue");
    ASSERT_NE(hOutput, INVALID_ID);
    holdRequest();
    std::atomic<bool> done{false};
    std::thread writer([&] {
        writeInt64(hOutput, 5);
        done = true;
    });
    ASSERT_TRUE(waitUntilWaitingOr(done));
    EXPECT_EQ(writeCount(kUserOutputValueAddress), 0u);
    queueHeldRequest();
    writer.join();
    const std::vector<AccessRecord> writes = registerWrites();
    // Asserting the single write first means the loop below checks exactly one record and cannot
    // pass by finding none.
    ASSERT_EQ(writeCount(kUserOutputValueAddress), 1u);
    for (const AccessRecord& record : writes) {
        if (record.number == kUserOutputValueAddress) {
            // The first four bytes hold the 32-bit value, low byte first: 05 00 00 00 reads back
            // as 5.
            EXPECT_EQ(fromLittleEndian(record.bytes.substr(0, 4)), 5u);
        }
    }
}

TEST_F(GenICamFuncAcquisitionTest, AbortReleasesAWaitingHook)
{
    build();
    func().CreateFeatureLists(func().GetCameraList());
    holdRequest();
    std::atomic<bool> done{false};
    std::thread caller([&] {
        int64_t result = -1;
        zvMethCall(feature("TriggerSoftware@i"), nullptr, 0, &result, 1);
        done = true;
    });
    ASSERT_TRUE(waitUntilWaitingOr(done));
    // The held request is not counted out in this test, so the abort is what ends the wait;
    // without it the join below would block.
    func().DeviceControl(dcAbort, nullptr, 0);
    caller.join();
    EXPECT_TRUE(done.load());
}

// One feature and its expected behaviour. isCommand selects between a method call and a property
// write of 3; waits tells whether the hook must block although a buffer is queued.
struct HookModeCase
{
    const char* name;
    const char* component;
    bool isCommand;
    uint64_t address;
    bool waits;
};

class HookModes : public GenICamFuncAcquisitionTest, public ::testing::WithParamInterface<HookModeCase>
{
};

// With buffers in use, only the features of wait mode 1 wait for the pending request.
TEST_P(HookModes, WaitWhileBuffersAreInUseOnlyInModeOne)
{
    build();
    func().CreateFeatureLists(func().GetCameraList());
    const HOBJ hFeature = feature(GetParam().component);
    ASSERT_NE(hFeature, INVALID_ID);
    // One queued buffer on stream 0 makes the difference to the tests above: there TriggerSoftware
    // and UserOutputValue wait for the held request, here they must go straight through.
    setStreamInfo(0, STREAM_INFO_NUM_QUEUED, ScriptedValue::uint64(1));
    holdRequest();
    std::atomic<bool> done{false};
    std::thread caller([&] {
        if (GetParam().isCommand) {
            int64_t result = -1;
            zvMethCall(hFeature, nullptr, 0, &result, 1);
        } else {
            writeInt64(hFeature, 3);
        }
        done = true;
    });
    const bool waited = waitUntilWaitingOr(done);
    // A feature that did not wait has already finished, and its request may stay counted. One that
    // waits has to be released, or the join would not return. Both ways end with a single register
    // write.
    if (waited) {
        EXPECT_EQ(writeCount(GetParam().address), 0u);
        queueHeldRequest();
    }
    caller.join();
    EXPECT_EQ(waited, GetParam().waits);
    EXPECT_EQ(writeCount(GetParam().address), 1u);
}

// TransferStart and TransferResume block even with a buffer queued; the two software signals and
// the two user outputs do not.
INSTANTIATE_TEST_SUITE_P(
    Cases, HookModes,
    ::testing::Values(
        HookModeCase{"SoftwareSignalPulse", "SoftwareSignalPulse@i", true, kSoftwareSignalPulseAddress, false},
        HookModeCase{"TriggerSoftware", "TriggerSoftware@i", true, kTriggerSoftwareAddress, false},
        HookModeCase{"UserOutputValue", "UserOutputValue", false, kUserOutputValueAddress, false},
        HookModeCase{"UserOutputValueAll", "UserOutputValueAll", false, kUserOutputValueAllAddress, false},
        HookModeCase{"TransferStart", "TransferStart@i", true, kTransferStartAddress, true},
        HookModeCase{"TransferResume", "TransferResume@i", true, kTransferResumeAddress, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Describes the two user records handed to the hook. A count of 0 also replaces the array by a
// null pointer.
struct HookRecordCase
{
    const char* name;
    size_t count;
    TParamRecordType firstType;
    bool nullObject;
    TParamRecordType secondType;
};

class HookRecords : public GenICamFuncAcquisitionTest, public ::testing::WithParamInterface<HookRecordCase>
{
};

// The hook expects a pointer record holding the function object, followed by an int64 record. It
// has to refuse other shapes by return code, before it uses the object.
TEST_P(HookRecords, AreRefusedWithTheInvalidHandleCode)
{
    build({}, 0);
    ParamRecord records[2]{};
    records[0].type = GetParam().firstType;
    records[0].value.ptrRep = GetParam().nullObject ? nullptr : &func();
    records[1].type = GetParam().secondType;
    records[1].value.int64Rep = 0;
    EXPECT_EQ(CGenICamFunc::AcquisitionSyncHook(INVALID_ID, INVALID_ID, GetParam().count == 0 ? nullptr : records,
                                                GetParam().count, nullptr, 0),
              -2111);
}

// Each row spoils one condition and leaves the others good, so a check that is dropped shows up
// under its own name. SecondNoInt64 shows that a narrower prtInt is not accepted in place of
// prtInt64.
INSTANTIATE_TEST_SUITE_P(Cases, HookRecords,
                         ::testing::Values(HookRecordCase{"NoArray", 0, prtPointer, false, prtInt64},
                                           HookRecordCase{"OneRecord", 1, prtPointer, false, prtInt64},
                                           HookRecordCase{"FirstNoPointer", 2, prtInt64, false, prtInt64},
                                           HookRecordCase{"SecondNoInt64", 2, prtPointer, false, prtInt},
                                           HookRecordCase{"NullObject", 2, prtPointer, true, prtInt64}),
                         [](const auto& info) { return std::string(info.param.name); });

// The counterpart to the refused records. The hook runs on the test's own thread, so waiting here,
// with no request counted, would hang the test.
TEST_F(GenICamFuncAcquisitionTest, HookWithGoodRecordsAndNothingPendingAnswersZeroForAWrite)
{
    build({}, 0);
    ParamRecord records[2]{};
    records[0].type = prtPointer;
    records[0].value.ptrRep = &func();
    records[1].type = prtInt64;
    records[1].value.int64Rep = 1;
    EXPECT_EQ(CGenICamFunc::AcquisitionSyncHook(INVALID_ID, INVALID_ID, records, 2, nullptr, 0), 0);
}

// ---- Transport-layer lock ----

TEST_F(GenICamFuncAcquisitionTest, LockMakesRequestCountReadOnlyWritesTheDeviceAndTakesTheSnapshot)
{
    build();
    const HOBJ hRequestCount = boundEntry(listOf(m_pDriver->GetSystemTemplate()), 1);
    ASSERT_NE(hRequestCount, INVALID_ID);
    EXPECT_TRUE(hasFlag(hRequestCount, cfWriteAccess));
    // The register changes behind the node map's cache. A snapshot width of 320 instead of the
    // camera's initial 64 therefore shows that the snapshot is read from the device during the
    // lock.
    setRegister32(kWidthAddress, 320);
    func().GetGenICamAdapter()->InvalidateNodes();
    // The return value is the new lock state, 1 here and 0 after the unlock, and the same number
    // is the last one written to the device's register.
    EXPECT_EQ(func().SetTLParamsLocked(true), 1);
    EXPECT_TRUE(func().IsTLParamsLocked());
    EXPECT_FALSE(hasFlag(hRequestCount, cfWriteAccess));
    EXPECT_EQ(writesAt(kTLParamsLockedAddress).back(), 1u);
    EXPECT_EQ(func().GetLayoutSnapshot().m_width, 320);

    EXPECT_EQ(func().SetTLParamsLocked(false), 0);
    EXPECT_FALSE(func().IsTLParamsLocked());
    EXPECT_TRUE(hasFlag(hRequestCount, cfWriteAccess));
    EXPECT_EQ(writesAt(kTLParamsLockedAddress).back(), 0u);
}

TEST_F(GenICamFuncAcquisitionTest, WithoutTLParamsLockedTheFlagStaysFalseButRequestCountIsLocked)
{
    CameraOptions options;
    options.tlParamsLocked = false;
    build(options);
    const HOBJ hRequestCount = boundEntry(listOf(m_pDriver->GetSystemTemplate()), 1);
    func().SetTLParamsLocked(true);
    // On a camera without the feature the flag cannot tell whether the lock was asked for. The
    // request count turns read-only and the snapshot is taken all the same, so neither may be made
    // to depend on the flag.
    EXPECT_FALSE(func().IsTLParamsLocked());
    EXPECT_FALSE(hasFlag(hRequestCount, cfWriteAccess));
    EXPECT_EQ(func().GetLayoutSnapshot().m_width, 64);
    func().SetTLParamsLocked(false);
    EXPECT_TRUE(hasFlag(hRequestCount, cfWriteAccess));
}

// ---- Payload size cache ----

TEST_F(GenICamFuncAcquisitionTest, PayloadSizeChangeReachesTheCacheUnderTheSelectedSource)
{
    CameraOptions options;
    options.sourceSelector = true;
    build(options);
    // A handle of 0 means that no callback is registered. The camera built without PayloadSize
    // below has that value.
    EXPECT_NE(func().m_hPayloadSizeCallback, 0u);
    // The selector's value becomes the cache key, so the new size must appear under 1.
    setRegister32(kSourceSelectorRegAddress, 1);
    func().GetGenICamAdapter()->InvalidateNodes();
    // Writing Width through its node changes the dependent PayloadSize, which fires the callback.
    // With the height of 48 the cached size becomes 100 * 48 = 4800, with no explicit refresh in
    // the test.
    GenApi::CIntegerPtr(node("Width"))->SetValue(100, true);
    EXPECT_EQ(func().m_payloadSizeCache.at(1), 100 * 48);
    EXPECT_EQ(func().GetCachedPayloadSize(1), 100u * 48u);
}

TEST_F(GenICamFuncAcquisitionTest, WithoutPayloadSizeTheFirstStreamAnswersAndAMissFillsTheCache)
{
    CameraOptions options;
    options.omitted = {"PayloadSize"};
    // Set before build, so that the stream's answers are in place by the time the streams are set
    // up. The stream must both claim to define the payload size and report one.
    m_beforeStreams = [this] {
        setStreamInfo(0, STREAM_INFO_DEFINES_PAYLOADSIZE, ScriptedValue::raw(INFO_DATATYPE_BOOL8, std::string(1, 1)));
        setStreamInfo(0, STREAM_INFO_PAYLOAD_SIZE, ScriptedValue::sizeT(1234));
    };
    build(options);
    EXPECT_EQ(func().m_hPayloadSizeCallback, 0u);
    // The cache is checked empty first; then one query has to return 1234 and also leave it under
    // key 0.
    EXPECT_TRUE(func().m_payloadSizeCache.empty());
    EXPECT_EQ(func().GetCachedPayloadSize(0), 1234u);
    EXPECT_EQ(func().m_payloadSizeCache.at(0), 1234);
}

// With neither the camera feature nor a stream to ask, the answer is a size of 0 and not an
// exception.
TEST_F(GenICamFuncAcquisitionTest, WithoutPayloadSizeAndStreamsTheSizeIsZero)
{
    CameraOptions options;
    options.omitted = {"PayloadSize"};
    build(options, 0);
    EXPECT_EQ(func().GetCachedPayloadSize(0), 0u);
}

TEST_F(GenICamFuncAcquisitionTest, FailedRefreshLogsAndReturnsTheCachedSize)
{
    build();
    EXPECT_EQ(func().UpdatePayloadSizeCache(), 64 * 48);
    // Drops the cached node values, so the next refresh has to read the port and meets the
    // injected error. The size from before, 64 * 48 = 3072, must survive the failure.
    func().GetGenICamAdapter()->InvalidateNodes();
    client().injectError("GCReadPort", 1, GC_ERR_IO);
    EXPECT_EQ(func().UpdatePayloadSizeCache(), 64 * 48);
    EXPECT_TRUE(logged('E', "UpdatePayloadSizeCache("));
}

TEST_F(GenICamFuncAcquisitionTest, NoPayloadSizeCallbackAfterReleaseInternalBuffers)
{
    build();
    func().ReleaseInternalBuffers();
    EXPECT_EQ(func().m_hPayloadSizeCallback, 0u);
    // Emptied so that an entry appearing after the width change could come from nowhere but a
    // callback still registered.
    func().m_payloadSizeCache.clear();
    GenApi::CIntegerPtr(node("Width"))->SetValue(100, true);
    EXPECT_TRUE(func().m_payloadSizeCache.empty());
}

// ---- Request data ----

TEST_F(GenICamFuncAcquisitionTest, FormatKeepsTheLowWordAndMissingOffsetsAreZero)
{
    CameraOptions options;
    options.offsets = false;
    options.omitted = {"Width", "PayloadSize"};
    // Width is left out of the standard camera and rebuilt on an eight-byte register, which can
    // hold a value too wide for 32 bits.
    options.extra =
        registerXml("WideWidthReg", 0x80, "RW", 8) + "<Integer Name=\"Width\"><pValue>WideWidthReg</pValue></Integer>";
    build(options, 0);
    // The value is 4294967306; its low 32 bits are 10, which is the width expected below. A range
    // check or clamp would give another number.
    setRegister(0x80, littleEndian64((uint64_t{1} << 32) + 10));
    func().GetGenICamAdapter()->InvalidateNodes();
    CGenICamFunc::CDataGenICam data;
    // A leftover value in the reused data: the missing OffsetX must be written as 0, not skipped,
    // or the 7 would remain.
    data.m_imageOffsetX = 7;
    func().UpdateImageFormatInfo(data);
    EXPECT_EQ(data.m_width, 10);
    EXPECT_EQ(data.m_height, 48);
    EXPECT_EQ(data.m_imageOffsetX, 0);
    EXPECT_EQ(data.m_imageOffsetY, 0);
}

TEST_F(GenICamFuncAcquisitionTest, MissingPixelFormatValueIsAddedAndTheTableLogged)
{
    build({}, 0);
    // Without its entry the camera's current format is unknown to the table, so the update has to
    // add it before it can translate the value. The key is the camera's own format value.
    func().GetPixelFormatHashTable().clear();
    CGenICamFunc::CDataGenICam data;
    func().UpdateImageFormatInfo(data);
    EXPECT_EQ(func().GetPixelFormatHashTable().count(kMono8), 1u);
    EXPECT_EQ(data.m_pixelFormat, ibpfMono8);
    // A parity of -1 goes with a format that has no Bayer pattern.
    EXPECT_EQ(data.m_bayerParity, -1);
    EXPECT_TRUE(logged('I', "Mono8"));
}

// The format value comes from the stream when the camera has no PixelFormat, but the stream must
// first say that it defines one.
TEST_F(GenICamFuncAcquisitionTest, StreamDefinedPixelFormatServesADeviceWithoutOne)
{
    CameraOptions options;
    options.omitted = {"PixelFormat"};
    m_beforeStreams = [this] {
        setStreamInfo(0, STREAM_INFO_DEFINES_PIXELFORMAT, ScriptedValue::raw(INFO_DATATYPE_BOOL8, std::string(1, 1)));
        setStreamInfo(0, CGenICamFunc::kStreamInfoPixelFormat,
                      ScriptedValue::raw(INFO_DATATYPE_UINT32, littleEndian(kMono16)));
    };
    build(options, 1);
    CGenICamFunc::CDataGenICam data;
    func().UpdateImageFormatInfo(data);
    EXPECT_EQ(data.m_pixelFormat, ibpfMono16);
}

TEST_F(GenICamFuncAcquisitionTest, ColourFilterGivesTheParityWhenNothingGivesTheFormat)
{
    CameraOptions options;
    options.omitted = {"PixelFormat"};
    options.pixelColorFilter = true;
    build(options, 0);
    // The filter's value is carried over as the parity, 1 to 1. It says nothing about bit depth,
    // so m_pixelFormat stays 0.
    setRegister32(kPixelColorFilterAddress, 1);
    func().GetGenICamAdapter()->InvalidateNodes();
    CGenICamFunc::CDataGenICam data;
    func().UpdateImageFormatInfo(data);
    EXPECT_EQ(data.m_bayerParity, 1);
    EXPECT_EQ(data.m_pixelFormat, 0);
}

TEST_F(GenICamFuncAcquisitionTest, UnlockedRequestReadsTheDeviceAndMarksOnlyChangedValues)
{
    build({}, 0);
    func().CreateFeatureLists(func().GetCameraList());
    ProcHeadGenTLConsumer& first = makeHead();
    ASSERT_NE(first.GetSettingFirstEntry(), INVALID_ID);
    writeInt32(timeoutOf(first), 321);
    func().SnapshotRequestSetting(first);
    auto* pData = dynamic_cast<CGenICamFunc::CDataGenICam*>(func().GetData(first.GetRequestNr()));
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(pData->m_width, 64);
    EXPECT_EQ(pData->m_imageRequestTimeout_ms, 321);
    // The flush clears the dirty mask. A second snapshot of the same values must then leave both
    // bits clear, which proves that values are compared and not marked on sight.
    first.FlushRequestInfo();
    func().SnapshotRequestSetting(first);
    // 0x24 covers two bits: the steps below show 0x20 set by a changed gain and 0x4 by a changed
    // exposure time.
    EXPECT_EQ(first.GetInfoDirtyMask() & 0x24u, 0u);

    writeDouble(feature("Gain"), 3.5);
    func().SnapshotRequestSetting(first);
    EXPECT_EQ(first.GetInfoDirtyMask() & 0x24u, 0x20u);
    // Clears the gain's 0x20, which would otherwise still be in the mask when the exposure time is
    // checked.
    first.FlushRequestInfo();
    writeDouble(feature("ExposureTime"), 1500.75);
    func().SnapshotRequestSetting(first);
    EXPECT_EQ(first.GetInfoDirtyMask() & 0x24u, 0x4u);
    // The fraction is cut, not rounded: 1500.75 becomes 1500.
    EXPECT_EQ(pData->m_exposeTime_us, 1500);
    EXPECT_DOUBLE_EQ(pData->m_gain, 3.5);
}

TEST_F(GenICamFuncAcquisitionTest, LockedRequestTakesTheSnapshotWithTheLastGainAndExposure)
{
    build({}, 0);
    func().CreateFeatureLists(func().GetCameraList());
    // The lock takes the snapshot with a width of 64. The 640 written to the register afterwards
    // must not reach the request.
    func().SetTLParamsLocked(true);
    setRegister32(kWidthAddress, 640);
    func().GetGenICamAdapter()->InvalidateNodes();
    // Gain and exposure time may still change under the lock. These writes have to update the
    // snapshot by themselves, since a locked request does not read the camera; 250.9 is stored as
    // 250.
    writeDouble(feature("Gain"), 6.0);
    writeDouble(feature("ExposureTime"), 250.9);
    // Taken after the feature writes, so that port reads they cause are not charged to the
    // request.
    const size_t readsBefore = client().callCount("GCReadPort");
    ProcHeadGenTLConsumer& head = makeHead();
    func().SnapshotRequestSetting(head);
    auto* pData = dynamic_cast<CGenICamFunc::CDataGenICam*>(func().GetData(head.GetRequestNr()));
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(pData->m_width, 64);
    EXPECT_DOUBLE_EQ(pData->m_gain, 6.0);
    EXPECT_EQ(func().GetLayoutSnapshot().m_exposeTime_us, 250);
    // An equal count proves that the whole request was filled from memory.
    EXPECT_EQ(client().callCount("GCReadPort"), readsBefore);
    EXPECT_EQ(head.GetInfoDirtyMask() & 0x24u, 0x24u);
}

TEST_F(GenICamFuncAcquisitionTest, ConcurrentRequestsShareTheHashTableSafely)
{
    build({}, 0);
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    // Holds the threads back until they have been created, so that their rounds overlap.
    std::atomic<bool> go{false};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            while (!go.load())
                std::this_thread::yield();
            for (int i = 0; i < kRounds; ++i) {
                // One thread keeps emptying the table while the others translate formats. The
                // clear takes the acquisition lock, and an update that finds the entry gone has to
                // add it again to get its result.
                if (t == 0) {
                    const std::lock_guard<CCriticalSection> lock(func().GetAcquisitionLock());
                    func().GetPixelFormatHashTable().clear();
                }
                CGenICamFunc::CDataGenICam data;
                func().UpdateImageFormatInfo(data);
                if (data.m_pixelFormat == ibpfMono8)
                    ++good;
            }
        });
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    // 4 threads with 200 rounds give 800 results, and a single wrong format makes the number fall
    // short.
    EXPECT_EQ(good.load(), kThreads * kRounds);
}

// ---- Idle stop ----

TEST_F(GenICamFuncAcquisitionTest, IdleAtTheLimitStopsAStartedAcquisitionOnce)
{
    build();
    func().GetAcquisitionRun().MarkStarted();
    const size_t before = writeCount(kAcquisitionStopAddress);
    // Exactly the limit, which already counts as idle for too long. The variable is passed by
    // reference and comes back as 0.
    uint32_t idle = func().GetAcquisitionIdleTimeMax_ms();
    func().CheckAcquisitionIdleTime(idle);
    EXPECT_EQ(idle, 0u);
    EXPECT_EQ(writeCount(kAcquisitionStopAddress), before + 1);
    EXPECT_FALSE(func().GetAcquisitionRun().IsStarted());
    // The acquisition is now marked stopped, so a second idle period resets the time again but
    // writes no further stop.
    idle = func().GetAcquisitionIdleTimeMax_ms();
    func().CheckAcquisitionIdleTime(idle);
    EXPECT_EQ(idle, 0u);
    EXPECT_EQ(writeCount(kAcquisitionStopAddress), before + 1);
}

// A request is queued and its start decided under the acquisition lock. Before, the idle stop let the lock go
// between its check and the stop: a request queued then saw the acquisition still started, started nothing, and
// its buffer waited in the stopped stream for ever.
TEST_F(GenICamFuncAcquisitionTest, IdleStopKeepsRequestsOutUntilTheAcquisitionIsMarkedStopped)
{
    build();
    func().GetAcquisitionRun().MarkStarted();
    // The stop ends with the unlock of the transport-layer parameters, a slow port write here.
    setRegister32(kTLParamsLockedAddress, 1);
    func().GetGenICamAdapter()->InvalidateNodes();
    const size_t streamStops = client().callCount("DSStopAcquisition");
    // Stretches the final port write, so the main thread can try for the lock while the stop is
    // still under way.
    client().setDelay("GCWritePort", 300);
    std::thread stopper([&] {
        uint32_t idle = func().GetAcquisitionIdleTimeMax_ms();
        func().CheckAcquisitionIdleTime(idle);
    });
    // The stream is being stopped: a request's decision comes now.
    while (client().callCount("DSStopAcquisition") == streamStops)
        std::this_thread::yield();
    // Starts as true, the wrong answer, so the expected false has to come from the read under the
    // lock.
    bool startedSeenByARequest = true;
    {
        // Blocks here until the idle stop gives the lock back. If it were released between
        // stopping the stream and marking the acquisition stopped, this read would still see it as
        // started.
        const std::lock_guard<CCriticalSection> lock(func().GetAcquisitionLock());
        startedSeenByARequest = func().GetAcquisitionRun().IsStarted();
    }
    stopper.join();
    client().setDelay("GCWritePort", 0);
    EXPECT_FALSE(startedSeenByARequest);
    EXPECT_FALSE(func().GetAcquisitionRun().IsStarted());
}

TEST_F(GenICamFuncAcquisitionTest, IdleStopWithAWritableSourceSelectorStopsOnlyThatStream)
{
    CameraOptions options;
    options.sourceSelector = true;
    build(options);
    // The selector picks one source, and just one more DSStopAcquisition is expected for it.
    setRegister32(kSourceSelectorRegAddress, 1);
    func().GetGenICamAdapter()->InvalidateNodes();
    func().GetAcquisitionRun().MarkStarted();
    const size_t stops = client().callCount("DSStopAcquisition");
    // Well past the limit, which is 150 by the case table below: one less gives 149. A time that
    // overshoots must trigger the stop just as an exact hit does.
    uint32_t idle = 1000;
    func().CheckAcquisitionIdleTime(idle);
    EXPECT_EQ(idle, 0u);
    EXPECT_EQ(client().callCount("DSStopAcquisition"), stops + 1);
}

// belowLimit is taken off the idle limit, so 0 means the limit is reached. idleAfter is the time
// expected back from the check.
struct IdleCase
{
    const char* name;
    int32_t belowLimit;
    bool userControlled;
    bool bufferInUse;
    uint32_t idleAfter;
};

class IdleWithoutStop : public GenICamFuncAcquisitionTest, public ::testing::WithParamInterface<IdleCase>
{
};

TEST_P(IdleWithoutStop, LeavesTheAcquisitionRunning)
{
    build();
    func().GetAcquisitionRun().MarkStarted();
    func().GetAcquisitionRun().SetUserControlled(GetParam().userControlled);
    // The buffer is on stream 1, so a check that looked at stream 0 alone would miss it and stop
    // the acquisition.
    if (GetParam().bufferInUse)
        setStreamInfo(1, STREAM_INFO_NUM_QUEUED, ScriptedValue::uint64(1));
    const size_t before = writeCount(kAcquisitionStopAddress);
    uint32_t idle = func().GetAcquisitionIdleTimeMax_ms() - GetParam().belowLimit;
    func().CheckAcquisitionIdleTime(idle);
    EXPECT_EQ(idle, GetParam().idleAfter);
    EXPECT_EQ(writeCount(kAcquisitionStopAddress), before);
    EXPECT_TRUE(func().GetAcquisitionRun().IsStarted());
}

// Below the limit the time is left as it was, 149. When the limit is reached but user control or a
// queued buffer forbids the stop, the time restarts from 0 while the acquisition runs on.
INSTANTIATE_TEST_SUITE_P(Cases, IdleWithoutStop,
                         ::testing::Values(IdleCase{"BelowTheLimit", 1, false, false, 149},
                                           IdleCase{"UserControlled", 0, true, false, 0},
                                           IdleCase{"BufferInUse", 0, false, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Requests ----

// The results the requests went back to the driver with, oldest first.
std::vector<int32_t> postedResults(CDriver& driver)
{
    std::vector<int32_t> results;
    CRQItem item;
    // A time-out of 0 takes what is there without waiting. The queue is drained: entries of other
    // kinds are dropped, and a second call sees just what came in since.
    while (driver.GetControlQueue().pop(0, &item) == CRQItemQueue::kPopTaken)
        if (item.function == CRQItem::qfRequestProcessed)
            results.push_back(static_cast<int32_t>(item.p1));
    return results;
}

TEST_F(GenICamFuncAcquisitionTest, ExecuteQueuesTheRequestWithTheLayoutsSettingAndCountsItOut)
{
    build({}, 1);
    func().CreateFeatureLists(func().GetCameraList());
    ProcHeadGenTLConsumer& request = makeHead();
    writeInt32(timeoutOf(request), 321);
    // The setting is copied into the request's data before Prepare; the time-out of 321 checked at
    // the end comes from this copy.
    func().SnapshotRequestSetting(request);
    func().Prepare(request);
    // Prepare counts the request as pending and Execute takes it out again once it is queued,
    // which is what hooks wait for.
    ASSERT_EQ(func().GetPendingRequests().GetCount(), 1u);
    client().setCallLogging(true);
    EXPECT_EQ(func().Execute(request), 0);
    EXPECT_NE(request.m_hBuf, nullptr);
    // An empty list means that the request is still with the producer and has not gone back to the
    // driver.
    EXPECT_EQ(postedResults(*m_pDriver), std::vector<int32_t>{});
    EXPECT_EQ(func().GetPendingRequests().GetCount(), 0u);
    auto* pData = dynamic_cast<CGenICamFunc::CDataGenICam*>(func().GetData(request.GetRequestNr()));
    ASSERT_NE(pData, nullptr);
    // The current layout is the one inside the request's own data, so it must not be used beyond
    // the life of that data.
    EXPECT_EQ(request.GetCurrentLayout(), &pData->CaptureLayout());
    // The engine queues with the time-out the layout copied from the request's setting.
    EXPECT_EQ(pData->m_imageRequestTimeout_ms, 321);
    // Either queue function may serve the request; the sum allows for both but insists on one call
    // in total.
    EXPECT_EQ(client().callCount("DSQueueBuffer") + client().callCount("TLIZV_DSQueueBufferEx"), 1u);
}

TEST_F(GenICamFuncAcquisitionTest, ExecuteWithoutStreamsGivesNotSupportedAndTheCountBack)
{
    build({}, 0);
    ProcHeadGenTLConsumer& request = makeHead();
    func().Prepare(request);
    EXPECT_EQ(func().Execute(request), 0);
    // Execute still returns 0, and the failure travels as the request's result through the control
    // queue. As a signed 32-bit number it is -2147483641, hence the cast.
    EXPECT_EQ(postedResults(*m_pDriver), std::vector<int32_t>{static_cast<int32_t>(0x80000007u)});
    // The failure path must give the count back as well, or later hooks would wait for a request
    // that is not going to be queued.
    EXPECT_EQ(func().GetPendingRequests().GetCount(), 0u);
}

// With a stream present the thread already runs after build, before a request has been made.
TEST_F(GenICamFuncAcquisitionTest, PostProcessingThreadRunsFromConstructionWithStreams)
{
    build({}, 1);
    EXPECT_TRUE(func().GetPostProcessingThread().isRunning());
}

} // namespace
} // namespace zv::test
