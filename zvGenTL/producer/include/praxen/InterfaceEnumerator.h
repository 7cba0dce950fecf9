#pragma once

#include "praxen/ignoredInterfacesFile.h"

#include <memory>
#include <string>
#include <vector>

class InterfaceModule;
class SystemRegisters;

// The interfaces of one transport technology (network adapters, USB host controllers): finds them, owns one
// interface module per interface and keeps that list current. The System module owns the enumerators and calls
// them under the global producer lock, except OnSystemModuleWrite (see there).
class InterfaceEnumerator
{
public:
    virtual ~InterfaceEnumerator();
    InterfaceEnumerator(const InterfaceEnumerator&) = delete;
    InterfaceEnumerator& operator=(const InterfaceEnumerator&) = delete;

    // The GenTL TL type of the technology ("GEV", "U3V").
    const std::string& GetTLType() const { return m_tlType; }
    // The protocol and its version, as the System module's model name names it.
    const std::string& GetDescription() const { return m_description; }
    // The interface modules in the technology's order; null entries after CleanUp.
    const std::vector<std::unique_ptr<InterfaceModule>>& GetInterfaces() const { return m_interfaces; }

    // Once, in the System module's constructor: the technology's implemented bits and entries of the System
    // module's registers, and its back end.
    virtual void SetUp(SystemRegisters& registers, const zv::IgnoreTable& ignoreTable);
    // Once, in the System module's destructor: stops the technology's background work; the base deletes every
    // interface module after taking its access lock as writer (so that no port transfer is still inside it).
    virtual void CleanUp(SystemRegisters& registers);
    // After every port write of the System module's registers, with the register lock held.
    virtual void OnSystemModuleWrite(SystemRegisters& registers);
    // Rescans the interfaces: vanished ones are closed and deleted, new ones appended with their device-update
    // behaviour from ignoreTable. True when the list changed.
    virtual bool UpdateInterfaceList(const zv::IgnoreTable& ignoreTable) = 0;

protected:
    InterfaceEnumerator(std::string tlType, std::string description);

    // For UpdateInterfaceList: closes the interface at index, takes its access lock as writer (a port transfer
    // inside it ends first), deletes it and erases its entry.
    void RemoveInterface(size_t index);

    std::vector<std::unique_ptr<InterfaceModule>> m_interfaces;

private:
    const std::string m_tlType;
    const std::string m_description;
};

// The producer's enumerators, GigE Vision first, then USB3 Vision; the caller takes ownership. Defined by the
// producer file (and by the tests, for their technologies).
std::vector<std::unique_ptr<InterfaceEnumerator>> CreateInterfaceEnumerators();
