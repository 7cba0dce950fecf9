/*
 * Checks that an opened device keeps its control channel alive, notices when it loses control and
 * finds its way back. Scripted peers on loopback addresses answer the module's commands and log
 * them, and the tests steer them through registers and forced status codes. The usual path is to
 * fill the registers, discover, open, clear the command log and then watch the log or the access
 * mode. What the heartbeat thread brings about comes at its own time, so it is polled with
 * waitUntil. The last test talks to aravis's fake camera instead of a peer.
 */
#include "gevPeerDeviceTest.h"

#include "praxen/DeviceAccessLock.h"
#include "praxen/DevicePort.h"
#include "praxen/ErrorHandler.h"

#include "gentlcommon/GenTLExtensions.h"

#include <filesystem>
#include <fstream>

namespace gevtest {
namespace {

constexpr uint32_t kHeartbeatRegister = 0x0938;
constexpr uint32_t kGVCPConfigurationRegister = 0x0954;
constexpr uint32_t kPendingTimeoutRegister = 0x0958;
// A heartbeat is a read of this register, so tests count its reads to see heartbeats. Forcing an
// error status on it makes control look lost.
constexpr uint32_t kCCPRegister = 0x0A00;

struct PeriodCase
{
    const char* name;
    uint32_t timeoutMs;
    uint32_t granularity;
    // The first value is the timeout divided by the granularity, the idle time before a heartbeat.
    // The second is the length of one wait: the same value, but at most 200 and at least 1. So
    // 10000 and 3 give 3333 and 200, while 150 and 3 give 50 and 50.
    HeartbeatPeriod period;
};

class HeartbeatPeriodOf : public ::testing::TestWithParam<PeriodCase>
{
};

TEST_P(HeartbeatPeriodOf, SplitsTheTimeout)
{
    EXPECT_EQ(ComputeHeartbeatPeriod(GetParam().timeoutMs, GetParam().granularity), GetParam().period);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeartbeatPeriodOf,
                         ::testing::Values(PeriodCase{"Default", 3000, 3, {1000, 200}},
                                           PeriodCase{"Short", 500, 2, {250, 200}},
                                           PeriodCase{"Long", 10000, 3, {3333, 200}},
                                           PeriodCase{"BelowTheCap", 150, 3, {50, 50}},
                                           // A granularity of 0 must not make the thread spin.
                                           PeriodCase{"GranularityZeroWaitsStill", 3000, 0, {0, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

class DeviceModuleGEVHeartbeat : public GEVPeerDeviceTest
{
protected:
    // The threads of this process with that name. A joined thread leaves /proc a moment after the join returns.
    static size_t threadsNamed(const std::string& name)
    {
        size_t count = 0;
        // Linux lists each thread of the process as a directory here, with its name in comm. A
        // thread that ends during the walk leaves a file that cannot be read; text then stays
        // empty and the thread is not counted. The kernel keeps at most 15 characters of a name,
        // so a longer one would not match.
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
            std::ifstream comm(entry.path() / "comm");
            std::string text;
            std::getline(comm, text);
            count += text == name ? 1 : 0;
        }
        return count;
    }

    // The device at 127.0.0.5, its heartbeat register set, the rediscovery window short.
    DeviceModuleGEV& discoverPeer(CGEVDevicePeer& peer, uint32_t heartbeatMs)
    {
        // Filled before discovery and opening, so the heartbeat thread finds this value when it
        // first reads the register.
        peer.setRegister(kHeartbeatRegister, heartbeatMs);
        DeviceModuleGEV& found = discover(peer);
        found.SetHeartbeatDiscoveryTimeoutMs(50);
        return found;
    }

    uint32_t readThroughPort(DeviceModuleGEV& device, uint32_t address)
    {
        // Goes through the remote port as an application would, so it counts as traffic for the
        // heartbeat. The port hands over the bytes in network order, hence the conversion. The
        // result code is not looked at; if the read stores nothing, the result is 0.
        uint32_t value = 0;
        size_t size = sizeof(value);
        device.GetRemotePort()->Read(address, &value, &size);
        return zv::networkToHostLong(value);
    }

    void writeThroughPort(DeviceModuleGEV& device, uint32_t address, uint32_t value)
    {
        // Register values travel in network order, so the caller passes host order and the
        // conversion is done here.
        const uint32_t wire = zv::hostToNetworkLong(value);
        size_t size = sizeof(wire);
        device.GetRemotePort()->Write(address, &wire, &size);
    }
};

struct TimeoutRegisterCase
{
    const char* name;
    uint32_t value;
    // What the peer answers for the register: 0 returns the value, 0xFFFF stays silent, and
    // another code refuses the read.
    uint16_t status;
    uint32_t timeoutMs;
    const char* line;
};

class HeartbeatTimeoutRegister : public DeviceModuleGEVHeartbeat,
                                 public ::testing::WithParamInterface<TimeoutRegisterCase>
{
};

TEST_P(HeartbeatTimeoutRegister, GivesTheTimeout)
{
    CGEVDevicePeer peer("127.0.0.5");
    DeviceModuleGEV& found = discoverPeer(peer, GetParam().value);
    // Set after discovery, so it affects the read made by UpdateHeartbeatTimeout. The device is
    // not opened, so no heartbeat thread reads the register alongside.
    peer.setStatus(kHeartbeatRegister, GetParam().status);
    // A silent register costs every attempt its whole acknowledge timeout; the answered rows keep the default one,
    // which a peer thread that a loaded machine holds up for a while still meets.
    if (GetParam().status == 0xFFFF)
        found.SetLinkCommandTimeout(20);
    found.UpdateHeartbeatTimeout();
    EXPECT_EQ(found.GetHeartbeatTimeoutMs(), GetParam().timeoutMs);
    EXPECT_EQ(deviceLogged(GetParam().line), std::string(GetParam().line).empty() ? deviceLogged("") : 1u);
}

// A value below 50 is raised: 20 gives 50. After a failed read the register's 1234 must not show
// through; 3000 is taken, and the log line names the reason in brackets.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeartbeatTimeoutRegister,
    ::testing::Values(TimeoutRegisterCase{"Read", 1234, 0, 1234, ""}, TimeoutRegisterCase{"RaisedTo50", 20, 0, 50, ""},
                      TimeoutRegisterCase{"Unanswered", 1234, 0xFFFF, 3000,
                                          "UpdateHeartbeatTimeout: Failed to read heartbeat register from device "
                                          "PEER01_Peer(02:00:00:ab:cd:ef)(No answer from device). Assuming default "
                                          "value."},
                      TimeoutRegisterCase{"Refused", 1234, 0x8001, 3000,
                                          "UpdateHeartbeatTimeout: Failed to read heartbeat register from device "
                                          "PEER01_Peer(02:00:00:ab:cd:ef)(status GEV_STATUS_NOT_IMPLEMENTED). "
                                          "Assuming default value."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceModuleGEVHeartbeat, IdleControlIsKeptByCCPReads)
{
    CGEVDevicePeer peer("127.0.0.5");
    // 150 ms leads to a heartbeat about every 50 ms, so the three awaited below come quickly.
    DeviceModuleGEV& found = discoverPeer(peer, 150);
    ASSERT_EQ(open(found, DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    EXPECT_TRUE(found.IsHeartbeatThreadRunning());
    EXPECT_EQ(threadsNamed("P_HB"), 1u);
    // Drops what the opening sent, so that the CCP reads counted next are heartbeats.
    peer.clearCommands();
    ASSERT_TRUE(waitUntil([&] { return readsOf(peer, kCCPRegister) >= 3; }));
    EXPECT_EQ(found.GetAccessMode(), static_cast<uint32_t>(DEVICE_ACCESS_CONTROL));
    EXPECT_TRUE(found.GetDeviceAccessLock().IsControlLocked());
    EXPECT_TRUE(close(found));
    EXPECT_FALSE(found.IsHeartbeatThreadRunning());
    EXPECT_TRUE(waitUntil([] { return threadsNamed("P_HB") == 0; }));
}

TEST_F(DeviceModuleGEVHeartbeat, ApplicationTrafficPostponesTheHeartbeat)
{
    CGEVDevicePeer peer("127.0.0.5");
    // A heartbeat is due after 500 ms without traffic; the reads below come every 50 ms.
    DeviceModuleGEV& found = discoverPeer(peer, 1500);
    ASSERT_EQ(open(found, DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    // The thread reads the timeout register when it starts. Waiting for this makes sure it has
    // asked for the 1500 ms before the log is cleared and the counting begins.
    ASSERT_TRUE(waitUntil([&] { return readsOf(peer, kHeartbeatRegister) >= 1; }));
    peer.clearCommands();
    // Sixteen reads 50 ms apart last about 800 ms, longer than the 500 ms after which an idle
    // device gets its heartbeat. If port reads did not restart the idle time, a CCP read would
    // turn up in the log.
    for (int i = 0; i < 16; ++i) {
        readThroughPort(found, 0x0B80);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(readsOf(peer, kCCPRegister), 0u);
}

TEST_F(DeviceModuleGEVHeartbeat, WritingTheTimeoutRegisterMakesTheThreadReadItAgain)
{
    CGEVDevicePeer peer("127.0.0.5");
    DeviceModuleGEV& found = discoverPeer(peer, 3000);
    ASSERT_EQ(open(found, DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    ASSERT_TRUE(waitUntil([&] { return found.GetHeartbeatTimeoutMs() == 3000; }));
    peer.clearCommands();
    writeThroughPort(found, kHeartbeatRegister, 700);
    ASSERT_TRUE(waitUntil([&] { return found.GetHeartbeatTimeoutMs() == 700; }));
    // The log was cleared before the write, so this read shows that the register was asked again
    // and the 700 was not merely copied from the written value.
    EXPECT_GE(readsOf(peer, kHeartbeatRegister), 1u);
}

TEST_F(DeviceModuleGEVHeartbeat, ReadOnlyOpenStartsNoHeartbeat)
{
    CGEVDevicePeer peer("127.0.0.5");
    DeviceModuleGEV& found = discoverPeer(peer, 150);
    ASSERT_EQ(open(found, DEVICE_ACCESS_READONLY), GC_ERR_SUCCESS);
    // Needs no waiting, because a control open has the thread running by the time it returns.
    EXPECT_FALSE(found.IsHeartbeatThreadRunning());
}

struct ConfigurationCase
{
    const char* name;
    uint32_t version;
    uint32_t capability;
    // The register's content before opening and, further down, after it. Bits that were set before
    // must survive.
    uint32_t configurationBefore;
    uint16_t configurationStatus;
    uint32_t configurationAfter;
    bool heartbeat;
    // Expected requestIDMode_ after opening: 1 where the producer's own commands must carry odd
    // IDs, -1 in the rows without them.
    int32_t requestIDMode;
    // Whether opening reads the configuration register at all.
    bool touchesConfiguration;
};

class GVCPConfiguration : public DeviceModuleGEVHeartbeat, public ::testing::WithParamInterface<ConfigurationCase>
{
};

TEST_P(GVCPConfiguration, IsSetUpAtOpen)
{
    const ConfigurationCase& c = GetParam();
    CGEVDevicePeer peer("127.0.0.5");
    peer.setRegister(0x0000, c.version);
    peer.setRegister(0x0934, c.capability);
    peer.setRegister(kGVCPConfigurationRegister, c.configurationBefore);
    peer.setStatus(kGVCPConfigurationRegister, c.configurationStatus);
    DeviceModuleGEV& found = discoverPeer(peer, 3000);
    // Discovery's commands are dropped, so the check for configuration reads covers the opening
    // alone.
    peer.clearCommands();
    ASSERT_EQ(open(found, DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    EXPECT_EQ(peer.getRegister(kGVCPConfigurationRegister), c.configurationAfter);
    EXPECT_EQ(found.IsHeartbeatThreadRunning(), c.heartbeat);
    EXPECT_EQ(found.GetGVCPClient()->requestIDMode_, c.requestIDMode);
    EXPECT_EQ(readsOf(peer, kGVCPConfigurationRegister) != 0, c.touchesConfiguration);
    if (c.configurationStatus == 0x8003) {
        EXPECT_EQ(deviceLogged("ConfigureGEVControlChannelConfigurationRegister: GVCP configuration register not "
                               "supported by device PEER01_Peer(02:00:00:ab:cd:ef) at adapter 127.0.0.1."),
                  1u);
    }
    if (c.requestIDMode == 1) {
        // The producer's own commands after the set-up; the port's would ask for even ids.
        const size_t before = peer.commands().size();
        found.UpdateHeartbeatTimeout();
        const std::vector<LoggedCommand> commands = peer.commands();
        // Guards the loop below, which would pass without checking anything if no new command had
        // been logged.
        ASSERT_GT(commands.size(), before);
        for (size_t i = before; i < commands.size(); ++i)
            EXPECT_EQ(commands[i].requestID % 2, 1) << i;
    }
}

// Capability 0x20 alone asks for bit 0x2, and bits already there are kept: 0x1 becomes 0x3 and the
// heartbeat stays off. With 0x440820, version 2.2 ends at 0x40806, version 2.0 at 0x40006 without
// bit 0x800 and without odd IDs, and version 1.0 leaves the register alone. A device that answers
// "not supported" is still opened and gets its heartbeat.
INSTANTIATE_TEST_SUITE_P(
    Cases, GVCPConfiguration,
    ::testing::Values(ConfigurationCase{"Version10Untouched", 0x00010000, 0x440820, 0, 0, 0, true, -1, false},
                      ConfigurationCase{"Version22AllBits", 0x00020002, 0x440820, 0, 0, 0x40806, true, 1, true},
                      ConfigurationCase{"Version20NoOddIds", 0x00020000, 0x440820, 0, 0, 0x40006, true, -1, true},
                      ConfigurationCase{"NothingToSet", 0x00010002, 0, 0, 0, 0, true, -1, false},
                      ConfigurationCase{"HeartbeatDisabled", 0x00010002, 0x20, 0x1, 0, 0x3, false, -1, true},
                      ConfigurationCase{"NotSupported", 0x00010002, 0x20, 0, 0x8003, 0, true, -1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceModuleGEVHeartbeat, ClearingTheDisableBitStartsTheThread)
{
    CGEVDevicePeer peer("127.0.0.5");
    peer.setRegister(0x0934, 0x22);
    // Bit 0x1 is the one that keeps the heartbeat off, so the device comes up without the thread
    // although it is opened with control.
    peer.setRegister(kGVCPConfigurationRegister, 0x1);
    DeviceModuleGEV& found = discoverPeer(peer, 3000);
    ASSERT_EQ(open(found, DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    EXPECT_FALSE(found.IsHeartbeatThreadRunning());
    writeThroughPort(found, kGVCPConfigurationRegister, 0x2);
    // Checked without waiting: the thread must be running when the port write returns, and must be
    // gone again when the write of 0x3 returns.
    EXPECT_TRUE(found.IsHeartbeatThreadRunning());
    writeThroughPort(found, kGVCPConfigurationRegister, 0x3);
    EXPECT_FALSE(found.IsHeartbeatThreadRunning());
}

TEST_F(DeviceModuleGEVHeartbeat, PendingTimeoutLengthensTheAcknowledgeTimeout)
{
    CGEVDevicePeer peer("127.0.0.5");
    peer.setRegister(0x0934, 0x20);
    peer.setRegister(kPendingTimeoutRegister, 500);
    DeviceModuleGEV& found = discoverPeer(peer, 3000);
    ASSERT_EQ(open(found, DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    // The 500 ms the device reports become 550 ms in the client. The module's own register gives
    // the same time as a float in microseconds, 550 * 1000.
    EXPECT_EQ(found.GetGVCPClient()->ackTimeout_ms_, 550u);
    float us = 0;
    size_t size = sizeof(us);
    found.Read(gevDeviceRegisters::kLinkCommandTimeoutUs, &us, &size);
    EXPECT_EQ(us, 550000.0F);
}

TEST_F(DeviceModuleGEVHeartbeat, LossIsReportedOnceTheErrorEventExistsAndControlComesBack)
{
    CGEVDevicePeer peer("127.0.0.5");
    DeviceModuleGEV& found = discoverPeer(peer, 150);
    // No error event is registered at this point, so the loss has to be kept as an initial event
    // until one exists.
    ASSERT_EQ(open(found, DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    peer.clearCommands();
    // Only access to this register is refused; the peer goes on answering the rest, including
    // discovery. The next heartbeat runs into the refusal.
    peer.setStatus(kCCPRegister, 0x8006);
    ASSERT_TRUE(waitUntil([&] { return found.GetAccessMode() == DEVICE_ACCESS_NONE; }));
    // The heartbeat looks for the device again from the adapter.
    ASSERT_TRUE(waitUntil([&] {
        // The log was cleared before the loss, so a discovery command found here belongs to the
        // search that follows it.
        for (const LoggedCommand& command : peer.commands()) {
            if (command.command == kDiscoveryCmd)
                return true;
        }
        return false;
    }));
    EXPECT_EQ(deviceLogged("HeartbeatThread: PEER01_Peer(02:00:00:ab:cd:ef): Creating 'InitialErrorEvent'."), 1u);
    {
        // Held for the registration alone; the wait for the event further down runs without the
        // global lock.
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        found.RegisterErrorEvent();
    }
    ErrorHandler* pHandler = nullptr;
    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        pHandler = found.GetErrorHandler();
    }
    ASSERT_NE(pHandler, nullptr);
    ASSERT_TRUE(waitUntil([&] { return pHandler->GetFiredCount() >= 1; }));
    ErrorRecord* pRecord = nullptr;
    // A timeout of 0 is enough because the fired count has shown that the event was delivered. The
    // popped record belongs to the caller, so the unique_ptr below frees it.
    ASSERT_EQ(pHandler->GetQueue().pop(0, &pRecord), zv::BlockingQueue<ErrorRecord*>::kPopTaken);
    std::unique_ptr<ErrorRecord> record(pRecord);
    EXPECT_EQ(record->code, GC_ERR_ACCESS_DENIED);
    EXPECT_STREQ(record->text,
                 "Granted access to device PEER01_Peer(02:00:00:ab:cd:ef) did change to DEVICE_ACCESS_NONE.");
    // From here on the CCP register answers again. The test does not reopen the device; the
    // heartbeat thread has to win control back by itself.
    peer.setStatus(kCCPRegister, 0);
    ASSERT_TRUE(waitUntil([&] { return found.GetAccessMode() == DEVICE_ACCESS_CONTROL; }));
    EXPECT_TRUE(found.GetDeviceAccessLock().IsControlLocked());
    EXPECT_EQ(deviceLogged("HeartbeatThread: PEER01_Peer(02:00:00:ab:cd:ef): Delivering 'InitialErrorEvent'."), 1u);
    // Still one, since getting control back fires no further event.
    EXPECT_EQ(pHandler->GetFiredCount(), 1u);
    std::scoped_lock lock(zv::producerLibrary().globalLock);
    found.UnregisterErrorEvent();
}

// Two devices without serial-number support answer the rediscovery: only the one whose access was lost is taken.
TEST_F(DeviceModuleGEVHeartbeat, RediscoveryWithoutSerialNumbersFollowsTheMAC)
{
    CGEVDevicePeer other("127.0.0.5");
    // Both peers carry the same name, so the MAC address is what tells them apart.
    other.setDiscovery("", "Peer", 0x020000000002ull, other.address());
    CGEVDevicePeer lost("127.0.0.6");
    lost.setDiscovery("", "Peer", 0x020000000001ull, lost.address());
    lost.setRegister(kHeartbeatRegister, 150);
    openInterface(destinations({{"127.0.0.5", other.port()}, {"127.0.0.6", lost.port()}}));
    EXPECT_TRUE(update());
    ASSERT_EQ(m_pInterface->GetDevices().size(), 2u);
    // Does not rely on the order of the device list: the MAC picks the device that is about to
    // lose access.
    DeviceModuleGEV& found = device(0).GetMAC() == 0x020000000001ull ? device(0) : device(1);
    found.SetHeartbeatDiscoveryTimeoutMs(50);
    ASSERT_EQ(open(found, DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    lost.setStatus(kCCPRegister, 0x8006);
    // This peer is not opened, so a command that reaches it after the clear comes from the
    // rediscovery. Access to the lost device is given back only then, which makes sure the wrong
    // candidate was asked as well.
    other.clearCommands();
    ASSERT_TRUE(waitUntil([&] { return !other.commands().empty(); }));
    lost.setStatus(kCCPRegister, 0);
    ASSERT_TRUE(waitUntil([&] { return found.GetAccessMode() == DEVICE_ACCESS_CONTROL; }));
    EXPECT_EQ(found.GetCurrentIP(), 0x7F000006u);
    EXPECT_EQ(found.GetMAC(), 0x020000000001ull);
    EXPECT_EQ(deviceLogged("did change its IP address"), 0u);
}

TEST_F(DeviceModuleGEVHeartbeat, ADeviceAtANewAddressIsFollowed)
{
    CGEVDevicePeer peer("127.0.0.5");
    // A timeout of 60 s puts the first heartbeat about 20 s away, so the move is noticed by update
    // and not by the heartbeat thread.
    peer.setRegister(kHeartbeatRegister, 60000);
    // One peer behind two destinations: it answers at the first now and at the second after
    // moveTo. Both must be known to the interface from the start for its discovery to reach the
    // new address.
    openInterface(destinations({{"127.0.0.5", peer.port()}, {"127.0.0.6", peer.port()}}));
    EXPECT_TRUE(update());
    DeviceModuleGEV& listed = device(0);
    ASSERT_EQ(open(listed, DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    // Fills the URL cache. Without this query the URL registers would be read at the end in any
    // case, and that check would prove nothing.
    EXPECT_EQ(listed.GetRemotePort()->GetNumPortURLs(), 0u);
    peer.moveTo("127.0.0.6", peer.port());
    peer.clearCommands();
    // False because the moved device is still the same entry, so the device list has not changed.
    EXPECT_FALSE(update());
    EXPECT_EQ(deviceLogged("ReconnectControlChannelSocketIfNecessary: Device PEER01_Peer(02:00:00:ab:cd:ef) did change "
                           "its IP address from 127.0.0.5 to 127.0.0.6. Reconnected to control channel successfully."),
              1u);
    EXPECT_EQ(listed.GetCurrentIP(), 0x7F000006u);
    EXPECT_EQ(readRegister(listed, gevDeviceRegisters::kIPAddress), 0x7F000006u);
    // The control channel reaches the device at its new address.
    peer.setRegister(0x0B80, 0x12345678);
    EXPECT_EQ(readThroughPort(listed, 0x0B80), 0x12345678u);
    // The URL cache was emptied: the next query reads the URL registers again.
    peer.clearCommands();
    EXPECT_EQ(listed.GetRemotePort()->GetNumPortURLs(), 0u);
    bool urlRead = false;
    // The URL is fetched with a memory read starting at 0x0200. The command type is tested first,
    // so the address is looked at only for memory reads.
    for (const LoggedCommand& command : peer.commands())
        urlRead = urlRead || (command.command == kReadMemCmd && command.addresses.at(0) == 0x0200);
    EXPECT_TRUE(urlRead);
}

TEST_F(DeviceModuleGEVHeartbeat, ADeviceOnANewPortIsFollowed)
{
    uint16_t newPort = 0;
    {
        // The probe gets a port, its number is noted, and the end of this block gives the port
        // back for the peer to move to. The number is needed this early because both ports go into
        // the interface's destinations.
        zvtest::CScriptedGVCPPeer probe("127.0.0.5");
        newPort = probe.port();
    }
    CGEVDevicePeer peer("127.0.0.5");
    const uint16_t oldPort = peer.port();
    openInterface(destinations({{"127.0.0.5", oldPort}, {"127.0.0.5", newPort}}));
    EXPECT_TRUE(update());
    DeviceModuleGEV& listed = device(0);
    // The device has not been opened here; a device that is merely listed has to be followed too.
    peer.moveTo("127.0.0.5", newPort);
    EXPECT_FALSE(update());
    EXPECT_EQ(deviceLogged("ReconnectControlChannelSocketIfNecessary: Device PEER01_Peer(02:00:00:ab:cd:ef) did change "
                           "its GVCP port from " +
                           std::to_string(oldPort) + " to " + std::to_string(newPort) +
                           ". Reconnected to control channel successfully."),
              1u);
    EXPECT_EQ(listed.GetGVCPPort(), newPort);
    EXPECT_EQ(readRegister(listed, gevDeviceRegisters::kCCSP), newPort);
}

TEST_F(DeviceModuleGEVHeartbeat, ALostOpenDeviceListedAgainIsBack)
{
    CGEVDevicePeer peer("127.0.0.5");
    DeviceModuleGEV& found = discoverPeer(peer, 60000);
    ASSERT_EQ(open(found, DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    // With automatic deletion off the lost device stays in the list, so found can still be used
    // while the peer is silent.
    writeRegister(*m_pInterface, interfaceRegisters::kAutoDeleteLostDevicesEnable, 0);
    // Only discovery goes unanswered. The long heartbeat timeout keeps the heartbeat thread from
    // taking part, so the loss and the return both come from update.
    peer.setAnswersDiscovery(false);
    EXPECT_TRUE(update());
    EXPECT_TRUE(found.IsLost());
    peer.setAnswersDiscovery(true);
    update();
    EXPECT_FALSE(found.IsLost());
    // The device must come back as the same entry and be counted once, not appear a second time
    // beside the lost one.
    EXPECT_EQ(m_pInterface->GetAccessibleDeviceCount(), 1u);
    EXPECT_EQ(deviceLogged("ReconnectControlChannelSocketIfNecessary: Device PEER01_Peer(02:00:00:ab:cd:ef) was gone "
                           "and is back now."),
              1u);
}

// aravis's fake camera drops control when nothing came from its controller for longer than its heartbeat timeout.
class FakeCameraHeartbeat : public DeviceModuleGEVHeartbeat
{
protected:
    void SetUp() override
    {
        DeviceModuleGEVHeartbeat::SetUp();
        // GTEST_SKIP leaves SetUp at once, and googletest then does not run the test body, so a
        // missing camera is neither waited for nor reported as a failure.
        if (!m_camera.isStarted())
            GTEST_SKIP() << zvtest::kFakeCamera << " is not installed";
        zv::GigEVision::GigEVisionClient probe(nullptr);
        ASSERT_TRUE(m_camera.waitUntilAnswering(probe));
    }

    zvtest::CFakeCamera m_camera;
};

TEST_F(FakeCameraHeartbeat, IdleControlFallsBackToReadOnlyWithAnErrorEvent)
{
    // A heartbeat timeout of 1050 ms, and a granularity of 1, so that the heartbeat comes only after the camera
    // has given up: the heartbeat thread counts its idle time in waits of 200 ms, and sends at 1200 ms. (At a
    // timeout of 1000 ms it sent at the very moment the camera's whole milliseconds reached the timeout, which
    // the camera still counts as in time.)
    zv::GigEVision::GigEVisionClient setter(nullptr);
    ASSERT_EQ(setter.Connect("127.0.0.1", "127.0.0.1", 3956), 0);
    zv::GigEVision::GVCPWriteAck ack;
    // Written by a separate client before the module discovers the camera, so the module finds
    // 1050 ms when it reads the register after opening.
    ASSERT_TRUE(setter.WriteRegister(kHeartbeatRegister, zv::hostToNetworkLong(1050), &ack, nullptr));
    openInterface(";127.0.0.1@3956");
    EXPECT_TRUE(update());
    ASSERT_EQ(m_pInterface->GetDevices().size(), 1u);
    DeviceModuleGEV& camera = device(0);
    // A granularity of 3 would bring a heartbeat after 350 ms, in time to keep control. With 1 the
    // idle time is the whole 1050 ms, and control is lost first.
    writeRegister(camera, gevDeviceRegisters::kLinkCommandTimeoutCheckGranularity, 1);
    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        // Registered before the opening, unlike in the peer test, so the loss can be reported
        // directly and needs no initial event.
        camera.RegisterErrorEvent();
    }
    ASSERT_EQ(open(camera, DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    EXPECT_TRUE(camera.IsHeartbeatThreadRunning());
    // Read-only and not none, because the camera still answers and only the control privilege is
    // gone; its CCP register then reads 0.
    ASSERT_TRUE(waitUntil([&] { return camera.GetAccessMode() == DEVICE_ACCESS_READONLY; }));
    EXPECT_EQ(readThroughPort(camera, kCCPRegister), 0u);
    ErrorHandler* pHandler = nullptr;
    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        pHandler = camera.GetErrorHandler();
    }
    ErrorRecord* pRecord = nullptr;
    ASSERT_EQ(pHandler->GetQueue().pop(0, &pRecord), zv::BlockingQueue<ErrorRecord*>::kPopTaken);
    std::unique_ptr<ErrorRecord> record(pRecord);
    EXPECT_EQ(record->code, GC_ERR_ACCESS_DENIED);
    EXPECT_STREQ(record->text,
                 "Granted access to device GV01_Fake(00:00:00:00:00:00) did change to DEVICE_ACCESS_READONLY.");
    // Closing must succeed even though control was lost before.
    EXPECT_TRUE(close(camera));
    std::scoped_lock lock(zv::producerLibrary().globalLock);
    camera.UnregisterErrorEvent();
}

} // namespace
} // namespace gevtest
