#pragma once

#include "praxen/LockableProducerModule.h"

#include "gentlcommon/GenICamURLParser.h"

#include <cstddef>
#include <cstdint>
#include <string>

// A GenTL port: the register access, port information and description URLs that the port functions ask of every
// module and of the remote-device port. Every object of this class is in the registry of live ports from its
// construction to its destruction, so that a handle is looked up there before its type is tested.
class TransportLayerBasePort : public LockableProducerModule
{
public:
    TransportLayerBasePort();
    ~TransportLayerBasePort() override;

    // The live port whose handle is pHandle; null for an address that is no live port (stale or foreign). Callers
    // hold the global producer lock, under which ports are created and destroyed.
    static TransportLayerBasePort* FindLivePort(const void* pHandle);
    // Creates the registry; the producer file's load calls it, so that the registry outlives every port.
    static void CreateLivePortRegistry();

    virtual bool HasReadAccess() const = 0;
    virtual bool HasWriteAccess() const = 0;
    virtual std::string GetModuleName() const = 0;
    virtual std::string GetPortID() const = 0;
    virtual std::string GetPortName() const = 0;
    virtual std::string GetTLType() const = 0;
    // The GenTL string list of the description URLs, each with its schema version, by the rules of
    // zv::CopyStringListToUserBuffer.
    virtual void GetPortURL(char* pBuffer, size_t* piSize) = 0;
    virtual uint32_t GetNumPortURLs() = 0;
    // index below GetNumPortURLs(); the port functions check it first.
    virtual const zv::PortURLInfo& GetPortURLInfo(uint32_t index) = 0;
    virtual bool IsBigEndian() const = 0;
    virtual bool IsAccessAvailable() const = 0;
    virtual bool IsAccessImplemented() const = 0;
    // *piSize bytes from or to address; on a partial transfer *piSize is what was transferred and an exception
    // follows.
    virtual void Read(uint64_t address, void* pBuffer, size_t* piSize) = 0;
    virtual void Write(uint64_t address, const void* pBuffer, size_t* piSize) = 0;
};
