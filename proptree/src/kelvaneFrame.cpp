#include "kelvaneFrame.h"

#include "CAccessToken.h"
#include "CComponent.h"
#include "CMethod.h"
#include "CPropList.h"
#include "CPropListRegistry.h"
#include "CProperty.h"
#include "base/textHelpers.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace zv {

namespace {

constexpr const char* kNoErrorText = "No error";

// One record per thread; constant-initialised, so reading it never allocates.
struct LastError
{
    int32_t code{0};
    char text[KELVANE_MAX_LAST_ERROR_TEXT_LENGTH + 1]{'N', 'o', ' ', 'e', 'r', 'r', 'o', 'r', '\0'};
};

thread_local LastError t_lastError;

void copyLastErrorText(const char* pText) noexcept
{
    const size_t length = strnlen(pText, KELVANE_MAX_LAST_ERROR_TEXT_LENGTH);
    memcpy(t_lastError.text, pText, length);
    t_lastError.text[length] = '\0';
}

// The rebuilt handle of an entry and the name of the component behind it, for the type-check texts.
std::string typeCheckText(const CPropList& list, uint16_t index, const CComponent& component)
{
    return sprintf("%s(0x%08x), ", component.name().c_str(), CPropList::makeHandle(list.listID(), index));
}

EComponentIDInvalid componentIDInvalid(const CPropList& list, uint16_t index)
{
    return EComponentIDInvalid(sprintf("Invalid component ID(list %s, 0x%08x)", list.name().c_str(),
                                       CPropList::makeHandle(list.listID(), index)));
}

} // namespace

int32_t lastErrorCode()
{
    return t_lastError.code;
}

const char* lastErrorText()
{
    return t_lastError.text;
}

void setLastError(int32_t code, const char* pText) noexcept
{
    t_lastError.code = code;
    if (pText)
        copyLastErrorText(pText);
}

void resetLastError() noexcept
{
    setLastError(0, kNoErrorText);
}

namespace detail {

void setUnexpectedLastError(int32_t code, const char* function, const char* what) noexcept
{
    t_lastError.code = code;
    snprintf(t_lastError.text, sizeof(t_lastError.text), "%s: %s", function ? function : "?", what ? what : "");
}

} // namespace detail

void requireNotNull(const void* p, const char* name)
{
    if (!p)
        throw EInvalidInputParameter(sprintf("Invalid pointer ('%s' must not be 0)", name));
}

const CAccessToken& accessTokenOf(int accessSelector)
{
    return CAccessToken::fromSelector(accessSelector);
}

CPropList& decodeList(HOBJ hList)
{
    CPropListRegistry& registry = CPropListRegistry::instance();
    CPropList* pList = registry.list(hList >> 16);
    if (!pList)
        throw EInvalidListID(sprintf("Invalid list ID(0x%08x)", hList));
    return *pList;
}

CComponent* componentAt(CPropList& list, uint16_t index, bool requestUpdate)
{
    const std::shared_ptr<CComponentEntry> pEntry = list.entryAt(index);
    CComponent* pComponent = pEntry ? pEntry->pComponent : nullptr;
    if (!pComponent || !requestUpdate || !pComponent->needsUpdate())
        return pComponent;
    // The update request runs user code, which may delete or move the component or delete the list: the handle
    // is resolved again, and a component that no longer stands behind it is an invalid one.
    const CComponent::LifeToken listLife = list.lifeToken();
    pComponent->requestUpdate();
    CComponent::throwIfGone(listLife);
    if (index >= list.entryCount() || list.componentAt(index) != pComponent)
        throw componentIDInvalid(list, index);
    return pComponent;
}

CComponent& decodeComponent(CPropList& list, uint16_t index, bool requestUpdate)
{
    CComponent* pComponent = componentAt(list, index, requestUpdate);
    if (!pComponent)
        throw componentIDInvalid(list, index);
    return *pComponent;
}

CProperty& decodeProperty(CPropList& list, uint16_t index, bool requestUpdate)
{
    CComponent& component = decodeComponent(list, index, requestUpdate);
    if (!component.isProperty())
        throw ENotAProperty(typeCheckText(list, index, component));
    return static_cast<CProperty&>(component);
}

CPropList& decodeListComponent(CPropList& list, uint16_t index, bool requestUpdate)
{
    CComponent& component = decodeComponent(list, index, requestUpdate);
    if (!component.isList())
        throw ENotAList(typeCheckText(list, index, component));
    return static_cast<CPropList&>(component);
}

CMethod& decodeMethod(CPropList& list, uint16_t index, bool requestUpdate)
{
    CComponent& component = decodeComponent(list, index, requestUpdate);
    if (!component.isMethod())
        throw ENotAMethod(typeCheckText(list, index, component));
    return static_cast<CMethod&>(component);
}

CComponent& decodeComponent(HOBJ hObj, bool requestUpdate)
{
    return decodeComponent(decodeList(hObj), static_cast<uint16_t>(hObj & 0xFFFFu), requestUpdate);
}

CProperty& decodeProperty(HOBJ hObj, bool requestUpdate)
{
    return decodeProperty(decodeList(hObj), static_cast<uint16_t>(hObj & 0xFFFFu), requestUpdate);
}

CPropList& decodeListComponent(HOBJ hObj, bool requestUpdate)
{
    return decodeListComponent(decodeList(hObj), static_cast<uint16_t>(hObj & 0xFFFFu), requestUpdate);
}

CMethod& decodeMethod(HOBJ hObj, bool requestUpdate)
{
    return decodeMethod(decodeList(hObj), static_cast<uint16_t>(hObj & 0xFFFFu), requestUpdate);
}

} // namespace zv
