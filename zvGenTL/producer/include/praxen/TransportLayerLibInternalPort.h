#pragma once

#include "praxen/ModuleDescriptionTable.h"
#include "praxen/TransportLayerBasePort.h"

#include "osAbstraction/CCriticalSection.h"

#include <cstddef>
#include <cstdint>
#include <string>

// A module that the producer describes itself (system, interface, device, data stream, buffer): a register map
// in host memory (addresses below 0x1_0000_0000, sections given by GetRegisterMemory) and, from 0x1_0000_0000,
// read-only windows onto the module type's embedded descriptions.
class TransportLayerLibInternalPort : public TransportLayerBasePort
{
public:
    // pParent: the module above this one, not owned; null until the parent attaches the module (SetParent).
    TransportLayerLibInternalPort(ModuleType moduleType, TransportLayerLibInternalPort* pParent);

    ModuleType GetModuleType() const { return m_moduleType; }
    TransportLayerLibInternalPort* GetParent() const { return m_pParent; }
    // Stores the parent, then calls OnSetParent.
    void SetParent(TransportLayerLibInternalPort* pParent);

    bool HasReadAccess() const override { return true; }
    bool HasWriteAccess() const override { return true; }
    // The URLs of the type's descriptions, each followed by "?SchemaVersion=<major>.<minor>.0".
    void GetPortURL(char* pBuffer, size_t* piSize) override;
    uint32_t GetNumPortURLs() override;
    const zv::PortURLInfo& GetPortURLInfo(uint32_t index) override;
    bool IsBigEndian() const override { return false; }
    bool IsAccessAvailable() const override { return true; }
    bool IsAccessImplemented() const override { return true; }
    // Registers: a request running past the section end delivers what fits, sets *piSize to it and throws
    // ETLInvalidAddress. Descriptions: a request running past the text throws ETLInvalidParameter, nothing copied.
    void Read(uint64_t address, void* pBuffer, size_t* piSize) override;
    // Registers only. A read-only section throws ETLAccessDenied, nothing written; a request running past the
    // section end keeps the part that fits, runs OnWrite for it, sets *piSize and throws ETLInvalidAddress.
    void Write(uint64_t address, const void* pBuffer, size_t* piSize) override;

    // The section of the register map that holds address: its first byte, its size, the address's offset in it
    // and whether the port may write it (1) or not (0). Every output pointer may be null. An address in no section
    // gives null and 0 for every output.
    virtual uint8_t* GetRegisterMemory(uint64_t address, uint32_t* pWritable, size_t* pSectionSize, size_t* pOffset);
    // Runs after a port write stored size bytes at address, with the register lock held; must not take the global
    // producer lock (a destroyer holds it while it waits for this module's access lock). Work that needs the
    // global lock is noted here and done in OnWriteCompleted.
    virtual void OnWrite(uint64_t address, size_t size);
    virtual void OnSetParent(TransportLayerLibInternalPort* pParent);
    // Runs after a port write of this module, when the port functions have released the module's access lock and
    // taken the global producer lock again, and only while the module is still alive: the work of OnWrite that
    // needs the global lock.
    virtual void OnWriteCompleted();

protected:
    // Guards the register memory against port transfers that run at the same time; held by Read, Write and
    // OnWrite. Lock order: the global producer lock, the access lock, then this lock.
    zv::CCriticalSection& GetRegisterLock() const { return m_registerLock; }

private:
    void ReadDescription(uint64_t address, void* pBuffer, size_t* piSize) const;

    const ModuleType m_moduleType;
    TransportLayerLibInternalPort* m_pParent;
    mutable zv::CCriticalSection m_registerLock;
};
