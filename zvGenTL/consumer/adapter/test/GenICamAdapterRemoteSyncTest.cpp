/*
 * Checks how adapters keep a GenICam node map and a property tree in step: refreshing an unrolled
 * selector tree, and the chunk features, last gain value and shutdown of the remote device
 * adapter. Node descriptions are generated as XML and a memory-backed port plays the device, so a
 * test pokes registers, invalidates the cached nodes and compares what the tree shows. A capturing
 * logger makes the logged messages part of the expected result. Registers that an adapter should
 * see at start-up are filled before it is built, and later pokes need an invalidation before
 * cached nodes show them.
 */
#include "genICamAdapterFixture.h"
#include "loggerTestEnvironment.h"

#include <cstring>

namespace zv::test {
namespace {

constexpr uint64_t kSelectorAddress = 0xa0;
// Base address of GainRaw, repeated as the literal 0xb0 in the XML below, so both must change
// together. With the index offset of 4, selector value 0 addresses 0xb0 and value 1 addresses
// 0xb4.
constexpr uint64_t kSelectedAddress = 0xb0;

// GainSelector (Analog 0, Digital 1) over SelectorReg selects GainRaw, a register per selector value.
std::string unrolledDescription(const std::string& selectorAccess)
{
    // SelectorReg serves twice: it stores the value of the enumeration and is the index that moves
    // the address of GainRaw. The access mode passed in applies to SelectorReg alone and so
    // decides whether a refresh can step through the selector values; GainRaw stays writable
    // either way.
    return CDescriptionBuilder()
        .intReg("SelectorReg", kSelectorAddress, 4, selectorAccess)
        .add("<Enumeration Name=\"GainSelector\"><pSelected>GainRaw</pSelected>"
             "<EnumEntry Name=\"Analog\"><Value>0</Value></EnumEntry>"
             "<EnumEntry Name=\"Digital\"><Value>1</Value></EnumEntry><pValue>SelectorReg</pValue></Enumeration>")
        .add("<IntReg Name=\"GainRaw\"><Address>0xb0</Address><pIndex Offset=\"4\">SelectorReg</pIndex>"
             "<Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><Sign>Unsigned</Sign>"
             "<Endianess>LittleEndian</Endianess></IntReg>")
        .intReg("Offset", 0xc0, 4)
        .intReg("StartReg", 0xc4, 4)
        .add("<Command Name=\"Trigger\"><pValue>StartReg</pValue><CommandValue>1</CommandValue></Command>")
        .category("AnalogControl",
                  "<pFeature>GainSelector</pFeature><pFeature>GainRaw</pFeature><pFeature>Offset</pFeature>"
                  "<pFeature>Trigger</pFeature>")
        .category("Root", "<pFeature>AnalogControl</pFeature>")
        .xml();
}

// Members are destroyed in reverse order of declaration, so the adapter goes before the tree, the
// port and the logger it works with. Keep m_pAdapter declared after those three.
class UnrolledRefresh : public ::testing::Test
{
protected:
    // Fills the registers, connects the adapter to the port and only then unrolls AnalogControl,
    // because unrolling reads the selected registers. The argument selected is the selector value
    // found at that moment; with a read-only selector it fixes which register the sub lists are
    // filled from.
    void build(const std::string& selectorAccess, uint32_t selected)
    {
        m_port.poke(kSelectorAddress, selected, 4, false);
        m_port.poke(kSelectedAddress, 11, 4, false);
        // A different number per selector value lets a test tell from the value alone which
        // register an entry was read from.
        m_port.poke(kSelectedAddress + 4, 22, 4, false);
        m_pAdapter = std::make_unique<TestAdapterTLI>(unrolledDescription(selectorAccess), false, &m_log);
        ASSERT_TRUE(m_pAdapter->m_nodeMap._Connect(&m_port));
        m_hList = m_pAdapter->CreateListFromCategoryUnrolled(m_tree.hFeaturesEntry, "AnalogControl", "", kAppend, {});
        ASSERT_NE(m_hList, INVALID_ID);
    }
    // The entry at path ("A/B") below the unrolled list.
    HOBJ find(const std::string& path) const
    {
        // Walks down one list level per path part. For "GainSelector/Analog/GainRaw" (27
        // characters) the parts are cut at 0 to 12, 13 to 19 and 20 to 27; the last search finds
        // no slash, so the end is clamped to the path length, start becomes 28 and the loop ends.
        HOBJ hCurrent = m_hList;
        size_t start = 0;
        while (start <= path.size()) {
            const size_t end = std::min(path.find('/', start), path.size());
            HOBJ hFound = INVALID_ID;
            // A failed call and a search without a hit both give INVALID_ID, so a missing part is
            // never answered with the handle of its parent.
            if (zvPropListFindComp(&hFound, hCurrent, path.substr(start, end - start).c_str(), 0, 0, 1) != 0 ||
                hFound == INVALID_ID)
                return INVALID_ID;
            hCurrent = hFound;
            start = end + 1;
        }
        return hCurrent;
    }
    // The device changes both selected registers behind the node map's back.
    void changeDevice()
    {
        // Pokes go straight to the port memory, so cached nodes could still deliver 11 and 22. The
        // invalidation at the end drops those caches, but the tree keeps its old values until
        // UpdateUnrolledFeatureTree copies the nodes again.
        m_port.poke(kSelectedAddress, 111, 4, false);
        m_port.poke(kSelectedAddress + 4, 222, 4, false);
        m_port.poke(0xc0, 5, 4, false);
        m_pAdapter->InvalidateNodes();
    }
    int64_t valueAt(const std::string& path) const { return treecalls::readInt64(find(path)); }

    CCapturingLogger m_log;
    CMemoryPort m_port{kPortBytes};
    AdapterTree m_tree;
    std::unique_ptr<TestAdapterTLI> m_pAdapter;
    HOBJ m_hList = INVALID_ID;
};

// GainRaw is a single node, so each sub list can get its own value only while the selector holds
// the matching number. The refresh therefore has to move the selector, and it does not put the
// initial 0 back: the register ends at 1, the value of Digital.
TEST_F(UnrolledRefresh, WritableSelectorVisitsEveryValueAndEndsOnTheLast)
{
    build("RW", 0);
    ASSERT_EQ(valueAt("GainSelector/Analog/GainRaw"), 11);
    ASSERT_EQ(valueAt("GainSelector/Digital/GainRaw"), 22);
    changeDevice();
    m_pAdapter->UpdateUnrolledFeatureTree(treecalls::firstEntryOf(m_hList));
    EXPECT_EQ(valueAt("GainSelector/Analog/GainRaw"), 111);
    EXPECT_EQ(valueAt("GainSelector/Digital/GainRaw"), 222);
    EXPECT_EQ(valueAt("Offset"), 5);
    EXPECT_EQ(m_port.peek(kSelectorAddress, 4, false), 1u);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(m_log.messagesOfLevel('E').empty()) << m_log.messagesOfLevel('E').front();
}

// With the selector stuck at 1, GainRaw addresses 0xb4 whichever sub list is being filled, so even
// the Analog entry starts at 22. The refresh may touch only the Digital list: it goes to 222,
// while Analog keeps the old 22.
TEST_F(UnrolledRefresh, ReadOnlySelectorRefreshesOnlyTheSubListOfItsValue)
{
    build("RO", 1);
    ASSERT_EQ(valueAt("GainSelector/Analog/GainRaw"), 22);
    changeDevice();
    // Restarts the counters after the set-up so that the write count below covers the refresh
    // alone.
    m_port.resetCounts();
    m_pAdapter->UpdateUnrolledFeatureTree(treecalls::firstEntryOf(m_hList));
    EXPECT_EQ(valueAt("GainSelector/Analog/GainRaw"), 22);
    EXPECT_EQ(valueAt("GainSelector/Digital/GainRaw"), 222);
    EXPECT_EQ(m_port.writeCount(), 0u);
}

TEST_F(UnrolledRefresh, SelectorMappedAsAPropertyIsReportedAndItsSiblingsAreRefreshed)
{
    build("RW", 0);
    HOBJ hSelector = INVALID_ID;
    HOBJ hOffset = INVALID_ID;
    // Creates the selector and Offset as plain sibling properties, without the sub lists that
    // unrolling gives a selector. The refresh is then started at the selector entry and has to go
    // on to Offset after logging the error.
    ASSERT_TRUE(m_pAdapter->CreateElement(m_tree.hHandlers, m_pAdapter->m_nodeMap._GetNode("GainSelector"), INVALID_ID,
                                          kAppend, "", true, &hSelector, false));
    ASSERT_TRUE(m_pAdapter->CreateElement(m_tree.hHandlers, m_pAdapter->m_nodeMap._GetNode("Offset"), INVALID_ID,
                                          kAppend, "", true, &hOffset, false));
    changeDevice();
    m_pAdapter->UpdateUnrolledFeatureTree(hSelector);
    EXPECT_EQ(treecalls::readInt64(hOffset), 5);
    const std::vector<std::string> errors = m_log.messagesOfLevel('E');
    ASSERT_EQ(errors.size(), 1u);
    // rfind with start position 0 can match only at the beginning, which makes this a prefix test.
    // The end of the message, naming the type found, is left open.
    EXPECT_EQ(errors.front().rfind("UpdateUnrolledFeatureTree: Logical error: Node GainSelector is a selector and "
                                   "therefore should be mapped as a list but is mapped as a ",
                                   0),
              0u)
        << errors.front();
}

// ---- Remote device: chunk info features, last values, destruction

std::string chunkDescription(const std::string& categoryName)
{
    // Only the name of the chunk category varies. ChunkFrameID sits one level deeper, in the
    // nested ChunkCounters, so that a search for information features has to descend into sub
    // categories.
    CDescriptionBuilder builder;
    builder.intReg("ChunkModeActive", 0x10, 4)
        .intReg("ChunkSelector", 0x14, 4)
        .intReg("ChunkEnable", 0x18, 4)
        .intReg("ChunkImage", 0x1c, 4)
        .intReg("ChunkWidth", 0x20, 4, "RO")
        .intReg("ChunkHeight", 0x24, 4, "RO")
        .intReg("ChunkFrameID", 0x28, 4, "RO")
        .intReg("WidthReg", 0x30, 4)
        .integer("Width", "WidthReg")
        .category("ChunkCounters", "<pFeature>ChunkFrameID</pFeature>")
        .category(categoryName, "<pFeature>ChunkModeActive</pFeature><pFeature>ChunkSelector</pFeature>"
                                "<pFeature>ChunkEnable</pFeature><pFeature>ChunkImage</pFeature>"
                                "<pFeature>ChunkWidth</pFeature><pFeature>ChunkHeight</pFeature>"
                                "<pFeature>ChunkCounters</pFeature>")
        .category("Root", "<pFeature>Width</pFeature><pFeature>" + categoryName + "</pFeature>");
    return builder.xml();
}

// Here the adapter receives the port through its constructor, so there is no separate connect
// step. Each test builds its adapter as a local object, which therefore dies before the port and
// logger held by the fixture.
class RemoteDeviceSync : public zvtest::LoggerTestEnvironment
{
protected:
    CCapturingLogger m_log;
    CMemoryPort m_port{kPortBytes};
};

TEST_F(RemoteDeviceSync, ChunkInfoFeaturesAreFoundUnderEitherCategory)
{
    // A std::set iterates in alphabetical order, the same order in which the expected log message
    // lists the names.
    const std::set<std::string> expected = {"ChunkCounters", "ChunkFrameID", "ChunkHeight", "ChunkWidth"};
    // The complete list of information messages is compared, so an additional one fails the case
    // too. ChunkData is accepted as a category name but costs two more messages: the parent that
    // was found and the note about the name.
    const struct
    {
        const char* category;
        std::vector<std::string> information;
    } cases[] = {
        {"ChunkDataControl",
         {"PopulateChunkFeatureIgnoreLists: Detected chunk info features: ChunkCounters, ChunkFrameID, ChunkHeight, "
          "ChunkWidth.\n"}},
        {"ChunkData",
         {"PopulateChunkFeatureIgnoreLists: ChunkWidth parent[0]: ChunkData.\n",
          "PopulateChunkFeatureIgnoreLists: This device uses a category name for chunk features, which is not "
          "compliant with SFNC 1.5 or higher: ChunkData(should be ChunkDataControl).\n",
          "PopulateChunkFeatureIgnoreLists: Detected chunk info features: ChunkCounters, ChunkFrameID, ChunkHeight, "
          "ChunkWidth.\n"}},
    };
    for (const auto& c : cases) {
        // The logger is shared by the cases; without clearing it, the second would also see the
        // messages of the first.
        m_log.clear();
        GenICamAdapterRemoteDevice adapter(chunkDescription(c.category), false, &m_log, &m_port, "statistics.chunk.txt");
        EXPECT_EQ(adapter.GetChunkInfoFeatureNames(), expected) << c.category;
        EXPECT_EQ(adapter.GetChunkCategoryName(), c.category);
        EXPECT_EQ(m_log.messagesOfLevel('I'), c.information) << c.category;
    }
}

// The created list is named ChunkData although the category is ChunkDataControl. Its entries keep
// the order of the category, and ChunkCounters appears as one entry with ChunkFrameID not listed
// at this level.
TEST_F(RemoteDeviceSync, ChunkInfoListLeavesTheControlFeaturesOut)
{
    AdapterTree tree;
    GenICamAdapterRemoteDevice adapter(chunkDescription("ChunkDataControl"), false, &m_log, &m_port,
                                       "statistics.chunk.txt");
    const HOBJ hChunkData = adapter.CreateChunkInfoFeatures(tree.hFeaturesEntry, 3);
    ASSERT_NE(hChunkData, INVALID_ID);
    // The low 16 bits of the returned handle hold the position that was asked for, here 3.
    EXPECT_EQ(hChunkData & 0xFFFF, 3u);
    EXPECT_EQ(nameOf(hChunkData), "ChunkData");
    std::vector<std::string> names;
    // Follows the sibling links and stops at an invalid handle or at one with no component behind
    // it.
    for (HOBJ hEntry = treecalls::firstEntryOf(hChunkData); hEntry != INVALID_ID && treecalls::hasComponentAt(hEntry);
         hEntry = treecalls::getHandleParam(hEntry, pidNextSibling))
        names.push_back(nameOf(hEntry));
    EXPECT_EQ(names, (std::vector<std::string>{"ChunkWidth", "ChunkHeight", "ChunkCounters"}));

    // An invalid parent must give INVALID_ID and one error. As the log is not cleared before, the
    // count of one also shows that the successful call above logged no error.
    EXPECT_EQ(adapter.CreateChunkInfoFeatures(INVALID_ID, 0), INVALID_ID);
    const std::vector<std::string> errors = m_log.messagesOfLevel('E');
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors.front().rfind("CreateChunkInfoFeatures: ERROR: ", 0), 0u) << errors.front();
}

void storeFloatAt(CMemoryPort& port, uint64_t address, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    port.poke(static_cast<int64_t>(address), bits, 4, false);
}

// "GainAbs" stands in for a not implemented "Gain"; only tree writes move the last value.
TEST_F(RemoteDeviceSync, LastGainFollowsTreeWritesOnly)
{
    const std::string description =
        CDescriptionBuilder()
            .add("<Integer Name=\"Zero\"><Value>0</Value></Integer>")
            .add("<FloatReg Name=\"Gain\"><pIsImplemented>Zero</pIsImplemented><Address>0x70</Address><Length>4"
                 "</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><Endianess>LittleEndian</Endianess>"
                 "</FloatReg>")
            .add("<FloatReg Name=\"GainAbs\"><Address>0x74</Address><Length>4</Length><AccessMode>RW</AccessMode>"
                 "<pPort>Device</pPort><Endianess>LittleEndian</Endianess></FloatReg>")
            .category("Root", "<pFeature>GainAbs</pFeature>")
            .xml();
    // Has to come before the adapter is built, since the gain expected right after construction is
    // this register value.
    storeFloatAt(m_port, 0x74, 6.5f);
    AdapterTree tree;
    GenICamAdapterRemoteDevice adapter(description, false, &m_log, &m_port, "statistics.gain.txt");
    EXPECT_EQ(adapter.GetGain(), 6.5);
    const HOBJ hHandler = adapter.RegisterMethod(tree.hHandlers, "GenICamPropertyChangedStub@ii",
                                                 &GenICamAdapter::PropertyChangedStub, kAppend);
    HOBJ hGain = INVALID_ID;
    ASSERT_TRUE(adapter.CreateElement(tree.hFeatures, adapter.GetNodeMap()._GetNode("GainAbs"), hHandler, kAppend, "",
                                      true, &hGain, true));
    // Invalidating the nodes alone is not enough for the tree: the property holds a value of its
    // own and is invalidated separately. The read then shows 9.0 while the last gain stays at 6.5.
    storeFloatAt(m_port, 0x74, 9.0f);
    adapter.InvalidateNodes();
    ASSERT_EQ(zvCompSetParam(hGain, pidInvalidate, nullptr, 0, 1), 0);
    EXPECT_EQ(treecalls::readDouble(hGain), 9.0);
    EXPECT_EQ(adapter.GetGain(), 6.5) << "a device-side change moved the last gain";
    // The property was created with the change handler attached, so this write runs through the
    // adapter, which is what moves the last gain to 3.5.
    treecalls::writeDouble(hGain, 3.5);
    EXPECT_EQ(adapter.GetGain(), 3.5);
}

// The polling thread reaches the adapter's members until it is joined: destruction must stop it first.
TEST_F(RemoteDeviceSync, DestructionStopsARunningPollingThreadFirst)
{
    const std::string description = CDescriptionBuilder()
                                        .intReg("Polled", 0x60, 4, "RO", false, false, "<PollingTime>1</PollingTime>")
                                        .category("Root", "<pFeature>Polled</pFeature>")
                                        .xml();
    // Stopping a thread depends on timing, so the sequence is repeated to meet the thread at
    // different points of its work.
    for (int round = 0; round < 5; ++round) {
        AdapterTree tree;
        auto pAdapter =
            std::make_unique<GenICamAdapterRemoteDevice>(description, false, &m_log, &m_port, "statistics.poll.txt");
        HOBJ hPolled = INVALID_ID;
        ASSERT_TRUE(pAdapter->CreateElement(tree.hFeatures, pAdapter->GetNodeMap()._GetNode("Polled"), INVALID_ID,
                                            kAppend, "", true, &hPolled, true));
        pAdapter->SetPollingInterval(1);
        pAdapter->SetPollingThreadActive(true);
        m_port.poke(0x60, static_cast<uint64_t>(round + 1), 4, false);
        // Does not go on to the destruction before more than two reads have reached the port.
        ASSERT_TRUE(waitUntil([&] { return m_port.readCount() > 2; }));
        m_port.resetCounts();
        // The property is removed while polling is still active and the adapter is destroyed next.
        // The tree, port and logger outlive both steps.
        CComponentAccessor(hPolled).unregister();
        pAdapter.reset();
        // Counts the threads by name as soon as the destructor has returned; a thread left running
        // would still be listed.
        EXPECT_EQ(threadsNamed("C_PT"), 0);
    }
}

} // namespace
} // namespace zv::test
