#pragma once

#include "CComponentSharedData.h"
#include "base/Exceptions.h"
#include "proptree/kelvaneTypes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zv {

class CAccessToken;
class CCallback;
class CMethod;
class CPropList;

// A component that the library was working on was deleted by user code (a callback, change handler or method)
// that ran meanwhile with the component access lock released. Code -2021.
class EComponentDeleted : public EComponentIDInvalid
{
public:
    EComponentDeleted() : EComponentIDInvalid("Invalid component ID (deleted while a callback or handler ran)") {}
};

// Common base of every node of the property tree: lists, properties and methods. A component lives in at most
// one owner list, which owns and deletes it. Its descriptive attributes live in shared data (see
// CComponentSharedData). Components have no lock of their own: every operation runs with the component access
// lock held (CCompAccessLock); user code (change handlers, callbacks) runs with it released.
class CComponent
{
public:
    // Index of a component that is not registered in a list.
    static constexpr uint16_t kNoIndex = 0xFFFF;

    CComponent(const CComponent&) = delete;
    CComponent& operator=(const CComponent&) = delete;

    // Expires when the component is destroyed. Code that runs user code (callbacks, handlers, methods: they may
    // delete what the library is working on) takes it before and checks it after with throwIfGone.
    using LifeToken = std::weak_ptr<const CComponent>;

    // Counts the change and passes it up to the owner lists first, then runs the change handler (when
    // valueChanged and not suppressed) and fires the changed callback (when bit 0 of valueChanged or
    // forceCallback). Returns the change handler's result, or 0. propagate is for properties with own copies in
    // derived lists. EComponentDeleted when user code run meanwhile deleted this component.
    virtual int notifyChange(int valueChanged, int attributeChanged, int propagate = 0, int forceCallback = 0);
    // Puts pCallback (or none) into the slot of type: ctChanged or ctUpdateRequest here, the property types in
    // CProperty; other types throw EImplementationMissing. Returns 0 when the slot holds pCallback already, else
    // the result of attaching the new callback, or of detaching the old one when none is given.
    virtual int configureCallback(uint32_t type, CCallback* pCallback);
    virtual bool isDefault() const { return m_isDefault != 0; }
    virtual ~CComponent();
    // A copy owned by the caller; shareAttributes makes properties keep this component's shared data.
    virtual std::unique_ptr<CComponent> clone(CPropList* pNewOwner, const std::string* pNewName,
                                              bool shareAttributes) const = 0;
    // Marks the component stale until its update-request callback ran, and tells the observers.
    virtual void invalidate();
    // None once the registered method is gone (removed, or its list deleted).
    virtual CMethod* changeHandler() const { return m_changeHandlerLife.expired() ? nullptr : m_pChangeHandler; }
    // Returns whether the handler was suppressed before; a change of state notifies (1, 1), so switching the
    // suppression off runs the handler once for the whole batch.
    virtual bool setChangeHandlerSuppressed(bool suppressed);
    virtual bool isChangeHandlerSuppressed() const { return m_changeHandlerSuppressed != 0; }
    // Returns whether the callbacks were suppressed before; no notification.
    virtual bool setCallbacksSuppressed(bool suppressed);
    virtual bool areCallbacksSuppressed() const { return m_callbacksSuppressed != 0; }
    // Registers pHandler (not owned; none clears) as change handler; callbackType must be ctChanged, else
    // EImplementationMissing. A new handler is run once at once through the notification (1, 1).
    virtual void setChangeHandler(CMethod* pHandler, uint32_t callbackType);

    // Attaches pCallback in the slot of its own type (configureCallback).
    int attachCallback(CCallback* pCallback);
    // Runs the changed callback for the component as seen in list listID, when attached, enabled and not
    // suppressed.
    void fireChangedCallback(uint16_t listID);
    // When stale and an update-request callback is attached: marks the component valid, then runs the callback
    // with the component's handle in its owner. EComponentDeleted when the callback deleted the component.
    void requestUpdate();
    // True when requestUpdate would run user code.
    bool needsUpdate() const { return m_isValid == 0 && m_pUpdateRequestCallback != nullptr; }
    // Sets the default flag, first on the owner lists up to the root where they differ.
    void setDefaultFlag(bool isDefault);
    // Records that this component selects other (both in the same owner list). Needs the write right of token.
    void addSelectedFeature(CComponent& other, const CAccessToken& token);

    const std::string& name() const { return m_name; }
    CPropList* owner() const { return m_pOwner; }
    uint16_t index() const { return m_index; }
    // The entry handle in the owner list; INVALID_ID without owner.
    HOBJ handle() const;
    uint64_t userData() const { return m_userData; }
    void setUserData(uint64_t userData) { m_userData = userData; }
    bool isValid() const { return m_isValid != 0; }

    // Published counters (unsigned 32-bit sums with the shared data's change counter).
    uint32_t changeCounter() const { return static_cast<uint32_t>(m_pSharedData->changeCounter() + m_changeCounter); }
    uint32_t attributeChangeCounter() const
    {
        return static_cast<uint32_t>(m_pSharedData->changeCounter() + m_attributeChangeCounter);
    }
    uint64_t ownChangeCounter() const { return m_changeCounter; }
    uint64_t ownAttributeChangeCounter() const { return m_attributeChangeCounter; }

    const std::shared_ptr<CComponentSharedData>& sharedData() const { return m_pSharedData; }
    uint32_t type() const { return m_pSharedData->type(); }
    // The shared flags; a list adds the flags of the entry through which the component is seen.
    uint32_t flags() const { return m_pSharedData->flags(); }
    bool isList() const { return (type() & ctList) != 0; }
    bool isProperty() const { return (type() & ctProp) != 0; }
    bool isMethod() const { return (type() & ctMeth) != 0; }
    // True when token may modify this component (write right or cfWriteAccess).
    bool isWritableWith(const CAccessToken& token) const;

    CCallback* changedCallback() const { return m_pChangedCallback; }
    CCallback* updateRequestCallback() const { return m_pUpdateRequestCallback; }

    LifeToken lifeToken() const { return m_pLife; }
    // EComponentDeleted when the component of life is gone.
    static void throwIfGone(const LifeToken& life)
    {
        if (life.expired())
            throw EComponentDeleted();
    }

protected:
    CComponent(std::string name, CPropList* pOwner, uint64_t userData = 0);
    // The copy used by clone: counters, user data, suppress and valid flags and the change handler are copied;
    // the copy joins the source's callbacks. The name is *pNewName, or the source's when none is given. The
    // derived class sets the shared data.
    CComponent(const CComponent& source, CPropList* pNewOwner, const std::string* pNewName);

    void setSharedData(std::shared_ptr<CComponentSharedData> pSharedData) { m_pSharedData = std::move(pSharedData); }
    void setValidFlag(bool isValid) { m_isValid = isValid ? 1 : 0; }
    // Shared replace/detach/attach rule of the callback slots; CProperty uses it for its own slots.
    int replaceCallback(CCallback*& slot, CCallback* pCallback);
    // Runs pCallback for handle under the run protocol of changed callbacks (not re-entered, deleted at the end
    // of the run when it was released meanwhile).
    static void runChangedCallback(CCallback* pCallback, HOBJ handle);

private:
    friend class CPropList;

    void setOwner(CPropList* pOwner) { m_pOwner = pOwner; }
    void setIndex(uint16_t index) { m_index = index; }
    void setDefaultFlagOnly(bool isDefault) { m_isDefault = isDefault ? 1 : 0; }

    uint64_t m_changeCounter{0};
    uint64_t m_attributeChangeCounter{0};
    uint64_t m_userData{0};
    uint16_t m_index{kNoIndex};
    uint8_t m_isDefault{0};
    uint8_t m_changeHandlerSuppressed{0};
    uint8_t m_callbacksSuppressed{0};
    CMethod* m_pChangeHandler{nullptr};
    // The handler's life token: the component does not own its handler.
    LifeToken m_changeHandlerLife;
    CCallback* m_pChangedCallback{nullptr};
    uint8_t m_isValid{1};
    CCallback* m_pUpdateRequestCallback{nullptr};
    CPropList* m_pOwner;
    std::string m_name;
    std::shared_ptr<CComponentSharedData> m_pSharedData;
    // Owns nothing (no-op deleter); its weak references are the life tokens.
    std::shared_ptr<const CComponent> m_pLife{this, [](const CComponent*) {}};
};

} // namespace zv
