#include "kelvane/kelvaneObjects.h"

#include "CAccessToken.h"
#include "CComponent.h"
#include "CPropList.h"
#include "CPropListRegistry.h"
#include "CProperty.h"
#include "CPropertySharedData.h"
#include "ValBuffer.h"
#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "exportHelpers.h"
#include "kelvaneFrame.h"

#include <cstddef>
#include <string>

static_assert(sizeof(ZvValSlot) == sizeof(zv::ValSlot));
static_assert(sizeof(ZvValBufferView) == sizeof(zv::ValBufferView));
static_assert(offsetof(ZvValBufferView, type) == offsetof(zv::ValBufferView, type));
static_assert(offsetof(ZvValBufferView, count) == offsetof(zv::ValBufferView, count));
static_assert(offsetof(ZvValBufferView, pVals) == offsetof(zv::ValBufferView, pVals));

namespace zv {
namespace {

using capi::indexOf;
using capi::kInvalidInputText;

ValBufferView& viewOf(ZvValBufferView* pView)
{
    capi::requirePointer(pView);
    return *reinterpret_cast<ValBufferView*>(pView);
}

const ValBufferView& viewOf(const ZvValBufferView* pView)
{
    capi::requirePointer(pView);
    return *reinterpret_cast<const ValBufferView*>(pView);
}

CProperty& readableProperty(HOBJ hProp)
{
    return decodeProperty(decodeList(hProp), indexOf(hProp), true);
}

CProperty& writableProperty(HOBJ hProp, const CAccessToken& token)
{
    return static_cast<CProperty&>(*decodeList(hProp).writableProperty(indexOf(hProp), token));
}

// A non-zero result of a change handler is the function's result, with an empty last-error text.
void reportHandlerResult(int result)
{
    if (result != 0)
        throw Ezv(std::string(), result);
}

// The property of a handle whose list is looked up in the registry itself; the not-a-property text names the
// handle as passed.
CProperty& registeredProperty(HOBJ hProp)
{
    CPropList* pList = CPropListRegistry::instance().list(capi::listIDOf(hProp));
    if (!pList)
        throw EInvalidListID(zv::sprintf("Invalid list ID(0x%08x)", hProp));
    CComponent& component = decodeComponent(*pList, indexOf(hProp), true);
    if (!component.isProperty())
        throw ENotAProperty(zv::sprintf("%s(0x%08x), ", component.name().c_str(), hProp));
    return static_cast<CProperty&>(component);
}

const char* formatOrNone(const char* pFormat)
{
    return pFormat && *pFormat ? pFormat : nullptr;
}

} // namespace
} // namespace zv

extern "C" KELVANE_API int zvPropGetVal(HOBJ hProp, ZvValBufferView* pValues, int index, int)
{
    return zv::cFrame(__func__, [&] {
        zv::ValBufferView& view = zv::viewOf(pValues);
        zv::readableProperty(hProp).getVal(view, index);
    });
}

extern "C" KELVANE_API int zvPropSetVal(HOBJ hProp, const ZvValBufferView* pValues, int index, int mode,
                                        const ParamRecord* pSizes, size_t sizeCount, int accessSelector)
{
    return zv::cFrame(__func__, [&] {
        const zv::ValBufferView& view = zv::viewOf(pValues);
        const zv::CAccessToken& token = zv::accessTokenOf(accessSelector);
        zv::CProperty& property = zv::writableProperty(hProp, token);
        int result = 0;
        if (mode == 1) {
            result = property.setVal(token, view, index);
        } else if (mode == 2) {
            if (sizeCount > 0)
                zv::capi::requirePointer(pSizes);
            result = property.setBinary(token, view, pSizes, sizeCount, index);
        } else {
            throw zv::EUnsupportedParameter();
        }
        zv::reportHandlerResult(result);
    });
}

extern "C" KELVANE_API int zvPropValidateVal(HOBJ hProp, const ZvValBufferView* pValues, int, int, const ParamRecord*,
                                             size_t, int)
{
    return zv::cFrame(__func__, [&] {
        const zv::ValBufferView& view = zv::viewOf(pValues);
        if (!zv::readableProperty(hProp).validateVal(view))
            throw zv::Ezv(std::string(), KELVANE_INVALID_PROP_VALUE);
    });
}

extern "C" KELVANE_API int zvPropRemoveVal(HOBJ hProp, int index, int accessSelector)
{
    return zv::cFrame(__func__, [&] {
        const zv::CAccessToken& token = zv::accessTokenOf(accessSelector);
        zv::writableProperty(hProp, token).removeVal(index, token);
    });
}

extern "C" KELVANE_API int zvPropGetValAsStringEx(HOBJ hProp, const char* pFormat, char* pBuffer, size_t* pSize,
                                                  int index, int)
{
    return zv::cFrame(__func__, [&] {
        zv::readableProperty(hProp).getValAsStringEx(pBuffer, pSize, zv::formatOrNone(pFormat), index);
    });
}

extern "C" KELVANE_API int zvPropGetValAsString(HOBJ hProp, const char* pFormat, char* pBuffer, size_t size, int index,
                                                int)
{
    return zv::cFrame(__func__, [&] {
        size_t privateSize = size;
        zv::readableProperty(hProp).getValAsStringEx(pBuffer, &privateSize, zv::formatOrNone(pFormat), index);
    });
}

extern "C" KELVANE_API int zvPropGetValArrayAsStringEx(HOBJ hProp, const char* pFormat, const char* pDelimiter,
                                                       char* pBuffer, size_t* pSize, int firstIndex, int lastIndex,
                                                       int mode, int)
{
    return zv::cFrame(__func__, [&] {
        zv::capi::requirePointer(pSize);
        zv::readableProperty(hProp).getValArrayAsString(pBuffer, pSize, zv::formatOrNone(pFormat), pDelimiter,
                                                        firstIndex, lastIndex, static_cast<uint32_t>(mode));
    });
}

extern "C" KELVANE_API int zvPropGetValAsBinaryData(HOBJ hProp, void* pBuffer, uint32_t bufferSize, int index, int)
{
    return zv::cFrame(__func__, [&] {
        // A negative index becomes a huge one, which getBinary refuses as out of bounds.
        zv::readableProperty(hProp).getBinary(pBuffer, bufferSize, static_cast<uint64_t>(index));
    });
}

extern "C" KELVANE_API int zvPropGetValAsBinaryDataEx(HOBJ hProp, void* pBuffer, uint32_t* pBufferSize, int index, int)
{
    return zv::cFrame(__func__, [&] {
        if (!pBufferSize)
            throw zv::EInvalidInputParameter("Invalid destination buffer size pointer");
        const uint64_t copied =
            zv::registeredProperty(hProp).getBinary(pBuffer, *pBufferSize, static_cast<uint64_t>(index));
        *pBufferSize = static_cast<uint32_t>(copied);
    });
}

extern "C" KELVANE_API int zvPropGetTranslationTable(HOBJ hProp, ZvValBufferView* pNames, ZvValBufferView* pValues, int)
{
    return zv::cFrame(__func__, [&] {
        const zv::CProperty& property = zv::registeredProperty(hProp);
        const auto* pDictionary = property.propertyData().dictionary();
        if (!pDictionary)
            return;
        zv::ValBufferView& names = zv::viewOf(pNames);
        zv::ValBufferView& values = zv::viewOf(pValues);
        const size_t size = pDictionary->size();
        if (names.count != values.count || names.count != size)
            throw zv::ESizeMismatch(
                zv::sprintf("Size mismatch! string rep size: %d, val rep size: %d, dictionary size: %d",
                            static_cast<int>(names.count), static_cast<int>(values.count), static_cast<int>(size)));
        if (size > 0) {
            zv::capi::requirePointer(names.pVals);
            zv::capi::requirePointer(values.pVals);
        }
        for (size_t i = 0; i < size; ++i) {
            names.pVals[i] = zv::slotFromText((*pDictionary)[i].name.c_str());
            values.pVals[i] = (*pDictionary)[i].value;
        }
    });
}

extern "C" KELVANE_API int zvPropRegisterTranslationEntry(HOBJ hProp, const char* pName, int64_t value,
                                                          int accessSelector)
{
    return zv::cFrame(__func__, [&] {
        zv::capi::requirePointer(pName);
        const zv::CAccessToken& token = zv::accessTokenOf(accessSelector);
        zv::writableProperty(hProp, token).registerTranslationEntry(pName, zv::slotFromInt64(value));
    });
}

extern "C" KELVANE_API int zvPropRemoveTranslationEntry(HOBJ hProp, const char* pName, int accessSelector)
{
    return zv::cFrame(__func__, [&] {
        zv::capi::requirePointer(pName);
        const zv::CAccessToken& token = zv::accessTokenOf(accessSelector);
        zv::writableProperty(hProp, token).removeTranslationEntry(pName);
    });
}

extern "C" KELVANE_API int zvPropRemoveTranslationTable(HOBJ hProp, int accessSelector)
{
    return zv::cFrame(__func__, [&] {
        const zv::CAccessToken& token = zv::accessTokenOf(accessSelector);
        zv::writableProperty(hProp, token).removeTranslationTable();
    });
}
