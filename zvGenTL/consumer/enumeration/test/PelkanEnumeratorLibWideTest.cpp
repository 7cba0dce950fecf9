/*
 * Checks where the enumerator puts producer features in the library-wide tree of component lists.
 * A test scripts its producers first, because makeEnumerator() loads what it finds and registers
 * the System lists, and a later Enumerate() fills the Interfaces lists. The helpers then walk the
 * tree by handle, and the results are compared with the enumerator's producer records, with the
 * scripted clients' access and call logs, and with the error lines of the shared log. Later tests
 * change a producer in between, destroy the enumerator, or run the update command beside a pass.
 * The last one follows an interface's node map down to single register writes.
 */
#include "pelkanEnumeratorFixture.h"

#include "gentlconsumer/GenICamAdapterTLI.h"
#include "gentlconsumer/GenTLProducerAdapter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace zv::test {
namespace {

using treecalls::listOf;

constexpr const char* kGenTLLevelFileName = "zvGenTLProducer.cti";

// The producers' System and Interface lists below "GenTL", read by path from the library-wide list.
class LibWideTest : public PelkanEnumeratorTest
{
protected:
    // Looked up afresh on every call, so it still gives the right handle after a test has torn the
    // fixture down and set it up again.
    HOBJ genTL() const { return child(m_hLibWide, "GenTL"); }

    // The direct entry of that name of the list behind hList; INVALID_ID when there is none.
    static HOBJ child(HOBJ hList, const std::string& name)
    {
        // Checking the handle before building an accessor lets lookups be chained: a missing
        // parent yields INVALID_ID, which the next child() passes on.
        if (hList == INVALID_ID || !treecalls::hasComponentAt(hList))
            return INVALID_ID;
        // The final 1 limits the search to direct entries; updateCommandOf leaves it out because
        // its method may sit deeper.
        return CComponentAccessor(hList).findComponent(name, 0, 1);
    }

    // The entry at index of the list behind hList, or INVALID_ID.
    static HOBJ entryAt(HOBJ hList, uint32_t index)
    {
        // The index is a position in the list, not a count of filled entries. A free position in
        // between gives INVALID_ID, as index 2 of GenTL does when the own producer is alone.
        return CComponentAccessor(treecalls::firstEntryOf(hList)).getListEntry(index);
    }

    static std::string nameOf(HOBJ hObj)
    {
        // A missing entry reads as an empty name, so a comparison fails with a readable difference
        // instead of touching an invalid handle.
        return hObj == INVALID_ID ? std::string() : CComponentAccessor(hObj).getStringParam(pidName);
    }

    // The names of the entries of the list behind hList, in order.
    static std::vector<std::string> entryNames(HOBJ hList)
    {
        std::vector<std::string> names;
        // The count has to cover free positions as well: once the enumerator is gone, GenTL has
        // entries at 2 and 3 while 0 and 1 are empty, and the loop must still reach 3.
        const uint32_t count = treecalls::getParam(hList, pidEntryCount).value.uintRep;
        for (uint32_t i = 0; i < count; ++i) {
            const HOBJ hEntry = entryAt(hList, i);
            // Free positions are left out, so a place in the returned vector may differ from the
            // index that entryAt takes.
            if (hEntry != INVALID_ID)
                names.push_back(nameOf(hEntry));
        }
        return names;
    }

    // Needs a valid handle; unlike nameOf it has no branch for INVALID_ID.
    static std::string docOf(HOBJ hObj) { return CComponentAccessor(hObj).getStringParam(pidDocString); }

    // The "InterfaceUpdateList" method somewhere below the System list.
    static HOBJ updateCommandOf(HOBJ hSystem)
    {
        // Ignoring lists and properties leaves methods as possible matches, so a sublist or
        // property of a similar name is not returned.
        return CComponentAccessor(hSystem).findComponent("InterfaceUpdateList@i", smIgnoreLists | smIgnoreProperties);
    }

    // Reads of the interface's description at the producer.
    static size_t descriptionReads(const CScriptedProducerClient& client, const std::string& interfaceID)
    {
        // Building an interface's node map reads its description once, so the difference between
        // two of these counts tells how often the map was built in between.
        size_t reads = 0;
        for (const AccessRecord& record : client.accesses("GCReadPort"))
            reads += record.moduleID == interfaceID && record.number == SCRIPTED_DESCRIPTION_ADDRESS ? 1 : 0;
        return reads;
    }

    // Every interface record of the producer has a node map and a list of its own name in hInterfaces, and
    // hInterfaces holds nothing else.
    static void expectInterfaceLists(const PelkanEnumerator::ProducerData& producerData, HOBJ hInterfaces)
    {
        // The expected names come from the index stored in each record. Comparing the whole
        // vectors finds a missing, a surplus and a doubled list alike.
        std::vector<std::string> expected;
        for (const auto& [interfaceID, pPortData] : producerData.interfaces) {
            EXPECT_NE(pPortData->pGenICamAdapter, nullptr) << interfaceID;
            EXPECT_TRUE(treecalls::hasComponentAt(pPortData->hList)) << interfaceID;
            expected.push_back("Interface" + std::to_string(pPortData->index));
        }
        std::vector<std::string> names = entryNames(hInterfaces);
        // Both sides are sorted because records and list entries need not come in the same order.
        // The sort is by text, so "Interface10" would precede "Interface2", which does not matter
        // as long as both sides use it.
        std::sort(names.begin(), names.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
    }

    // The error lines but the one of the own producer that the test does not install.
    std::vector<std::string> errors() const
    {
        std::vector<std::string> lines = m_log.messagesOfLevel('E');
        // Comparing just the start of the line keeps the rest of the message, whatever it says,
        // out of the filter. What remains is expected to be empty in most tests, so a new error
        // line makes them fail.
        std::erase_if(lines, [](const std::string& line) {
            return line.starts_with("Init: Could not load our own GenTL producer");
        });
        return lines;
    }

    // Counts over the whole log since the set-up, so an earlier failure still counts after a later
    // registration has succeeded.
    size_t systemFailures() const { return countWith('E', "Failed to create 'System' list for GenTL Producer"); }
};

// The own producer's two lists sit directly in GenTL at positions 0 and 1. Position 2 stays free
// for "Producers", and "ProducersConfiguration" keeps position 3 whether or not 2 is taken.
TEST_F(LibWideTest, OwnProducerAloneFillsGenTLItself)
{
    addProducer(m_dirA, kGenTLLevelFileName, "own").addInterface("IF0");
    PelkanEnumerator& enumerator = makeEnumerator();
    ASSERT_EQ(enumerator.GetProducers().size(), 1u);
    EXPECT_TRUE(PelkanEnumerator::IsGenTLLevelProducer(*enumerator.GetProducers().front()));

    const HOBJ hGenTL = genTL();
    ASSERT_NE(hGenTL, INVALID_ID);
    EXPECT_EQ(nameOf(entryAt(hGenTL, 0)), "System");
    EXPECT_EQ(nameOf(entryAt(hGenTL, 1)), "Interfaces");
    EXPECT_EQ(entryAt(hGenTL, 2), INVALID_ID);
    EXPECT_EQ(nameOf(entryAt(hGenTL, 3)), "ProducersConfiguration");
    EXPECT_EQ(docOf(hGenTL), "This list contains features that have been extracted from the GenICam description "
                             "files of the 'zvGenTLProducer.cti' GenTL producer library");
    EXPECT_NE(updateCommandOf(entryAt(hGenTL, 0)), INVALID_ID);
    // This node ties the command in the System list to its producer; it is already set after
    // registration, before the first pass.
    EXPECT_NE(enumerator.GetProducers().front()->interfaceUpdateListNode, nullptr);
    EXPECT_EQ(systemFailures(), 0u);

    // hGenTL was fetched before the pass and is read after it, so the pass has to fill the
    // existing lists and not replace GenTL.
    enumerator.Enumerate();
    const HOBJ hInterfaces = entryAt(hGenTL, 1);
    EXPECT_EQ(entryNames(hInterfaces), std::vector<std::string>{"Interface0"});
    // DeviceSelector is a feature of the interface's description. Finding it at some depth below
    // Interface0 shows that the list holds the features and is not just a named shell.
    EXPECT_NE(CComponentAccessor(entryAt(hInterfaces, 0)).findComponent("DeviceSelector", smIgnoreLists),
              INVALID_ID);
    expectInterfaceLists(*enumerator.GetProducers().front(), hInterfaces);
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

// Two conditions must both hold for a place directly in GenTL: the file name matches without
// regard to case, and the producer is an own one. The third row fails the second condition, the
// fourth fails the first. The fourth name contains the expected name, so a substring search would
// wrongly accept it.
TEST_F(LibWideTest, WhereEachProducerPublishes)
{
    const struct
    {
        const char* name;
        const char* flavour;
        bool isGenTLLevel;
    } cases[] = {
        {"ZVGENTLPRODUCER.CTI", "own", true},
        {"zvgentlproducer.cti", "own", true},
        // Another maker's producer under the name, and an own producer under another name.
        {kGenTLLevelFileName, "full", false},
        {"my_zvGenTLProducer.cti.bak.cti", "own", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Restarting the fixture by hand gives each row an empty start; a producer left from the
        // row before would break the expected count of 1. The calls stay paired, since the
        // framework makes the first SetUp and the last TearDown.
        TearDown();
        SetUp();
        addProducer(m_dirA, c.name, c.flavour);
        PelkanEnumerator& enumerator = makeEnumerator();
        ASSERT_EQ(enumerator.GetProducers().size(), 1u);
        const auto& producerData = *enumerator.GetProducers().front();
        EXPECT_EQ(PelkanEnumerator::IsGenTLLevelProducer(producerData), c.isGenTLLevel);
        const HOBJ hGenTL = genTL();
        if (c.isGenTLLevel) {
            EXPECT_EQ(nameOf(entryAt(hGenTL, 0)), "System");
            EXPECT_EQ(child(hGenTL, "Producers"), INVALID_ID);
            EXPECT_EQ(producerData.producerListIndex, PelkanEnumerator::kNoProducerListIndex);
        } else {
            // Positions 0 and 1 stay empty without an own producer, so "Producers" is found at
            // index 2 here as well.
            EXPECT_EQ(entryAt(hGenTL, 0), INVALID_ID);
            const HOBJ hProducers = entryAt(hGenTL, 2);
            EXPECT_EQ(nameOf(hProducers), "Producers");
            EXPECT_EQ(entryNames(hProducers), std::vector<std::string>{"Producer0"});
            EXPECT_EQ(producerData.producerListIndex, 0u);
        }
    }
}

// The own producer lies in the second directory, so its first place cannot come from the order of
// the directories.
TEST_F(LibWideTest, OtherProducersGetAListEachInProcessingOrder)
{
    addProducer(m_dirB, kGenTLLevelFileName, "own").addInterface("OWN");
    addProducer(m_dirA, "b.cti").addInterface("B0");
    CScriptedProducerClient& c = addProducer(m_dirA, "c.cti");
    c.addInterface("C0");
    c.addInterface("C1");
    PelkanEnumerator& enumerator = makeEnumerator();
    ASSERT_EQ(enumerator.GetProducers().size(), 3u);
    enumerator.Enumerate();

    const HOBJ hGenTL = genTL();
    EXPECT_EQ(entryNames(hGenTL),
              (std::vector<std::string>{"System", "Interfaces", "Producers", "ProducersConfiguration"}));
    const HOBJ hProducers = entryAt(hGenTL, 2);
    // Two of the three producers appear here, because the own one publishes directly in GenTL and
    // takes no number.
    EXPECT_EQ(entryNames(hProducers), (std::vector<std::string>{"Producer0", "Producer1"}));
    // The own producer went first, in the place of the last one loaded.
    const std::string names[] = {"c.cti", "b.cti"};
    // The list index runs one behind the producer index, as GetProducers()[0] is the own producer.
    // For i = 0, GetProducers()[1] is c.cti and its list is Producer0.
    for (uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(GetProducerFileName(*enumerator.GetProducers()[i + 1]->pProducer), names[i]);
        const HOBJ hProducer = entryAt(hProducers, i);
        EXPECT_EQ(entryNames(hProducer), (std::vector<std::string>{"System", "Interfaces"}));
        EXPECT_EQ(docOf(hProducer), std::string("This list contains features that have been extracted from the "
                                                "GenICam description files of the '") +
                                        names[i] + "' GenTL producer library");
        EXPECT_EQ(CComponentAccessor(hProducer).getStringParam(pidContentDescriptor),
                  std::string("Features extracted from the '") + names[i] + "' GenTL producer library");
        const auto& producerData = *enumerator.GetProducers()[i + 1];
        EXPECT_EQ(producerData.producerListIndex, i);
        // Index 1 of a producer's own list is its "Interfaces", the same position as directly in
        // GenTL.
        expectInterfaceLists(producerData, entryAt(hProducer, 1));
    }
    expectInterfaceLists(*enumerator.GetProducers().front(), entryAt(hGenTL, 1));
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

// Follows a producer whose System description cannot be loaded at first: it keeps an empty list,
// and a second registration publishes it under the next number.
TEST_F(LibWideTest, FailedSystemIsTriedAgainUnderAFurtherList)
{
    addProducer(m_dirA, "a.cti");
    CScriptedProducerClient& broken = addProducer(m_dirA, "b.cti");
    // The URL gives the file name, address and length of the description. With length 0 there is
    // nothing to load, so no System node map comes about.
    broken.setInfo(SCRIPTED_TABLE_URL_INFO, SCRIPTED_MODULE_SYSTEM, "", URL_INFO_URL,
                   ScriptedValue::text("Local:SystemModule.xml;100000;0"));
    broken.addInterface("B0");
    PelkanEnumerator& enumerator = makeEnumerator();
    const std::string brokenPath = m_dirA + "/b.cti";
    // matching() takes a pattern, so literalText() has to wrap a message that contains dots and a
    // path.
    EXPECT_EQ(matching('E', literalText("RegisterLibWideFeatures: Failed to create 'System' list for GenTL Producer '" +
                                        brokenPath +
                                        "'. There might be a problem with loading the GenICam runtime..\n"))
                  .size(),
              1u);
    // The reference is to the record behind the pointer, so it shows the new state after the
    // second registration further down without being fetched again.
    const auto& brokenData = *enumerator.GetProducers()[1];
    EXPECT_EQ(brokenData.pSystemModuleAdapter, nullptr);
    const HOBJ hProducers = entryAt(genTL(), 2);
    // Producer1 was created before its System list failed, and it stays in the tree without
    // entries.
    EXPECT_EQ(entryNames(entryAt(hProducers, 1)), std::vector<std::string>{});

    // Its interface gets a node map but no list.
    enumerator.Enumerate();
    ASSERT_EQ(brokenData.interfaces.size(), 1u);
    EXPECT_NE(brokenData.interfaces.front().second->pGenICamAdapter, nullptr);
    EXPECT_EQ(brokenData.interfaces.front().second->hList, INVALID_ID);

    // This description has one register and no InterfaceUpdateList command. It is enough for a
    // System list, while interfaceUpdateListNode stays null.
    broken.setDescription(SCRIPTED_MODULE_SYSTEM, "", "SystemModule.xml",
                          "<RegisterDescription><Category Name=\"Root\"><pFeature>TLCounter</pFeature></Category>"
                          "<IntReg Name=\"TLCounter\"><Address>0x10</Address><Length>4</Length><AccessMode>RO"
                          "</AccessMode><pPort>Device</pPort><Sign>Unsigned</Sign><Endianess>LittleEndian"
                          "</Endianess></IntReg><Port Name=\"Device\"/></RegisterDescription>");
    // Taken before the second registration, so the comparison below can show that a.cti's System
    // list was not built again.
    const HOBJ hFirstSystem = child(entryAt(hProducers, 0), "System");
    EXPECT_EQ(enumerator.RegisterLibWideFeatures(&m_log), 0);
    // The empty Producer1 is neither reused nor removed. The next free number is 2, and the
    // record's producerListIndex moves to it.
    EXPECT_EQ(entryNames(hProducers), (std::vector<std::string>{"Producer0", "Producer1", "Producer2"}));
    EXPECT_EQ(entryNames(entryAt(hProducers, 2)), (std::vector<std::string>{"System", "Interfaces"}));
    EXPECT_EQ(brokenData.producerListIndex, 2u);
    EXPECT_NE(brokenData.pSystemModuleAdapter, nullptr);
    // Without the command the producer gets no callback.
    EXPECT_EQ(brokenData.interfaceUpdateListNode, nullptr);
    // The producer processed before keeps its lists.
    EXPECT_EQ(child(entryAt(hProducers, 0), "System"), hFirstSystem);
    // Still the one failure from the first registration; the second attempt added none.
    EXPECT_EQ(systemFailures(), 1u);

    // The interface had a node map but no list to go into. Now that Producer2 has an "Interfaces"
    // list, the next pass gives it one.
    enumerator.Enumerate();
    expectInterfaceLists(brokenData, entryAt(entryAt(hProducers, 2), 1));
}

// Both producers get a new interface, but the command is called for a.cti alone. B1 serves as the
// control: it would show up if the command reached further than its own producer.
TEST_F(LibWideTest, InterfaceUpdateListRebuildsOnlyItsProducersInterfaceLists)
{
    CScriptedProducerClient& a = addProducer(m_dirA, "a.cti");
    a.addInterface("A0");
    CScriptedProducerClient& b = addProducer(m_dirA, "b.cti");
    b.addInterface("B0");
    PelkanEnumerator& enumerator = makeEnumerator();
    enumerator.Enumerate();
    const HOBJ hProducers = entryAt(genTL(), 2);
    // These counts are the baseline after the first pass; what the command reads is measured
    // against them.
    const size_t readsOfA = descriptionReads(a, "A0");
    const size_t readsOfB = descriptionReads(b, "B0");
    EXPECT_EQ(readsOfA, 1u);
    EXPECT_EQ(readsOfB, 1u);

    a.addInterface("A1");
    b.addInterface("B1");
    const HOBJ hCommand = updateCommandOf(child(entryAt(hProducers, 0), "System"));
    ASSERT_NE(hCommand, INVALID_ID);
    // Starting at -1 means a 0 found afterwards was written by the call.
    int64_t result = -1;
    // The return value tells whether the call itself went through, and result carries what the
    // method returned, so both are checked.
    ASSERT_EQ(zvMethCall(hCommand, nullptr, 0, &result, 1), 0);
    EXPECT_EQ(result, 0);

    EXPECT_EQ(entryNames(entryAt(entryAt(hProducers, 0), 1)), (std::vector<std::string>{"Interface0", "Interface1"}));
    // A0 did not change, yet its description is read a second time: the command rebuilds all
    // interface lists of its producer, not just the new one.
    EXPECT_EQ(descriptionReads(a, "A0"), readsOfA + 1);
    EXPECT_EQ(descriptionReads(a, "A1"), 1u);
    expectInterfaceLists(*enumerator.GetProducers()[0], entryAt(entryAt(hProducers, 0), 1));
    // The other producer is not asked.
    EXPECT_EQ(entryNames(entryAt(entryAt(hProducers, 1), 1)), std::vector<std::string>{"Interface0"});
    EXPECT_EQ(descriptionReads(b, "B0"), readsOfB);
    EXPECT_EQ(enumerator.GetProducers()[1]->interfaces.size(), 1u);

    // A foreign node finds no producer.
    GenApi::INode* pForeign =
        enumerator.GetProducers()[0]->interfaces.front().second->pGenICamAdapter->GetNodeMap()._GetNode(
            "DeviceSelector");
    // Without this check a missing feature would pass a null node to the handler, and the test
    // would no longer show what a foreign node does.
    ASSERT_NE(pForeign, nullptr);
    // The node belongs to an interface's node map, so it is no producer's interfaceUpdateListNode.
    // An unchanged call log shows that the handler asks the producer nothing.
    const size_t callsBefore = a.callLog().size();
    enumerator.OnInterfaceUpdateList(pForeign);
    EXPECT_EQ(a.callLog().size(), callsBefore);
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(LibWideTest, ListsAndChangeHandlersGoWithTheEnumerator)
{
    addProducer(m_dirA, kGenTLLevelFileName, "own").addInterface("OWN");
    addProducer(m_dirA, "b.cti").addInterface("B0");
    // The reference may be dropped at once, because the fixture's m_pEnumerator keeps the object
    // alive until the reset below.
    makeEnumerator().Enumerate();
    const HOBJ hCallbacks = child(m_hLibWide, "Callbacks");
    ASSERT_NE(hCallbacks, INVALID_ID);
    // System and interface node maps of both producers.
    EXPECT_EQ(entryNames(hCallbacks).size(), 4u);

    // The tree outlives the enumerator, so hCallbacks can still be read afterwards; the list
    // itself stays and just its entries go.
    m_pEnumerator.reset();
    const HOBJ hGenTL = genTL();
    // "System" and "Interfaces" belong to the own producer and disappear with it. "Producers"
    // stays as an empty list at index 2.
    EXPECT_EQ(entryNames(hGenTL), (std::vector<std::string>{"Producers", "ProducersConfiguration"}));
    EXPECT_EQ(entryNames(entryAt(hGenTL, 2)), std::vector<std::string>{});
    EXPECT_EQ(entryNames(hCallbacks), std::vector<std::string>{});
}

// Passes on one thread while another executes the command and changes the producer's interfaces: the interface
// records and lists stay whole.
TEST_F(LibWideTest, InterfaceUpdateListBesideEnumerate)
{
    CScriptedProducerClient& a = addProducer(m_dirA, "a.cti");
    a.addInterface("A0");
    a.addDevice("A0", "camA");
    PelkanEnumerator& enumerator = makeEnumerator();
    enumerator.Enumerate();
    const HOBJ hProducers = entryAt(genTL(), 2);
    const HOBJ hCommand = updateCommandOf(child(entryAt(hProducers, 0), "System"));
    ASSERT_NE(hCommand, INVALID_ID);

    constexpr int kRounds = 20;
    // Both threads arrive here before either goes on, so the two loops start together and have a
    // chance to overlap.
    std::latch start(2);
    std::atomic<int> failedCalls{0};
    std::thread commander([&] {
        start.arrive_and_wait();
        for (int i = 0; i < kRounds; ++i) {
            const std::string id = "X" + std::to_string(i);
            // The new interface is added before the previous one is removed, so the set keeps
            // changing while its size stays small. Round 1, for example, goes from A0, X0 to A0,
            // X0, X1 and then to A0, X1.
            a.addInterface(id);
            if (i > 0)
                a.removeModule(SCRIPTED_MODULE_INTERFACE, "X" + std::to_string(i - 1));
            int64_t result = -1;
            // Failures are counted in an atomic and checked on the main thread after the join.
            if (zvMethCall(hCommand, nullptr, 0, &result, 1) != 0 || result != 0)
                ++failedCalls;
        }
    });
    start.arrive_and_wait();
    int detected = 0;
    // A0 with camA is not touched by the other thread, so each pass must find exactly one device,
    // however the X interfaces change meanwhile.
    for (int i = 0; i < kRounds; ++i)
        detected += enumerator.Enumerate() == 1 ? 1 : 0;
    commander.join();
    // The last pass in the loop may have ended before the last change. One more after the join
    // brings the records in line with the final set, A0 and X19.
    enumerator.Enumerate();

    EXPECT_EQ(failedCalls.load(), 0);
    EXPECT_EQ(detected, kRounds);
    const auto& producerData = *enumerator.GetProducers().front();
    // A0 and the last one added.
    EXPECT_EQ(producerData.interfaces.size(), 2u);
    expectInterfaceLists(producerData, entryAt(entryAt(hProducers, 0), 1));
    EXPECT_EQ(errors(), std::vector<std::string>{});
}

// ---- The own producer's interface node maps in the pass ----

// An own producer's interface description with the device selection, the lost-device switch and the update
// command, whose register is write-only (done at once) or read-write (never done: it keeps the command value).
std::string ownInterfaceDescription(const char* updateAccess)
{
    // Each register is unsigned and little-endian, which is why the tests fill them through
    // littleEndian().
    const auto reg = [](const char* name, const char* address, int length, const char* access) {
        return std::string("<IntReg Name=\"") + name + "\"><Address>" + address + "</Address><Length>" +
               std::to_string(length) + "</Length><AccessMode>" + access +
               "</AccessMode><pPort>Device</pPort><Sign>Unsigned</Sign><Endianess>LittleEndian</Endianess>"
               "</IntReg>";
    };
    // The test below uses the same addresses: 0x10 selector, 0x20 IP address, 0x28 MAC address
    // with 8 bytes, 0x40 lost-device switch. Changing one here means changing it there too.
    return "<RegisterDescription><Category Name=\"Root\"><pFeature>DeviceEnumeration</pFeature></Category>"
           "<Category Name=\"DeviceEnumeration\"><pFeature>DeviceUpdateList</pFeature><pFeature>DeviceSelector"
           "</pFeature><pFeature>GevDeviceIPAddress</pFeature><pFeature>GevDeviceMACAddress</pFeature><pFeature>"
           "zvInterfaceAutoDeleteLostDevicesEnable</pFeature></Category>"
           "<Command Name=\"DeviceUpdateList\"><pValue>DeviceUpdateListReg</pValue><CommandValue>1</CommandValue>"
           "</Command>" +
           reg("DeviceUpdateListReg", "0x30", 4, updateAccess) + reg("DeviceSelector", "0x10", 4, "RW") +
           reg("GevDeviceIPAddress", "0x20", 4, "RO") + reg("GevDeviceMACAddress", "0x28", 8, "RO") +
           "<Boolean Name=\"zvInterfaceAutoDeleteLostDevicesEnable\"><pValue>AutoDeleteReg</pValue></Boolean>" +
           reg("AutoDeleteReg", "0x40", 4, "RW") + "<Port Name=\"Device\"/></RegisterDescription>";
}

// Gives the value's lowest bytes, least significant first: littleEndian(5, 4) is 05 00 00 00. The
// bytes are appended singly, so zero bytes stay in the string. At most 8 bytes make sense, since a
// larger shift exceeds the 64 bits.
std::string littleEndian(uint64_t value, size_t bytes)
{
    std::string text;
    for (size_t i = 0; i < bytes; ++i)
        text += static_cast<char>((value >> (8 * i)) & 0xFF);
    return text;
}

TEST_F(LibWideTest, OwnInterfacesUpdateTheirDeviceListsThroughTheirNodeMap)
{
    // A write-only command register cannot be polled and counts as done at once, so
    // IFUpdateDeviceList is not called. A read-write one keeps returning 1, and the fallback calls
    // it once.
    const struct
    {
        const char* updateAccess;
        size_t interfaceUpdates;
    } cases[] = {
        {"WO", 0u},
        // Never done after its polls: the producer's own update follows.
        {"RW", 1u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.updateAccess);
        TearDown();
        SetUp();
        CScriptedProducerClient& own = addProducer(m_dirA, kGenTLLevelFileName, "own");
        own.addInterface("IF0");
        own.addDevice("IF0", "cam0");
        own.setDescription(SCRIPTED_MODULE_INTERFACE, "IF0", "InterfaceModule.xml",
                           ownInterfaceDescription(c.updateAccess));
        // The selector starts at 5, not at the index 0 queried below, so that putting it back is
        // visible as a write of 5.
        own.setRegisters(SCRIPTED_MODULE_INTERFACE, "IF0", 0x10, littleEndian(5, 4));
        own.setRegisters(SCRIPTED_MODULE_INTERFACE, "IF0", 0x20, littleEndian(0xC0A8000A, 4));
        own.setRegisters(SCRIPTED_MODULE_INTERFACE, "IF0", 0x28, littleEndian(0x000C8D6100AB, 8));
        // The switch starts at 1, so the write of 0 checked below is a real change.
        own.setRegisters(SCRIPTED_MODULE_INTERFACE, "IF0", 0x40, littleEndian(1, 4));
        PelkanEnumerator& enumerator = makeEnumerator();
        EXPECT_EQ(enumerator.Enumerate(), 1);
        EXPECT_EQ(own.callCount("IFUpdateDeviceList"), c.interfaceUpdates);
        bool autoDeleteOff = false;
        // One matching write anywhere in the log is enough; the order among the other writes is
        // left open.
        for (const AccessRecord& record : own.accesses("GCWritePort"))
            autoDeleteOff |= record.moduleID == "IF0" && record.number == 0x40 && record.bytes == littleEndian(0, 4);
        EXPECT_TRUE(autoDeleteOff);

        const PelkanEnumerator::PortData& portData = *enumerator.GetProducers().front()->interfaces.front().second;
        // Both variables start with values that differ from the expected ones, so the comparisons
        // prove that the call filled them.
        std::string ip = "Unavailable";
        uint64_t mac = 0;
        ASSERT_TRUE(enumerator.GetIPAndMAC(ip, mac, &portData, 0));
        EXPECT_EQ(ip, "192.168.0.10");
        EXPECT_EQ(mac, 0x000C8D6100ABu);
        // The selector was set to the device and back.
        const std::vector<AccessRecord> writes = own.accesses("GCWritePort");
        std::vector<std::string> selections;
        for (const AccessRecord& record : writes) {
            if (record.moduleID == "IF0" && record.number == 0x10)
                selections.push_back(record.bytes);
        }
        // Must stop the test when there are fewer than two writes, because size() - 2 would wrap
        // around and index far outside the vector.
        ASSERT_GE(selections.size(), 2u);
        // Counted from the end, because the pass may have moved the selector before. The last two
        // writes must be 0 for the queried device and then 5, the value found at the start.
        EXPECT_EQ(selections[selections.size() - 2], littleEndian(0, 4));
        EXPECT_EQ(selections.back(), littleEndian(5, 4));
        // The scripted producer lacks some of the own producer's device information, which is logged elsewhere.
        EXPECT_EQ(countWith('E', "UpdateDeviceList"), 0u);
        EXPECT_EQ(countWith('E', "GetIPAndMAC"), 0u);
    }
}

} // namespace
} // namespace zv::test
