#pragma once

#include "fakeDataStream.h"
#include "praxen/InterfaceEnumerator.h"
#include "praxen/InterfaceModule.h"

#include "gentlcommon/GenTL.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {

// One description file of a fake camera's manifest.
struct FakeManifestEntry
{
    std::string url;
    uint32_t schemaMajor = 1;
    uint32_t schemaMinor = 0;
};

// A camera that a fake interface finds, and how its device module behaves. Tests change it while the module
// exists (changeFakeDevice); the module reads it at each use.
struct FakeDevice
{
    explicit FakeDevice(std::string deviceID = {}) : id(std::move(deviceID)) {}

    std::string id;
    std::string serial = "FK000001";
    std::string model = "FakeCam";
    std::string vendor = "FakeVendor";
    uint64_t linkSpeed = 1000000000;
    // Answers the device-list update.
    bool answers = true;
    // The access status while closed; open it follows the access mode (OpenReadOnly, OpenReadWrite).
    int32_t accessStatus = DEVICE_ACCESS_STATUS_READWRITE;
    // What Open returns instead of opening; 0 opens.
    GC_ERROR openRefusal = GC_ERR_SUCCESS;
    uint32_t streamChannels = 1;
    bool errorEvents = true;
    // Has a message channel for remote-device events.
    bool messageChannel = false;
    // Is a GigE Vision device with a control-channel client, reached through this adapter address.
    bool gvcpClient = false;
    std::string parentInterfaceAddress = "127.0.0.1";
    bool bigEndian = false;
    std::vector<FakeManifestEntry> manifest;
    std::string logWriterBase = "FakeDevice";
    size_t logWriterIndex = 0;
    uint32_t networkInterfaces = 1;
    // How many OnStreamClosing calls fail from now on, as for a camera that does not answer.
    int streamClosingFailures = 0;
    // Close releases the camera but reports a failure.
    bool closeFails = false;
    // 32-bit values (little endian) that the camera's memory holds from the module's construction, by address.
    std::map<uint64_t, uint32_t> remoteRegisters;
    // The script of the streams it opens.
    FakeStreamScript stream;
};

// An interface that a fake enumerator finds, with the cameras on it.
struct FakeInterface
{
    FakeInterface(std::string interfaceID, std::string name, std::vector<FakeDevice> cameras = {})
        : id(std::move(interfaceID)), displayName(std::move(name)), devices(std::move(cameras))
    {
    }

    std::string id;
    std::string displayName;
    std::vector<FakeDevice> devices;
};

// A technology of the fake: its TL type, protocol description and the interfaces it finds now.
struct FakeTechnology
{
    std::string tlType;
    std::string description;
    std::vector<FakeInterface> interfaces;
};

// The technologies that CreateInterfaceEnumerators makes from now on; at first GEV and U3V with the producer's
// descriptions and no interfaces.
void setFakeTechnologies(const std::vector<FakeTechnology>& technologies);
// Changes what the enumerators of tlType find at their next update.
void setFakeInterfaces(const std::string& tlType, const std::vector<FakeInterface>& interfaces);
// Changes the cameras that the interface interfaceID finds at its next device-list update.
void setFakeDevices(const std::string& interfaceID, const std::vector<FakeDevice>& devices);
// Runs change on the camera deviceID; false when no interface has it.
bool changeFakeDevice(const std::string& deviceID, const std::function<void(FakeDevice&)>& change);
// The camera deviceID as tests left it; false when no interface has it.
bool findFakeDevice(const std::string& deviceID, FakeDevice& device);
// Back to the first state, events cleared.
void resetFakeTechnologies();

// What the fakes did, in order: "<TLType>:<operation>" of the enumerators (SetUp, CleanUp, OnSystemModuleWrite,
// UpdateInterfaceList, deleted), "<interface ID>:<operation>" of the interfaces (UpdateDeviceList(<timeout>),
// deleted) and "<device ID>:<operation>" of the devices (Open(<flags>), Close, ReadRemote, WriteRemote,
// DeviceGetURLs, OnStreamClosing(<index>), deleted).
std::vector<std::string> fakeTechnologyEvents();
void clearFakeTechnologyEvents();
// Appends "<who>:<operation>" to the events.
void recordFakeEvent(const std::string& who, const std::string& operation);

// Reads a script of lines "enumerator <TLType> <description>", "interface <TLType> <ID> <display name>" and
// "device <interface ID> <device ID> [<serial> [<model>]]" and "register <device ID> <hex address> <hex value>"
// (a remote register of a device scripted before) into the technologies; false for a line of any other form
// (nothing changes then).
bool scriptFakeTechnologies(const std::string& script);

class FakeInterfaceModule : public InterfaceModule
{
public:
    FakeInterfaceModule(const std::string& tlType, const FakeInterface& entry);
    ~FakeInterfaceModule() override;

    std::string GetTLType() const override { return m_tlType; }
    std::string GetDisplayName() const override { return m_displayName; }
    // The cameras of the interface's FakeInterface entry that answer, by the device-list contract of the base.
    bool UpdateDeviceList(uint64_t timeoutMs) override;

private:
    const std::string m_tlType;
    const std::string m_displayName;
};

class FakeInterfaceEnumerator : public InterfaceEnumerator
{
public:
    explicit FakeInterfaceEnumerator(const FakeTechnology& entry);
    ~FakeInterfaceEnumerator() override;

    void SetUp(SystemRegisters& registers, const zv::IgnoreTable& ignoreTable) override;
    void CleanUp(SystemRegisters& registers) override;
    void OnSystemModuleWrite(SystemRegisters& registers) override;
    // Keeps one module per interface of the technology: vanished ones deleted, new ones appended with
    // their device-update behaviour from the ignore table.
    bool UpdateInterfaceList(const zv::IgnoreTable& ignoreTable) override;
};

} // namespace zv::test
