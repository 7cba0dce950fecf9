#pragma once

// The type behind every port handle of the producer: a module (system, interface, device, data stream, buffer) or
// a device's remote-device port. A handle is the address of this part of the object (HandleOf).
class IAbstractPort
{
public:
    IAbstractPort() = default;
    virtual ~IAbstractPort() = default;
    IAbstractPort(const IAbstractPort&) = delete;
    IAbstractPort& operator=(const IAbstractPort&) = delete;
};

// The GenTL handle of a port object.
inline void* HandleOf(IAbstractPort& port)
{
    return &port;
}
