#include "CProperty.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "CAccessToken.h"
#include "CCallback.h"
#include "CMethod.h"
#include "CPropList.h"
#include "CPropertyS.h"
#include "exportHelpers.h"
#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "kelvaneLog.h"
#include "valueText.h"

namespace zv {

using capi::kInvalidInputText;

namespace {

// Up to kInlineCount elements live on the stack; single-value reads and writes therefore never allocate.
template <typename T, size_t kInlineCount = 8> class CScratchArray
{
public:
    explicit CScratchArray(uint64_t count) : m_pData(m_inline.data())
    {
        if (count > kInlineCount) {
            m_heap.resize(count);
            m_pData = m_heap.data();
        }
    }
    CScratchArray(const CScratchArray&) = delete;
    CScratchArray& operator=(const CScratchArray&) = delete;
    T* data() { return m_pData; }

private:
    std::array<T, kInlineCount> m_inline{};
    std::vector<T> m_heap;
    T* m_pData;
};

EValIDOutOfBounds outOfBounds(const std::string& name, int64_t index, uint64_t count)
{
    if (count == 1)
        return EValIDOutOfBounds(
            zv::sprintf("Val index %d is out of bounds for '%s'", static_cast<int>(index), name.c_str()));
    return EValIDOutOfBounds(zv::sprintf("Val ID range (%d - %d) out of bounds for '%s'", static_cast<int>(index),
                                         static_cast<int>(index + static_cast<int64_t>(count) - 1), name.c_str()));
}

EValIDOutOfBounds emptySourceBuffer(int64_t index)
{
    return EValIDOutOfBounds(
        zv::sprintf("The source buffer to receive the value at index %d has a size of 0", static_cast<int>(index)));
}

void requireSlots(const ValBufferView& view)
{
    if (view.count != 0 && !view.pVals)
        throw EInvalidInputParameter(kInvalidInputText);
}

void fillRecords(ParamRecord* pRecords, int32_t valueType, const ValSlot* pSlots, uint64_t count)
{
    const auto recordType = static_cast<TParamRecordType>(valueTypeToParamType(valueType));
    for (uint64_t i = 0; i < count; ++i) {
        pRecords[i].type = recordType;
        std::memcpy(&pRecords[i].value, &pSlots[i], sizeof(ValSlot));
    }
}

// Runs a property-access callback; a reference is held so that a deletion meanwhile ends with this run.
int runAccessCallback(CCallback* pCallback, HOBJ handle, const ParamRecord* pRecords, uint64_t count)
{
    pCallback->addRef();
    int result = 0;
    try {
        result = pCallback->execute(handle, pRecords, static_cast<size_t>(count));
    } catch (...) {
        if (pCallback->release() == 0)
            delete pCallback;
        throw;
    }
    if (pCallback->release() == 0)
        delete pCallback;
    return result;
}

bool slotEqualsByType(int32_t valueType, const ValSlot& a, const ValSlot& b)
{
    switch (valueType) {
    case vtInt:
        return a.intVal == b.intVal;
    case vtFloat:
        return a.doubleVal == b.doubleVal;
    case vtPtr:
    case vtInt64:
        return a.raw == b.raw;
    case vtString:
        return std::strcmp(a.textVal ? a.textVal : "", b.textVal ? b.textVal : "") == 0;
    default:
        return false;
    }
}

} // namespace

CProperty::CProperty(int32_t valueType, std::string name, CPropList* pOwner, uint64_t count, uint32_t flags)
    : CComponent(std::move(name), pOwner), m_valType(valueType)
{
    if ((flags & cfAllowValueCombinations) != 0 && valueType != vtInt && valueType != vtInt64)
        throw EInvalidValueType(this->name());
    setSharedData(std::make_shared<CPropertySharedData>(ctProp | static_cast<uint32_t>(valueType), flags, this));
    const uint64_t effectiveCount = count == 0 ? 1 : count;
    m_maxValCount = (flags & cfFixedSize) != 0 ? static_cast<uint32_t>(std::min<uint64_t>(effectiveCount, 0xFFFFFFFFu))
                                               : kUnlimitedValCount;
}

CProperty::CProperty(const CProperty& source, CPropList* pNewOwner, const std::string* pNewName, bool shareData)
    : CComponent(source, pNewOwner, pNewName), m_pWriteHandler(source.m_pWriteHandler),
      m_writeHandlerLife(source.m_writeHandlerLife),
      m_maxValCount(source.m_maxValCount), m_valType(source.m_valType)
{
    setSharedData(shareData ? source.sharedData() : source.sharedData()->copyFor(this));
    if (source.m_pReadCallback) {
        m_pReadCallback = source.m_pReadCallback;
        m_pReadCallback->attach(this);
    }
    if (source.m_pWriteCallback) {
        m_pWriteCallback = source.m_pWriteCallback;
        m_pWriteCallback->attach(this);
    }
}

CProperty::~CProperty()
{
    if (m_pReadCallback)
        m_pReadCallback->detachWithoutWaiting(this);
    if (m_pWriteCallback)
        m_pWriteCallback->detachWithoutWaiting(this);
}

void CProperty::initValueArray(int32_t valueType, uint64_t count, const std::string& format)
{
    m_valType = valueType;
    const uint64_t effectiveCount = count == 0 ? 1 : count;
    m_pVals.reset(new ValSlot[effectiveCount]());
    m_valCount = effectiveCount;
    clearValues();
    m_defaultValCount = static_cast<uint32_t>(std::min<uint64_t>(effectiveCount, 0xFFFFFFFFu));
    m_valuesValid = 1;
    m_formatString.clear();
    setFormatString(format);
}

bool CProperty::setFormatString(const std::string& format)
{
    const char* chosen = valueFormatOrDefault(format.c_str(), m_valType);
    if (!format.empty() && chosen != format.c_str())
        kelvaneLogWriter()->writeWarning("%s: Format '%s' of property '%s' is no valid format for its value type; "
                                         "using '%s'.\n",
                                         "setFormatString", format.c_str(), name().c_str(), chosen);
    if (m_formatString == chosen)
        return false;
    m_formatString = chosen;
    return true;
}

bool CProperty::hexadecimalFormat() const
{
    return m_formatString.find_first_of("xX") != std::string::npos;
}

int CProperty::notifyChange(int valueChanged, int attributeChanged, int propagate, int forceCallback)
{
    if (CPropList* pOwner = owner(); pOwner && pOwner->hasDerivedLists()) {
        // The derived lists' callbacks may delete this property.
        const LifeToken life = lifeToken();
        pOwner->notifyDerived(index(), propagate != 0);
        throwIfGone(life);
    }
    return CComponent::notifyChange(valueChanged, attributeChanged, propagate, forceCallback);
}

int CProperty::configureCallback(uint32_t type, CCallback* pCallback)
{
    switch (type) {
    case ctPropRead:
        return replaceCallback(m_pReadCallback, pCallback);
    case ctPropWrite:
        return replaceCallback(m_pWriteCallback, pCallback);
    default:
        return CComponent::configureCallback(type, pCallback);
    }
}

bool CProperty::isDefault() const
{
    if (!propertyData().hasFlag(cfAlwaysForceClone))
        return CComponent::isDefault();
    auto* self = const_cast<CProperty*>(this);
    if (m_valuesValid == 0)
        self->fireReadCallback(0, m_valCount, false);
    if (m_valCount != m_defaultValCount)
        return false;
    const ValSlot* pDefault = propertyData().limit(limitDefault);
    if (!pDefault)
        return true;
    for (uint64_t i = 0; i < m_valCount; ++i)
        if (!slotEqualsByType(m_valType, m_pVals[i], *pDefault))
            return false;
    return true;
}

void CProperty::invalidate()
{
    m_valuesValid = 0;
    CComponent::invalidate();
}

void CProperty::setChangeHandler(CMethod* pHandler, uint32_t callbackType)
{
    if (callbackType != ctPropWrite) {
        CComponent::setChangeHandler(pHandler, callbackType);
        return;
    }
    if (writeHandler() == pHandler)
        return;
    m_pWriteHandler = pHandler;
    m_writeHandlerLife = pHandler != nullptr ? pHandler->lifeToken() : LifeToken{};
    notifyChange(0, 1, 1, 0);
}

void CProperty::getVal(ValBufferView& buffer, int64_t index)
{
    if (buffer.type != m_valType) {
        if (m_valType == vtInt64 && buffer.type == vtInt)
            kelvaneLogWriter()->writeWarning("%s: Reading %s(64 bit integer) into a 32 bit storage location. This "
                                             "should be avoided as it might result in a loss of data.\n",
                                             "getVal", name().c_str());
        else if (!(m_valType == vtInt && buffer.type == vtInt64))
            throw EInvalidValueType(name());
    }
    const uint64_t n = buffer.count;
    requireSlots(buffer);
    if (index < 0) {
        const ValSlot* pConstant = index >= INT32_MIN ? propertyData().limit(static_cast<int32_t>(index)) : nullptr;
        if (!pConstant)
            throw outOfBounds(name(), index, n);
        if (n == 0)
            throw emptySourceBuffer(index);
        buffer.pVals[0] = *pConstant;
        return;
    }
    const auto first = static_cast<uint64_t>(index);
    if (first + n > m_valCount || first + n < first)
        throw outOfBounds(name(), index, n);
    fireReadCallback(first, n, false);
    // The callback may have changed the count through the write functions.
    if (first + n > m_valCount)
        throw outOfBounds(name(), index, n);
    if (n != 0)
        std::memcpy(static_cast<void*>(buffer.pVals), &m_pVals[first], n * sizeof(ValSlot));
}

int CProperty::setVal(const CAccessToken& token, const ValBufferView& view, int64_t index)
{
    requireSlots(view);
    if (index < 0) {
        if (index < INT32_MIN)
            throw outOfBounds(name(), index, view.count);
        return setLimitVal(view, static_cast<int32_t>(index));
    }
    fireWriteCallback(view);
    const auto first = static_cast<uint64_t>(index);
    if (propertyData().dictionary())
        return setValWithDictionary(token, view, first);
    if (view.type == m_valType)
        return setValChecked(token, view, first);
    if (view.type == vtString) {
        std::vector<ValSlot> values;
        for (uint64_t i = 0; i < view.count; ++i) {
            const auto parsed = parseTextValues(m_valType, view.pVals[i].textVal, hexadecimalFormat());
            values.insert(values.end(), parsed.begin(), parsed.end());
        }
        return setValChecked(token, ValBufferView{m_valType, values.size(), values.data()}, first);
    }
    return setValConverted(token, view, index);
}

int CProperty::setValChecked(const CAccessToken& token, const ValBufferView& view, uint64_t index)
{
    const CPropertySharedData& data = propertyData();
    if (!data.limit(limitInc)) {
        data.checkMinMax(view, *this);
        return commitValues(token, view, index);
    }
    CScratchArray<ValSlot> rounded(view.count);
    for (uint64_t i = 0; i < view.count; ++i)
        rounded.data()[i] = data.roundToStep(view.pVals[i], m_valType);
    const ValBufferView roundedView{view.type, view.count, rounded.data()};
    data.checkMinMax(roundedView, *this);
    return commitValues(token, roundedView, index);
}

void CProperty::checkLimits(const ValBufferView& view) const
{
    const CPropertySharedData& data = propertyData();
    CScratchArray<ValSlot> rounded(view.count);
    for (uint64_t i = 0; i < view.count; ++i)
        rounded.data()[i] = data.roundToStep(view.pVals[i], m_valType);
    data.checkMinMax(ValBufferView{view.type, view.count, rounded.data()}, *this);
}

int CProperty::commitValues(const CAccessToken& token, const ValBufferView& view, uint64_t index)
{
    if (view.count == 0)
        return 0;
    if (m_valuesValid != 0 && !propertyData().hasFlag(cfAlwaysForceUpdate) && valCmp(view, index) == 0)
        return 0;
    // Growth first: a refused resize must leave everything as it was.
    if (index + view.count > m_valCount) {
        setValCount(index + view.count, token);
        // The growth ran the change handlers without the lock: the count may have changed again meanwhile.
        if (index + view.count > m_valCount)
            throw outOfBounds(name(), static_cast<int64_t>(index), view.count);
    }
    prepareWrite(index, view.count);
    writeValues(view, index);
    m_valuesValid = 1;
    return notifyChange(1, 0, 0, 0);
}

std::string CProperty::invalidValueText(const std::string& text) const
{
    std::string message = "Invalid value for property '" + name() + "'";
    if (!text.empty())
        message += "(" + text + ")";
    return message;
}

uint64_t CProperty::combinationMask() const
{
    if (const ValSlot* pMax = propertyData().limit(limitMax))
        return m_valType == vtInt ? static_cast<uint32_t>(pMax->intVal) : pMax->raw;
    uint64_t mask = 0;
    if (const auto* pDictionary = propertyData().dictionary())
        for (const auto& entry : *pDictionary)
            mask |= m_valType == vtInt ? static_cast<uint32_t>(entry.value.intVal) : entry.value.raw;
    return mask;
}

void CProperty::checkDictionaryValues(const ValBufferView& view) const
{
    const CPropertySharedData& data = propertyData();
    if (!data.hasFlag(cfAllowValueCombinations)) {
        for (uint64_t i = 0; i < view.count; ++i)
            if (data.findByValue(view.pVals[i], *this) < 0)
                throw EInvalidValue(invalidValueText(valueToText(view.type, view.pVals[i])));
        return;
    }
    if (data.type() != ctPropInt && data.type() != ctPropInt64)
        return;
    const uint64_t mask = combinationMask();
    for (uint64_t i = 0; i < view.count; ++i) {
        const uint64_t bits =
            data.type() == ctPropInt ? static_cast<uint32_t>(view.pVals[i].intVal) : view.pVals[i].raw;
        if ((bits & ~mask) != 0)
            throw EInvalidValue(invalidValueText(valueToText(view.type, view.pVals[i])));
    }
}

int CProperty::setValWithDictionary(const CAccessToken& token, const ValBufferView& view, uint64_t index)
{
    if (view.type == m_valType) {
        checkDictionaryValues(view);
        return commitValues(token, view, index);
    }
    if (view.type != vtString)
        throw EInvalidValueType(name());
    CScratchArray<ValSlot> values(view.count);
    ValBufferView converted{m_valType, view.count, values.data()};
    textToValues(converted, view);
    return commitValues(token, converted, index);
}

void CProperty::textToValues(ValBufferView& destination, const ValBufferView& texts) const
{
    const CPropertySharedData& data = propertyData();
    const auto* pDictionary = data.dictionary();
    const bool combinations = data.hasFlag(cfAllowValueCombinations);
    const uint64_t count = std::min(destination.count, texts.count);
    for (uint64_t i = 0; i < count; ++i) {
        const char* text = texts.pVals[i].textVal ? texts.pVals[i].textVal : "";
        if (!combinations) {
            const int64_t entry = data.findByName(text);
            if (entry < 0)
                throw EInvalidValue(invalidValueText(text));
            destination.pVals[i] = (*pDictionary)[static_cast<size_t>(entry)].value;
            continue;
        }
        std::string joined = text;
        std::replace_if(
            joined.begin(), joined.end(), [](char c) { return c == ' ' || c == '"'; }, '|');
        ValSlot value;
        value.raw = 0;
        bool anyToken = false;
        size_t pos = 0;
        while (pos < joined.size()) {
            const size_t start = joined.find_first_not_of('|', pos);
            if (start == std::string::npos)
                break;
            const size_t end = std::min(joined.find('|', start), joined.size());
            const std::string token = joined.substr(start, end - start);
            pos = end;
            anyToken = true;
            const int64_t entry = data.findByName(token);
            if (entry < 0)
                throw EInvalidValue(invalidValueText(token));
            const ValSlot& entryValue = (*pDictionary)[static_cast<size_t>(entry)].value;
            if (data.type() == ctPropInt64)
                value.raw |= entryValue.raw;
            else if (data.type() == ctPropInt)
                value.intVal |= entryValue.intVal;
        }
        if (!anyToken)
            throw EInvalidValue(invalidValueText(text));
        destination.pVals[i] = value;
    }
}

int CProperty::setValConverted(const CAccessToken& /*token*/, const ValBufferView& /*view*/, int64_t /*index*/)
{
    throw EInvalidValueType(name());
}

void CProperty::validateValConverted(const ValBufferView& /*view*/)
{
    throw EInvalidValueType(name());
}

bool CProperty::validateVal(const ValBufferView& view)
{
    requireSlots(view);
    fireWriteCallback(view);
    const CPropertySharedData& data = propertyData();
    const auto* pDictionary = data.dictionary();
    if (!pDictionary) {
        if (view.type == m_valType) {
            checkLimits(view);
            return true;
        }
        if (view.type == vtString) {
            std::vector<ValSlot> values;
            for (uint64_t i = 0; i < view.count; ++i) {
                const auto parsed = parseTextValues(m_valType, view.pVals[i].textVal, hexadecimalFormat());
                values.insert(values.end(), parsed.begin(), parsed.end());
            }
            checkLimits(ValBufferView{m_valType, values.size(), values.data()});
            return true;
        }
        validateValConverted(view);
        return true;
    }
    if (view.type == vtString) {
        for (uint64_t i = 0; i < view.count; ++i)
            if (data.findByName(view.pVals[i].textVal ? view.pVals[i].textVal : "") < 0)
                return false;
        return true;
    }
    if (view.type != m_valType)
        throw EInvalidValueType(name());
    if (data.hasFlag(cfAllowValueCombinations)) {
        if (data.type() != ctPropInt && data.type() != ctPropInt64)
            return true;
        const uint64_t mask = combinationMask();
        for (uint64_t i = 0; i < view.count; ++i) {
            const uint64_t bits =
                data.type() == ctPropInt ? static_cast<uint32_t>(view.pVals[i].intVal) : view.pVals[i].raw;
            if ((bits & ~mask) != 0)
                return false;
        }
        return true;
    }
    for (uint64_t i = 0; i < view.count; ++i)
        if (data.findByValue(view.pVals[i], *this) < 0)
            return false;
    return true;
}

int CProperty::setLimitVal(const ValBufferView& view, int32_t key)
{
    CPropertySharedData& data = propertyData();
    if ((key == limitMax || key == limitMin) && data.hasFlag(cfAllowValueCombinations))
        throw ENoWriteRights("No write rights for component '" + name() + "'");
    const uint32_t componentType = data.type();
    if ((key == limitMax || key == limitMin || key == limitInc) && componentType != ctPropInt &&
        componentType != ctPropFloat && componentType != ctPropInt64)
        throw EUnsupportedOperation(name());
    CScratchArray<ValSlot> values(view.count);
    ValBufferView buffer{m_valType, view.count, values.data()};
    if (m_valType == vtString && view.type == vtString) {
        // A text property's only constant is a byte count: its text is read as a number, never as an address.
        for (uint64_t i = 0; i < view.count; ++i) {
            const auto parsed = parseTextValues(vtInt64, view.pVals[i].textVal, false);
            values.data()[i] = parsed.empty() ? slotFromInt64(0) : parsed.front();
        }
    } else if (view.type == m_valType) {
        if (view.count != 0)
            std::memcpy(static_cast<void*>(values.data()), view.pVals, view.count * sizeof(ValSlot));
    } else if (view.type == vtString) {
        if (!data.dictionary())
            throw EUnsupportedOperation(name());
        textToValues(buffer, view);
    } else {
        throw EInvalidValueType(name());
    }
    if (key == limitDefault && view.type == m_valType && m_valType != vtString && !validateVal(buffer))
        throw EInvalidValue(invalidValueText(view.count != 0 ? valueToText(m_valType, values.data()[0]) : ""));
    if (buffer.count == 0)
        throw emptySourceBuffer(key);
    const bool changed = data.setLimit(values.data()[0], key, this);
    adjustValuesToLimit(key);
    return changed ? notifyChange(1, 0, 1, 0) : 0;
}

void CProperty::adjustValuesToLimit(int32_t key)
{
    const CPropertySharedData& data = propertyData();
    const ValSlot* pLimit = data.limit(key);
    if (!pLimit || (m_valType != vtInt && m_valType != vtFloat && m_valType != vtInt64))
        return;
    for (uint64_t i = 0; i < m_valCount; ++i) {
        ValSlot& v = m_pVals[i];
        const int order = compareValue(m_valType, v, *pLimit);
        if ((key == limitMax && order > 0) || (key == limitMin && order < 0)) {
            if (m_valType == vtInt)
                v.intVal = pLimit->intVal;
            else
                v = *pLimit;
        } else if (key == limitInc) {
            v = data.roundToStep(v, m_valType);
        }
    }
}

int CProperty::removeVal(int64_t index, const CAccessToken& token)
{
    if (index < 0) {
        if (index < INT32_MIN || !propertyData().removeLimit(static_cast<int32_t>(index), this))
            return 0;
        return notifyChange(1, 0, 1, 0);
    }
    if (propertyData().hasFlag(cfFixedSize) && owner() && !token.canWrite())
        throw ENoModifySizeRights(name());
    const auto position = static_cast<uint64_t>(index);
    if (position + 1 != m_valCount) {
        if (position >= m_valCount)
            throw outOfBounds(name(), index, 1);
        removeValueSlot(position);
    }
    setValCount(m_valCount - 1, token);
    return notifyChange(1, 0, 0, 0);
}

void CProperty::setValCount(uint64_t newCount, const CAccessToken& token)
{
    if (newCount == 0)
        newCount = 1;
    if (newCount == m_valCount)
        return;
    if ((propertyData().hasFlag(cfFixedSize) && owner() && !token.canWrite()) ||
        (newCount > m_maxValCount && !token.canRead()))
        throw ENoModifySizeRights(name());
    const uint64_t kept = std::min(m_valCount, newCount);
    // Allocated before anything is released, so that a failed allocation changes nothing.
    std::unique_ptr<ValSlot[]> pNew(new ValSlot[newCount]());
    releaseValuesFrom(newCount);
    std::unique_ptr<ValSlot[]> pOld = std::move(m_pVals);
    m_pVals = std::move(pNew);
    m_valCount = newCount;
    initValues(newCount, kept);
    std::memcpy(static_cast<void*>(m_pVals.get()), pOld.get(), kept * sizeof(ValSlot));
    notifyChange(1, 0, 0, 0);
}

void CProperty::setDefaultValCount(uint32_t count)
{
    if (count == m_defaultValCount)
        return;
    if (count > m_maxValCount)
        throw EInvalidInputParameter(kInvalidInputText);
    m_defaultValCount = count;
    notifyChange(1, 0, 0, 0);
}

void CProperty::setMaxValCount(uint32_t count, const CAccessToken& token)
{
    if (count == m_maxValCount)
        return;
    m_maxValCount = count;
    if (m_valCount > count)
        setValCount(count, token);
    else
        notifyChange(1, 0, 0, 0);
}

uint64_t CProperty::valCnt(int32_t query) const
{
    switch (query) {
    case 0:
        return m_valCount;
    case 1:
        return propertyData().dictionarySize();
    default:
        kelvaneLogWriter()->writeError("%s: ERROR!!! Unrecognized query: %d.\n", "valCnt", query);
        return 0;
    }
}

int32_t CProperty::valCmp(const ValBufferView& view, uint64_t index) const
{
    if (view.pVals == m_pVals.get() && index == 0)
        return 0;
    if (view.type != m_valType || m_valCount < view.count + index)
        return -1;
    if (view.count == 0)
        return 0;
    if (!isKnownValueType(m_valType)) {
        kelvaneLogWriter()->writeError("%s(%s): ERROR!!! Invalid data type: %d!\n", "valCmp", name().c_str(),
                                       m_valType);
        return 0x7fffffff;
    }
    for (uint64_t i = 0; i < view.count; ++i) {
        const int32_t order = compareValue(m_valType, m_pVals[index + i], view.pVals[i]);
        if (order != 0)
            return order;
    }
    return 0;
}

int32_t CProperty::compareWith(const CProperty& other) const
{
    return valCmp(ValBufferView{other.m_valType, other.m_valCount, other.m_pVals.get()}, 0);
}

int CProperty::copyValuesFrom(CProperty& other, const CAccessToken& token)
{
    // Each read callback may delete the other property.
    const LifeToken life = lifeToken();
    const LifeToken otherLife = other.lifeToken();
    fireReadCallback(0, m_valCount, true);
    throwIfGone(otherLife);
    other.fireReadCallback(0, other.m_valCount, true);
    throwIfGone(life);
    if (other.m_valType != m_valType)
        throw EInvalidValueType(name());
    const ValBufferView source{other.m_valType, other.m_valCount, other.m_pVals.get()};
    if (valCmp(source, 0) == 0)
        return 1;
    if (other.m_valCount > m_valCount) {
        setValCount(other.m_valCount, token);
        // As in commitValues: user code of the growth may have resized either property.
        throwIfGone(otherLife);
        if (other.m_valCount > m_valCount || source.pVals != other.m_pVals.get())
            throw outOfBounds(name(), 0, other.m_valCount);
    }
    prepareWrite(0, source.count);
    writeValues(source, 0);
    notifyChange(1, 0, 0, 0);
    return 0;
}

void CProperty::restoreDefault(const CAccessToken& token)
{
    if (!propertyData().hasFlag(cfAlwaysForceClone))
        throw EUnsupportedOperation(name());
    setValCount(m_defaultValCount, token);
    const ValSlot* pDefault = propertyData().limit(limitDefault);
    if (!pDefault || isDefault())
        return;
    ValSlot value = *pDefault;
    ValBufferView single{m_valType, 1, &value};
    if (m_valType == vtFloat)
        propertyData().clipToLimits(single);
    CScratchArray<ValSlot> values(m_valCount);
    for (uint64_t i = 0; i < m_valCount; ++i)
        values.data()[i] = value;
    prepareWrite(0, m_valCount);
    writeValues(ValBufferView{m_valType, m_valCount, values.data()}, 0);
    notifyChange(1, 0, 0, 0);
}

void CProperty::fireReadCallback(uint64_t index, uint64_t count, bool onlyWhenInvalid)
{
    if (onlyWhenInvalid && m_valuesValid != 0)
        return;
    CCallback* pCallback = m_pReadCallback;
    if (!pCallback)
        return;
    if (index > m_valCount)
        index = m_valCount;
    count = std::min(count, m_valCount - index);
    CScratchArray<ParamRecord> records(count);
    fillRecords(records.data(), m_valType, &m_pVals[index], count);
    const LifeToken life = lifeToken();
    const int result = runAccessCallback(pCallback, handle(), records.data(), count);
    throwIfGone(life);
    if (result != 0)
        throw ECallbackFailed("Internal error", result);
    m_valuesValid = 1;
}

void CProperty::fireWriteCallback(const ValBufferView& view)
{
    CMethod* const pWriteHandler = writeHandler();
    if (!m_pWriteCallback && !pWriteHandler)
        return;
    CScratchArray<ParamRecord> records(view.count);
    fillRecords(records.data(), view.type, view.pVals, view.count);
    int64_t result = 0;
    const LifeToken life = lifeToken();
    if (m_pWriteCallback)
        result = runAccessCallback(m_pWriteCallback, handle(), records.data(), view.count);
    else
        pWriteHandler->call(handle(), records.data(), static_cast<size_t>(view.count), &result);
    throwIfGone(life);
    if (result != 0)
        throw EValidationFailed(name());
}

void CProperty::registerTranslationEntry(const std::string& entryName, const ValSlot& value)
{
    const auto result = propertyData().registerTranslationEntry(entryName, value, *this);
    if (result.created) {
        CScratchArray<ValSlot> values(m_valCount);
        for (uint64_t i = 0; i < m_valCount; ++i)
            values.data()[i] = value;
        prepareWrite(0, m_valCount);
        writeValues(ValBufferView{m_valType, m_valCount, values.data()}, 0);
        if (m_valType != vtString && propertyData().limit(limitDefault))
            propertyData().setLimit(value, limitDefault, this);
    }
    if (result.changed)
        notifyChange(1, 0, 1, 0);
}

void CProperty::removeTranslationEntry(const std::string& entryName)
{
    if (propertyData().removeTranslationEntry(entryName, *this))
        notifyChange(1, 0, 1, 0);
}

void CProperty::removeTranslationTable()
{
    if (propertyData().removeTranslationTable(*this))
        notifyChange(1, 0, 1, 0);
}

std::string CProperty::valueText(uint64_t index, const char* format, bool rawNumbers, bool forArray) const
{
    const CPropertySharedData& data = propertyData();
    const auto* pDictionary = data.dictionary();
    const ValSlot& value = m_pVals[index];
    const bool haveFormat = format && *format;
    if (rawNumbers || !pDictionary)
        return valueToText(m_valType, value, haveFormat ? format : m_formatString.c_str());
    std::string text;
    if (data.hasFlag(cfAllowValueCombinations)) {
        if (data.type() != ctPropInt && data.type() != ctPropInt64)
            throw EInvalidValueType(name());
        const uint64_t bits = data.type() == ctPropInt ? static_cast<uint32_t>(value.intVal) : value.raw;
        if (!forArray && bits == 0) {
            for (const auto& entry : *pDictionary) {
                const uint64_t entryBits =
                    data.type() == ctPropInt ? static_cast<uint32_t>(entry.value.intVal) : entry.value.raw;
                if (entryBits == 0)
                    return entry.name;
            }
            return text;
        }
        const char* fallback = forArray ? "%s|" : "%s ";
        const char* used = haveFormat && isValidValueFormat(format, vtString) ? format : fallback;
        for (const auto& entry : *pDictionary) {
            const uint64_t entryBits =
                data.type() == ctPropInt ? static_cast<uint32_t>(entry.value.intVal) : entry.value.raw;
            if ((bits & entryBits) != 0)
                appendFormattedText(text, used, fallback, entry.name.c_str());
        }
        // The separator behind the last name goes; a caller's format keeps its text on a single value, as a
        // range always trims.
        const bool trim = forArray ? (*used != '\0') : !haveFormat;
        if (trim && !text.empty())
            text.pop_back();
        return text;
    }
    const int64_t entry = data.findByValue(value, *this);
    if (entry < 0)
        return valueToText(m_valType, value, m_formatString.c_str());
    appendFormattedText(text, haveFormat ? format : "%s", "%s",
                        (*pDictionary)[static_cast<size_t>(entry)].name.c_str());
    return text;
}

std::string CProperty::getValAsString(const char* format, int64_t index)
{
    if (index < 0) {
        const ValSlot* pConstant = index >= INT32_MIN ? propertyData().limit(static_cast<int32_t>(index)) : nullptr;
        if (!pConstant)
            throw outOfBounds(name(), index, 1);
        return valueToText(m_valType, *pConstant, format && *format ? format : m_formatString.c_str());
    }
    const auto position = static_cast<uint64_t>(index);
    if (position >= m_valCount)
        throw outOfBounds(name(), index, 1);
    fireReadCallback(position, 1, false);
    if (position >= m_valCount)
        throw outOfBounds(name(), index, 1);
    return valueText(position, format, false, false);
}

void CProperty::getValAsStringEx(char* buffer, size_t* pSize, const char* format, int64_t index)
{
    if (!pSize)
        throw EInvalidInputParameter(kInvalidInputText);
    const std::string text = getValAsString(format && *format ? format : nullptr, index);
    copyTextToCaller(buffer, *pSize, text, name());
}

void CProperty::getValArrayAsString(char* buffer, size_t* pSize, const char* format, const char* delimiter,
                                    int64_t first, int64_t last, uint32_t mode)
{
    if (!pSize || last < first)
        throw EInvalidInputParameter(kInvalidInputText);
    if (last == 0x7fffffff)
        last = static_cast<int64_t>(m_valCount) - 1;
    if (first < limitMaxBinaryBufferSize || (last >= 0 && static_cast<uint64_t>(last) >= m_valCount) || last < first)
        throw outOfBounds(name(), first, static_cast<uint64_t>(last - first + 1));
    const char* separator = delimiter ? delimiter : " ";
    const char* numberFormat = format && *format ? format : m_formatString.c_str();
    std::string text;
    if (first < 0) {
        if (!propertyData().hasLimits())
            throw outOfBounds(name(), first, static_cast<uint64_t>(last - first + 1));
        for (int64_t key = first; key <= std::min<int64_t>(last, -1); ++key) {
            const ValSlot* pConstant = propertyData().limit(static_cast<int32_t>(key));
            if (!pConstant)
                throw outOfBounds(name(), first, static_cast<uint64_t>(last - first + 1));
            text += valueToText(m_valType, *pConstant, numberFormat);
            text += separator;
        }
    }
    if (last >= 0) {
        const auto start = static_cast<uint64_t>(std::max<int64_t>(first, 0));
        const auto end = static_cast<uint64_t>(last);
        fireReadCallback(start, end - start + 1, false);
        if (end >= m_valCount)
            throw outOfBounds(name(), first, static_cast<uint64_t>(last - first + 1));
        for (uint64_t i = start; i <= end; ++i) {
            text += valueText(i, format, (mode & 1u) != 0, true);
            if (i < end)
                text += separator;
        }
    }
    copyTextToCaller(buffer, *pSize, text, name());
}

void CProperty::releaseValuesFrom(uint64_t /*newCount*/) {}

void CProperty::prepareWrite(uint64_t /*index*/, uint64_t /*count*/) {}

uint64_t CProperty::getBinarySize(uint64_t /*index*/)
{
    throw EInvalidValueType(name());
}

uint32_t CProperty::getBinaryMaxSize()
{
    throw EInvalidValueType(name());
}

uint64_t CProperty::getBinary(void* /*pBuffer*/, uint64_t /*bufferSize*/, uint64_t /*index*/)
{
    throw EInvalidValueType(name());
}

void CProperty::setBinarySizeMax(uint32_t /*maxSize*/, const CAccessToken& /*token*/)
{
    throw EUnsupportedOperation(name());
}

int CProperty::setBinary(const CAccessToken& /*token*/, const ValBufferView& /*view*/, const ParamRecord* /*pSizes*/,
                         size_t /*sizeCount*/, int64_t /*index*/)
{
    throw EInvalidValueType(name());
}

CPropertySimpleData::CPropertySimpleData(int32_t valueType, std::string name, CPropList* pOwner, uint64_t count,
                                         uint32_t flags, const std::string& format)
    : CProperty(valueType, std::move(name), pOwner, count, flags)
{
    initValueArray(valueType, count, format);
}

CPropertySimpleData::CPropertySimpleData(const CPropertySimpleData& source, CPropList* pNewOwner,
                                         const std::string* pNewName, bool shareData)
    : CProperty(source, pNewOwner, pNewName, shareData)
{
    initValueArray(source.valType(), source.valCount(), source.formatString());
    writeValues(ValBufferView{source.valType(), source.valCount(), const_cast<ValSlot*>(source.values())}, 0);
}

CPropertySimpleData::~CPropertySimpleData() = default;

std::unique_ptr<CComponent> CPropertySimpleData::clone(CPropList* pNewOwner, const std::string* pNewName,
                                                       bool shareAttributes) const
{
    return std::unique_ptr<CComponent>(new CPropertySimpleData(*this, pNewOwner, pNewName, shareAttributes));
}

void CPropertySimpleData::writeValues(const ValBufferView& view, uint64_t index)
{
    if (view.count != 0)
        std::memmove(static_cast<void*>(slots() + index), view.pVals, view.count * sizeof(ValSlot));
}

void CPropertySimpleData::clearValues()
{
    std::memset(static_cast<void*>(slots()), 0, valCount() * sizeof(ValSlot));
}

void CPropertySimpleData::initValues(uint64_t newCount, uint64_t /*keptCount*/)
{
    ValSlot initial;
    initial.raw = 0;
    if (const auto* pDictionary = propertyData().dictionary(); pDictionary && !pDictionary->empty())
        initial = pDictionary->front().value;
    std::fill(slots(), slots() + newCount, initial);
}

void CPropertySimpleData::removeValueSlot(uint64_t index)
{
    std::memmove(static_cast<void*>(slots() + index), slots() + index + 1, (valCount() - index - 1) * sizeof(ValSlot));
}

std::unique_ptr<CProperty> createProperty(int32_t valueType, const std::string& name, CPropList* pOwner, uint64_t count,
                                          uint32_t flags, const std::string& format)
{
    if (valueType == vtString)
        return std::make_unique<CPropertyS>(name, pOwner, count, flags, format);
    return std::make_unique<CPropertySimpleData>(valueType, name, pOwner, count, flags, format);
}

std::unique_ptr<CProperty> createPropertyWithValues(const ValBufferView& values, const std::string& name,
                                                    CPropList* pOwner, uint32_t flags, const std::string& format)
{
    auto pProperty = createProperty(values.type, name, pOwner, values.count, flags, format);
    pProperty->setVal(CAccessToken::fullAccess(), values, 0);
    return pProperty;
}

} // namespace zv
