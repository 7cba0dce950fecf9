/*
 * Drives an adapter from both ends, through properties in the tree and through the memory port
 * behind its nodes, and checks that changes travel between them. A property write goes through the
 * change handler to the node and the port, and node callbacks then mark dependent properties
 * outdated, so that their next read fetches a fresh value. Commands write their register and poll
 * until it reports completion, while a polling thread finds changes the device makes by itself.
 * The last groups cover the remote device's stored gain and exposure time, its write statistics,
 * and refused commands and callbacks.
 */
#include "fakeNodes.h"
#include "genICamAdapterFixture.h"
#include "loggerTestEnvironment.h"

#include "base/propertyTreeValues.h"
#include "gentlcommon/GenTL.h"
#include "gentlcommon/genTLHelpers.h"

#include <chrono>

namespace zv::test {
namespace {

using Clock = std::chrono::steady_clock;

TEST_F(AdapterFixture, IntegerValidValuesBecomeTheDictionary)
{
    CFakeIntegerNode fake("Decimation");
    // Each valid value becomes one dictionary entry whose name is the decimal text of the value,
    // so 4 appears as "4" paired with 4. The property's own value stays the node's value, 2.
    fake.validValues = {0, 2, 4};
    fake.value = 2;
    HOBJ hProp = INVALID_ID;
    ASSERT_TRUE(m_pAdapter->CreateElement(m_tree->hFeatures, &fake, INVALID_ID, kAppend, "", true, &hProp, false));
    ASSERT_EQ(queryParam(hProp, pidDictSize).value.uintRep, 3u);
    std::vector<ZvValSlot> names(3);
    std::vector<ZvValSlot> values(3);
    // The views only point at the slots of the two vectors, so the vectors must stay alive and
    // keep their size during the call.
    ZvValBufferView nameView{treecalls::kTypeString, 3, names.data()};
    ZvValBufferView valueView{treecalls::kTypeInt64, 3, values.data()};
    ASSERT_EQ(zvPropGetTranslationTable(hProp, &nameView, &valueView, 1), 0);
    EXPECT_STREQ(names[0].textVal, "0");
    EXPECT_STREQ(names[1].textVal, "2");
    EXPECT_STREQ(names[2].textVal, "4");
    EXPECT_EQ(values[2].int64Val, 4);
    EXPECT_EQ(treecalls::readInt64(hProp), 2);
}

TEST_F(AdapterFixture, IntegerIncrementBelowOneBecomesOne)
{
    for (const int64_t increment : {int64_t{0}, int64_t{-5}}) {
        // The negated increment gives the names "Step0" and "Step5". They differ because both
        // properties are created in the same list.
        CFakeIntegerNode fake("Step" + std::to_string(-increment));
        fake.increment = increment;
        HOBJ hProp = INVALID_ID;
        ASSERT_TRUE(m_pAdapter->CreateElement(m_tree->hFeatures, &fake, INVALID_ID, kAppend, "", true, &hProp, false));
        // Index -3 reads the property's step width instead of its value. Both 0 and -5 must come
        // out as 1.
        EXPECT_EQ(treecalls::readInt64(hProp, -3), 1) << increment;
    }
}

TEST_F(AdapterFixture, PropertyWriteWritesThePortOnceWithoutEcho)
{
    const HOBJ hWidth = mirror("Width");
    ASSERT_NE(hWidth, INVALID_ID);
    const uint32_t before = attributeChangeCounter(hWidth);
    // Creating the property may already have used the port, so counting starts just before the
    // write under test.
    m_port.resetCounts();
    treecalls::writeInt64(hWidth, 320);
    EXPECT_EQ(m_port.writeCount(), 1u);
    EXPECT_EQ(m_port.peek(kWidthAddress, 4, false), 320u);
    // The write also fires the node's own callback. If that marked the property outdated, a
    // property would answer its own change.
    EXPECT_EQ(attributeChangeCounter(hWidth), before) << "its own change marked it outdated";
    EXPECT_TRUE(errorsContaining("").empty()) << m_log.messages().front();
}

TEST_F(AdapterFixture, WidthWriteMarksPayloadSizeOutdatedAndItsNextReadIsFresh)
{
    const HOBJ hWidth = mirror("Width");
    const HOBJ hPayloadSize = mirror("PayloadSize");
    // This first read makes the property hold 307200. Without it, the later 153600 would not show
    // that a held value was replaced.
    ASSERT_EQ(treecalls::readInt64(hPayloadSize), 640 * 480);
    const uint32_t before = attributeChangeCounter(hPayloadSize);
    treecalls::writeInt64(hWidth, 320);
    EXPECT_NE(attributeChangeCounter(hPayloadSize), before);
    EXPECT_EQ(treecalls::readInt64(hPayloadSize), 320 * 480);
}

TEST_F(AdapterFixture, DisabledMirroringStopsMarkingAndReportsThePreviousState)
{
    const HOBJ hWidth = mirror("Width");
    const HOBJ hPayloadSize = mirror("PayloadSize");
    // The result tells whether mirroring was off before the call: false here, as it was still on,
    // and true for the second call, which finds it off.
    EXPECT_FALSE(m_pAdapter->SetPollingEnabled(false));
    const uint32_t before = attributeChangeCounter(hPayloadSize);
    // The write itself still goes through; only the marking of dependent properties is held back.
    // The second write uses another value, so that there is a real change to pass on.
    treecalls::writeInt64(hWidth, 320);
    EXPECT_EQ(attributeChangeCounter(hPayloadSize), before);
    EXPECT_TRUE(m_pAdapter->SetPollingEnabled(true));
    treecalls::writeInt64(hWidth, 256);
    EXPECT_NE(attributeChangeCounter(hPayloadSize), before);
}

TEST_F(AdapterFixture, RemovedComponentIsReportedOnTheNextChange)
{
    const HOBJ hWidth = mirror("Width");
    const HOBJ hPayloadSize = mirror("PayloadSize");
    // The node's callback still refers to the removed property. The next change must turn that
    // into one logged error, not an exception that reaches the writer of Width.
    CComponentAccessor(hPayloadSize).unregister();
    treecalls::writeInt64(hWidth, 320);
    EXPECT_EQ(
        errorsContaining("UpdateProperty: Failed to update node PayloadSize(Referenced property is invalid).").size(),
        1u);
}

TEST_F(AdapterFixture, SuspendedPropertyChangesWriteNoNode)
{
    const HOBJ hWidth = mirror("Width");
    // While the count is not zero the property takes the new value but the node is not written.
    // The skipped 320 is not made up for afterwards: the write of 256 is the only one the port
    // sees.
    m_pAdapter->m_propertyChangedSuspendCount = 1;
    m_port.resetCounts();
    treecalls::writeInt64(hWidth, 320);
    EXPECT_EQ(m_port.writeCount(), 0u);
    m_pAdapter->m_propertyChangedSuspendCount = 0;
    treecalls::writeInt64(hWidth, 256);
    EXPECT_EQ(m_port.writeCount(), 1u);
}

TEST_F(AdapterFixture, PropertyReadFetchesTheNodeAfterAPortChange)
{
    const HOBJ hHeight = mirror("Height");
    // poke() changes the memory behind the node map's back, so the nodes have to be invalidated
    // before a read can see 200.
    m_port.poke(kHeightAddress, 200, 4, false);
    m_pAdapter->InvalidateNodes();
    EXPECT_EQ(treecalls::readInt64(hHeight), 200);
}

TEST_F(AdapterFixture, RefusedNodeWriteIsTheCallersError)
{
    const HOBJ hHeight = mirror("Height");
    m_port.setWriteHook([] { throw GenICam::AccessException("the device refuses the write"); });
    const int result = [&] {
        ZvValSlot slot{};
        slot.int64Val = 100;
        const ZvValBufferView view{treecalls::kTypeInt64, 1, &slot};
        return zvPropSetVal(hHeight, &view, 0, 1, nullptr, 0, 1);
    }();
    EXPECT_NE(result, 0);
    // The write hook still throws, so the second write is refused by the node as well. Only the
    // reporting differs: with the flag off, the caller gets 0.
    m_pAdapter->m_boReturnHandlerErrors = false;
    ZvValSlot slot{};
    slot.int64Val = 90;
    const ZvValBufferView view{treecalls::kTypeInt64, 1, &slot};
    EXPECT_EQ(zvPropSetVal(hHeight, &view, 0, 1, nullptr, 0, 1), 0);
}

// The callbacks are static and get their adapter through the first parameter record. They must
// check that record before using it: a record of another type, no record at all and a null pointer
// of the right type each end in -2111.
TEST(GenICamAdapterTrampolines, RefuseRecordsThatAreNoAdapterPointer)
{
    ParamRecord record{};
    record.type = prtInt;
    record.value.intRep = 1;
    EXPECT_EQ(GenICamAdapter::PropertyReadCallback(0, 0, &record, 1, nullptr, 0), -2111);
    EXPECT_EQ(GenICamAdapter::RefreshComponentCacheCallback(0, 0, &record, 1, nullptr, 0), -2111);
    EXPECT_EQ(GenICamAdapter::PropertyChangedStub(0, 0, &record, 1, nullptr, 0), -2111);
    EXPECT_EQ(GenICamAdapter::CommandMethod(0, 0, nullptr, 0, nullptr, 0), -2111);
    ParamRecord nullPointer{};
    nullPointer.type = prtPointer;
    EXPECT_EQ(GenICamAdapter::CommandMethod(0, 0, &nullPointer, 1, nullptr, 0), -2111);
}

// ---- Commands

int64_t callMethod(HOBJ hMethod)
{
    // Two results are kept apart: zvMethCall reports whether the call took place, and the
    // command's own outcome arrives in this variable. A failing command therefore still passes the
    // check for 0.
    int64_t result = 0;
    EXPECT_EQ(zvMethCall(hMethod, nullptr, 0, &result, 1), 0);
    return result;
}

TEST_F(AdapterFixture, CommandThatNeverCompletesFailsAfterTheRetries)
{
    const HOBJ hStart = mirror("AcquisitionStart");
    m_port.resetCounts();
    const auto start = Clock::now();
    EXPECT_EQ(callMethod(hStart), -2136);
    // Five waits of the default 100 ms between six polls.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(500));
    // The retries only poll the register. The command itself is written once, so a slow device is
    // not started again.
    EXPECT_EQ(m_port.writeCount(), 1u);
    EXPECT_EQ(errorsContaining("Execution of command 'AcquisitionStart' failed or took very long").size(), 1u);
}

TEST_F(AdapterFixture, CommandThatCompletesReturnsZero)
{
    const HOBJ hStart = mirror("AcquisitionStart");
    m_pAdapter->SetMethodPollingParameters(1, 1000);
    std::atomic<bool> isDone{false};
    // This thread plays the device: it clears the start register once the command's write has
    // arrived, which is what the polling takes as completion.
    std::thread device([&] {
        waitUntil([&] { return m_port.writeCount() > 0; });
        m_port.poke(kStartAddress, 0, 4, false);
        isDone = true;
    });
    m_port.resetCounts();
    EXPECT_EQ(callMethod(hStart), 0);
    // The thread uses locals of the test by reference, so it has to end before they go out of
    // scope, and before isDone is checked.
    device.join();
    EXPECT_TRUE(isDone);
}

TEST_F(AdapterFixture, WriteOnlyCommandIsNotPolled)
{
    const HOBJ hStop = mirror("AcquisitionStop");
    m_port.resetCounts();
    EXPECT_EQ(callMethod(hStop), 0);
    // A register that cannot be read cannot report completion, so success is returned right after
    // the write.
    EXPECT_EQ(m_port.readCount(), 0u);
    EXPECT_EQ(m_port.writeCount(), 1u);
}

// A transport failure of the command's write comes back as the driver code of its GenTL code; other codes pass.
TEST_F(AdapterFixture, CommandWhoseWriteFailsGivesTheDriverCodeOfTheTransportError)
{
    const HOBJ hStart = mirror("AcquisitionStart");
    // -2108 is no GenTL code of this table and comes back unchanged. GC_ERR_IO gives -2136, the
    // same value as a command that never completes, so only the log text tells these two apart.
    const struct
    {
        int32_t gcCode;
        int64_t expected;
    } cases[] = {{GC_ERR_TIMEOUT, -2134}, {GC_ERR_ACCESS_DENIED, -2140}, {GC_ERR_IO, -2136}, {-2108, -2108}};
    for (const auto& c : cases) {
        m_port.setWriteHook([code = c.gcCode] { zv::ThrowTransportLayerException("scripted write failure", code); });
        EXPECT_EQ(callMethod(hStart), c.expected) << c.gcCode;
    }
    m_port.setWriteHook(nullptr);
    EXPECT_FALSE(errorsContaining("scripted write failure").empty());
}

TEST_F(AdapterFixture, CommandThatIsNotWritableIsProhibited)
{
    const HOBJ hStart = mirror("AcquisitionStart");
    // The read-only port makes the command node not writable although its description is
    // unchanged, and the call must answer with -2128.
    m_port.setAccessMode(GenApi::RO);
    EXPECT_EQ(callMethod(hStart), -2128);
}

// ---- Polling

class AdapterPolling : public AdapterFixture
{
};

TEST_F(AdapterPolling, ActivatingTwiceStartsOneThreadAndDestructionJoinsIt)
{
    // Threads are counted by name across the process, so none may be left from elsewhere when the
    // test starts.
    EXPECT_EQ(threadsNamed("C_PT"), 0);
    m_pAdapter->SetPollingThreadActive(true);
    m_pAdapter->SetPollingThreadActive(true);
    EXPECT_TRUE(waitUntil([] { return threadsNamed("C_PT") == 1; }));
    EXPECT_EQ(threadsNamed("C_PT"), 1);
    m_tree.reset();
    m_pAdapter.reset();
    // There is no waiting here, in contrast to the start: the thread must already be gone when the
    // destructor returns.
    EXPECT_EQ(threadsNamed("C_PT"), 0);
}

TEST_F(AdapterPolling, DeactivatingAStoppedThreadDoesNothing)
{
    m_pAdapter->SetPollingThreadActive(false);
    EXPECT_FALSE(m_pAdapter->IsPollingThreadActive());
    m_pAdapter->SetPollingThreadActive(true);
    m_pAdapter->SetPollingThreadActive(false);
    EXPECT_FALSE(m_pAdapter->IsPollingThreadActive());
    // The active flag drops at once, but the thread's disappearance from the count is given some
    // time.
    EXPECT_TRUE(waitUntil([] { return threadsNamed("C_PT") == 0; }));
}

// The longer interval must apply to the wait already running, and the wake-up must not poll.
TEST_F(AdapterPolling, LongerIntervalTakesEffectAtOnceWithoutAnExtraPoll)
{
    mirror("Polled");
    m_port.resetCounts();
    m_pAdapter->SetPollingThreadActive(true);
    const auto changed = Clock::now();
    m_pAdapter->SetPollingInterval(1000);
    EXPECT_EQ(m_pAdapter->GetPollingInterval(), 1000u);
    ASSERT_TRUE(waitUntil([&] { return m_port.readCount() > 0; }));
    // The wait may have begun shortly before the time was taken, so 10 ms of the 1000 are allowed
    // for. A poll caused by the wake-up itself would come far earlier and fail the check.
    EXPECT_GE(Clock::now() - changed, std::chrono::milliseconds(990));
}

TEST_F(AdapterPolling, PolledRegisterChangeMarksItsPropertyOutdated)
{
    const HOBJ hPolled = mirror("Polled");
    // Reading first stores 0 in the property. The poke() below raises no callback, so only the
    // polling thread can notice the 77 and mark the property.
    EXPECT_EQ(treecalls::readInt64(hPolled), 0);
    const uint32_t before = attributeChangeCounter(hPolled);
    m_pAdapter->SetPollingInterval(20);
    m_pAdapter->SetPollingThreadActive(true);
    m_port.poke(kPolledAddress, 77, 4, false);
    EXPECT_TRUE(waitUntil([&] { return attributeChangeCounter(hPolled) != before; }));
    EXPECT_EQ(treecalls::readInt64(hPolled), 77);
}

TEST_F(AdapterPolling, MissingNodeMapGivesOneErrorPerIntervalAndTheThreadGoesOn)
{
    // The properties go first, since they refer to nodes that _Destroy() removes.
    m_tree.reset();
    m_pAdapter->m_nodeMap._Destroy();
    m_pAdapter->SetPollingInterval(10);
    m_pAdapter->SetPollingThreadActive(true);
    // Three messages show that the thread survived the first failures and kept its rhythm; a
    // single one could come from a thread that ended on the error.
    EXPECT_TRUE(waitUntil(
        [&] { return errorsContaining("PollingThreadFunction: Failed to update poll-able properties.").size() >= 3; }));
    EXPECT_TRUE(m_pAdapter->IsPollingThreadActive());
    EXPECT_FALSE(errorsContaining("Feature not present (reference not valid)").empty());
    m_pAdapter->SetPollingThreadActive(false);
}

// ---- Remote device

std::string gainDescription(bool isGainImplemented)
{
    // Without implementation, Gain points its pIsImplemented at the node Zero, whose value 0 means
    // no. Gain, GainAbs and ExposureTime occupy neighbouring 4-byte registers at 0x70, 0x74 and
    // 0x78. Only Gain and Width are listed under Root; the other two are found by name.
    CDescriptionBuilder builder;
    builder.add("<Integer Name=\"Zero\"><Value>0</Value></Integer>")
        .add(std::string("<FloatReg Name=\"Gain\">") +
             (isGainImplemented ? "" : "<pIsImplemented>Zero</pIsImplemented>") +
             "<Address>0x70</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>"
             "<Endianess>LittleEndian</Endianess></FloatReg>")
        .add("<FloatReg Name=\"GainAbs\"><Address>0x74</Address><Length>4</Length><AccessMode>RW</AccessMode>"
             "<pPort>Device</pPort><Endianess>LittleEndian</Endianess></FloatReg>")
        .add("<FloatReg Name=\"ExposureTime\"><Address>0x78</Address><Length>4</Length><AccessMode>RW</AccessMode>"
             "<pPort>Device</pPort><Endianess>LittleEndian</Endianess></FloatReg>")
        .intReg("WidthReg", kWidthAddress, 4)
        .integer("Width", "WidthReg")
        .category("Root", "<pFeature>Gain</pFeature><pFeature>Width</pFeature>");
    return builder.xml();
}

void pokeFloat(CMemoryPort& port, uint64_t address, float value)
{
    // Copying the bytes keeps the float's bit pattern, where a conversion would store the rounded
    // number: 6.5 has to arrive as 0x40d00000, not as 6.
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    port.poke(static_cast<int64_t>(address), bits, 4, false);
}

// Log and port are members, so they outlive the adapters that the tests create as locals with a
// description and a statistics file of their own.
class RemoteDeviceAdapter : public zvtest::LoggerTestEnvironment
{
protected:
    CDropAllLogWriter m_log;
    CMemoryPort m_port{kPortBytes};
};

TEST_F(RemoteDeviceAdapter, FallsBackToGainAbsWhenGainIsNotImplemented)
{
    pokeFloat(m_port, 0x74, 6.5f);
    pokeFloat(m_port, 0x78, 1000.0f);
    GenICamAdapterRemoteDevice adapter(gainDescription(false), false, &m_log, &m_port, "statistics.gain.txt");
    ASSERT_TRUE(adapter.GetGainNode().IsValid());
    EXPECT_EQ(adapter.GetGainNode()->GetNode()->GetName(), "GainAbs");
    // 6.5 and 1000 are exact in a float, so comparing the widened values for equality is sound.
    EXPECT_EQ(adapter.GetGain(), 6.5);
    EXPECT_EQ(adapter.GetExposureTime(), 1000.0);
}

TEST_F(RemoteDeviceAdapter, StoresWrittenGainOnlyForTheGainNode)
{
    GenICamAdapterRemoteDevice adapter(gainDescription(true), false, &m_log, &m_port, "statistics.gain.txt");
    GenApi::INode* pGain = adapter.GetNodeMap()._GetNode("Gain");
    // The notification is called directly, without a register write, so the returned gain is the
    // value handed in. GainAbs and a null node must leave it at 3.0, because in this description
    // Gain itself is the gain node.
    adapter.OnFloatFeatureWritten(pGain, 3.0);
    EXPECT_EQ(adapter.GetGain(), 3.0);
    adapter.OnFloatFeatureWritten(adapter.GetNodeMap()._GetNode("GainAbs"), 9.0);
    adapter.OnFloatFeatureWritten(nullptr, 9.0);
    EXPECT_EQ(adapter.GetGain(), 3.0);
    EXPECT_EQ(adapter.GetExposureTime(), 0.0);
    adapter.OnFloatFeatureWritten(adapter.GetNodeMap()._GetNode("ExposureTime"), 20.0);
    EXPECT_EQ(adapter.GetExposureTime(), 20.0);
}

TEST_F(RemoteDeviceAdapter, CountsWritesPerFeatureInTheStatisticsFile)
{
    {
        // The inner scope ends the adapter's life before the statistics file is read.
        AdapterTree tree;
        GenICamAdapterRemoteDevice adapter(gainDescription(true), false, &m_log, &m_port, "statistics.dev.txt");
        // The handler is registered by hand and passed to both properties; through it their writes
        // reach the adapter, where they are counted and the gain is stored.
        const HOBJ hHandler = adapter.RegisterMethod(tree.hHandlers, "GenICamPropertyChangedStub@ii",
                                                     &GenICamAdapter::PropertyChangedStub, kAppend);
        HOBJ hWidth = INVALID_ID;
        HOBJ hGain = INVALID_ID;
        ASSERT_TRUE(adapter.CreateElement(tree.hFeatures, adapter.GetNodeMap()._GetNode("Width"), hHandler, kAppend, "",
                                          true, &hWidth, true));
        ASSERT_TRUE(adapter.CreateElement(tree.hFeatures, adapter.GetNodeMap()._GetNode("Gain"), hHandler, kAppend, "",
                                          true, &hGain, true));
        treecalls::writeInt64(hWidth, 5);
        treecalls::writeInt64(hWidth, 6);
        treecalls::writeDouble(hGain, 2.5);
        EXPECT_EQ(adapter.GetGain(), 2.5);
    }
    // Two writes of Width and one of Gain are counted. The lines are ordered by feature name, not
    // by time, as Width was written first.
    EXPECT_EQ(zvtest::readFile(logPath("statistics.dev.txt")), "Gain: 1\nWidth: 2\n");
}

} // namespace
} // namespace zv::test

namespace zv::test {
namespace {

TEST_F(AdapterFixture, CommandWithoutNodePointerIsInvalid)
{
    HOBJ hStart = INVALID_ID;
    // The false after the empty text is what sets this call apart from the other CreateElement
    // calls here: the method is created without the node pointer that the command needs when it is
    // called.
    ASSERT_TRUE(m_pAdapter->CreateElement(m_tree->hFeatures, node("AcquisitionStart"), INVALID_ID, kAppend, "", false,
                                          &hStart, false));
    int64_t result = 0;
    ASSERT_EQ(zvMethCall(hStart, nullptr, 0, &result, 1), 0);
    EXPECT_EQ(result, -2122);
    int32_t code = 0;
    char text[256] = {};
    // The size goes in as the capacity of the text buffer. The last error must repeat the code
    // found in the method's result and add the text to it.
    size_t size = sizeof(text);
    ASSERT_EQ(kelvaneGetLastError(&code, text, &size), 0);
    EXPECT_EQ(code, -2122);
    EXPECT_STREQ(text, "Invalid command pointer");
}

TEST_F(AdapterFixture, SecondUpdateCallbackThrowsAndTheFirstStays)
{
    const HOBJ hWidth = mirror("Width");
    const HOBJ hPayloadSize = mirror("PayloadSize");
    try {
        // mirror() has already registered a callback for PayloadSize. The second attempt names
        // another property, so if it replaced the first one, changes of PayloadSize would mark
        // Width instead.
        m_pAdapter->RegisterNodeCallback(node("PayloadSize"), hWidth);
        FAIL() << "registered twice";
    } catch (const GenICam::PropertyException& exception) {
        EXPECT_STREQ(exception.GetDescription(), "The node PayloadSize already has a registered update callback");
    }
    const uint32_t before = attributeChangeCounter(hPayloadSize);
    // After the refused attempt, a change of Width still has to mark PayloadSize, which shows that
    // the first registration was left intact.
    treecalls::writeInt64(hWidth, 320);
    EXPECT_NE(attributeChangeCounter(hPayloadSize), before);
}

} // namespace
} // namespace zv::test
