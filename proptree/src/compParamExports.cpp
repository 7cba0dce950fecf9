#include "kelvane/kelvaneObjects.h"

#include "CAccessToken.h"
#include "CComponent.h"
#include "CMethod.h"
#include "CPropList.h"
#include "CProperty.h"
#include "CPropertySharedData.h"
#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "componentTexts.h"
#include "exportHelpers.h"
#include "kelvaneFrame.h"

#include <cstring>
#include <string>
#include <vector>

namespace zv {
namespace {

using capi::indexOf;
using capi::inputRecord;
using capi::inputText;
using capi::kInvalidInputText;

constexpr int32_t kLastParamID = 54;
constexpr const char* kBufferTooSmallText = "The user supplied input buffer was too small for the result";

void requireRecordCount(size_t required, size_t given)
{
    if (required != given)
        throw EWrongParamCount(zv::sprintf("Wrong parameter count. Expected: %d, got: %d.", static_cast<int>(required),
                                           static_cast<int>(given)));
}

void setResult(ParamRecord& out, TParamRecordType type, uint32_t value)
{
    out.type = type;
    out.value.int64Rep = 0;
    out.value.uintRep = value;
}

void setHandleResult(ParamRecord& out, HOBJ handle)
{
    setResult(out, prtHandle, handle);
}

void setTextResult(ParamRecord& out, const std::string& text)
{
    out.type = prtString;
    out.value.pcRep = const_cast<char*>(text.c_str());
}

// The handle of the first occupied entry at or after first (downwards from first when backwards), or the list's
// own handle when there is none.
HOBJ siblingHandle(const CPropList& list, size_t first, bool backwards)
{
    const size_t count = list.entryCount();
    if (backwards) {
        for (size_t i = first + 1; i-- > 0;)
            if (i < count && list.componentAt(static_cast<uint16_t>(i)))
                return CPropList::makeHandle(list.listID(), static_cast<uint16_t>(i));
        return list.listHandle();
    }
    for (size_t i = first; i < count; ++i)
        if (list.componentAt(static_cast<uint16_t>(i)))
            return CPropList::makeHandle(list.listID(), static_cast<uint16_t>(i));
    return list.listHandle();
}

HOBJ entryHandleOrNone(const CPropList* pList)
{
    return pList ? pList->handle() : INVALID_ID;
}

// Writes text into the caller's buffer (pOut[0].value.pcRep, size in pIn[0]); as much as fits is written.
// componentName null: the call addresses no component.
void writeTextToBuffer(const std::string& text, const ParamRecord* pIn, size_t inCount, ParamRecord& out,
                       const std::string* pComponentName)
{
    const uint32_t size = inputRecord(pIn, inCount, 0).value.uintRep;
    char* pBuffer = out.value.pcRep;
    capi::requirePointer(pBuffer);
    if (size > 0) {
        const size_t copied = std::min<size_t>(text.size(), size - 1);
        std::memcpy(pBuffer, text.data(), copied);
        pBuffer[copied] = '\0';
    }
    if (text.size() + 1 > size) {
        if (pComponentName)
            throw EInputBufferTooSmall(*pComponentName);
        throw Ezv(kBufferTooSmallText, -2031);
    }
    out.type = prtString;
}

// The path walk of pidListByPath from the list component at start.
HOBJ listByPath(CPropList& start, const char* pPath)
{
    std::vector<std::string> pieces;
    zv::splitString(pPath, "/", pieces);
    CPropList* pCurrent = &start;
    HOBJ result = INVALID_ID;
    for (const auto& piece : pieces) {
        if (piece.empty())
            continue;
        const HOBJ handle = pCurrent->componentHandle(piece, false);
        if (handle == INVALID_ID)
            throw EComponentNotFound("Component '" + piece + "' is no member of list " + pCurrent->name());
        CPropList& next = decodeListComponent(*pCurrent, indexOf(handle), false);
        result = handle;
        pCurrent = &next;
    }
    return result;
}

void getDictEntry(CPropList& list, uint16_t index, const ParamRecord* pIn, size_t inCount, ParamRecord* pOut,
                  size_t outCount)
{
    requireRecordCount(2, outCount);
    CProperty& property = decodeProperty(list, index, true);
    const auto* pDictionary = property.propertyData().dictionary();
    if (!pDictionary)
        throw ETranslationTableNotDefined(property.name());
    const uint32_t entryIndex = inputRecord(pIn, inCount, 0).value.uintRep;
    if (entryIndex >= pDictionary->size())
        throw EInvalidInputParameter(kInvalidInputText);
    const TranslationEntry& entry = (*pDictionary)[entryIndex];
    ParamRecord value{};
    switch (property.type()) {
    case ctPropInt:
        value.type = prtInt;
        value.value.intRep = entry.value.intVal;
        break;
    case ctPropInt64:
        value.type = prtInt64;
        value.value.int64Rep = entry.value.int64Val;
        break;
    case ctPropFloat:
        value.type = prtDouble;
        value.value.doubleRep = entry.value.doubleVal;
        break;
    default:
        throw EInvalidValueType(property.name());
    }
    setTextResult(pOut[0], entry.name);
    pOut[1] = value;
}

uint32_t publishedComponentFlags(CPropList& list, uint16_t index, const CComponent& component)
{
    return component.flags() | list.entryFlags(index);
}

void getParam(HOBJ hObj, int32_t id, const ParamRecord* pIn, size_t inCount, ParamRecord* pOut, size_t outCount)
{
    if (id == pidVisibilityValueText || id == pidRepresentationValueText) {
        capi::requirePointer(pOut);
        requireRecordCount(2, inCount);
        const uint32_t value = inputRecord(pIn, inCount, 1).value.uintRep;
        const char* pText = id == pidVisibilityValueText ? visibilityToString(value) : representationToString(value);
        writeTextToBuffer(pText, pIn, inCount, pOut[0], nullptr);
        return;
    }
    CPropList& list = decodeList(hObj);
    if (id < 1 || id > kLastParamID || id == 16 || id == 35 || id == pidInvalidate)
        throw EUnsupportedParameter();
    capi::requirePointer(pOut);
    if (outCount == 0)
        requireRecordCount(1, outCount);
    const uint16_t index = indexOf(hObj);
    ParamRecord& out = pOut[0];
    switch (id) {
    case pidListHandle:
        setHandleResult(out, decodeListComponent(list, index, false).listHandle());
        break;
    case pidFirstDerivedList:
        setHandleResult(out, entryHandleOrNone(decodeListComponent(list, index, false).mostRecentDerived()));
        break;
    case pidParentList:
        setHandleResult(out, list.handle());
        break;
    case pidBaseList:
        setHandleResult(out, entryHandleOrNone(decodeListComponent(list, index, false).baseList()));
        break;
    case pidNextDerivedList:
        setHandleResult(out, entryHandleOrNone(decodeListComponent(list, index, false).nextDerived()));
        break;
    case pidValueCount:
        setResult(out, prtUInt, static_cast<uint32_t>(decodeProperty(list, index, false).valCount()));
        break;
    case pidDictSize:
        setResult(out, prtUInt,
                  static_cast<uint32_t>(decodeProperty(list, index, true).propertyData().dictionarySize()));
        break;
    case pidEntryByName:
        setHandleResult(out, list.componentHandle(inputText(pIn, inCount, 0), true));
        break;
    case pidExists:
        setResult(out, prtUInt, index < list.entryCount() && list.componentAt(index) ? 1 : 0);
        break;
    case pidIsInherited: {
        CComponent& component = decodeComponent(list, index, false);
        const bool inherited =
            component.isList() ? static_cast<CPropList&>(component).isDerived() : component.owner() != &list;
        setResult(out, prtUInt, inherited ? 1 : 0);
        break;
    }
    case pidName:
        setTextResult(out, decodeComponent(list, index, false).name());
        break;
    case pidEntryCount:
        setResult(out, prtUInt, static_cast<uint32_t>(decodeListComponent(list, index, false).entryCount()));
        break;
    case pidNextSibling:
        setHandleResult(out, siblingHandle(list, static_cast<size_t>(index) + 1, false));
        break;
    case pidFirstSibling:
        setHandleResult(out, siblingHandle(list, 0, false));
        break;
    case pidChangeCounter:
        setResult(out, prtUInt, decodeComponent(list, index, false).changeCounter());
        break;
    case pidLimitDefined: {
        CProperty& property = decodeProperty(list, index, true);
        const int32_t key = inputRecord(pIn, inCount, 0).value.intRep;
        setResult(out, prtUInt, property.propertyData().limit(key) ? 1 : 0);
        break;
    }
    case pidIsDefault:
        setResult(out, prtUInt, list.isDefault(index) ? 1 : 0);
        break;
    case pidListByPath: {
        CPropList& start = decodeListComponent(list, index, true);
        setHandleResult(out, listByPath(start, inputText(pIn, inCount, 0)));
        break;
    }
    case pidFlags: {
        CComponent& component = decodeComponent(list, index, true);
        setResult(out, prtFlags, publishedComponentFlags(list, index, component));
        break;
    }
    case pidType:
        setResult(out, prtComponentType, decodeComponent(list, index, false).type());
        break;
    case pidHasEntry:
        setResult(out, prtUInt, list.componentHandle(inputText(pIn, inCount, 0), false) != INVALID_ID ? 1 : 0);
        break;
    case pidOrigin: {
        CComponent& component = decodeComponent(list, index, false);
        if (component.isList()) {
            const CPropList* pOrigin = &static_cast<CPropList&>(component);
            while (pOrigin->baseList())
                pOrigin = pOrigin->baseList();
            setHandleResult(out, pOrigin->handle());
        } else {
            setHandleResult(out, component.handle());
        }
        break;
    }
    case pidDocString:
        setTextResult(out, decodeComponent(list, index, false).sharedData()->docString());
        break;
    case pidContentDescriptor:
        setTextResult(out, decodeListComponent(list, index, false).contentDescriptor());
        break;
    case pidChangeHandlerSuppressed:
        setResult(out, prtInt, decodeComponent(list, index, false).isChangeHandlerSuppressed() ? 1 : 0);
        break;
    case pidCompareValues: {
        CProperty& property = decodeProperty(list, index, true);
        const HOBJ hOther = inputRecord(pIn, inCount, 0).value.hObj;
        // The other's update request runs user code, which may delete the first property.
        const CComponent::LifeToken life = property.lifeToken();
        CProperty& other = decodeProperty(decodeList(hOther), indexOf(hOther), true);
        CComponent::throwIfGone(life);
        const int32_t result = &property == &other ? 0 : property.compareWith(other);
        out.type = prtInt;
        out.value.int64Rep = 0;
        out.value.intRep = result;
        break;
    }
    case pidParamList:
        setTextResult(out, decodeMethod(list, index, false).parameterList());
        break;
    case pidUserData:
        out.type = prtUserData;
        out.value.int64Rep = static_cast<int64_t>(decodeComponent(list, index, false).userData());
        break;
    case pidFormatString:
        setTextResult(out, decodeProperty(list, index, false).formatString());
        break;
    case pidTypeDescriptor:
        setTextResult(out, decodeListComponent(list, index, false).typeDescriptor());
        break;
    case pidDictEntry:
        getDictEntry(list, index, pIn, inCount, pOut, outCount);
        break;
    case pidAttrChangeCounter:
        setResult(out, prtUInt, decodeComponent(list, index, false).attributeChangeCounter());
        break;
    case pidFirstChild:
        setHandleResult(out, siblingHandle(decodeListComponent(list, index, false), 0, false));
        break;
    case pidBinaryDataSize: {
        CProperty& property = decodeProperty(list, index, true);
        const uint32_t valueIndex = inputRecord(pIn, inCount, 0).value.uintRep;
        setResult(out, prtUInt, static_cast<uint32_t>(property.getBinarySize(valueIndex)));
        break;
    }
    case pidFirstFreeIndex:
        out.type = prtInt;
        out.value.int64Rep = 0;
        out.value.intRep = decodeListComponent(list, index, false).firstFreeIndex();
        break;
    case pidTypeText: {
        CComponent& component = decodeComponent(list, index, false);
        writeTextToBuffer(typeToString(component.type()), pIn, inCount, out, &component.name());
        break;
    }
    case pidFlagsText: {
        CComponent& component = decodeComponent(list, index, true);
        requireRecordCount(2, inCount);
        const ParamRecord& separator = inputRecord(pIn, inCount, 1);
        if (separator.type != prtString || !separator.value.pcRep)
            throw EInvalidInputParameter(kInvalidInputText);
        writeTextToBuffer(flagsToString(publishedComponentFlags(list, index, component), separator.value.pcRep), pIn,
                          inCount, out, &component.name());
        break;
    }
    case pidDefaultValueCount:
        setResult(out, prtUInt, decodeProperty(list, index, false).defaultValCount());
        break;
    case pidMaxValueCount:
        setResult(out, prtUInt, decodeProperty(list, index, false).maxValCount());
        break;
    case pidSharedUserData:
        out.type = prtPointer;
        out.value.int64Rep = static_cast<int64_t>(decodeComponent(list, index, false).sharedData()->userData());
        break;
    case pidLastSibling:
        setHandleResult(out,
                        list.entryCount() == 0 ? list.listHandle() : siblingHandle(list, list.entryCount() - 1, true));
        break;
    case pidElementCount: {
        const CPropList& counted = decodeListComponent(list, index, true);
        const auto optional = [&](size_t position, TParamRecordType type) -> uint32_t {
            return pIn && inCount > position && pIn[position].type == type ? pIn[position].value.uintRep : 0;
        };
        setResult(out, prtUInt,
                  static_cast<uint32_t>(
                      counted.countElements(optional(0, prtFlags), optional(1, prtFlags), optional(2, prtUInt))));
        break;
    }
    case pidVisibility:
        setResult(out, prtVisibility, decodeComponent(list, index, false).sharedData()->visibility());
        break;
    case pidVisibilityText: {
        CComponent& component = decodeComponent(list, index, false);
        writeTextToBuffer(visibilityToString(component.sharedData()->visibility()), pIn, inCount, out,
                          &component.name());
        break;
    }
    case pidDisplayName:
        setTextResult(out, decodeComponent(list, index, false).sharedData()->displayName());
        break;
    case pidMaxBinaryDataSize:
        setResult(out, prtUInt, decodeProperty(list, index, true).getBinaryMaxSize());
        break;
    case pidCallbacksSuppressed:
        setResult(out, prtInt, decodeComponent(list, index, false).areCallbacksSuppressed() ? 1 : 0);
        break;
    case pidRepresentation:
        setResult(out, prtRepresentation, decodeComponent(list, index, false).sharedData()->representation());
        break;
    case pidRepresentationText: {
        CComponent& component = decodeComponent(list, index, false);
        writeTextToBuffer(representationToString(component.sharedData()->representation()), pIn, inCount, out,
                          &component.name());
        break;
    }
    default:
        throw EUnsupportedParameter();
    }
}

// The component at index for an attribute write: fails unless token may write it.
CComponent& writableComponent(CPropList& list, uint16_t index, const CAccessToken& token, bool requestUpdate)
{
    CComponent& component = decodeComponent(list, index, requestUpdate);
    if (!component.isWritableWith(token))
        throw ENoWriteRights(capi::noWriteRightsText(component));
    return component;
}

// As writableComponent, and the list must own the component (not a derived list's view of its base's).
CComponent& ownWritableComponent(CPropList& list, uint16_t index, const CAccessToken& token)
{
    CComponent& component = writableComponent(list, index, token, false);
    if (component.owner() != &list)
        throw ENoWriteRights(capi::noWriteRightsText(component) + "(Derived features cannot modify this parameter)");
    return component;
}

CProperty& writableProperty(CPropList& list, uint16_t index, const CAccessToken& token)
{
    return static_cast<CProperty&>(*list.writableProperty(index, token));
}

// The count of input records that zvCompSetParam requires for id; -1 for an ID it does not accept, 0 for one
// that takes no input (and whose count is not checked).
int requiredSetInputCount(int32_t id)
{
    switch (id) {
    case pidValueCount:
    case pidDocString:
    case pidContentDescriptor:
    case pidChangeHandlerSuppressed:
    case pidUserData:
    case pidTypeDescriptor:
    case pidDefaultValueCount:
    case pidMaxValueCount:
    case pidSharedUserData:
    case pidVisibility:
    case pidDisplayName:
    case pidMaxBinaryDataSize:
    case pidCallbacksSuppressed:
    case pidRepresentation:
        return 1;
    case pidFlags:
        return 2;
    case pidInvalidate:
        return 0;
    default:
        return -1;
    }
}

void setParam(HOBJ hObj, int32_t id, const ParamRecord* pIn, size_t inCount, int accessSelector)
{
    CPropList& list = decodeList(hObj);
    const int required = requiredSetInputCount(id);
    if (required < 0)
        throw EUnsupportedParameter();
    if (required > 0) {
        requireRecordCount(static_cast<size_t>(required), inCount);
        capi::requirePointer(pIn);
    }
    const uint16_t index = indexOf(hObj);
    const CAccessToken& token = CAccessToken::fromSelector(accessSelector);
    switch (id) {
    case pidValueCount:
        writableProperty(list, index, token).setValCount(pIn[0].value.uintRep, token);
        break;
    case pidFlags: {
        writableComponent(list, index, token, true);
        list.setEntryFlag(index, pIn[0].value.intRep != 0, pIn[1].value.uintRep);
        break;
    }
    case pidDocString: {
        const char* pText = inputText(pIn, inCount, 0);
        CComponent& component = ownWritableComponent(list, index, token);
        if (component.sharedData()->setDocString(pText, &component) != 0)
            component.notifyChange(1, 0, 0, 0);
        break;
    }
    case pidDisplayName: {
        const char* pText = inputText(pIn, inCount, 0);
        CComponent& component = ownWritableComponent(list, index, token);
        if (component.sharedData()->setDisplayName(pText, &component) != 0)
            component.notifyChange(1, 0, 0, 0);
        break;
    }
    case pidContentDescriptor:
    case pidTypeDescriptor: {
        const char* pText = inputText(pIn, inCount, 0);
        CPropList& target = decodeListComponent(list, index, false);
        if (!target.isWritableWith(token))
            throw ENoWriteRights(capi::noWriteRightsText(target));
        if (id == pidContentDescriptor)
            target.setContentDescriptor(pText);
        else
            target.setTypeDescriptor(pText);
        break;
    }
    case pidChangeHandlerSuppressed:
        writableComponent(list, index, token, false).setChangeHandlerSuppressed(pIn[0].value.intRep != 0);
        break;
    case pidCallbacksSuppressed:
        writableComponent(list, index, token, false).setCallbacksSuppressed(pIn[0].value.intRep != 0);
        break;
    case pidUserData: {
        // Drivers keep pointers in the user data words: only full access may change them.
        CComponent& component = decodeComponent(list, index, false);
        if (!token.canWrite())
            throw ENoWriteRights(capi::noWriteRightsText(component));
        component.setUserData(static_cast<uint64_t>(pIn[0].value.int64Rep));
        component.notifyChange(1, 1, 0, 0);
        break;
    }
    case pidSharedUserData: {
        CComponent& component = decodeComponent(list, index, false);
        if (!token.canWrite())
            throw ENoWriteRights(capi::noWriteRightsText(component));
        if (component.sharedData()->setUserData(static_cast<uint64_t>(pIn[0].value.int64Rep), &component) != 0)
            component.notifyChange(0, 0, 0, 0);
        break;
    }
    case pidVisibility: {
        CComponent& component = writableComponent(list, index, token, false);
        if (component.sharedData()->setVisibility(pIn[0].value.uintRep, &component) != 0)
            component.notifyChange(0, 0, 0, 0);
        break;
    }
    case pidRepresentation: {
        CComponent& component = writableComponent(list, index, token, false);
        if (component.sharedData()->setRepresentation(pIn[0].value.uintRep, &component) != 0)
            component.notifyChange(0, 0, 0, 0);
        break;
    }
    case pidDefaultValueCount:
        writableProperty(list, index, token).setDefaultValCount(pIn[0].value.uintRep);
        break;
    case pidMaxValueCount:
        writableProperty(list, index, token).setMaxValCount(pIn[0].value.uintRep, token);
        break;
    case pidMaxBinaryDataSize:
        writableProperty(list, index, token).setBinarySizeMax(pIn[0].value.uintRep, token);
        break;
    case pidInvalidate:
        writableComponent(list, index, token, false).invalidate();
        break;
    default:
        throw EUnsupportedParameter();
    }
}

} // namespace
} // namespace zv

extern "C" KELVANE_API int zvCompGetParam(HOBJ hObj, int32_t paramID, const ParamRecord* pIn, size_t inCount,
                                          ParamRecord* pOut, size_t outCount, int)
{
    return zv::cFrame(__func__, [&] { zv::getParam(hObj, paramID, pIn, inCount, pOut, outCount); });
}

extern "C" KELVANE_API int zvCompSetParam(HOBJ hObj, int32_t paramID, const ParamRecord* pIn, size_t inCount,
                                          int accessSelector)
{
    return zv::cFrame(__func__, [&] { zv::setParam(hObj, paramID, pIn, inCount, accessSelector); });
}
