#include "CCallbackComponentChanged.h"

#include "base/Exceptions.h"

namespace zv {

CCallbackComponentChanged::CCallbackComponentChanged(TComponentChangedFunction pFunction,
                                                     const ParamRecord* pUserRecords, size_t count)
    : CCallback(ctChanged, pUserRecords, count), m_pFunction(pFunction)
{
    if (!m_pFunction)
        throw EInvalidInputParameter("CCallbackComponentChanged: Invalid 'pFunction' pointer detected!");
}

int CCallbackComponentChanged::execute(HOBJ handle, const ParamRecord* /*pRecords*/, size_t /*recordCount*/)
{
    void* pUserData = userRecords().empty() ? nullptr : userRecords().front().value.ptrRep;
    const TComponentChangedFunction pFunction = m_pFunction;
    return runWithLockReleased([&] {
        pFunction(handle, pUserData);
        return 0;
    });
}

} // namespace zv
