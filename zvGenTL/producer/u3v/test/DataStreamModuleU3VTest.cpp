/*
 * Drives the USB3 Vision data stream against a fake USB library, from the choice of transfer sizes
 * to the delivery of filled buffers. A typical test adds a fake camera, opens the device, creates
 * stream 0, queues buffers and starts the acquisition. It then hands the fake a block as chunks of
 * leader, payload and trailer, and waits for the stream's own threads to return a buffer. That
 * buffer stays with the test until it is queued again. Results are judged by buffer flags, camera
 * registers, log lines and the fake's count of transfers in flight, so tests that depend on a
 * thread's progress poll before they check. The last tests leave out the camera and feed leader
 * and trailer bytes straight to the packet parser.
 */
#include "u3v/DataStreamModuleU3V_libusbx.h"
#include "u3v/GenTLBufferU3V_libusbx.h"
#include "u3v/u3vStreamPackets.h"
#include "u3vDeviceTestSupport.h"
#include "u3vStreamFrames.h"
#include "u3vStreamFuzzEntry.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/Exceptions.h"
#include "gentlcommon/GenTL.h"
#include "gentlcommon/GenTLExtensions.h"
#include "praxen/IAbstractPort.h"
#include "praxen/gentlFrame.h"

using namespace u3vtest;
using zv::DataStreamModuleU3V_libusbx;
using zv::GenTLBuffer;
using zv::GenTLBufferU3V;
using zv::GenTLBufferU3V_libusbx;

namespace {

// Together with kHeight this gives the 307200 bytes that the default stream setup reports as its
// payload size.
constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 480;
// The first factor is widened before the product, so the multiplication runs in 64 bits. 640 * 480
// gives 307200, a multiple of 1024, so a frame needs three transfers: leader, one payload transfer
// and trailer. Several tests count on that three.
constexpr uint64_t kFrameBytes = uint64_t{kWidth} * kHeight;
// An upper bound in milliseconds, not a delay: a wait ends as soon as its buffer or condition is
// there, so a long bound costs time only when a test fails.
constexpr uint64_t kWaitMs = 5000;

// Fills the payload with bytes that depend on their position, so a comparison finds data that was
// copied to the wrong place. i * 13 repeats after 256 bytes, and i >> 9 adds one more per 512
// bytes, so the whole pattern repeats only after 131072 bytes. With seed 1, byte 0 is 1, byte 1 is
// 14 and byte 512 is 2. The result is shared and const because chunk sources keep using it after
// the caller has returned.
std::shared_ptr<const std::vector<uint8_t>> patternPayload(size_t size, uint8_t seed)
{
    auto pBytes = std::make_shared<std::vector<uint8_t>>(size);
    for (size_t i = 0; i < size; ++i) {
        (*pBytes)[i] = static_cast<uint8_t>(seed + i * 13 + (i >> 9));
    }
    return pBytes;
}

// Names of the threads of this process.
std::vector<std::string> threadNames()
{
    std::vector<std::string> names;
    // Linux lists the threads of the process as directories here, each with its name in the file
    // comm.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        // A thread can end between the listing and the opening of its file. The read then fails
        // and an empty name is added, which matches no name that a test asks for.
        std::string name;
        std::getline(comm, name);
        names.push_back(name);
    }
    return names;
}

// The code of the exception body throws; 0 when it throws none.
int32_t streamErrorOf(const std::function<void()>& body, std::string* pText = nullptr)
{
    // Only zv::Ezv is turned into a code. Another exception passes through and fails the test, and
    // pText keeps its old content when nothing is thrown.
    try {
        body();
        return 0;
    } catch (const zv::Ezv& e) {
        if (pText != nullptr) {
            *pText = e.getErrorString();
        }
        return e.getErrorCode();
    }
}

// Takes one snapshot and looks for the exact name. A thread that is just starting or ending may be
// seen or not, so checks for the end of a thread go through isThreadGone.
bool hasThread(const std::string& name)
{
    const std::vector<std::string> names = threadNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

// The camera with its streaming endpoint, opened for control, and its stream 0.
class DataStreamModuleU3VTest : public U3VDeviceTest
{
protected:
    // Brings up the camera in the order the stream depends on: endpoint and stream registers are
    // in place before the device opens, because creating the stream already uses them. The
    // configuration word tests, for example, find their register written without any start. The
    // returned stream belongs to the device.
    DataStreamModuleU3V_libusbx& openStream(const StreamInterfaceSetup& setup = {},
                                           const zv::USBDeviceRecord& record = cameraRecord())
    {
        const size_t index = addCamera();
        fakeusb::addStreamEndpoint(index, kStreamEndpoint);
        // The setup goes to the camera's registers rather than to the stream, so the stream has to
        // read it back the way it would from hardware.
        writeStreamInterface(index, setup);
        TestDevice& device = createDevice(record);
        EXPECT_EQ(device.Open(DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
        // CreateStream returns a more general type. The cast gives access to the libusbx members
        // and yields null if another kind of stream was created.
        m_pStream = dynamic_cast<DataStreamModuleU3V_libusbx*>(device.CreateStream(0));
        // EXPECT is used because the ASSERT macros need a function that returns void.
        EXPECT_NE(m_pStream, nullptr);
        return *m_pStream;
    }

    // Announces and queues count buffers and returns them in that order. It works on m_pStream, so
    // openStream has to run first. Called before StartAcquisition, it puts the buffers on the
    // input side, where they wait for the start.
    std::vector<GenTLBuffer*> queueBuffers(size_t count, size_t size = kFrameBytes)
    {
        std::vector<GenTLBuffer*> buffers;
        for (size_t i = 0; i < count; ++i) {
            buffers.push_back(m_pStream->AnnounceBuffer(nullptr, size, nullptr));
            m_pStream->QueueBufferByHandle(buffers.back());
        }
        return buffers;
    }

    // Takes the next buffer from the output side, or returns null when none came in time. The
    // return value of WaitForNewBuffer is not needed, since pBuffer then keeps its initial null. A
    // timeout of 0 only looks at what has already been delivered.
    GenTLBuffer* waitBuffer(uint64_t timeoutMs = kWaitMs)
    {
        GenTLBuffer* pBuffer = nullptr;
        m_pStream->WaitForNewBuffer(timeoutMs, &pBuffer, true);
        return pBuffer;
    }

    // Queues one image block on camera 0. Leader and trailer are taken by value, so a test can
    // reuse its fields, but block ID, width, height, payload size and the trailer's height are
    // overwritten here. Fields such as magic, size, status and timestamp stay as the test set
    // them.
    static void queueImage(uint64_t blockID, const std::shared_ptr<const std::vector<uint8_t>>& payload,
                           LeaderFields leader = {}, TrailerFields trailer = {})
    {
        leader.blockID = blockID;
        leader.width = kWidth;
        leader.height = kHeight;
        // A trailer block ID of 1 counts as not set and follows the leader; another value is kept.
        // queueImage(3, ...) with trailer ID 9 therefore sends leader 3 and trailer 9, which is
        // how the mismatch test makes its block.
        trailer.blockID = trailer.blockID == 1 ? blockID : trailer.blockID;
        // A block without payload is allowed and announces 0 valid bytes.
        trailer.validPayloadSize = payload ? payload->size() : 0;
        trailer.sizeY = kHeight;
        fakeusb::queueStreamChunks(0, kStreamEndpoint, imageBlock(leader, payload, trailer));
    }

    // The camera streams image blocks of payload numbered from 1, up to lastID.
    static void streamImages(const std::shared_ptr<const std::vector<uint8_t>>& payload,
                             uint64_t lastID = std::numeric_limits<uint64_t>::max())
    {
        // The counter lives on the heap because the source outlives this function, and copies of
        // the lambda have to go on from the same number instead of each starting at 1.
        auto pNextID = std::make_shared<uint64_t>(1);
        fakeusb::setStreamSource(0, kStreamEndpoint,
                                 [payload, pNextID, lastID](std::vector<fakeusb::StreamChunk>& chunks) {
                                     // Returning false tells the fake that no block follows, and
                                     // chunks is left untouched. With the default lastID the
                                     // source is endless for practical purposes.
                                     if (*pNextID > lastID) {
                                         return false;
                                     }
                                     LeaderFields leader;
                                     leader.blockID = *pNextID;
                                     TrailerFields trailer;
                                     trailer.blockID = *pNextID;
                                     trailer.validPayloadSize = payload->size();
                                     ++*pNextID;
                                     chunks = imageBlock(leader, payload, trailer);
                                     return true;
                                 });
    }

    // Polls until condition holds or the bound passes.
    template <typename Condition> static bool eventually(Condition condition, uint64_t timeoutMs = kWaitMs)
    {
        // The steady clock is used so that a change of the system time neither cuts the wait short
        // nor stretches it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // The condition is tested before the clock, so it is evaluated at least once, and a
        // condition that turns true during the last sleep still counts.
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // A joined thread leaves /proc a moment after the join returns.
    static bool isThreadGone(const std::string& name)
    {
        return eventually([&] { return !hasThread(name); });
    }

    // Set by openStream and not owned. Closing the stream or the device ends its life, so tests
    // that do this set it back to null.
    DataStreamModuleU3V_libusbx* m_pStream = nullptr;
};

// Sizes that the device's SIRM values give, read back from the fake's SIRM.
struct SizingCase
{
    // Becomes the last part of the test's name, so it has to be unique within the suite and made
    // of letters and digits.
    const char* name;
    // Goes into the device record and limits the size of one bulk transfer: 2 MiB for index 2, 15
    // MiB for index 3.
    uint32_t speedIndex;
    // The top byte is the exponent of the transfer alignment: 12u << 24 asks for 4096 bytes. With
    // 0 the sizes in these cases are still multiples of 1024.
    uint32_t siInfo;
    uint64_t payloadSize;
    // The size the camera asks for. The host answers with maximumLeaderSize, the same value
    // rounded up to the alignment: 52 becomes 1024, and 5000 becomes 8192 with an alignment of
    // 4096.
    uint32_t leaderSize;
    uint32_t trailerSize;
    // Size of the equal payload transfers, and below it their number. The first final transfer
    // takes the aligned rest, and the second takes the unaligned tail, rounded up to the
    // alignment.
    uint32_t payloadTransferSize;
    uint32_t payloadTransferCount;
    uint32_t finalTransfer1Size;
    uint32_t finalTransfer2Size;
    uint32_t maximumLeaderSize;
    uint32_t maximumTrailerSize;
    // Leader and trailer, plus the equal payload transfers, plus one for each final transfer whose
    // size is not 0.
    uint64_t transfersPerBuffer;
};

class DataStreamModuleU3VSizing : public DataStreamModuleU3VTest, public ::testing::WithParamInterface<SizingCase>
{
};

// Starts the stream without a single queued buffer: the sizes are derived from the camera's
// registers alone and written at the start, whether or not a buffer is waiting.
TEST_P(DataStreamModuleU3VSizing, WritesTransferSizesAtStart)
{
    const SizingCase& c = GetParam();
    zv::USBDeviceRecord record = cameraRecord();
    record.speedIndex = c.speedIndex;
    StreamInterfaceSetup setup;
    setup.siInfo = c.siInfo;
    setup.payloadSize = c.payloadSize;
    setup.leaderSize = c.leaderSize;
    setup.trailerSize = c.trailerSize;
    DataStreamModuleU3V_libusbx& stream = openStream(setup, record);
    // The largest 64-bit value means no limit on the number of frames, the same as GENTL_INFINITE
    // in the tests of the exported functions.
    stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
    EXPECT_TRUE(stream.IsRunning());
    EXPECT_EQ(streamRegister(0, 0x1C), c.payloadTransferSize);
    EXPECT_EQ(streamRegister(0, 0x20), c.payloadTransferCount);
    EXPECT_EQ(streamRegister(0, 0x24), c.finalTransfer1Size);
    EXPECT_EQ(streamRegister(0, 0x28), c.finalTransfer2Size);
    EXPECT_EQ(streamRegister(0, 0x18), c.maximumLeaderSize);
    EXPECT_EQ(streamRegister(0, 0x2C), c.maximumTrailerSize);
    EXPECT_EQ(stream.GetTransferLayout().transfersPerBuffer, c.transfersPerBuffer);
    // Bit 0 of this register switches the camera's streaming on. It has to be set while the stream
    // runs and cleared by the stop.
    EXPECT_EQ(streamRegister(0, 0x04) & 1, 1u);
    stream.StopAcquisition(ACQ_STOP_FLAGS_DEFAULT);
    EXPECT_EQ(streamRegister(0, 0x04) & 1, 0u);
}

// 15 * 1024 * 1024 = 15728640, the largest single transfer at speed index 3.
constexpr uint32_t k15MB = 0xF00000;
// 1000000 bytes hold 976 units of 1024, which is 999424; the remaining 576 need a second final
// transfer of 1024. 40 MiB give two transfers of 15 MiB and an aligned rest of 10 MiB in the first
// final transfer, so 5 transfers with leader and trailer. With an alignment of 4096, 10000 bytes
// split into 8192 and a tail of 1808, which is rounded up to 4096. Without payload only leader and
// trailer remain.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataStreamModuleU3VSizing,
    ::testing::Values(SizingCase{"UnalignedPayloadAtHighSpeed", 2, 0, 1000000, 52, 32, 999424, 1, 0, 1024, 1024, 1024, 4},
                      SizingCase{"FortyMBInFifteenMBTransfers", 3, 0, 40 * 1024 * 1024, 52, 32, k15MB, 2,
                                 10 * 1024 * 1024, 0, 1024, 1024, 5},
                      SizingCase{"NoPayload", 3, 0, 0, 52, 32, 0, 0, 0, 0, 1024, 1024, 2},
                      SizingCase{"AlignedPayload", 3, 0, 1024 * 300, 52, 32, 1024 * 300, 1, 0, 0, 1024, 1024, 3},
                      SizingCase{"AlignmentAboveThePacketSize", 3, 12u << 24, 10000, 5000, 32, 8192, 1, 0, 4096, 8192,
                                 4096, 4},
                      SizingCase{"AlignmentExponentOfTwenty", 3, 20u << 24, 3 << 20, 52, 32, 3 << 20, 1, 0, 0, 1 << 20,
                                 1 << 20, 3}),
    [](const ::testing::TestParamInfo<SizingCase>& info) { return std::string(info.param.name); });

// A speed index, the transfer limit that follows from it, and a piece of the log line that reports
// the limit.
struct BulkTransferSizeCase
{
    const char* name;
    uint32_t speedIndex;
    uint32_t size;
    // May be any part of the line. The first case spells out the whole sentence, the others the
    // part that depends on the size.
    const char* line;
};

class DataStreamModuleU3VSpeed : public DataStreamModuleU3VTest,
                                 public ::testing::WithParamInterface<BulkTransferSizeCase>
{
};

// Nothing is started here: the limit is chosen, logged and readable as soon as the stream has been
// created.
TEST_P(DataStreamModuleU3VSpeed, ChoosesTheBulkTransferSize)
{
    zv::USBDeviceRecord record = cameraRecord();
    record.speedIndex = GetParam().speedIndex;
    EXPECT_EQ(openStream({}, record).GetMaxBulkTransferSize(), GetParam().size);
    // Counted apart from the text of the case, so that a second report with a different size would
    // be noticed too.
    EXPECT_EQ(linesWith(std::string("SetMaxBulkTransferSize(") ), 1u);
    EXPECT_EQ(linesWith(GetParam().line), 1u);
}

// 0x200000 is 2 MiB and 0xF00000 is 15 MiB. Index 6 stands for a speed the stream does not know,
// and it gets the same limit as the SuperSpeed entries.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataStreamModuleU3VSpeed,
    ::testing::Values(
        BulkTransferSizeCase{
            "HighSpeed", 2, 0x200000,
            "Maximum bulk transfer size used for device 'VID2BAD_PID0042_S1234' on stream channel 0: 2 "
            "MB(0x00200000 bytes)."},
        BulkTransferSizeCase{"SuperSpeed", 3, 0xF00000, "on stream channel 0: 15 MB(0x00f00000 bytes)."},
        BulkTransferSizeCase{"SuperSpeedPlus", 5, 0xF00000, "15 MB(0x00f00000 bytes)."},
        BulkTransferSizeCase{"UnknownSpeed", 6, 0xF00000, "15 MB(0x00f00000 bytes)."}),
    [](const ::testing::TestParamInfo<BulkTransferSizeCase>& info) { return std::string(info.param.name); });

// Inputs that decide the configuration word, and the value that the camera's register has to hold
// afterwards.
struct ConfigurationWordCase
{
    const char* name;
    // The version as a decimal string with the major number in the upper 16 bits: 65538 is
    // 0x10002, version 1.2, and 65536 is 0x10000, version 1.0.
    const char* u3vVersion;
    uint32_t siInfo;
    uint32_t capability;
    uint32_t configuration;
};

class DataStreamModuleU3VConfigurationWord : public DataStreamModuleU3VTest,
                                             public ::testing::WithParamInterface<ConfigurationWordCase>
{
};

// The register is read without a start, so the word has to be written while the device is opened
// or the stream is created.
TEST_P(DataStreamModuleU3VConfigurationWord, IsWrittenForVersion12Devices)
{
    zv::USBDeviceRecord record = cameraRecord();
    record.strings[zv::usU3VVersion] = GetParam().u3vVersion;
    StreamInterfaceSetup setup;
    setup.siInfo = GetParam().siInfo;
    setup.capability = GetParam().capability;
    openStream(setup, record);
    EXPECT_EQ(streamRegister(0, 0x34), GetParam().configuration);
}

// The word is written only for a version 1.2 device with bit 0 of siInfo set; otherwise the
// register stays 0. Capability bit 1 then selects the value 2, and without that bit the value is
// 1. The last two cases keep capability 2 and take away one precondition each.
INSTANTIATE_TEST_SUITE_P(Cases, DataStreamModuleU3VConfigurationWord,
                         ::testing::Values(ConfigurationWordCase{"CapabilityBit1", "65538", 1, 2, 2},
                                           ConfigurationWordCase{"WithoutCapabilityBit1", "65538", 1, 1, 1},
                                           ConfigurationWordCase{"WithoutSIInfoBit0", "65538", 0, 2, 0},
                                           ConfigurationWordCase{"Version10", "65536", 1, 2, 0}),
                         [](const ::testing::TestParamInfo<ConfigurationWordCase>& info) {
                             return std::string(info.param.name);
                         });

// Checks the whole path of a good frame: flags, sizes, format, the leader's fields and the bytes
// themselves. Ten blocks run through four buffers, so buffers are used again and must not show
// anything left from an earlier block.
TEST_F(DataStreamModuleU3VTest, DeliversCompleteMono8Frames)
{
    DataStreamModuleU3V_libusbx& stream = openStream();
    EXPECT_EQ(stream.GetDriverTechnology(), "libusbx Kernel Streaming");
    queueBuffers(4);
    stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
    for (uint64_t id = 1; id <= 10; ++id) {
        // The seed changes with the block, so a buffer that still held an older frame would fail
        // the comparison.
        const auto payload = patternPayload(kFrameBytes, static_cast<uint8_t>(id));
        LeaderFields leader;
        // The timestamp differs per block, and the offsets and padding differ from each other, so
        // swapped or stale fields show up.
        leader.timestamp = 1000 * id;
        leader.offsetX = 8;
        leader.offsetY = 4;
        leader.paddingX = 2;
        queueImage(id, payload, leader);
        GenTLBuffer* const pBuffer = waitBuffer();
        ASSERT_NE(pBuffer, nullptr) << "block " << id;
        const uint32_t flags = pBuffer->GetFlags();
        EXPECT_EQ(flags & (zv::bsIncomplete | zv::bsCorrupt), 0u) << std::hex << flags;
        EXPECT_NE(flags & zv::bsNewData, 0u);
        EXPECT_NE(flags & zv::bsImagePresent, 0u);
        // A buffer must no longer count as acquiring once the consumer holds it.
        EXPECT_EQ(flags & zv::bsAcquiring, 0u);
        EXPECT_EQ(pBuffer->GetSizeFilled(), kFrameBytes);
        // The transferred bytes include the packets around the payload: 307200 + 52 for the leader
        // + 32 for the trailer = 307284. The filled size above leaves them out.
        EXPECT_EQ(pBuffer->GetTransferredByteCount(), kFrameBytes + 84);
        EXPECT_EQ(pBuffer->GetPixelFormat(), kMono8);
        EXPECT_EQ(pBuffer->GetPayloadType(), static_cast<uint32_t>(PAYLOAD_TYPE_IMAGE));
        EXPECT_EQ(pBuffer->GetPixelFormatNamespace(), static_cast<uint64_t>(PIXELFORMAT_NAMESPACE_PFNC_32BIT));
        const GenTLBuffer::DeliveryState& delivery = pBuffer->Delivery();
        EXPECT_EQ(delivery.width, kWidth);
        EXPECT_EQ(delivery.height, kHeight);
        EXPECT_EQ(delivery.xOffset, 8u);
        EXPECT_EQ(delivery.yOffset, 4u);
        EXPECT_EQ(delivery.xPadding, 2u);
        EXPECT_EQ(delivery.timestamp, 1000 * id);
        EXPECT_EQ(delivery.frameID, id);
        EXPECT_EQ(std::memcmp(pBuffer->GetPayload(), payload->data(), kFrameBytes), 0);
        // Without this the four buffers would be used up after the fourth block and the fifth wait
        // would run into its timeout.
        stream.QueueBufferByHandle(pBuffer);
    }
    EXPECT_EQ(stream.GetLostFrameCount(), 0u);
    stream.StopAcquisition(ACQ_STOP_FLAGS_DEFAULT);
    // The stop has to collect the transfers that still waited for blocks, not just ask for their
    // cancellation.
    EXPECT_EQ(fakeusb::streamCounters().inFlight, 0u);
}

// Two threads wait on and requeue to the same stream at once. Each frame must come out exactly
// once, whichever thread gets it.
TEST_F(DataStreamModuleU3VTest, TwoConsumersRequeueingTogetherLoseNoFrame)
{
    constexpr uint64_t kFrames = 40;
    DataStreamModuleU3V_libusbx& stream = openStream();
    const auto payload = patternPayload(kFrameBytes, 3);
    // The source ends after frame 40, so the consumers do not have to outrun an endless camera.
    streamImages(payload, kFrames);
    queueBuffers(4);
    stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
    std::atomic<uint64_t> complete{0};
    // One list per consumer, so the threads never write to the same vector and no lock is needed.
    // Only the number of complete frames is shared, and it is atomic.
    std::vector<std::vector<uint64_t>> seen(2);
    auto consume = [&](size_t index) {
        while (complete.load() < kFrames) {
            GenTLBuffer* pBuffer = nullptr;
            // Both threads may pass the loop condition when a single frame is left. The one that
            // gets none leaves after 300 ms, and a lost frame ends the test with a failed
            // comparison instead of a hang.
            if (stream.WaitForNewBuffer(300, &pBuffer, true) != 1) {
                return;
            }
            // A damaged frame is not counted, but its buffer still goes back to the stream below.
            if ((pBuffer->GetFlags() & (zv::bsIncomplete | zv::bsCorrupt)) == 0) {
                seen[index].push_back(pBuffer->Delivery().frameID);
                ++complete;
            }
            stream.QueueBufferByHandle(pBuffer);
        }
    };
    std::thread first(consume, 0);
    std::thread second(consume, 1);
    first.join();
    second.join();
    std::vector<uint64_t> ids = seen[0];
    // How the frames divide between the two threads is not fixed, so the lists are joined and
    // sorted before the comparison.
    ids.insert(ids.end(), seen[1].begin(), seen[1].end());
    std::sort(ids.begin(), ids.end());
    std::vector<uint64_t> expected(kFrames);
    for (uint64_t i = 0; i < kFrames; ++i) {
        expected[i] = i + 1;
    }
    // Comparing the full lists finds a duplicate as well as a gap; a plain count of 40 could hide
    // one of each.
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(stream.GetLostFrameCount(), 0u);
    stream.StopAcquisition(ACQ_STOP_FLAGS_KILL);
    // Both consumers have requeued what they took, and this kind of stop returns the buffers held
    // by the kernel to the input side, so all four are queued.
    EXPECT_EQ(stream.GetNumQueuedBuffers(), 4u);
    EXPECT_EQ(fakeusb::streamCounters().inFlight, 0u);
}

// A stop cancels the transfers of every announced buffer while a consumer revokes and resets idle ones, started
// together: every revoke succeeds, the stop ends, and no buffer is touched once gone.
TEST_F(DataStreamModuleU3VTest, BuffersRevokedOrDiscardedWhileTheStreamStopsAreLeftAlone)
{
    // The overlap of stop and revoke depends on timing, so it is tried in several rounds on the
    // same stream.
    constexpr size_t kRounds = 6;
    constexpr size_t kIdleBuffers = 24;
    DataStreamModuleU3V_libusbx& stream = openStream();
    // These two stay queued through all rounds and give the stop real transfers to cancel. The
    // idle buffers below are announced but never queued.
    queueBuffers(2);
    // Written by one consumer thread at a time and read only after the joins, so it needs no
    // atomic type.
    size_t revoked = 0;
    for (size_t round = 0; round < kRounds; ++round) {
        std::vector<GenTLBuffer*> idle;
        for (size_t i = 0; i < kIdleBuffers; ++i) {
            idle.push_back(stream.AnnounceBuffer(nullptr, kFrameBytes, nullptr));
        }
        stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
        std::atomic<bool> isGo{false};
        std::thread consumer([&] {
            // Spinning keeps the delay after the flag changes very short, so the revokes really
            // run next to the stop. Starting the thread alone could take longer than the stop.
            while (!isGo.load()) {
            }
            for (GenTLBuffer* pBuffer : idle) {
                pBuffer->Reset();
                stream.RevokeBuffer(pBuffer, nullptr, nullptr);
                // Follows the revoke, so only revokes that returned are counted.
                ++revoked;
            }
        });
        isGo = true;
        stream.StopAcquisition(ACQ_STOP_FLAGS_KILL);
        // The thread works on idle and isGo by reference, and both end with this round.
        consumer.join();
        EXPECT_FALSE(stream.IsRunning());
    }
    // 6 rounds of 24 buffers give 144 revokes.
    EXPECT_EQ(revoked, kRounds * kIdleBuffers);
    EXPECT_EQ(stream.GetNumAnnounced(), 2u);
    // The kill stop returns the two buffers to the input side, which is also why each round can
    // start again without queueing them.
    EXPECT_EQ(stream.GetNumQueuedBuffers(), 2u);
    EXPECT_EQ(fakeusb::streamCounters().inFlight, 0u);
}

// Asks the stream object directly for the two payload size commands, and checks the exceptions
// that the exported functions turn into error codes.
TEST_F(DataStreamModuleU3VTest, AnswersPayloadSizeInformation)
{
    DataStreamModuleU3V_libusbx& stream = openStream();
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    size_t payloadSize = 0;
    // Carries the room in the buffer into the call and the size of the answer out of it, so it is
    // set again before each call that depends on it.
    size_t size = sizeof(payloadSize);
    stream.GetInfoEntry(STREAM_INFO_PAYLOAD_SIZE, &type, &payloadSize, &size);
    EXPECT_EQ(payloadSize, kFrameBytes);
    EXPECT_EQ(type, INFO_DATATYPE_SIZET);
    uint8_t defines = 0;
    size = 1;
    stream.GetInfoEntry(STREAM_INFO_DEFINES_PAYLOADSIZE, &type, &defines, &size);
    EXPECT_EQ(defines, 1);
    EXPECT_EQ(type, INFO_DATATYPE_BOOL8);
    size = 0;
    // Without a buffer, a size of 0 is a question for the needed size and not an error.
    stream.GetInfo(STREAM_INFO_DEFINES_PAYLOADSIZE, nullptr, &size);
    EXPECT_EQ(size, 1u);
    size = 0;
    std::string text;
    // The same size of 0 together with a real buffer is an error, because the one byte of the
    // answer does not fit.
    EXPECT_EQ(
        streamErrorOf([&] { stream.GetInfoEntry(STREAM_INFO_DEFINES_PAYLOADSIZE, &type, &defines, &size); }, &text),
        GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(text, "Buffer too small. Got 0 while 1 where needed");
    // The payload size is answered as a size_t, 8 bytes on a 64-bit platform, so 4 bytes are too
    // few.
    size = 4;
    EXPECT_EQ(streamErrorOf([&] { stream.GetInfoEntry(STREAM_INFO_PAYLOAD_SIZE, &type, &payloadSize, &size); }, &text),
              GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(text, "Buffer too small. Got 4 while 8 where needed");
}

// The stream reached as a consumer reaches it: through the producer's exported functions.
class DataStreamModuleU3VFunctions : public DataStreamModuleU3VTest
{
protected:
    // The base comes first because it prepares the fixture; the library is opened on top of it.
    // The ASSERT is fatal, so the test body does not run when the library cannot be initialized.
    void SetUp() override
    {
        DataStreamModuleU3VTest::SetUp();
        ASSERT_EQ(GCInitLib(), GC_ERR_SUCCESS);
    }

    void TearDown() override
    {
        // The device goes first, together with its stream and threads, because the library is
        // closed next.
        m_pDevice.reset();
        EXPECT_EQ(GCCloseLib(), GC_ERR_SUCCESS);
        DataStreamModuleU3VTest::TearDown();
    }

    // Registers the setup, opens the stream as in the other tests and passes on the handle under
    // which the exported functions know it.
    DS_HANDLE openStreamHandle(const StreamInterfaceSetup& setup = {}) { return HandleOf(openStream(setup)); }

    // The handle of the next delivered buffer; null when none came within timeoutMs.
    BUFFER_HANDLE waitHandle(uint64_t timeoutMs = kWaitMs)
    {
        // Waits on the stream object itself; only the result is turned into a handle, which tests
        // compare with the one they announced.
        GenTLBuffer* const pBuffer = waitBuffer(timeoutMs);
        return pBuffer != nullptr ? HandleOf(*pBuffer) : nullptr;
    }

    using LastError = std::pair<GC_ERROR, std::string>;

    // The calling thread's last error code and text.
    static LastError lastError()
    {
        GC_ERROR code = GC_ERR_SUCCESS;
        // Zero-filled, so the text made from it is terminated even if the call writes nothing.
        char text[zv::kLastErrorTextBytes] = {};
        size_t size = sizeof(text);
        EXPECT_EQ(GCGetLastError(&code, text, &size), GC_ERR_SUCCESS);
        return {code, text};
    }

    // Lets the producer allocate the memory. The buffer is announced but not queued, so a test can
    // choose how to queue it.
    static BUFFER_HANDLE announce(DS_HANDLE hStream)
    {
        BUFFER_HANDLE hBuffer = nullptr;
        EXPECT_EQ(DSAllocAndAnnounceBuffer(hStream, kFrameBytes, nullptr, &hBuffer), GC_ERR_SUCCESS);
        return hBuffer;
    }

    // The BUFFER_INFO_FULL record of a delivered buffer.
    static std::vector<uint8_t> fullInfo(DS_HANDLE hStream, BUFFER_HANDLE hBuffer)
    {
        // Sized for the complete record, and the size that comes back has to match it, so reads at
        // fixed offsets stay within data the call has written.
        std::vector<uint8_t> record(zv::kBufferInfoFullBytes);
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        size_t size = record.size();
        EXPECT_EQ(DSGetBufferInfo(hStream, hBuffer, BUFFER_INFO_FULL, &type, record.data(), &size), GC_ERR_SUCCESS);
        EXPECT_EQ(size, record.size());
        return record;
    }

    // Copies the value out, since a byte record gives no promise about alignment. The caller has
    // to keep offset plus the size of T within the record.
    template <typename T> static T at(const std::vector<uint8_t>& record, size_t offset)
    {
        T value{};
        std::memcpy(&value, record.data() + offset, sizeof(value));
        return value;
    }

    // Offsets within the BUFFER_INFO_FULL record: a 64-bit count at 192 and a one-byte flag at 17.
    // A change in the record's layout has to be repeated here.
    static constexpr size_t kTransferredBytesOffset = 192;
    static constexpr size_t kGivenUpAfterTimeoutOffset = 17;
};

// Covers the three ways to call: with enough room, without a buffer to learn the size, and with
// too little room.
TEST_F(DataStreamModuleU3VFunctions, DSGetInfoAnswersThePayloadSizeOfTheDevice)
{
    StreamInterfaceSetup setup;
    // Differs from the default of 307200, so the answer can only come from this camera's register.
    setup.payloadSize = 123456;
    const DS_HANDLE hStream = openStreamHandle(setup);
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    size_t payloadSize = 0;
    size_t size = sizeof(payloadSize);
    ASSERT_EQ(DSGetInfo(hStream, STREAM_INFO_PAYLOAD_SIZE, &type, &payloadSize, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(payloadSize, 123456u);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(type, INFO_DATATYPE_SIZET);
    size = 0;
    EXPECT_EQ(DSGetInfo(hStream, STREAM_INFO_PAYLOAD_SIZE, &type, nullptr, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(size, 8u);
    size = 4;
    payloadSize = 0;
    EXPECT_EQ(DSGetInfo(hStream, STREAM_INFO_PAYLOAD_SIZE, &type, &payloadSize, &size), GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(lastError(), LastError(GC_ERR_BUFFER_TOO_SMALL, std::string("Buffer too small. Got 4 while 8 where "
                                                                          "needed")));
    // A refused call must leave size and value as they were.
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(payloadSize, 0u);
}

TEST_F(DataStreamModuleU3VFunctions, DSGetInfoSaysTheStreamDefinesThePayloadSize)
{
    const DS_HANDLE hStream = openStreamHandle();
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    uint8_t defines = 0;
    size_t size = 1;
    ASSERT_EQ(DSGetInfo(hStream, STREAM_INFO_DEFINES_PAYLOADSIZE, &type, &defines, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(defines, 1);
    EXPECT_EQ(type, INFO_DATATYPE_BOOL8);
    size = 0;
    EXPECT_EQ(DSGetInfo(hStream, STREAM_INFO_DEFINES_PAYLOADSIZE, &type, nullptr, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(size, 1u);
    size = 0;
    // A value the call would never answer with, so a write by the refused call can be seen below.
    defines = 7;
    // The plain number pins the value that callers of the C interface see; the next check names
    // the same error by its constant.
    EXPECT_EQ(DSGetInfo(hStream, STREAM_INFO_DEFINES_PAYLOADSIZE, &type, &defines, &size), -1016);
    EXPECT_EQ(lastError(),
              LastError(GC_ERR_BUFFER_TOO_SMALL, std::string("Buffer too small. Got 0 while 1 where needed")));
    EXPECT_EQ(defines, 7);
}

// Commands that the stream does not define itself are passed on, and each kind of refusal has its
// own code and text.
TEST_F(DataStreamModuleU3VFunctions, DSGetInfoLeavesOtherCommandsToTheEngine)
{
    const DS_HANDLE hStream = openStreamHandle();
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    char text[16] = {};
    size_t size = sizeof(text);
    ASSERT_EQ(DSGetInfo(hStream, STREAM_INFO_TLTYPE, &type, text, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(text, "U3V");
    EXPECT_EQ(type, INFO_DATATYPE_STRING);
    uint8_t value = 0;
    size = 1;
    // The text names the value section: the command's type is known, but there is no value to
    // answer with.
    EXPECT_EQ(DSGetInfo(hStream, STREAM_INFO_DO_RESET_STATISTICS, &type, &value, &size), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError().second, "Unsupported value for iInfoCmd(1004(STREAM_INFO_DO_RESET_STATISTICS)) in value "
                                  "section for this data stream (libusbx Kernel Streaming)");
    EXPECT_EQ(DSGetInfo(hStream, STREAM_INFO_PIXELFORMAT, &type, &value, &size), GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(lastError().second, "This data stream (libusbx Kernel Streaming) doesn't define a custom pixel format. "
                                  "Query the pixel format from the device instead");
    // An unknown command already fails in the type section, before a value is looked up.
    EXPECT_EQ(DSGetInfo(hStream, 999, &type, &value, &size), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError().second,
              "Unsupported value for iInfoCmd(999(UNKNOWN OR CUSTOM STREAM_INFO_CMD(999))) in type section");
}

// Compares the two sizes reported for one frame: the filled size holds the payload alone, the full
// record the payload with its 84 bytes of leader and trailer.
TEST_F(DataStreamModuleU3VFunctions, DSGetBufferInfoCountsLeaderAndTrailerBytes)
{
    const DS_HANDLE hStream = openStreamHandle();
    const BUFFER_HANDLE hBuffer = announce(hStream);
    ASSERT_EQ(DSQueueBuffer(hStream, hBuffer), GC_ERR_SUCCESS);
    ASSERT_EQ(DSStartAcquisition(hStream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    queueImage(1, patternPayload(kFrameBytes, 1));
    ASSERT_EQ(waitHandle(), hBuffer);
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    size_t filled = 0;
    size_t size = sizeof(filled);
    ASSERT_EQ(DSGetBufferInfo(hStream, hBuffer, BUFFER_INFO_SIZE_FILLED, &type, &filled, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(filled, kFrameBytes);
    const std::vector<uint8_t> record = fullInfo(hStream, hBuffer);
    EXPECT_EQ(at<uint64_t>(record, kTransferredBytesOffset), kFrameBytes + 84);
    EXPECT_EQ(at<uint8_t>(record, kGivenUpAfterTimeoutOffset), 0);
    EXPECT_EQ(DSStopAcquisition(hStream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
}

// Uses one buffer twice, first with a block timeout and then without, to show that the option
// belongs to one queueing and does not stick to the buffer.
TEST_F(DataStreamModuleU3VFunctions, QueueOptionIsTheBlockTimeout)
{
    const DS_HANDLE hStream = openStreamHandle();
    const BUFFER_HANDLE hBuffer = announce(hStream);
    ASSERT_EQ(TLIZV_DSQueueBufferEx(hStream, hBuffer, 50), GC_ERR_SUCCESS);
    ASSERT_EQ(DSStartAcquisition(hStream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    // No block has been sent, so it is the timeout that returns the buffer. The record's flag and
    // the incomplete mark below tell this from a real frame.
    ASSERT_EQ(waitHandle(), hBuffer);
    EXPECT_EQ(at<uint8_t>(fullInfo(hStream, hBuffer), kGivenUpAfterTimeoutOffset), 1);
    uint8_t incomplete = 0;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    size_t size = 1;
    ASSERT_EQ(DSGetBufferInfo(hStream, hBuffer, BUFFER_INFO_IS_INCOMPLETE, &type, &incomplete, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(incomplete, 1);
    // One cancelled transfer each for leader, payload and trailer.
    EXPECT_EQ(fakeusb::streamCounters().cancelled, 3u);
    // Queued again without a block timeout, the buffer waits for its block however long it takes.
    ASSERT_EQ(DSQueueBuffer(hStream, hBuffer), GC_ERR_SUCCESS);
    // The wait is far longer than the earlier option of 50, and the number of cancelled transfers
    // must stay at 3.
    EXPECT_EQ(waitHandle(350), nullptr);
    EXPECT_EQ(fakeusb::streamCounters().cancelled, 3u);
    queueImage(2, patternPayload(kFrameBytes, 2));
    ASSERT_EQ(waitHandle(), hBuffer);
    const std::vector<uint8_t> record = fullInfo(hStream, hBuffer);
    EXPECT_EQ(at<uint8_t>(record, kGivenUpAfterTimeoutOffset), 0);
    EXPECT_EQ(at<uint64_t>(record, kTransferredBytesOffset), kFrameBytes + 84);
    EXPECT_EQ(DSStopAcquisition(hStream, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
    EXPECT_EQ(fakeusb::streamCounters().inFlight, 0u);
}

// A stream setup that has to be refused at the start.
struct LimitCase
{
    const char* name;
    // The cases fill it by position: siInfo, payload size, leader size, trailer size and a last
    // value of 0. A new order of the members would shift the values without an error.
    StreamInterfaceSetup setup;
};

class DataStreamModuleU3VLimits : public DataStreamModuleU3VTest, public ::testing::WithParamInterface<LimitCase>
{
};

// A refused start does not throw. It shows in a stream that is not running, one log line, no
// submitted transfer and a camera whose streaming bit was never left on.
TEST_P(DataStreamModuleU3VLimits, RefuseTheStart)
{
    DataStreamModuleU3V_libusbx& stream = openStream(GetParam().setup);
    queueBuffers(1);
    stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
    EXPECT_FALSE(stream.IsRunning());
    EXPECT_EQ(linesWith("Listen: Error while preparing capture thread: "), 1u);
    EXPECT_TRUE(fakeusb::submittedStreamLengths().empty());
    EXPECT_EQ(streamRegister(0, 0x04) & 1, 0u);
}

// The values sit just above the limits or far beyond them. Exponent 20 is accepted in the sizing
// cases, so 21 is the first one refused, and 0x100001 is one byte more than 1 MiB. The largest
// payload size would need about 1.17e12 transfers of 15 MiB, far more than the 32-bit count
// register can hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataStreamModuleU3VLimits,
    ::testing::Values(LimitCase{"AlignmentExponentAbove20", {21u << 24, kFrameBytes, 52, 32, 0}},
                      LimitCase{"AlignmentExponentOf63", {63u << 24, kFrameBytes, 52, 32, 0}},
                      LimitCase{"LeaderAboveOneMiB", {0, kFrameBytes, 0x100001, 32, 0}},
                      LimitCase{"TrailerAboveOneMiB", {0, kFrameBytes, 52, 0xFFFFFFFF, 0}},
                      LimitCase{"MoreTransfersThanCounted", {0, 0xFFFFFFFFFFFFFFFF, 52, 32, 0}}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// The default payload has no unaligned tail, so its one payload transfer needs the full 307200
// bytes in the buffer. With 307199 nothing may be submitted, and the buffer comes back marked
// instead of staying queued.
TEST_F(DataStreamModuleU3VTest, ReturnsABufferBelowThePayloadSizeAtOnce)
{
    DataStreamModuleU3V_libusbx& stream = openStream();
    queueBuffers(1, kFrameBytes - 1);
    stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
    GenTLBuffer* const pBuffer = waitBuffer();
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_NE(pBuffer->GetFlags() & zv::bsDataLargerThanBuffer, 0u);
    EXPECT_TRUE(fakeusb::submittedStreamLengths().empty());
    EXPECT_EQ(linesWith("is too small. Bytes needed: 307200."), 1u);
    stream.StopAcquisition(ACQ_STOP_FLAGS_DEFAULT);
}

// A buffer that cannot get its transfer handles has to come back to the consumer with an error
// mark; if it stayed inside the stream, the consumer would wait for it without end.
TEST_F(DataStreamModuleU3VTest, ReturnsABufferWithoutTransferHandles)
{
    DataStreamModuleU3V_libusbx& stream = openStream();
    queueBuffers(1);
    // Armed after the buffer was queued and before the start, so the one failure hits the first
    // handle, the leader's.
    fakeusb::failTransferAllocations(1);
    stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
    GenTLBuffer* const pBuffer = waitBuffer();
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_NE(pBuffer->GetFlags() & 0x800, 0u);
    EXPECT_TRUE(fakeusb::submittedStreamLengths().empty());
    EXPECT_EQ(linesWith("Failed to allocate transfer structure for 'htLeader'(0)."), 1u);
    EXPECT_EQ(linesWith("Failed to acquire the needed amount of transfer handles."), 1u);
    stream.StopAcquisition(ACQ_STOP_FLAGS_DEFAULT);
}

// The leader's submit fails while payload and trailer are already with the kernel. The buffer may
// be delivered only after those two have been collected.
TEST_F(DataStreamModuleU3VTest, CollectsABufferWhoseLeaderCouldNotBeSubmitted)
{
    DataStreamModuleU3V_libusbx& stream = openStream();
    queueBuffers(1);
    // Only the first submit fails, which makes the mixed result in the log line below.
    fakeusb::failStreamSubmits(LIBUSB_ERROR_IO, 1);
    stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
    GenTLBuffer* const pBuffer = waitBuffer();
    ASSERT_NE(pBuffer, nullptr);
    const uint32_t flags = pBuffer->GetFlags();
    // Mask and expected value are the same, so the three bits must all be set; other flags are not
    // looked at.
    EXPECT_EQ(flags & 0x822, 0x822u) << std::hex << flags;
    EXPECT_EQ(linesWith("Error while trying to queue 'htLeader'(0) in kernel. libusbx error code: -1(LIBUSB_ERROR_IO)."),
              1u);
    EXPECT_EQ(linesWith("Error while trying to queue a request in kernel: Leader: FAILED, Payload buffer: [0]: OK, "
                        "FinalTransfer2: NOT USED, Trailer: OK."),
              1u);
    EXPECT_EQ(linesWith("transfer for 'htLeader'(0) of buffer"), 1u);
    // Both the stream's own count and the fake's have to be 0 when the buffer is in the consumer's
    // hands.
    EXPECT_EQ(stream.GetTransfersInKernel(), 0u);
    EXPECT_EQ(fakeusb::streamCounters().inFlight, 0u);
    stream.StopAcquisition(ACQ_STOP_FLAGS_DEFAULT);
}

// What a transfer outcome does to the delivered buffer.
struct OutcomeCase
{
    const char* name;
    int status;
    // The expected bits within the mask 0x262. Other flags of the buffer are left out of the
    // comparison.
    uint32_t flags;
    // Part of a log line for the outcomes that need one. It must not be null, since its first
    // character is read to decide whether to check.
    const char* line;
};

class DataStreamModuleU3VOutcome : public DataStreamModuleU3VTest, public ::testing::WithParamInterface<OutcomeCase>
{
};

// The leader arrives intact and the next transfer ends with the status of the case, so the mark on
// the buffer comes from that status.
TEST_P(DataStreamModuleU3VOutcome, MarksTheBuffer)
{
    DataStreamModuleU3V_libusbx& stream = openStream();
    queueBuffers(1);
    stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
    fakeusb::queueStreamChunks(0, kStreamEndpoint, {chunkOf(leaderBytes({})), failedChunk(GetParam().status)});
    queueImage(1, nullptr);
    GenTLBuffer* const pBuffer = waitBuffer();
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_EQ(pBuffer->GetFlags() & 0x262, GetParam().flags) << std::hex << pBuffer->GetFlags();
    if (GetParam().line[0] != '\0') {
        EXPECT_EQ(linesWith(GetParam().line), 1u);
    }
    stream.StopAcquisition(ACQ_STOP_FLAGS_DEFAULT);
}

// Only a transfer that timed out gives 0x42; the other four give 0x202. The last two statuses are
// also reported by name, and the NoDevice line shows that the fault hit payload transfer 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataStreamModuleU3VOutcome,
    ::testing::Values(OutcomeCase{"Stall", LIBUSB_TRANSFER_STALL, 0x202, ""},
                      OutcomeCase{"Error", LIBUSB_TRANSFER_ERROR, 0x202, ""},
                      OutcomeCase{"TimedOut", LIBUSB_TRANSFER_TIMED_OUT, 0x42, ""},
                      OutcomeCase{"NoDevice", LIBUSB_TRANSFER_NO_DEVICE, 0x202,
                                  "An unexpected transfer status has been reported: 5(LIBUSB_TRANSFER_NO_DEVICE) while "
                                  "processing 'htPayload'(0) of the current buffer."},
                      OutcomeCase{"Overflow", LIBUSB_TRANSFER_OVERFLOW, 0x202, "6(LIBUSB_TRANSFER_OVERFLOW)"}),
    [](const ::testing::TestParamInfo<OutcomeCase>& info) { return std::string(info.param.name); });

// A block that does not fit its transfers, or a stall, on a camera that sends no zero-length packets: the stream
// gets back in step, and every later block arrives complete. The camera sends a good block, the bad one and, once the
// stream has recovered, twelve good blocks back to back.
struct HostileBlockCase
{
    // Also the test's name, so it describes what the bad block does.
    const char* name;
    uint32_t speedIndex;
    // Used three times: as the size the camera announces, as the size of the buffers and as the
    // length of the good blocks.
    uint64_t payloadSize;
    // The bad block: its leader and trailer go with payloadBytes of payload, or a stall after the leader.
    size_t payloadBytes;
    // Goes into the bad block's trailer. It is not used for a stall, because that block is cut off
    // before its trailer.
    uint16_t trailerStatus;
    bool isStall;
    // What its buffer reports and how many stream resets follow.
    uint32_t flags;
    // The exact number: a stream that resets itself without need fails as much as one that does
    // not recover.
    uint64_t resynchronizations;
};

class DataStreamModuleU3VHostileBlock : public DataStreamModuleU3VTest,
                                        public ::testing::WithParamInterface<HostileBlockCase>
{
protected:
    // Builds the chunks without queueing them, so a test can cut or replace some first. The
    // trailer announces the true length of payload, also when it is longer or shorter than the
    // camera's payload size.
    static std::vector<fakeusb::StreamChunk>
    block(uint64_t blockID, const std::shared_ptr<const std::vector<uint8_t>>& payload, uint16_t status = 0)
    {
        LeaderFields leader;
        leader.blockID = blockID;
        leader.width = kWidth;
        leader.height = kHeight;
        TrailerFields trailer;
        trailer.blockID = blockID;
        trailer.status = status;
        trailer.validPayloadSize = payload->size();
        return imageBlock(leader, payload, trailer);
    }
};

// The first block shows that the stream works, the second disturbs it, and twelve more have to
// arrive whole and in order. Counting all twelve matters, because a stream out of step can deliver
// the next block and damage a later one.
TEST_P(DataStreamModuleU3VHostileBlock, EveryLaterBlockIsComplete)
{
    constexpr uint64_t kLaterBlocks = 12;
    const HostileBlockCase& c = GetParam();
    zv::USBDeviceRecord record = cameraRecord();
    record.speedIndex = c.speedIndex;
    StreamInterfaceSetup setup;
    setup.payloadSize = c.payloadSize;
    DataStreamModuleU3V_libusbx& stream = openStream(setup, record);
    queueBuffers(4, static_cast<size_t>(c.payloadSize));
    stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
    const auto payload = patternPayload(static_cast<size_t>(c.payloadSize), 9);
    // The buffer of block blockID, checked by check and queued again; false when none came.
    const auto deliver = [&](uint64_t blockID, const std::function<void(const GenTLBuffer&)>& check) {
        // A missing buffer is reported to the caller, whose ASSERT_TRUE ends the test; the ASSERT
        // macros cannot be used in a lambda that returns bool.
        GenTLBuffer* const pBuffer = waitBuffer();
        if (pBuffer == nullptr) {
            return false;
        }
        EXPECT_EQ(pBuffer->Delivery().frameID, blockID);
        // The check runs before the buffer is queued again, since the stream may fill it at once
        // after that.
        check(*pBuffer);
        stream.QueueBufferByHandle(pBuffer);
        return true;
    };
    // Flags alone are not enough here: data shifted by a stream out of step could still look
    // complete, so size and content are compared too.
    const auto isComplete = [&](const GenTLBuffer& buffer) {
        return (buffer.GetFlags() & (zv::bsIncomplete | zv::bsCorrupt)) == 0 &&
               buffer.GetSizeFilled() == payload->size() &&
               std::memcmp(buffer.GetPayload(), payload->data(), payload->size()) == 0;
    };

    fakeusb::queueStreamChunks(0, kStreamEndpoint, block(1, payload));
    ASSERT_TRUE(deliver(1, [&](const GenTLBuffer& buffer) { EXPECT_TRUE(isComplete(buffer)); }));
    std::vector<fakeusb::StreamChunk> bad;
    if (c.isStall) {
        bad = block(2, payload);
        // Only the leader chunk stays. The stall takes the place of payload and trailer.
        bad.resize(1);
        bad.push_back(failedChunk(LIBUSB_TRANSFER_STALL));
    } else {
        bad = block(2, patternPayload(c.payloadBytes, 9), c.trailerStatus);
    }
    fakeusb::queueStreamChunks(0, kStreamEndpoint, bad);
    ASSERT_TRUE(deliver(2, [&](const GenTLBuffer& buffer) {
        EXPECT_EQ(buffer.GetFlags() & (zv::bsIncomplete | zv::bsCorrupt), c.flags) << std::hex << buffer.GetFlags();
        if (!c.isStall) {
            // With 3000 bytes too many the filled size stops at the payload size: 310200 were
            // sent, 307200 count.
            EXPECT_EQ(buffer.GetSizeFilled(), std::min<uint64_t>(c.payloadBytes, c.payloadSize));
        }
    }));
    // The later blocks are sent only after the expected reset. Where none is expected the
    // condition holds at once, and the comparison after the last block catches a reset that comes
    // late.
    ASSERT_TRUE(eventually([&] { return stream.GetResynchronizationCount() == c.resynchronizations; }))
        << stream.GetResynchronizationCount();

    // Blocks 1 and 2 have been sent, so the source continues with 3 and ends after 14.
    auto pNextID = std::make_shared<uint64_t>(3);
    fakeusb::setStreamSource(0, kStreamEndpoint, [payload, pNextID](std::vector<fakeusb::StreamChunk>& chunks) {
        if (*pNextID > 2 + kLaterBlocks) {
            return false;
        }
        // block is static, so the lambda needs no pointer to the fixture and can be kept by the
        // fake.
        chunks = block((*pNextID)++, payload);
        return true;
    });
    uint64_t complete = 0;
    for (uint64_t id = 3; id <= 2 + kLaterBlocks; ++id) {
        ASSERT_TRUE(deliver(id, [&](const GenTLBuffer& buffer) { complete += isComplete(buffer) ? 1 : 0; }))
            << "block " << id;
    }
    EXPECT_EQ(complete, kLaterBlocks);
    // Read again after twelve blocks: recovery has to happen once, not block after block.
    EXPECT_EQ(stream.GetResynchronizationCount(), c.resynchronizations);
    // A stalled endpoint stays halted until the host clears it, so this fails if the stream
    // recovered without doing so.
    EXPECT_FALSE(fakeusb::isStreamEndpointHalted(0, kStreamEndpoint));
    stream.StopAcquisition(ACQ_STOP_FLAGS_DEFAULT);
    EXPECT_EQ(fakeusb::streamCounters().inFlight, 0u);
}

// The trailer status that the stream logs as U3V_STATUS_DATA_OVERRUN.
constexpr uint16_t kDataOverrun = 0xA101;
// A packet below the full size ends a bulk transfer early. 100000 bytes are 97 packets of 1024 and
// one of 672, so the payload transfer ends there, while 102400 are exactly 100 full packets and
// leave it open. 5000000 bytes at 2 MiB split into two payload transfers, 804864 in the first
// final transfer and 832 in the second. A short payload with status 0 leaves both flags clear.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataStreamModuleU3VHostileBlock,
    ::testing::Values(
        // 999424 bytes in one payload transfer, 576 in the second final transfer.
        HostileBlockCase{"EndsEarly", 3, 1000000, 100000, kDataOverrun, false, zv::bsCorrupt, 0},
        // The trailer's packet goes on filling the payload transfer that the short payload ends in a full packet.
        HostileBlockCase{"EndsEarlyInAFullPacket", 3, 1000000, 102400, kDataOverrun, false, zv::bsCorrupt, 0},
        // Two payload transfers of 2 MiB, a first final transfer and a second one.
        HostileBlockCase{"EndsEarlyBeforeItsLaterPayloadTransfers", 2, 5000000, 100000, kDataOverrun, false,
                         zv::bsCorrupt, 0},
        HostileBlockCase{"EndsEarlyWithoutError", 2, 5000000, 2097152 + 4096, 0, false, 0, 0},
        // 3000 bytes fill the trailer transfer and the next block's leader transfer.
        HostileBlockCase{"CarriesTooManyBytes", 3, kFrameBytes, kFrameBytes + 3000, 0, false, zv::bsIncomplete, 1},
        HostileBlockCase{"StallsTheEndpoint", 3, kFrameBytes, 0, 0, true, zv::bsIncomplete | zv::bsCorrupt, 1}),
    [](const ::testing::TestParamInfo<HostileBlockCase>& info) { return std::string(info.param.name); });

TEST_F(DataStreamModuleU3VTest, MarksAStallDuringAStopAsFlushed)
{
    DataStreamModuleU3V_libusbx& stream = openStream();
    queueBuffers(1);
    // Makes the cancelled transfers report a stall, as if the endpoint had failed at the moment of
    // the stop.
    fakeusb::setCancelledStatus(LIBUSB_TRANSFER_STALL);
    stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
    // The stop has to find the three transfers in the kernel; without this wait it could come
    // before the capture thread has submitted them.
    ASSERT_TRUE(eventually([] { return fakeusb::streamCounters().inFlight == 3; }));
    stream.StopAcquisition(ACQ_STOP_FLAGS_DEFAULT);
    GenTLBuffer* const pBuffer = waitBuffer();
    ASSERT_NE(pBuffer, nullptr);
    // The same status during normal running gives 0x202 in the outcome cases. Here it has to count
    // as part of the stop.
    EXPECT_EQ(pBuffer->GetFlags() & 0x262, 0x22u) << std::hex << pBuffer->GetFlags();
}

// After the timeout the stream cancels the transfers, yet libusb still owns them until their
// completion is reported. The buffer must not reach the consumer before that.
TEST_F(DataStreamModuleU3VTest, GivesUpABlockAfterItsTimeoutOnlyOnceTheTransfersCompleted)
{
    DataStreamModuleU3V_libusbx& stream = openStream();
    const std::vector<GenTLBuffer*> buffers = queueBuffers(1);
    // Set on the queued buffer before the start, so the timeout already holds for its first block.
    buffers[0]->SetQueueOption(50);
    // libusb may report a cancelled transfer only some event rounds later.
    fakeusb::setCancelCompletionDelay(2);
    stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
    GenTLBuffer* const pBuffer = waitBuffer();
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_EQ(pBuffer->GetFlags() & 0x62, 0x62u) << std::hex << pBuffer->GetFlags();
    // Taken right after the delivery: three transfers were cancelled and none is still open at
    // that moment.
    const fakeusb::StreamCounters counters = fakeusb::streamCounters();
    EXPECT_EQ(counters.cancelled, 3u);
    EXPECT_EQ(counters.inFlight, 0u);
    EXPECT_EQ(linesWith("marked as canceled"), 0u);
    EXPECT_EQ(fakeusb::faults(), std::vector<std::string>());
    stream.StopAcquisition(ACQ_STOP_FLAGS_DEFAULT);
}

// Without a queue option a missing block is no error. The buffer stays in the kernel and takes the
// block when it arrives, here one whose first ID is 7.
TEST_F(DataStreamModuleU3VTest, WaitsWithoutBlockTimeout)
{
    DataStreamModuleU3V_libusbx& stream = openStream();
    queueBuffers(1);
    stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
    EXPECT_EQ(waitBuffer(350), nullptr);
    EXPECT_EQ(fakeusb::streamCounters().cancelled, 0u);
    queueImage(7, patternPayload(kFrameBytes, 7));
    GenTLBuffer* const pBuffer = waitBuffer();
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_EQ(pBuffer->GetFlags() & (zv::bsIncomplete | zv::bsCorrupt), 0u);
    EXPECT_EQ(pBuffer->Delivery().frameID, 7u);
    stream.StopAcquisition(ACQ_STOP_FLAGS_DEFAULT);
}

// A block without leader is not delivered: its buffer goes back to the kernel behind a reset of the stream, and the
// next block fills it. One without trailer is delivered incomplete.
TEST_F(DataStreamModuleU3VTest, ReportsWrongMagicsAndShortLeadersAndTrailers)
{
    DataStreamModuleU3V_libusbx& stream = openStream();
    queueBuffers(1);
    stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
    struct Case
    {
        LeaderFields leader;
        TrailerFields trailer;
        const char* line;
        // Selects which of the two outcomes is expected: a reset and a further block, or an
        // incomplete buffer.
        bool isLeaderBad;
    };
    LeaderFields badLeader;
    badLeader.magic = 0x12345678;
    TrailerFields badTrailer;
    badTrailer.magic = 0x87654321;
    LeaderFields shortLeader;
    // The magic is right but the length is too small. Such a packet is refused with the same
    // message, which is why its expected line shows the same value twice.
    shortLeader.size = 49;
    TrailerFields shortTrailer;
    shortTrailer.size = 31;
    // Runs on over all four cases, because the stream's own count is not reset between them.
    uint64_t resynchronizations = 0;
    uint64_t blockID = 1;
    for (const Case& c :
         {Case{badLeader, {}, "Leader magic incorrect got 0x12345678 while expecting 0x4c563355.", true},
          Case{{}, badTrailer, "Trailer magic incorrect got 0x87654321 while expecting 0x54563355.", false},
          Case{shortLeader, {}, "Leader magic incorrect got 0x4c563355 while expecting 0x4c563355.", true},
          Case{{}, shortTrailer, "Trailer magic incorrect got 0x54563355 while expecting 0x54563355.", false}}) {
        // Each message must appear once per case, so the lines of the case before have to go.
        clearSystemLog();
        queueImage(blockID++, patternPayload(kFrameBytes, 1), c.leader, c.trailer);
        if (c.isLeaderBad) {
            ++resynchronizations;
            ASSERT_TRUE(eventually([&] { return stream.GetResynchronizationCount() == resynchronizations; })) << c.line;
            EXPECT_EQ(linesWith("A leader transfer held no leader after block"), 1u) << c.line;
            // Fills the single buffer that went back to the kernel. Sent before the reset was
            // counted, this block could be caught up in it.
            queueImage(blockID++, patternPayload(kFrameBytes, 2));
        }
        GenTLBuffer* const pBuffer = waitBuffer();
        ASSERT_NE(pBuffer, nullptr) << c.line;
        EXPECT_EQ(pBuffer->GetFlags() & zv::bsIncomplete, c.isLeaderBad ? 0u : zv::bsIncomplete) << c.line;
        // The last ID sent, since blockID has already moved on. The first case sends 1 and 2 and
        // gets 2, the second sends and gets 3, the third sends 4 and 5 and gets 5, the last gets
        // 6.
        EXPECT_EQ(pBuffer->Delivery().frameID, blockID - 1) << c.line;
        EXPECT_EQ(linesWith(c.line), 1u) << c.line;
        stream.QueueBufferByHandle(pBuffer);
    }
    stream.StopAcquisition(ACQ_STOP_FLAGS_DEFAULT);
}

// A trailer with a foreign block ID marks the buffer as corrupt, but its payload size is still
// used, so the consumer can see how much data arrived.
TEST_F(DataStreamModuleU3VTest, MarksABlockIDMismatchButTakesThePayloadSize)
{
    DataStreamModuleU3V_libusbx& stream = openStream();
    queueBuffers(1);
    stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
    TrailerFields trailer;
    // Any value but 1 works here, because queueImage replaces a 1 with the leader's ID.
    trailer.blockID = 9;
    queueImage(3, patternPayload(kFrameBytes, 3), {}, trailer);
    GenTLBuffer* const pBuffer = waitBuffer();
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_NE(pBuffer->GetFlags() & zv::bsCorrupt, 0u);
    EXPECT_EQ(pBuffer->GetSizeFilled(), kFrameBytes);
    EXPECT_EQ(linesWith("SetTrailerData: Block ID mismatch. Leader says 0x3, Trailer says 0x9."), 1u);
    stream.StopAcquisition(ACQ_STOP_FLAGS_DEFAULT);
}

// The block itself is whole. The status in its trailer is enough to mark the buffer as corrupt.
TEST_F(DataStreamModuleU3VTest, MarksATrailerStatus)
{
    DataStreamModuleU3V_libusbx& stream = openStream();
    queueBuffers(1);
    stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
    TrailerFields trailer;
    trailer.status = 0xA101;
    queueImage(4, patternPayload(kFrameBytes, 4), {}, trailer);
    GenTLBuffer* const pBuffer = waitBuffer();
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_NE(pBuffer->GetFlags() & zv::bsCorrupt, 0u);
    EXPECT_EQ(linesWith("Trailer for block 0x4 reported an error: 0xa101(U3V_STATUS_DATA_OVERRUN)."), 1u);
    stream.StopAcquisition(ACQ_STOP_FLAGS_DEFAULT);
}

// A sequence of block IDs and the number of frames the stream has to count as lost.
struct LostBlocksCase
{
    const char* name;
    std::vector<uint64_t> ids;
    uint64_t lost;
};

class DataStreamModuleU3VLostBlocks : public DataStreamModuleU3VTest,
                                      public ::testing::WithParamInterface<LostBlocksCase>
{
};

// Only the IDs have gaps. Each block is delivered and its buffer queued again before the next is
// sent, so no frame is lost for want of a buffer.
TEST_P(DataStreamModuleU3VLostBlocks, CountsBlockIDGaps)
{
    DataStreamModuleU3V_libusbx& stream = openStream();
    queueBuffers(1);
    stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
    const auto payload = patternPayload(kFrameBytes, 1);
    for (uint64_t id : GetParam().ids) {
        queueImage(id, payload);
        GenTLBuffer* const pBuffer = waitBuffer();
        ASSERT_NE(pBuffer, nullptr);
        stream.QueueBufferByHandle(pBuffer);
    }
    EXPECT_EQ(stream.GetLostFrameCount(), GetParam().lost);
    stream.StopAcquisition(ACQ_STOP_FLAGS_DEFAULT);
}

// 5, 6, 9 misses 7 and 8, so 2 are lost; the start at 5 is not counted. An ID of 0 gives no base
// for a comparison, so the 9 after it is not measured against the 5. A step back from 9 to 3
// counts as nothing instead of wrapping to a huge number.
INSTANTIATE_TEST_SUITE_P(Cases, DataStreamModuleU3VLostBlocks,
                         ::testing::Values(LostBlocksCase{"Gap", {5, 6, 9}, 2}, LostBlocksCase{"NoGap", {1, 2, 3}, 0},
                                           LostBlocksCase{"ZeroResetsTheComparison", {5, 0, 9}, 0},
                                           LostBlocksCase{"BackwardsIsNoLoss", {9, 3}, 0}),
                         [](const ::testing::TestParamInfo<LostBlocksCase>& info) {
                             return std::string(info.param.name);
                         });

// The unaligned tail is received apart from the buffer and copied in afterwards, so a buffer may
// be smaller than the payload as long as the aligned part fits. The copy has to stop at the end of
// the buffer.
TEST_F(DataStreamModuleU3VTest, CutsASecondFinalTransferToTheFreeSpace)
{
    StreamInterfaceSetup setup;
    setup.payloadSize = 1000000;
    DataStreamModuleU3V_libusbx& stream = openStream(setup);
    // 999424 bytes arrive directly, which leaves room for 100 of the 576 bytes in the tail. The
    // filled size is then 999524.
    constexpr size_t kBufferSize = 999424 + 100;
    queueBuffers(1, kBufferSize);
    stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
    const auto payload = patternPayload(1000000, 9);
    LeaderFields leader;
    leader.blockID = 1;
    TrailerFields trailer;
    trailer.validPayloadSize = 1000000;
    fakeusb::queueStreamChunks(0, kStreamEndpoint, imageBlock(leader, payload, trailer));
    GenTLBuffer* const pBuffer = waitBuffer();
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_EQ(pBuffer->GetSizeFilled(), kBufferSize);
    EXPECT_EQ(std::memcmp(pBuffer->GetPayload(), payload->data(), kBufferSize), 0);
    EXPECT_EQ(linesWith("Received more data than can be copied into the current buffer. Received so far: 999424, "
                        "capture buffer size: 999524, got now: 576."),
              1u);
    stream.StopAcquisition(ACQ_STOP_FLAGS_DEFAULT);
}

// A flush hands the waiting buffers to the consumer but does not stop the stream: the camera stays
// enabled and a buffer queued afterwards is filled as usual.
TEST_F(DataStreamModuleU3VTest, FlushWhileAcquiringKeepsAcquiring)
{
    DataStreamModuleU3V_libusbx& stream = openStream();
    queueBuffers(2);
    stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
    // Two buffers with three transfers each. The flush is meant to meet buffers that are already
    // in the kernel.
    ASSERT_TRUE(eventually([] { return fakeusb::streamCounters().inFlight == 6; }));
    stream.FlushInputToOutput();
    EXPECT_TRUE(stream.IsRunning());
    EXPECT_EQ(streamRegister(0, 0x04) & 1, 1u);
    GenTLBuffer* const pFirst = waitBuffer();
    GenTLBuffer* const pSecond = waitBuffer();
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    // Only one buffer goes back, so the next block can land nowhere else.
    stream.QueueBufferByHandle(pFirst);
    queueImage(1, patternPayload(kFrameBytes, 1));
    GenTLBuffer* const pBuffer = waitBuffer();
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_EQ(pBuffer->GetFlags() & (zv::bsIncomplete | zv::bsCorrupt), 0u);
    stream.StopAcquisition(ACQ_STOP_FLAGS_DEFAULT);
}

// A kill stop takes the buffers back from the kernel without delivering them, and a new start uses
// them without another queueing.
TEST_F(DataStreamModuleU3VTest, KillStopPutsKernelBuffersBackToTheInputSide)
{
    DataStreamModuleU3V_libusbx& stream = openStream();
    queueBuffers(3);
    stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
    // Three buffers with three transfers each are with the kernel before the stop begins.
    ASSERT_TRUE(eventually([] { return fakeusb::streamCounters().inFlight == 9; }));
    stream.StopAcquisition(ACQ_STOP_FLAGS_KILL);
    EXPECT_FALSE(stream.IsRunning());
    EXPECT_EQ(stream.GetNumQueuedBuffers(), 3u);
    // A timeout of 0 is enough: whatever the stop delivers is there when it returns.
    EXPECT_EQ(waitBuffer(0), nullptr);
    EXPECT_EQ(stream.GetNumStarted(), 0u);
    EXPECT_EQ(stream.GetTransfersInKernel(), 0u);
    EXPECT_EQ(fakeusb::streamCounters().inFlight, 0u);
    stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
    queueImage(1, patternPayload(kFrameBytes, 1));
    GenTLBuffer* const pBuffer = waitBuffer();
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_EQ(pBuffer->GetFlags() & (zv::bsIncomplete | zv::bsCorrupt), 0u);
    stream.StopAcquisition(ACQ_STOP_FLAGS_DEFAULT);
}

// The counterpart of the kill stop: each buffer held by the kernel goes to the consumer, marked as
// having no new data, and the input side ends up empty.
TEST_F(DataStreamModuleU3VTest, DefaultStopDeliversEveryBuffer)
{
    DataStreamModuleU3V_libusbx& stream = openStream();
    queueBuffers(3);
    stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
    ASSERT_TRUE(eventually([] { return fakeusb::streamCounters().inFlight == 9; }));
    stream.StopAcquisition(ACQ_STOP_FLAGS_DEFAULT);
    for (int i = 0; i < 3; ++i) {
        GenTLBuffer* const pBuffer = waitBuffer(0);
        ASSERT_NE(pBuffer, nullptr) << i;
        EXPECT_NE(pBuffer->GetFlags() & zv::bsNoNewData, 0u);
        EXPECT_EQ(pBuffer->GetFlags() & zv::bsAcquiring, 0u);
    }
    EXPECT_EQ(stream.GetNumQueuedBuffers(), 0u);
    EXPECT_EQ(fakeusb::streamCounters().inFlight, 0u);
}

// No acquisition has run, so the buffers never had transfers. They still have to come out marked
// as empty, without a log line about a block of 0 packets.
TEST_F(DataStreamModuleU3VTest, FlushWhileIdleDeliversTheInputQueue)
{
    DataStreamModuleU3V_libusbx& stream = openStream();
    queueBuffers(3);
    stream.FlushInputToOutput();
    for (int i = 0; i < 3; ++i) {
        GenTLBuffer* const pBuffer = waitBuffer(0);
        ASSERT_NE(pBuffer, nullptr) << i;
        EXPECT_NE(pBuffer->GetFlags() & zv::bsNoNewData, 0u);
        EXPECT_EQ(pBuffer->GetSizeFilled(), 0u);
    }
    EXPECT_EQ(linesWith("Got 0 packets"), 0u);
}

// Four buffers are in the kernel but only two frames are wanted. After the second the stream ends
// by itself, and the other two buffers go back to the input side instead of to the consumer.
TEST_F(DataStreamModuleU3VTest, RequeuesOutstandingBuffersWhenTheCountIsReached)
{
    DataStreamModuleU3V_libusbx& stream = openStream();
    queueBuffers(4);
    stream.StartAcquisition(2);
    // Four buffers times three transfers, so two buffers are surely outstanding when the count is
    // reached.
    ASSERT_TRUE(eventually([] { return fakeusb::streamCounters().inFlight == 12; }));
    queueImage(1, patternPayload(kFrameBytes, 1));
    queueImage(2, patternPayload(kFrameBytes, 2));
    ASSERT_NE(waitBuffer(), nullptr);
    ASSERT_NE(waitBuffer(), nullptr);
    // No stop is called here that could be waited for; the stream winds down on its own thread, so
    // the result is polled.
    EXPECT_TRUE(eventually([&] { return stream.GetNumQueuedBuffers() == 2; }));
    EXPECT_FALSE(stream.IsRunning());
    // The two unused buffers must not show up on the output side, not even a little later.
    EXPECT_EQ(waitBuffer(100), nullptr);
    EXPECT_EQ(stream.GetTransfersInKernel(), 0u);
    EXPECT_TRUE(eventually([] { return fakeusb::streamCounters().inFlight == 0; }));
    EXPECT_EQ(streamRegister(0, 0x04) & 1, 0u);
}

// The device is closed while its stream acquires, its event thread runs and another thread keeps its control
// channel busy, started together: the close ends every thread of the device and leaves no transfer with libusb, and
// every read of the other thread ends, those after the close refused.
TEST_F(DataStreamModuleU3VTest, ClosingTheDeviceWhileItStreamsAndItsControlChannelIsBusyEndsEverything)
{
    constexpr size_t kReadsAfterClose = 20;
    DataStreamModuleU3V_libusbx& stream = openStream();
    const auto payload = patternPayload(kFrameBytes, 5);
    streamImages(payload);
    queueBuffers(4);
    stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
    // One delivered frame shows that the stream is really running when the close comes.
    ASSERT_NE(waitBuffer(), nullptr);
    ASSERT_TRUE(hasThread("P_EVS1234"));
    // The device object outlives its close, so the other thread can go on calling it and be
    // refused.
    TestDevice& device = *m_pDevice;
    std::atomic<bool> isGo{false};
    std::atomic<bool> isClosed{false};
    // Both counters are written by the control thread alone and read after the join.
    size_t readsBefore = 0;
    size_t refusedAfter = 0;
    std::thread control([&] {
        while (!isGo.load()) {
        }
        auto read = [&] {
            uint8_t bytes[8] = {};
            // Set afresh for each read, because the call takes the size by pointer.
            size_t size = sizeof(bytes);
            return device.ReadRegister(u3vBootstrap::kDeviceCapability, bytes, &size);
        };
        while (!isClosed.load()) {
            read();
            ++readsBefore;
        }
        for (size_t i = 0; i < kReadsAfterClose; ++i) {
            refusedAfter += read() ? 0 : 1;
        }
    });
    isGo = true;
    const bool isReleased = device.Close();
    m_pStream = nullptr;
    // Raised only after Close has returned, so each of the 20 reads that follow has to be refused.
    isClosed = true;
    control.join();
    EXPECT_TRUE(isReleased);
    EXPECT_GT(readsBefore, 0u);
    EXPECT_EQ(refusedAfter, kReadsAfterClose);
    EXPECT_FALSE(device.IsOpen());
    // The wait thread and the capture thread of the stream, and the event thread of the device.
    for (const char* name : {"P_SW0", "P_Li0", "P_EVS1234"}) {
        EXPECT_TRUE(isThreadGone(name)) << name;
    }
    EXPECT_EQ(fakeusb::streamCounters().inFlight, 0u);
    EXPECT_EQ(fakeusb::faults(), std::vector<std::string>());
}

TEST_F(DataStreamModuleU3VTest, ClosingTheStreamEndsTheWaitThreadAndReleasesTheInterface)
{
    DataStreamModuleU3V_libusbx& stream = openStream();
    EXPECT_TRUE(hasThread("P_SW0"));
    queueBuffers(2);
    stream.StartAcquisition(0xFFFFFFFFFFFFFFFF);
    ASSERT_TRUE(eventually([] { return fakeusb::streamCounters().inFlight == 6; }));
    // From here on only the calls made by closing the stream are recorded.
    fakeusb::clearCalls();
    m_pDevice->CloseStream(&stream);
    m_pStream = nullptr;
    EXPECT_TRUE(isThreadGone("P_SW0"));
    // Stopping resets the pipe (release and claim again); the interface is released last.
    std::vector<std::string> interfaceCalls;
    for (const std::string& call : fakeusb::calls()) {
        if (call == "libusb_release_interface(2)" || call == "libusb_claim_interface(2)") {
            interfaceCalls.push_back(call);
        }
    }
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(interfaceCalls.empty());
    EXPECT_EQ(interfaceCalls.back(), "libusb_release_interface(2)");
    EXPECT_EQ(fakeusb::streamCounters().inFlight, 0u);
    // The device keeps its own record of claimed interfaces, and this has to agree with what was
    // released at the library.
    EXPECT_TRUE(m_pDevice->GetImpl().claimedStreamingInterfaces_.empty());
}

// The claim is visible in two places, the call to the library and the device's own record, which
// must hold interface 2 once.
TEST_F(DataStreamModuleU3VTest, StreamCreationClaimsTheStreamingInterface)
{
    openStream();
    // The capture thread's first stop resets the pipe, which claims it again.
    EXPECT_GE(callsWith("libusb_claim_interface(2)"), 1u);
    EXPECT_EQ(m_pDevice->GetImpl().claimedStreamingInterfaces_.count(2), 1u);
}

// The stream's threads need a wait for events that can time out. A libusb without that call still
// opens the device, but creating a stream is refused with an error instead of failing later.
TEST_F(DataStreamModuleU3VTest, RefusesStreamsWithoutTimedEventHandling)
{
    // Swaps in a fake library that lacks the call, before camera and device are created.
    attachAdapter(kFakeUSBLegacy);
    addCamera();
    TestDevice& device = createDevice();
    ASSERT_EQ(device.Open(DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    // The event thread needs the same call: events stay off.
    EXPECT_FALSE(device.IsEventThreadRunning());
    EXPECT_EQ(linesWith("lacks 'libusb_handle_events_timeout_completed'(libusb 1.0.9 or newer is needed). Events of "
                        "device VID2BAD_PID0042_S1234 disabled."),
              1u);
    // Opening the device may claim interfaces of its own; only those claimed by the stream
    // creation are of interest.
    fakeusb::clearCalls();
    std::string text;
    EXPECT_EQ(streamErrorOf([&] { device.CreateStream(0); }, &text), GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(linesWith("CreateStream: Could not create stream 0 for device VID2BAD_PID0042_S1234: the libusb in use "
                        "lacks 'libusb_handle_events_timeout_completed'"),
              1u);
    // The refusal has to come before the interface is claimed, so there is nothing to undo.
    EXPECT_EQ(callsWith("libusb_claim_interface"), 0u);
}

// The stream on its own, to reach the collection of single transfers.
class CollectingStream : public DataStreamModuleU3V_libusbx
{
public:
    using DataStreamModuleU3V_libusbx::DataStreamModuleU3V_libusbx;
    using DataStreamModuleU3V_libusbx::HandleEvents;
};

// Calls the collection of single transfers directly with states that the normal path does not
// produce. Each must end in an error status and a log line, while the process goes on.
TEST_F(DataStreamModuleU3VTest, AnInternalTransferFaultMarksTheBlockAndKeepsTheProcess)
{
    addCamera();
    fakeusb::addStreamEndpoint(0, kStreamEndpoint);
    TestDevice& device = createDevice();
    ASSERT_EQ(device.Open(DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    libusb_device_handle* const pHandle = device.GetImpl().handle_;
    // The stream is built by hand instead of through CreateStream, so the test has to claim
    // interface 2 itself.
    ASSERT_EQ(libusbx::libusb_claim_interface_and_set_alt_setting(pHandle, 2, 0), 0);
    {
        CollectingStream stream(0, pHandle, *device.GetStreamPipes()[0], &device);
        // Declared after the stream and therefore destroyed before it. Both are gone before the
        // device is closed.
        std::unique_ptr<GenTLBuffer> pBuffer = stream.CreateBuffer(nullptr, 1024, nullptr);
        auto& buffer = dynamic_cast<GenTLBufferU3V_libusbx&>(*pBuffer);
        // Gives the buffer a single payload transfer, which is the slot used below.
        buffer.SetTransferCount(1, false);
        uint32_t status = 0;
        // 7 is not a valid handle type. The return value true says that the transfer is dealt
        // with, so a caller does not wait for it further, and status carries the error bit.
        EXPECT_TRUE(stream.HandleEvents(&buffer, status, 7, 0));
        EXPECT_EQ(status, 0x200u);
        EXPECT_EQ(linesWith("HandleEvents(236): Invalid handle type (7)(index 0)! Terminating!"), 1u);
        GenTLBufferU3V_libusbx::TransferSlot& slot = *buffer.Slot(zv::htPayload, 0);
        libusb_transfer* const pTransfer = libusbx::LibraryAdapter::instance()->plibusb_alloc_transfer_(0);
        slot.transfer = pTransfer;
        // The slot only looks submitted; the transfer was never handed to libusb.
        slot.queued = true;
        // A submitted transfer carries its completion parameter here. Without it the collection
        // cannot tell whether the transfer has ended and has to give up.
        pTransfer->user_data = nullptr;
        status = 0;
        EXPECT_TRUE(stream.HandleEvents(&buffer, status, zv::htPayload, 0));
        EXPECT_EQ(status, 0x200u);
        EXPECT_EQ(linesWith("No transfer completion parameter is attached to this"), 1u);
        // The test allocated the transfer itself, so it frees it through the same library.
        libusbx::LibraryAdapter::instance()->plibusb_free_transfer_(pTransfer);
    }
}

// Sends the stored inputs through the fuzz entry as an ordinary test. There is no result to
// compare: an input fails the test by crashing or by a check inside the entry.
TEST(U3VStreamPackets, ReplaysTheFuzzSeeds)
{
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_U3V_STREAM_CORPUS_DIR)) {
        std::ifstream file(entry.path(), std::ios::binary);
        // Braces work here because the iterators do not convert to bytes, so the constructor for a
        // range is chosen. Binary mode keeps the bytes as they are on disk.
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        u3vStreamFuzzEntry(bytes.data(), bytes.size());
        ++count;
    }
    // An empty directory would otherwise pass without testing anything.
    EXPECT_GT(count, 0u);
}

// What the leader and trailer of each USB3 Vision payload type leave in a buffer.
struct PayloadTypeCase
{
    const char* name;
    // The payload type as the leader states it; genTLType below is what the buffer reports to the
    // consumer.
    uint16_t tlType;
    uint32_t genTLType;
    // The bytes counted on top of the payload. They depend on the type: an image has 52 + 32 = 84,
    // and 88 with the four more trailer bytes of extended chunks.
    uint64_t overhead;
    bool hasImage;
    // The length of the trailer handed to the parser, which varies with the payload type.
    size_t trailerSize;
    // Taken from the trailer and not from the leader, and 0 for types that are not images.
    uint64_t height;
    uint64_t chunkLayoutID;
    // Whether the parser reports the type as unsupported. Its buffer is still processed, with the
    // payload size taken from the trailer.
    bool isUnsupported;
};

class U3VStreamPacketsPayloadType : public ::testing::TestWithParam<PayloadTypeCase>
{
protected:
    // The buffer and the parser write to this log, so the messages can be checked without a
    // device.
    zv::test::CCapturingLogger m_log;
};

// Copies leader and trailer into the buffer's areas, as finished transfers would leave them, and
// runs the parser on both without stream or threads.
TEST_P(U3VStreamPacketsPayloadType, FillsTheBuffer)
{
    const PayloadTypeCase& c = GetParam();
    GenTLBufferU3V_libusbx buffer(nullptr, 4096, nullptr, 1, &m_log, 0);
    // Room for the leader and the trailer; the copies below must not be longer than this.
    buffer.AllocateAreas(1024, 1024, 0);
    LeaderFields leader;
    leader.blockID = 0x42;
    leader.payloadType = c.tlType;
    leader.width = 64;
    leader.height = 32;
    leader.timestamp = 777;
    const std::vector<uint8_t> leaderData = leaderBytes(leader);
    std::memcpy(buffer.GetLeaderArea(), leaderData.data(), leaderData.size());
    // Has to run before the trailer is processed: the trailer carries no payload type, so its
    // meaning follows from the leader, and its block ID is compared with the leader's.
    zv::u3vstream::ProcessLeader(buffer, leaderData.size(), m_log);
    TrailerFields trailer;
    trailer.blockID = 0x42;
    trailer.validPayloadSize = 2048;
    // Smaller than the leader's 32, so an expected height of 16 proves that the trailer decides
    // how many lines arrived.
    trailer.sizeY = 16;
    trailer.chunkLayoutID = 0x55;
    trailer.size = c.trailerSize;
    std::vector<uint8_t> trailerData = trailerBytes(trailer);
    if (c.tlType == 0x4000) {
        // Chunk data carries the layout ID where images carry their height.
        putFitting(trailerData, 28, 0x55, 4);
    }
    std::memcpy(buffer.GetTrailerArea(), trailerData.data(), trailerData.size());
    zv::u3vstream::ProcessTrailer(buffer, trailerData.size(), m_log);
    EXPECT_EQ(buffer.GetPayloadType(), c.genTLType);
    // For an image 84 + 2048 = 2132. The unknown type has no known packet sizes, so only the 2048
    // count.
    EXPECT_EQ(buffer.GetTransferredByteCount(), c.overhead + 2048);
    EXPECT_EQ((buffer.GetFlags() & zv::bsImagePresent) != 0, c.hasImage);
    EXPECT_NE(buffer.GetFlags() & zv::bsTrailerSeen, 0u);
    EXPECT_EQ(buffer.GetSizeFilled(), 2048u);
    // The two unsupported types, 0x1002 and the unknown one, keep a timestamp of 0; the others
    // take the 777 from the leader.
    EXPECT_EQ(buffer.Delivery().timestamp, c.genTLType != 0 && c.tlType != 0x1002 ? 777u : 0u);
    EXPECT_EQ(buffer.Delivery().height, c.height);
    EXPECT_EQ(buffer.Delivery().chunkLayoutID, c.chunkLayoutID);
    // Supported types are checked for the absence of the message, the unsupported ones for its
    // exact text with their own type number.
    EXPECT_EQ(hasMessage(m_log, std::string("ESetLeaderData: Unsupported payload type 0x") +
                                    (c.tlType == 0x1002 ? "1002" : "7777") + ".\n"),
              c.isUnsupported);
}

// GenDCContainer is reported to the consumer as GenDC and counts the same 56 bytes, although its
// type is logged as unsupported. The unknown type ends with a payload type of 0. Only the two
// image types set the image flag, and only the two chunk types take over the layout ID 0x55.
INSTANTIATE_TEST_SUITE_P(
    Cases, U3VStreamPacketsPayloadType,
    ::testing::Values(PayloadTypeCase{"Image", 0x0001, PAYLOAD_TYPE_IMAGE, 84, true, 32, 16, 0, false},
                      PayloadTypeCase{"GenDC", 0x1001, PAYLOAD_TYPE_GENDC, 56, false, 28, 0, 0, false},
                      PayloadTypeCase{"GenDCContainer", 0x1002, PAYLOAD_TYPE_GENDC, 56, false, 28, 0, 0, true},
                      PayloadTypeCase{"ChunkData", 0x4000, PAYLOAD_TYPE_CHUNK_ONLY, 60, false, 32, 0, 0x55, false},
                      PayloadTypeCase{"ImageWithExtendedChunks", 0x4001, PAYLOAD_TYPE_IMAGE, 88, true, 36, 16, 0x55,
                                      false},
                      PayloadTypeCase{"Unknown", 0x7777, 0, 0, false, 28, 0, 0, true}),
    [](const ::testing::TestParamInfo<PayloadTypeCase>& info) { return std::string(info.param.name); });
