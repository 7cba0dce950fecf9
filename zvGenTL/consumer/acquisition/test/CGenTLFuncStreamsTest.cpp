// Stream creation, the stops and the setting handlers of the function object on a scripted device with data
// streams.
#include "streamFuncFixture.h"

#include "driverframework/ObjectHandlerCall.h"
#include "gentlcommon/GenTLExtensions.h"
#include "gentlconsumer/GenICamAdapterRemoteDevice.h"
#include "gentlconsumer/StreamChannelDataZV.h"
#include "kelvane/kelvane.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

namespace zv::test {
namespace {

using treecalls::entryOf;
using treecalls::listOf;
using treecalls::readInt32;
using treecalls::writeInt32;

// Register that the multi-source stop test adds to the device description as the store behind
// SourceSelector. That test writes the scripted device's memory here to choose the selected
// source.
constexpr uint64_t kSourceSelectorAddress = 0x50;

// Looks the entry up in the system template list. Sub-index -2 of the returned property holds its
// minimum and -1 its maximum, which is how the limits test reads and writes them.
HOBJ requestCount(CDriver& driver)
{
    return entryOf(listOf(driver.GetSystemTemplate()), CDriver::kSystemRequestCount);
}

// ---- Creation ----

struct LimitsCase
{
    const char* name;
    // Producer variant handed to buildStreams. With "own" the stream limits replace the preset
    // ones, with "full" the preset ones stay.
    const char* flavour;
    int32_t minimum;
    int32_t maximum;
};

class CreateStreamsLimits : public StreamFuncTest, public ::testing::WithParamInterface<LimitsCase>
{
};

// Two streams announce 4 to 16 buffers each. For the own producer the maxima add up, 16 + 16 = 32,
// while the expected minimum stays 4 and does not become 8. For the other producer CreateStreams
// must leave the limits alone.
TEST_P(CreateStreamsLimits, SumTheAnnouncementLimitsOfTheOwnProducersStreams)
{
    buildStreams(GetParam().flavour, 2);
    for (uint32_t i = 0; i < 2; ++i) {
        setStreamInfo(i, STREAM_INFO_BUF_ANNOUNCE_MIN, ScriptedValue::uint64(4));
        setStreamInfo(i, STREAM_INFO_BUF_ANNOUNCE_MAX, ScriptedValue::uint64(16));
    }
    const HOBJ hCount = requestCount(*m_pStreamDriver);
    // Known starting limits of 1 to 256, so that the "full" case can tell untouched limits from
    // ones that CreateStreams has written.
    writeInt32(hCount, 256, -1);
    writeInt32(hCount, 1, -2);
    func().CreateStreams(false);
    EXPECT_EQ(readInt32(hCount, -2), GetParam().minimum);
    EXPECT_EQ(readInt32(hCount, -1), GetParam().maximum);
}

INSTANTIATE_TEST_SUITE_P(Cases, CreateStreamsLimits,
                         ::testing::Values(LimitsCase{"OwnProducer", "own", 4, 32},
                                           LimitsCase{"OtherProducer", "full", 1, 256}),
                         [](const auto& info) { return std::string(info.param.name); });

// The request queue's maximum is a zero-based stream index, so three streams give 2. With more
// than one stream the channels also run capture threads, in contrast to the single-stream test
// below.
TEST_F(StreamFuncTest, ThreeStreamsAllowTwoAsHighestRequestQueue)
{
    buildStreams("full", 3);
    func().CreateStreams(false);
    const HOBJ hQueue = entryOf(listOf(m_pStreamDriver->GetRequestCtrlTemplate()), CDriver::kRequestCtrlRequestQueue);
    EXPECT_EQ(readInt32(hQueue, -1), 2);
    EXPECT_EQ(func().GetStreamChannels().GetCount(), 3u);
    EXPECT_TRUE(channel(0).IsCaptureThreadRunning());
    EXPECT_TRUE(channel(2).IsCaptureThreadRunning());
    std::set<std::string> names;
    // On Linux this directory has one subdirectory per thread of the process, and its comm file
    // holds the thread's name. The kernel cuts such names to 15 characters, which the names looked
    // for here stay under.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names.insert(name);
    }
    // The set drops duplicates, so a count of 1 says that a thread of this name exists, not how
    // many there are.
    EXPECT_EQ(names.count("SER1C_W0"), 1u);
    EXPECT_EQ(names.count("SER1C_W2"), 1u);
}

// A single stream leaves the queue's maximum at 0 and needs no capture thread, yet its channel is
// opened by CreateStreams like the others.
TEST_F(StreamFuncTest, OneStreamRunsNoCaptureThreadAndKeepsTheRequestQueue)
{
    buildStreams("own", 1);
    func().CreateStreams(false);
    const HOBJ hQueue = entryOf(listOf(m_pStreamDriver->GetRequestCtrlTemplate()), CDriver::kRequestCtrlRequestQueue);
    EXPECT_EQ(readInt32(hQueue, -1), 0);
    ASSERT_EQ(func().GetStreamChannels().GetCount(), 1u);
    // Checks the dynamic type of the channel that was created for the own producer. The cast to a
    // pointer yields null on a mismatch instead of throwing.
    EXPECT_NE(dynamic_cast<StreamChannelDataZV*>(&channel(0)), nullptr);
    EXPECT_FALSE(channel(0).IsCaptureThreadRunning());
    EXPECT_EQ(channel(0).GetOpenCount(), 1u);
}

// The streams ask for 64 and 4096 bytes, and the larger value has to win. It must appear in two
// places: entry 6 of the info list and the driver's indexed value 0.
TEST_F(StreamFuncTest, LargestAlignmentIsPublished)
{
    buildStreams("full", 2);
    setStreamInfo(0, STREAM_INFO_BUF_ALIGNMENT, ScriptedValue::uint64(64));
    setStreamInfo(1, STREAM_INFO_BUF_ALIGNMENT, ScriptedValue::uint64(4096));
    func().CreateStreams(false);
    EXPECT_EQ(readInt32(entryOf(listOf(m_pStreamDriver->GetInfoList()), 6)), 4096);
    EXPECT_EQ(m_pStreamDriver->GetIndexedValue(0), 4096);
}

TEST_F(StreamFuncTest, FailedStreamCountLeavesNoChannelAndAlignmentZero)
{
    buildStreams("full", 2);
    // Has to be set before CreateStreams, which makes the failing call. The failure does not come
    // back as an exception: it shows in the empty channel list, the alignment of 0 and the log.
    client().injectError("DevGetNumDataStreams", 1, GC_ERR_ERROR, "no streams today");
    func().CreateStreams(false);
    EXPECT_TRUE(func().GetStreamChannels().IsEmpty());
    EXPECT_EQ(readInt32(entryOf(listOf(m_pStreamDriver->GetInfoList()), 6)), 0);
    ASSERT_FALSE(messages('E').empty());
    EXPECT_NE(messages('E').back().find("CreateStreams: ERROR while calling pDevGetNumDataStreams_"),
              std::string::npos);
}

// The second open call fails, so stream 0 opens and stream 1 does not. The failed stream still
// gets a channel object, with a null stream handle, which keeps channel indices equal to stream
// indices.
TEST_F(StreamFuncTest, StreamThatFailsToOpenIsReportedAndTheOthersOpen)
{
    buildStreams("full", 2);
    client().injectError("DevOpenDataStream", 2, GC_ERR_RESOURCE_IN_USE, "stream busy");
    func().CreateStreams(false);
    ASSERT_EQ(func().GetStreamChannels().GetCount(), 2u);
    EXPECT_NE(channel(0).GetStreamHandle(), nullptr);
    EXPECT_EQ(channel(1).GetStreamHandle(), nullptr);
    // The number after the function name is left open. regex_match needs the whole message to fit,
    // including the final line break, and in the raw string \n reaches the regex engine as its own
    // escape. Two codes appear: the producer's -1004 and the library's -2124.
    const std::regex expected(R"(CreateStreams\([0-9]+\): ERROR: Failed to create data stream 1\(GenTL producer )"
                              R"(reported: 'stream busy'\(-1004\), autoneg: 1\)\(-2124\)\.\n)");
    EXPECT_TRUE(std::regex_match(messages('E').back(), expected)) << messages('E').back();
    char text[512] = {};
    int32_t code = 0;
    size_t size = sizeof(text);
    kelvaneGetLastError(&code, text, &size);
    // The C interface reports the library's code, not the producer's -1004.
    EXPECT_EQ(code, -2124);
}

// The results fit a call that returns the previous state. The first call finds the listener off
// and leaves it off because the setting is 0. The second also returns false, although it starts
// the listener, and the third returns true because the listener was running until then.
TEST_F(StreamFuncTest, ErrorListenerStaysOffWithoutRegisterErrorEvent)
{
    buildStreams("full", 1);
    writeInt32(m_pDevice->GetEntryHandle(DevicePelkan::eiRegisterErrorEvent), 0);
    EXPECT_FALSE(func().SetErrorListenerThreadActive(true));
    EXPECT_FALSE(func().GetErrorListenerThread().isRunning());
    writeInt32(m_pDevice->GetEntryHandle(DevicePelkan::eiRegisterErrorEvent), 1);
    EXPECT_FALSE(func().SetErrorListenerThreadActive(true));
    EXPECT_TRUE(func().SetErrorListenerThreadActive(false));
    EXPECT_FALSE(func().GetErrorListenerThread().isRunning());
}

// ---- Stops ----

struct StandardStopCase
{
    const char* name;
    const char* flavour;
    bool grabbing;
    bool flush;
    // Expected DSStopAcquisition calls made by the stop, for both streams together.
    size_t stops;
    // Expected DSFlushQueue calls for both streams together, counted from the start of the test.
    size_t flushes;
};

class StandardStop : public StreamFuncTest, public ::testing::WithParamInterface<StandardStopCase>
{
};

// The last argument is the force flag. Without it, and with no start made through the function
// object, the device's AcquisitionStop register must not be written, while the streams are still
// stopped and flushed as the case says.
TEST_P(StandardStop, UnstartedStopWithoutForceStopsStreamsButExecutesNoCommand)
{
    buildStreams(GetParam().flavour, 2);
    func().CreateStreams(false);
    // The grabbing flag is part of the loop condition, so idle cases skip the loop. The start goes
    // straight to the producer: the streams grab while the function object has seen no start.
    for (uint32_t i = 0; GetParam().grabbing && i < 2; ++i) {
        ASSERT_EQ(
            producer().pDSStartAcquisition_(channel(i).GetStreamHandle(), ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE),
            GC_ERR_SUCCESS);
    }
    const size_t commandsBefore = writesAt(kAcquisitionStopAddress).size();
    const size_t stopsBefore = client().callCount("DSStopAcquisition");
    EXPECT_EQ(func().StopAcquisition_Standard(true, GetParam().flush, false), 0);
    EXPECT_EQ(writesAt(kAcquisitionStopAddress).size(), commandsBefore);
    EXPECT_EQ(client().callCount("DSStopAcquisition") - stopsBefore, GetParam().stops);
    EXPECT_EQ(client().callCount("DSFlushQueue"), GetParam().flushes);
}

// The other producer's streams are stopped even when idle. The own producer's idle streams are not
// stopped but are still flushed, giving 0 stops and 2 flushes. The last case turns flushing off,
// hence 2 stops and 0 flushes.
INSTANTIATE_TEST_SUITE_P(Cases, StandardStop,
                         ::testing::Values(StandardStopCase{"OtherProducerAlwaysStops", "full", false, true, 2, 2},
                                           StandardStopCase{"OwnProducerSkipsIdleStreams", "own", false, true, 0, 2},
                                           StandardStopCase{"OwnProducerStopsGrabbingStreams", "own", true, false, 2,
                                                            0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Counterpart to the cases above: with the force flag set, the command is written exactly once
// although acquisition was never started.
TEST_F(StreamFuncTest, ForcedStopExecutesAcquisitionStop)
{
    buildStreams("full", 1);
    func().CreateStreams(false);
    const size_t before = writesAt(kAcquisitionStopAddress).size();
    EXPECT_EQ(func().DispatchStopAcquisition(true, false, true), 0);
    EXPECT_EQ(writesAt(kAcquisitionStopAddress).size(), before + 1);
}

// Two channels have the indices 0 and 1, so a selector value of 2 is the first one out of range.
// The dispatcher takes the multi-source path, which must return -2122 before it stops any stream.
TEST_F(StreamFuncTest, SourceSelectorEqualToTheChannelCountFailsTheMultiSourceStop)
{
    // The enumeration has three entries although only two streams are built. The value 2 is
    // therefore valid for the node itself, and the refusal has to come from the comparison with
    // the channels.
    const std::string selector =
        intRegXml("SourceSelectorReg", kSourceSelectorAddress) +
        "<Enumeration Name=\"SourceSelector\"><EnumEntry Name=\"Source0\"><Value>0</Value></EnumEntry><EnumEntry "
        "Name=\"Source1\"><Value>1</Value></EnumEntry><EnumEntry Name=\"Source2\"><Value>2</Value></EnumEntry>"
        "<pValue>SourceSelectorReg</pValue></Enumeration>";
    useProducer("full");
    client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, kSourceSelectorAddress, littleEndian(2));
    buildStreams("full", 2, selector);
    client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, kSourceSelectorAddress, littleEndian(2));
    func().CreateStreams(false);
    const size_t stopsBefore = client().callCount("DSStopAcquisition");
    EXPECT_EQ(func().DispatchStopAcquisition(true, true, false), -2122);
    EXPECT_EQ(client().callCount("DSStopAcquisition"), stopsBefore);
    const std::regex expected(R"(StopAcquisition_MultiSource\([0-9]+\): The current value of 'SourceSelector'\(2\) )"
                              R"(does not correspond to a stream channel index \(0 - 2\)! Don't know which stream to )"
                              R"(start!\.\n)");
    EXPECT_TRUE(std::regex_match(messages('E').back(), expected)) << messages('E').back();
}

// The scripted pending count stays at 1, so waiting for it to reach zero can end only by running
// out of time. The stop then still returns 0 and leaves a warning.
TEST_F(StreamFuncTest, StreamThatNeverDrainsEndsTheWaitAtTheBound)
{
    buildStreams("own", 1);
    func().CreateStreams(false);
    setStreamInfo(0, STREAM_INFO_NUM_PENDING, ScriptedValue::uint64(1));
    // Adds the entry written next, so it has to run before the write.
    func().RegisterSystemSettings();
    writeInt32(
        entryOf(listOf(m_pStreamDriver->GetSystemTemplate()), CGenTLFunc::kSettingWaitForPendingRequestsOnStopEnable),
        1);
    // Changes one bound in a local copy and hands the whole set back, so the other waits keep
    // their values. The 20 ms keep the test short.
    CGenTLFunc::WorkerWaits waits = func().GetWorkerWaits();
    waits.buffersDrainWait_ms = 20;
    func().SetWorkerWaits(waits);
    EXPECT_EQ(func().StopAcquisition_Standard(true, true, false), 0);
    ASSERT_FALSE(messages('W').empty());
    EXPECT_NE(messages('W').back().find("WaitForBuffersToDrain: WARNING"), std::string::npos);
}

// ---- Settings ----

class GenTLFuncSettingsTest : public StreamFuncTest
{
protected:
    // Registers the five settings by hand at consecutive indices, so the names must stay in the
    // order of the constants that start at kSettingFeaturePollingEnable. No change handler is
    // attached here, which is why the tests call the handlers themselves after writing.
    void registerSettings()
    {
        const HOBJ hList = listOf(m_pStreamDriver->GetSystemTemplate());
        const char* names[] = {"FeaturePollingEnable", "FeaturePollingInterval_ms", "MethodPollingInterval_ms",
                               "MethodPollingMaxRetryCount", "GenDCParserEnable"};
        for (uint32_t i = 0; i < 5; ++i)
            m_settings[i] =
                treecalls::registerProp(hList, names[i], treecalls::kTypeInt32, cfReadAccess | cfWriteAccess,
                                        CGenTLFunc::kSettingFeaturePollingEnable + i);
    }
    // Position i belongs to names[i] in registerSettings: 0 and 1 are the feature polling switch
    // and interval, 2 and 3 the method polling interval and retry count, 4 the GenDC switch. The
    // handles mean nothing until registerSettings has run.
    HOBJ m_settings[5] = {};
};

TEST_F(GenTLFuncSettingsTest, FeaturePollingSwitchHidesTheIntervalAndStopsThePollingThread)
{
    buildStreams("full", 1);
    registerSettings();
    writeInt32(m_settings[1], 250);
    writeInt32(m_settings[0], 1);
    EXPECT_EQ(func().OnFeaturePollingParamsChanged(), 0);
    EXPECT_FALSE(treecalls::hasFlag(m_settings[1], cfInvisible));
    EXPECT_TRUE(func().GetGenICamAdapter()->IsPollingThreadActive());
    EXPECT_EQ(func().GetGenICamAdapter()->GetPollingInterval(), 250u);
    writeInt32(m_settings[0], 0);
    EXPECT_EQ(func().OnFeaturePollingParamsChanged(), 0);
    EXPECT_TRUE(treecalls::hasFlag(m_settings[1], cfInvisible));
    EXPECT_FALSE(func().GetGenICamAdapter()->IsPollingThreadActive());
    // Written while the entry is hidden and polling is off. The value has to survive and reach the
    // adapter when polling is switched on again.
    writeInt32(m_settings[1], 400);
    writeInt32(m_settings[0], 1);
    EXPECT_EQ(func().OnFeaturePollingParamsChanged(), 0);
    EXPECT_FALSE(treecalls::hasFlag(m_settings[1], cfInvisible));
    EXPECT_TRUE(func().GetGenICamAdapter()->IsPollingThreadActive());
    EXPECT_EQ(func().GetGenICamAdapter()->GetPollingInterval(), 400u);
}

// Reads the adapter's method polling settings.
struct AdapterView : GenICamAdapter
{
    using GenICamAdapter::m_methodPollingInterval_ms;
    using GenICamAdapter::m_methodPollingMaxRetryCount;
};

TEST_F(GenTLFuncSettingsTest, MethodPollingValuesReachTheAdapter)
{
    buildStreams("full", 1);
    registerSettings();
    writeInt32(m_settings[2], 33);
    writeInt32(m_settings[3], 7);
    EXPECT_EQ(func().OnMethodPollingParamsChanged(), 0);
    const GenICamAdapter& adapter = *func().GetGenICamAdapter();
    // The using declarations make the inherited members nameable through AdapterView. Such a
    // pointer still has the type of a GenICamAdapter member, so it applies to the real adapter
    // without a cast.
    EXPECT_EQ((adapter.*(&AdapterView::m_methodPollingInterval_ms)).load(), 33u);
    EXPECT_EQ((adapter.*(&AdapterView::m_methodPollingMaxRetryCount)).load(), 7u);
}

TEST_F(GenTLFuncSettingsTest, GenDCParserSwitchReachesEveryChannel)
{
    buildStreams("full", 2);
    registerSettings();
    writeInt32(m_settings[4], 0);
    // Without channels nothing changes and nothing fails.
    EXPECT_EQ(func().OnGenDCParserConfigurationChanged(), 0);
    func().CreateStreams(false);
    // The setting is already 0, but creating the channels does not apply it: they start with the
    // parser on, and the next handler call switches it off.
    EXPECT_TRUE(channel(0).IsGenDCParserEnabled());
    EXPECT_EQ(func().OnGenDCParserConfigurationChanged(), 0);
    EXPECT_FALSE(channel(0).IsGenDCParserEnabled());
    EXPECT_FALSE(channel(1).IsGenDCParserEnabled());
}

// The static method finds its object through the first parameter record. An integer record must be
// refused with -2111 and its value 1 never used as an address. The switch is set to 1 beforehand,
// so a handler that ran by mistake would show as an active polling thread.
TEST_F(GenTLFuncSettingsTest, MethodWithAnIntRecordCallsNothing)
{
    buildStreams("full", 1);
    registerSettings();
    writeInt32(m_settings[0], 1);
    ParamRecord record{};
    record.type = prtInt;
    record.value.intRep = 1;
    EXPECT_EQ(CGenTLFunc::FeaturePollingParamsChangedMethod(INVALID_ID, INVALID_ID, &record, 1, nullptr, 0), -2111);
    EXPECT_FALSE(func().GetGenICamAdapter()->IsPollingThreadActive());
    ParamRecord self = treecalls::pointerRecord(&func());
    EXPECT_EQ(CGenTLFunc::FeaturePollingParamsChangedMethod(INVALID_ID, INVALID_ID, &self, 1, nullptr, 0), 0);
    EXPECT_TRUE(func().GetGenICamAdapter()->IsPollingThreadActive());
}

TEST_F(GenTLFuncSettingsTest, InvalidatedCachesSendTheNextReadToThePort)
{
    buildStreams("full", 1);
    // The smart pointer stays empty if the node is missing or is no integer node, so the assertion
    // has to stop the test before the pointer is used.
    GenApi::CIntegerPtr pWidth = func().GetGenICamAdapter()->GetNodeMap()._GetNode("Width");
    ASSERT_TRUE(pWidth.IsValid());
    // Fills the cache. The port reads are counted after this call, so the next read must add none
    // and the one after the invalidation at least one.
    pWidth->GetValue();
    const size_t reads = client().callCount("GCReadPort");
    pWidth->GetValue();
    const size_t cachedReads = client().callCount("GCReadPort");
    func().InvalidateFeatureCaches();
    pWidth->GetValue();
    EXPECT_GT(client().callCount("GCReadPort"), cachedReads);
    EXPECT_EQ(cachedReads, reads) << "the second read is served from the cache";
}

} // namespace
} // namespace zv::test
