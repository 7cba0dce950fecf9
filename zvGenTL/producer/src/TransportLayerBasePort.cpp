#include "praxen/TransportLayerBasePort.h"

#include <mutex>
#include <set>

namespace {

struct LivePorts
{
    // Guards ports.
    std::mutex mutex;
    std::set<const IAbstractPort*> ports;
};

LivePorts& livePorts()
{
    static LivePorts s_ports;
    return s_ports;
}

} // namespace

TransportLayerBasePort::TransportLayerBasePort()
{
    LivePorts& live = livePorts();
    std::scoped_lock lock(live.mutex);
    live.ports.insert(this);
}

TransportLayerBasePort::~TransportLayerBasePort()
{
    LivePorts& live = livePorts();
    std::scoped_lock lock(live.mutex);
    live.ports.erase(this);
}

void TransportLayerBasePort::CreateLivePortRegistry()
{
    livePorts();
}

TransportLayerBasePort* TransportLayerBasePort::FindLivePort(const void* pHandle)
{
    LivePorts& live = livePorts();
    std::scoped_lock lock(live.mutex);
    auto it = live.ports.find(static_cast<const IAbstractPort*>(pHandle));
    if (it == live.ports.end())
        return nullptr;
    // A registered address is the IAbstractPort part of a TransportLayerBasePort under construction or alive.
    return static_cast<TransportLayerBasePort*>(const_cast<IAbstractPort*>(*it));
}
