#include "CComponent.h"

#include "CAccessToken.h"
#include "CCallback.h"
#include "CMethod.h"
#include "CPropList.h"
#include "base/Exceptions.h"
#include "base/textHelpers.h"

namespace zv {

CComponent::CComponent(std::string name, CPropList* pOwner, uint64_t userData)
    : m_userData(userData), m_pOwner(pOwner), m_name(std::move(name))
{
}

CComponent::CComponent(const CComponent& source, CPropList* pNewOwner, const std::string* pNewName)
    : m_changeCounter(source.m_changeCounter), m_attributeChangeCounter(source.m_attributeChangeCounter),
      m_userData(source.m_userData), m_changeHandlerSuppressed(source.m_changeHandlerSuppressed),
      m_callbacksSuppressed(source.m_callbacksSuppressed), m_pChangeHandler(source.m_pChangeHandler),
      m_changeHandlerLife(source.m_changeHandlerLife), m_isValid(source.m_isValid), m_pOwner(pNewOwner), m_name(pNewName ? *pNewName : source.m_name)
{
    if (source.m_pChangedCallback) {
        m_pChangedCallback = source.m_pChangedCallback;
        m_pChangedCallback->attach(this);
    }
    if (source.m_pUpdateRequestCallback) {
        m_pUpdateRequestCallback = source.m_pUpdateRequestCallback;
        m_pUpdateRequestCallback->attach(this);
    }
}

CComponent::~CComponent()
{
    m_pLife.reset();
    if (m_pChangedCallback)
        m_pChangedCallback->detachWithoutWaiting(this);
    if (m_pUpdateRequestCallback)
        m_pUpdateRequestCallback->detachWithoutWaiting(this);
}

HOBJ CComponent::handle() const
{
    return m_pOwner ? CPropList::makeHandle(m_pOwner->listID(), m_index) : INVALID_ID;
}

bool CComponent::isWritableWith(const CAccessToken& token) const
{
    return token.canWrite() || m_pSharedData->hasFlag(cfWriteAccess);
}

void CComponent::runChangedCallback(CCallback* pCallback, HOBJ handle)
{
    pCallback->addRef();
    pCallback->setEnabled(false);
    const auto finishRun = [pCallback] {
        pCallback->setEnabled(true);
        if (pCallback->release() == 0)
            delete pCallback;
    };
    try {
        pCallback->execute(handle, nullptr, 0);
    } catch (...) {
        finishRun();
        throw;
    }
    finishRun();
}

int CComponent::notifyChange(int valueChanged, int attributeChanged, int /*propagate*/, int forceCallback)
{
    ++m_changeCounter;
    if (attributeChanged != 0)
        ++m_attributeChangeCounter;
    if (!m_pOwner)
        return 0;
    // The owners' callbacks, the handler and the callback run user code, which may delete this component.
    const LifeToken life = m_pLife;
    m_pOwner->notifyFromEntry(valueChanged, attributeChanged);
    throwIfGone(life);
    int result = 0;
    if (valueChanged != 0 && changeHandler() != nullptr && m_changeHandlerSuppressed == 0) {
        result = m_pOwner->callChangeHandler(m_index);
        throwIfGone(life);
    }
    // The callback slot is read afresh: the handler may have changed it.
    if (((valueChanged & 1) != 0 || forceCallback != 0) && m_pChangedCallback && m_pChangedCallback->isEnabled() &&
        m_callbacksSuppressed == 0) {
        runChangedCallback(m_pChangedCallback, handle());
        throwIfGone(life);
    }
    return result;
}

int CComponent::replaceCallback(CCallback*& slot, CCallback* pCallback)
{
    if (slot == pCallback)
        return 0;
    CCallback* pOld = slot;
    slot = pCallback;
    int result = 0;
    if (pOld) {
        // The detach may wait for a run with the lock given up, and this component may go meanwhile.
        const LifeToken life = m_pLife;
        result = pOld->detach(this) ? 1 : 0;
        throwIfGone(life);
    }
    if (pCallback)
        result = pCallback->attach(this) ? 1 : 0;
    return result;
}

int CComponent::configureCallback(uint32_t type, CCallback* pCallback)
{
    switch (type) {
    case ctChanged:
        return replaceCallback(m_pChangedCallback, pCallback);
    case ctUpdateRequest:
        return replaceCallback(m_pUpdateRequestCallback, pCallback);
    default:
        throw EImplementationMissing(zv::sprintf("Invalid/Unsupported callback type(%d) passed to function %s",
                                                 static_cast<int>(type), "configureCallback"));
    }
}

int CComponent::attachCallback(CCallback* pCallback)
{
    return configureCallback(pCallback->type(), pCallback);
}

void CComponent::invalidate()
{
    m_isValid = 0;
    notifyChange(0, 1, 1, 1);
}

bool CComponent::setChangeHandlerSuppressed(bool suppressed)
{
    const bool wasSuppressed = m_changeHandlerSuppressed != 0;
    m_changeHandlerSuppressed = suppressed ? 1 : 0;
    if (wasSuppressed != suppressed)
        notifyChange(1, 1);
    return wasSuppressed;
}

bool CComponent::setCallbacksSuppressed(bool suppressed)
{
    const bool wasSuppressed = m_callbacksSuppressed != 0;
    m_callbacksSuppressed = suppressed ? 1 : 0;
    return wasSuppressed;
}

void CComponent::setChangeHandler(CMethod* pHandler, uint32_t callbackType)
{
    if (callbackType != ctChanged)
        throw EImplementationMissing(zv::sprintf("Invalid callback type(%d) passed for registration. OnRead/OnWrite "
                                                 "callbacks should no longer be passed to this function.",
                                                 static_cast<int>(callbackType)));
    if (changeHandler() == pHandler)
        return;
    m_pChangeHandler = pHandler;
    m_changeHandlerLife = pHandler != nullptr ? pHandler->lifeToken() : LifeToken{};
    notifyChange(1, 1);
}

void CComponent::fireChangedCallback(uint16_t listID)
{
    if (m_pChangedCallback && m_pChangedCallback->isEnabled() && m_callbacksSuppressed == 0)
        runChangedCallback(m_pChangedCallback, CPropList::makeHandle(listID, m_index));
}

void CComponent::requestUpdate()
{
    if (!needsUpdate())
        return;
    const LifeToken life = m_pLife;
    m_isValid = 1;
    // A reference is held, so that a deletion of the callback meanwhile ends with this run.
    CCallback* pCallback = m_pUpdateRequestCallback;
    pCallback->addRef();
    const auto releaseCallback = [pCallback] {
        if (pCallback->release() == 0)
            delete pCallback;
    };
    try {
        pCallback->execute(handle(), nullptr, 0);
    } catch (...) {
        releaseCallback();
        throw;
    }
    releaseCallback();
    throwIfGone(life);
}

void CComponent::setDefaultFlag(bool isDefault)
{
    if (m_pOwner && m_pOwner->isDefault() != isDefault)
        m_pOwner->setDefaultFlag(isDefault);
    m_isDefault = isDefault ? 1 : 0;
}

void CComponent::addSelectedFeature(CComponent& other, const CAccessToken& token)
{
    if (!token.canWrite())
        throw ENoWriteRights("No write rights for component '" + m_name + "'");
    if (m_pOwner != other.m_pOwner) {
        throw EInvalidInputParameter(zv::sprintf(
            "A component can only select features having the same owner! '%s' is owned by '%s' while the feature it "
            "shall select('%s') is owned by '%s'",
            m_name.c_str(), m_pOwner ? m_pOwner->name().c_str() : "null", other.m_name.c_str(),
            other.m_pOwner ? other.m_pOwner->name().c_str() : "null"));
    }
    m_pSharedData->addFeature(CComponentSharedData::TFeatureList::selected, other, this);
    other.m_pSharedData->addFeature(CComponentSharedData::TFeatureList::selecting, *this, &other);
}

} // namespace zv
