#include "CCallback.h"

#include "CComponent.h"
#include "kelvaneLog.h"

namespace zv {

CCallback::CCallback(uint32_t type, const ParamRecord* pUserRecords, size_t count)
    : m_type(type), m_userRecords(pUserRecords ? pUserRecords : nullptr, pUserRecords ? pUserRecords + count : nullptr)
{
}

CCallback::~CCallback()
{
    while (!m_components.empty()) {
        auto* pComponent = const_cast<CComponent*>(*m_components.begin());
        if (pComponent->configureCallback(m_type, nullptr) == 0 || m_components.count(pComponent) != 0) {
            kelvaneLogWriter()->writeInformation(
                "%s(%d)(%p): Failed to unregister from component '%s'(%p). Most likely someone else has temporarily "
                "unregistered the callback in parallel. Removing dead reference now.\n",
                "~CCallback", __LINE__, static_cast<void*>(this), pComponent->name().c_str(),
                static_cast<void*>(pComponent));
            m_components.erase(pComponent);
        }
    }
}

bool CCallback::attach(CComponent* pComponent)
{
    return m_components.insert(pComponent).second;
}

bool CCallback::detach(CComponent* pComponent)
{
    return m_components.erase(pComponent) != 0;
}

} // namespace zv
