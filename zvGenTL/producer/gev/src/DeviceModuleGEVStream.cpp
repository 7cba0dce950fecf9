/*
 * Sets up the stream side of a GigE Vision device: builds the TCP or UDP stream object for a
 * channel and prepares the channel's registers. With control or exclusive access, creation first
 * enables channel options, then, for UDP, points the channel at a local port and may search for a
 * packet size with the device's own test packets. The packet size search reaches the registers and
 * the socket through a small link object, so it runs without knowing the device class. The RSS
 * methods fill members that stream creation later hands to the UDP stream. Most register failures
 * are logged and creation carries on; an unreadable destination port register ends it with an
 * exception.
 */
#include "gev/DeviceModuleGEV.h"

#include "gev/DataStreamModuleGEV_TCP_Socket.h"
#include "gev/DataStreamModuleGEV_UDP_Socket.h"
#include "gev/InterfaceModuleGEV.h"
#include "gev/TrafficSim.h"
#include "gev/packetSizeNegotiation.h"

#include "gevStatusText.h"
#include "praxen/DevicePort.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/deviceNetworkHelpers.h"
#include "base/textHelpers.h"
#include "gentlcommon/gigEVisionProtocol.h"
#include "osAbstraction/Socket.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <mutex>

namespace {

using zv::statusText;

using namespace gevBootstrap;
using namespace gevStreamChannel;

// These two bits are tested in m_gvspCapability, which is a separate register from the per-channel
// kSCC capability that the next groups belong to.
constexpr uint32_t kGVSPCapabilitySourcePort = 0x80000000;
constexpr uint32_t kGVSPCapabilityLegacyBlockIds = 0x40000000;
// Mask of a two-bit field; the whole field is compared with the value below, not just one of its
// bits.
constexpr uint32_t kGVSPConfigurationTCPMask = 0x0C000000;
constexpr uint32_t kGVSPConfigurationTCPOnly = 0x04000000;
// Channel option bits, grouped by the GigE Vision version from which they may be enabled. The same
// positions are used in the capability register kSCC and the configuration register kSCCFG, so a
// capability bit can be copied straight across.
constexpr uint32_t kSCCBitsFrom12 = 0x00000001;
constexpr uint32_t kSCCBitsFrom21 = 0x00000060;
constexpr uint32_t kSCCBitsFrom22 = 0x00000080;
// Status with which a device answers an access to a register it does not have. It is treated as a
// normal answer, not as an error.
constexpr uint16_t kStatusNotImplemented = 0x8003;
// The device fills its test packets with the test pattern.
constexpr uint32_t kCapabilityTestData = 0x02000000;
constexpr uint32_t kRSSCapabilityRegister = 0x02010000;
constexpr uint32_t kRSSInterfaceVersionRegister = 0x02010004;
constexpr uint32_t kRSSMaxPortsRegister = 0x02010008;
constexpr uint32_t kRSSConfigurationAddress = 0x02000000;
// Used when a device reports interface version 2 or later but its port count cannot be read.
constexpr uint32_t kRSSDefaultMaxPorts = 15;
// The maker's primary address block: the devices with RSS registers lie in this part of it.
constexpr uint64_t kRSSFirstMACInBlock = 0x000001;
// Inclusive offset from the start of the block: 0x2F7FFF still qualifies, 0x2F8000 does not.
constexpr uint64_t kRSSLastMACInBlock = 0x2F7FFF;

} // namespace

// Closes the stream only while the remote port exists and has write access; otherwise the stream
// is left as it is. The cast yields null both for a null pointer and for a stream of another kind,
// so either is ignored.
void DeviceModuleGEV::OnStreamClosing(uint32_t, zv::DataStreamModule* pStream)
{
    auto* pGEVStream = dynamic_cast<zv::DataStreamModuleGEV*>(pStream);
    if (pGEVStream != nullptr && GetRemotePort() != nullptr && GetRemotePort()->HasWriteAccess())
        pGEVStream->Close();
}

// Builds the stream, configures the channel if this process controls the device, and passes
// ownership to AddStream, whose result is returned. If ConfigureStreamDestination throws, the
// unique_ptr destroys the half-prepared stream and nothing is added.
zv::DataStreamModule* DeviceModuleGEV::CreateStream(uint32_t index)
{
    // Held until the return, so the register sequence for the channel and the adding of the stream
    // happen under one lock.
    std::scoped_lock lock(GetDeviceLock());
    // Must come before the index is used to compute any register address.
    ValidateStreamChannelIndex(index);
    // The parent may be of another type; link speed and MTU are then 0 and the UDP stream gets a
    // null adapter.
    auto* pParent = dynamic_cast<InterfaceModuleGEV*>(GetParentInterface());
    const uint32_t linkSpeedMbits = pParent != nullptr ? pParent->GetAdapter().linkSpeed : 0;
    const uint32_t mtu = pParent != nullptr ? pParent->GetAdapter().mtu : 0;
    const bool tcp = IsTCPStreamingSupported();
    std::unique_ptr<zv::DataStreamModuleGEV> pStream;
    if (tcp)
        pStream = std::make_unique<zv::DataStreamModuleGEV_TCP_Socket>(*m_pClient, GetLogWriter(), index,
                                                                       m_gvcpCapability, linkSpeedMbits);
    else {
        auto pUDP = std::make_unique<zv::DataStreamModuleGEV_UDP_Socket>(*m_pClient, GetLogWriter(), index,
                                                                         m_gvcpCapability, linkSpeedMbits);
        // Bit 0 of the RSS capability switches the feature on. HasCustomRSSRegisters clears that
        // member for devices that do not qualify, so they arrive here with false.
        pUDP->SetUpMultiCoreAcquisition((m_rssCapability & 0x1) != 0, m_rssMaxPorts,
                                        pParent != nullptr ? &pParent->GetAdapter() : nullptr,
                                        GetLocalControlAddress());
        pStream = std::move(pUDP);
    }
    uint32_t capability = 0;
    // Without control or exclusive access no channel register is touched and the capability handed
    // to the stream stays 0.
    const uint32_t mode = GetAccessMode();
    if (mode == DEVICE_ACCESS_CONTROL || mode == DEVICE_ACCESS_EXCLUSIVE) {
        GetLogWriter()->writeInformation("%s: Trying to create stream(index %d) for device %s at adapter %s(link "
                                         "speed: %u, MTU: %u bytes).\n",
                                         "CreateStream", static_cast<int>(index), GetDeviceID().c_str(),
                                         GetParentInterfaceIPAddress().c_str(), linkSpeedMbits, mtu);
        // The stream object has to exist already, because its own kind decides whether the 2.2
        // option may be enabled.
        capability = ConfigureStreamChannelConfiguration(index, pStream->AcceptsConfigurationOption());
        if (!tcp) {
            // Only UDP needs a destination address and port written to the device. This may also
            // run the packet size search, which is why the stream, built earlier, is refreshed
            // afterwards.
            ConfigureStreamDestination(index);
            // The search may have changed SCPSx.
            if (m_autoNegotiatePacketSize)
                static_cast<zv::DataStreamModuleGEV_UDP_Socket&>(*pStream).UpdatePacketSize();
        }
    }
    pStream->SetStreamChannelCapability(capability);
    // The static_cast is valid because a stream that is not TCP was created above as the UDP
    // socket type.
    if (!tcp && (m_gvspCapability & kGVSPCapabilitySourcePort) != 0)
        static_cast<zv::DataStreamModuleGEV_UDP_Socket&>(*pStream).SetTrafficSim(m_pTrafficSim);
    // Parent, capability and traffic simulator are set before Init, and the stream is added last,
    // so it is not listed before it is initialised.
    pStream->SetParent(this);
    pStream->Init(GetStreamID(index));
    return AddStream(index, std::move(pStream));
}

// Enables the options that the device offers, its version allows and, for the 2.2 bit, the stream
// accepts. The return value is the raw channel capability, even when writing the configuration
// fails; it is 0 below version 1.1 or if the capability cannot be read.
uint32_t DeviceModuleGEV::ConfigureStreamChannelConfiguration(uint32_t index, bool acceptsConfigurationOption)
{
    if (!IsGEVVersionAtLeast(1, 1))
        return 0;
    const std::string id = GetDeviceID();
    const std::string adapter = GetParentInterfaceIPAddress();
    uint32_t capability = 0;
    uint16_t status = 0;
    if (!ReadRegisterChecked(Address(kSCC, index), &capability, &status) || status != 0) {
        GetLogWriter()->writeError("%s: Failed to read stream channel capability register for device %s, stream index "
                                   "%d at adapter %s.\n",
                                   "CreateStream", id.c_str(), static_cast<int>(index), adapter.c_str());
        // With 0 here no option bit is selected below, so the configuration register is not
        // touched after a failed read.
        capability = 0;
    }
    // Example: a 2.1 device with capability 0xE1 gives 0x01 from the first step and 0x60 from the
    // second, so bits is 0x61. The 0x80 bit stays out because it needs version 2.2.
    uint32_t bits = 0;
    if (IsGEVVersionAtLeast(1, 2))
        bits |= capability & kSCCBitsFrom12;
    if (IsGEVVersionAtLeast(2, 1))
        bits |= capability & kSCCBitsFrom21;
    if (IsGEVVersionAtLeast(2, 2) && acceptsConfigurationOption)
        bits |= capability & kSCCBitsFrom22;
    if (bits == 0)
        return capability;
    // Read first so that the write below adds the wanted bits and keeps whatever else is set.
    uint32_t configuration = 0;
    const bool acknowledged = ReadRegisterChecked(Address(kSCCFG, index), &configuration, &status);
    if (!acknowledged) {
        GetLogWriter()->writeError("%s: Failed to read configuration register of stream %d from device %s at adapter "
                                   "%s.\n",
                                   "CreateStream", static_cast<int>(index), id.c_str(), adapter.c_str());
        return capability;
    }
    // Tested before the general status check so that a device without this register causes an
    // information message, not an error.
    if (status == kStatusNotImplemented) {
        GetLogWriter()->writeInformation("%s: Configuration register for channel %d not supported by device %s at "
                                         "adapter %s.\n",
                                         "CreateStream", static_cast<int>(index), id.c_str(), adapter.c_str());
        return capability;
    }
    if (status != 0) {
        GetLogWriter()->writeError("%s: Failed to read configuration register of stream %d from device %s(status: %s) "
                                   "at adapter %s.\n",
                                   "CreateStream", static_cast<int>(index), id.c_str(), statusText(status).c_str(),
                                   adapter.c_str());
        return capability;
    }
    // All wanted bits must be set to skip the write. With bits 0x61 and configuration 0x41 the
    // test yields 0x41, so 0x61 is written.
    if ((configuration & bits) == bits)
        return capability;
    if (!WriteRegisterChecked(Address(kSCCFG, index), configuration | bits, &status))
        GetLogWriter()->writeError("%s: Failed to set up configuration register of stream %d for device %s at adapter "
                                   "%s.\n",
                                   "CreateStream", static_cast<int>(index), id.c_str(), adapter.c_str());
    else if (status != 0)
        GetLogWriter()->writeError("%s: Failed to set up configuration register of stream %d for device %s(status: %s) "
                                   "at adapter %s.\n",
                                   "CreateStream", static_cast<int>(index), id.c_str(), statusText(status).c_str(),
                                   adapter.c_str());
    return capability;
}

// Directs the channel to a port on this host, then uses the same socket for the firewall traffic
// and the packet size search. The current port register is merged into the new value, so a failed
// read of it throws; later register failures are only logged.
void DeviceModuleGEV::ConfigureStreamDestination(uint32_t index)
{
    const std::string id = GetDeviceID();
    const std::string adapter = GetParentInterfaceIPAddress();
    uint32_t scp = 0;
    uint16_t status = 0;
    if (!ReadRegisterChecked(Address(kSCP, index), &scp, &status))
        throw zv::ETLGeneralError(zv::sprintf("Failed to read destination port register for stream %d on device '%s'",
                                              static_cast<int>(index), id.c_str()));
    if (status != 0)
        throw zv::ETLGeneralError(zv::sprintf("Failed to read destination port register for stream %d on device "
                                              "'%s'(status: %s)",
                                              static_cast<int>(index), id.c_str(), statusText(status).c_str()));
    // The port that the stream binds again when it starts; closed when the creation ends.
    zv::Socket socket(zv::Socket::kTypeUDP);
    // Port 0 lets the system choose a free port; getLocalPort below returns the one chosen.
    const int bound = socket.bind(0, std::string());
    if (bound != 0)
        GetLogWriter()->writeError("%s: Failed to obtain dynamic stream port(%d) for device %s, stream index %d at "
                                   "adapter %s.\n",
                                   "CreateStream", bound, id.c_str(), static_cast<int>(index), adapter.c_str());
    // Brought to host byte order, the form in which WriteRegisterChecked takes values.
    const uint32_t localAddress = zv::networkToHostLong(zv::stringToIPv4(GetLocalControlAddress()));
    // Replaces only the host port field and keeps the other bits of the register as read.
    const uint32_t newSCP = (scp & ~kSCPHostPortMask) | socket.getLocalPort();
    bool written = false;
    // With concatenation, address and port go to the device in one command, as address and value
    // pairs in network byte order. The write counts only if it was acknowledged with status 0.
    if ((m_gvcpCapability & kCapabilityConcatenation) != 0) {
        const uint32_t pairs[4] = {zv::hostToNetworkLong(Address(kSCDA, index)), zv::hostToNetworkLong(localAddress),
                                   zv::hostToNetworkLong(Address(kSCP, index)), zv::hostToNetworkLong(newSCP)};
        zv::GigEVision::GVCPWriteAck ack;
        written = m_pClient->WriteRegisters(pairs, sizeof(pairs), &ack, nullptr) && ack.header.status == 0;
    }
    // Reached when concatenation is not offered or the combined write failed. Both registers are
    // then written singly, and the port is still tried if the address fails.
    if (!written) {
        // Without an acknowledgement there is no status from the device, so the message then
        // leaves it out.
        const auto logFailure = [&](const char* what, bool acknowledged, uint16_t failure) {
            if (acknowledged)
                GetLogWriter()->writeError("%s: Failed to set destination %s for stream %d of device %s(status: %s) at "
                                           "adapter %s.\n",
                                           "CreateStream", what, static_cast<int>(index), id.c_str(),
                                           statusText(failure).c_str(), adapter.c_str());
            else
                GetLogWriter()->writeError("%s: Failed to set destination %s for stream %d of device %s at adapter "
                                           "%s.\n",
                                           "CreateStream", what, static_cast<int>(index), id.c_str(), adapter.c_str());
        };
        bool acknowledged = WriteRegisterChecked(Address(kSCDA, index), localAddress, &status);
        if (!acknowledged || status != 0)
            logFailure("IP", acknowledged, status);
        acknowledged = WriteRegisterChecked(Address(kSCP, index), newSCP, &status);
        if (!acknowledged || status != 0)
            logFailure("port", acknowledged, status);
    }
    // The simulator needs the port the device sends from, so it can exchange traffic between this
    // socket and that port. Failing to read it does not stop the creation.
    if ((m_gvspCapability & kGVSPCapabilitySourcePort) != 0) {
        uint32_t sourcePort = 0;
        const bool acknowledged = ReadRegisterChecked(Address(kSCSP, index), &sourcePort, &status);
        if (acknowledged && status == 0) {
            if (m_pTrafficSim != nullptr)
                m_pTrafficSim->WriteToClientSocket(socket, GetCurrentIP(), static_cast<uint16_t>(sourcePort));
        } else if (!acknowledged) {
            GetLogWriter()->writeError("%s(%d)(%u): Error while reading source port register. Firewalls might cause "
                                       "problems.\n",
                                       "CreateStream", __LINE__, index);
        } else {
            GetLogWriter()->writeError("%s(%d)(%u): Error while reading source port register(code: 0x%x). Firewalls "
                                       "might cause problems.\n",
                                       "CreateStream", __LINE__, index, status);
        }
    }
    // Must follow the destination writes and precede the close: the test packets are sent to the
    // port this socket holds.
    if (m_autoNegotiatePacketSize)
        AutoNegotiateOptimalSCPSValue(index, socket);
    socket.close();
}

namespace {

// SCPSx of one channel through the device's registers and the test packets of the device's address at socket.
class StreamChannelNegotiationLink : public zv::PacketSizeNegotiationLink
{
public:
    using Read = std::function<bool(uint32_t*, uint16_t*)>;
    using Write = std::function<bool(uint32_t, uint16_t*)>;

    // The descriptor is borrowed: this class does not close it, so the socket must stay open as
    // long as the link is used. The device address is expected in host byte order.
    StreamChannelNegotiationLink(Read read, Write write, int descriptor, uint32_t deviceAddress)
        : m_read(std::move(read)), m_write(std::move(write)), m_descriptor(descriptor), m_deviceAddress(deviceAddress)
    {
    }

    bool ReadPacketSizeRegister(uint32_t* pValue, uint16_t* pStatus) override { return m_read(pValue, pStatus); }
    bool WritePacketSizeRegister(uint32_t value, uint16_t* pStatus) override { return m_write(value, pStatus); }

    // Returns the datagram's length, 0 on timeout, or -1 with *pError set to errno. *pError is
    // left alone in the first two cases.
    int ReceiveTestPacket(uint8_t* pBuffer, size_t size, uint32_t timeoutMs, int* pError) override
    {
        // One deadline covers the whole call, so datagrams from other senders or interrupted waits
        // cannot stretch it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (true) {
            // The cast cuts off fractions: with 0.6 ms left the count is 0 and the call ends as a
            // timeout. This also keeps a negative value, which would mean an endless wait, away
            // from poll.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return 0;
            pollfd entry{m_descriptor, POLLIN, 0};
            const int ready = ::poll(&entry, 1, static_cast<int>(left.count()));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0) {
                *pError = errno;
                return -1;
            }
            if (ready == 0)
                return 0;
            sockaddr_in source{};
            socklen_t sourceSize = sizeof(source);
            // Does not block even though poll reported data, because a datagram can still be
            // dropped before it is read. The loop then waits again for the time that is left.
            const ssize_t received = ::recvfrom(m_descriptor, pBuffer, size, MSG_DONTWAIT,
                                                reinterpret_cast<sockaddr*>(&source), &sourceSize);
            if (received < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                    continue;
                *pError = errno;
                return -1;
            }
            // Only the device's datagrams are test packets.
            if (sourceSize >= sizeof(source) && source.sin_family == AF_INET &&
                zv::networkToHostLong(source.sin_addr.s_addr) == m_deviceAddress && received > 0)
                return static_cast<int>(received);
        }
    }

private:
    // Called synchronously from the packet size search. They hold references to locals of
    // AutoNegotiateOptimalSCPSValue, so the link must not outlive that call.
    Read m_read;
    Write m_write;
    int m_descriptor;
    uint32_t m_deviceAddress;
};

} // namespace

// Gathers what the search needs to know about adapter and device, then runs it on this channel's
// packet size register. The socket must already be the channel's destination, as
// ConfigureStreamDestination arranges.
uint16_t DeviceModuleGEV::AutoNegotiateOptimalSCPSValue(uint32_t index, zv::Socket& socket)
{
    auto* pParent = dynamic_cast<InterfaceModuleGEV*>(GetParentInterface());
    zv::PacketSizeNegotiationSettings settings;
    settings.streamIndex = index;
    settings.interfaceMtu = pParent != nullptr ? pParent->GetAdapter().mtu : 0;
    settings.interfaceName = pParent != nullptr ? pParent->GetAdapter().displayName : std::string();
    settings.adapterAddress = GetParentInterfaceIPAddress();
    settings.makerDevice = zv::isVendorMACAddress(GetMAC());
    // Needs both version 1.1 and the capability bit; either one missing turns the check of the
    // test pattern off.
    settings.useTestData = IsGEVVersionAtLeast(1, 1) && (m_gvcpCapability & kCapabilityTestData) != 0;
    // Any mode other than 0 selects the small start.
    settings.startSmall = m_packetSizeNegotiationMode != 0;
    const uint32_t address = Address(kSCPS, index);
    StreamChannelNegotiationLink link(
        [&](uint32_t* pValue, uint16_t* pStatus) { return ReadRegisterChecked(address, pValue, pStatus); },
        [&](uint32_t value, uint16_t* pStatus) { return WriteRegisterChecked(address, value, pStatus); },
        socket.getDescriptor(), GetCurrentIP());
    // No other transaction of the device comes between the test packets.
    std::scoped_lock lock(m_pClient->GetTransactionLock());
    return zv::NegotiatePacketSize(link, settings, *GetLogWriter());
}

// Reads the device-wide stream configuration, works out the wanted value and writes it back only
// if it differs. Devices below version 2.0 are skipped, and if the configuration cannot be read
// nothing is written.
void DeviceModuleGEV::ConfigureGEVStreamChannelsConfigurationRegister()
{
    if (!IsGEVVersionAtLeast(2, 0))
        return;
    const char* const function = "ConfigureGEVStreamChannelsConfigurationRegister";
    const std::string id = GetDeviceID();
    const std::string adapter = GetParentInterfaceIPAddress();
    uint32_t configuration = 0;
    uint16_t status = 0;
    if (!ReadRegisterChecked(kGVSPConfiguration, &configuration, &status) || status != 0) {
        GetLogWriter()->writeError("%s: Failed to read GEV stream channel configuration register from device "
                                   "%s(status: %s).\n",
                                   function, id.c_str(), statusText(status).c_str());
        return;
    }
    uint32_t capability = 0;
    // An unreadable capability counts as no capability, so the TCP step below is skipped while the
    // block ID choice still goes ahead.
    if (!ReadRegisterChecked(kGVSPCapability, &capability, &status) || status != 0)
        capability = 0;
    // Starts from the current value so that bits not handled here survive the write.
    uint32_t wanted = configuration;
    // From 2.1 on extended IDs are switched on. A 2.0 device is switched to legacy IDs if it can
    // do so; if it cannot and extended IDs are on, they stay on and this is logged.
    if (IsGEVVersionAtLeast(2, 1)) {
        wanted |= kGVSPConfigurationExtendedIds;
    } else if ((m_gvspCapability & kGVSPCapabilityLegacyBlockIds) != 0) {
        wanted &= ~kGVSPConfigurationExtendedIds;
    } else if ((configuration & kGVSPConfigurationExtendedIds) != 0) {
        GetLogWriter()->writeInformation(
            "%s: Would like to switch to legacy 16-bit block ID, but this is not supported "
            "by device %s at adapter %s.\n",
            function, id.c_str(), adapter.c_str());
    }
    if ((capability & kGVSPCapabilityTCP) != 0 &&
        (configuration & kGVSPConfigurationTCPMask) != kGVSPConfigurationTCPOnly)
        wanted |= kGVSPCapabilityTCP;
    if (wanted == configuration)
        return;
    const bool acknowledged = WriteRegisterChecked(kGVSPConfiguration, wanted, &status);
    if (!acknowledged)
        GetLogWriter()->writeError("%s: Failed to write to GEV stream channel configuration register of device %s at "
                                   "adapter %s.\n",
                                   function, id.c_str(), adapter.c_str());
    else if (status != 0)
        GetLogWriter()->writeError("%s: Failed to write to GEV stream channel configuration register of device "
                                   "%s(status: %s) at adapter %s.\n",
                                   function, id.c_str(), statusText(status).c_str(), adapter.c_str());
}

// Tells whether bit 0 of the RSS capability register is set, and keeps the full register value in
// m_rssCapability for CreateStream. No register is read for a MAC address outside the maker's
// range.
bool DeviceModuleGEV::HasCustomRSSRegisters(uint64_t mac)
{
    // Cleared first so that every early or failed return leaves 0 and not the value of an earlier
    // call.
    m_rssCapability = 0;
    const uint64_t block = zv::getVendorOUI(1);
    if (!zv::isVendorMACAddress(mac) || mac < block + kRSSFirstMACInBlock || mac > block + kRSSLastMACInBlock)
        return false;
    uint32_t value = 0;
    uint16_t status = 0;
    const bool acknowledged = ReadRegisterChecked(kRSSCapabilityRegister, &value, &status);
    if (acknowledged && status == 0) {
        m_rssCapability = value;
        return (value & 0x1) != 0;
    }
    // A device in the range may simply lack the register; that is an expected answer and is not
    // logged.
    if (acknowledged && status == kStatusNotImplemented)
        return false;
    if (acknowledged)
        GetLogWriter()->writeError("%s: Failed to read RSS capability register from device %s(status: %s). This "
                                   "device might not support RSS configuration.\n",
                                   "HasCustomRSSRegisters", GetDeviceID().c_str(), statusText(status).c_str());
    else
        GetLogWriter()->writeError("%s: Failed to read RSS capability register from device %s.\n",
                                   "HasCustomRSSRegisters", GetDeviceID().c_str());
    return false;
}

// Settles the RSS interface version and the configuration address. A version that is unreadable or
// 0 is taken as 1, so the method has no failure result and the address is set in each case.
void DeviceModuleGEV::ReadCustomRSSRegisters()
{
    const char* const function = "ReadCustomRSSRegisters";
    const std::string id = GetDeviceID();
    m_rssInterfaceVersion = 0;
    m_rssConfigurationAddress = 0;
    uint32_t version = 0;
    uint16_t status = 0;
    const bool acknowledged = ReadRegisterChecked(kRSSInterfaceVersionRegister, &version, &status);
    if (!acknowledged || status != 0) {
        if (!acknowledged)
            GetLogWriter()->writeError("%s: Failed to read RSS interface version register from device %s. Will assume "
                                       "version 1 instead!\n",
                                       function, id.c_str());
        else
            GetLogWriter()->writeError("%s: Failed to read RSS interface version register from device %s(status: %s). "
                                       "Will assume version 1 instead!\n",
                                       function, id.c_str(), statusText(status).c_str());
        version = 1;
    } else if (version == 0) {
        GetLogWriter()->writeWarning("%s: Unsupported RSS interface version detected: %u on device %s! Will use "
                                     "version 1 instead!\n",
                                     function, version, id.c_str());
        version = 1;
    } else if (version >= 2) {
        // The port count register is consulted from version 2 on. If it fails, only the count
        // falls back, to 15; the reported version is kept, so a version 3 device stays at 3.
        uint32_t ports = 0;
        const bool answered = ReadRegisterChecked(kRSSMaxPortsRegister, &ports, &status);
        if (answered && status == 0) {
            m_rssMaxPorts = ports;
        } else {
            if (!answered)
                GetLogWriter()->writeError("%s: Failed to read RSS max. ports register from device %s. Will assume "
                                           "interface version 1 value even if interface version %u has been "
                                           "reported!\n",
                                           function, id.c_str(), version);
            else
                GetLogWriter()->writeError("%s: Failed to read RSS max. ports register from device %s(status: %s). "
                                           "Will assume interface version 1 value even if interface version %u has "
                                           "been reported!\n",
                                           function, id.c_str(), statusText(status).c_str(), version);
            m_rssMaxPorts = kRSSDefaultMaxPorts;
        }
    }
    // Stored only now, after the fallbacks, so the member holds at least 1 once the method
    // returns.
    m_rssInterfaceVersion = version;
    m_rssConfigurationAddress = kRSSConfigurationAddress;
}
