/*
 * Checks both directions of the copying between GenICam nodes and their tree properties: which
 * tree writes reach the device and how device reads, failures and hooks are handled. A
 * memory-backed port plays the device and counts its accesses, so a dropped write shows as a count
 * of 0. A tree write normally runs through the registered change handler into the node; several
 * tests instead set the property with that path suspended and call the adapter's handler directly,
 * to see its return code. The last error and the captured log are checked beside that code, and
 * both keep their content until reset.
 */
#include "fakeNodes.h"
#include "genICamAdapterFixture.h"

#include "base/Exceptions.h"
#include "base/propertyTreeValues.h"
#include "gentlcommon/GenTL.h"
#include "gentlcommon/genTLHelpers.h"

#include <cstring>
#include <limits>

namespace zv::test {
namespace {

constexpr uint64_t kSyncWidthAddress = 0x10;
constexpr uint64_t kSyncHeightAddress = 0x14;
constexpr uint64_t kBigAddress = 0x20;
constexpr uint64_t kSyncGainAddress = 0x70;
// The addresses of Small and Gain appear again as literals in the XML below and must be changed in
// both places. Small covers 0x80 to 0x83, which leaves 0x84 free for the overrun check in its
// test.
constexpr uint64_t kSmallAddress = 0x80;
constexpr uint64_t kAvailableAddress = 0x90;
constexpr uint64_t kGatedAddress = 0x94;

std::string syncFeatures()
{
    // Gated takes its availability from AvailableReg and its value from GatedReg, so a test can
    // switch the feature off by poking one register. Width and Height have limits, and the values
    // the tests write stay within them.
    return CDescriptionBuilder()
        .intReg("WidthReg", kSyncWidthAddress, 4)
        .integer("Width", "WidthReg", "<Min>16</Min><Max>4096</Max>")
        .intReg("HeightReg", kSyncHeightAddress, 4)
        .integer("Height", "HeightReg", "<Min>1</Min><Max>4096</Max>")
        .intReg("Big", kBigAddress, 8, "RW", true)
        .add("<FloatReg Name=\"Gain\"><Address>0x70</Address><Length>4</Length><AccessMode>RW</AccessMode>"
             "<pPort>Device</pPort><Endianess>LittleEndian</Endianess></FloatReg>")
        .add("<Register Name=\"Small\"><Address>0x80</Address><Length>4</Length><AccessMode>RW</AccessMode>"
             "<pPort>Device</pPort></Register>")
        .intReg("AvailableReg", kAvailableAddress, 4)
        .add("<Integer Name=\"Gated\"><pIsAvailable>AvailableReg</pIsAvailable><pValue>GatedReg</pValue></Integer>")
        .intReg("GatedReg", kGatedAddress, 4)
        .category("Root", "<pFeature>Width</pFeature><pFeature>Height</pFeature><pFeature>Big</pFeature>"
                          "<pFeature>Gain</pFeature><pFeature>Small</pFeature><pFeature>Gated</pFeature>")
        .xml();
}

// Counts the writes the handlers report, per property name.
class CountingAdapter : public GenICamAdapterTLI
{
public:
    using GenICamAdapter::m_boReturnHandlerErrors;
    using GenICamAdapter::m_nodeMap;
    using GenICamAdapter::m_propertyChangedSuspendCount;
    using GenICamAdapter::m_refreshSet;
    using GenICamAdapterTLI::GenICamAdapterTLI;

    // Replaces the base implementation, so nothing but this tally happens when a write is
    // reported. Reading a name that was never counted inserts it with 0, which is why tests can
    // compare with 0 directly.
    void CountPropertyWrite(HOBJ hComponent) override { ++counted[nameOf(hComponent)]; }

    std::map<std::string, int> counted;
};

// Each test gets a connected adapter and a registered change handler; properties are added on
// demand through mirror.
class AdapterSync : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registers are filled before the adapter exists. AvailableReg must be 1 at this point, or
        // Gated would not be available when a test mirrors it.
        m_port.poke(kSyncWidthAddress, 640, 4, false);
        m_port.poke(kSyncHeightAddress, 480, 4, false);
        m_port.poke(kAvailableAddress, 1, 4, false);
        setGain(2.0f);
        m_pAdapter = std::make_unique<CountingAdapter>(syncFeatures(), false, &m_log);
        ASSERT_TRUE(m_pAdapter->m_nodeMap._Connect(&m_port));
        m_hHandler = m_pAdapter->RegisterMethod(m_tree->hHandlers, "GenICamPropertyChangedStub@ii",
                                                &GenICamAdapter::PropertyChangedStub, kAppend);
    }
    // The tree goes first because its properties and the registered method refer to the adapter
    // and its nodes. The declaration order of the members gives the same sequence; keep the two in
    // agreement.
    void TearDown() override
    {
        m_tree.reset();
        m_pAdapter.reset();
    }

    // Creates the property for a node with the change handler attached, so later tree writes reach
    // the node. On failure the test is marked as failed, but it continues with the returned
    // handle.
    HOBJ mirror(const std::string& name)
    {
        HOBJ hComponent = INVALID_ID;
        EXPECT_TRUE(m_pAdapter->CreateElement(m_tree->hFeatures, m_pAdapter->m_nodeMap._GetNode(name), m_hHandler,
                                              kAppend, "", true, &hComponent, true))
            << name;
        return hComponent;
    }
    void setGain(float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        m_port.poke(kSyncGainAddress, bits, 4, false);
    }
    // Sets value 0 without the change handler writing the node.
    void setQuietly(HOBJ hProp, int64_t value)
    {
        // A count other than 0 makes the handler drop the write. Afterwards it is set to 0 and not
        // to its earlier value, so this must not be called while a test holds the counter itself.
        m_pAdapter->m_propertyChangedSuspendCount = 1;
        treecalls::writeInt64(hProp, value);
        m_pAdapter->m_propertyChangedSuspendCount = 0;
    }
    std::pair<int32_t, std::string> lastError() const
    {
        int32_t code = 0;
        char text[512] = {};
        // Passes the capacity of the buffer in, so the call knows how much text fits.
        size_t size = sizeof(text);
        EXPECT_EQ(kelvaneGetLastError(&code, text, &size), 0);
        return {code, text};
    }
    size_t errorsContaining(const std::string& text) const
    {
        size_t count = 0;
        // Counts messages and not occurrences: a message that contains the text twice still adds
        // 1.
        for (const std::string& message : m_log.messagesOfLevel('E'))
            count += message.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    CCapturingLogger m_log;
    CMemoryPort m_port{kPortBytes};
    std::unique_ptr<CountingAdapter> m_pAdapter;
    std::unique_ptr<AdapterTree> m_tree = std::make_unique<AdapterTree>();
    HOBJ m_hHandler = INVALID_ID;
};

void writeBytes(HOBJ hProp, const std::string& bytes)
{
    // The length travels in its own record instead of being found by a terminator, so data with
    // zero bytes inside, or with no bytes at all, can be written. The slot only points into the
    // caller's string, which has to live until the call returns.
    ZvValSlot slot{};
    slot.ptrVal = const_cast<char*>(bytes.data());
    const ZvValBufferView view{treecalls::kTypeString, 1, &slot};
    ParamRecord size{};
    size.type = prtUInt;
    size.value.uintRep = static_cast<uint32_t>(bytes.size());
    ASSERT_EQ(zvPropSetVal(hProp, &view, 0, 2, &size, 1, 1), 0);
}

// ---- Writes

TEST_F(AdapterSync, FloatWithinTheToleranceOfTheValidCacheIsNeitherWrittenNorCounted)
{
    const HOBJ hGain = mirror("Gain");
    // This read also fills the cache of the node, the value that the following writes are compared
    // with.
    ASSERT_DOUBLE_EQ(treecalls::readDouble(hGain), 2.0);
    m_port.resetCounts();
    // Differs from the cached 2.0 by 0.0005 and is dropped, while 2.002 differs by 0.002 and is
    // written. The tolerance lies between these two.
    treecalls::writeDouble(hGain, 2.0005);
    EXPECT_EQ(m_port.writeCount(), 0u);
    EXPECT_EQ(m_pAdapter->counted["Gain"], 0);
    treecalls::writeDouble(hGain, 2.002);
    EXPECT_EQ(m_port.writeCount(), 1u);
    EXPECT_EQ(m_pAdapter->counted["Gain"], 1);
}

TEST_F(AdapterSync, RegisterTakesAtMostItsLengthAndNothingFromEmptyData)
{
    const HOBJ hSmall = mirror("Small");
    // A marker directly behind the four bytes of the register; it changes if more than the
    // register length is written.
    m_port.poke(kSmallAddress + 4, 0x5a5a5a5a, 4, false);
    // The register may have been longer once: the property holds more than the node takes.
    treecalls::setUIntParam(hSmall, pidMaxBinaryDataSize, prtUInt, 8);
    m_port.resetCounts();
    // The explicit length of 8 keeps all the bytes in the string. The first four arrive in one
    // write, 05 to 08 are dropped, and the write still counts once.
    writeBytes(hSmall, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
    EXPECT_EQ(m_port.writeCount(), 1u);
    EXPECT_EQ(m_port.peek(kSmallAddress, 4, true), 0x01020304u);
    EXPECT_EQ(m_port.peek(kSmallAddress + 4, 4, false), 0x5a5a5a5au) << "written past the register";
    EXPECT_EQ(m_pAdapter->counted["Small"], 1);

    m_port.resetCounts();
    // Empty data reaches neither the port nor the counter, so the tally stays at the 1 from the
    // write above.
    writeBytes(hSmall, std::string());
    EXPECT_EQ(m_port.writeCount(), 0u);
    EXPECT_EQ(m_pAdapter->counted["Small"], 1);
}

// The adapter copies a node into its property (refresh set) or builds lists (creation counter): the write that
// this causes must not travel back to the node.
TEST_F(AdapterSync, WritesWhileTheAdapterFillsThePropertyAreDropped)
{
    const HOBJ hWidth = mirror("Width");
    // Each case switches one of the two states on and off. The refresh set is keyed by property
    // handle and so concerns a single property, while the counter concerns the adapter as a whole.
    const struct
    {
        const char* name;
        std::function<void(bool)> enter;
    } cases[] = {
        {"refresh set",
         [&](bool isOn) {
             if (isOn)
                 m_pAdapter->m_refreshSet[hWidth] = 1;
             else
                 m_pAdapter->m_refreshSet.erase(hWidth);
         }},
        {"list creation", [&](bool isOn) { m_pAdapter->m_propertyChangedSuspendCount = isOn ? 1 : 0; }},
    };
    // Every write uses a new value so that the property really changes: 108 is dropped and 116
    // written in the first case, 124 dropped and 132 written in the second. That leaves two
    // counted writes.
    int64_t value = 100;
    for (const auto& c : cases) {
        c.enter(true);
        m_port.resetCounts();
        treecalls::writeInt64(hWidth, value += 8);
        EXPECT_EQ(m_port.writeCount(), 0u) << c.name;
        c.enter(false);
        // Writing again after leaving the state shows that the drop came from the state and not
        // from a broken handler.
        treecalls::writeInt64(hWidth, value += 8);
        EXPECT_EQ(m_port.writeCount(), 1u) << c.name;
    }
    EXPECT_EQ(m_pAdapter->counted["Width"], 2);
}

TEST_F(AdapterSync, NodeThatBecameUnavailableIsNotWritten)
{
    // Has to be mirrored while the feature is still available; the device takes it away only
    // afterwards.
    const HOBJ hGated = mirror("Gated");
    m_port.poke(kAvailableAddress, 0, 4, false);
    // The poke bypasses the node map, which would otherwise go on using the cached availability.
    m_pAdapter->InvalidateNodes();
    ASSERT_EQ(m_pAdapter->m_nodeMap._GetNode("Gated")->GetAccessMode(), GenApi::NA);
    m_port.resetCounts();
    // Only the property gets the 7. The direct call then offers it to the node, and the handler
    // returns 0 without writing, so an unavailable node is not treated as an error.
    setQuietly(hGated, 7);
    EXPECT_EQ(m_pAdapter->OnPropertyChanged(static_cast<int>(hGated)), 0);
    EXPECT_EQ(m_port.writeCount(), 0u);
    EXPECT_EQ(m_pAdapter->counted["Gated"], 0);
}

// A failing node write: the code with the error switch on, 0 with it off, and the last error either way.
TEST_F(AdapterSync, FailedWriteGivesItsCodeAndLastErrorAndZeroWithErrorCodesOff)
{
    const HOBJ hHeight = mirror("Height");
    // The hook throws from inside the port write, so each exception travels through the node map
    // up to the handler. The expected code depends on the kind of exception: -2012 for the GenApi
    // ones, -2134 for the transport layer time-out.
    const struct
    {
        const char* name;
        std::function<void()> failure;
        int32_t code;
        std::string lastErrorText;
    } cases[] = {
        {"GenApi", [] { throw GenICam::AccessException("the device refuses the write"); }, -2012,
         "GenApi exception: the device refuses the write."},
        {"transport layer", [] { ThrowTransportLayerException("scripted time-out", GC_ERR_TIMEOUT); }, -2134,
         "scripted time-out"},
        // Texts are never formats.
        {"format text", [] { throw GenICam::AccessException("100%s%n%d"); }, -2012, "GenApi exception: 100%s%n%d."},
    };
    // Counts up through 101 to 106, so each of the six attempts brings a value the node does not
    // have yet.
    int64_t value = 100;
    for (const auto& c : cases) {
        for (const bool returnErrors : {true, false}) {
            m_pAdapter->m_boReturnHandlerErrors = returnErrors;
            m_port.setWriteHook(c.failure);
            setQuietly(hHeight, ++value);
            // Clears the last error so that the check below sees what this call has set and not
            // what the previous round left.
            kelvaneSetLastError(0, "");
            EXPECT_EQ(m_pAdapter->OnPropertyChanged(static_cast<int>(hHeight)), returnErrors ? c.code : 0) << c.name;
            EXPECT_EQ(lastError(), std::make_pair(c.code, c.lastErrorText)) << c.name;
        }
    }
    m_port.setWriteHook(nullptr);
    EXPECT_EQ(m_pAdapter->counted["Height"], 0);
    // Three cases with two switch settings each give six logged errors: turning the return codes
    // off does not silence the log.
    EXPECT_EQ(errorsContaining("OnPropertyChanged("), 6u);
    // The percent signs must come through literally. The text ends in two full stops because the
    // exception text already has one and the log line adds its own.
    EXPECT_EQ(errorsContaining("): GenApi exception: 100%s%n%d..\n"), 2u);
}

TEST_F(AdapterSync, MissingNodePointerIsAnInternalError)
{
    // Registered directly in the tree and not through CreateElement, so no node pointer is stored
    // with it.
    const HOBJ hPlain = treecalls::registerProp(m_tree->hFeatures, "Plain", treecalls::kTypeInt64,
                                                cfReadAccess | cfWriteAccess, kAppend, "");
    // Gives the internal error code while return codes are on; with them off, the same call below
    // returns 0.
    EXPECT_EQ(m_pAdapter->OnPropertyChanged(static_cast<int>(hPlain)), -2122);
    EXPECT_EQ(errorsContaining("OnPropertyChanged: ERROR!!! Invalid property pointer."), 1u);
    m_pAdapter->m_boReturnHandlerErrors = false;
    EXPECT_EQ(m_pAdapter->OnPropertyChanged(static_cast<int>(hPlain)), 0);
}

// ---- Reads

TEST_F(AdapterSync, IntegerIntoAnInt32PropertyIsClamped)
{
    // Connects an Int32 property to the 64-bit node Big by hand, through its shared user data, to
    // get a width mismatch.
    const HOBJ hBig32 = treecalls::registerProp(m_tree->hFeatures, "Big32", treecalls::kTypeInt32,
                                                cfReadAccess | cfWriteAccess, kAppend, "");
    ParamRecord node{};
    node.type = prtPointer;
    // The record stores an untyped pointer, so the conversion to the IValue base has to happen
    // first: a base pointer can differ from the pointer to the derived interface. The node itself
    // stays owned by the node map.
    node.value.ptrRep = static_cast<GenApi::IValue*>(GenApi::CValuePtr(m_pAdapter->m_nodeMap._GetNode("Big")).get());
    ASSERT_EQ(zvCompSetParam(hBig32, pidSharedUserData, &node, 1, 1), 0);
    // 5000000000 lies above 2147483647 and must become that limit. Merely cutting off the upper
    // half would give 705032704, so the test tells clamping from truncation. A value in range, -7,
    // passes unchanged.
    const struct
    {
        int64_t device;
        int32_t expected;
    } cases[] = {{5000000000, std::numeric_limits<int32_t>::max()},
                 {-5000000000, std::numeric_limits<int32_t>::min()},
                 {-7, -7}};
    for (const auto& c : cases) {
        // The conversion to unsigned keeps the two's complement bits, so negative values reach the
        // 8-byte register intact.
        m_port.poke(kBigAddress, static_cast<uint64_t>(c.device), 8, false);
        m_pAdapter->InvalidateNodes();
        EXPECT_EQ(m_pAdapter->OnPropertyRead(static_cast<int>(hBig32)), 0);
        EXPECT_EQ(treecalls::readInt32(hBig32), c.expected) << c.device;
    }
}

// A node whose first read throws; it records whether each read bypassed the cache.
class CFailingIntegerNode : public CFakeIntegerNode
{
public:
    using CFakeIntegerNode::CFakeIntegerNode;

    // The access is recorded before the exception is thrown, so a failed read shows up in the list
    // too. Only the read that brings the list to length 1 can fail; clearing the list arms the
    // failure again.
    int64_t GetValue(bool, bool ignoreCache) override
    {
        reads.push_back(ignoreCache);
        if (reads.size() == 1 && failure)
            failure();
        return value;
    }

    std::function<void()> failure;
    std::vector<bool> reads;
};

TEST_F(AdapterSync, FailedReadIsRetriedOnceBypassingTheCacheButNotAfterAnIOError)
{
    // The expected reads show the retry: false then true is a read through the cache followed by
    // one that ignores it, a single false means no second attempt. After a successful retry both
    // the result and the last error are 0.
    const struct
    {
        const char* name;
        std::function<void()> failure;
        std::vector<bool> reads;
        int result;
        int32_t lastErrorCode;
    } cases[] = {
        {"GenApi", [] { throw GenICam::RuntimeException("stale cache"); }, {false, true}, 0, 0},
        {"driver", [] { throw EInternalError("stale entry"); }, {false, true}, 0, 0},
        {"I/O", [] { throw ETLIOError("cable pulled"); }, {false}, -2136, -2136},
    };
    for (const auto& c : cases) {
        CFailingIntegerNode fake(std::string("Fake") + c.name);
        fake.value = 42;
        HOBJ hProp = INVALID_ID;
        ASSERT_TRUE(m_pAdapter->CreateElement(m_tree->hFeatures, &fake, INVALID_ID, kAppend, "", true, &hProp, false));
        // Gives the property a value other than the 42 of the node, so the check below can tell
        // whether the read has updated it.
        setQuietly(hProp, 1);
        // Creating the property may already have read the node; without clearing, the scripted
        // failure would not hit the first read of the handler. The failure is set only now so that
        // creation succeeds.
        fake.reads.clear();
        fake.failure = c.failure;
        kelvaneSetLastError(0, "");
        EXPECT_EQ(m_pAdapter->OnPropertyRead(static_cast<int>(hProp)), c.result) << c.name;
        EXPECT_EQ(fake.reads, c.reads) << c.name;
        EXPECT_EQ(treecalls::readInt64(hProp), c.reads.size() == 2 ? 42 : 1) << c.name;
        EXPECT_EQ(lastError().first, c.lastErrorCode) << c.name;
        // The property refers to the fake node, which ends with this loop pass, so it has to leave
        // the tree first.
        CComponentAccessor(hProp).unregister();
    }
    EXPECT_EQ(errorsContaining("Retrying ignoring the cache now!"), 2u);
    EXPECT_EQ(errorsContaining("OnPropertyRead: Failed to update property 'FakeI/O' from cache(Original message: "
                               "'cable pulled(-1010)')."),
              1u);
}

void countChange(HOBJ, void* pCounter)
{
    // The counter is the pointer from the record given when the callback was created, so it has to
    // outlive the callback.
    ++*static_cast<int*>(pCounter);
}

TEST_F(AdapterSync, ChangedCallbackStaysSilentWhileThePropertyIsRefreshed)
{
    const HOBJ hHeight = mirror("Height");
    int changes = 0;
    ParamRecord counter{};
    counter.type = prtPointer;
    counter.value.ptrRep = &changes;
    uint64_t hCallback = 0;
    ASSERT_EQ(zvCompCreateFeatureChangedCallback(&countChange, &counter, 1, &hCallback, 1), 0);
    ASSERT_EQ(zvCompAttachCallback(hHeight, hCallback, 1), 0);
    m_port.poke(kSyncHeightAddress, 300, 4, false);
    m_pAdapter->InvalidateNodes();
    ASSERT_EQ(zvCompSetParam(hHeight, pidInvalidate, nullptr, 0, 1), 0);
    // Taken after the invalidation, so a callback raised by that step does not count against the
    // refresh.
    const int before = changes;
    // This read makes the adapter copy 300 from the node into the property, a change that must not
    // be reported. The user write that follows must be reported exactly once.
    EXPECT_EQ(treecalls::readInt64(hHeight), 300);
    EXPECT_EQ(changes, before);
    treecalls::writeInt64(hHeight, 200);
    EXPECT_EQ(changes, before + 1) << "the callback does not work at all";
    // Detaches before deleting, and both before the local counter goes out of scope.
    zvCompDetachCallback(hHeight, hCallback, 1);
    zvCompDeleteCallback(hCallback, 1);
}

// ---- Hooks

struct HookCall
{
    HOBJ hCall;
    HOBJ hOwner;
    std::vector<int64_t> records;
    ParamRecord* pCallerRecords;
    size_t callerRecordCount;
    uint64_t portWritesBefore;
};

// Hooks are plain functions without access to the fixture, so their results and the port they look
// at are kept in globals. The test clears the list and sets the port before it triggers a hook.
std::vector<HookCall> g_hookCalls;
const CMemoryPort* g_pHookPort = nullptr;

int firstHook(HOBJ hCall, HOBJ hOwner, ParamRecord* pRecords, size_t count, ParamRecord* pCaller, size_t callerCount)
{
    // Stores the number of port writes at the moment of the call, which later shows whether the
    // hook ran before the node was written. The record values are copied out so they can be
    // checked after the hook has returned.
    HookCall call{hCall, hOwner, {}, pCaller, callerCount, g_pHookPort->writeCount()};
    for (size_t i = 0; i < count; ++i)
        call.records.push_back(pRecords[i].value.int64Rep);
    g_hookCalls.push_back(call);
    return 0;
}

int secondHook(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t)
{
    ADD_FAILURE() << "the second hook of a name ran";
    return 0;
}

TEST_F(AdapterSync, FirstHookOfANameRunsBeforeTheNodeIsWritten)
{
    ParamRecord records[2] = {};
    records[0].type = prtUserData;
    records[0].value.int64Rep = 11;
    records[1].type = prtUserData;
    records[1].value.int64Rep = 22;
    m_pAdapter->RegisterFeatureWriteHook("Width", &firstHook, records, 2);
    // A second hook for the same name does not replace the first; it fails the test if it runs.
    m_pAdapter->RegisterFeatureWriteHook("Width", &secondHook, nullptr, 0);
    records[0].value.int64Rep = 99; // the adapter keeps its own copy
    const HOBJ hWidth = mirror("Width");
    g_hookCalls.clear();
    g_pHookPort = &m_port;
    m_port.resetCounts();
    treecalls::writeInt64(hWidth, 320);
    ASSERT_EQ(g_hookCalls.size(), 1u);
    const HookCall& call = g_hookCalls.front();
    EXPECT_EQ(call.hCall, INVALID_ID);
    EXPECT_EQ(call.hOwner, INVALID_ID);
    // 11 and not 99: the change made to the caller's array after registration does not reach the
    // hook.
    EXPECT_EQ(call.records, (std::vector<int64_t>{11, 22}));
    EXPECT_EQ(call.pCallerRecords, nullptr);
    EXPECT_EQ(call.callerRecordCount, 0u);
    // No port write when the hook ran and one after the whole call: the hook comes first, and the
    // write still follows when it returns 0.
    EXPECT_EQ(call.portWritesBefore, 0u);
    EXPECT_EQ(m_port.writeCount(), 1u);
    // The port belongs to the fixture and ends with this test, so the global must not keep
    // pointing to it.
    g_pHookPort = nullptr;
}

} // namespace
} // namespace zv::test
