#include "driverframework/CComponentAccessor.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Exceptions.h"
#include "base/propertyTreeValues.h"
#include "base/textHelpers.h"
#include "driverframework/propertyTreeCalls.h"

namespace zv {

using namespace treecalls;

namespace {


// The accessor an exception about a list names. A list's own handle names no component, so it is the list's entry
// in its owner where there is one. A successful query leaves the last error of the failed call in place.
CComponentAccessor listContext(HOBJ hList)
{
    ParamRecord out{};
    const bool hasEntry =
        zvCompGetParam(hList, pidParentList, nullptr, 0, &out, 1, kCallerFlag) == 0 && out.value.hObj != INVALID_ID;
    return CComponentAccessor(hasEntry ? out.value.hObj : hList);
}

// The value type of zvPropGetTranslationTable's value view for one element type.
int32_t translationValueType(int32_t /*tag*/)
{
    return 1;
}
int32_t translationValueType(int64_t /*tag*/)
{
    return 5;
}
int32_t translationValueType(double /*tag*/)
{
    return 2;
}

int32_t slotValue(const ZvValSlot& slot, int32_t /*tag*/)
{
    return slot.intVal;
}
int64_t slotValue(const ZvValSlot& slot, int64_t /*tag*/)
{
    return slot.int64Val;
}
double slotValue(const ZvValSlot& slot, double /*tag*/)
{
    return slot.doubleVal;
}

template <typename T>
void readTranslationTable(const CComponentAccessor& property, std::vector<std::pair<std::string, T>>& entries)
{
    std::vector<std::pair<std::string, T>> table;
    int code = 0;
    {
        // The size and the table under one hold, and the names copied before the tree may change them.
        CCompAccessLockScope lock;
        ParamRecord out{};
        code = zvCompGetParam(property.hObj(), pidDictSize, nullptr, 0, &out, 1, kCallerFlag);
        if (code == 0) {
            const size_t size = out.value.uintRep;
            std::vector<ZvValSlot> names(size);
            std::vector<ZvValSlot> values(size);
            ZvValBufferView nameView{4, size, names.data()};
            ZvValBufferView valueView{translationValueType(T{}), size, values.data()};
            code = zvPropGetTranslationTable(property.hObj(), &nameView, &valueView, kCallerFlag);
            if (code == 0) {
                table.reserve(size);
                for (size_t i = 0; i < size; ++i)
                    table.emplace_back(names[i].textVal ? names[i].textVal : "", slotValue(values[i], T{}));
            }
        }
    }
    if (code != 0) {
        throwPropertyTreeError(property, code);
    }
    entries = std::move(table);
}

} // namespace

CComponentAccessor::CComponentAccessor() : m_hObj(0)
{
    getParam(m_hObj, pidFirstSibling, *this);
}

std::string CComponentAccessor::readString(int valueIndex) const
{
    return readPropertyText(m_hObj, valueIndex);
}

std::string CComponentAccessor::readValueAsString(const std::string& format, int valueIndex) const
{
    return readPropertyValueAsText(m_hObj, format.empty() ? nullptr : format.c_str(), valueIndex);
}

void CComponentAccessor::exportToFile(const std::string& name, unsigned int storageFlags, int scope) const
{
    const HOBJ hList = getHandleParam(m_hObj, pidListHandle, *this);
    int code = 0;
    {
        CGlobalSettingLockScope lock("exportToFile");
        code = zvPropListExport(hList, name.c_str(), storageFlags, scope, kCallerFlag);
    }
    if (code != 0)
        throwPropertyTreeError(*this, code);
}

void CComponentAccessor::updateFromFile(const std::string& name, unsigned int storageFlags, int scope) const
{
    const HOBJ hList = getHandleParam(m_hObj, pidListHandle, *this);
    int code = 0;
    {
        CGlobalSettingLockScope lock("updateFromFile");
        code = zvPropListUpdate(hList, name.c_str(), storageFlags, scope, kCallerFlag);
    }
    if (code != 0)
        throwPropertyTreeError(*this, code);
}

HOBJ CComponentAccessor::getParam34() const
{
    return getHandleParam(m_hObj, pidFirstChild, *this);
}

HOBJ CComponentAccessor::getListEntry(uint32_t index) const
{
    const HOBJ hEntry = entryOf(m_hObj, index);
    return getParam(hEntry, pidExists, *this).value.uintRep != 0 ? hEntry : INVALID_ID;
}

CComponentAccessor& CComponentAccessor::removeListEntry(uint32_t index)
{
    const HOBJ hList = getHandleParam(m_hObj, pidListHandle, *this);
    const CComponentAccessor firstEntry(getHandleParam(m_hObj, pidFirstChild, *this));
    // The tree takes index 0xFFFF as "the last entry", so a missing entry must not reach the removal.
    if (getParam(entryOf(firstEntry.hObj(), index), pidExists, firstEntry).value.uintRep == 0) {
        throw EComponentNotFound(sprintf("Component at index %u is no member of list ", index & kIndexMask) +
                                 getStringParam(pidName));
    }
    const int code = zvPropListRemoveComp(entryOf(hList, index), kCallerFlag);
    if (code != 0) {
        throwPropertyTreeError(*this, code);
    }
    return *this;
}

bool CComponentAccessor::deleteList()
{
    if (!hasComponentAt(m_hObj)) {
        return false;
    }
    const HOBJ hList = getHandleParam(m_hObj, pidListHandle, *this);
    const int code = zvPropListDelete(hList, kCallerFlag);
    if (code != 0) {
        throwPropertyTreeError(*this, code);
    }
    return true;
}

HOBJ CComponentAccessor::findComponent(const std::string& name, int searchMode, int maxDepth) const
{
    HOBJ hFound = INVALID_ID;
    const int code = zvPropListFindComp(&hFound, m_hObj, name.c_str(), searchMode, maxDepth, kCallerFlag);
    if (code != 0) {
        throwPropertyTreeError(*this, code);
    }
    return hFound;
}

HOBJ CComponentAccessor::createList(const std::string& name, unsigned int entryCount, uint32_t flags, uint32_t index)
{
    const HOBJ hParent = getHandleParam(m_hObj, pidListHandle, *this);
    HOBJ hNewList = INVALID_ID;
    const int code = zvPropListCreate(&hNewList, name.c_str(), entryCount, flags, kCallerFlag);
    if (code != 0) {
        throwPropertyTreeError(*this, code);
    }
    return registerSubList(*this, hParent, hNewList, name, index);
}

CComponentAccessor& CComponentAccessor::setDocString(const std::string& text)
{
    setTextParam(m_hObj, pidDocString, text.c_str(), *this);
    return *this;
}

CComponentAccessor& CComponentAccessor::setContentDescriptor(const std::string& text)
{
    setTextParam(m_hObj, pidContentDescriptor, text.c_str(), *this);
    return *this;
}

void CComponentAccessor::unregister()
{
    if (!hasComponentAt(m_hObj)) {
        return;
    }
    CComponentAccessor parentEntry(getHandleParam(m_hObj, pidParentList, *this));
    parentEntry.removeListEntry(m_hObj & kIndexMask);
    m_hObj = INVALID_ID;
}

HOBJ CComponentAccessor::registerSubList(const CComponentAccessor& context, HOBJ hParent, HOBJ hNewList,
                                         const std::string& /*name*/, uint32_t index)
{
    if (hParent == INVALID_ID || hNewList == INVALID_ID) {
        if (hNewList != INVALID_ID) {
            zvPropListDelete(hNewList, kCallerFlag);
        }
        throw EInvalidListID();
    }
    HOBJ cell = index & kIndexMask;
    const int code = zvPropListRegisterList(hParent, hNewList, &cell, kCallerFlag);
    if (code != 0) {
        // A successful deletion leaves the registration's last error in place for the exception text.
        zvPropListDelete(hNewList, kCallerFlag);
        throwPropertyTreeError(context, code);
    }
    return cell;
}

HOBJ CComponentAccessor::cloneListInto(HOBJ hDestination, HOBJ hSource, const std::string& name, uint32_t index)
{
    HOBJ hClone = INVALID_ID;
    int code = zvPropListClone(&hClone, hSource, name.empty() ? nullptr : name.c_str(), kCallerFlag);
    if (code != 0) {
        throwPropertyTreeError(listContext(hSource), code);
    }
    if (hDestination == INVALID_ID) {
        zvPropListDelete(hClone, kCallerFlag);
        throw EInvalidListID();
    }
    HOBJ cell = index & kIndexMask;
    code = zvPropListRegisterList(hDestination, hClone, &cell, kCallerFlag);
    if (code != 0) {
        zvPropListDelete(hClone, kCallerFlag);
        throwPropertyTreeError(listContext(hDestination), code);
    }
    return cell;
}

void CComponentAccessor::getTranslationTable(std::vector<std::pair<std::string, int32_t>>& entries) const
{
    readTranslationTable(*this, entries);
}

void CComponentAccessor::getTranslationTable(std::vector<std::pair<std::string, int64_t>>& entries) const
{
    readTranslationTable(*this, entries);
}

void CComponentAccessor::getTranslationTable(std::vector<std::pair<std::string, double>>& entries) const
{
    readTranslationTable(*this, entries);
}

} // namespace zv
