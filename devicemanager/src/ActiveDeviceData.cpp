#include "ActiveDeviceData.h"

#include <utility>

namespace zv {

void releaseMutex(std::unique_ptr<CMutex>& pMutex)
{
    if (pMutex == nullptr)
        return;
    pMutex->unlock();
    pMutex.reset();
}

ActiveDeviceData::ActiveDeviceData(std::unique_ptr<CMutex> pDeviceMutex, int32_t hDrv, HOBJ hDev)
    : m_hDev(hDev), m_pDeviceMutex(std::move(pDeviceMutex)), m_functionInterface(hDrv)
{
}

ActiveDeviceData::~ActiveDeviceData()
{
    releaseMutex(m_pDeviceMutex);
}

void ActiveDeviceData::releaseDeviceMutex()
{
    releaseMutex(m_pDeviceMutex);
}

} // namespace zv
