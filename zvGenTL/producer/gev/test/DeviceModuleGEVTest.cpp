/*
 * Takes a GigE Vision device module through its life against scripted peers on the loopback and a
 * fake camera: discovery, opening and closing, remote reads and writes, parameters and loss. The
 * usual path is to script a CGEVDevicePeer, call discover() to open the interface and update its
 * device list, open the device, and then compare the module's state with the commands the peer
 * logged. Registers that matter at discovery or opening have to be set before that step, and
 * clearCommands() separates setup traffic from the traffic under test. Direct calls of the
 * interface's Open and Close hold the producer library's global lock. Parameterised suites run one
 * test body over a table of cases.
 */
#include "fakeCamera.h"
#include "gevDevicePeer.h"
#include "gevPeerDeviceTest.h"
#include "gevTestSupport.h"

#include "gev/DeviceModuleGEV.h"

#include "praxen/DeviceAccessLock.h"
#include "praxen/DevicePort.h"
#include "praxen/producerRegistries.h"

#include "gentlcommon/GenTLExtensions.h"
#include "osAbstraction/CMutex.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <latch>
#include <mutex>
#include <set>
#include <thread>

namespace gevtest {
namespace {

std::string destinationsOf(std::initializer_list<uint16_t> ports)
{
    std::string value;
    for (const uint16_t port : ports)
        value += ";127.0.0.1@" + std::to_string(port);
    return value;
}

// The peer fixture with device-list updates that wait 200 ms for answers.
class GEVDeviceTest : public GEVPeerDeviceTest
{
protected:
    // True means that the set of usable devices changed: one was found or lost. A known device
    // that answers again, even with new data, gives false.
    bool update(uint64_t timeoutMs = 200) { return GEVPeerDeviceTest::update(timeoutMs); }

    // The device of a peer found by unicast discovery.
    DeviceModuleGEV& discover(CGEVDevicePeer& peer)
    {
        openInterface(destinationsOf({peer.port()}));
        EXPECT_TRUE(updateUntilListed());
        // EXPECT rather than ASSERT, because ASSERT works just in functions that return void. The
        // returned reference belongs to the interface and is valid while the device stays in its
        // list.
        EXPECT_EQ(m_pInterface->GetDevices().size(), 1u);
        return device(0);
    }
};

TEST_F(GEVDeviceTest, UnicastDiscoveryListsThePeer)
{
    CGEVDevicePeer peer;
    DeviceModuleGEV& found = discover(peer);
    EXPECT_EQ(found.GetDeviceID(), "PEER01_Peer(02:00:00:ab:cd:ef)");
    EXPECT_EQ(found.GetRemotePortID(), "Kestrow_Device_02:00:00:ab:cd:ef_GVCP_Port");
    EXPECT_EQ(found.GetGVCPPort(), peer.port());
    EXPECT_EQ(found.GetParentInterfaceIPAddress(), "127.0.0.1");
    EXPECT_EQ(found.GetTimestampFrequency(), 125000000u);
    EXPECT_EQ(m_pInterface->GetAccessibleDeviceCount(), 1u);
    // The peer answers a second time. That must neither count as a change nor replace the module,
    // since callers hold references to it.
    EXPECT_FALSE(update());
    EXPECT_EQ(&device(0), &found);
    EXPECT_FALSE(messagesContaining(m_log, 'I',
                                    "UpdateDeviceList: Interface 00:00:00:00:00:00_lo(current IP: "
                                    "127.0.0.1) got response from the following GEV device: ID: "
                                    "'PEER01_Peer(02:00:00:ab:cd:ef)'(Serial: PEER01, LinkSpeed: "
                                    "125000000)(current IP: 127.0.0.1, detected on interface IP: "
                                    "127.0.0.1)")
                     .empty());
}

// The interface's registers mirror the selected device, here the single one in the list. Reads
// show its data, and writes go through to the device module and its control client.
TEST_F(GEVDeviceTest, InterfaceRegistersShowAndSetTheSelectedDevice)
{
    CGEVDevicePeer peer;
    // This capability value is what makes the switchover register below read 1, so it is set
    // before discovery.
    peer.setRegister(0x0934, 0x00200000);
    DeviceModuleGEV& found = discover(peer);
    using namespace gevInterfaceRegisters;
    EXPECT_EQ(readRegister(*m_pInterface, kDeviceIPAddress), 0x7F000001u);
    EXPECT_EQ(readRegister64(*m_pInterface, kDeviceMACAddress), 0x020000ABCDEFull);
    EXPECT_EQ(readRegister(*m_pInterface, kDeviceCCSP), peer.port());
    EXPECT_EQ(readRegister(*m_pInterface, kGevVersionMinor), 2u);
    EXPECT_EQ(readRegister(*m_pInterface, kSwitchoverSupported), 1u);
    EXPECT_EQ(readRegister(*m_pInterface, kParentInterfaceIPAddress), 0x7F000001u);
    writeRegister(*m_pInterface, kCommandChannelTimeoutMs, 350);
    writeRegister(*m_pInterface, kCommandChannelRetryCount, 5);
    writeRegister(*m_pInterface, kSwitchoverKey, 0x77);
    EXPECT_EQ(found.GetGVCPClient()->ackTimeout_ms_, 350u);
    EXPECT_EQ(found.GetGVCPClient()->retryCount_, 5u);
    EXPECT_EQ(found.GetSwitchoverKey(), 0x77u);
}

// A text that fills its whole field has no NUL. Read up to the next NUL, the serial number would
// swallow the neighbouring field and come out as "ABCDEFGHIJKLMNOPuser".
TEST_F(GEVDeviceTest, DiscoveryTextsWithoutNULStayInTheirFields)
{
    CGEVDevicePeer peer;
    // 16 serial characters run straight into the user-name field, 32 model characters into the version field.
    peer.setDiscovery("ABCDEFGHIJKLMNOP", "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM", 0x020000ABCDEFull, peer.address());
    peer.setVendor(std::string(32, 'V'));
    peer.setUserName("user");
    DeviceModuleGEV& found = discover(peer);
    // The module's vendor and model kept 31 of the 32 characters that the device ID shows.
    EXPECT_EQ(found.GetInfoString(DEVICE_INFO_VENDOR), std::string(32, 'V'));
    EXPECT_EQ(found.GetInfoString(DEVICE_INFO_MODEL), std::string(32, 'M'));
    EXPECT_EQ(found.GetUserDefinedName(), "user");
    EXPECT_EQ(found.GetSerialNumber(), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(found.GetModelName(), std::string(32, 'M'));
    EXPECT_EQ(found.GetDeviceID(), "ABCDEFGHIJKLMNOP_" + std::string(32, 'M') + "(02:00:00:ab:cd:ef)");
}

TEST_F(GEVDeviceTest, UpdateRefusesAClosedInterfaceAndCutsLongTimeouts)
{
    createSystem();
    m_pInterface = &interfaceAt(0);
    // Created but not opened: an update has to throw instead of sending anything through an
    // interface that has no open user.
    EXPECT_THROW(update(), zv::ETLInvalidParameter);
    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        m_pInterface->Open();
    }
    EXPECT_FALSE(update(10000));
    EXPECT_TRUE(hasMessage(m_log, "IUpdateDeviceList: Explicitly ignoring the desired timeout of 10000 ms during "
                                  "UpdateDeviceList. Will use 5000 ms instead.\n"));
}

TEST_F(GEVDeviceTest, SameMACWithANewAddressIsRefreshedInPlace)
{
    CGEVDevicePeer peer;
    DeviceModuleGEV& found = discover(peer);
    peer.setDiscovery("PEER01", "Peer", 0x020000ABCDEFull, 0x7F000009);
    EXPECT_FALSE(update());
    ASSERT_EQ(m_pInterface->GetDevices().size(), 1u);
    // The module must be the same object with refreshed data. A replacement would leave callers
    // with a dangling reference, and the register has to agree with the getter.
    EXPECT_EQ(&device(0), &found);
    EXPECT_EQ(found.GetCurrentIP(), 0x7F000009u);
    EXPECT_EQ(readRegister(found, gevDeviceRegisters::kIPAddress), 0x7F000009u);
}

TEST_F(GEVDeviceTest, AnnouncedPortsAreAskedAndAnotherSerialIsAnotherDevice)
{
    // Built before the first peer, because its port number has to go into the first peer's
    // announcement.
    CGEVDevicePeer second;
    second.setDiscovery("PEER02", "Peer", 0x020000000002ull, second.address());
    CGEVDevicePeer first;
    first.setDiscovery("PEER01", "Peer", 0x020000000001ull, first.address(),
                       "PORTS=" + std::to_string(second.port()) + "," + std::to_string(first.port()));
    // Just the first port is a destination. The second peer can be found in no other way than
    // through the PORTS= list in the first one's answer.
    openInterface(destinationsOf({first.port()}));
    EXPECT_TRUE(updateUntilListed(2));
    ASSERT_EQ(m_pInterface->GetDevices().size(), 2u);
    EXPECT_EQ(device(1).GetGVCPPort(), second.port());
    EXPECT_EQ(device(1).GetSerialNumber(), "PEER02");
    // The first device answered on its announced port again: the same device, logged and dropped.
    EXPECT_EQ(messagesContaining(m_log, 'I',
                                 "has been detected by unicast device discovery but has already been "
                                 "found")
                  .size(),
              1u);
}

// The rounds of an adapter ran one after the other, each waiting for its whole time-out: the broadcast of every
// address, then its unicast destinations. Here every peer answers only once all three were asked, which happens
// within the time-out only when the rounds of both addresses and the destination run at the same time.
TEST_F(GEVDeviceTest, TheRoundsOfAllAddressesAndDestinationsRunAtTheSameTime)
{
    setAdapters(
        {makeAdapter("lo", 0, {"127.0.0.1", "127.0.0.2"}, {"255.255.255.255", "255.255.255.255"}, {}, 65536, 0)});
    CGEVDevicePeer firstBroadcast("127.0.0.3");
    CGEVDevicePeer secondBroadcast("127.0.0.4");
    CGEVDevicePeer unicast("127.0.0.5");
    firstBroadcast.setDiscovery("PEER01", "Peer", 0x020000000001ull, firstBroadcast.address());
    secondBroadcast.setDiscovery("PEER02", "Peer", 0x020000000002ull, secondBroadcast.address());
    unicast.setDiscovery("PEER03", "Peer", 0x020000000003ull, unicast.address());
    // With /32 masks each address broadcasts to itself; the hook sends those to the two peers.
    const std::pair<uint32_t, uint16_t> first{firstBroadcast.address(), firstBroadcast.port()};
    const std::pair<uint32_t, uint16_t> second{secondBroadcast.address(), secondBroadcast.port()};
    SetGEVBroadcastDestinationHook(
        [first, second](uint32_t intended) { return intended == 0x7F000001 ? first : second; });
    std::mutex askedMutex;
    std::condition_variable askedChanged;
    std::set<int> asked;
    // Makes the gate of one peer: it notes that the peer was asked, then holds back the answer
    // until all three are noted. Waiting releases the mutex, so the other peers can get in. The
    // limit of five seconds lets a failing run end instead of hanging.
    const auto gateOf = [&](int peer) {
        return [&, peer] {
            std::unique_lock lock(askedMutex);
            asked.insert(peer);
            askedChanged.notify_all();
            askedChanged.wait_for(lock, std::chrono::seconds(5), [&] { return asked.size() == 3; });
        };
    };
    firstBroadcast.setDiscoveryGate(gateOf(1));
    secondBroadcast.setDiscoveryGate(gateOf(2));
    unicast.setDiscoveryGate(gateOf(3));
    openInterface(";127.0.0.5@" + std::to_string(unicast.port()));
    // Two seconds are shorter than the five of the gate. If the rounds ran in turn, the first peer
    // would still be waiting for the others when its round ended, and its answer would be missed.
    EXPECT_TRUE(update(2000));
    // A set, because the three answers may come in any order. The count below is needed as well,
    // since a set would hide a device listed twice.
    std::set<std::string> serials;
    for (size_t i = 0; i < m_pInterface->GetDevices().size(); ++i)
        serials.insert(device(i).GetSerialNumber());
    EXPECT_EQ(serials, (std::set<std::string>{"PEER01", "PEER02", "PEER03"}));
    EXPECT_EQ(m_pInterface->GetDevices().size(), 3u);
    // The gates refer to the mutex, the condition variable and the set by reference. These were
    // declared after the peers and are destroyed before them, so the gates have to be removed
    // first.
    firstBroadcast.setDiscoveryGate({});
    secondBroadcast.setDiscoveryGate({});
    unicast.setDiscoveryGate({});
}

// Answers were matched to the device modules by MAC alone: of two open cameras with one MAC, the first module took
// the other's answer and its control channel went to that camera.
TEST_F(GEVDeviceTest, OneMACWithTwoSerialsStaysTwoDevicesEachOnItsOwnChannel)
{
    CGEVDevicePeer first("127.0.0.5");
    CGEVDevicePeer third("127.0.0.6");
    // The same MAC as the first peer's default but another serial number, so the serial number
    // alone tells the two cameras apart.
    third.setDiscovery("PEER03", "Peer", 0x020000ABCDEFull, third.address());
    // The list holds the camera at .6 first, while .5 answers first from then on.
    first.setAnswersDiscovery(false);
    openInterface(destinations({{"127.0.0.5", first.port()}, {"127.0.0.6", third.port()}}));
    EXPECT_TRUE(update());
    first.setAnswersDiscovery(true);
    EXPECT_TRUE(update());
    ASSERT_EQ(m_pInterface->GetDevices().size(), 2u);
    // The camera at .6 was listed alone by the first update and so keeps index 0; the one at .5
    // came with the second.
    DeviceModuleGEV& cameraThree = device(0);
    DeviceModuleGEV& cameraOne = device(1);
    ASSERT_EQ(cameraOne.GetDeviceID(), "PEER01_Peer(02:00:00:ab:cd:ef)");
    ASSERT_EQ(cameraThree.GetDeviceID(), "PEER03_Peer(02:00:00:ab:cd:ef)");
    ASSERT_EQ(open(cameraOne, DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    ASSERT_EQ(open(cameraThree, DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    // The same register holds a different value in each peer, so a read through a module shows
    // which camera its control channel really reaches.
    first.setRegister(0x0B80, 0x11111111);
    third.setRegister(0x0B80, 0x33333333);
    // The port hands over the bytes in the device's order, so the value is converted before it is
    // compared.
    const auto readScratch = [](DeviceModuleGEV& camera) {
        uint32_t value = 0;
        size_t size = sizeof(value);
        camera.GetRemotePort()->Read(0x0B80, &value, &size);
        return zv::networkToHostLong(value);
    };
    // Repeats the discovery with both cameras open. After each round both modules must still have
    // their address and read their own camera's value, as one mixed-up answer is enough to move a
    // channel.
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        EXPECT_FALSE(update(50));
        ASSERT_EQ(m_pInterface->GetDevices().size(), 2u);
        EXPECT_EQ(cameraOne.GetCurrentIP(), 0x7F000005u);
        EXPECT_EQ(cameraThree.GetCurrentIP(), 0x7F000006u);
        EXPECT_EQ(cameraOne.GetSerialNumber(), "PEER01");
        EXPECT_EQ(readScratch(cameraOne), 0x11111111u);
        EXPECT_EQ(readScratch(cameraThree), 0x33333333u);
    }
    // A swapped answer would have looked like a change of address to the module that took it.
    EXPECT_EQ(deviceLogged("did change its IP address"), 0u);
}

// The reconnect itself refuses another camera's answer, whoever hands it over.
TEST_F(GEVDeviceTest, ReconnectIgnoresTheAnswerOfAnotherSerial)
{
    CGEVDevicePeer peer;
    DeviceModuleGEV& found = discover(peer);
    // A copy of the device's own discovery data in which just the serial number and the address
    // are changed. The MAC still matches, so the refusal has to come from the serial number.
    zv::GigEVision::GVCPDiscoveryACKData other = found.GetDiscoveryData();
    std::snprintf(other.ack.serialNumber, sizeof(other.ack.serialNumber), "PEER03");
    other.ack.currentIP = 0x7F000006;
    found.ReconnectControlChannelSocketIfNecessary(other, "127.0.0.1", other.port);
    EXPECT_EQ(found.GetCurrentIP(), 0x7F000001u);
    EXPECT_EQ(found.GetSerialNumber(), "PEER01");
    EXPECT_EQ(deviceLogged("ReconnectControlChannelSocketIfNecessary: The answer of device "
                           "PEER03(02:00:00:ab:cd:ef) at 127.0.0.6 is not the one of device "
                           "PEER01_Peer(02:00:00:ab:cd:ef). Not reconnected."),
              1u);
}

// A lost device stays in the list under two conditions: it is open, and automatic deletion is
// switched off. The test sets both, then takes the first one away.
TEST_F(GEVDeviceTest, LostDevicesGoUnlessOpenAndKept)
{
    CGEVDevicePeer peer;
    DeviceModuleGEV& found = discover(peer);
    ASSERT_EQ(open(found, DEVICE_ACCESS_READONLY), GC_ERR_SUCCESS);
    writeRegister(*m_pInterface, interfaceRegisters::kAutoDeleteLostDevicesEnable, 0);
    peer.setAnswersDiscovery(false);
    // True although the device is still listed, because it has become inaccessible. The accessible
    // count drops to 0 while the list keeps one entry.
    EXPECT_TRUE(update());
    ASSERT_EQ(m_pInterface->GetDevices().size(), 1u);
    EXPECT_TRUE(found.IsLost());
    EXPECT_EQ(m_pInterface->GetAccessibleDeviceCount(), 0u);

    EXPECT_TRUE(close(found));
    // Closed and still silent, the device is removed now. The reference found is not used after
    // this update, as the interface no longer lists its module.
    EXPECT_TRUE(update());
    EXPECT_TRUE(m_pInterface->GetDevices().empty());
}

// Lets an update and a close of the interface run against each other. However they overlap, the
// update must end, and afterwards the interface has to be closed with an empty list, even if the
// peer's answer arrived during the close.
TEST_F(GEVDeviceTest, CloseDuringDiscoveryLeavesTheDiscoveryItsClientAndAddsNoDevice)
{
    CGEVDevicePeer peer;
    // A silent destination keeps every discovery waiting for its whole time.
    CGEVDevicePeer silent;
    silent.setAnswersDiscovery(false);
    openInterface(destinationsOf({peer.port(), silent.port()}));
    {
        // openInterface left the interface open. It is closed here so that each round starts from
        // an open count of 0.
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        m_pInterface->Close();
    }
    // Both counters are changed by the updating thread alone and read after it was joined, so they
    // need no lock.
    size_t closedFirst = 0;
    size_t found = 0;
    constexpr int kRounds = 40;
    for (int round = 0; round < kRounds; ++round) {
        {
            std::scoped_lock lock(zv::producerLibrary().globalLock);
            m_pInterface->Open();
        }
        // Holds both threads until the other one is ready, so neither gets a head start from the
        // time it takes to start a thread.
        std::latch start(2);
        std::thread updater([&] {
            start.arrive_and_wait();
            try {
                found += update(30) ? 1 : 0;
            } catch (const zv::ETLInvalidParameter&) {
                // The close came first, so the update met a closed interface and refused. That is
                // a valid outcome, and it must be caught here, since an exception that leaves a
                // thread ends the program.
                ++closedFirst;
            }
        });
        std::thread closer([&, round] {
            start.arrive_and_wait();
            // Every other round lets the discovery start first, so that some closes land inside its wait however
            // the threads are scheduled.
            if (round % 2 == 1)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::scoped_lock lock(zv::producerLibrary().globalLock);
            m_pInterface->Close();
        });
        updater.join();
        closer.join();
        // Held to the end of the round, because the state of the interface is looked at here.
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        EXPECT_EQ(m_pInterface->GetOpenCount(), 0u);
        EXPECT_TRUE(m_pInterface->GetDevices().empty()) << "round " << round;
    }
    // Most rounds close while the discovery waits for answers.
    EXPECT_LT(closedFirst + found, static_cast<size_t>(kRounds));
}

// The mode is checked before anything goes to the device. Otherwise a refused open could already
// have touched the camera's control register.
TEST_F(GEVDeviceTest, UnsupportedAccessModesSendNothing)
{
    CGEVDevicePeer peer;
    DeviceModuleGEV& found = discover(peer);
    peer.clearCommands();
    for (const uint32_t mode : {1u, 5u}) {
        EXPECT_EQ(open(found, mode), GC_ERR_INVALID_PARAMETER);
        EXPECT_EQ(deviceLogged("Open: Unsupported access mode: 0x" + std::to_string(mode) + "."), 1u);
    }
    EXPECT_TRUE(peer.commands().empty());
    EXPECT_FALSE(found.IsOpen());
}

// One reaction of the peer to the write of its control channel privilege register, with the error
// code and the reason expected from it. The status 0xFFFF makes the peer stay silent.
struct CCPRefusalCase
{
    const char* name;
    uint16_t status;
    GC_ERROR result;
    // The end of the refusal's reason, after "Device PEER01_Peer(02:00:00:ab:cd:ef) ".
    const char* reason;
};

class CCPRefusal : public GEVDeviceTest, public ::testing::WithParamInterface<CCPRefusalCase>
{
};

// A refused open has to undo what it did before the write: no access mode, no control lock, and a
// text that says why.
TEST_P(CCPRefusal, LeavesTheDeviceClosed)
{
    CGEVDevicePeer peer;
    DeviceModuleGEV& found = discover(peer);
    peer.setWriteStatus(0x0A00, GetParam().status);
    EXPECT_EQ(open(found, DEVICE_ACCESS_CONTROL), GetParam().result);
    EXPECT_EQ(found.TakeOpenRefusalText(), std::string("Device PEER01_Peer(02:00:00:ab:cd:ef) ") + GetParam().reason);
    EXPECT_FALSE(found.IsOpen());
    EXPECT_EQ(found.GetAccessMode(), static_cast<uint32_t>(DEVICE_ACCESS_NONE));
    EXPECT_FALSE(found.GetDeviceAccessLock().IsControlLocked());
    if (GetParam().status == 0x8001) {
        EXPECT_EQ(deviceLogged("Open: Status in acknowledge: 0x8001."), 1u);
    }
    peer.setWriteStatus(0x0A00, 0);
    // The same module opens once the peer accepts the write, which shows that the refusal left no
    // lock or half-open state behind.
    EXPECT_EQ(open(found, DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
}

// An access refusal keeps its own code, another refusing status becomes the general error, and a
// missing acknowledgement becomes an I/O error.
INSTANTIATE_TEST_SUITE_P(Cases, CCPRefusal,
                         ::testing::Values(CCPRefusalCase{"AccessDenied", 0x8006, GC_ERR_ACCESS_DENIED,
                                                          "answered the write of its control channel privilege "
                                                          "register(0x0a00) for DEVICE_ACCESS_CONTROL access with "
                                                          "status GEV_STATUS_ACCESS_DENIED"},
                                           CCPRefusalCase{"NotImplemented", 0x8001, GC_ERR_ERROR,
                                                          "answered the write of its control channel privilege "
                                                          "register(0x0a00) for DEVICE_ACCESS_CONTROL access with "
                                                          "status GEV_STATUS_NOT_IMPLEMENTED"},
                                           // The refusal that used to leave an empty last error.
                                           CCPRefusalCase{"Silence", 0xFFFF, GC_ERR_IO,
                                                          "did not acknowledge the write of its control channel "
                                                          "privilege register(0x0a00) for DEVICE_ACCESS_CONTROL "
                                                          "access"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SwitchoverCase
{
    const char* name;
    uint32_t version;
    uint32_t mode;
    // The value expected in the privilege register at 0x0A00 after the open.
    uint32_t ccp;
};

class Switchover : public GEVDeviceTest, public ::testing::WithParamInterface<SwitchoverCase>
{
};

TEST_P(Switchover, PutsEnableAndKeyIntoCCP)
{
    CGEVDevicePeer peer;
    peer.setRegister(0x0000, GetParam().version);
    peer.setRegister(0x0934, 0x00200000);
    DeviceModuleGEV& found = discover(peer);
    const uint8_t on = 1;
    const uint32_t key = 0x1234;
    // Enable and key go in before the open, because the privilege register is written during it
    // and both are part of that one value.
    found.SetParam(DEVICE_INFO_PRIMARY_APP_SWITCHOVER_ENABLE, &on, 1);
    found.SetParam(DEVICE_INFO_PRIMARY_APP_SWITCHOVER_KEY, &key, sizeof(key));
    ASSERT_EQ(open(found, GetParam().mode), GC_ERR_SUCCESS);
    EXPECT_EQ(peer.getRegister(0x0A00), GetParam().ccp);
}

// The key fills the upper half of the register. For control access, 0x12340006 is the key 0x1234,
// 0x4 for switchover and 0x2 for control. Exclusive access keeps the key but not the 0x4, which
// leaves 0x12340001. A device of version 1.1 gets the plain 0x2, although its capability register
// announces switchover.
INSTANTIATE_TEST_SUITE_P(Cases, Switchover,
                         ::testing::Values(SwitchoverCase{"Control", 0x00010002, DEVICE_ACCESS_CONTROL, 0x12340006},
                                           SwitchoverCase{"Exclusive", 0x00010002, DEVICE_ACCESS_EXCLUSIVE, 0x12340001},
                                           SwitchoverCase{"Version11", 0x00010001, DEVICE_ACCESS_CONTROL, 0x2}),
                         [](const auto& info) { return std::string(info.param.name); });

// More than one message channel is not supported. The open succeeds all the same, with a warning
// and without a write to the channel's address register at 0x0B10.
TEST_F(GEVDeviceTest, TwoMessageChannelsAreWarnedAndNotSetUp)
{
    CGEVDevicePeer peer;
    peer.setRegister(0x0934, 0x00000008);
    peer.setRegister(0x0900, 2);
    DeviceModuleGEV& found = discover(peer);
    ASSERT_EQ(open(found, DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    EXPECT_EQ(deviceLogged("claims to support 2 message channels. No channel configured"), 1u);
    EXPECT_EQ(peer.getRegister(0x0B10), 0u);
}

// Checks both ends of the channel's life: opening gives the device the host's address and port,
// closing takes the port away again and releases control.
TEST_F(GEVDeviceTest, OneMessageChannelWithEventsIsSetUpKeepingTheHighHalf)
{
    CGEVDevicePeer peer;
    peer.setRegister(0x0934, 0x00000008);
    peer.setRegister(0x0900, 1);
    // The port uses the lower 16 bits of this register. The marker in the upper half shows that
    // opening and closing change no more than the port.
    peer.setRegister(0x0B00, 0xABCD0000);
    DeviceModuleGEV& found = discover(peer);
    ASSERT_EQ(open(found, DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    EXPECT_EQ(peer.getRegister(0x0B10), 0x7F000001u);
    EXPECT_EQ(peer.getRegister(0x0B00) & 0xFFFF0000, 0xABCD0000u);
    EXPECT_NE(peer.getRegister(0x0B00) & 0xFFFF, 0u);
    EXPECT_TRUE(close(found));
    EXPECT_EQ(peer.getRegister(0x0B00), 0xABCD0000u);
    EXPECT_EQ(peer.getRegister(0x0A00), 0u);
}

// With the concatenation bit 0x1 set, six values are fetched by a single read command in a fixed
// order of addresses.
TEST_F(GEVDeviceTest, ConcatenationReadsTheBootstrapInOneCommand)
{
    CGEVDevicePeer peer;
    peer.setRegister(0x0934, 0x10000001);
    peer.setRegister(0x0670, 10000);
    peer.setRegister(0x0904, 2);
    DeviceModuleGEV& found = discover(peer);
    std::vector<LoggedCommand> reads;
    for (const LoggedCommand& command : peer.controlCommands()) {
        // Reads of a single address are left out, as they may still occur beside the combined one.
        if (command.command == kReadRegCmd && command.addresses.size() > 1)
            reads.push_back(command);
    }
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].addresses, (std::vector<uint32_t>{0x0600, 0x093C, 0x0940, 0x0904, 0x0670, 0x092C}));
    // The register gives 10000 megabits per second, the module bytes per second: 10000 * 1000000 /
    // 8 = 1250000000.
    EXPECT_EQ(found.GetLinkSpeed(), 1250000000u);
    EXPECT_EQ(found.GetNumDataStreams(), 2u);
}

TEST_F(GEVDeviceTest, ShortConcatenatedAnswerIsReadAgainSingly)
{
    CGEVDevicePeer peer;
    peer.setRegister(0x0934, 0x00000001);
    peer.setRegister(0x0904, 3);
    // The peer acknowledges the combined read but returns one value for all its addresses. Such an
    // answer can't be matched to the addresses, so the values have to be read again one by one.
    peer.answerConcatenatedReadsWithOneValue(true);
    DeviceModuleGEV& found = discover(peer);
    EXPECT_EQ(found.GetNumDataStreams(), 3u);
    EXPECT_EQ(found.GetTimestampFrequency(), 125000000u);
}

TEST_F(GEVDeviceTest, UnansweredStreamCountCountsAsOne)
{
    CGEVDevicePeer peer;
    // The peer leaves this read unanswered. Discovery must still list the device, with one stream
    // as the fallback and a log entry that says so.
    peer.setStatus(0x0904, 0xFFFF);
    DeviceModuleGEV& found = discover(peer);
    EXPECT_EQ(found.GetNumDataStreams(), 1u);
    EXPECT_EQ(deviceLogged("ReadStreamChannelCount: Failed to query the number of stream channels. Will treat this "
                           "device as if there is just 1 channel."),
              1u);
}

// One read through the remote port and the exact commands it may cause.
struct RemoteReadCase
{
    const char* name;
    uint32_t address;
    size_t size;
    std::vector<std::pair<uint16_t, uint32_t>> commands; // command, byte count (READMEM) or 0
};

class RemoteRead : public GEVDeviceTest, public ::testing::WithParamInterface<RemoteReadCase>
{
};

TEST_P(RemoteRead, ChoosesItsCommands)
{
    CGEVDevicePeer peer;
    // Fills 0x1000 bytes with words that all differ, so a block taken from a wrong address or
    // joined in the wrong order fails the comparison with the peer's memory.
    for (uint32_t i = 0; i < 0x1000; i += 4)
        peer.setRegister(0x0A00 + i, 0x01020304 + i);
    DeviceModuleGEV& found = discover(peer);
    ASSERT_EQ(open(found, DEVICE_ACCESS_READONLY), GC_ERR_SUCCESS);
    // Drops the commands of discovery and opening, since the list below has to match completely.
    peer.clearCommands();
    std::vector<uint8_t> buffer(GetParam().size);
    size_t size = buffer.size();
    found.GetRemotePort()->Read(GetParam().address, buffer.data(), &size);
    EXPECT_EQ(size, GetParam().size);
    std::vector<std::pair<uint16_t, uint32_t>> sent;
    for (const LoggedCommand& command : peer.commands())
        sent.emplace_back(command.command, command.count);
    EXPECT_EQ(sent, GetParam().commands);
    EXPECT_EQ(buffer, peer.memory(GetParam().address, GetParam().size));
}

// A single aligned register uses a register read, the others a memory read of whole words. Two
// bytes at 0x0A01 lie inside the word at 0x0A00, so four bytes are fetched and two handed out.
// 2000 bytes are split into three blocks of 536, which makes 1608, and a last one of 392.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoteRead,
    ::testing::Values(RemoteReadCase{"OneRegister", 0x0A00, 4, {{kReadRegCmd, 0}}},
                      RemoteReadCase{"TwoRegisters", 0x0A00, 8, {{kReadMemCmd, 8}}},
                      RemoteReadCase{"UnalignedBytes", 0x0A01, 2, {{kReadMemCmd, 4}}},
                      RemoteReadCase{"LargeBlock",
                                     0x0A00,
                                     2000,
                                     {{kReadMemCmd, 536}, {kReadMemCmd, 536}, {kReadMemCmd, 536}, {kReadMemCmd, 392}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A four-byte write to one register, for which both command types would do. The capability bit 0x2
// and the endianness mechanism decide between them.
struct RemoteWriteCase
{
    const char* name;
    uint32_t capability;
    uint32_t endianness;
    uint16_t command;
};

class RemoteWrite : public GEVDeviceTest, public ::testing::WithParamInterface<RemoteWriteCase>
{
};

TEST_P(RemoteWrite, ChoosesRegisterOrMemoryCommand)
{
    CGEVDevicePeer peer;
    peer.setRegister(0x0934, GetParam().capability);
    DeviceModuleGEV& found = discover(peer);
    ASSERT_EQ(open(found, DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    // Set after opening and before the write, because the mechanism is looked at when the command
    // is chosen. Its value 0 is the legacy one, 1 the standard one.
    writeRegister(found, deviceRegisters::kDeviceEndianessMechanism, GetParam().endianness);
    peer.clearCommands();
    const uint8_t data[4] = {1, 2, 3, 4};
    size_t size = sizeof(data);
    found.GetRemotePort()->Write(0x0B80, data, &size);
    const std::vector<LoggedCommand> commands = peer.commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].command, GetParam().command);
    // Whichever command was used, the four bytes have to end up in the same order in the device.
    EXPECT_EQ(peer.memory(0x0B80, 4), Bytes(data, data + 4));
}

// A memory write needs both the capability bit and the standard mechanism. If one of them is
// missing, the module falls back to a register write.
INSTANTIATE_TEST_SUITE_P(Cases, RemoteWrite,
                         ::testing::Values(RemoteWriteCase{"LegacyWithWriteMem", 0x2, 0, kWriteRegCmd},
                                           RemoteWriteCase{"StandardWithWriteMem", 0x2, 1, kWriteMemCmd},
                                           RemoteWriteCase{"WithoutWriteMem", 0x0, 1, kWriteRegCmd}),
                         [](const auto& info) { return std::string(info.param.name); });

// Three bytes at 0x0B82 touch the words at 0x0B80 and 0x0B84, and without memory writes both have
// to be written whole. The first turns from AA BB CC DD into AA BB 01 02, the second from 11 22 33
// 44 into 03 22 33 44, so the bytes around the data must be kept.
TEST_F(GEVDeviceTest, WriteWithoutWriteMemCoversEveryWordAndKeepsTheBytesAround)
{
    CGEVDevicePeer peer;
    peer.setRegister(0x0934, 0);
    peer.setRegister(0x0B80, 0xAABBCCDD);
    peer.setRegister(0x0B84, 0x11223344);
    DeviceModuleGEV& found = discover(peer);
    ASSERT_EQ(open(found, DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    peer.clearCommands();
    const uint8_t data[3] = {1, 2, 3};
    size_t size = sizeof(data);
    found.GetRemotePort()->Write(0x0B82, data, &size);
    EXPECT_EQ(peer.memory(0x0B80, 8), (Bytes{0xAA, 0xBB, 1, 2, 3, 0x22, 0x33, 0x44}));
    size_t writes = 0;
    for (const LoggedCommand& command : peer.commands())
        writes += command.command == kWriteRegCmd ? 1 : 0;
    EXPECT_EQ(writes, 2u);
}

// Takes three refusals in turn: by the module because the device is not open, by the module
// because the range is impossible, and by the device itself.
TEST_F(GEVDeviceTest, RemoteAccessErrors)
{
    CGEVDevicePeer peer;
    DeviceModuleGEV& found = discover(peer);
    uint32_t value = 0;
    size_t size = 4;
    try {
        found.GetRemotePort()->Read(0x0A00, &value, &size);
        FAIL();
    } catch (const zv::ETLAccessDenied& e) {
        EXPECT_NE(e.getErrorString().find("DEVICE_ACCESS_STATUS_READWRITE"), std::string::npos) << e.getErrorString();
    }
    ASSERT_EQ(open(found, DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    peer.clearCommands();
    try {
        // Four bytes from 0xFFFFFFFE would run past the end of the 32-bit address space. The sum
        // must not wrap around to address 0, and nothing may be sent.
        found.GetRemotePort()->Read(0xFFFFFFFE, &value, &size);
        FAIL();
    } catch (const zv::ETLInvalidParameter& e) {
        EXPECT_NE(e.getErrorString().find("out of bounds"), std::string::npos);
    }
    EXPECT_TRUE(peer.commands().empty());
    // This time the device refuses, so the error text has to name the status, the length and the
    // address.
    peer.setWriteStatus(0x0B80, 0x8006);
    try {
        found.GetRemotePort()->Write(0x0B80, &value, &size);
        FAIL();
    } catch (const zv::ETLAccessDenied& e) {
        EXPECT_EQ(e.getErrorString(),
                  "Device returned GEV_STATUS_ACCESS_DENIED while trying to write 4 bytes to address 0xb80");
    }
}

struct StatusCase
{
    const char* name;
    uint16_t status;
    GC_ERROR code;
};

class StatusToError : public GEVDeviceTest, public ::testing::WithParamInterface<StatusCase>
{
};

TEST_P(StatusToError, MapsToTheTableCode)
{
    CGEVDevicePeer peer;
    DeviceModuleGEV& found = discover(peer);
    ASSERT_EQ(open(found, DEVICE_ACCESS_READONLY), GC_ERR_SUCCESS);
    // Set after the open, so discovery and opening are not disturbed and just the read below meets
    // the status.
    peer.setStatus(0x0B80, GetParam().status);
    uint32_t value = 0;
    size_t size = 4;
    try {
        found.GetRemotePort()->Read(0x0B80, &value, &size);
        FAIL();
    } catch (const zv::ETransportLayer& e) {
        EXPECT_EQ(e.getErrorCode(), GetParam().code) << e.getErrorString();
    }
}

// Several statuses share a code: a bad alignment counts as an invalid address like 0x8003, and
// write protection as denied access like 0x8006. A status without an entry of its own, such as
// 0x8FFF, and a missing answer both end as I/O errors.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusToError,
    ::testing::Values(StatusCase{"NotImplemented", 0x8001, GC_ERR_NOT_IMPLEMENTED},
                      StatusCase{"InvalidParameter", 0x8002, GC_ERR_INVALID_PARAMETER},
                      StatusCase{"InvalidAddress", 0x8003, GC_ERR_INVALID_ADDRESS},
                      StatusCase{"WriteProtect", 0x8004, GC_ERR_ACCESS_DENIED},
                      StatusCase{"BadAlignment", 0x8005, GC_ERR_INVALID_ADDRESS},
                      StatusCase{"AccessDenied", 0x8006, GC_ERR_ACCESS_DENIED}, StatusCase{"Busy", 0x8007, GC_ERR_BUSY},
                      StatusCase{"Status8009", 0x8009, GC_ERR_INVALID_PARAMETER},
                      StatusCase{"Status800B", 0x800B, GC_ERR_TIMEOUT}, StatusCase{"Status800C", 0x800C, GC_ERR_IO},
                      StatusCase{"Status800F", 0x800F, GC_ERR_INVALID_PARAMETER},
                      StatusCase{"Other", 0x8FFF, GC_ERR_IO}, StatusCase{"NoAnswer", 0xFFFF, GC_ERR_IO}),
    [](const auto& info) { return std::string(info.param.name); });

// Why a read got no usable answer is in the error's text; each is an I/O error. A device that answers PENDING_ACK
// for ever ends at the client's cap on the pending time.
struct ControlFailureCase
{
    const char* name;
    // Makes the peer misbehave at address 0x0B80. It runs after the open, so the read is the first
    // command it affects.
    std::function<void(CGEVDevicePeer&)> script;
    const char* text;
};

class ControlFailure : public GEVDeviceTest, public ::testing::WithParamInterface<ControlFailureCase>
{
};

TEST_P(ControlFailure, NamesItsCauseInAnIOError)
{
    CGEVDevicePeer peer;
    DeviceModuleGEV& found = discover(peer);
    ASSERT_EQ(open(found, DEVICE_ACCESS_READONLY), GC_ERR_SUCCESS);
    // Short limits keep the test quick: 400 ms for a command that the device reports as pending,
    // and 50 ms for an ordinary answer. The 400 appears again in the expected text.
    found.GetGVCPClient()->maxPendingTime_ms_ = 400;
    found.GetGVCPClient()->ackTimeout_ms_ = 50;
    GetParam().script(peer);
    uint32_t value = 0;
    size_t size = 4;
    const auto begin = std::chrono::steady_clock::now();
    try {
        found.GetRemotePort()->Read(0x0B80, &value, &size);
        FAIL();
    } catch (const zv::ETransportLayer& e) {
        EXPECT_EQ(e.getErrorCode(), GC_ERR_IO);
        EXPECT_EQ(e.getErrorString(), GetParam().text);
    }
    // A generous bound that still catches a client which keeps waiting while pending answers go on
    // coming.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ControlFailure,
    ::testing::Values(
        ControlFailureCase{"Silence", [](CGEVDevicePeer& peer) { peer.setStatus(0x0B80, 0xFFFF); },
                           "Could not read data from 0xb80(4 bytes). No answer from device(ffff)."},
        ControlFailureCase{"ShortAnswer", [](CGEVDevicePeer& peer) { peer.setShortAnswer(0x0B80); },
                           "Could not read data from 0xb80(4 bytes). The acknowledge held less data than asked for."},
        ControlFailureCase{"PendingStorm", [](CGEVDevicePeer& peer) { peer.setPendingStorm(0x0B80); },
                           "Could not read data from 0xb80(4 bytes). The device kept cvReadReg pending for longer "
                           "than the 400 ms allowed."}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers three kinds of parameter: the user name, which is written to the device, the command
// timeout, which changes the local client, and commands that get unusable buffers.
TEST_F(GEVDeviceTest, ParametersAreCheckedAndApplied)
{
    CGEVDevicePeer peer;
    DeviceModuleGEV& found = discover(peer);
    // Sixteen characters and the NUL, so the full array is one byte larger than the name field.
    const char name[17] = "0123456789abcdef";
    try {
        found.SetParam(DEVICE_INFO_USER_DEFINED_NAME, name, 17);
        FAIL();
    } catch (const zv::ETLInvalidParameter& e) {
        EXPECT_EQ(e.getErrorString(), "Invalid buffer size. Max: 16 bytes, got 17");
    }
    peer.clearCommands();
    // Sixteen bytes fit, but no room is left for the NUL. The last character, f, gives way to a
    // zero byte, so the device receives 15 characters. The device has not been opened here, and
    // the name is still sent.
    found.SetParam(DEVICE_INFO_USER_DEFINED_NAME, name, 16);
    const std::vector<LoggedCommand> commands = peer.commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].command, kWriteMemCmd);
    EXPECT_EQ(commands[0].data, (Bytes{'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 0}));

    const uint32_t timeout = 250;
    found.SetParam(DEVICE_INFO_GVCP_MESSAGE_TIMEOUT, &timeout, sizeof(timeout));
    float us = 0;
    size_t size = sizeof(us);
    found.Read(gevDeviceRegisters::kLinkCommandTimeoutUs, &us, &size);
    // The timeout is set in milliseconds while the register shows microseconds as a float: 250 ms
    // are 250000. The client must have taken over the same value.
    EXPECT_EQ(us, 250000.0F);
    EXPECT_EQ(found.GetGVCPClient()->ackTimeout_ms_, 250u);

    for (const DEVICE_INFO_CMD command :
         {DEVICE_INFO_AUTONEG_OPTIMAL_SCPS_VALUE, DEVICE_INFO_PRIMARY_APP_SWITCHOVER_ENABLE,
          DEVICE_INFO_AUTONEG_OPTIMAL_SCPS_VALUE_MODE, DEVICE_INFO_GVCP_MESSAGE_TIMEOUT}) {
        // A null buffer with a size and a valid buffer with size 0 are refused alike.
        EXPECT_THROW(found.SetParam(command, nullptr, 4), zv::ETLInvalidParameter);
        EXPECT_THROW(found.SetParam(command, &timeout, 0), zv::ETLInvalidParameter);
    }
    // The key is a 32-bit value, so two bytes are too few, and this has an error type of its own.
    EXPECT_THROW(found.SetParam(DEVICE_INFO_PRIMARY_APP_SWITCHOVER_KEY, &timeout, 2), zv::ETLBufferTooSmall);
}

TEST_F(GEVDeviceTest, InterfaceParametersCheckTheIndexAndSkipUnchangedBits)
{
    CGEVDevicePeer peer;
    // DHCP is already switched on in the peer, so the request to switch it on below changes
    // nothing.
    peer.setRegister(0x0014, 0x2);
    DeviceModuleGEV& found = discover(peer);
    peer.clearCommands();
    try {
        // The device has a single interface, so index 1 has to be refused before any command is
        // sent. The length 9 is the eight characters of the address and the NUL.
        found.SetInterfaceParam(1, DEVICE_INFO_PERSISTENT_IP_STRING, "10.0.0.1", 9);
        FAIL();
    } catch (const zv::ETransportLayer& e) {
        // Leaves out the first letter, so the check does not depend on how the word is
        // capitalised.
        EXPECT_NE(e.getErrorString().find("nterface"), std::string::npos) << e.getErrorString();
    }
    EXPECT_TRUE(peer.commands().empty());
    const uint8_t on = 1;
    // The bit already has the wanted value, so the module may read the register but must not write
    // it.
    found.SetInterfaceParam(0, DEVICE_INFO_CURRENT_IP_DHCP, &on, 1);
    for (const LoggedCommand& command : peer.commands())
        EXPECT_NE(command.command, kWriteRegCmd);
    found.SetInterfaceParam(0, DEVICE_INFO_PERSISTENT_IP_STRING, "10.0.0.1", 9);
    EXPECT_EQ(peer.getRegister(0x064C), 0x0A000001u);
    // Three octets are not an address. The text has to be parsed as a whole before anything is
    // written.
    EXPECT_THROW(found.SetInterfaceParam(0, DEVICE_INFO_PERSISTENT_IP_STRING, "10.0.0", 7), zv::ETLInvalidParameter);
}

// Serial number and model come from the device and go into the names of lock files. With "../x"
// and "a/b" they contain path separators, which must not lead out of the lock directory.
TEST_F(GEVDeviceTest, LockNamesFromDeviceTextsStayInTheLockDirectory)
{
    CGEVDevicePeer peer;
    peer.setDiscovery("../x", "a/b", 0x020000ABCDEFull, peer.address());
    DeviceModuleGEV& found = discover(peer);
    ASSERT_EQ(open(found, DEVICE_ACCESS_EXCLUSIVE), GC_ERR_SUCCESS);
    EXPECT_TRUE(found.GetDeviceAccessLock().IsExclusiveLocked());
    // Searches the whole test root instead of one expected place, so an exclusive lock file fails
    // the test wherever it lies outside a path with "locks" in it.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root)) {
        const std::string path = entry.path().string();
        if (entry.is_regular_file() && path.find("locks") == std::string::npos) {
            EXPECT_EQ(path.find("_Exclusive"), std::string::npos) << path;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(m_root + "/x"));
    EXPECT_TRUE(close(found));
    EXPECT_FALSE(found.GetDeviceAccessLock().IsExclusiveLocked());
}

// aravis's fake camera on 127.0.0.1:3956 (serial GV01, model Fake, MAC 00:00:00:00:00:00, GVCP capability 0).
class FakeCameraGEVTest : public GEVDeviceTest
{
protected:
    // Ends in a skip where the fake camera is not installed, and otherwise waits until it answers,
    // so that a slow start is not taken for a failed discovery.
    void SetUp() override
    {
        GEVDeviceTest::SetUp();
        if (!m_camera.isStarted())
            GTEST_SKIP() << zvtest::kFakeCamera << " is not installed";
        zv::GigEVision::GigEVisionClient probe(nullptr);
        ASSERT_TRUE(m_camera.waitUntilAnswering(probe));
    }

    DeviceModuleGEV& discoverCamera()
    {
        openInterface(";127.0.0.1@3956");
        EXPECT_TRUE(updateUntilListed());
        EXPECT_EQ(m_pInterface->GetDevices().size(), 1u);
        return device(0);
    }

    // Reads the privilege register through the module's own port, so the camera has to be open.
    // The value is returned in the host's byte order.
    uint32_t readCCP(DeviceModuleGEV& camera)
    {
        uint32_t value = 0;
        size_t size = sizeof(value);
        camera.GetRemotePort()->Read(0x0A00, &value, &size);
        return zv::networkToHostLong(value);
    }

    zvtest::CFakeCamera m_camera;
};

TEST_F(FakeCameraGEVTest, SubnetBroadcastFindsNothingOnLoopback)
{
    openInterface("");
    EXPECT_FALSE(update());
    EXPECT_TRUE(m_pInterface->GetDevices().empty());
}

TEST_F(FakeCameraGEVTest, AdvancedDiscoveryListsTheCamera)
{
    openInterface("");
    const uint32_t on = 1;
    size_t size = sizeof(on);
    // The sole difference from the test above: with the advanced mode on, the camera on the
    // loopback is found by a broadcast.
    m_pInterface->SetParam(INTERFACE_INFO_ADVANCED_DEVICE_DISCOVERY_MODE, &on, &size);
    EXPECT_TRUE(update());
    ASSERT_EQ(m_pInterface->GetDevices().size(), 1u);
    EXPECT_EQ(device(0).GetDeviceID(), "GV01_Fake(00:00:00:00:00:00)");
}

TEST_F(FakeCameraGEVTest, UnicastDestinationListsTheCamera)
{
    DeviceModuleGEV& camera = discoverCamera();
    EXPECT_EQ(camera.GetDeviceID(), "GV01_Fake(00:00:00:00:00:00)");
    EXPECT_EQ(camera.GetRemotePortID(), "Kestrow_Device_00:00:00:00:00:00_GVCP_Port");
    EXPECT_EQ(camera.GetTimestampFrequency(), 1000000000u);
    EXPECT_EQ(messagesContaining(m_log, 'I',
                                 "got response from the following GEV device: ID: "
                                 "'GV01_Fake(00:00:00:00:00:00)'(Serial: GV01")
                  .size(),
              1u);
    EXPECT_FALSE(update());
    EXPECT_EQ(&device(0), &camera);
}

TEST_F(FakeCameraGEVTest, ControlOpenHoldsTheCameraAndCloseGivesItBack)
{
    DeviceModuleGEV& camera = discoverCamera();
    ASSERT_EQ(open(camera, DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    EXPECT_TRUE(camera.GetDeviceAccessLock().IsControlLocked());
    // The lower three bits hold the kind of access, and 2 stands for control.
    EXPECT_EQ(readCCP(camera) & 0x7, 2u);
    EXPECT_EQ(camera.GetCurrentAccessStatus(), DEVICE_ACCESS_STATUS_OPEN_READWRITE);
    // Plays a second application with its own connection. While the module holds control, the
    // camera must turn down this client's attempt to take it.
    zv::GigEVision::GigEVisionClient other(nullptr);
    ASSERT_EQ(other.Connect("127.0.0.1", "127.0.0.1", 3956), 0);
    // No repeats, so the refused write costs a single attempt.
    other.retryCount_ = 0;
    zv::GigEVision::GVCPWriteAck ack;
    EXPECT_FALSE(other.WriteRegister(0x0A00, zv::hostToNetworkLong(2), &ack, nullptr));
    EXPECT_TRUE(close(camera));
    EXPECT_FALSE(camera.GetDeviceAccessLock().IsControlLocked());
    EXPECT_FALSE(camera.GetDeviceAccessLock().IsInUseLocked());
    EXPECT_EQ(camera.GetCurrentAccessStatus(), DEVICE_ACCESS_STATUS_READWRITE);
}

// Read-only access takes the in-use lock but not the control lock, and leaves the camera's
// privilege register at 0, so another application can still take control.
TEST_F(FakeCameraGEVTest, ReadOnlyOpenWritesNothing)
{
    DeviceModuleGEV& camera = discoverCamera();
    ASSERT_EQ(open(camera, DEVICE_ACCESS_READONLY), GC_ERR_SUCCESS);
    EXPECT_TRUE(camera.GetDeviceAccessLock().IsInUseLocked());
    EXPECT_FALSE(camera.GetDeviceAccessLock().IsControlLocked());
    EXPECT_EQ(readCCP(camera), 0u);
    uint32_t value = 0;
    size_t size = sizeof(value);
    EXPECT_THROW(camera.GetRemotePort()->Write(0x0A00, &value, &size), zv::ETLAccessDenied);
    EXPECT_TRUE(close(camera));
    EXPECT_FALSE(camera.GetDeviceAccessLock().IsInUseLocked());
}

TEST_F(FakeCameraGEVTest, UserNameWrittenWordByWordShowsInTheNextDiscovery)
{
    DeviceModuleGEV& camera = discoverCamera();
    ASSERT_EQ(open(camera, DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    char name[16] = "cam-one";
    size_t size = sizeof(name);
    // The camera announces no memory writes, so these 16 bytes go out as four register writes.
    // Reading them back shows that the order of words and bytes was kept.
    camera.GetRemotePort()->Write(0x00E8, name, &size);
    char back[16] = {};
    size = sizeof(back);
    camera.GetRemotePort()->Read(0x00E8, back, &size);
    EXPECT_EQ(std::string(back), "cam-one");
    // A changed name is not a change of the device list, so the update returns false, yet the
    // known module has to take over the new name from the answer.
    EXPECT_FALSE(update());
    EXPECT_EQ(camera.GetUserDefinedName(), "cam-one");

    const char longName[] = "0123456789abcdef";
    camera.SetParam(DEVICE_INFO_USER_DEFINED_NAME, longName, 16);
    EXPECT_FALSE(update());
    // As with the scripted peer, the sixteenth character gives way to the terminating NUL, and 15
    // characters come back through discovery.
    EXPECT_EQ(camera.GetUserDefinedName(), "0123456789abcde");
    EXPECT_TRUE(close(camera));
}

} // namespace
} // namespace gevtest
