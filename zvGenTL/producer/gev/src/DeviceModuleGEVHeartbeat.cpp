// The heartbeat thread of the GigE Vision device module, the GVCP configuration register it depends on and the
// reconnection of the control channel to a device that came back.
#include "gev/DeviceModuleGEV.h"

#include "gev/InterfaceModuleGEV.h"

#include "gevStatusText.h"
#include "praxen/DeviceAccessLock.h"
#include "praxen/DevicePort.h"

#include "base/textHelpers.h"
#include "gentlcommon/genTLTexts.h"
#include "gentlcommon/gigEVisionProtocol.h"
#include "osAbstraction/CMutex.h"

#include <algorithm>
#include <cstring>

namespace {

using zv::statusText;

using namespace gevBootstrap;

constexpr uint32_t kLoopback = 0x7F000001;
constexpr uint16_t kStatusInvalidAddress = 0x8003;
constexpr uint16_t kStatusAccessDenied = 0x8006;
// The capability bits say what the device offers, the configuration bits switch it on, and the two
// do not always share a position: pending acknowledge is 0x20 as a capability but 0x2 in the
// configuration register, while odd request IDs are 0x800 in both. A capability mask can therefore
// not be copied into the register; each bit is translated on its own.
constexpr uint32_t kCapabilityPendingAcknowledge = 0x00000020;
constexpr uint32_t kCapabilityOddRequestIDs = 0x00000800;
constexpr uint32_t kCapabilityExtendedStatusCodes20 = 0x00040000;
constexpr uint32_t kCapabilityExtendedStatusCodes11 = 0x00400000;
constexpr uint32_t kConfigurationHeartbeatDisable = 0x00000001;
constexpr uint32_t kConfigurationPendingAcknowledge = 0x00000002;
constexpr uint32_t kConfigurationExtendedStatusCodes11 = 0x00000004;
constexpr uint32_t kConfigurationOddRequestIDs = 0x00000800;
constexpr uint32_t kConfigurationExtendedStatusCodes20 = 0x00040000;
constexpr int32_t kClientDefaultRequestIDs = -1;
constexpr int32_t kOddRequestIDs = 1;
constexpr uint32_t kPendingTimeoutMarginMs = 50;
constexpr uint32_t kDefaultHeartbeatTimeoutMs = 3000;
constexpr uint32_t kSmallestHeartbeatTimeoutMs = 50;
// Upper limit of one wait in the heartbeat loop. A long heartbeat timeout is covered by several
// short waits that are added up in m_idleTimeMs.
constexpr uint32_t kLongestHeartbeatWaitMs = 200;
constexpr uint32_t kHeartbeatStackBytes = 0x20000;
constexpr uint32_t kHeartbeatPriorityLevel = 6;
// The comparison of two discovery answers skips the first 8 bytes, the GVCP acknowledge header,
// because its ID belongs to one request and would make equal devices look different.
constexpr size_t kDiscoveryPayloadOffset = 8;
constexpr size_t kDiscoveryPayloadBytes = 248;

std::string accessName(uint32_t mode)
{
    return zv::DeviceAccessFlagsToString(static_cast<int32_t>(mode));
}

// Compares raw bytes, so both answers must be held in the same byte order. The port an answer came
// from is not part of these bytes and has to be compared separately.
bool hasSamePayload(const zv::GigEVision::GVCPDiscoveryAck& a, const zv::GigEVision::GVCPDiscoveryAck& b)
{
    return std::memcmp(reinterpret_cast<const uint8_t*>(&a) + kDiscoveryPayloadOffset,
                       reinterpret_cast<const uint8_t*>(&b) + kDiscoveryPayloadOffset, kDiscoveryPayloadBytes) == 0;
}

} // namespace

// Splits the heartbeat timeout into an idle threshold, after which the device is read, and the
// length of one wait. A timeout of 3000 ms with granularity 3 gives a threshold of 1000 and waits
// of 200, so five waits pass before a read. With 750 and 3 the threshold is 250 and the read
// follows after two waits, at 400. A granularity of 0, or one above the timeout, gives threshold 0
// with waits of 1 ms, which means a read in each pass.
HeartbeatPeriod ComputeHeartbeatPeriod(uint32_t timeoutMs, uint32_t granularity)
{
    const uint32_t threshold = granularity == 0 ? 0 : timeoutMs / granularity;
    return HeartbeatPeriod{threshold, std::clamp<uint32_t>(threshold, 1, kLongestHeartbeatWaitMs)};
}

// Switches on the GVCP options that both the GigE Vision version and the capability bits allow,
// then adapts the acknowledge timeout and the request ID mode of the client. The result tells
// whether the device expects a heartbeat. It is false only if the register was read and its
// disable bit is set; the early exits report true, so a device that could not be asked counts as
// one that needs the heartbeat.
bool DeviceModuleGEV::ConfigureGEVControlChannelConfigurationRegister()
{
    static constexpr const char* kFunction = "ConfigureGEVControlChannelConfigurationRegister";
    if (!IsGEVVersionAtLeast(1, 1)) {
        m_pClient->requestIDMode_ = kClientDefaultRequestIDs;
        return true;
    }
    uint32_t bits = 0;
    if ((m_gvcpCapability & kCapabilityPendingAcknowledge) != 0)
        bits |= kConfigurationPendingAcknowledge;
    if (IsGEVVersionAtLeast(2, 0) && (m_gvcpCapability & kCapabilityExtendedStatusCodes20) != 0)
        bits |= kConfigurationExtendedStatusCodes20;
    // Decided once, because the register bit and the request ID mode of the client have to follow
    // the same decision.
    const bool odd = IsGEVVersionAtLeast(2, 2) && (m_gvcpCapability & kCapabilityOddRequestIDs) != 0;
    if (odd)
        bits |= kConfigurationOddRequestIDs;
    const int32_t policy = odd ? kOddRequestIDs : kClientDefaultRequestIDs;
    // Needs no version test of its own, since devices below 1.1 have left at the top.
    if ((m_gvcpCapability & kCapabilityExtendedStatusCodes11) != 0)
        bits |= kConfigurationExtendedStatusCodes11;
    // With nothing to switch on, the register is not even read, so the heartbeat disable bit plays
    // no part in this result.
    if (bits == 0) {
        m_pClient->requestIDMode_ = policy;
        return true;
    }
    const std::string id = GetDeviceID();
    const std::string adapter = GetParentInterfaceIPAddress();
    uint32_t configuration = 0;
    uint16_t status = 0;
    bool acknowledged = ReadRegisterChecked(kGVCPConfiguration, &configuration, &status);
    // An invalid address status means that the device does not implement the register, which is
    // logged as information. A missing acknowledge or another status is logged as an error.
    // Neither stops the caller from going on.
    if (!acknowledged || status != 0) {
        if (acknowledged && status == kStatusInvalidAddress)
            GetLogWriter()->writeInformation("%s: GVCP configuration register not supported by device %s at adapter "
                                             "%s.\n",
                                             kFunction, id.c_str(), adapter.c_str());
        else
            GetLogWriter()->writeError("%s: Failed to read GVCP configuration register from device %s(status: %s) at "
                                       "adapter %s.\n",
                                       kFunction, id.c_str(),
                                       acknowledged ? statusText(status).c_str() : "no acknowledge", adapter.c_str());
        m_pClient->requestIDMode_ = policy;
        return true;
    }
    // Taken from the value read before the write. That stays correct because the write below only
    // adds bits and never touches the disable bit.
    const bool heartbeat = (configuration & kConfigurationHeartbeatDisable) == 0;
    // Bits already set in the device are kept, and the write is left out if it would change
    // nothing. With 0x2 in the register and 0x6 wanted, 0x6 is written; with 0x7 in the register
    // there is no write.
    if ((configuration | bits) != configuration) {
        acknowledged = WriteRegisterChecked(kGVCPConfiguration, configuration | bits, &status);
        if (!acknowledged)
            GetLogWriter()->writeError("%s: Failed to set up GVCP configuration register for device %s at adapter "
                                       "%s.\n",
                                       kFunction, id.c_str(), adapter.c_str());
        else if (status != 0)
            GetLogWriter()->writeError("%s: Failed to set up GVCP configuration register for device %s(status: %s) at "
                                       "adapter %s.\n",
                                       kFunction, id.c_str(), statusText(status).c_str(), adapter.c_str());
    }
    // A device that may answer with a pending acknowledge can take up to its pending timeout for
    // the real answer, so the client has to wait at least that long plus a margin.
    if ((m_gvcpCapability & kCapabilityPendingAcknowledge) != 0) {
        uint32_t pending = 0;
        acknowledged = ReadRegisterChecked(kPendingTimeout, &pending, &status);
        if (!acknowledged) {
            GetLogWriter()->writeError("%s: Failed to read Pending Timeout register from device %s at adapter %s.\n",
                                       kFunction, id.c_str(), adapter.c_str());
        } else if (status == kStatusInvalidAddress) {
            GetLogWriter()->writeInformation("%s: Pending Timeout register not supported by device %s at adapter "
                                             "%s.\n",
                                             kFunction, id.c_str(), adapter.c_str());
        } else if (status != 0) {
            GetLogWriter()->writeError("%s: Failed to read Pending Timeout register from device %s(status: %s) at "
                                       "adapter %s.\n",
                                       kFunction, id.c_str(), statusText(status).c_str(), adapter.c_str());
        } else {
            // Saturated: a register near 2^32 must not wrap to a short timeout.
            const uint32_t timeout =
                pending > UINT32_MAX - kPendingTimeoutMarginMs ? UINT32_MAX : pending + kPendingTimeoutMarginMs;
            // The timeout is only ever raised here. A pending timeout of 300 gives 350, which
            // replaces a client timeout of 200 but leaves one of 500 alone.
            if (timeout > m_pClient->ackTimeout_ms_)
                SetLinkCommandTimeout(timeout);
        }
    }
    // Changed last, so that the register traffic above still runs under the previous request ID
    // mode.
    m_pClient->requestIDMode_ = policy;
    return heartbeat;
}

// Starts or stops the heartbeat thread; asking for the state it already has does no harm. The lock
// is held over the complete start or stop, so two callers cannot interleave. The stop calls end()
// on the thread, so the heartbeat thread itself should not come through here.
void DeviceModuleGEV::SetHeartbeatThreadRunning(bool run)
{
    std::scoped_lock lock(m_heartbeatControlLock);
    if (!run) {
        if (m_heartbeatThread.isRunning()) {
            m_heartbeatThread.requestStop();
            // Must follow requestStop(). The event ends the wait early, and the thread then tests
            // isRunning(). In the opposite order it could wake up, still see itself running, take
            // the event for a changed timeout and go back to waiting.
            m_heartbeatEvent.set();
            m_heartbeatThread.end();
        }
        return;
    }
    if (m_heartbeatThread.isRunning())
        return;
    m_heartbeatThread.end();
    // Read before the thread starts, so that the open that starts it has done all of its traffic when it returns.
    UpdateHeartbeatTimeout();
    // A result other than 0 alone is not treated as a failure; the thread must also not be
    // running. The priority is set only once the start is accepted.
    if (m_heartbeatThread.begin(&DeviceModuleGEV::HeartbeatThreadEntry, kHeartbeatStackBytes, this,
                                GetInfoString(DEVICE_INFO_SERIAL_NUMBER), "P_HB") != 0 &&
        !m_heartbeatThread.isRunning()) {
        GetLogWriter()->writeError("%s: Failed to start the heartbeat thread of device %s.\n",
                                   "SetHeartbeatThreadRunning", GetDeviceID().c_str());
        return;
    }
    m_heartbeatThread.setPriority(kHeartbeatPriorityLevel);
}

// Asks the thread without taking the control lock, so the answer can be outdated as soon as
// another thread starts or stops the heartbeat.
bool DeviceModuleGEV::IsHeartbeatThreadRunning() const
{
    return m_heartbeatThread.isRunning();
}

// Brings the thread in line with the heartbeat disable bit of the device. Below version 1.1, and
// on a device without the configuration register, the thread is left as it is, running or not.
void DeviceModuleGEV::RefreshHeartbeatThreadState()
{
    if (!IsGEVVersionAtLeast(1, 1))
        return;
    uint32_t configuration = 0;
    uint16_t status = 0;
    const bool acknowledged = ReadRegisterChecked(kGVCPConfiguration, &configuration, &status);
    if (acknowledged && status == 0) {
        SetHeartbeatThreadRunning((configuration & kConfigurationHeartbeatDisable) == 0);
        return;
    }
    if (acknowledged && status == kStatusInvalidAddress) {
        GetLogWriter()->writeInformation("%s: GVCP configuration register not supported by device %s at adapter %s.\n",
                                         "RefreshHeartbeatThreadState", GetDeviceID().c_str(),
                                         GetParentInterfaceIPAddress().c_str());
        return;
    }
    GetLogWriter()->writeError("%s: Failed to read GVCP configuration register from device %s(status: %s) at adapter "
                               "%s. Will start heartbeat thread anyway!\n",
                               "RefreshHeartbeatThreadState", GetDeviceID().c_str(),
                               acknowledged ? statusText(status).c_str() : "no acknowledge",
                               GetParentInterfaceIPAddress().c_str());
    // The unknown case is decided in favour of the heartbeat. A superfluous thread costs a few
    // register reads, whereas a missing one would let a device that expects a heartbeat time out
    // and close the control channel.
    SetHeartbeatThreadRunning(true);
}

// Reads the timeout the device applies and restarts the idle count. It runs before the thread
// starts and later on the thread itself, when the event reports a change. It does not recompute
// the wait lengths, so the loop has to do that after calling it.
void DeviceModuleGEV::UpdateHeartbeatTimeout()
{
    uint32_t timeout = 0;
    uint16_t status = 0;
    const bool acknowledged = ReadRegisterChecked(kHeartbeatTimeout, &timeout, &status);
    if (acknowledged && status == 0) {
        // The floor keeps tiny register values from driving the loop: a register value of 20 is
        // used as 50, and so is 0.
        m_heartbeatTimeoutMs = std::max(timeout, kSmallestHeartbeatTimeoutMs);
    } else {
        if (acknowledged)
            GetLogWriter()->writeError("%s: Failed to read heartbeat register from device %s(status %s). Assuming "
                                       "default value.\n",
                                       "UpdateHeartbeatTimeout", GetDeviceID().c_str(), statusText(status).c_str());
        else
            GetLogWriter()->writeError("%s: Failed to read heartbeat register from device %s(No answer from device). "
                                       "Assuming default value.\n",
                                       "UpdateHeartbeatTimeout", GetDeviceID().c_str());
        m_heartbeatTimeoutMs = kDefaultHeartbeatTimeoutMs;
    }
    m_idleTimeMs = 0;
}

// The pointer is the module passed to begin(), so the module has to stay alive until the thread
// has been stopped.
void* DeviceModuleGEV::HeartbeatThreadEntry(void* pDevice)
{
    static_cast<DeviceModuleGEV*>(pDevice)->HeartbeatThread();
    return nullptr;
}

// Translates the control channel privilege register into a GenTL access mode. The register read
// also serves as the sign of life that keeps the control channel open. Failures become modes too:
// no acknowledge gives UNKNOWN, an access denied status gives NONE, and any other status gives
// UNKNOWN. Both are below READONLY, which makes the loop look for the device again.
uint32_t DeviceModuleGEV::ReadAccessModeForHeartbeat(uint32_t observed)
{
    uint32_t ccp = 0;
    uint16_t status = 0;
    if (!ReadRegisterChecked(kCCP, &ccp, &status)) {
        GetLogWriter()->writeError("%s: Failed to read from device %s. Device access might be lost.\n",
                                   "HeartbeatThread", GetDeviceID().c_str());
        return DEVICE_ACCESS_UNKNOWN;
    }
    if (status != 0) {
        GetLogWriter()->writeError("%s: Failed to read CCP register from device %s(status: %s). Device access might "
                                   "be lost.\n",
                                   "HeartbeatThread", GetDeviceID().c_str(), statusText(status).c_str());
        return status == kStatusAccessDenied ? DEVICE_ACCESS_NONE : DEVICE_ACCESS_UNKNOWN;
    }
    // Only the lowest three bits count. 0 means that nobody holds control, so reading is what
    // remains. 6 is control (2) combined with the switchover bit (4) and therefore the same mode
    // as 2.
    switch (ccp & 0x7) {
    case 0:
        return DEVICE_ACCESS_READONLY;
    case 1:
        return DEVICE_ACCESS_EXCLUSIVE;
    case 2:
    case 6:
        return DEVICE_ACCESS_CONTROL;
    default:
        GetLogWriter()->writeError("%s: Invalid/Unsupported CCP value(0x%08x) returned from device %s\n",
                                   "HeartbeatThread", ccp, GetDeviceID().c_str());
        // An undefined combination such as 3 or 5 keeps the last observed mode, so that it is not
        // reported as a change of access by itself.
        return observed;
    }
}

// Reacts to a mode that differs from the previous one. It relies on the numeric order of the GenTL
// access modes: UNKNOWN, NONE, READONLY, CONTROL, EXCLUSIVE. A higher value is a gain and concerns
// just the access lock; a lower one is a loss, which is reported to the application as an error
// event.
void DeviceModuleGEV::OnHeartbeatAccessChange(uint32_t before, uint32_t observed)
{
    if (observed > before) {
        // A step from UNKNOWN to NONE is a gain by number but gives no access, so the access lock
        // is not involved.
        if (observed >= DEVICE_ACCESS_READONLY)
            m_pAccessLock->Diridor(observed);
        return;
    }
    const std::string id = GetDeviceID();
    const std::string text =
        zv::sprintf("Granted access to device %s did change to %s.", id.c_str(), accessName(observed).c_str());
    std::scoped_lock lock(m_reconnectLock);
    // The open streams read their channel registers again before their next start.
    m_streamDataEpoch.fetch_add(1);
    // Without a registered handler the event would reach nobody, so it is kept for later delivery.
    // The first one stays: if access falls from CONTROL to READONLY and then to UNKNOWN, the text
    // that waits is the one about READONLY.
    if (HasErrorHandler()) {
        PostErrorEvent(GC_ERR_ACCESS_DENIED, text);
    } else if (!m_pendingInitialError) {
        GetLogWriter()->writeInformation("%s: %s: Creating 'InitialErrorEvent'.\n", "HeartbeatThread", id.c_str());
        m_pendingInitialError.emplace(GC_ERR_ACCESS_DENIED, text);
    }
    // The access lock is reduced to the remaining mode only while another process holds the in-use
    // mutex; otherwise it stays as it was.
    if (zv::CMutex::isLockedByOtherProcess(m_pAccessLock->GetInUseName().c_str()))
        m_pAccessLock->ReleaseAbove(observed);
}

// Called at the end of each heartbeat check, so a handler registered after the loss gets the
// stored event with the next check. The reset after posting makes sure it is delivered once.
void DeviceModuleGEV::DeliverPendingInitialErrorEvent()
{
    std::scoped_lock lock(m_reconnectLock);
    if (!m_pendingInitialError || !HasErrorHandler())
        return;
    GetLogWriter()->writeInformation("%s: %s: Delivering 'InitialErrorEvent'.\n", "HeartbeatThread",
                                     GetDeviceID().c_str());
    PostErrorEvent(m_pendingInitialError->first, m_pendingInitialError->second);
    m_pendingInitialError.reset();
}

// Sends a discovery through the parent interface and hands the first answer that belongs to this
// device to the reconnection. Without a GigE Vision parent interface, or without a matching
// answer, nothing changes and the next heartbeat check tries again. The reconnect lock is not held
// during the discovery; the reconnection takes it itself.
void DeviceModuleGEV::RediscoverAfterLoss()
{
    auto* pParent = dynamic_cast<InterfaceModuleGEV*>(GetParentInterface());
    if (pParent == nullptr)
        return;
    InterfaceModuleGEV::DiscoveryResults results;
    std::vector<std::string> addresses;
    std::vector<std::string> masks;
    pParent->DiscoverDevices(results, m_heartbeatDiscoveryTimeoutMs, addresses, masks);
    // The addresses run parallel to the results: entry i names the adapter for answer i. The loop
    // stops at the shorter list, so an answer without an adapter address is not used.
    for (size_t i = 0; i < results.size() && i < addresses.size(); ++i) {
        if (!IsAnswerOf(results[i]))
            continue;
        ReconnectControlChannelSocketIfNecessary(results[i], addresses[i], results[i].port);
        return;
    }
}

// Adds up waiting time until the threshold is reached, reads the access mode, handles a change and
// starts again. The event has two meanings, told apart by isRunning(): stop, or read the timeout
// again.
void DeviceModuleGEV::HeartbeatThread()
{
    uint32_t observed = GetAccessMode();
    // The granularity is read whenever the period is computed, so a change of that register takes
    // effect after the next event or rediscovery, not in the middle of a count.
    const auto period = [this] {
        const uint32_t granularity = WithRegisters([](const RegisterBlock& registers) {
            return registers.Read32(gevDeviceRegisters::kLinkCommandTimeoutCheckGranularity);
        });
        return ComputeHeartbeatPeriod(m_heartbeatTimeoutMs, granularity);
    };
    HeartbeatPeriod current = period();
    while (m_heartbeatThread.isRunning()) {
        if (current.thresholdMs <= m_idleTimeMs) {
            observed = ReadAccessModeForHeartbeat(observed);
            // The comparison uses the mode of the module and not the last observation, so a mode
            // set elsewhere in the meantime is taken into account.
            const uint32_t before = GetAccessMode();
            if (observed != before) {
                GetLogWriter()->writeWarning("%s: Access status of device %s did change. Was: %s, Became: %s\n",
                                             "HeartbeatThread", GetDeviceID().c_str(), accessName(before).c_str(),
                                             accessName(observed).c_str());
                // Set before the change is handled, so that code reacting to the error event
                // already sees the new mode.
                SetAccessMode(observed);
                OnHeartbeatAccessChange(before, observed);
            }
            // Tested in each check and not just on a change, so the search for a lost device is
            // repeated until it answers. The second test of isRunning() avoids starting a
            // discovery, which can take its full timeout, when a stop is already requested.
            if (observed < DEVICE_ACCESS_READONLY && m_heartbeatThread.isRunning()) {
                RediscoverAfterLoss();
                current = period();
            }
            DeliverPendingInitialErrorEvent();
            m_idleTimeMs = 0;
        }
        if (m_heartbeatEvent.waitFor(current.intervalMs) == zv::kWaitSignalled) {
            if (!m_heartbeatThread.isRunning())
                break;
            UpdateHeartbeatTimeout();
            current = period();
            m_idleTimeMs = 0;
        } else {
            // Counts the nominal wait. With waits of 200 and a threshold of 1000, the fifth
            // timeout brings the sum to 1000 and the next pass reads the device.
            m_idleTimeMs += current.intervalMs;
        }
    }
    // An event nobody collected ends with the thread, so a later start does not report a loss from
    // before.
    std::scoped_lock lock(m_reconnectLock);
    m_pendingInitialError.reset();
}

// Moves the control channel to where the device answers now and refreshes what was learned from
// the old answer. The order matters: the old address and port are compared first, then the
// discovery data is replaced, and only then are the lost state and the device registers dealt
// with. The reconnect lock keeps this apart from the handling of access changes.
void DeviceModuleGEV::ReconnectControlChannelSocketIfNecessary(const zv::GigEVision::GVCPDiscoveryACKData& answer,
                                                               const std::string& adapterAddress, uint16_t port)
{
    static constexpr const char* kFunction = "ReconnectControlChannelSocketIfNecessary";
    std::scoped_lock lock(m_reconnectLock);
    const std::string id = GetDeviceID();
    if (!IsAnswerOf(answer)) {
        // Another camera of the same MAC: following it would hand this device's control channel to that camera.
        GetLogWriter()->writeError(
            "%s: The answer of device %s(%s) at %s is not the one of device %s. Not reconnected.\n", kFunction,
            std::string(answer.ack.serialNumber, strnlen(answer.ack.serialNumber, sizeof(answer.ack.serialNumber)))
                .c_str(),
            zv::macToString(answer.ack.macAddressHigh, answer.ack.macAddressLow).c_str(),
            GEVAddressText(answer.ack.currentIP).c_str(), id.c_str());
        return;
    }
    // Taken before the discovery data is replaced below; the comparisons and the log texts need
    // the old values.
    const uint32_t oldAddress = GetCurrentIP();
    const uint16_t oldPort = GetGVCPPort();
    const auto outcome = [](int result) { return result == 0 ? "" : "NOT "; };
    const auto reconnectSameAddress = [&] {
        return m_pClient->Reconnect(GEVAddressText(oldAddress), GetLocalControlAddress(), port);
    };
    const uint32_t newAddress = answer.ack.currentIP;
    // The same address seen through another adapter also needs a new connection, because the local
    // end of the channel changes. Loopback is exempt from the adapter comparison and uses loopback
    // as its local end as well.
    if (newAddress != oldAddress || (newAddress != kLoopback && adapterAddress != GetParentInterfaceIPAddress())) {
        const std::string newText = GEVAddressText(newAddress);
        const int result =
            m_pClient->Reconnect(newText, newAddress == kLoopback ? GEVAddressText(kLoopback) : adapterAddress, port);
        GetLogWriter()->writeInformation("%s: Device %s did change its IP address from %s to %s. Reconnected to "
                                         "control channel %ssuccessfully.\n",
                                         kFunction, id.c_str(), GEVAddressText(oldAddress).c_str(), newText.c_str(),
                                         outcome(result));
    } else if (port != oldPort) {
        // Reached only with an unchanged address and adapter. In the branch above, the new port
        // has already been passed along with the address.
        const int result = reconnectSameAddress();
        GetLogWriter()->writeInformation("%s: Device %s did change its GVCP port from %u to %u. Reconnected to "
                                         "control channel %ssuccessfully.\n",
                                         kFunction, id.c_str(), static_cast<unsigned>(oldPort),
                                         static_cast<unsigned>(port), outcome(result));
    }
    // The port is compared on its own because the payload does not contain it. It is also stored
    // separately, so the port handed in wins over the one in the answer.
    if (!hasSamePayload(answer.ack, m_discoveryData.ack) || port != oldPort) {
        m_discoveryData = answer;
        m_discoveryData.port = port;
        UpdateDeviceInfoRegisters();
    }
    if (GetRemotePort() != nullptr)
        GetRemotePort()->ClearURLInfoCache();
    if (IsLost()) {
        // An open access status means the channel has already been reconnected, so a second
        // reconnect is left out.
        const int32_t status = GetCurrentAccessStatus();
        if (status != DEVICE_ACCESS_STATUS_OPEN_READWRITE && status != DEVICE_ACCESS_STATUS_OPEN_READONLY) {
            const int result = m_pClient->Reconnect(GEVAddressText(GetCurrentIP()), GetLocalControlAddress(), port);
            GetLogWriter()->writeInformation("%s: Device %s was gone and is back now. Reconnected to control channel "
                                             "%ssuccessfully.\n",
                                             kFunction, id.c_str(), outcome(result));
        } else {
            GetLogWriter()->writeInformation("%s: Device %s was gone and is back now. Reconnecting however has "
                                             "already happened so we are done here!\n",
                                             kFunction, id.c_str());
        }
        SetLost(false);
    }
    ReadStreamChannelCount();
    // A device that restarted has lost its register settings, so they are written again, which
    // needs write access. The heartbeat result is not used: this code can run on the heartbeat
    // thread, which goes on unchanged.
    if (GetRemotePort() != nullptr && GetRemotePort()->HasWriteAccess()) {
        ConfigureGEVControlChannelConfigurationRegister();
        ConfigureGEVStreamChannelsConfigurationRegister();
    }
}
