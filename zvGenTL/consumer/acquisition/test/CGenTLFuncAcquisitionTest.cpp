// The acquisition start on a scripted device with data streams: the order of the producer calls and the device's
// AcquisitionStart, the frame counts, the refusals and their texts.
#include "streamFuncFixture.h"

#include "gentlconsumer/GenTLProducerAdapter.h"
#include "kelvane/kelvane.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zv::test {
namespace {

// Runs the acquisition functions against a scripted producer and then checks the recorded producer
// calls, register writes, log messages and last error. StartTest::start prepares streams and
// registers and switches call logging on last, and startSequence reduces the log to the order of
// stream starts and device start. The tests go from the standard start through the start by source
// selector to the application's start and stop. The remaining ones use StreamFuncTest directly for
// the post-processing thread, the statistics reset and the buffer size.
constexpr uint64_t kStartFrameCountAddress = 0x60;
constexpr uint64_t kStartSourceSelectorAddress = 0x50;
// Raw values for the acquisition mode register. The test that brings its own AcquisitionMode
// description declares SingleFrame with the same value 1, so the two have to agree.
constexpr uint32_t kContinuous = 0;
constexpr uint32_t kSingleFrame = 1;
constexpr uint32_t kMultiFrame = 2;

// The integer feature passes straight through to its register, so the number given to setRegisters
// is the frame count the code under test reads.
const std::string kFrameCountXml = intRegXml("AcquisitionFrameCountReg", kStartFrameCountAddress) +
                                   "<Integer Name=\"AcquisitionFrameCount\"><pValue>AcquisitionFrameCountReg</pValue>"
                                   "</Integer>";
// Declares three sources while start() builds two streams by default. Source2 is therefore a valid
// selector value with no stream behind it, which the refusal test needs.
const std::string kSourceSelectorXml =
    intRegXml("SourceSelectorReg", kStartSourceSelectorAddress) +
    "<Enumeration Name=\"SourceSelector\"><EnumEntry Name=\"Source0\"><Value>0</Value></EnumEntry><EnumEntry "
    "Name=\"Source1\"><Value>1</Value></EnumEntry><EnumEntry Name=\"Source2\"><Value>2</Value></EnumEntry>"
    "<pValue>SourceSelectorReg</pValue></Enumeration>";

std::string startLastErrorText()
{
    char text[1024] = {};
    size_t size = sizeof(text);
    int32_t code = 0;
    kelvaneGetLastError(&code, text, &size);
    return text;
}

// Each test calls start() first, because the other helpers work on the streams and functions it
// builds.
class StartTest : public StreamFuncTest
{
protected:
    // Two streams of the other producer's flavour, created and opened; the registers hold mode and frame count.
    TestGenTLFunc& start(uint32_t mode, uint32_t frameCount = 0, const std::string& extra = kFrameCountXml,
                         uint32_t streams = 2, const std::string& flavour = "full")
    {
        buildStreams(flavour, streams, extra);
        setRegisters(mode, frameCount);
        // The node map read the registers while it was built.
        func().InvalidateFeatureCaches();
        func().CreateStreams(false);
        // Switched on after the streams exist, so that the access log begins with the calls the
        // test itself causes.
        client().setCallLogging(true);
        return func();
    }

    // Writes into the scripted registers past the node map. Values the node map has cached stay as
    // they were until InvalidateFeatureCaches is called.
    void setRegisters(uint32_t mode, uint32_t frameCount)
    {
        client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, kAcquisitionModeAddress,
                              littleEndian(mode));
        client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, kStartFrameCountAddress,
                              littleEndian(frameCount));
    }

    // Has an effect only when start() was given kSourceSelectorXml, and must come after it because
    // func() has to exist.
    void selectSource(uint32_t index)
    {
        client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, kStartSourceSelectorAddress,
                              littleEndian(index));
        func().InvalidateFeatureCaches();
    }

    // The frame counts of DSStartAcquisition and "start" for the AcquisitionStart write, in call order.
    std::vector<std::string> startSequence()
    {
        std::vector<std::string> sequence;
        for (const AccessRecord& record : client().accessLog()) {
            // Port writes count only at the AcquisitionStart address, so other register traffic
            // does not disturb the compared order.
            if (record.function == "DSStartAcquisition")
                sequence.push_back(record.moduleID + ":" + std::to_string(record.number));
            else if (record.function == "GCWritePort" && record.number == kAcquisitionStartAddress)
                sequence.push_back("start");
        }
        return sequence;
    }

    // Has to build the same text as startSequence: stream(0, 10) is the ID of stream 0, a colon
    // and 10.
    static std::string stream(uint32_t index, uint64_t frames) { return streamID(index) + ":" + std::to_string(frames); }
};

// The streams must be running before the device is told to send, hence "start" at the end of the
// expected order.
TEST_F(StartTest, ContinuousStartsEveryStreamInOrderThenTheDevice)
{
    start(kContinuous);
    EXPECT_EQ(func().StartAcquisition_Standard(), 0);
    EXPECT_EQ(startSequence(), (std::vector<std::string>{stream(0, GENTL_INFINITE), stream(1, GENTL_INFINITE), "start"}));
    EXPECT_TRUE(func().GetAcquisitionRun().IsStarted());
    // A single true: the layout is locked once for the whole start, not once for each stream.
    EXPECT_EQ(func().layoutActiveCalls, std::vector<bool>{true});
    // Started: a second standard start is refused silently.
    const size_t errors = messages('E').size();
    // The same code, -2145, answers in the other tests that start something already running.
    EXPECT_EQ(func().StartAcquisition_Standard(), -2145);
    EXPECT_EQ(messages('E').size(), errors);
}

// With 5 frames and two streams, each stream is asked for 5 * 2 = 10.
TEST_F(StartTest, MultiFrameRequestsTheCountTimesTheStreamsOnEachStream)
{
    start(kMultiFrame, 5);
    EXPECT_EQ(func().StartAcquisition_Standard(), 0);
    EXPECT_EQ(startSequence(), (std::vector<std::string>{stream(0, 10), stream(1, 10), "start"}));
    EXPECT_TRUE(func().GetAcquisitionRun().IsStarted());
}

// The product 0 * 2 leaves nothing to request. Each stream then gets an error line in place of its
// DSStartAcquisition call, yet the start returns 0 and the device is started.
TEST_F(StartTest, MultiFrameOfZeroFramesStartsNoStreamButTheDevice)
{
    start(kMultiFrame, 0);
    EXPECT_EQ(func().StartAcquisition_Standard(), 0);
    EXPECT_EQ(startSequence(), std::vector<std::string>{"start"});
    size_t zeroFrameLines = 0;
    for (const std::string& line : messages('E'))
        if (line.find("StartAcquisition_Standard: ERROR during call to DSStartAcquisition(") == 0 &&
            line.find("requested the acquisition of 0 frames!") != std::string::npos)
            ++zeroFrameLines;
    // One line for each of the two streams.
    EXPECT_EQ(zeroFrameLines, 2u);
    EXPECT_TRUE(func().GetAcquisitionRun().IsStarted());
}

// A single-frame start does not mark the run as started, so the second call cannot be refused on
// that ground; it is refused because the streams are still grabbing.
TEST_F(StartTest, SingleFrameTakesOneFrameWithoutLockingTheLayoutAndRefusesWhileGrabbing)
{
    start(kSingleFrame);
    EXPECT_EQ(func().StartAcquisition_Standard(), 0);
    EXPECT_EQ(startSequence(), (std::vector<std::string>{stream(0, 1), stream(1, 1), "start"}));
    EXPECT_TRUE(func().layoutActiveCalls.empty());
    EXPECT_FALSE(func().GetAcquisitionRun().IsStarted());
    const size_t errors = messages('E').size();
    EXPECT_EQ(func().StartAcquisition_Standard(), -2145);
    EXPECT_EQ(messages('E').size(), errors);
    // Still the three records of the first start: the refused call reached neither the producer
    // nor the device.
    EXPECT_EQ(startSequence().size(), 3u);
}

// Sets the device up by hand instead of calling start(), because it needs a description whose
// AcquisitionMode has SingleFrame as its only entry.
TEST_F(StartTest, ModeWithoutContinuousEntryFailsWithTheNullPointerText)
{
    const std::string mode =
        intRegXml("AcquisitionModeReg", kAcquisitionModeAddress) +
        "<Enumeration Name=\"AcquisitionMode\"><EnumEntry Name=\"SingleFrame\"><Value>1</Value></EnumEntry>"
        "<pValue>AcquisitionModeReg</pValue></Enumeration>";
    useProducer("full");
    client().setStreamCount(kPelkanDeviceID, 1);
    client().setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_DEVICE, kPelkanDeviceID, DEVICE_INFO_TLTYPE,
                     ScriptedValue::text("GEV"));
    script(describe({"AcquisitionMode"}, mode));
    setRegisters(kSingleFrame, 0);
    DevicePelkan& device = makeDevice(makeInfo());
    device.UpdateDescriptionFileLocations();
    TestDriverConfig config;
    config.pLogWriter = &m_log;
    // The driver takes ownership of the returned object. The raw pointer kept here gives the test
    // access to it and is valid only as long as the driver keeps that object.
    config.makeDeviceHead = [this](CDriver* pDriver) {
        auto pFunc = std::make_unique<TestGenTLFunc>(pDriver);
        m_pStreamFunc = pFunc.get();
        return pFunc;
    };
    m_pStreamDriver = std::make_unique<TestDriver>(device, config);
    // Written again once the driver exists, and followed by the invalidation, so that the start
    // reads the mode from the register and not from a cached value.
    setRegisters(kSingleFrame, 0);
    func().InvalidateFeatureCaches();
    func().CreateStreams(false);
    client().setCallLogging(true);
    EXPECT_EQ(func().StartAcquisition_Standard(), -2122);
    EXPECT_EQ(client().callCount("DSStartAcquisition"), 0u);
    ASSERT_FALSE(messages('E').empty());
    // rfind with position 0 is a prefix test: the message has to begin with the function name and
    // an opening parenthesis.
    EXPECT_EQ(messages('E').back().rfind("StartAcquisition_Standard(", 0), 0u);
    EXPECT_NE(messages('E').back().find("NULL pointer"), std::string::npos);
    EXPECT_NE(startLastErrorText().find("NULL pointer"), std::string::npos);
}

// Destroyed channels still count as reported, hence the 2 in the text. The log line carries the
// last-error text followed by a full stop and a line break.
TEST_F(StartTest, AllChannelsClosedIsRefused)
{
    start(kContinuous);
    channel(0).Destroy();
    channel(1).Destroy();
    EXPECT_EQ(func().StartAcquisition_Standard(), -2122);
    const std::string text =
        "Cannot start the acquisition because non of the 2 reported GenTL stream channels is operational right now";
    ASSERT_FALSE(messages('E').empty());
    EXPECT_NE(messages('E').back().find(text + ".\n"), std::string::npos);
    EXPECT_EQ(startLastErrorText(), text);
    EXPECT_EQ(client().callCount("DSStartAcquisition"), 0u);
}

// One open channel is enough. The closed one is passed over without an error, and the device is
// started as usual.
TEST_F(StartTest, OneOfTwoChannelsClosedStartsTheOpenOne)
{
    start(kContinuous);
    channel(1).Destroy();
    EXPECT_EQ(func().StartAcquisition_Standard(), 0);
    EXPECT_EQ(startSequence(), (std::vector<std::string>{stream(0, GENTL_INFINITE), "start"}));
}

TEST_F(StartTest, FailingAcquisitionStartStopsTheStreamsAndReturnsItsCode)
{
    start(kContinuous);
    // The first port write from here on fails. The expected two stops show that both streams were
    // already running when the device's start command was refused, so they have to be taken back.
    client().injectError("GCWritePort", 1, GC_ERR_IO, "write refused");
    const int result = func().StartAcquisition_Standard();
    EXPECT_NE(result, 0);
    EXPECT_EQ(client().callCount("DSStopAcquisition"), 2u);
    EXPECT_FALSE(func().GetAcquisitionRun().IsStarted());
    EXPECT_NE(startLastErrorText().find("Failed to start the acquisition ("), std::string::npos);
}

// Selector value 2 is a declared entry, but the two streams have the indices 0 and 1. The refusal
// has to come before any producer call.
TEST_F(StartTest, MultiSourceSelectorBeyondTheStreamsIsRefused)
{
    start(kContinuous, 0, kSourceSelectorXml, 2);
    selectSource(2);
    EXPECT_EQ(func().DispatchStartAcquisition(), -2122);
    EXPECT_EQ(startLastErrorText(), "The current value of 'SourceSelector'(2) does not correspond to a stream channel "
                               "index (0 - 2)! Don't know which stream to start!");
    EXPECT_EQ(client().callCount("DSStartAcquisition"), 0u);
}

// Starting one source neither marks the run as started nor locks the layout. The second refusal
// therefore comes from stream 1 itself and names it in the last error, whereas the standard start
// refuses without a message.
TEST_F(StartTest, MultiSourceStartsOnlyTheSelectedStreamAndRefusesItWhileGrabbing)
{
    start(kContinuous, 0, kSourceSelectorXml);
    selectSource(1);
    EXPECT_EQ(func().DispatchStartAcquisition(), 0);
    EXPECT_EQ(startSequence(), (std::vector<std::string>{stream(1, GENTL_INFINITE), "start"}));
    EXPECT_FALSE(func().GetAcquisitionRun().IsStarted());
    EXPECT_TRUE(func().layoutActiveCalls.empty());
    EXPECT_EQ(func().DispatchStartAcquisition(), -2145);
    EXPECT_EQ(startLastErrorText(), "Acquisition for stream 1 is already running");
}

// The failed attempt is in the call log too, so the sequence shows stream 0 but no "start" after
// it. The producer's error reaches the caller as the converted driver code.
TEST_F(StartTest, MultiSourceFailingStreamStartReturnsItsCodeAndStartsNoDevice)
{
    start(kContinuous, 0, kSourceSelectorXml);
    selectSource(0);
    client().injectError("DSStartAcquisition", 1, GC_ERR_RESOURCE_IN_USE, "busy");
    const int result = func().DispatchStartAcquisition();
    EXPECT_EQ(result, GCErrorToDriverErrorCode(GC_ERR_RESOURCE_IN_USE));
    EXPECT_NE(result, 0);
    EXPECT_EQ(startSequence(), std::vector<std::string>{stream(0, GENTL_INFINITE)});
    EXPECT_NE(startLastErrorText().find("for stream 0: GC_ERR_RESOURCE_IN_USE"), std::string::npos);
}

// Differs from the standard start with zero frames: here the device is not started either, though
// the result is still 0.
TEST_F(StartTest, MultiSourceMultiFrameOfZeroStartsNothing)
{
    start(kMultiFrame, 0, kSourceSelectorXml + kFrameCountXml);
    selectSource(0);
    EXPECT_EQ(func().DispatchStartAcquisition(), 0);
    EXPECT_TRUE(startSequence().empty());
}

// ---- The application's start and stop ----

// The acquisition start of "AcquisitionStart@i": a request prepared and not yet queued reaches the producer first.
TEST_F(StartTest, ApplicationStartWaitsForAPreparedRequestThenStartsEveryStream)
{
    start(kContinuous);
    PendingRequests& pending = func().GetPendingRequests();
    // One request counted as prepared but not yet queued, which is what the start has to wait for.
    ASSERT_TRUE(pending.Count(3));
    // Runs on a second thread because the call blocks until this one gives the request back with
    // Uncount.
    std::future<int> started = std::async(std::launch::async, [this] { return func().StartAcquisition(); });
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Waits until the other thread is known to be waiting. Without this the empty sequence checked
    // below could merely mean that the thread had not run yet.
    while (!pending.HasWaiter() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
    ASSERT_TRUE(pending.HasWaiter());
    EXPECT_TRUE(startSequence().empty());
    EXPECT_TRUE(pending.Uncount(3));
    // Returns only when the start has finished, so the sequence is complete when it is compared.
    EXPECT_EQ(started.get(), 0);
    EXPECT_EQ(startSequence(),
              (std::vector<std::string>{stream(0, GENTL_INFINITE), stream(1, GENTL_INFINITE), "start"}));
    EXPECT_TRUE(func().GetAcquisitionRun().IsStarted());
}

// The same call as in the test above, but the description now has a source selector, and that
// makes it start the selected stream alone.
TEST_F(StartTest, ApplicationStartWithAWritableSourceSelectorStartsOnlyThatStream)
{
    start(kContinuous, 0, kSourceSelectorXml);
    selectSource(1);
    EXPECT_EQ(func().StartAcquisition(), 0);
    EXPECT_EQ(startSequence(), (std::vector<std::string>{stream(1, GENTL_INFINITE), "start"}));
}

// The stop of "AcquisitionStop@i" sends the device's AcquisitionStop also when no start was seen, stops every
// stream and flushes nothing; after a start it unlocks the layout.
TEST_F(StartTest, ApplicationStopSendsTheStopCommandWithoutFlushing)
{
    start(kContinuous);
    // Taken as a baseline so that the checks count only the stop commands sent from here on.
    const size_t stopWrites = writesAt(kAcquisitionStopAddress).size();
    EXPECT_EQ(func().StopAcquisition(), 0);
    EXPECT_EQ(writesAt(kAcquisitionStopAddress).size(), stopWrites + 1);
    EXPECT_EQ(client().callCount("DSStopAcquisition"), 2u);
    EXPECT_EQ(client().callCount("DSFlushQueue"), 0u);
    // Nothing was locked, so the stop does not report an unlock either.
    EXPECT_TRUE(func().layoutActiveCalls.empty());

    ASSERT_EQ(func().StartAcquisition(), 0);
    EXPECT_EQ(func().StopAcquisition(), 0);
    EXPECT_EQ(writesAt(kAcquisitionStopAddress).size(), stopWrites + 2);
    EXPECT_FALSE(func().GetAcquisitionRun().IsStarted());
    // The true comes from the start and the false from the second stop; the first stop added
    // nothing.
    EXPECT_EQ(func().layoutActiveCalls, (std::vector<bool>{true, false}));
    EXPECT_EQ(client().callCount("DSFlushQueue"), 0u);
}

// No start comes first, so this also shows that the selected stream is stopped, and the device's
// stop command sent, without one.
TEST_F(StartTest, ApplicationStopWithAWritableSourceSelectorStopsOnlyThatStream)
{
    start(kContinuous, 0, kSourceSelectorXml);
    selectSource(0);
    const size_t stopWrites = writesAt(kAcquisitionStopAddress).size();
    EXPECT_EQ(func().StopAcquisition(), 0);
    EXPECT_EQ(client().callCount("DSStopAcquisition"), 1u);
    EXPECT_EQ(writesAt(kAcquisitionStopAddress).size(), stopWrites + 1);
    EXPECT_EQ(client().callCount("DSFlushQueue"), 0u);
}

// Linux lists each thread of the process as a directory whose comm file holds the thread's name.
// Names there are limited to 15 characters, which the expected one fits. As a set holds a name
// once, count gives 0 or 1 however many threads share it.
std::set<std::string> startThreadNames()
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names.insert(name);
    }
    return names;
}

// With no stream the call leaves the thread unstarted. The name list confirms this from the
// system's side, independently of isRunning.
TEST_F(StreamFuncTest, PostProcessingThreadRunsOnlyWithAStream)
{
    buildStreams("full", 0);
    func().StartPostProcessingThread();
    EXPECT_FALSE(func().GetPostProcessingThread().isRunning());
    EXPECT_EQ(startThreadNames().count("SER1C_PP"), 0u);
}

// The name seen by the system joins the device's serial, SER1C, and the suffix _PP.
TEST_F(StreamFuncTest, PostProcessingThreadStartsAtLevelFiveWithTheSerialPrefix)
{
    buildStreams("full", 1);
    func().StartPostProcessingThread();
    ASSERT_EQ(func().GetStreamChannels().GetCount(), 1u);
    EXPECT_TRUE(func().GetPostProcessingThread().isRunning());
    EXPECT_EQ(func().GetPostProcessingThread().getPriority(), 5u);
    EXPECT_EQ(startThreadNames().count("SER1C_PP"), 1u);
}

} // namespace
} // namespace zv::test

namespace zv::test {
namespace {

// Logging starts after the streams are created, so the two calls belong to the reset, one for each
// stream.
TEST_F(StreamFuncTest, StatisticsResetReachesEveryStreamOfTheOwnProducer)
{
    buildStreams("own", 2);
    func().CreateStreams(false);
    client().setCallLogging(true);
    func().ResetStreamChannelStatistics();
    EXPECT_EQ(client().callCount("TLIZV_DSSetStreamParam"), 2u);
}

// Stream 0 declares its own payload size, so 12345 wins over the layout's 777. Stream 1 declares
// none and gets 777.
TEST_F(StreamFuncTest, BufferSizeComesFromTheStreamWhenItDefinesOne)
{
    buildStreams("full", 2);
    setStreamInfo(0, STREAM_INFO_DEFINES_PAYLOADSIZE, flag(true));
    setStreamInfo(0, STREAM_INFO_PAYLOAD_SIZE, ScriptedValue::sizeT(12345));
    func().CreateStreams(false);
    func().streamPayloadSize = 777;
    EXPECT_EQ(func().GetBufferSize(0), 12345u);
    EXPECT_EQ(func().GetBufferSize(1), 777u);
    // An index without a channel asks the layout only.
    EXPECT_EQ(func().GetBufferSize(7), 777u);
}

} // namespace
} // namespace zv::test
