#pragma once

#include "base/CCompAccessLockScope.h"
#include "base/propertyTreeErrors.h"
#include "kelvane/kelvane.h"
#include "kelvane/kelvaneObjects.h"
#include "proptree/kelvaneTypes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zv {

// Value face of one component handle of the property tree. Never owns the component: copying or destroying an
// accessor leaves the tree alone. Every failing property-tree call throws through throwPropertyTreeError naming
// the accessor whose handle was used. Callable from any thread; each C call takes the tree's component access lock.
class CComponentAccessor
{
public:
    // Handle 0; asks the tree for the first entry of list 0 and throws when that fails.
    CComponentAccessor();
    explicit CComponentAccessor(HOBJ hObj) : m_hObj(hObj) {}

    HOBJ hObj() const { return m_hObj; }
    void setHObj(HOBJ hObj) { m_hObj = hObj; }

    // A text parameter (name 11, documentation 24, content descriptor 25), copied under the component access lock;
    // empty when the tree returns no text.
    std::string getStringParam(int32_t paramID, const ParamRecord* pIn = nullptr, size_t inCount = 0) const;

    // The string value at valueIndex of a string property, copied under the component access lock.
    std::string readString(int valueIndex = 0) const;
    // The value at valueIndex as the tree formats it; an empty format uses the property's own.
    std::string readValueAsString(const std::string& format = std::string(), int valueIndex = 0) const;

    // First occupied entry of the list this list component refers to; the list's own handle (index 0xFFFF) when
    // that list is empty.
    HOBJ getParam34() const;
    // Export to, or update from, the stored setting `name` the list this list component refers to, holding the
    // property tree's cross-process lock. storageFlags and scope as the tree's setting functions take them. When
    // the lock cannot be taken, EInternalError (-2124) names the lock's answer and the setting is not touched.
    void exportToFile(const std::string& name, unsigned int storageFlags, int scope) const;
    void updateFromFile(const std::string& name, unsigned int storageFlags, int scope) const;
    // The entry at index (16 bits) of the list this handle lies in, or INVALID_ID when no component is there.
    HOBJ getListEntry(uint32_t index) const;
    // Removes the entry at index from the list this list component refers to. A missing entry is
    // EComponentNotFound and removes nothing.
    CComponentAccessor& removeListEntry(uint32_t index);
    // Deletes the list this list component refers to with its whole subtree. False, without an exception, when
    // the handle is INVALID_ID or no component exists there.
    bool deleteList();
    // The component of that name in the list behind this handle (search mode and depth as zvPropListFindComp),
    // or INVALID_ID when there is none.
    HOBJ findComponent(const std::string& name, int searchMode = 0, int maxDepth = -1) const;
    // Creates a list and registers it at index (0xFFFF appends, 0xFFFE first free slot) of the list this list
    // component refers to; the handle of the new entry. A failed registration deletes the new list.
    HOBJ createList(const std::string& name, unsigned int entryCount, uint32_t flags, uint32_t index = 0xFFFF);
    CComponentAccessor& setDocString(const std::string& text);
    // Replaces entries with the translation dictionary of this property (name and value of each entry, in
    // dictionary order), read under one hold of the component access lock. The value type must be the
    // property's. On failure entries are left as they were.
    void getTranslationTable(std::vector<std::pair<std::string, int32_t>>& entries) const;
    void getTranslationTable(std::vector<std::pair<std::string, int64_t>>& entries) const;
    void getTranslationTable(std::vector<std::pair<std::string, double>>& entries) const;
    CComponentAccessor& setContentDescriptor(const std::string& text);

    // Removes this component from its list and sets the handle to INVALID_ID. Nothing happens when the handle is
    // INVALID_ID or no component exists there any more, so a second call is harmless.
    void unregister();
    // Releases both owned objects through their own release() and clears the pointers, then unregister().
    template <typename TFirst, typename TSecond> void unregister(TFirst*& pFirst, TSecond*& pSecond)
    {
        if (pFirst) {
            pFirst->release();
            pFirst = nullptr;
        }
        if (pSecond) {
            pSecond->release();
            pSecond = nullptr;
        }
        unregister();
    }

    // Registers hNewList at index of hParent's list; the entry handle. When either handle is INVALID_ID or the
    // registration fails, hNewList is deleted before the exception is thrown. context names the component in
    // the exception; name is not used (the list keeps the name it was created with).
    static HOBJ registerSubList(const CComponentAccessor& context, HOBJ hParent, HOBJ hNewList, const std::string& name,
                                uint32_t index);
    // Clones hSource's list (empty name: the source's own) and registers the clone at index of hDestination's
    // list; the entry handle. A failed registration deletes the clone.
    static HOBJ cloneListInto(HOBJ hDestination, HOBJ hSource, const std::string& name, uint32_t index);

private:
    HOBJ m_hObj;
};

// Throws the exception of a failed property-tree call on the accessor's component (propertyTreeErrors.h).
[[noreturn]] inline void throwPropertyTreeError(const CComponentAccessor& component, int32_t errorCode)
{
    throwPropertyTreeError(component.hObj(), errorCode);
}

inline std::string CComponentAccessor::getStringParam(int32_t paramID, const ParamRecord* pIn, size_t inCount) const
{
    ParamRecord out{};
    std::string result;
    int code = 0;
    {
        CCompAccessLockScope lock;
        code = zvCompGetParam(m_hObj, paramID, pIn, inCount, &out, 1, 1);
        if (code == 0 && out.value.pcRep) {
            result = out.value.pcRep;
        }
    }
    if (code != 0) {
        throwPropertyTreeError(*this, code);
    }
    return result;
}

} // namespace zv
