#include "ActiveDeviceData.h"

#include "base/CCompAccessLockScope.h"
#include "base/propertyTreeErrors.h"
#include "base/textHelpers.h"
#include "deviceManagerExceptions.h"
#include "kelvane/kelvaneObjects.h"
#include "propertyTreeAccess.h"
#include "quandor/quandor.h"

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

// ---- Request objects ----

namespace {

constexpr uint32_t kEntryIndexMask = 0xFFFFu;

// The list a component lies in, as its entry in the owner list.
HOBJ owningList(HOBJ hObj)
{
    ParamRecord out{};
    if (zvCompGetParam(hObj, pidParentList, nullptr, 0, &out, 1, 1) != 0)
        return INVALID_ID;
    return out.value.hObj;
}

// Compares under the component access lock, which keeps the tree's text valid, without copying it.
bool hasName(HOBJ hObj, const std::string& name)
{
    if (!componentExists(hObj))
        return false;
    const CCompAccessLockScope lock;
    ParamRecord out{};
    return zvCompGetParam(hObj, pidName, nullptr, 0, &out, 1, 1) == 0 && out.value.pcRep != nullptr &&
           name == out.value.pcRep;
}

} // namespace

HOBJ ActiveDeviceData::requestEntry(size_t index) const
{
    const HOBJ hRequests = m_functionInterface.requests();
    const HOBJ hEntry = (firstChild(hRequests) & ~kEntryIndexMask) | static_cast<HOBJ>(index);
    return componentExists(hEntry) ? hEntry : INVALID_ID;
}

void ActiveDeviceData::syncRequestObjects()
{
    const HOBJ hRequests = m_functionInterface.requests();
    size_t count = 0;
    if (hRequests != INVALID_ID) {
        ParamRecord in[3] = {};
        in[0].type = prtFlags;
        in[1].type = prtFlags;
        in[2].type = prtUInt;
        ParamRecord out{};
        const int code = zvCompGetParam(hRequests, pidElementCount, in, 3, &out, 1, 1);
        if (code != 0)
            throwPropertyTreeError(hRequests, code);
        count = out.value.uintRep;
    }
    if (m_requests.size() > count)
        m_requests.resize(count);
    while (m_requests.size() < count)
        m_requests.push_back(std::make_shared<DMR_Request>(requestEntry(m_requests.size())));
}

bool ActiveDeviceData::isRequestObjectCurrent(const DMR_Request& request) const
{
    const HOBJ hResult = request.resultHandle();
    if (hResult == INVALID_ID || !hasName(hResult, "Result"))
        return false;
    if (!hasName(owningList(hResult), request.requestName()))
        return false;
    const HOBJ hWidth = request.imageWidthHandle();
    return componentExists(hWidth) && hasName(owningList(owningList(hWidth)), request.requestName());
}

std::shared_ptr<DMR_Request> ActiveDeviceData::getRequest(int32_t requestNr)
{
    syncRequestObjects();
    if (requestNr < 0 || static_cast<size_t>(requestNr) >= m_requests.size())
        throw EDeviceManagerError(sprintf("Request number %u is invalid. There are only %u requests at the moment",
                                          static_cast<unsigned>(requestNr), static_cast<unsigned>(m_requests.size())),
                                  DEV_INVALID_REQUEST_NUMBER);
    std::shared_ptr<DMR_Request>& pRequest = m_requests[static_cast<size_t>(requestNr)];
    if (!isRequestObjectCurrent(*pRequest))
        pRequest = std::make_shared<DMR_Request>(requestEntry(static_cast<size_t>(requestNr)));
    return pRequest;
}

} // namespace zv
