/*
 * Turns the scripted interface module into a GigE Vision interface by giving it a GenApi
 * description and the register contents behind it. Both halves share one address map, written out
 * as literals in each, so an address or length changed in the description has to change in
 * scriptGevInterface() as well. The options in ScriptedGevInterface decide the subnet, the unicast
 * destination, the selector's range and whether the advanced discovery feature exists.
 */
#include "ScriptedGevInterface.h"

#include <string>

namespace {

constexpr const char* kGevInterfaceID = "ScriptedIF";

std::string gevInterfaceDescription(const ScriptedGevInterface& gev)
{
    // extra is further XML placed after pPort. The MAC address uses it for NoCache, so that each
    // read goes to the register instead of a cached value.
    const auto reg = [](const char* name, int address, int length, const char* access, const char* extra = "") {
        return std::string("<IntReg Name=\"") + name + "\"><Address>" + std::to_string(address) + "</Address><Length>" +
               std::to_string(length) + "</Length><AccessMode>" + access + "</AccessMode><pPort>Device</pPort>" +
               extra + "<Sign>Unsigned</Sign><Endianess>LittleEndian</Endianess></IntReg>";
    };
    // Makes two nodes: an Integer that carries the range 0 to maximum, and the writable register
    // behind it, named with "Reg" appended, such as DeviceSelectorReg.
    const auto selector = [&](const char* name, int address, long long maximum) {
        return std::string("<Integer Name=\"") + name + "\"><pValue>" + name + "Reg</pValue><Min>0</Min><Max>" +
               std::to_string(maximum) + "</Max></Integer>" +
               reg((std::string(name) + "Reg").c_str(), address, 4, "RW");
    };
    // Each string takes 16 bytes, so the two at 0x40 and 0x50 exactly adjoin.
    const auto text = [](const char* name, int address) {
        return std::string("<StringReg Name=\"") + name + "\"><Address>" + std::to_string(address) +
               "</Address><Length>16</Length><AccessMode>RO</AccessMode><pPort>Device</pPort></StringReg>";
    };
    std::string features;
    // These are references only; each name needs a node of the same name in the text returned
    // below.
    for (const char* name :
         {"InterfaceID", "InterfaceType", "DeviceSelector", "DeviceID", "GevDeviceMACAddress", "GevDeviceIPAddress",
          "GevDeviceSubnetMask", "GevInterfaceSubnetSelector", "GevInterfaceSubnetIPAddress", "GevInterfaceSubnetMask",
          "zvGevInterfaceMTU", "zvUnicastDeviceDiscoveryCommandCount", "zvUnicastDeviceDiscoveryCommandSelector",
          "zvUnicastDeviceDiscoveryDestinationIPAddress"})
        features += std::string("<pFeature>") + name + "</pFeature>";
    std::string advanced;
    // The reference and its nodes are added together, as a reference without its node would leave
    // the description inconsistent.
    if (gev.hasAdvancedDiscovery) {
        features += "<pFeature>zvGevAdvancedDeviceDiscoveryEnable</pFeature>";
        advanced =
            "<Boolean Name=\"zvGevAdvancedDeviceDiscoveryEnable\"><pValue>AdvancedDiscoveryReg</pValue>"
            "</Boolean>" +
            reg("AdvancedDiscoveryReg", static_cast<int>(ScriptedGevInterface::kAdvancedDiscoveryRegister), 4, "RW");
    }
    return "<RegisterDescription><Category Name=\"Root\"><pFeature>DeviceEnumeration</pFeature></Category>"
           "<Category Name=\"DeviceEnumeration\">" +
           features + "</Category>" + selector("DeviceSelector", 0x00, gev.selectorMaximum) +
           selector("GevInterfaceSubnetSelector", 0x04, 0) +
           reg("GevDeviceMACAddress", 0x08, 8, "RO", "<Cachable>NoCache</Cachable>") +
           reg("GevDeviceIPAddress", 0x10, 4, "RO") + reg("GevDeviceSubnetMask", 0x14, 4, "RO") +
           reg("GevInterfaceSubnetIPAddress", 0x18, 4, "RO") + reg("GevInterfaceSubnetMask", 0x1C, 4, "RO") +
           "<Enumeration Name=\"InterfaceType\"><EnumEntry Name=\"GigEVision\"><Value>1</Value></EnumEntry>"
           "<EnumEntry Name=\"Custom\"><Value>2</Value></EnumEntry><pValue>InterfaceTypeReg</pValue></Enumeration>" +
           reg("InterfaceTypeReg", 0x20, 4, "RO") + reg("zvGevInterfaceMTU", 0x24, 4, "RO") +
           reg("zvUnicastDeviceDiscoveryCommandCount", 0x28, 4, "RO") +
           reg("zvUnicastDeviceDiscoveryCommandSelector", 0x2C, 4, "RW") +
           reg("zvUnicastDeviceDiscoveryDestinationIPAddress", 0x30, 4, "RO") + advanced + text("InterfaceID", 0x40) +
           text("DeviceID", 0x50) + "<Port Name=\"Device\"/></RegisterDescription>";
}

} // namespace

void scriptGevInterface(zv::test::CScriptedProducerClient& client, const ScriptedGevInterface& gev)
{
    // Writes the lowest byte first, as the description declares: 0xC0A80064 becomes 64 00 A8 C0 in
    // hex. The byte count must equal the register's Length, 4 for all but the MAC address.
    const auto setRegister = [&](uint64_t address, uint64_t value, size_t bytes = 4) {
        std::string text;
        for (size_t i = 0; i < bytes; ++i)
            text += static_cast<char>((value >> (8 * i)) & 0xFF);
        client.setRegisters(SCRIPTED_MODULE_INTERFACE, kGevInterfaceID, address, text);
    };
    client.setDescription(SCRIPTED_MODULE_INTERFACE, kGevInterfaceID, "InterfaceModule.xml",
                          gevInterfaceDescription(gev));
    // The explicit length keeps the terminating zero, which a plain literal would lose: 10
    // characters and the zero make 11, and 8 and the zero make 9 below.
    client.setRegisters(SCRIPTED_MODULE_INTERFACE, kGevInterfaceID, 0x40, std::string("ScriptedIF\0", 11));
    client.setRegisters(SCRIPTED_MODULE_INTERFACE, kGevInterfaceID, 0x50, std::string("GCDEV167\0", 9));
    // The six bytes of the address sit at the low end of the 8-byte register; the top two bytes
    // are 0.
    setRegister(0x08, kScriptedGevDeviceMAC, 8);
    setRegister(0x10, kScriptedGevDeviceIP);
    setRegister(0x14, kScriptedGevDeviceMask);
    setRegister(0x18, gev.subnetIP);
    setRegister(0x1C, gev.subnetMask);
    // 1 is the value of the "GigEVision" entry of InterfaceType.
    setRegister(0x20, 1);
    setRegister(0x24, 1500);
    // The count follows from the address: 1 destination if one is set, otherwise 0.
    setRegister(0x28, gev.unicastIP != 0 ? 1 : 0);
    setRegister(0x30, gev.unicastIP);
}
