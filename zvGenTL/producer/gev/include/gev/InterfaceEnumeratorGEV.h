#pragma once

#include "gev/TrafficSim.h"

#include "praxen/InterfaceEnumerator.h"

// The GigE Vision technology of the producer: one interface module per host network adapter with a usable IPv4
// address, kept in step with the adapters, its GigE Vision features in the System module's registers, and the one
// dummy-packet sender of the producer, switched by two System module features.
class InterfaceEnumeratorGEV : public InterfaceEnumerator
{
public:
    InterfaceEnumeratorGEV();
    // The dummy-packet thread ends first.
    ~InterfaceEnumeratorGEV() override;

    // Implemented bits and values of the GigE Vision features, then OnSystemModuleWrite: the dummy packets start.
    void SetUp(SystemRegisters& registers, const zv::IgnoreTable& ignoreTable) override;
    // Stops the dummy packets, then the base's clean-up.
    void CleanUp(SystemRegisters& registers) override;
    // zvGevChannelDummyPacketSendInterval and zvGevChannelDummyPacketSendEnable into the dummy-packet sender.
    void OnSystemModuleWrite(SystemRegisters& registers) override;
    // Lost adapters' interfaces go (unless they keep lost devices), surviving ones follow their adapter, usable
    // new adapters get an interface with their unicast destinations and device-list behaviour from ignoreTable.
    bool UpdateInterfaceList(const zv::IgnoreTable& ignoreTable) override;

    TrafficSim& GetTrafficSim() { return m_trafficSim; }

private:
    TrafficSim m_trafficSim;
};
