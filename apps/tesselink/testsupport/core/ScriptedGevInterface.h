#pragma once

#include "scriptedProducerClient/CScriptedProducerClient.h"

#include <cstdint>

// The scripted camera's interface ("ScriptedIF") as a GigE Vision interface with one subnet, holding the camera
// ("GCDEV167") at kScriptedGevDeviceIP / kScriptedGevDeviceMask with its MAC address, its MTU 1500.
constexpr uint64_t kScriptedGevDeviceMAC = 0x000C8D6100ABull;
constexpr uint64_t kScriptedGevDeviceIP = 0xC0A80064;   // 192.168.0.100
constexpr uint64_t kScriptedGevDeviceMask = 0xFFFFFF00; // 255.255.255.0

struct ScriptedGevInterface
{
    uint64_t subnetIP = 0xC0A80001;
    uint64_t subnetMask = kScriptedGevDeviceMask;
    // 0: no unicast destination.
    uint64_t unicastIP = 0;
    // The largest device index the producer reports.
    long long selectorMaximum = 0;
    // The interface offers a writable "zvGevAdvancedDeviceDiscoveryEnable" (register kAdvancedDiscoveryRegister).
    bool hasAdvancedDiscovery = false;

    static constexpr uint64_t kAdvancedDiscoveryRegister = 0x34;
};

// Gives the interface module of the scripted camera (made already) that description and those registers.
void scriptGevInterface(zv::test::CScriptedProducerClient& client, const ScriptedGevInterface& gev);
