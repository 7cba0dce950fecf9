#include "kelvane/kelvaneObjects.h"

#include "CCompAccessLock.h"
#include "CMethod.h"
#include "CPropList.h"
#include "CPropListRegistry.h"
#include "CProperty.h"
#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "exportHelpers.h"
#include "kelvaneFrame.h"

#include <memory>
#include <string>

namespace zv {
namespace {

using capi::indexOf;
using capi::requirePointer;

// The list of a handle's list ID looked up in the registry itself; "Invalid list ID" names the whole handle.
CPropList& registeredList(HOBJ handle)
{
    CPropList* pList = CPropListRegistry::instance().list(capi::listIDOf(handle));
    if (!pList)
        throw EInvalidListID(zv::sprintf("Invalid list ID(0x%08x)", handle));
    return *pList;
}

// The list shown by the entry the handle names.
CPropList& listAtEntry(HOBJ handle)
{
    return decodeListComponent(decodeList(handle), indexOf(handle), false);
}

// Registers pComponent (owned by the caller until this succeeds) in owner at the index in the low 16 bits of
// *phEntry and writes the entry handle there.
void registerOwned(CPropList& owner, std::unique_ptr<CComponent> pComponent, HOBJ* phEntry)
{
    *phEntry = owner.adoptComponent(pComponent, indexOf(*phEntry));
}

} // namespace
} // namespace zv

extern "C" KELVANE_API int zvPropListCreate(HOBJ* phList, const char* pName, unsigned int entryCount, uint32_t flags,
                                            int)
{
    return zv::cFrame(__func__, [&] {
        zv::capi::requirePointer(pName);
        zv::capi::requirePointer(phList);
        // The registry owns a list without owner.
        auto* pList = new zv::CPropList(pName, nullptr, entryCount, flags);
        *phList = pList->listHandle();
    });
}

extern "C" KELVANE_API int zvPropListDelete(HOBJ hList, int)
{
    return zv::cFrame(__func__, [&] {
        zv::CPropList& list = zv::decodeList(hList);
        zv::CPropList::deleteList(&list);
    });
}

extern "C" KELVANE_API int zvPropListClone(HOBJ* phNewList, HOBJ hSource, const char* pNewName, int)
{
    return zv::cFrame(__func__, [&] {
        zv::capi::requirePointer(phNewList);
        zv::CPropList& source = zv::decodeList(hSource);
        const std::string newName = pNewName ? pNewName : source.name();
        auto pCopy = source.clone(nullptr, &newName, false);
        *phNewList = static_cast<zv::CPropList*>(pCopy.release())->listHandle();
    });
}

extern "C" KELVANE_API int zvPropListDerive(HOBJ* phNewList, HOBJ hBase, const char* pNewName, int)
{
    return zv::cFrame(__func__, [&] {
        zv::capi::requirePointer(phNewList);
        zv::CPropList& base = zv::decodeList(hBase);
        const std::string newName = pNewName ? pNewName : base.name();
        *phNewList = base.derive(nullptr, &newName).release()->listHandle();
    });
}

extern "C" KELVANE_API int zvPropListRemoveComp(HOBJ hObj, int)
{
    return zv::cFrame(__func__, [&] { zv::decodeList(hObj).removeComponent(zv::capi::indexOf(hObj)); });
}

extern "C" KELVANE_API int zvPropListFindComp(HOBJ* phFound, HOBJ hList, const char* pName, int searchMode,
                                              int maxDepth, int)
{
    return zv::cFrame(__func__, [&] {
        zv::capi::requirePointer(phFound);
        zv::capi::requirePointer(pName);
        const zv::CPropList& list = zv::listAtEntry(hList);
        *phFound = list.findComponent(pName, static_cast<uint32_t>(searchMode), static_cast<uint32_t>(maxDepth));
    });
}

extern "C" KELVANE_API int zvPropListMoveEntries(HOBJ hSource, HOBJ hDestination, uint32_t firstIndex,
                                                 uint32_t lastIndex, uint32_t destinationIndex, int mode)
{
    return zv::cFrame(__func__, [&] {
        zv::CPropList& source = zv::listAtEntry(hSource);
        zv::CPropList& destination = zv::listAtEntry(hDestination);
        source.moveEntries(destination, static_cast<uint16_t>(firstIndex), static_cast<uint16_t>(lastIndex),
                           static_cast<uint16_t>(destinationIndex), static_cast<uint32_t>(mode));
    });
}

extern "C" KELVANE_API int zvPropListRegisterList(HOBJ hOwner, HOBJ hList, HOBJ* phEntry, int)
{
    return zv::cFrame(__func__, [&] {
        zv::capi::requirePointer(phEntry);
        zv::CPropList& owner = zv::decodeList(hOwner);
        zv::CPropList& list = zv::decodeList(hList);
        zv::CPropList::refuseRegistryList(&list);
        *phEntry = owner.registerComponent(&list, zv::capi::indexOf(*phEntry));
    });
}

extern "C" KELVANE_API int zvPropListRegisterMethod(HOBJ hOwner, const char* pFullName, ZvMethodFunction pFunction,
                                                    const ParamRecord* pUserParams, size_t userParamCount,
                                                    uint32_t flags, HOBJ* phEntry, int)
{
    return zv::cFrame(__func__, [&] {
        zv::capi::requirePointer(pFullName);
        zv::capi::requirePointer(phEntry);
        if (userParamCount > 0)
            zv::capi::requirePointer(pUserParams);
        zv::CPropList& owner = zv::decodeList(hOwner);
        auto pMethod = std::make_unique<zv::CMethod>(pFullName, &owner, pFunction, pUserParams, userParamCount, flags);
        zv::registerOwned(owner, std::move(pMethod), phEntry);
    });
}

extern "C" KELVANE_API int zvPropListRegisterProp(HOBJ hOwner, const char* pName, int valueType,
                                                  unsigned int valueCount, uint32_t flags, const char* pFormat,
                                                  HOBJ* phEntry, int)
{
    return zv::cFrame(__func__, [&] {
        zv::capi::requirePointer(pName);
        zv::capi::requirePointer(phEntry);
        zv::CPropList& owner = zv::decodeList(hOwner);
        auto pProperty = zv::createProperty(valueType, pName, &owner, valueCount, flags, pFormat ? pFormat : "");
        zv::registerOwned(owner, std::move(pProperty), phEntry);
    });
}

extern "C" KELVANE_API int zvPropListUpdateWithList(HOBJ hTarget, HOBJ hSource, uint64_t* pResult)
{
    return zv::cFrame(__func__, [&] {
        zv::capi::requirePointer(pResult);
        zv::CPropList& target = zv::registeredList(hTarget);
        const zv::CPropList& source = zv::registeredList(hSource);
        *pResult = target.update(&source);
    });
}

extern "C" KELVANE_API int zvIsPropListValid(HOBJ hList, int)
{
    zv::CCompAccessGuard guard;
    return zv::CPropListRegistry::instance().list(zv::capi::listIDOf(hList)) ? 1 : 0;
}
