/*
 * Runs an interface module against fake cameras and checks its device list, its registers and info
 * queries, and its opening, closing and deletion. A test describes the fakes, opens the interface,
 * changes the fakes and updates again, then compares the module's state with the log and with the
 * events the fakes recorded. An update starts either with a direct UpdateDeviceList call under the
 * producer's global lock or with a port write to kDeviceUpdateList, whose work is put off until
 * that lock can be had. Two tests hold a second thread inside a port transfer by means of
 * promises, to fix the order between transfers, updates and deletion.
 */
#include "praxen/InterfaceModule.h"

#include "praxenTestHelpers.h"
#include "producerTestEnvironment.h"

#include "praxen/DeviceModule.h"
#include "praxen/producerRegistries.h"

#include "base/textHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <sstream>
#include <thread>

namespace zv::test {
namespace {

namespace ifreg = interfaceRegisters;

// Cameras made with the defaults share the serial S0, so tests tell them apart by ID unless they
// pass a serial.
FakeDevice camera(const std::string& id, const std::string& serial = "S0", uint64_t linkSpeed = 1000)
{
    FakeDevice device(id);
    device.serial = serial;
    device.linkSpeed = linkSpeed;
    return device;
}

// Compares whole strings, so an update event with a different timeout is not counted.
size_t countOf(const std::vector<std::string>& events, const std::string& event)
{
    return static_cast<size_t>(std::count(events.begin(), events.end(), event));
}

// interfaceWith replaces the fake technologies and returns a reference to a module that it does
// not own. The reference ends with the module, for instance when an interface update finds the
// interface gone.
class InterfaceModuleTest : public InitialisedProducerTest
{
protected:
    // One U3V interface "if0" with the cameras given, opened and updated.
    InterfaceModule& interfaceWith(const std::vector<FakeDevice>& devices)
    {
        setFakeTechnologies({{"U3V", "B", {FakeInterface("if0", "Interface 0", devices)}}});
        return openInterface("if0");
    }

    // Takes the global lock itself, so tests that already hold it call UpdateDeviceList directly.
    // The result says whether the update changed something: a repeated update with unchanged fakes
    // returns false.
    static bool update(InterfaceModule& interface)
    {
        std::scoped_lock lock(producerLibrary().globalLock);
        return interface.UpdateDeviceList(0);
    }
};

TEST_F(InterfaceModuleTest, NewModuleHasTheRegisterDefaults)
{
    // Built directly and never opened: the registers have to answer with their defaults before the
    // first Open.
    FakeInterfaceModule interface("GEV", FakeInterface("if0", "Interface 0"));
    EXPECT_EQ(readRegister(interface, ifreg::kDeviceUpdateTimeoutMs), 1100u);
    EXPECT_EQ(readRegister(interface, ifreg::kDeviceUpdateTimeoutMaximumMs), 5000u);
    // Lost devices are deleted by default, so a test that wants to keep one has to write 0 here
    // first.
    EXPECT_EQ(readRegister(interface, ifreg::kAutoDeleteLostDevicesEnable), 1u);
    // This is the idle value of the command register, which also reads like this again once an
    // update has run.
    EXPECT_EQ(readRegister(interface, ifreg::kDeviceUpdateList), 0xFFFFFFFFu);
    EXPECT_EQ(readRegister(interface, ifreg::kInterfaceTLVersionMajor), 1u);
    EXPECT_EQ(readRegister(interface, ifreg::kInterfaceTLVersionMinor), 0u);
    EXPECT_EQ(interface.GetOpenCount(), 0u);
    EXPECT_EQ(interface.GetPortID(), "Kestrow_TLInterface_if0_Port");
    // An empty interface ID is accepted and leaves two underscores in a row.
    EXPECT_EQ(FakeInterfaceModule("GEV", FakeInterface("", "")).GetPortID(), "Kestrow_TLInterface__Port");
}

TEST_F(InterfaceModuleTest, DeviceUpdateListRunsOneUpdateWithTheTimeoutAndReadsIdleAgain)
{
    InterfaceModule& interface = interfaceWith({camera("d0")});
    // Opening has updated the list already. Those events are dropped so that the exact comparison
    // below sees this write alone.
    clearFakeTechnologyEvents();
    ASSERT_EQ(writeRegister(interface, ifreg::kDeviceUpdateList, 1), GC_ERR_SUCCESS);
    // The event is there as soon as the port write returns, so the put-off update still runs
    // within the caller's call. 1100 is the default of the timeout register.
    EXPECT_EQ(fakeTechnologyEvents(), std::vector<std::string>{"if0:UpdateDeviceList(1100)"});
    EXPECT_EQ(readRegister(interface, ifreg::kDeviceUpdateList), 0xFFFFFFFFu);
    ASSERT_EQ(writeRegister(interface, ifreg::kDeviceUpdateTimeoutMs, 250), GC_ERR_SUCCESS);
    ASSERT_EQ(writeRegister(interface, ifreg::kDeviceUpdateList, 1), GC_ERR_SUCCESS);
    // The event of the first update is still in the list, hence a count and not a comparison of
    // the whole list.
    EXPECT_EQ(countOf(fakeTechnologyEvents(), "if0:UpdateDeviceList(250)"), 1u);
}

// The update used to run inside the port write under the interface's access lock and take the global lock there,
// against the order of a destroyer that holds the global lock and waits for that access lock.
TEST_F(InterfaceModuleTest, DeviceListWorkOfAPortWriteWaitsForTheGlobalLock)
{
    InterfaceModule& interface = interfaceWith({camera("d0")});
    clearFakeTechnologyEvents();
    // The writer reports with inTransfer that it is inside the transfer, waits for proceed, and
    // reports with written that Write has returned.
    std::promise<void> inTransfer;
    std::promise<void> proceed;
    std::promise<void> written;
    // Declared after the promises it captures by reference: a future from std::async waits for its
    // thread when destroyed, so the promises outlive their use.
    auto writer = std::async(std::launch::async, [&] {
        return gentlFrame("portAccess", [&] {
            runPortTransfer(HandleOf(interface), interface, [&] {
                inTransfer.set_value();
                proceed.get_future().wait();
                const uint32_t execute = 1;
                size_t size = sizeof(execute);
                interface.Write(ifreg::kDeviceUpdateList, &execute, &size);
                written.set_value();
            });
        });
    });
    // The global lock is taken only once the writer is inside the transfer, as this is the
    // interleaving under test.
    ASSERT_EQ(inTransfer.get_future().wait_for(kGenerousDeadline), std::future_status::ready);
    {
        std::scoped_lock lock(producerLibrary().globalLock);
        proceed.set_value();
        // The write itself goes through while this thread holds the global lock.
        ASSERT_EQ(written.get_future().wait_for(kGenerousDeadline), std::future_status::ready);
        // Write has returned but no update has run, as the update needs the lock that this thread
        // still holds.
        EXPECT_EQ(fakeTechnologyEvents(), std::vector<std::string>{});
    }
    // The end of the block freed the lock. The writer finishes only after the put-off update, so
    // its event can be checked without further waiting.
    ASSERT_EQ(writer.wait_for(kGenerousDeadline), std::future_status::ready);
    EXPECT_EQ(writer.get(), GC_ERR_SUCCESS);
    EXPECT_EQ(fakeTechnologyEvents(), std::vector<std::string>{"if0:UpdateDeviceList(1100)"});
}

TEST_F(InterfaceModuleTest, LostDeviceIsHiddenFromIndexAccessButListed)
{
    InterfaceModule& interface = interfaceWith({camera("d0"), camera("d1"), camera("d2")});
    // With automatic deletion on, the silent device would be deleted instead of hidden.
    ASSERT_EQ(writeRegister(interface, ifreg::kAutoDeleteLostDevicesEnable, 0), GC_ERR_SUCCESS);
    {
        std::scoped_lock lock(producerLibrary().globalLock);
        // Only an open device outlives its loss; a closed one is deleted even with automatic
        // deletion off.
        ASSERT_EQ(fakeDevice(interface, "d1").Open(DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    }
    changeFakeDevice("d1", [](FakeDevice& device) { device.answers = false; });
    EXPECT_TRUE(update(interface));
    // Three devices are listed and two accessible: index 1 skips d1 and yields d2, and index 2 is
    // already past the end.
    EXPECT_EQ(interface.GetAccessibleDeviceCount(), 2u);
    EXPECT_EQ(interface.GetAccessibleDevice(1), interface.FindDevice("d2"));
    EXPECT_EQ(interface.GetAccessibleDevice(2), nullptr);
    // The selector counts the full list, not the accessible devices, so its maximum is 2 and index
    // 1 still means d1. While a device is lost, the two kinds of index must not be mixed.
    EXPECT_EQ(readRegister(interface, ifreg::kDeviceSelectorMaximum), 2u);
    ASSERT_EQ(writeRegister(interface, ifreg::kDeviceSelector, 1), GC_ERR_SUCCESS);
    EXPECT_EQ(readText(interface, ifreg::kDeviceID, ifreg::kDeviceIDBytes), "d1");
    for (const char* id : {"d0", "d1", "d2"})
        EXPECT_NE(interface.FindDevice(id), nullptr) << id;
    // IDs have to match in full; the prefix that all three share finds nothing.
    EXPECT_EQ(interface.FindDevice("d"), nullptr);

    // Answering again, it is back in index order.
    changeFakeDevice("d1", [](FakeDevice& device) { device.answers = true; });
    EXPECT_TRUE(update(interface));
    EXPECT_EQ(interface.GetAccessibleDevice(1), interface.FindDevice("d1"));
    EXPECT_FALSE(update(interface));
}

TEST_F(InterfaceModuleTest, VanishedDeviceIsDeletedWhenClosedOrWhileAutoDeleteIsOn)
{
    // Automatic deletion keeps its default, on. d0 is open and d1 closed when they fall silent,
    // and both have to go, the open one with exactly one Close.
    InterfaceModule& interface = interfaceWith({camera("d0"), camera("d1")});
    {
        std::scoped_lock lock(producerLibrary().globalLock);
        ASSERT_EQ(fakeDevice(interface, "d0").Open(DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    }
    changeFakeDevice("d0", [](FakeDevice& device) { device.answers = false; });
    changeFakeDevice("d1", [](FakeDevice& device) { device.answers = false; });
    clearFakeTechnologyEvents();
    EXPECT_TRUE(update(interface));
    EXPECT_TRUE(interface.GetDevices().empty());
    const std::vector<std::string> events = fakeTechnologyEvents();
    EXPECT_EQ(countOf(events, "d0:Close"), 1u);
    EXPECT_EQ(countOf(events, "d0:deleted"), 1u);
    EXPECT_EQ(countOf(events, "d1:deleted"), 1u);
}

TEST_F(InterfaceModuleTest, SelectorStaysInsideTheList)
{
    InterfaceModule& interface = interfaceWith({camera("d0", "S0", 10), camera("d1", "S1", 20)});
    // An index past the end is no error: the write succeeds and 7 becomes 1, the last index of two
    // devices. The registers read below then describe d1.
    ASSERT_EQ(writeRegister(interface, ifreg::kDeviceSelector, 7), GC_ERR_SUCCESS);
    EXPECT_EQ(readRegister(interface, ifreg::kDeviceSelector), 1u);
    EXPECT_EQ(readText(interface, ifreg::kDeviceID, ifreg::kDeviceIDBytes), "d1");
    EXPECT_EQ(readText(interface, ifreg::kDeviceSerialNumber, ifreg::kDeviceSerialNumberBytes), "S1");
    EXPECT_EQ(readText(interface, ifreg::kDeviceModelName, ifreg::kDeviceModelNameBytes), "FakeCam");
    // The link speed is a 64-bit register, hence the explicit type.
    EXPECT_EQ(readRegister<uint64_t>(interface, ifreg::kDeviceLinkSpeed), 20u);
    EXPECT_EQ(readRegister(interface, ifreg::kDeviceAccessStatus), uint32_t{DEVICE_ACCESS_STATUS_READWRITE});
    EXPECT_EQ(readRegister(interface, ifreg::kDeviceNetworkInterfaceCount), 1u);
}

TEST_F(InterfaceModuleTest, DisplayNameOfTheFirstOpeningHasAtMost254Characters)
{
    // With its terminating zero, a name of 255 characters needs 256 bytes and one of 254 needs
    // 255, which is just what there is room for.
    setFakeTechnologies(
        {{"U3V", "B", {FakeInterface("long", std::string(255, 'n')), FakeInterface("fits", std::string(254, 'n'))}}});
    createSystemModule();
    // Held to the end of the test, as the interface list is updated and the interfaces are opened
    // directly and not through the port.
    std::scoped_lock lock(producerLibrary().globalLock);
    systemModule()->UpdateInterfaceList();
    InterfaceModule& tooLong = *systemModule()->GetInterfaces()[0];
    EXPECT_FAILURE([&] { tooLong.Open(); }, GC_ERR_BUFFER_TOO_SMALL,
                   "Buffer too small. Got 255 while 256 where needed");
    // The refused Open was not counted, so the interface is still closed.
    EXPECT_EQ(tooLong.GetOpenCount(), 0u);
    InterfaceModule& fits = *systemModule()->GetInterfaces()[1];
    fits.Open();
    EXPECT_EQ(fits.GetOpenCount(), 1u);
    EXPECT_EQ(readText(fits, ifreg::kInterfaceDisplayName, ifreg::kInterfaceDisplayNameBytes), std::string(254, 'n'));
}

TEST_F(InterfaceModuleTest, LastCloseDeletesTheDevicesAndKeepsTheCount)
{
    InterfaceModule& interface = interfaceWith({camera("d0"), camera("d1")});
    std::scoped_lock lock(producerLibrary().globalLock);
    // This is the second opening, after the one in interfaceWith. The first Close therefore leaves
    // the interface open with both devices, and only the second brings the count to 0.
    interface.Open();
    interface.Close();
    EXPECT_EQ(interface.GetDevices().size(), 2u);
    clearFakeTechnologyEvents();
    interface.Close();
    EXPECT_EQ(interface.GetOpenCount(), 0u);
    EXPECT_TRUE(interface.GetDevices().empty());
    EXPECT_EQ(fakeTechnologyEvents(), (std::vector<std::string>{"d0:deleted", "d1:deleted"}));
    // The accessible count keeps its last value although the list is empty. A caller has to check
    // the pointer from GetAccessibleDevice and cannot conclude from the count that a device
    // exists.
    EXPECT_EQ(interface.GetAccessibleDeviceCount(), 2u);
    EXPECT_EQ(interface.GetAccessibleDevice(0), nullptr);
    EXPECT_EQ(producerRegistries().deviceModules.find(0), nullptr);
    // A closed interface refuses the update.
    EXPECT_FAILURE([&] { interface.UpdateDeviceList(0); }, GC_ERR_INVALID_HANDLE, "Interface 'if0' is not open");
}

TEST_F(InterfaceModuleTest, InfoQueryFollowsTheSizeRules)
{
    FakeInterfaceModule interface("GEV", FakeInterface("interface0", "Interface 0"));
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    size_t size = 0;
    // Without a buffer the call only reports type and size: 10 characters of "interface0" and the
    // terminating zero make 11.
    interface.GetInfo(INTERFACE_INFO_ID, &type, nullptr, &size);
    EXPECT_EQ(type, INFO_DATATYPE_STRING);
    EXPECT_EQ(size, 11u);
    char text[11] = {};
    // One byte short, the query fails as a whole and writes no shortened text, as the untouched
    // first character shows.
    size = 10;
    EXPECT_FAILURE([&] { interface.GetInfo(INTERFACE_INFO_ID, &type, text, &size); }, GC_ERR_BUFFER_TOO_SMALL,
                   "Buffer too small. Got 10 while 11 where needed");
    EXPECT_EQ(text[0], '\0');
    size = sizeof(text);
    interface.GetInfo(INTERFACE_INFO_TLTYPE, &type, text, &size);
    EXPECT_STREQ(text, "GEV");
    EXPECT_FAILURE([&] { interface.GetInfo(INTERFACE_INFO_ID, nullptr, text, &size); }, GC_ERR_INVALID_PARAMETER,
                   "The data type pointer(piType) is invalid");
    // An unknown command is refused as early as the step that determines the data type, as the
    // message tells.
    EXPECT_FAILURE([&] { interface.GetInfo(3, &type, text, &size); }, GC_ERR_INVALID_PARAMETER,
                   "Unsupported value for iInfoCmd(3(UNKNOWN OR CUSTOM INTERFACE_INFO_CMD(3))) in type section");
    type = INFO_DATATYPE_UNKNOWN;
    // SetInfo determines the type before it refuses the value. So this known command gets as far
    // as the value section, and type has changed to string although the call fails.
    EXPECT_FAILURE([&] { interface.SetInfo(INTERFACE_INFO_DISPLAYNAME, &type, text, &size); }, GC_ERR_INVALID_PARAMETER,
                   "Unsupported value for iInfoCmd(1(INTERFACE_INFO_DISPLAYNAME)) in value section");
    EXPECT_EQ(type, INFO_DATATYPE_STRING);
}

// One combination of the technology's ignore setting and the interface's own behaviour, with the
// expected decision in ignored.
struct IgnoreCase
{
    // Becomes part of the test name, so it has to be unique in its suite and free of spaces and
    // punctuation.
    const char* name;
    bool technologyIgnored;
    uint32_t behaviour;
    bool ignored;
};

class InterfaceModuleIgnoring : public InterfaceModuleTest, public ::testing::WithParamInterface<IgnoreCase>
{
};

TEST_P(InterfaceModuleIgnoring, DecidesWhetherTheUpdateScans)
{
    InterfaceModule& interface = interfaceWith({camera("d0")});
    if (GetParam().technologyIgnored)
        systemModule()->SetIgnoredInterfaceInfo("U3V", "I");
    // Set after the opening update, which has already listed d0. The case affects only the update
    // started below.
    interface.SetDeviceUpdateListBehaviour(GetParam().behaviour);
    EXPECT_EQ(interface.IsIgnored(), GetParam().ignored);
    // The fakes now differ in two ways: the new camera d1 shows whether the update scanned, and
    // the new serial of d0 whether the registers were refreshed. An ignored interface keeps one
    // device, a scanned one has two.
    setFakeDevices("if0", {camera("d0", "S9"), camera("d1")});
    ASSERT_EQ(writeRegister(interface, ifreg::kDeviceUpdateList, 1), GC_ERR_SUCCESS);
    EXPECT_EQ(interface.GetDevices().size(), GetParam().ignored ? 1u : 2u);
    // Ignored or not, the selected-device registers are refreshed.
    EXPECT_EQ(readText(interface, ifreg::kDeviceSerialNumber, ifreg::kDeviceSerialNumberBytes), "S9");
    const std::vector<std::string> lines = m_log.messagesOfLevel('I');
    EXPECT_EQ(countOf(lines, "UpdateDeviceList: Explicitly ignoring interface 'if0' during device enumeration.\n"),
              GetParam().ignored ? 1u : 0u);
}

// The interface's own setting wins: dulbForceEnumerate scans although the technology is ignored,
// and dulbForceIgnore skips the scan whatever the technology says. Only dulbNotConfigured follows
// the technology.
INSTANTIATE_TEST_SUITE_P(Behaviours, InterfaceModuleIgnoring,
                         ::testing::Values(IgnoreCase{"NotConfigured", false, dulbNotConfigured, false},
                                           IgnoreCase{"NotConfiguredTechnologyIgnored", true, dulbNotConfigured, true},
                                           IgnoreCase{"ForceEnumerateTechnologyIgnored", true, dulbForceEnumerate,
                                                      false},
                                           IgnoreCase{"ForceIgnore", false, dulbForceIgnore, true},
                                           IgnoreCase{"ForceIgnoreTechnologyIgnored", true, dulbForceIgnore, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// An ignore table and the behaviour expected from it for the interface "if0".
struct BehaviourCase
{
    const char* name;
    IgnoreTable table;
    uint32_t behaviour;
};

class DeviceUpdateListBehaviourOfAnInterface : public ::testing::TestWithParam<BehaviourCase>
{
};

TEST_P(DeviceUpdateListBehaviourOfAnInterface, ComesFromItsIgnoreTableEntry)
{
    EXPECT_EQ(DeviceUpdateListBehaviourFromIgnoreTable(GetParam().table, "if0"), GetParam().behaviour);
}

// Only an entry under the interface's own ID counts, so one for U3V leaves it not configured.
// Flags are case-sensitive: "I" alone means ignore, while "U" and even "i" force the enumeration.
INSTANTIATE_TEST_SUITE_P(Entries, DeviceUpdateListBehaviourOfAnInterface,
                         ::testing::Values(BehaviourCase{"None", {{"U3V", "I"}}, dulbNotConfigured},
                                           BehaviourCase{"Ignore", {{"if0", "I"}}, dulbForceIgnore},
                                           BehaviourCase{"Unignore", {{"if0", "U"}}, dulbForceEnumerate},
                                           BehaviourCase{"OtherFlag", {{"if0", "i"}}, dulbForceEnumerate}),
                         [](const auto& info) { return std::string(info.param.name); });

// The devices on the interface and the exact summary text expected for them.
struct SummaryCase
{
    const char* name;
    std::vector<FakeDevice> devices;
    const char* summary;
};

class InterfaceModuleSummary : public InterfaceModuleTest, public ::testing::WithParamInterface<SummaryCase>
{
};

TEST_P(InterfaceModuleSummary, ListsTheAccessibleDevices)
{
    InterfaceModule& interface = interfaceWith(GetParam().devices);
    std::ostringstream summary;
    interface.WriteDeviceListSummary(summary);
    EXPECT_EQ(summary.str(), GetParam().summary);
    // The update at opening logged the same text as its last info line, so the log and
    // WriteDeviceListSummary have to agree word for word.
    EXPECT_EQ(m_log.messagesOfLevel('I').back(), std::string("UpdateDeviceList: ") + GetParam().summary + "\n");
}

// The wording changes between none, one and several devices, the latter joined by commas. The
// speed 5000000000 does not fit in 32 bits and would come out wrong if it were narrowed on the way
// to the text.
INSTANTIATE_TEST_SUITE_P(
    Devices, InterfaceModuleSummary,
    ::testing::Values(SummaryCase{"None", {}, "NO response from any U3V compliant device"},
                      SummaryCase{
                          "One",
                          {camera("d0", "S0", 5000000000)},
                          "response from the following U3V device: ID: 'd0'(Serial: S0, LinkSpeed: 5000000000)"},
                      SummaryCase{"Two",
                                  {camera("d0", "S0", 10), camera("d1", "S1", 20)},
                                  "response from the following U3V devices: ID: 'd0'(Serial: S0, LinkSpeed: 10), ID: "
                                  "'d1'(Serial: S1, LinkSpeed: 20)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InterfaceModuleTest, ListedDevicesAreInTheDeviceModuleRegistry)
{
    InterfaceModule& interface = interfaceWith({camera("d0"), camera("d1")});
    const CHandleManager<DeviceModule>& registry = producerRegistries().deviceModules;
    // Held for the rest of the test, which is why the update below is called directly: the helper
    // update() would take the same lock again.
    std::scoped_lock lock(producerLibrary().globalLock);
    EXPECT_NO_THROW(registry.getHandle(interface.FindDevice("d0")));
    EXPECT_NO_THROW(registry.getHandle(interface.FindDevice("d1")));
    // Kept only as a lookup key. The update below deletes the device, so the pointer must not be
    // dereferenced afterwards.
    const DeviceModule* pGone = interface.FindDevice("d0");
    setFakeDevices("if0", {camera("d1")});
    interface.UpdateDeviceList(0);
    // A device has to leave the registry when it is deleted, or a stale pointer would still get a
    // handle.
    EXPECT_THROW(registry.getHandle(pGone), EInvalidInputData);
}

TEST_F(InterfaceModuleTest, ScriptedDevicesAreFoundOnTheirInterface)
{
    // A device line needs its interface declared before it, otherwise the script is refused.
    EXPECT_FALSE(scriptFakeTechnologies("enumerator U3V B\ndevice if0 cam0\n"));
    // Behind the interface ID a device line gives ID, serial and model. The link speed in the
    // summary below is not scripted and is the default of the fake.
    ASSERT_TRUE(scriptFakeTechnologies("enumerator U3V B\ninterface U3V if0 Interface 0\ndevice if0 cam0 SN7 M7\n"));
    InterfaceModule& interface = openInterface("if0");
    ASSERT_EQ(interface.GetDevices().size(), 1u);
    DeviceModule& device = *interface.GetDevices()[0];
    EXPECT_EQ(device.GetDeviceID(), "cam0");
    EXPECT_EQ(device.GetModelName(), "M7");
    std::ostringstream summary;
    interface.WriteDeviceListSummary(summary);
    EXPECT_EQ(summary.str(), "response from the following U3V device: ID: 'cam0'(Serial: SN7, LinkSpeed: 1000000000)");
}

// A vanished interface is closed (its devices go) and deleted only once a port transfer inside it has ended.
TEST_F(InterfaceModuleTest, VanishedInterfaceIsClosedAndDeletedAfterAPortReadOnIt)
{
    InterfaceModule& interface = interfaceWith({camera("d0")});
    // inTransfer tells that the reader is inside the transfer, and proceed lets it go on to its
    // read.
    std::promise<void> inTransfer;
    std::promise<void> proceed;
    auto reader = std::async(std::launch::async, [&] {
        return gentlFrame("portAccess", [&] {
            runPortTransfer(HandleOf(interface), interface, [&] {
                inTransfer.set_value();
                proceed.get_future().wait();
                uint32_t value = 0;
                size_t size = sizeof(value);
                // Runs when the interface has already been closed. The module must still exist and
                // answer here, as the transfer has not ended.
                interface.Read(ifreg::kDeviceUpdateTimeoutMs, &value, &size);
            });
        });
    });
    ASSERT_EQ(inTransfer.get_future().wait_for(kGenerousDeadline), std::future_status::ready);
    // From now on the next interface update finds if0 gone, while the reader is still inside it.
    setFakeInterfaces("U3V", {});
    clearFakeTechnologyEvents();
    // Needs a thread of its own, since the update blocks until the reader has left the interface,
    // and this thread has to release the reader.
    auto updater = std::async(std::launch::async, [] {
        std::scoped_lock lock(producerLibrary().globalLock);
        return systemModule()->UpdateInterfaceList();
    });
    const auto deadline = std::chrono::steady_clock::now() + kGenerousDeadline;
    // A writer waiting for the access lock shows that the updater has reached the point where it
    // waits for the transfer. The deadline ends the loop if that never happens.
    while (interface.GetAccessLock().waitingWriters() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    // Closed already (its device is gone), not yet deleted.
    EXPECT_EQ(fakeTechnologyEvents(), (std::vector<std::string>{"U3V:UpdateInterfaceList", "d0:deleted"}));
    proceed.set_value();
    // Once the updater has finished the module is deleted, so the reference interface must not be
    // used from here on.
    ASSERT_EQ(updater.wait_for(kGenerousDeadline), std::future_status::ready);
    EXPECT_TRUE(updater.get());
    // The read succeeded although the interface was closed in the middle of its transfer.
    EXPECT_EQ(reader.get(), GC_ERR_SUCCESS);
    EXPECT_EQ(fakeTechnologyEvents(),
              (std::vector<std::string>{"U3V:UpdateInterfaceList", "d0:deleted", "if0:deleted"}));
    EXPECT_TRUE(systemModule()->GetInterfaces().empty());
}

} // namespace
} // namespace zv::test
