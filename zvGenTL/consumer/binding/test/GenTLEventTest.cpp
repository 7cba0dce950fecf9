/*
 * Checks event registration, waiting, data queries and teardown of GenTLEvent against a producer
 * whose replies are scripted. A test sets up replies and failures through client(), then compares
 * return values, captured log messages and the number of producer calls. Order matters:
 * constructing the event already registers it and asks for the event size, so replies to those
 * calls are scripted first. Replies to waits and data queries can follow later, and a pushed event
 * must be fetched by Wait before its data items are queried.
 */
#include "gentlconsumer/GenTLEvent.h"

#include "osAbstraction/CStopWatch.h"
#include "scriptedProducerFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <regex>
#include <string>

namespace {

using zv::GenTLEvent;
using zv::test::kDeviceID;
using zv::test::kPointer;
using zv::test::literal;
using zv::test::ScriptedProducerTest;
using zv::test::ScriptedValue;

// What the scripted producer announces as EVENT_SIZE_MAX unless a test replaces it. It differs
// from the 8192 bytes of the default, so a buffer size shows which of the two sources was used.
constexpr size_t kScriptedEventSizeMax = 1024;

// Opens the device ahead of the test body, so a test that needs another producer flavour cannot
// use this fixture.
class GenTLEventTest : public ScriptedProducerTest
{
protected:
    void SetUp() override { openDevice(); }

    // The constructor registers the event, so errors for GCRegisterEvent or EventGetInfo have to
    // be injected before this call. The event keeps using the fixture's adapter and log up to its
    // destructor and must not outlive the fixture.
    std::unique_ptr<GenTLEvent> remoteDeviceEvent()
    {
        return std::make_unique<GenTLEvent>(&adapter(), m_hDevice, EVENT_REMOTE_DEVICE, &m_log);
    }

    // Scripts the EventGetInfo reply for the remote device event of this one device.
    // EVENT_SIZE_MAX is read during construction, so setting it later has no effect on an existing
    // event.
    void setEventInfo(EVENT_INFO_CMD command, const ScriptedValue& value)
    {
        client().setInfo(SCRIPTED_TABLE_EVENT_INFO, SCRIPTED_MODULE_DEVICE, kDeviceID, command, value,
                         EVENT_REMOTE_DEVICE);
    }

    // The counterpart for EventGetDataInfo, which is asked anew by data queries, so it may be
    // called after the event has been delivered.
    void setEventDataInfo(EVENT_DATA_INFO_CMD command, const ScriptedValue& value)
    {
        client().setInfo(SCRIPTED_TABLE_EVENT_DATA_INFO, SCRIPTED_MODULE_DEVICE, kDeviceID, command, value,
                         EVENT_REMOTE_DEVICE);
    }
};

TEST_F(GenTLEventTest, AnUnsupportedEventIsOnlyAnInformation)
{
    // The number picks the failing call, counted from the injection: 1 is the next one, 0 stands
    // for all of them.
    client().injectError("GCRegisterEvent", 1, GC_ERR_NOT_IMPLEMENTED);
    {
        // The inner block destroys the event before the checks below, so the zero count for
        // GCUnregisterEvent covers the destructor too.
        const auto pEvent = remoteDeviceEvent();
        EXPECT_FALSE(pEvent->IsUsable());
        EXPECT_EQ(pEvent->GetDataBufferSize(), GenTLEvent::kDefaultDataBufferSize);
    }
    EXPECT_TRUE(errors().empty());
    ASSERT_EQ(informations().size(), 1u);
    EXPECT_EQ(informations()[0],
              "GenTLEvent: Event of type EVENT_REMOTE_DEVICE could not be registered as it is not supported.\n");
    // Without a registration there is no event handle to query or to give back.
    EXPECT_EQ(client().callCount("EventGetInfo"), 0u);
    EXPECT_EQ(client().callCount("GCUnregisterEvent"), 0u);
}

TEST_F(GenTLEventTest, AFailedRegistrationIsAnError)
{
    // Any code but GC_ERR_NOT_IMPLEMENTED would do here: that one alone is expected as an
    // information in the test above, this one as an error.
    client().injectError("GCRegisterEvent", 1, GC_ERR_INVALID_HANDLE);
    const auto pEvent = remoteDeviceEvent();
    EXPECT_FALSE(pEvent->IsUsable());
    // The expected text is a regular expression: kPointer matches an address that changes from run
    // to run, and parentheses and dots of the message are escaped.
    expectOneError(std::string("GenTLEvent: ERROR during call to GCRegisterEvent\\( ") + kPointer +
                   ", EVENT_REMOTE_DEVICE, " + kPointer + " \\): GC_ERR_INVALID_HANDLE\\.\n");
}

TEST_F(GenTLEventTest, TakesTheProducersMaximumEventSize)
{
    const auto pEvent = remoteDeviceEvent();
    EXPECT_TRUE(pEvent->IsUsable());
    EXPECT_EQ(pEvent->GetDataBufferSize(), kScriptedEventSizeMax);
    EXPECT_EQ(client().callCount("EventGetInfo"), 1u);
}

// Built on the base fixture because the flavour has to be chosen before the device is opened, and
// GenTLEventTest opens it in SetUp.
TEST_F(ScriptedProducerTest, AGenTL11ProducerIsNotAskedForTheEventSize)
{
    useFlavour("v11");
    openDevice();
    const GenTLEvent event(&adapter(), m_hDevice, EVENT_REMOTE_DEVICE, &m_log);
    EXPECT_TRUE(event.IsUsable());
    EXPECT_EQ(event.GetDataBufferSize(), GenTLEvent::kDefaultDataBufferSize);
    EXPECT_EQ(client().callCount("EventGetInfo"), 0u);
}

// One way in which the size query yields nothing usable. With isInjectedFailure set the call
// itself fails and sizeMax is ignored; otherwise the call succeeds and announces sizeMax.
struct EventSizeCase
{
    const char* name;
    bool isInjectedFailure;
    size_t sizeMax;
    // Plain text, not a pattern; the test passes it through literal() because it may contain
    // parentheses.
    const char* error;
};

class GenTLEventSizeFallback : public GenTLEventTest, public ::testing::WithParamInterface<EventSizeCase>
{
};

// A useless size reply costs one error message but not the registration: the event stays usable
// with the default buffer.
TEST_P(GenTLEventSizeFallback, UsesTheDefaultSize)
{
    if (GetParam().isInjectedFailure)
        client().injectError("EventGetInfo", 1, GC_ERR_IO);
    else
        setEventInfo(EVENT_SIZE_MAX, ScriptedValue::sizeT(GetParam().sizeMax));
    const auto pEvent = remoteDeviceEvent();
    EXPECT_TRUE(pEvent->IsUsable());
    // Written as a number, as in the message below, so a changed default is noticed here.
    EXPECT_EQ(pEvent->GetDataBufferSize(), 8192u);
    // The digits after the class name are a source line number, matched loosely so that edits to
    // the implementation do not break the test.
    expectOneError(std::string("GenTLEvent\\([0-9]+\\): ERROR during call to EventGetInfo\\( ") + kPointer +
                   ", EVENT_SIZE_MAX, 0, " + kPointer + ", " + kPointer + " \\): " + literal(GetParam().error) +
                   literal(". Using default event buffer size of 8192 bytes.\n"));
}

// 1024 * 1024 + 1 = 1048577 is the smallest size above the limit of 1048576, so this case pins the
// boundary from above.
INSTANTIATE_TEST_SUITE_P(
    Cases, GenTLEventSizeFallback,
    ::testing::Values(EventSizeCase{"QueryFails", true, 0, "GC_ERR_IO"},
                      EventSizeCase{"AboveOneMiB", false, 1024 * 1024 + 1,
                                    "GC_ERR_RESOURCE_EXHAUSTED(announced size 1048577 above the limit of 1048576 "
                                    "bytes)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GenTLEventTest, DeliversTheEventAndItsDataItems)
{
    const auto pEvent = remoteDeviceEvent();
    // Queued before the wait, so a time-out of 0 is enough to fetch it.
    client().pushRemoteDeviceEvent(kDeviceID, 0x9001, "abc");
    ASSERT_EQ(pEvent->Wait(0), GC_ERR_SUCCESS);
    // Eight bytes for the 64-bit event ID, then the three bytes of "abc" without a terminating
    // zero.
    ASSERT_EQ(pEvent->GetDataSize(), 8u + 3u);

    uint64_t id = 0;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    size_t size = sizeof(id);
    EXPECT_EQ(pEvent->GetDataInfo(EVENT_DATA_NUMID, &type, &id, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(id, 0x9001u);
    std::string text;
    EXPECT_EQ(pEvent->GetDataInfoString(EVENT_DATA_ID, text), GC_ERR_SUCCESS);
    // The same ID as text is hexadecimal without a prefix: 0x9001 becomes "9001".
    EXPECT_EQ(text, "9001");
    // One byte is too small for the three delivered, so the call has to replace the array through
    // the reference.
    auto data = std::make_unique<uint8_t[]>(1);
    size_t dataSize = 0;
    EXPECT_EQ(pEvent->GetDataInfoBuffer(EVENT_DATA_VALUE, data, dataSize), GC_ERR_SUCCESS);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.get()), dataSize), "abc");
    EXPECT_TRUE(errors().empty());
}

// For error events the ID item carries the GC_ERROR code as a 32-bit integer, and the value item
// carries the message text.
TEST_F(GenTLEventTest, DeliversErrorEventsOfTheDevice)
{
    GenTLEvent event(&adapter(), m_hDevice, EVENT_ERROR, &m_log);
    client().pushErrorEvent(SCRIPTED_MODULE_DEVICE, kDeviceID, GC_ERR_IO, "cable unplugged");
    ASSERT_EQ(event.Wait(0), GC_ERR_SUCCESS);
    int32_t code = 0;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    size_t size = sizeof(code);
    EXPECT_EQ(event.GetDataInfo(EVENT_DATA_ID, &type, &code, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(code, GC_ERR_IO);
    std::string text;
    EXPECT_EQ(event.GetDataInfoString(EVENT_DATA_VALUE, text), GC_ERR_SUCCESS);
    EXPECT_EQ(text, "cable unplugged");
}

// Under ASan a read of the data past the buffer fails the test.
TEST_F(GenTLEventTest, AReportedSizeAboveTheBufferIsCutToTheBuffer)
{
    const auto pEvent = remoteDeviceEvent();
    // Reports 1 << 20 = 1048576 bytes for an event of a few bytes, while the buffer holds 1024.
    // GetDataSize must follow the buffer and not the report.
    client().pushRemoteDeviceEvent(kDeviceID, 1, "x", 1 << 20);
    ASSERT_EQ(pEvent->Wait(0), GC_ERR_SUCCESS);
    EXPECT_EQ(pEvent->GetDataSize(), pEvent->GetDataBufferSize());
    std::string text;
    EXPECT_EQ(pEvent->GetDataInfoString(EVENT_DATA_ID, text), GC_ERR_SUCCESS);
    EXPECT_EQ(text, "1");
}

// A wait result that is part of normal operation and must not produce an error message.
struct QuietWaitCase
{
    const char* name;
    // GC_ERR_SUCCESS means that nothing is injected and the wait runs into an empty event queue.
    GC_ERROR injected;
};

class GenTLEventQuietWait : public GenTLEventTest, public ::testing::WithParamInterface<QuietWaitCase>
{
};

TEST_P(GenTLEventQuietWait, ReturnsWithoutAMessage)
{
    const auto pEvent = remoteDeviceEvent();
    if (GetParam().injected != GC_ERR_SUCCESS)
        client().injectError("EventGetData", 1, GetParam().injected);
    // With no injection and no event pushed, the producer itself answers a zero wait with
    // GC_ERR_TIMEOUT.
    const GC_ERROR expected = GetParam().injected != GC_ERR_SUCCESS ? GetParam().injected : GC_ERR_TIMEOUT;
    EXPECT_EQ(pEvent->Wait(0), expected);
    EXPECT_TRUE(errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Results, GenTLEventQuietWait,
                         ::testing::Values(QuietWaitCase{"NothingInTime", GC_ERR_SUCCESS},
                                           QuietWaitCase{"Timeout", GC_ERR_TIMEOUT},
                                           QuietWaitCase{"Abort", GC_ERR_ABORT},
                                           QuietWaitCase{"NoData", GC_ERR_NO_DATA}),
                         [](const auto& info) { return std::string(info.param.name); });

// Reuses QuietWaitCase, but the test injects unconditionally, so a GC_ERR_SUCCESS case does not
// belong in its list.
class GenTLEventEarlyWait : public GenTLEventTest, public ::testing::WithParamInterface<QuietWaitCase>
{
};

// A producer that answers at once what should have taken the whole wait: the caller waits as long as it asked, so
// that a thread polling the event does not spin.
TEST_P(GenTLEventEarlyWait, LastsTheWholeTimeOut)
{
    const auto pEvent = remoteDeviceEvent();
    // All calls fail, so the second wait gets the early answer as well.
    client().injectError("EventGetData", 0, GetParam().injected);
    const zv::CStopWatch watch;
    EXPECT_EQ(pEvent->Wait(50), GetParam().injected);
    // Two waits of 50 ms must add up to at least 0.100 s; a wait that made up for the early answer
    // just once would fail the check.
    EXPECT_EQ(pEvent->Wait(50), GetParam().injected);
    // A lower bound only.
    EXPECT_GE(watch.elapsed(), 0.100);
    EXPECT_TRUE(errors().empty());
}

// The abort case has no Kill before it. Such an abort is waited out like a time-out, in contrast
// to the requested one in the next test.
INSTANTIATE_TEST_SUITE_P(Results, GenTLEventEarlyWait,
                         ::testing::Values(QuietWaitCase{"Timeout", GC_ERR_TIMEOUT},
                                           QuietWaitCase{"AbortNobodyAskedFor", GC_ERR_ABORT},
                                           QuietWaitCase{"NoData", GC_ERR_NO_DATA}),
                         [](const auto& info) { return std::string(info.param.name); });

// A stop's kill ends the wait at once, also while the wait pauses after an abort the producer gave by itself.
TEST_F(GenTLEventTest, AKillEndsAWaitAndItsPauseAtOnce)
{
    const auto pEvent = remoteDeviceEvent();
    // With the producer aborting all calls, the waiting thread spends its time in the pause and
    // not inside the producer.
    client().injectError("EventGetData", 0, GC_ERR_ABORT);
    // One hour, far beyond the 30 seconds allowed below, so a wait that is over by then was ended
    // by Kill.
    constexpr uint32_t kOutlastingWait_ms = 3600 * 1000;
    // Declared after pEvent and so destroyed before it: the destructor of a future from std::async
    // blocks until the thread is done, which keeps the event alive for the thread.
    auto waiting = std::async(std::launch::async, [&] { return pEvent->Wait(kOutlastingWait_ms); });
    // Nothing orders this against the start of the thread, so Kill may come before Wait is
    // entered. The result must be the same in both cases.
    EXPECT_EQ(pEvent->Kill(), GC_ERR_SUCCESS);
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_EQ(waiting.get(), GC_ERR_ABORT);
}

TEST_F(GenTLEventTest, AnUnexpectedWaitResultIsLoggedAndPauses)
{
    const auto pEvent = remoteDeviceEvent();
    // The last argument is the producer's error text, which shows up in parentheses after the code
    // in the log.
    client().injectError("EventGetData", 1, GC_ERR_IO, "link lost");
    const zv::CStopWatch watch;
    EXPECT_EQ(pEvent->Wait(0), GC_ERR_IO);
    // A lower bound only: the pause that keeps a polling thread from spinning.
    EXPECT_GE(watch.elapsed(), 0.010);
    expectOneError(std::string("Wait\\([0-9]+\\): ERROR! Unexpected wait result during call to EventGetData\\( ") +
                   kPointer + ", " + kPointer + ", " + kPointer +
                   literal(" )(type: EVENT_REMOTE_DEVICE): GC_ERR_IO(link lost).\n"));
}

// A scripted string reply and what GetDataInfoString makes of it.
struct DataTextCase
{
    const char* name;
    ScriptedValue value;
    GC_ERROR result;
    const char* text;
    // Producer calls for one string query: one for the size and one for the data, or just the
    // first if the size is refused.
    size_t dataInfoCalls;
};

class GenTLEventDataText : public GenTLEventTest, public ::testing::WithParamInterface<DataTextCase>
{
};

TEST_P(GenTLEventDataText, NeverReadsPastTheAnnouncedSize)
{
    const auto pEvent = remoteDeviceEvent();
    client().pushRemoteDeviceEvent(kDeviceID, 7, "");
    ASSERT_EQ(pEvent->Wait(0), GC_ERR_SUCCESS);
    setEventDataInfo(EVENT_DATA_ID, GetParam().value);
    // Counts are compared as a difference, so calls made before the query do not matter.
    const size_t callsBefore = client().callCount("EventGetDataInfo");
    // Starts non-empty so that the refused case shows the text being cleared.
    std::string text = "stale";
    EXPECT_EQ(pEvent->GetDataInfoString(EVENT_DATA_ID, text), GetParam().result);
    EXPECT_EQ(text, GetParam().text);
    EXPECT_EQ(client().callCount("EventGetDataInfo") - callsBefore, GetParam().dataInfoCalls);
}

// The last two arguments of sized() are the sizes reported by the first and the second call, with
// -1 for the real one. "Ev" is announced with 2 bytes and then reported with 999, yet the text
// must stay 2 characters long.
INSTANTIATE_TEST_SUITE_P(
    Replies, GenTLEventDataText,
    ::testing::Values(DataTextCase{"WithoutZeroByte", ScriptedValue::sized(INFO_DATATYPE_STRING, "Event", -1, -1),
                                   GC_ERR_SUCCESS, "Event", 2},
                      DataTextCase{"SecondCallReportsMore", ScriptedValue::sized(INFO_DATATYPE_STRING, "Ev", -1, 999),
                                   GC_ERR_SUCCESS, "Ev", 2},
                      DataTextCase{"SizeAboveOneMiB",
                                   ScriptedValue::sized(INFO_DATATYPE_STRING, "Event", 2 * 1024 * 1024, -1),
                                   GC_ERR_RESOURCE_EXHAUSTED, "", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GenTLEventTest, ABufferAboveOneMiBIsRefusedAndTheCallersArrayKept)
{
    const auto pEvent = remoteDeviceEvent();
    client().pushRemoteDeviceEvent(kDeviceID, 7, "abc");
    ASSERT_EQ(pEvent->Wait(0), GC_ERR_SUCCESS);
    setEventDataInfo(EVENT_DATA_VALUE, ScriptedValue::sized(INFO_DATATYPE_BUFFER, "abc", 1024 * 1024 + 1, -1));
    auto data = std::make_unique<uint8_t[]>(1);
    // Remembers the address, since only an unchanged pointer proves that no new array was
    // allocated.
    const uint8_t* pKept = data.get();
    size_t size = 99;
    EXPECT_EQ(pEvent->GetDataInfoBuffer(EVENT_DATA_VALUE, data, size), GC_ERR_RESOURCE_EXHAUSTED);
    EXPECT_EQ(data.get(), pKept);
    // The size is reset from 99 although the array stays, so a caller that ignores the result sees
    // no data.
    EXPECT_EQ(size, 0u);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_TRUE(std::regex_search(errors()[0], std::regex(R"(GetDataInfoBuffer\([0-9]+\))"))) << errors()[0];
}

TEST_F(GenTLEventTest, ABufferWhoseSecondCallReportsMoreIsCutToItsArray)
{
    const auto pEvent = remoteDeviceEvent();
    client().pushRemoteDeviceEvent(kDeviceID, 7, "abc");
    ASSERT_EQ(pEvent->Wait(0), GC_ERR_SUCCESS);
    // The first call announces 2 bytes, which sizes the array; the 4096 of the second call must
    // not reach the caller.
    setEventDataInfo(EVENT_DATA_VALUE, ScriptedValue::sized(INFO_DATATYPE_BUFFER, "ab", -1, 4096));
    std::unique_ptr<uint8_t[]> data;
    size_t size = 0;
    EXPECT_EQ(pEvent->GetDataInfoBuffer(EVENT_DATA_VALUE, data, size), GC_ERR_SUCCESS);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(std::memcmp(data.get(), "ab", 2), 0);
}

TEST_F(GenTLEventTest, DataQueryFailuresAreLoggedWithTheirLine)
{
    const auto pEvent = remoteDeviceEvent();
    client().pushRemoteDeviceEvent(kDeviceID, 7, "abc");
    ASSERT_EQ(pEvent->Wait(0), GC_ERR_SUCCESS);
    client().injectError("EventGetDataInfo", 1, GC_ERR_INVALID_PARAMETER, "bad item");
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    uint64_t id = 0;
    size_t size = sizeof(id);
    EXPECT_EQ(pEvent->GetDataInfo(EVENT_DATA_NUMID, &type, &id, &size), GC_ERR_INVALID_PARAMETER);
    // Counting starts again with this injection: the size call of GetDataInfoString passes and its
    // data call fails, hence "data query" in the message.
    client().injectError("EventGetDataInfo", 2, GC_ERR_IO, "gone");
    std::string text;
    EXPECT_EQ(pEvent->GetDataInfoString(EVENT_DATA_ID, text), GC_ERR_IO);
    const std::vector<std::string> found = errors();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_TRUE(std::regex_match(
        found[0], std::regex("GetDataInfo\\([0-9]+\\)" + literal(": ERROR during call to EventGetDataInfo(type: "
                                                                 "EVENT_REMOTE_DEVICE, info: EVENT_DATA_NUMID): "
                                                                 "GC_ERR_INVALID_PARAMETER(bad item).\n"))))
        << found[0];
    EXPECT_TRUE(
        std::regex_match(found[1], std::regex("GetDataInfoString\\([0-9]+\\)" +
                                              literal(": ERROR during call to EventGetDataInfo(type: "
                                                      "EVENT_REMOTE_DEVICE, info: EVENT_DATA_ID): GC_ERR_IO(gone) "
                                                      "data query.\n"))))
        << found[1];
}

TEST_F(GenTLEventTest, DestructionUnregistersTheEvent)
{
    // Resetting the returned temporary destroys the event right after its registration.
    remoteDeviceEvent().reset();
    EXPECT_EQ(client().callCount("GCUnregisterEvent"), 1u);
    EXPECT_TRUE(errors().empty());
}

// Once the handle is cleared the event counts as unusable, and its destructor makes no call into
// the producer.
TEST_F(GenTLEventTest, AClearedModuleHandleLeavesTheModuleAlone)
{
    auto pEvent = remoteDeviceEvent();
    pEvent->ClearModuleHandle();
    EXPECT_FALSE(pEvent->IsUsable());
    pEvent.reset();
    EXPECT_EQ(client().callCount("GCUnregisterEvent"), 0u);
}

TEST_F(GenTLEventTest, AFailingUnregistrationIsLogged)
{
    auto pEvent = remoteDeviceEvent();
    // The destructor can return no error, so the log is where this failure becomes visible.
    client().injectError("GCUnregisterEvent", 1, GC_ERR_INVALID_ID);
    pEvent.reset();
    expectOneError(std::string("~GenTLEvent: ERROR during call to GCUnregisterEvent\\( ") + kPointer +
                   ", EVENT_REMOTE_DEVICE, " + kPointer + " \\): GC_ERR_INVALID_ID\\.\n");
}

} // namespace
