#include "gevPeerDeviceTest.h"

#include "praxen/DevicePort.h"

namespace gevtest {
namespace {

using namespace gevInterfaceRegisters;

class InterfaceModuleGEVCommands : public GEVPeerDeviceTest
{
protected:
    // Broadcasts of the interface reach the peer.
    void sendBroadcastsTo(CGEVDevicePeer& peer)
    {
        SetGEVBroadcastDestinationHook([&peer](uint32_t) { return std::make_pair(peer.address(), peer.port()); });
    }

    void write64(uint64_t address, uint64_t value)
    {
        size_t size = sizeof(value);
        m_pInterface->Write(address, &value, &size);
    }

    // The command register written as the port functions do it, under the global lock.
    void command(uint64_t address)
    {
        std::scoped_lock lock(zv::producerLibrary().globalLock);
        writeRegister(*m_pInterface, address, 1);
    }

    std::vector<LoggedCommand> sent(const CGEVDevicePeer& peer, uint16_t code)
    {
        std::vector<LoggedCommand> found;
        for (const LoggedCommand& logged : peer.commands()) {
            if (logged.command == code)
                found.push_back(logged);
        }
        return found;
    }
};

TEST_F(InterfaceModuleGEVCommands, BroadcastActionWithTooFewAcknowledgesFails)
{
    CGEVDevicePeer peer("127.0.0.5");
    sendBroadcastsTo(peer);
    openInterface("");
    EXPECT_EQ(readRegister(*m_pInterface, kActionDestinationAddress), 0x7FFFFFFFu);
    writeRegister(*m_pInterface, kActionDeviceKey, 0x11);
    writeRegister(*m_pInterface, kActionGroupKey, 0x22);
    writeRegister(*m_pInterface, kActionGroupMask, 0x33);
    writeRegister(*m_pInterface, kActionAcknowledgeEnable, 1);
    writeRegister(*m_pInterface, kActionAcknowledgesExpected, 2);
    try {
        command(kActionCommand);
        FAIL();
    } catch (const zv::ETLIOError& e) {
        EXPECT_EQ(e.getErrorCode(), GC_ERR_IO);
        EXPECT_EQ(e.getErrorString(),
                  "ERROR! ACTION command broadcast was only acknowledged by 1 devices instead of 2.");
    }
    EXPECT_EQ(readRegister(*m_pInterface, kActionAcknowledgesReceived), 1u);
    EXPECT_EQ(readRegister(*m_pInterface, kActionAcknowledgesFailed), 0u);
    EXPECT_EQ(readRegister(*m_pInterface, kActionCommand), 0xFFFFFFFFu);
    const std::vector<LoggedCommand> actions = sent(peer, kActionCmd);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].values, (std::vector<uint32_t>{0x11, 0x22, 0x33}));
    EXPECT_EQ(actions[0].flags & 0x01, 0x01);
    EXPECT_EQ(messagesContaining(m_log, 'E',
                                 "OnWrite: ERROR! ACTION command broadcast was only acknowledged by 1 "
                                 "devices instead of 2..")
                  .size(),
              1u);
}

TEST_F(InterfaceModuleGEVCommands, UnicastActionWithAnErrorAcknowledgeCountsAsDone)
{
    CGEVDevicePeer peer("127.0.0.5");
    peer.setActionStatus(0x8006);
    openInterface("");
    writeRegister(*m_pInterface, kActionDestinationAddress, peer.address());
    writeRegister(*m_pInterface, kActionDestinationPort, peer.port());
    writeRegister(*m_pInterface, kActionAcknowledgeEnable, 1);
    writeRegister(*m_pInterface, kActionScheduledTimeEnable, 1);
    write64(kActionScheduledTime, 0x0102030405060708ull);
    command(kActionCommand);
    EXPECT_EQ(readRegister(*m_pInterface, kActionAcknowledgesReceived), 1u);
    EXPECT_EQ(readRegister(*m_pInterface, kActionAcknowledgesFailed), 1u);
    const std::vector<LoggedCommand> actions = sent(peer, kActionCmd);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].values, (std::vector<uint32_t>{0, 0, 0, 0x01020304, 0x05060708}));
    EXPECT_EQ(messagesContaining(m_log, 'W',
                                 "OnWrite: ERROR! Acknowledge to scheduled ACTION command sent to 127.0.0.5(" +
                                     std::to_string(peer.port()) + ") on adapter 127.0.0.1 failed with status 0x8006..")
                  .size(),
              1u);
}

TEST_F(InterfaceModuleGEVCommands, UnansweredScheduledUnicastActionFails)
{
    openInterface("");
    writeRegister(*m_pInterface, kActionDestinationAddress, 0x7F000005);
    writeRegister(*m_pInterface, kActionAcknowledgeEnable, 1);
    writeRegister(*m_pInterface, kActionScheduledTimeEnable, 1);
    try {
        command(kActionCommand);
        FAIL();
    } catch (const zv::ETLIOError& e) {
        EXPECT_EQ(e.getErrorString(), "ERROR! Scheduled ACTION command sent to 127.0.0.5(3956) on adapter 127.0.0.1 "
                                      "failed when waiting for an acknowledge.");
    }
    EXPECT_EQ(readRegister(*m_pInterface, kActionAcknowledgesReceived), 0u);
    EXPECT_EQ(readRegister(*m_pInterface, kActionCommand), 0xFFFFFFFFu);
}

TEST_F(InterfaceModuleGEVCommands, ForceIPMovesTheSelectedDeviceAndItsClientFollows)
{
    CGEVDevicePeer peer("127.0.0.5");
    openInterface(destinations({{"127.0.0.5", peer.port()}, {"127.0.0.7", peer.port()}}));
    EXPECT_TRUE(updateUntilListed());
    // After the discovery, whose broadcast answers would count as answers from port 3956.
    sendBroadcastsTo(peer);
    ASSERT_EQ(m_pInterface->GetDevices().size(), 1u);
    DeviceModuleGEV& found = device(0);
    ASSERT_EQ(open(found, DEVICE_ACCESS_READONLY), GC_ERR_SUCCESS);
    writeRegister(*m_pInterface, interfaceRegisters::kDeviceUpdateTimeoutMs, 250);
    writeRegister(*m_pInterface, kForceIPAddress, 0x7F000007);
    writeRegister(*m_pInterface, kForceSubnetMask, 0xFF000000);
    command(kForceIP);
    const std::vector<LoggedCommand> forced = sent(peer, kForceIPCmd);
    ASSERT_EQ(forced.size(), 1u);
    EXPECT_EQ(forced[0].values, (std::vector<uint32_t>{0x7F000007, 0xFF000000, 0}));
    EXPECT_EQ(peer.address(), 0x7F000007u);
    EXPECT_EQ(readRegister(*m_pInterface, kForceIP), 0xFFFFFFFFu);
    // The list update after the command found it at its new address; a device not found would be deleted.
    ASSERT_EQ(m_pInterface->GetDevices().size(), 1u);
    ASSERT_EQ(m_pInterface->GetDevices()[0].get(), &found);
    EXPECT_EQ(found.GetCurrentIP(), 0x7F000007u);
    EXPECT_EQ(readRegister(*m_pInterface, kDeviceIPAddress), 0x7F000007u);
    peer.setRegister(0x0B80, 0xCAFE0001);
    uint32_t value = 0;
    size_t size = sizeof(value);
    found.GetRemotePort()->Read(0x0B80, &value, &size);
    EXPECT_EQ(zv::networkToHostLong(value), 0xCAFE0001u);
}

TEST_F(InterfaceModuleGEVCommands, ForceIPWithoutDevicesOnlyResetsTheRegister)
{
    openInterface("");
    command(kForceIP);
    EXPECT_EQ(readRegister(*m_pInterface, kForceIP), 0xFFFFFFFFu);
    EXPECT_TRUE(m_log.messagesOfLevel('W').empty());
}

struct ForceIPFailureCase
{
    const char* name;
    uint16_t status;
    char level;
    const char* line;
};

class ForceIPFailure : public InterfaceModuleGEVCommands, public ::testing::WithParamInterface<ForceIPFailureCase>
{
};

TEST_P(ForceIPFailure, IsOnlyLogged)
{
    CGEVDevicePeer peer("127.0.0.5");
    peer.setForceIPStatus(GetParam().status);
    DeviceModuleGEV& found = discover(peer);
    sendBroadcastsTo(peer);
    writeRegister(*m_pInterface, kForceIPAddress, 0x7F000007);
    writeRegister(*m_pInterface, kForceSubnetMask, 0xFF000000);
    command(kForceIP);
    EXPECT_EQ(messagesContaining(m_log, GetParam().level, GetParam().line).size(), 1u);
    EXPECT_EQ(found.GetCurrentIP(), 0x7F000005u);
    EXPECT_EQ(peer.address(), 0x7F000005u);
    EXPECT_EQ(readRegister(*m_pInterface, kForceIP), 0xFFFFFFFFu);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForceIPFailure,
    ::testing::Values(ForceIPFailureCase{"Silent", 0xFFFF, 'W',
                                         "OnWrite: No answer for ForceIP sent to 02:00:00:ab:cd:ef(127.0.0.7, "
                                         "255.0.0.0, 0.0.0.0, 1000) on adapter 127.0.0.1."},
                      ForceIPFailureCase{"Refused", 0x8006, 'E',
                                         "OnWrite: ERROR! ForceIP command sent to 02:00:00:ab:cd:ef(127.0.0.7, "
                                         "255.0.0.0, 0.0.0.0, 1000) on adapter 127.0.0.1 returned 0x8006."}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace gevtest
