/*
 * Represents one GigE Vision device known from its discovery answer: it mirrors the answer into
 * the module's registers and talks to the device through a GVCP client. The constructor connects
 * that client and reads the bootstrap registers; the capability word comes first, because its bits
 * decide which further registers are read and how. Open takes the control privilege through the
 * CCP register, then sets up the message channel, the access lock between processes and the
 * heartbeat; Close gives them back. Device registers travel in network order and are kept in host
 * order here. A successful checked access also restarts the idle time.
 */
#include "gev/DeviceModuleGEV.h"

#include "gev/InterfaceModuleGEV.h"

#include "gevStatusText.h"
#include "praxen/DeviceAccessLock.h"
#include "praxen/DevicePort.h"
#include "praxen/SystemModule.h"
#include "praxen/eventHandles.h"
#include "praxen/userBufferHelpers.h"

#include "base/Exceptions.h"
#include "base/deviceNetworkHelpers.h"
#include "base/textHelpers.h"
#include "gentlcommon/GenTLExtensions.h"
#include "gentlcommon/genTLHelpers.h"
#include "gentlcommon/genTLTexts.h"
#include "gentlcommon/gigEVisionProtocol.h"
#include "osAbstraction/CMutex.h"
#include "osAbstraction/Socket.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

using zv::statusText;

using namespace gevBootstrap;
using namespace gevDeviceRegisters;

constexpr uint32_t kTLTypeGEV = 2;
constexpr uint32_t kLoopback = 0x7F000001;
constexpr uint32_t kDefaultRetryCount = 3;
constexpr uint32_t kDefaultCheckGranularity = 3;
// The register holds microseconds as a float while the client counts whole milliseconds, so this
// value stands for 200 ms.
constexpr float kDefaultLinkCommandTimeoutUs = 200000.0F;
// Bytes per second of one Mbit/s.
constexpr uint64_t kBytesPerSecondPerMbit = 125000;
// Implemented bits of the module's registers: the four link settings; both endianness entries; serial number,
// user ID, version, manufacturer info, MAC, IP, subnet, gateway, CCSP, both parent-interface registers and the
// two GigE Vision version registers.
constexpr uint32_t kImplementedLinkSettings = 0x0F;
constexpr uint32_t kImplementedEndianness = 0x03;
// Bits 0 to 14 without bits 2 and 4: thirteen bits, as many as the registers listed above. A
// register added to the module needs its bit here too.
constexpr uint32_t kImplementedDeviceData = 0x7FEB;
constexpr uint32_t kDeviceModeBigEndian = 0x80000000;
constexpr uint32_t kCCPExclusive = 0x1;
constexpr uint32_t kCCPControl = 0x2;
constexpr uint32_t kCCPSwitchoverEnable = 0x4;
// Exclusive, control and switchover enable together (1 + 2 + 4). The mask leaves out the
// switchover key, which Open puts into the upper 16 bits of the same register.
constexpr uint32_t kCCPPrivilegeBits = 0x7;
// Kept apart from other failures: it becomes GC_ERR_ACCESS_DENIED, whereas another non-zero status
// becomes GC_ERR_ERROR.
constexpr uint16_t kStatusAccessDenied = 0x8006;

// The text of a fixed discovery field, which a device need not end with a NUL.
std::string fieldText(const char* pField, size_t size)
{
    return std::string(pField, strnlen(pField, size));
}

// Takes the bound from the array type, so it follows the record if a field's size changes. A field
// filled to its last byte is returned whole, without reading into the next one.
template <size_t N> std::string fieldText(const char (&field)[N])
{
    return fieldText(field, N);
}

uint32_t hostOrderOf(const std::string& text)
{
    return zv::networkToHostLong(zv::stringToIPv4(text));
}

// The family code is derived from model, manufacturer text and MAC. A code without a case, such as
// 0x10004 or 0x10008, falls to the general name, so a device of an unlisted family still gets a
// writer.
std::string logWriterBaseName(const zv::GigEVision::GVCPDiscoveryACKData& answer, uint64_t mac)
{
    switch (zv::getDeviceFamilyFromModelAndMAC(fieldText(answer.ack.modelName),
                                               fieldText(answer.ack.manufacturerSpecificInformation), mac)) {
    case 0x10002:
    case 0x10003:
    case 0x10005:
    case 0x10006:
    case 0x10007:
    case 0x1000A:
    case 0x1000B:
    case 0x1000C:
    case 0x1000D:
        return "zvPelkan";
    case 0x10009:
        return "zvQuorin";
    default:
        return "GigEVisionDevice";
    }
}

} // namespace

// Works on the record alone, so it can describe a device for which no module exists yet. The
// constructor and UpdateDeviceInfoRegisters both use it, which keeps their texts alike.
DiscoveryRecordTexts DescribeDiscoveryRecord(const zv::GigEVision::GVCPDiscoveryACKData& record)
{
    const auto& ack = record.ack;
    DiscoveryRecordTexts texts;
    texts.serialNumber = fieldText(ack.serialNumber);
    texts.modelName = fieldText(ack.modelName);
    texts.manufacturerName = fieldText(ack.manufacturerName);
    texts.deviceVersion = fieldText(ack.deviceVersion);
    texts.manufacturerSpecificInformation = fieldText(ack.manufacturerSpecificInformation);
    texts.userDefinedName = fieldText(ack.userDefinedName);
    texts.macText = zv::macToString(ack.macAddressHigh, ack.macAddressLow);
    // Serial number S1 and model M give S1_M followed by the MAC text in parentheses. The
    // user-defined name and the IP address stay out, as both can change. The access lock's name is
    // built from this ID, so processes have to form it in the same way to meet at the same lock.
    texts.deviceID = texts.serialNumber + "_" + texts.modelName + "(" + texts.macText + ")";
    texts.logWriterBaseName = logWriterBaseName(record, zv::makeUInt64(ack.macAddressHigh, ack.macAddressLow));
    return texts;
}

std::string GEVAddressText(uint32_t address)
{
    return zv::ipv4ToString(address);
}

DeviceModuleGEV::DeviceModuleGEV(const zv::GigEVision::GVCPDiscoveryACKData& answer, uint64_t deviceIndex,
                                 InterfaceModuleGEV* pParent, TrafficSim* pTrafficSim,
                                 const std::string& adapterAddress, const std::string& adapterNetMask)
    : DeviceModule(pParent), m_discoveryData(answer), m_pTrafficSim(pTrafficSim)
{
    // Has to come first: GetLocalControlAddress reads the parent address back from these registers
    // when the client connects below.
    WithRegisters([&](RegisterBlock& registers) {
        registers.Write32(kImplemented0, kImplementedLinkSettings);
        registers.Write32(kImplemented1, kImplementedEndianness);
        registers.Write32(kImplemented2, kImplementedDeviceData);
        registers.Write32(kParentInterfaceIPAddress, hostOrderOf(adapterAddress));
        registers.Write32(kParentInterfaceSubnetMask, hostOrderOf(adapterNetMask));
    });
    UpdateDeviceInfoRegisters();
    // The writer has to exist before the next two lines, which hand it to the device event and to
    // the client.
    CreateLogWriter(DescribeDiscoveryRecord(m_discoveryData).logWriterBaseName, static_cast<size_t>(deviceIndex));
    m_deviceEvent.SetLogWriter(GetLogWriter());
    m_pClient = std::make_unique<zv::GigEVision::GigEVisionClient>(GetLogWriter());
    SetRemotePort(std::make_unique<DevicePort>(this, (m_discoveryData.ack.deviceMode & kDeviceModeBigEndian) != 0));
    const std::string deviceAddress = GEVAddressText(GetCurrentIP());
    // A failed connection is logged and does not throw, so the module exists even for a device
    // that cannot be reached at the moment.
    if (m_pClient->Connect(deviceAddress, GetLocalControlAddress(), GetGVCPPort()) != 0)
        GetLogWriter()->writeError("%s: Failed to connect to device %s(IPv4: %s, netmask: %s) created at %s(netmask: "
                                   "%s).\n",
                                   "DeviceModuleGEV", GetDeviceID().c_str(), deviceAddress.c_str(),
                                   GEVAddressText(GetCurrentSubnetMask()).c_str(), adapterAddress.c_str(),
                                   adapterNetMask.c_str());
    m_pClient->Attach(&m_deviceEvent);
    GetLogWriter()->writeInformation("%s: Device %s created at %s. This device claims to be compliant with version "
                                     "%d.%d of the GigE Vision spec.\n",
                                     "DeviceModuleGEV", GetDeviceID().c_str(), adapterAddress.c_str(),
                                     m_discoveryData.ack.specVersionMajor, m_discoveryData.ack.specVersionMinor);
    // The result is not looked at. If the capability word could not be read, m_gvcpCapabilityRead
    // stays false, and Open makes the same call again and can then refuse with the error.
    ReadStreamChannelCount();
    WithRegisters([&](RegisterBlock& registers) {
        registers.Write32(deviceRegisters::kDeviceType, kTLTypeGEV);
        registers.Write32(deviceRegisters::kDeviceEndianessMechanism, 0);
        const float timeout = kDefaultLinkCommandTimeoutUs;
        // Copies the bytes of the float, because the register holds a floating-point value and not
        // the integer 200000. OnWrite reads it back in the same way.
        std::memcpy(registers.At(kLinkCommandTimeoutUs, sizeof(timeout)), &timeout, sizeof(timeout));
        registers.Write32(kLinkCommandTimeoutCheckGranularity, kDefaultCheckGranularity);
        registers.Write32(kLinkCommandRetryCount, kDefaultRetryCount);
    });
    m_pAccessLock = std::make_unique<DeviceAccessLock>(GetDeviceID() + DeviceAccessLock::kBaseNameSuffix);
}

// The order matters: the heartbeat thread ends and the event is detached while the client is still
// connected, and the event loses its log writer only after the client no longer knows it.
DeviceModuleGEV::~DeviceModuleGEV()
{
    Shutdown();
    SetHeartbeatThreadRunning(false);
    m_pClient->Detach(&m_deviceEvent);
    m_deviceEvent.ClearLogWriter();
    m_pClient->Disconnect();
    ReleaseRemoteDeviceEventSlot(&m_deviceEvent);
    m_pAccessLock->Release();
}

std::string DeviceModuleGEV::GetMACText() const
{
    return zv::macToString(m_discoveryData.ack.macAddressHigh, m_discoveryData.ack.macAddressLow);
}

// The high word carries the upper two of the six bytes: 0x0011 and 0x22334455 give 0x001122334455.
uint64_t DeviceModuleGEV::GetMAC() const
{
    return zv::makeUInt64(m_discoveryData.ack.macAddressHigh, m_discoveryData.ack.macAddressLow);
}

// Compares MAC and serial number but not the IP address, so a device that came back under another
// address is still recognised and its answer can go to TakeOverDiscoveryAnswer.
bool DeviceModuleGEV::IsAnswerOf(const zv::GigEVision::GVCPDiscoveryACKData& answer) const
{
    return zv::makeUInt64(answer.ack.macAddressHigh, answer.ack.macAddressLow) == GetMAC() &&
           fieldText(answer.ack.serialNumber) == GetSerialNumber();
}

std::string DeviceModuleGEV::GetSerialNumber() const
{
    return fieldText(m_discoveryData.ack.serialNumber);
}

std::string DeviceModuleGEV::GetManufacturerName() const
{
    return fieldText(m_discoveryData.ack.manufacturerName);
}

std::string DeviceModuleGEV::GetManufacturerSpecificInformation() const
{
    return fieldText(m_discoveryData.ack.manufacturerSpecificInformation);
}

std::string DeviceModuleGEV::GetUserDefinedName() const
{
    return fieldText(m_discoveryData.ack.userDefinedName);
}

std::string DeviceModuleGEV::GetDeviceVersion() const
{
    return fieldText(m_discoveryData.ack.deviceVersion);
}

std::string DeviceModuleGEV::GetModelName()
{
    return fieldText(m_discoveryData.ack.modelName);
}

uint32_t DeviceModuleGEV::GetParentInterfaceIPAddressValue() const
{
    return WithRegisters([](const RegisterBlock& registers) { return registers.Read32(kParentInterfaceIPAddress); });
}

uint32_t DeviceModuleGEV::GetParentInterfaceSubnetMaskValue() const
{
    return WithRegisters([](const RegisterBlock& registers) { return registers.Read32(kParentInterfaceSubnetMask); });
}

std::string DeviceModuleGEV::GetParentInterfaceIPAddress() const
{
    return GEVAddressText(GetParentInterfaceIPAddressValue());
}

// Changes the register alone and does not reconnect the client. The new address counts from the
// next call that asks for it, for example as the message channel's destination in
// SetUpMessageChannel.
void DeviceModuleGEV::SetParentInterfaceIPAddress(const std::string& address)
{
    WithRegisters(
        [&](RegisterBlock& registers) { registers.Write32(kParentInterfaceIPAddress, hostOrderOf(address)); });
}

void DeviceModuleGEV::SetParentInterfaceSubnetMask(const std::string& netMask)
{
    WithRegisters(
        [&](RegisterBlock& registers) { registers.Write32(kParentInterfaceSubnetMask, hostOrderOf(netMask)); });
}

std::string DeviceModuleGEV::GetLocalControlAddress() const
{
    return GetCurrentIP() == kLoopback ? GEVAddressText(kLoopback) : GetParentInterfaceIPAddress();
}

// The minor number counts only when the major numbers are equal. A 2.0 device passes the test for
// 1.2 although 0 is less than 2, and a 1.2 device passes for 1.1 but not for 2.0.
bool DeviceModuleGEV::IsGEVVersionAtLeast(uint16_t major, uint16_t minor) const
{
    const uint16_t ownMajor = m_discoveryData.ack.specVersionMajor;
    return ownMajor > major || (ownMajor == major && m_discoveryData.ack.specVersionMinor >= minor);
}

// Run by the constructor and again for each answer taken over, so whatever is derived from the
// record belongs here and not in the constructor.
void DeviceModuleGEV::UpdateDeviceInfoRegisters()
{
    const auto& ack = m_discoveryData.ack;
    const DiscoveryRecordTexts texts = DescribeDiscoveryRecord(m_discoveryData);
    WithRegisters([&](RegisterBlock& registers) {
        registers.Write32(kGevVersionMajor, ack.specVersionMajor);
        registers.Write32(kGevVersionMinor, ack.specVersionMinor);
        registers.WriteText(deviceRegisters::kDeviceID, deviceRegisters::kDeviceIDBytes, texts.deviceID);
        registers.WriteText(deviceRegisters::kDeviceSerialNumber, deviceRegisters::kDeviceSerialNumberBytes,
                            texts.serialNumber);
        registers.WriteText(kDeviceUserID, kDeviceUserIDBytes, texts.userDefinedName);
        registers.WriteFullText(deviceRegisters::kDeviceVendorName, deviceRegisters::kDeviceVendorNameBytes,
                                texts.manufacturerName);
        registers.WriteFullText(deviceRegisters::kDeviceModelName, deviceRegisters::kDeviceModelNameBytes,
                                texts.modelName);
        registers.WriteText(kDeviceVersion, kDeviceVersionBytes, texts.deviceVersion);
        registers.WriteText(kDeviceManufacturerInfo, kDeviceManufacturerInfoBytes,
                            texts.manufacturerSpecificInformation);
    });
    // Asked for between the two register blocks, not inside one: the names are stored by then, and
    // the call does not run within WithRegisters.
    const std::string displayName = GetInfoString(DEVICE_INFO_DISPLAYNAME);
    WithRegisters([&](RegisterBlock& registers) {
        registers.WriteText(kDeviceDisplayName, kDeviceDisplayNameBytes, displayName);
        registers.Write32(kIPAddress, ack.currentIP);
        registers.Write32(kSubnetMask, ack.currentSubnetMask);
        registers.Write32(kCCSP, m_discoveryData.port);
        registers.Write64(kMACAddress, GetMAC());
        registers.Write32(kGateway, ack.defaultGateway);
    });
}

// Replaces the whole record and then rewrites the registers made from it. Without the second step
// the getters, which read the record, and the registers would tell different things. The client's
// connection is not renewed here.
void DeviceModuleGEV::TakeOverDiscoveryAnswer(const zv::GigEVision::GVCPDiscoveryACKData& answer)
{
    m_discoveryData = answer;
    UpdateDeviceInfoRegisters();
}

// Takes milliseconds and stores microseconds: 500 becomes 500000.0. Register and client are both
// set here; for a write through the port OnWrite passes the value on to the client.
void DeviceModuleGEV::SetLinkCommandTimeout(uint32_t timeoutMs)
{
    const float timeout = static_cast<float>(timeoutMs) * 1000.0F;
    WithRegisters([&](RegisterBlock& registers) {
        std::memcpy(registers.At(kLinkCommandTimeoutUs, sizeof(timeout)), &timeout, sizeof(timeout));
    });
    m_pClient->ackTimeout_ms_ = timeoutMs;
}

void DeviceModuleGEV::OnWrite(uint64_t address, size_t size)
{
    // With the register lock held (the port's write).
    const auto touches = [&](uint64_t reg) { return address < reg + 4 && address + size > reg; };
    // The test is for overlap, not for an equal address: a write of 2 bytes at register + 2
    // counts, a write of 4 bytes at register - 4 ends just before it and does not.
    if (touches(kLinkCommandTimeoutUs)) {
        float timeout = 0;
        // Entered while the port's write already holds the register lock, so this relies on a lock
        // that the same thread may take again. The cast below cuts off fractions: 1500.0
        // microseconds give 1 ms.
        WithRegisters([&](RegisterBlock& registers) {
            std::memcpy(&timeout, registers.At(kLinkCommandTimeoutUs, sizeof(timeout)), sizeof(timeout));
        });
        // A negative or not-a-number value gives no timeout the client could use: it keeps its own.
        if (timeout >= 0.0F && timeout / 1000.0F <= static_cast<float>(UINT32_MAX))
            m_pClient->ackTimeout_ms_ = static_cast<uint32_t>(timeout / 1000.0F);
    }
    // Signals the event instead of passing a value on, so that a wait on it ends now and not after
    // the interval that was set before.
    if (touches(kLinkCommandTimeoutCheckGranularity))
        m_heartbeatEvent.set();
    if (touches(kLinkCommandRetryCount))
        m_pClient->retryCount_ =
            WithRegisters([](const RegisterBlock& registers) { return registers.Read32(kLinkCommandRetryCount); });
    DeviceModule::OnWrite(address, size);
}

std::string DeviceModuleGEV::GetRemotePortID() const
{
    return zv::sprintf("%s_%s_%s_GVCP_Port", kProducerVendorName, "Device", GetMACText().c_str());
}

// Exactly one channel is supported. The count is read by Open for control or exclusive access, so
// before that the answer rests on the member's initial value. A device with several channels gets
// none, and one channel without either event capability is of no use.
bool DeviceModuleGEV::SupportsMessageChannel() const
{
    return m_messageChannelCount == 1 && (m_gvcpCapability & (kCapabilityEvent | kCapabilityEventData)) != 0;
}

// Separates three outcomes: false means no acknowledge, true with a non-zero status means that the
// device refused, and true with status 0 means that the value is valid. The value is written in
// the last case only, so callers initialise theirs. Looking at the return value alone is not
// enough.
bool DeviceModuleGEV::ReadRegisterChecked(uint32_t address, uint32_t* pValue, uint16_t* pStatus)
{
    zv::GigEVision::GVCPAckHeader header;
    uint32_t value = 0;
    const bool acknowledged = m_pClient->ReadRegister(&value, sizeof(value), address, &header, nullptr);
    *pStatus = header.status;
    if (!acknowledged)
        return false;
    if (header.status == 0) {
        *pValue = zv::networkToHostLong(value);
        // A successful exchange shows that the control link is alive, so the idle time starts
        // again. A refused or unanswered read leaves it running.
        m_idleTimeMs = 0;
    }
    return true;
}

// Takes the value in host order. As with reading, true only says that the device answered; whether
// it accepted the value is in the status.
bool DeviceModuleGEV::WriteRegisterChecked(uint32_t address, uint32_t value, uint16_t* pStatus)
{
    zv::GigEVision::GVCPWriteAck ack;
    const bool acknowledged = m_pClient->WriteRegister(address, zv::hostToNetworkLong(value), &ack, nullptr);
    *pStatus = ack.header.status;
    if (acknowledged && ack.header.status == 0)
        m_idleTimeMs = 0;
    return acknowledged;
}

// On failure it either throws or logs and returns 0. As 0 can also be a genuine register value, a
// caller that has to tell them apart needs pOK. When it throws, pOK is not written and nothing is
// logged here.
uint32_t DeviceModuleGEV::GetRegister(uint32_t address, bool throwOnError, bool* pOK)
{
    uint32_t value = 0;
    uint16_t status = 0;
    const bool acknowledged = ReadRegisterChecked(address, &value, &status);
    if (acknowledged && status == 0) {
        if (pOK != nullptr)
            *pOK = true;
        return value;
    }
    const std::string text =
        acknowledged
            ? zv::sprintf("Failed to read register at address 0x%x from device %s(status %s)", address,
                          GetDeviceID().c_str(), statusText(status).c_str())
            : zv::sprintf("Failed to read register at address 0x%x from device %s", address, GetDeviceID().c_str());
    if (throwOnError)
        throw zv::ETLIOError(text);
    if (pOK != nullptr)
        *pOK = false;
    GetLogWriter()->writeError("%s: %s.\n", "GetRegister", text.c_str());
    return 0;
}

// The flag is set on success only, so that a later call can try again. After a failure the word is
// 0, which makes each optional feature count as missing.
int DeviceModuleGEV::ReadGEVCapabilityRegister()
{
    uint32_t value = 0;
    uint16_t status = 0;
    const bool acknowledged = ReadRegisterChecked(kGVCPCapability, &value, &status);
    if (acknowledged && status == 0) {
        m_gvcpCapabilityRead = true;
        m_gvcpCapability = value;
        return GC_ERR_SUCCESS;
    }
    m_gvcpCapability = 0;
    if (!acknowledged) {
        GetLogWriter()->writeError("%s: Failed to read GEV capability register from device %s.\n",
                                   "ReadGEVCapabilityRegister", GetDeviceID().c_str());
        return GC_ERR_IO;
    }
    GetLogWriter()->writeError("%s: Reading GEV capability register from device %s resulted in status %s.\n",
                               "ReadGEVCapabilityRegister", GetDeviceID().c_str(), statusText(status).c_str());
    // Access denied keeps its own code, because Open passes this result on as the reason for its
    // refusal.
    return status == kStatusAccessDenied ? GC_ERR_ACCESS_DENIED : GC_ERR_ERROR;
}

namespace {

// Reads one capability word; failures are logged with "<function>: Failed to read <what> from device <id>." and
// "...(status: <name>).".
bool readCapability(DeviceModuleGEV& device, uint32_t address, uint32_t* pValue, const char* function, const char* what,
                    const std::function<bool(uint32_t, uint32_t*, uint16_t*)>& read)
{
    uint16_t status = 0;
    const bool acknowledged = read(address, pValue, &status);
    if (acknowledged && status == 0)
        return true;
    *pValue = 0;
    if (!acknowledged)
        device.GetLogWriter()->writeError("%s: Failed to read %s from device %s.\n", function, what,
                                          device.GetDeviceID().c_str());
    else
        device.GetLogWriter()->writeError("%s: Failed to read %s from device %s(status: %s).\n", function, what,
                                          device.GetDeviceID().c_str(), statusText(status).c_str());
    // By now the word is 0, so its features count as missing. Callers that store this result as
    // their read flag leave it false, and the next ReadStreamChannelCount asks the device again.
    return false;
}

} // namespace

// A device older than version 1.1 is not asked at all, and the flag then stays false. Once read,
// the word is not fetched again.
void DeviceModuleGEV::ReadGEVMessageChannelCapabilityRegister()
{
    if (!IsGEVVersionAtLeast(1, 1) || m_messageChannelCapabilityRead)
        return;
    m_messageChannelCapabilityRead =
        readCapability(*this, kMessageChannelCapability, &m_messageChannelCapability,
                       "ReadGEVMessageChannelCapabilityRegister", "GEV message channel capability register",
                       [this](uint32_t a, uint32_t* v, uint16_t* s) { return ReadRegisterChecked(a, v, s); });
}

// Keeps no read flag, so it asks the device at each call. It serves the single reads; the
// concatenated read fetches the same word along with the others.
void DeviceModuleGEV::ReadGEVStreamChannelsCapabilityRegister()
{
    if (!IsGEVVersionAtLeast(1, 1))
        return;
    readCapability(*this, kGVSPCapability, &m_gvspCapability, "ReadGEVStreamChannelsCapabilityRegister",
                   "GEV stream channel capability register",
                   [this](uint32_t a, uint32_t* v, uint16_t* s) { return ReadRegisterChecked(a, v, s); });
}

// Does not check whether the device has the register: ReadStreamChannelCount calls it only if the
// IEEE 1588 bit is set in the capability word.
void DeviceModuleGEV::ReadIEEE1588ExtendedCapabilityRegister()
{
    m_ieee1588CapabilityRead =
        readCapability(*this, kIEEE1588ExtendedCapability, &m_ieee1588ExtendedCapability,
                       "ReadIEEE1588ExtendedCapabilityRegister", "IEEE 1588 extended capability register",
                       [this](uint32_t a, uint32_t* v, uint16_t* s) { return ReadRegisterChecked(a, v, s); });
}

void DeviceModuleGEV::ReadIEEE1588SupportedProfilesRegister()
{
    m_ieee1588ProfilesRead =
        readCapability(*this, kIEEE1588SupportedProfiles, &m_ieee1588SupportedProfiles,
                       "ReadIEEE1588SupportedProfilesRegister", "IEEE 1588 supported profiles register",
                       [this](uint32_t a, uint32_t* v, uint16_t* s) { return ReadRegisterChecked(a, v, s); });
}

// Fetches the bootstrap values in one exchange. Nothing is stored before the whole answer has been
// accepted, so after false the caller can start over with single reads.
bool DeviceModuleGEV::ReadBootstrapConcatenated()
{
    // The order is binding: the values come back in the order of the addresses and are used by
    // index below, 0 to 3 for these four.
    std::vector<uint32_t> addresses{kNetworkInterfaceCount, kTimestampFrequencyHigh, kTimestampFrequencyLow,
                                    kStreamChannelCount};
    const bool withLinkSpeed = (m_gvcpCapability & kCapabilityLinkSpeedRegister) != 0;
    const bool withGVSPCapability = IsGEVVersionAtLeast(1, 1);
    if (withLinkSpeed)
        addresses.push_back(kLinkSpeed0);
    if (withGVSPCapability)
        addresses.push_back(kGVSPCapability);
    std::vector<uint32_t> values(addresses.size());
    zv::GigEVision::GVCPAckHeader header;
    // The client fails an answer with status 0 that carries fewer values than asked for, so that a device which
    // answers a concatenated read with one value is read singly.
    if (!m_pClient->ReadRegisters(values.data(), static_cast<uint32_t>(values.size() * sizeof(uint32_t)), addresses,
                                  &header, nullptr) ||
        header.status != 0)
        return false;
    // The client was called directly and not through ReadRegisterChecked, so the idle time has to
    // be restarted here.
    m_idleTimeMs = 0;
    for (uint32_t& value : values)
        value = zv::networkToHostLong(value);
    // A count of 0 is taken as 1, since the device has just answered over an interface.
    SetNetworkInterfaceCount(values[0] == 0 ? 1 : values[0]);
    WithRegisters([&](RegisterBlock& registers) {
        // The high word is widened before the shift, because shifting a 32-bit value by 32 is
        // undefined. High 0 and low 0x3B9ACA00 give 1000000000 ticks per second.
        registers.Write64(deviceRegisters::kDeviceTimestampFrequency,
                          (static_cast<uint64_t>(values[1]) << 32) | values[2]);
    });
    SetStreamChannelCount(values[3]);
    // The place of the optional values depends on what was asked for. With both, the link speed is
    // at 4 and the stream capability at 5; without the link speed the capability moves to 4. The
    // order has to match the push_back calls above.
    size_t next = 4;
    if (withLinkSpeed)
        m_linkSpeedBps = static_cast<uint64_t>(values[next++]) * kBytesPerSecondPerMbit;
    if (withGVSPCapability)
        m_gvspCapability = values[next];
    return true;
}

// Each register stands for itself here: one that fails is logged and replaced by a default, and
// the rest are still read. This is the way for devices without concatenated reads and for those
// whose concatenated read failed.
void DeviceModuleGEV::ReadBootstrapSingly()
{
    bool ok = false;
    const uint32_t interfaces = GetRegister(kNetworkInterfaceCount, false, &ok);
    SetNetworkInterfaceCount(interfaces == 0 ? 1 : interfaces);
    const uint64_t high = GetRegister(kTimestampFrequencyHigh, false, &ok);
    const uint64_t low = GetRegister(kTimestampFrequencyLow, false, &ok);
    WithRegisters([&](RegisterBlock& registers) {
        registers.Write64(deviceRegisters::kDeviceTimestampFrequency, (high << 32) | low);
    });
    if (IsGEVVersionAtLeast(1, 1) && (m_gvcpCapability & kCapabilityLinkSpeedRegister) != 0) {
        const uint32_t speed = GetRegister(kLinkSpeed0, false, &ok);
        // Stored only after a successful read, so a failure leaves the earlier speed in place.
        // 1000 Mbit/s become 125000000 bytes per second. The product needs 64 bits: 40000 Mbit/s
        // already give 5000000000, more than a uint32_t holds.
        if (ok)
            m_linkSpeedBps = static_cast<uint64_t>(speed) * kBytesPerSecondPerMbit;
    }
    uint32_t streams = 0;
    uint16_t status = 0;
    const bool acknowledged = ReadRegisterChecked(kStreamChannelCount, &streams, &status);
    if (!acknowledged || status != 0) {
        if (!acknowledged)
            GetLogWriter()->writeError("%s: Failed to query the number of stream channels. Will treat this device "
                                       "as if there is just 1 channel.\n",
                                       "ReadStreamChannelCount");
        else
            GetLogWriter()->writeError("%s: Failed to query the number of stream channels (status: %s). Will treat "
                                       "this device as if there is just 1 channel.\n",
                                       "ReadStreamChannelCount", statusText(status).c_str());
        // Only a failed read becomes 1. A device that answers 0 has its 0 passed on.
        streams = 1;
    }
    SetStreamChannelCount(streams);
    ReadGEVStreamChannelsCapabilityRegister();
}

// Run by the constructor and by Open in each access mode, so the flags matter: words that were
// read once are skipped, while counts, timestamp frequency and link speed are fetched anew. Apart
// from the capability word, a failed read is logged and does not change the result.
int DeviceModuleGEV::ReadStreamChannelCount()
{
    if (!m_gvcpCapabilityRead) {
        const int result = ReadGEVCapabilityRegister();
        if (!m_gvcpCapabilityRead)
            return result;
    }
    // The single reads run in two cases: the device does not announce concatenated reads, or it
    // does and the attempt failed.
    if ((m_gvcpCapability & kCapabilityConcatenation) == 0 || !ReadBootstrapConcatenated())
        ReadBootstrapSingly();
    if (!m_messageChannelCapabilityRead)
        ReadGEVMessageChannelCapabilityRegister();
    if ((m_gvcpCapability & kCapabilityIEEE1588) != 0) {
        if (!m_ieee1588CapabilityRead)
            ReadIEEE1588ExtendedCapabilityRegister();
        if (!m_ieee1588ProfilesRead)
            ReadIEEE1588SupportedProfilesRegister();
    }
    if (HasCustomRSSRegisters(GetMAC()))
        ReadCustomRSSRegisters();
    RefreshInfoRegisters();
    return GC_ERR_SUCCESS;
}

// Checks come first, then the device grants the privilege through CCP, and only then are the
// message channel, lock and heartbeat set up. Up to the grant a failure refuses the open; after
// it, problems with the message channel or the lock are logged and the open goes on.
GC_ERROR DeviceModuleGEV::Open(uint32_t accessFlags)
{
    ThrowIfOpen();
    if (accessFlags != DEVICE_ACCESS_READONLY && accessFlags != DEVICE_ACCESS_CONTROL &&
        accessFlags != DEVICE_ACCESS_EXCLUSIVE) {
        GetLogWriter()->writeError("%s: Unsupported access mode: 0x%x.\n", "Open", accessFlags);
        return RefuseOpen(GC_ERR_INVALID_PARAMETER, zv::sprintf("Unsupported access mode: 0x%x", accessFlags));
    }
    // What the refusal names: the CCP access and the access asked for.
    const auto refusal = [this, accessFlags](bool acknowledged, uint16_t status, const char* operation) -> GC_ERROR {
        const std::string access = zv::DeviceAccessFlagsToString(static_cast<int32_t>(accessFlags));
        if (!acknowledged)
            return RefuseOpen(GC_ERR_IO, zv::sprintf("Device %s did not acknowledge the %s of its control channel "
                                                     "privilege register(0x%04x) for %s access",
                                                     GetDeviceID().c_str(), operation, kCCP, access.c_str()));
        // Access denied is the usual answer when another application holds the device, so it goes
        // to the caller without an error in the log.
        if (status != kStatusAccessDenied)
            GetLogWriter()->writeError("%s: Status in acknowledge: 0x%x.\n", "Open", status);
        return RefuseOpen(status == kStatusAccessDenied ? GC_ERR_ACCESS_DENIED : GC_ERR_ERROR,
                          zv::sprintf("Device %s answered the %s of its control channel privilege register(0x%04x) "
                                      "for %s access with status %s",
                                      GetDeviceID().c_str(), operation, kCCP, access.c_str(),
                                      statusText(status).c_str()));
    };
    // Read-only access writes nothing to the device. CCP is read just to see that the device
    // answers, its value is not used, and there is neither a message channel nor a heartbeat to
    // set up.
    if (accessFlags == DEVICE_ACCESS_READONLY) {
        uint32_t ccp = 0;
        uint16_t status = 0;
        const bool acknowledged = ReadRegisterChecked(kCCP, &ccp, &status);
        if (!acknowledged || status != 0)
            return refusal(acknowledged, status, "read");
        SetAccessMode(DEVICE_ACCESS_READONLY);
        m_pAccessLock->Diridor(DEVICE_ACCESS_READONLY);
        SetLost(false);
        ReadStreamChannelCount();
        m_isOpen = true;
        return GC_ERR_SUCCESS;
    }

    const int bootstrap = ReadStreamChannelCount();
    // Unlike read-only access, this path cannot do without the capability word: its bits decide on
    // switchover and message channel below. The refusal comes before the device has been changed.
    if (!m_gvcpCapabilityRead)
        return RefuseOpen(bootstrap,
                          zv::sprintf("Reading the GVCP capability register(0x%04x) of device %s failed(%s)",
                                      kGVCPCapability, GetDeviceID().c_str(), zv::GCErrorToString(bootstrap)));
    if (auto* pParent = dynamic_cast<InterfaceModuleGEV*>(GetParentInterface()))
        pParent->RefreshAdapterIfNoAddress();
    // With control access, switchover enabled and key 0x1234 the word is 0x12340006. Exclusive
    // access with the same key gives 0x12340001: the key is written, but the switchover bit is not
    // set.
    uint32_t ccp = accessFlags == DEVICE_ACCESS_CONTROL ? kCCPControl : kCCPExclusive;
    if (IsGEVVersionAtLeast(1, 2) && (m_gvcpCapability & kCapabilitySwitchover) != 0) {
        if (m_switchoverEnable && accessFlags == DEVICE_ACCESS_CONTROL)
            ccp |= kCCPSwitchoverEnable;
        ccp |= (m_switchoverKey & 0xFFFF) << 16;
    }
    uint16_t status = 0;
    // From here on the device counts this application as its controller; the register writes that
    // follow depend on that.
    const bool acknowledged = WriteRegisterChecked(kCCP, ccp, &status);
    if (!acknowledged || status != 0)
        return refusal(acknowledged, status, "write");
    SetAccessMode(accessFlags);
    ConfigureGEVStreamChannelsConfigurationRegister();

    uint32_t channels = 0;
    uint16_t channelStatus = 0;
    const bool channelsAnswered = ReadRegisterChecked(kMessageChannelCount, &channels, &channelStatus);
    if (!channelsAnswered || channelStatus != 0) {
        if (!channelsAnswered)
            GetLogWriter()->writeError("%s: Failed to read message channel count register device %s.\n", "Open",
                                       GetDeviceID().c_str());
        else
            GetLogWriter()->writeError("%s: Failed to read message channel count register device %s(status: %s).\n",
                                       "Open", GetDeviceID().c_str(), statusText(channelStatus).c_str());
        // Without a count the device is opened as one without message channels, and the open does
        // not fail.
        channels = 0;
    }
    // Has to be stored before SupportsMessageChannel is asked, which tests this member.
    m_messageChannelCount = channels;
    if (channels > 1)
        GetLogWriter()->writeWarning("%s: device %s at adapter %s claims to support %d message channels. No channel "
                                     "configured\n",
                                     "Open", GetDeviceID().c_str(), GetParentInterfaceIPAddress().c_str(),
                                     static_cast<int>(channels));
    else if (SupportsMessageChannel())
        SetUpMessageChannel();

    m_pAccessLock->Diridor(accessFlags);
    if (!zv::CMutex::isLockedByOtherProcess(m_pAccessLock->GetExclusiveName().c_str())) {
        // The result decides on a warning only, since the device itself has granted the access
        // already. Control access looks at the control name alone, exclusive access at the in-use
        // name or the control name.
        const bool held = accessFlags == DEVICE_ACCESS_CONTROL
                              ? zv::CMutex::isLockedByOtherProcess(m_pAccessLock->GetControlName().c_str())
                              : zv::CMutex::isLockedByOtherProcess(m_pAccessLock->GetInUseName().c_str()) ||
                                    zv::CMutex::isLockedByOtherProcess(m_pAccessLock->GetControlName().c_str());
        if (!held)
            GetLogWriter()->writeWarning("%s: Device Access Control (%s) for %s could not be established!\n", "Open",
                                         accessFlags == DEVICE_ACCESS_CONTROL ? "Control" : "Exclusive",
                                         GetDeviceID().c_str());
    }
    const bool heartbeat = ConfigureGEVControlChannelConfigurationRegister();
    // Cleared before the heartbeat thread starts, so that a loss reported by that thread is not
    // wiped out again.
    SetLost(false);
    SetHeartbeatThreadRunning(heartbeat);
    m_isOpen = true;
    return GC_ERR_SUCCESS;
}

// The local end comes first, since its port has to be known before the device can be told where to
// send. After that the steps do not stop at a failure: each is logged and the next one is still
// tried.
void DeviceModuleGEV::SetUpMessageChannel()
{
    const std::string local = GetLocalControlAddress();
    const uint32_t localAddress = hostOrderOf(local);
    const uint16_t port = m_pClient->ConfigureMessageChannel(0, localAddress, GetCurrentIP(), GetSerialNumber(),
                                                             (m_gvcpCapability & kCapabilityEvent) != 0,
                                                             (m_gvcpCapability & kCapabilityEventData) != 0);
    // Port 0 means that there is no local end, so the device's registers stay as they are.
    if (port == 0)
        return;
    const std::string id = GetDeviceID();
    const std::string adapter = GetParentInterfaceIPAddress();
    // "Failed to <what> for device <id>[(status: <name>)] at adapter <address>."
    const auto logFailure = [&](const char* what, bool acknowledged, uint16_t status) {
        if (acknowledged)
            GetLogWriter()->writeError("%s: Failed to %s for device %s(status: %s) at adapter %s.\n", "Open", what,
                                       id.c_str(), statusText(status).c_str(), adapter.c_str());
        else
            GetLogWriter()->writeError("%s: Failed to %s for device %s at adapter %s.\n", "Open", what, id.c_str(),
                                       adapter.c_str());
    };
    uint16_t status = 0;
    // The address goes out before the port, because a port other than 0 is what opens the channel
    // on the device.
    bool acknowledged = WriteRegisterChecked(kMCDA, localAddress, &status);
    if (!acknowledged || status != 0)
        logFailure("set up message channel destination IP", acknowledged, status);
    uint32_t mcp = 0;
    acknowledged = ReadRegisterChecked(kMCP, &mcp, &status);
    if (!acknowledged || status != 0) {
        logFailure("read message channel destination port register", acknowledged, status);
        mcp = 0;
    }
    // Only the lower 16 bits hold the port; the upper half is written back as read. 0x00030000 and
    // port 0xC001 give 0x0003C001. If the read failed, the upper half is written as 0.
    acknowledged = WriteRegisterChecked(kMCP, (mcp & 0xFFFF0000) | port, &status);
    if (!acknowledged || status != 0)
        logFailure("set up message channel destination port", acknowledged, status);
    m_pClient->messageChannelSourcePort_ = GetMessageChannelSourcePort();
}

// Returns 0 both when the device does not offer the register and when reading it failed; only the
// log tells these apart.
uint16_t DeviceModuleGEV::GetMessageChannelSourcePort()
{
    if ((m_messageChannelCapability & kMessageChannelSourcePortSupported) == 0)
        return 0;
    uint32_t value = 0;
    uint16_t status = 0;
    const bool acknowledged = ReadRegisterChecked(kMCSP, &value, &status);
    if (acknowledged && status == 0)
        return static_cast<uint16_t>(value);
    if (!acknowledged)
        GetLogWriter()->writeError("%s: Failed to read message channel source port register for device %s at adapter "
                                   "%s.\n",
                                   "GetMessageChannelSourcePort", GetDeviceID().c_str(),
                                   GetParentInterfaceIPAddress().c_str());
    else
        GetLogWriter()->writeError("%s: Failed to read message channel source port register for device %s(status: "
                                   "%s) at adapter %s.\n",
                                   "GetMessageChannelSourcePort", GetDeviceID().c_str(), statusText(status).c_str(),
                                   GetParentInterfaceIPAddress().c_str());
    return 0;
}

// Works the other way round than SetUpMessageChannel: port and address are read from the device
// and the local end is set up to match, without writing to the device. Failures are thrown, not
// logged.
void DeviceModuleGEV::RefreshMessageChannel()
{
    uint32_t values[2] = {};
    zv::GigEVision::GVCPAckHeader header;
    // The order fixes the indexes in both branches: the port is at 0, the destination address at
    // 1.
    const std::vector<uint32_t> addresses{kMCP, kMCDA};
    bool acknowledged = true;
    if ((m_gvcpCapability & kCapabilityConcatenation) != 0) {
        acknowledged = m_pClient->ReadRegisters(values, sizeof(values), addresses, &header, nullptr);
    } else {
        // The second read is made only if the first succeeded. Otherwise its header would replace
        // the status of the first, so a refusal of the first read is treated as no acknowledge.
        acknowledged = m_pClient->ReadRegister(&values[0], 4, kMCP, &header, nullptr) && header.status == 0 &&
                       m_pClient->ReadRegister(&values[1], 4, kMCDA, &header, nullptr);
    }
    if (!acknowledged)
        throw zv::ETLIOError(zv::sprintf("Failed to read the message channel data for device %s at adapter %s",
                                         GetDeviceID().c_str(), GetParentInterfaceIPAddress().c_str()));
    if (header.status != 0)
        throw zv::ETLIOError(zv::sprintf("Failed to read the message channel data for device %s at adapter %s(status: "
                                         "%s)",
                                         GetDeviceID().c_str(), GetParentInterfaceIPAddress().c_str(),
                                         statusText(header.status).c_str()));
    // These values come straight from the client and are still in network order. The cast then
    // keeps the lower 16 bits, which hold the port.
    m_pClient->ConfigureMessageChannel(
        static_cast<uint16_t>(zv::networkToHostLong(values[0])), zv::networkToHostLong(values[1]), GetCurrentIP(),
        GetSerialNumber(), (m_gvcpCapability & kCapabilityEvent) != 0, (m_gvcpCapability & kCapabilityEventData) != 0);
    m_pClient->messageChannelSourcePort_ = GetMessageChannelSourcePort();
}

// A failed step makes the result false but does not end the method: lock, access mode and open
// state are reset in any case, so the module can be opened again. It throws if the device is not
// open.
bool DeviceModuleGEV::Close()
{
    ThrowIfNotOpen();
    CloseAllStreams();
    // Ended before CCP is cleared, so that no heartbeat runs for a privilege that has been given
    // back.
    SetHeartbeatThreadRunning(false);
    bool result = true;
    if (GetRemotePort() != nullptr && GetRemotePort()->HasWriteAccess()) {
        const std::string id = GetDeviceID();
        const std::string adapter = GetParentInterfaceIPAddress();
        if (SupportsMessageChannel()) {
            // Takes down the local end. The port it returns is used for the error text below only.
            const uint16_t port = m_pClient->ConfigureMessageChannel(0, 0, 0, std::string(), false, false);
            uint32_t mcp = 0;
            uint16_t status = 0;
            bool acknowledged = ReadRegisterChecked(kMCP, &mcp, &status);
            if (!acknowledged || status != 0) {
                if (!acknowledged)
                    GetLogWriter()->writeError("%s: Failed to read message channel destination port register for "
                                               "device %s at adapter %s.\n",
                                               "Close", id.c_str(), adapter.c_str());
                else
                    GetLogWriter()->writeError("%s: Failed to read message channel destination port register for "
                                               "device %s(status: %s) at adapter %s.\n",
                                               "Close", id.c_str(), statusText(status).c_str(), adapter.c_str());
                // After a failed read the upper half of the register is unknown, so nothing is
                // written to it.
                result = false;
            } else {
                // Port 0 closes the channel on the device while the upper half is kept: 0x0003C001
                // becomes 0x00030000.
                acknowledged = WriteRegisterChecked(kMCP, mcp & 0xFFFF0000, &status);
                if (!acknowledged || status != 0) {
                    if (!acknowledged)
                        GetLogWriter()->writeError("%s: Failed to close the message channel for device %s at adapter "
                                                   "%s, port %u.\n",
                                                   "Close", id.c_str(), adapter.c_str(), port);
                    else
                        GetLogWriter()->writeError("%s: Failed to close the message channel for device %s(status: %s) "
                                                   "at adapter %s, port %u.\n",
                                                   "Close", id.c_str(), statusText(status).c_str(), adapter.c_str(),
                                                   port);
                    result = false;
                }
            }
        }
        uint16_t status = 0;
        // The last write to the device: it gives up the privilege that the write to the message
        // channel port above still needs.
        const bool acknowledged = WriteRegisterChecked(kCCP, 0, &status);
        if (!acknowledged) {
            GetLogWriter()->writeError("%s: Failed to close the device.\n", "Close");
            result = false;
        } else if (status != 0) {
            GetLogWriter()->writeError("%s: Failed to close the device(status: %s).\n", "Close",
                                       statusText(status).c_str());
            result = false;
        }
    }
    m_pAccessLock->Release();
    SetAccessMode(DEVICE_ACCESS_NONE);
    m_isOpen = false;
    return result;
}

// Combines what the device says about its privilege with what this module knows of itself. The
// same CCP value means something else depending on whether this module has the device open. A
// device that does not answer counts as not accessible.
int32_t DeviceModuleGEV::GetCurrentAccessStatus()
{
    uint32_t ccp = 0;
    uint16_t status = 0;
    if (!ReadRegisterChecked(kCCP, &ccp, &status) || status != 0)
        return DEVICE_ACCESS_STATUS_NOACCESS;
    const bool open = m_isOpen;
    const bool readOnly = GetAccessMode() == DEVICE_ACCESS_READONLY;
    // The mask removes the switchover key, so 0x12340006 is handled as 6.
    switch (ccp & kCCPPrivilegeBits) {
    case 0:
        return open ? DEVICE_ACCESS_STATUS_OPEN_READONLY : DEVICE_ACCESS_STATUS_READWRITE;
    case 1:
        return open ? DEVICE_ACCESS_STATUS_OPEN_READWRITE : DEVICE_ACCESS_STATUS_BUSY;
    // Control access by someone else still allows reading. If this module is open read-only, the
    // control belongs to another application, hence the look at its own access mode.
    case 2:
        return open ? (readOnly ? DEVICE_ACCESS_STATUS_OPEN_READONLY : DEVICE_ACCESS_STATUS_OPEN_READWRITE)
                    : DEVICE_ACCESS_STATUS_READONLY;
    // Control with switchover enabled. Seen from a closed module the device can still be had for
    // writing, because the control may be taken over, while plain control (2) leaves only reading.
    case 6:
        return open ? (readOnly ? DEVICE_ACCESS_STATUS_OPEN_READONLY : DEVICE_ACCESS_STATUS_OPEN_READWRITE)
                    : DEVICE_ACCESS_STATUS_READWRITE;
    // Reached by 3, 4, 5 and 7, combinations that Open does not write.
    default:
        GetLogWriter()->writeError("%s: Invalid/Unsupported CCP value(0x%08x) returned from device %s\n",
                                   "GetCurrentAccessStatus", ccp, GetDeviceID().c_str());
        return DEVICE_ACCESS_STATUS_UNKNOWN;
    }
}
