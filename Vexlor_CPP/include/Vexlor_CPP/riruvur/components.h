#pragma once

// Components of the property tree as C++ objects: thin wrappers of a 32-bit component handle (-1: none), locators
// that find components by name below a search base, the base of every feature wrapper, and change callbacks. The
// wrappers own nothing but the handle; copying one copies the handle.

#include "Vexlor_CPP/riruvur/enumerations.h"
#include "Vexlor_CPP/riruvur/exceptions.h"
#include "quandor/quandor.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Vexlor {
namespace acquire {

class Device;

namespace detail {

constexpr int kNoError = 0;
constexpr int kBufferTooSmall = -2031;
constexpr int kInvalidInputParameter = -2029;
// Texts from the C interface start in buffers of this size, which grow six-fold while the call answers -2031, up
// to the limit: a text that does not fit a buffer of the limit raises EInputBufferTooSmall.
constexpr size_t kTextBufferStartBytes = 8192;
constexpr size_t kTextBufferGrowthFactor = 6;
constexpr size_t kTextBufferMaxBytes = size_t{64} * 1024 * 1024;
// Unlimited depth of OBJ_GetHandleEx.
constexpr int kSearchDepthUnlimited = INT_MAX;
// Search mode of OBJ_GetHandleEx that walks the name as a path of child lists.
constexpr int kSearchModeListPath = 12;

// The next size of a growing text buffer after an answer -2031, at most limit; 0 when the buffer had the limit
// already. sizeLeft is what an in/out size holds after the call (the size needed), which counts when it is larger.
inline size_t nextTextBufferSize(size_t size, size_t sizeLeft, size_t limit = kTextBufferMaxBytes)
{
    if (size >= limit)
        return 0;
    const size_t base = std::max(size, sizeLeft);
    if (base >= limit / kTextBufferGrowthFactor)
        return limit;
    return base * kTextBufferGrowthFactor;
}

// Calls call(buffer, size) with a zero-filled buffer of size bytes, growing it while the call answers -2031; size
// is in and out for calls that report the size needed. The text ends at the first zero byte. Returns the call's
// code, -2031 when the text does not fit a buffer of limit bytes.
template <typename TCall> int readGrowingText(TCall call, std::string& text, size_t limit = kTextBufferMaxBytes)
{
    size_t size = kTextBufferStartBytes;
    for (;;) {
        std::vector<char> buffer(size, '\0');
        size_t sizeLeft = size;
        const int result = call(buffer.data(), sizeLeft);
        if (result == kNoError) {
            text.assign(buffer.data(), strnlen(buffer.data(), size));
            return kNoError;
        }
        if (result != kBufferTooSmall)
            return result;
        size = nextTextBufferSize(size, sizeLeft, limit);
        if (size == 0)
            return kBufferTooSmall;
    }
}

// Throws EInvalidInputParameter with a message of its own (the C interface's last error is not about this input).
[[noreturn]] inline void raiseInvalidInput(const char* pFunction, int line, const std::string& message)
{
    throw EInvalidInputParameter(message, ExceptionFactory::buildOrigin(pFunction, line));
}

} // namespace detail

// The handle of one component and its text attributes.
class ComponentAccess
{
public:
    // An unbound wrapper: handle -1, no check.
    ComponentAccess() = default;
    // Checks that the handle's list is registered (OBJ_CheckHandle mode 1): -1 raises EInvalidListID.
    explicit ComponentAccess(int hObj) : m_hObj(hObj) { checkHandle(hObj); }
    virtual ~ComponentAccess() = default;
    ComponentAccess(const ComponentAccess&) = default;
    ComponentAccess& operator=(const ComponentAccess&) = default;

    int hObj() const { return m_hObj; }
    // True when the handle is not -1, its list exists and the component exists in it.
    bool isValid() const { return OBJ_CheckHandle(m_hObj, 2) == detail::kNoError; }
    // A text attribute (TOBJ_StringQuery); for sqPropVal arg2 is the value index. Empty when the component has none.
    std::string compGetStringParam(TOBJ_StringQuery query, int arg1 = 0, int arg2 = 0) const
    {
        char* pText = nullptr;
        const int result = OBJ_GetSWithInplaceConstruction(m_hObj, query, &pText, stringAllocator, arg1, arg2);
        const std::unique_ptr<char[]> text(pText);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("compGetStringParam", __LINE__, result, m_hObj);
        return text ? std::string(text.get()) : std::string();
    }
    // The allocator handed to the C interface: a copy of length bytes with array new; the caller deletes it.
    static char* stringAllocator(const char* pText, size_t length)
    {
        char* pCopy = new char[length];
        std::strncpy(pCopy, pText, length);
        return pCopy;
    }

protected:
    static void checkHandle(int hObj)
    {
        const int result = OBJ_CheckHandle(hObj, 1);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("ComponentAccess", __LINE__, result, hObj);
    }
    // Binds the wrapper to a handle without a check.
    void bindHandle(int hObj) { m_hObj = hObj; }

    int m_hObj = -1;

    friend class ComponentLocatorBase;
};

// Navigation, type, flags, texts and selector relations of a component.
class Component : public ComponentAccess
{
public:
    Component() = default;
    explicit Component(int hObj) : ComponentAccess(hObj) {}

    std::string name() const { return compGetStringParam(sqObjName); }
    // The list that owns this component's list; -1, unchecked, at the top.
    Component parent() const
    {
        int32_t hParent = -1;
        const int result = OBJ_GetParent(m_hObj, &hParent);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("parent", __LINE__, result, m_hObj);
        return hParent == -1 ? Component() : Component(hParent);
    }
    // The first entry of this list; -1, unchecked, for an empty list.
    Component firstChild() const
    {
        int32_t hChild = -1;
        const int result = OBJ_GetFirstChild(m_hObj, &hChild);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("firstChild", __LINE__, result, m_hObj);
        return unlessEmpty(hChild);
    }
    // The first entry of this component's list.
    Component firstSibling() const
    {
        int32_t hSibling = -1;
        const int result = OBJ_GetFirstSibling(m_hObj, &hSibling);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("firstSibling", __LINE__, result, m_hObj);
        return unlessEmpty(hSibling);
    }
    // Moves to the next entry of the list; after the last one the handle is no longer valid (isValid()).
    Component& operator++()
    {
        int32_t hNext = -1;
        const int result = OBJ_GetNextSibling(m_hObj, &hNext);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("operator++", __LINE__, result, m_hObj);
        m_hObj = hNext;
        return *this;
    }
    TComponentType type() const
    {
        int32_t type = 0;
        const int result = OBJ_GetType(m_hObj, &type);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("type", __LINE__, result, m_hObj);
        return static_cast<TComponentType>(type);
    }
    TComponentFlag flags() const
    {
        int32_t flags = 0;
        const int result = OBJ_GetFlags(m_hObj, &flags);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("flags", __LINE__, result, m_hObj);
        return static_cast<TComponentFlag>(flags);
    }
    bool isWriteable() const { return (flags() & cfWriteAccess) != 0; }
    bool isList() const { return (type() & ctList) != 0; }
    bool isProp() const { return (type() & ctProp) != 0; }
    bool isMeth() const { return (type() & ctMeth) != 0; }
    // The change counter (a list's moves when its entries change).
    unsigned int changedCounter() const
    {
        uint32_t counter = 0;
        const int result = OBJ_GetChangedCounter(m_hObj, &counter);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("changedCounter", __LINE__, result, m_hObj);
        return counter;
    }
    // The flag names joined by separator.
    std::string flagsAsString(const std::string& separator = " | ") const
    {
        std::string text;
        const int result = detail::readGrowingText(
            [&](char* pBuffer, size_t& size) {
                return OBJ_GetFlagsS(m_hObj, separator.c_str(), pBuffer, static_cast<int32_t>(size));
            },
            text);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("flagsAsString", __LINE__, result, m_hObj);
        return text;
    }
    std::string typeAsString() const
    {
        return queryAsString(
            [this](char* pBuffer, size_t& size) { return OBJ_GetTypeS(m_hObj, pBuffer, static_cast<int32_t>(size)); });
    }
    std::string visibilityAsString() const
    {
        return queryAsString([this](char* pBuffer, size_t& size) {
            return OBJ_GetVisibilityS(m_hObj, pBuffer, static_cast<int32_t>(size));
        });
    }
    std::string representationAsString() const
    {
        return queryAsString([this](char* pBuffer, size_t& size) {
            return OBJ_GetRepresentationS(m_hObj, pBuffer, static_cast<int32_t>(size));
        });
    }
    // The name of a visibility level.
    static std::string visibilityAsString(TComponentVisibility visibility)
    {
        std::string text;
        const int result = detail::readGrowingText(
            [visibility](char* pBuffer, size_t& size) {
                return OBJ_VisibilityToString(visibility, pBuffer, static_cast<int32_t>(size));
            },
            text);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("visibilityAsString", __LINE__, result, -1);
        return text;
    }
    // The features that select this one; their number.
    size_t selectingFeatures(std::vector<Component>& features) const
    {
        return queryFeatures(OBJ_GetSelectingFeatures, features);
    }
    // The features this one selects; their number.
    size_t selectedFeatures(std::vector<Component>& features) const
    {
        return queryFeatures(OBJ_GetSelectedFeatures, features);
    }

protected:
    // The C interface answers an empty list with a handle that names no component.
    static Component unlessEmpty(int hObj)
    {
        if (hObj == -1 || OBJ_CheckHandle(hObj, 2) != detail::kNoError)
            return Component();
        return Component(hObj);
    }

private:
    template <typename TCall> std::string queryAsString(TCall call) const
    {
        std::string text;
        const int result = detail::readGrowingText(call, text);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("queryAsString", __LINE__, result, m_hObj);
        return text;
    }
    template <typename TQuery> size_t queryFeatures(TQuery query, std::vector<Component>& features) const
    {
        features.clear();
        size_t count = 0;
        int result = query(m_hObj, 0, nullptr, &count);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("queryFeatureCount", __LINE__, result, m_hObj);
        if (count == 0)
            return 0;
        std::vector<int32_t> handles(count, -1);
        size_t written = count;
        result = query(m_hObj, 0, handles.data(), &written);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("queryFeatures", __LINE__, result, m_hObj);
        handles.resize(std::min(written, count));
        features.reserve(handles.size());
        for (const int32_t hFeature : handles)
            features.emplace_back(hFeature);
        return features.size();
    }
};

// A component that is a list.
class ComponentList : public Component
{
public:
    ComponentList() = default;
    // Raises ENotAList for a component that is no list.
    explicit ComponentList(int hList) : Component(hList)
    {
        if ((type() & ctList) == 0)
            ExceptionFactory::raiseException("ComponentList", __LINE__, ENotAList::kErrorCode, hList);
    }
    // The number of entries.
    unsigned int size() const
    {
        int32_t count = 0;
        const int result = OBJ_GetElementCount(m_hObj, &count);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("size", __LINE__, result, m_hObj);
        return static_cast<unsigned int>(std::max(count, 0));
    }
};

// A component that is a method; its name carries its signature after "@" ("Reset@i").
class Method : public Component
{
public:
    Method() = default;
    explicit Method(int hMeth) : Component(hMeth) {}

    // Calls the method without parameters; returns the method's own result.
    int call() const { return execute(nullptr, nullptr); }
    // Calls the method with a parameter text split at the characters of delimiters.
    int call(const std::string& parameters, const std::string& delimiters) const
    {
        return execute(parameters.c_str(), delimiters.c_str());
    }
    // Calls the method with one text per parameter, joined with the first character of kDelimiterCandidates that
    // occurs in none of them (also for a single parameter, so that its blanks stay in it). An empty parameter goes
    // as "_", which the property tree reads as an empty text. Raises EInvalidParameterList when every candidate
    // occurs somewhere.
    int call(const std::vector<std::string>& parameters) const
    {
        if (parameters.empty())
            return execute(nullptr, nullptr);
        const std::string candidates(kDelimiterCandidates);
        char delimiter = '\0';
        for (const char candidate : candidates) {
            const bool isUsed = std::any_of(parameters.begin(), parameters.end(), [candidate](const std::string& p) {
                return p.find(candidate) != std::string::npos;
            });
            if (!isUsed) {
                delimiter = candidate;
                break;
            }
        }
        if (delimiter == '\0')
            throw EInvalidParameterList(
                "A valid parameter delimiter could not be determined from the internal list('" + candidates +
                "'). At least one occurrence of each of these characters has been detected in parameter list passed "
                "to this function");
        std::string joined;
        for (size_t i = 0; i < parameters.size(); ++i) {
            if (i > 0)
                joined += delimiter;
            joined += parameters[i].empty() ? std::string(kEmptyParameter) : parameters[i];
        }
        return execute(joined.c_str(), std::string(1, delimiter).c_str());
    }

    // The delimiters tried by call with a list of parameters, in this order.
    static constexpr const char* kDelimiterCandidates = " $%&!?=*#:;()";
    // How an empty parameter is passed.
    static constexpr const char* kEmptyParameter = "_";

private:
    int execute(const char* pParameters, const char* pDelimiters) const
    {
        int32_t methodResult = 0;
        const int result = OBJ_Execute(m_hObj, pParameters, pDelimiters, &methodResult);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("call", __LINE__, result, m_hObj);
        return methodResult;
    }
};

// Finds components by name below a search base. The ComponentAccess handle is the root the locator was bound to.
class ComponentLocatorBase : public ComponentAccess
{
public:
    ComponentLocatorBase() = default;
    // Root and search base hBase (checked).
    explicit ComponentLocatorBase(int hBase) : ComponentAccess(hBase), m_searchBase(hBase) {}

    // Makes the list at path below base (a "/"-separated path of child lists; empty: base itself) the search
    // base, with base as the root. A missing segment raises EComponentNotFound.
    void bindSearchBase(int base, const std::string& path = std::string())
    {
        int32_t hFound = base;
        if (!path.empty()) {
            const int result = OBJ_GetHandleEx(base, path.c_str(), &hFound, detail::kSearchModeListPath, 0);
            if (result != detail::kNoError)
                ExceptionFactory::raiseException("bindSearchBase", __LINE__, result, base);
        }
        checkHandle(hFound);
        m_hObj = base;
        m_searchBase = hFound;
    }
    int searchBase() const { return m_searchBase; }
    // The handle of the first component of that name below the search base, entries of a list before those of its
    // sub-lists; -1 when there is none. The name may be a path with "/".
    int findComponent(const std::string& name, int searchMode = 0, int maxDepth = detail::kSearchDepthUnlimited) const
    {
        int32_t hFound = -1;
        const int result = OBJ_GetHandleEx(m_searchBase, name.c_str(), &hFound, searchMode, maxDepth);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("findComponent", __LINE__, result, m_searchBase);
        return hFound;
    }
    // Binds the member to findComponent(name); a missing component leaves it at -1 and raises nothing.
    void bindComponent(ComponentAccess& member, const std::string& name, int searchMode = 0,
                       int maxDepth = detail::kSearchDepthUnlimited) const
    {
        member.bindHandle(findComponent(name, searchMode, maxDepth));
    }
    // bindComponent(name), then fallback when name was not found; the member keeps whichever was found.
    void bindComponent(ComponentAccess& member, const std::string& name, const std::string& fallback) const
    {
        bindComponent(member, name);
        if (!member.isValid())
            bindComponent(member, fallback);
    }

protected:
    int m_searchBase = -1;
};

// A locator bound to a list handle.
class ComponentLocator : public ComponentLocatorBase
{
public:
    ComponentLocator() = default;
    explicit ComponentLocator(int hBase) : ComponentLocatorBase(hBase) {}
    // Root hBase, search base the list at path below it.
    ComponentLocator(int hBase, const std::string& path) { bindSearchBase(hBase, path); }
};

// A locator bound to one of a device's lists.
class DeviceComponentLocator : public ComponentLocatorBase
{
public:
    DeviceComponentLocator() = default;
    explicit DeviceComponentLocator(int hBase) : ComponentLocatorBase(hBase) {}
    DeviceComponentLocator(Device* pDev, TDeviceListType type, const std::string& name = std::string())
    {
        bindSearchBaseList(pDev, type, name);
    }
    // Opens the device when needed and binds root and search base to its list of that type (and the entry name
    // below it; empty: the list itself).
    void bindSearchBaseList(Device* pDev, TDeviceListType type, const std::string& name = std::string());
};

// The base of every feature wrapper: the handle of the list the wrapper stands for, -1 until bound.
class ComponentCollection
{
public:
    ComponentCollection() = default;
    explicit ComponentCollection(int hList) : m_hRoot(hList) {}
    // Opens the device when its driver handle is still -1 (origin "open"); the handle stays -1.
    explicit ComponentCollection(Device* pDev);
    virtual ~ComponentCollection() = default;
    ComponentCollection(const ComponentCollection&) = default;
    ComponentCollection& operator=(const ComponentCollection&) = default;

    int hObj() const { return m_hRoot; }

protected:
    int m_hRoot = -1;
};

// A change callback. Derive from it, override execute and register the components to watch; execute runs on the
// thread that changed the component, and an exception leaving it is dropped. Copies share the C callback; the last
// one detaches it from every component still registered and deletes it. execute is called on the object that
// created the callback as long as that object lives: endNotifications waits for a running execute of another thread
// and stops later ones. The base's destructor calls it only once the derived part is gone, so a derived class whose
// execute uses its own members must call endNotifications first in its own destructor when other threads may change
// the components meanwhile.
class ComponentCallback
{
public:
    explicit ComponentCallback(void* pUserData = nullptr)
        : m_pData(new ReferenceCountedData(pUserData, this), ComponentCallbackDataDeleter())
    {
        uint64_t hCallback = 0;
        const int result = OBJ_CreateCallback(0, myCallback, m_pData->m_pOwnerSlot.get(), &hCallback);
        if (result != detail::kNoError) {
            m_pData->m_isCreated = false;
            ExceptionFactory::raiseException("ComponentCallback", __LINE__, result, -1);
        }
        m_pData->m_hCallback = hCallback;
    }
    ComponentCallback(const ComponentCallback&) = default;
    ComponentCallback& operator=(const ComponentCallback& other)
    {
        if (this != &other) {
            endNotifications();
            m_pData = other.m_pData;
        }
        return *this;
    }
    virtual ~ComponentCallback() { endNotifications(); }

    // Called for every change of a registered component; does nothing here.
    virtual void execute(Component& /*component*/, void* /*pUserData*/) {}

    // Attaches the callback; false, without a call, when the component is registered already.
    bool registerComponent(Component component)
    {
        if (m_pData->m_registered.count(component.hObj()) != 0)
            return false;
        const int result = OBJ_AttachCallback(m_pData->m_hCallback, component.hObj());
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("registerComponent", __LINE__, result, -1);
        m_pData->m_registered.insert(component.hObj());
        return true;
    }
    bool unregisterComponent(Component component) { return m_pData->unregisterComponent(component, true); }

protected:
    // Stops the notifications of this object: a running execute of another thread ends first, later ones call
    // nothing. The shared callback stays registered for the copies.
    void endNotifications()
    {
        if (!m_pData)
            return;
        std::scoped_lock lock(m_pData->m_pOwnerSlot->mutex);
        if (m_pData->m_pOwnerSlot->pOwner == this)
            m_pData->m_pOwnerSlot->pOwner = nullptr;
    }

public:
    // The state shared by copies.
    class ReferenceCountedData
    {
    public:
        // Detaches; false, without a call, when the component is not registered. raiseOnError false ignores a
        // failing detach.
        bool unregisterComponent(Component component, bool raiseOnError)
        {
            const auto it = m_registered.find(component.hObj());
            if (it == m_registered.end())
                return false;
            const int result = OBJ_DetachCallback(m_hCallback, component.hObj());
            if (result != detail::kNoError && raiseOnError)
                ExceptionFactory::raiseException("unregisterComponent", __LINE__, result, -1);
            m_registered.erase(it);
            return true;
        }

    private:
        // What a notification reaches: the user data and the object whose execute it calls. Held apart from the
        // shared data, so that a notification whose execute ends the last copy still finds it afterwards.
        struct OwnerSlot : std::enable_shared_from_this<OwnerSlot>
        {
            // Guards pOwner, and is held while execute runs, so that the owner is not destroyed meanwhile.
            // Recursive: execute may destroy its own object.
            std::recursive_mutex mutex;
            ComponentCallback* pOwner;
            void* pUserData;
        };

        ReferenceCountedData(void* pUserData, ComponentCallback* pOwner) : m_pOwnerSlot(std::make_shared<OwnerSlot>())
        {
            m_pOwnerSlot->pOwner = pOwner;
            m_pOwnerSlot->pUserData = pUserData;
        }

        uint64_t m_hCallback = 0;
        bool m_isCreated = true;
        std::shared_ptr<OwnerSlot> m_pOwnerSlot;
        // Handles the callback is attached to, ascending.
        std::set<int> m_registered;

        friend class ComponentCallback;
    };

private:
    struct ComponentCallbackDataDeleter
    {
        void operator()(ReferenceCountedData* pData) const
        {
            while (!pData->m_registered.empty()) {
                const int hObj = *pData->m_registered.begin();
                if (OBJ_CheckHandle(hObj, 1) == detail::kNoError) {
                    try {
                        pData->unregisterComponent(Component(hObj), false);
                    } catch (const VexlorRiruvurException&) {
                        pData->m_registered.erase(hObj);
                    }
                } else {
                    pData->m_registered.erase(hObj);
                }
            }
            if (pData->m_isCreated)
                OBJ_DeleteCallback(pData->m_hCallback);
            delete pData;
        }
    };

    // A notification of the C interface. Nothing may leave it: exceptions (an invalid handle, a throwing execute)
    // end here. The C interface lets no other thread end the shared data while a notification runs (a detach waits
    // for it); execute itself may end it, so the slot is held for the unlock.
    static void myCallback(uint32_t hObj, void* pContext)
    {
        if (pContext == nullptr)
            return;
        const std::shared_ptr<ReferenceCountedData::OwnerSlot> pSlot =
            static_cast<ReferenceCountedData::OwnerSlot*>(pContext)->shared_from_this();
        std::scoped_lock lock(pSlot->mutex);
        if (pSlot->pOwner == nullptr)
            return;
        try {
            Component component(static_cast<int>(hObj));
            pSlot->pOwner->execute(component, pSlot->pUserData);
        } catch (...) {
        }
    }

    std::shared_ptr<ReferenceCountedData> m_pData;
};

namespace detail {

// Set while the factory reads a component's name, so that a failure of that read is not named after the component.
inline bool& isReadingComponentName()
{
    thread_local bool isReading = false;
    return isReading;
}

// The name of the component for a message; raises when the handle or the read fails.
inline std::string componentNameForMessage(int hObj)
{
    if (isReadingComponentName())
        return ExceptionFactory::getLastErrorString();
    isReadingComponentName() = true;
    try {
        const std::string name = Component(hObj).name();
        isReadingComponentName() = false;
        return name;
    } catch (...) {
        isReadingComponentName() = false;
        throw;
    }
}

} // namespace detail

inline void ExceptionFactory::raiseException(const char* pFunction, int line, int errorCode, int hObj)
{
    const std::string origin = buildOrigin(pFunction, line);
    if (errorCode <= DMR_DEV_NOT_FOUND && errorCode >= DMR_OUT_OF_MEMORY)
        throw EDeviceManager(getLastErrorString(), origin, errorCode);
    switch (errorCode) {
    case ENotAList::kErrorCode:
        throw ENotAList(detail::componentNameForMessage(hObj), origin, true);
    case ENotAProperty::kErrorCode:
        throw ENotAProperty(detail::componentNameForMessage(hObj), origin, true);
    case ENotAMethod::kErrorCode:
        throw ENotAMethod(detail::componentNameForMessage(hObj), origin, true);
    case ENoReadRights::kErrorCode:
        throw ENoReadRights(detail::componentNameForMessage(hObj), origin, true);
    case ENoWriteRights::kErrorCode:
        throw ENoWriteRights(detail::componentNameForMessage(hObj), origin, true);
    case ENoModifySizeRights::kErrorCode:
        throw ENoModifySizeRights(detail::componentNameForMessage(hObj), origin, true);
    case EIncompatibleComponents::kErrorCode:
        throw EIncompatibleComponents(getLastErrorString(), origin, false);
    case EUnsupportedParameter::kErrorCode:
        throw EUnsupportedParameter(origin);
    case ESizeMismatch::kErrorCode:
        throw ESizeMismatch(getLastErrorString(), origin);
    case EImplementationMissing::kErrorCode:
        throw EImplementationMissing(getLastErrorString(), origin);
    case EInvalidValue::kErrorCode:
        throw EInvalidValue(getLastErrorString(), origin, false);
    case ETranslationTableCorrupted::kErrorCode:
        throw ETranslationTableCorrupted(detail::componentNameForMessage(hObj), origin, true);
    case EValIDOutOfBounds::kErrorCode:
        throw EValIDOutOfBounds(getLastErrorString(), origin, false);
    case ETranslationTableNotDefined::kErrorCode:
        throw ETranslationTableNotDefined(detail::componentNameForMessage(hObj), origin, true);
    case EInvalidValueType::kErrorCode:
        throw EInvalidValueType(detail::componentNameForMessage(hObj), origin, true);
    case EValTooLarge::kErrorCode:
        throw EValTooLarge(getLastErrorString(), origin);
    case EValTooSmall::kErrorCode:
        throw EValTooSmall(getLastErrorString(), origin);
    case EComponentNotFound::kErrorCode:
        throw EComponentNotFound(getLastErrorString(), origin);
    case EInvalidListID::kErrorCode:
        throw EInvalidListID(getLastErrorString(), origin);
    case EComponentIDInvalid::kErrorCode:
        throw EComponentIDInvalid(origin);
    case EListEntryOccupied::kErrorCode:
        throw EListEntryOccupied(origin);
    case ECantAccessData::kErrorCode:
        throw ECantAccessData(getLastErrorString(), origin, true);
    case EMethodPtrInvalid::kErrorCode:
        throw EMethodPtrInvalid(detail::componentNameForMessage(hObj), origin, true);
    case EInvalidParameterList::kErrorCode:
        throw EInvalidParameterList(getLastErrorString(), origin);
    case EInvalidInputParameter::kErrorCode:
        throw EInvalidInputParameter(getLastErrorString(), origin);
    case EInputBufferTooSmall::kErrorCode:
        throw EInputBufferTooSmall(origin);
    case EWrongParamCount::kErrorCode:
        throw EWrongParamCount(getLastErrorString(), origin);
    case EUnsupportedOperation::kErrorCode:
        throw EUnsupportedOperation(origin);
    case ECantSerializeData::kErrorCode:
        throw ECantSerializeData(detail::componentNameForMessage(hObj), origin, true);
    case EInvalidFileContent::kErrorCode:
        throw EInvalidFileContent(getLastErrorString(), origin, true);
    case ECantAllocateNewList::kErrorCode:
        throw ECantAllocateNewList(origin);
    case ECantRegisterComponent::kErrorCode:
        throw ECantRegisterComponent(getLastErrorString(), origin);
    case EValidationFailed::kErrorCode:
        throw EValidationFailed(getLastErrorString(), origin, true);
    default:
        throw VexlorRiruvurException("Unknown error(" + getLastErrorString() + ")", origin, errorCode);
    }
}

} // namespace acquire
} // namespace Vexlor
