#pragma once

#include "proptree/kelvaneTypes.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace zv {

// The open drivers of a plug-in by the handle of their "DriverData" list. DriverClose finds its driver here rather
// than through the driver's "GetInstance@p", whose int result cannot carry a 64-bit address. DriverInit and
// DriverClose may come from several threads at once.
template <class TDriver> class DriverInstanceMap
{
public:
    void add(HOBJ hDriverData, std::unique_ptr<TDriver> pDriver)
    {
        std::scoped_lock lock(m_mutex);
        m_drivers[hDriverData] = std::move(pDriver);
    }

    // Destroys the driver of hDriverData, outside the lock: the destruction ends the waits on its device and joins
    // its threads. False when there is none.
    bool close(HOBJ hDriverData)
    {
        std::unique_ptr<TDriver> pDriver;
        {
            std::scoped_lock lock(m_mutex);
            const auto it = m_drivers.find(hDriverData);
            if (it == m_drivers.end())
                return false;
            pDriver = std::move(it->second);
            m_drivers.erase(it);
        }
        pDriver.reset();
        return true;
    }

    bool empty() const
    {
        std::scoped_lock lock(m_mutex);
        return m_drivers.empty();
    }

    // Calls visit with every open driver, under the lock.
    template <class TVisit> void forEach(TVisit&& visit)
    {
        std::scoped_lock lock(m_mutex);
        for (const auto& entry : m_drivers)
            visit(*entry.second);
    }

private:
    mutable std::mutex m_mutex;
    std::map<HOBJ, std::unique_ptr<TDriver>> m_drivers;
};

} // namespace zv
