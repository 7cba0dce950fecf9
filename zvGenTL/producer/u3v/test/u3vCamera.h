#pragma once

#include "fakeUSB.h"
#include "praxen/InterfaceModule.h"
#include "u3v/osAbstractionUSB.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "gentlcommon/GenTLExtensions.h"

// A USB3 Vision camera of the fake libusb and the interface module above it, for the tests and benchmarks.
namespace u3vtest {

// The camera's bootstrap layout in the fake's register space.
inline constexpr uint64_t kSBRM = 0x10000;
inline constexpr uint64_t kSIRM = 0x20000;
inline constexpr uint64_t kEIRM = 0x30000;
inline constexpr uint64_t kManifestTable = 0x40000;
// A 64 KiB block of patterned bytes for large transfers.
inline constexpr uint64_t kDataBlock = 0x100000;
inline constexpr size_t kDataBlockSize = 0x10000;
inline constexpr uint32_t kResponseTime_ms = 200;
inline constexpr uint16_t kVendorID = 0x2BAD;
inline constexpr uint16_t kProductID = 0x0042;
inline constexpr char kSerial[] = "S1234";
inline constexpr char kDeviceID[] = "VID2BAD_PID0042_S1234";
inline constexpr uint8_t kControlOut = 0x01;
inline constexpr uint8_t kControlIn = 0x81;

inline fakeusb::Endpoint bulkEndpoint(uint8_t address, uint16_t maxPacketSize = 1024)
{
    fakeusb::Endpoint endpoint;
    endpoint.address = address;
    endpoint.attributes = 0x02;
    endpoint.maxPacketSize = maxPacketSize;
    return endpoint;
}

inline fakeusb::Interface u3vInterface(uint8_t protocol, const std::vector<fakeusb::Endpoint>& endpoints)
{
    fakeusb::AltSetting setting;
    setting.interfaceProtocol = protocol;
    setting.endpoints = endpoints;
    fakeusb::Interface interface;
    interface.altSettings.push_back(setting);
    return interface;
}

// A USB3 Vision camera: control interface 0 (0x01 OUT, 0x81 IN), event interface 1 (0x82), streaming interface 2
// (0x83), its GenCP device with ABRM, SBRM (command and acknowledge lengths 1024 and 1036, one stream channel),
// SIRM, EIRM, a manifest of one entry and a patterned data block.
inline fakeusb::Device u3vCamera()
{
    fakeusb::Device device;
    device.vendorID = kVendorID;
    device.productID = kProductID;
    device.iManufacturer = 1;
    device.iProduct = 2;
    device.iSerialNumber = 3;
    device.strings = {{1, "Maker"}, {2, "Camera"}, {3, kSerial}};
    fakeusb::Configuration configuration;
    configuration.interfaces.push_back(u3vInterface(0, {bulkEndpoint(kControlOut), bulkEndpoint(kControlIn)}));
    configuration.interfaces.push_back(u3vInterface(1, {bulkEndpoint(0x82)}));
    configuration.interfaces.push_back(u3vInterface(2, {bulkEndpoint(0x83)}));
    device.configurations.push_back(configuration);
    device.genCP.isPresent = true;
    return device;
}

inline void putLE(std::vector<uint8_t>& bytes, size_t offset, uint64_t value, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
    }
}

// A manifest entry of 64 bytes: file version, zip or xml, schema version, register address, size and SHA-1.
inline std::vector<uint8_t> manifestEntry(uint8_t major, uint8_t minor, uint16_t subminor, bool isZip,
                                          uint8_t schemaMajor, uint8_t schemaMinor, uint64_t address, uint64_t size)
{
    std::vector<uint8_t> entry(64, 0);
    putLE(entry, 0, subminor, 2);
    entry[2] = minor;
    entry[3] = major;
    putLE(entry, 4, isZip ? 1u << 10 : 0, 2);
    entry[6] = schemaMinor;
    entry[7] = schemaMajor;
    putLE(entry, 8, address, 8);
    putLE(entry, 16, size, 8);
    for (size_t i = 0; i < 20; ++i) {
        entry[24 + i] = static_cast<uint8_t>(0xA0 + i);
    }
    return entry;
}

// Fills the register space of an added camera.
inline void writeBootstrapRegisters(size_t index)
{
    fakeusb::setMemory(index, 0, std::vector<uint8_t>(0x200, 0));
    fakeusb::setRegister64(index, 0x01C4, (1u << 3) | (1u << 12));
    fakeusb::setRegister32(index, 0x01CC, kResponseTime_ms);
    fakeusb::setRegister64(index, 0x01D0, kManifestTable);
    fakeusb::setRegister64(index, 0x01D8, kSBRM);
    fakeusb::setRegister64(index, 0x01FC, 1);
    fakeusb::setMemory(index, kSBRM, std::vector<uint8_t>(0x40, 0));
    fakeusb::setRegister64(index, kSBRM + 0x04, 0x3);
    fakeusb::setRegister32(index, kSBRM + 0x14, 1024);
    fakeusb::setRegister32(index, kSBRM + 0x18, 1036);
    fakeusb::setRegister32(index, kSBRM + 0x1C, 1);
    fakeusb::setRegister64(index, kSBRM + 0x20, kSIRM);
    fakeusb::setRegister32(index, kSBRM + 0x28, 0x40);
    fakeusb::setRegister64(index, kSBRM + 0x2C, kEIRM);
    fakeusb::setRegister32(index, kSBRM + 0x34, 0x20);
    fakeusb::setMemory(index, kSIRM, std::vector<uint8_t>(0x40, 0));
    fakeusb::setMemory(index, kEIRM, std::vector<uint8_t>(0x20, 0));
    std::vector<uint8_t> manifest(8 + 64, 0);
    putLE(manifest, 0, 1, 8);
    const std::vector<uint8_t> entry = manifestEntry(1, 2, 3, true, 1, 1, 0x80000, 0x1234);
    std::copy(entry.begin(), entry.end(), manifest.begin() + 8);
    fakeusb::setMemory(index, kManifestTable, manifest);
    std::vector<uint8_t> block(kDataBlockSize);
    for (size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    }
    fakeusb::setMemory(index, kDataBlock, block);
}

// The discovery record of u3vCamera: GenCP 1.1, USB3 Vision 1.0, super speed.
inline zv::USBDeviceRecord cameraRecord()
{
    zv::USBDeviceRecord record;
    record.vendorID = kVendorID;
    record.productID = kProductID;
    record.speedIndex = 3;
    record.location = "01100000";
    record.strings = {{zv::usManufacturer, "Maker"},
                      {zv::usProduct, "Camera"},
                      {zv::usSerialNumber, kSerial},
                      {zv::usGenCPVersion, "65537"},
                      {zv::usU3VVersion, "65536"},
                      {zv::usDeviceGUID, "a1b2c3d4e5f6"},
                      {zv::usVendorName, "Vendor"},
                      {zv::usModelName, "Model"},
                      {zv::usFamilyName, "Family"},
                      {zv::usDeviceVersion, "2.0"},
                      {zv::usManufacturerInfo, "FV=0.54.3650.2"},
                      {zv::usU3VSerialNumber, kSerial},
                      {zv::usUserDefinedName, "Left"}};
    record.hasU3VInterface = true;
    return record;
}

// The interface module the devices of the tests hang below: a USB host controller by the name "xhci_hcd".
class StandInInterfaceModule : public InterfaceModule
{
public:
    StandInInterfaceModule()
    {
        Registers().WriteText(interfaceRegisters::kInterfaceID, interfaceRegisters::kInterfaceIDBytes,
                              "xhci_hcd@01000000");
    }
    std::string GetTLType() const override { return "U3V"; }
    std::string GetDisplayName() const override { return "USB3 host controller"; }
    std::string GetInfoString(INTERFACE_INFO_CMD iInfoCmd) const override
    {
        return iInfoCmd == INTERFACE_INFO_NAME ? "xhci_hcd" : InterfaceModule::GetInfoString(iInfoCmd);
    }
    bool UpdateDeviceList(uint64_t) override { return false; }
};

} // namespace u3vtest
