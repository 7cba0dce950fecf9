#include "CPropertySharedData.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "CComponent.h"
#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "valueText.h"

namespace zv {

namespace {

constexpr double kLowestOffsetMinimum = -1e11;

bool slotsEqual(uint32_t componentType, const ValSlot& a, const ValSlot& b)
{
    switch (componentType) {
    case ctPropInt64:
        return a.int64Val == b.int64Val;
    case ctPropFloat:
        return a.doubleVal == b.doubleVal;
    default:
        return a.intVal == b.intVal;
    }
}

bool isZeroStep(uint32_t componentType, const ValSlot& value)
{
    switch (componentType) {
    case ctPropInt:
        return value.intVal == 0;
    case ctPropInt64:
        return value.int64Val == 0;
    case ctPropFloat:
        return value.doubleVal == 0.0;
    default:
        return false;
    }
}

// Signed integer rounding; arithmetic that could overflow the value type runs in 128 bits and wraps on return.
template <typename T> T roundIntegerToStep(T value, T step, std::optional<T> min, std::optional<T> max)
{
    using Wide = __int128;
    const Wide wideValue = value;
    bool useOffset = false;
    Wide x = wideValue;
    if (min) {
        const Wide difference = wideValue - Wide{*min};
        if (difference >= Wide{std::numeric_limits<T>::min()} && difference <= Wide{std::numeric_limits<T>::max()}) {
            x = difference;
            useOffset = true;
        }
    }
    const Wide wideStep = step;
    const Wide rem = wideStep == -1 ? 0 : x - (x / wideStep) * wideStep;
    if (rem == 0)
        return value;
    Wide down = x - rem;
    Wide up = x - rem + wideStep;
    if (useOffset) {
        down += *min;
        up += *min;
    }
    const auto wrap = [](Wide w) { return static_cast<T>(static_cast<std::make_unsigned_t<T>>(w)); };
    if (rem < wideStep / 2) {
        if (!min || Wide{*min} <= wideValue - wideStep)
            return wrap(down);
        if (Wide{*min} <= wideValue)
            return *min;
        return wrap(up);
    }
    if (max && Wide{*max} < (wideValue / wideStep) * wideStep + wideStep)
        return Wide{*max} >= wideValue ? *max : wrap(down);
    return wrap(up);
}

double roundDoubleToStep(double value, double step, std::optional<double> min, std::optional<double> max)
{
    bool useOffset = false;
    double x = value;
    if (min) {
        const double difference = value - *min;
        if (difference >= -DBL_MAX && difference <= DBL_MAX && *min > kLowestOffsetMinimum) {
            x = difference;
            useOffset = true;
        }
    }
    const double r = std::fmod(x, step);
    if (r == 0.0 || std::isnan(r))
        return value;
    double down = x - r;
    double up = x - r + step;
    if (useOffset) {
        down += *min;
        up += *min;
    }
    if (r >= step * 0.5) {
        if (max && *max < value + step)
            return *max >= value ? *max : down;
        return up;
    }
    if (min && *min > value - step)
        return *min > value ? up : *min;
    return down;
}

template <typename T> std::optional<T> optionalLimit(const ValSlot* pSlot, T ValSlot::*member)
{
    return pSlot ? std::optional<T>(pSlot->*member) : std::nullopt;
}

} // namespace

CPropertySharedData::CPropertySharedData(uint32_t type, uint32_t flags, CComponent* pClient)
    : CComponentSharedData(type, flags, pClient)
{
}

CPropertySharedData::CPropertySharedData(const CPropertySharedData& source, CComponent* pNewClient)
    : CComponentSharedData(source, pNewClient)
{
    if (source.m_pDictionary)
        m_pDictionary = std::make_unique<std::vector<TranslationEntry>>(*source.m_pDictionary);
    if (source.m_pLimits)
        m_pLimits = std::make_unique<LimitMap>(*source.m_pLimits);
}

CPropertySharedData::~CPropertySharedData() = default;

std::shared_ptr<CComponentSharedData> CPropertySharedData::copyFor(CComponent* pNewClient) const
{
    return std::shared_ptr<CComponentSharedData>(new CPropertySharedData(*this, pNewClient));
}

int64_t CPropertySharedData::findByName(std::string_view name) const
{
    if (!m_pDictionary)
        return -1;
    for (size_t i = 0; i < m_pDictionary->size(); ++i)
        if ((*m_pDictionary)[i].name == name)
            return static_cast<int64_t>(i);
    return -1;
}

int64_t CPropertySharedData::findByValue(const ValSlot& value, const CComponent& property) const
{
    const uint32_t componentType = type();
    if (componentType < ctPropInt || componentType > ctPropInt64)
        throw EInvalidValueType(property.name());
    if (!m_pDictionary)
        return -1;
    const int32_t valueType = componentTypeToValueType(componentType);
    for (size_t i = 0; i < m_pDictionary->size(); ++i) {
        const ValSlot& entryValue = (*m_pDictionary)[i].value;
        const bool equal =
            valueType == vtPtr ? entryValue.raw == value.raw : compareValue(valueType, entryValue, value) == 0;
        if (equal)
            return static_cast<int64_t>(i);
    }
    return -1;
}

CPropertySharedData::RegisterResult
CPropertySharedData::registerTranslationEntry(const std::string& name, const ValSlot& value, const CComponent& property)
{
    checkClient(&property, "registerTranslationEntry");
    RegisterResult result{false, false};
    if (!m_pDictionary) {
        m_pDictionary = std::make_unique<std::vector<TranslationEntry>>();
        result.created = true;
    }
    const int32_t valueType = componentTypeToValueType(type());
    const bool combinations = hasFlag(cfAllowValueCombinations);
    if (!combinations) {
        ValSlot rounded = roundToStep(value, valueType);
        checkMinMax(ValBufferView{valueType, 1, &rounded}, property);
    }
    TranslationEntry stored{name, value, nullptr};
    if (valueType == vtString) {
        stored.pText = std::make_shared<const std::string>(value.textVal ? value.textVal : "");
        stored.value = slotFromText(stored.pText->c_str());
    }
    const int64_t byName = findByName(name);
    if (byName >= 0) {
        TranslationEntry& entry = (*m_pDictionary)[static_cast<size_t>(byName)];
        if (compareValue(valueType, entry.value, stored.value) != 0) {
            entry = std::move(stored);
            result.changed = true;
        }
    } else {
        const int64_t byValue = findByValue(stored.value, property);
        if (byValue < 0)
            m_pDictionary->push_back(std::move(stored));
        else
            (*m_pDictionary)[static_cast<size_t>(byValue)].name = name;
        result.changed = true;
    }
    if (combinations) {
        ValSlot mask = value;
        if (const ValSlot* pMax = limit(limitMax))
            mask.raw = pMax->raw | value.raw;
        setLimit(mask, limitMax, &property);
    }
    if (result.changed)
        countChange();
    return result;
}

bool CPropertySharedData::removeTranslationEntry(const std::string& name, const CComponent& property)
{
    const int64_t index = findByName(name);
    if (index < 0)
        return false;
    checkClient(&property, "removeTranslationEntry");
    m_pDictionary->erase(m_pDictionary->begin() + index);
    countChange();
    return true;
}

bool CPropertySharedData::removeTranslationTable(const CComponent& property)
{
    if (!m_pDictionary)
        return false;
    checkClient(&property, "removeTranslationTable");
    m_pDictionary.reset();
    countChange();
    return true;
}

const ValSlot* CPropertySharedData::limit(int32_t key) const
{
    if (!m_pLimits)
        return nullptr;
    const auto it = m_pLimits->find(key);
    return it == m_pLimits->end() ? nullptr : &it->second;
}

bool CPropertySharedData::setLimit(const ValSlot& value, int32_t key, const CComponent* pClient)
{
    checkClient(pClient, "setLimit");
    const uint32_t componentType = type();
    const std::string& callerName = pClient ? pClient->name() : std::string();
    if (componentType == ctPropString) {
        if (key != limitMaxBinaryBufferSize)
            throw EInvalidValueType(callerName);
    } else if (componentType != ctPropInt && componentType != ctPropFloat && componentType != ctPropInt64) {
        throw EInvalidValueType(callerName);
    }
    if (key == limitInc && isZeroStep(componentType, value)) {
        const int32_t valueType = componentTypeToValueType(componentType);
        throw EInvalidValue(zv::sprintf("Invalid step width (%s) for property %s",
                                        valueToText(valueType, value).c_str(), callerName.c_str()));
    }
    if (!m_pLimits)
        m_pLimits = std::make_unique<LimitMap>();
    const bool lowFourBytes = componentType == ctPropInt || componentType == ctPropString;
    const auto it = m_pLimits->find(key);
    if (it != m_pLimits->end()) {
        if (slotsEqual(componentType, it->second, value))
            return false;
        if (lowFourBytes)
            it->second.intVal = value.intVal;
        else
            it->second = value;
    } else {
        m_pLimits->emplace(key, value);
    }
    countChange();
    return true;
}

bool CPropertySharedData::removeLimit(int32_t key, const CComponent* pClient)
{
    if (!m_pLimits)
        return false;
    checkClient(pClient, "removeLimit");
    if (m_pLimits->erase(key) == 0)
        return false;
    countChange();
    return true;
}

ValSlot CPropertySharedData::roundToStep(const ValSlot& value, int32_t valueType) const
{
    const ValSlot* pStep = limit(limitInc);
    if (!pStep || valueType == vtPtr || valueType == vtString)
        return value;
    const ValSlot* pMin = limit(limitMin);
    const ValSlot* pMax = limit(limitMax);
    ValSlot result = value;
    switch (valueType) {
    case vtInt:
        if (pStep->intVal != 0)
            result.intVal =
                roundIntegerToStep<int32_t>(value.intVal, pStep->intVal, optionalLimit(pMin, &ValSlot::intVal),
                                            optionalLimit(pMax, &ValSlot::intVal));
        break;
    case vtInt64:
        if (pStep->int64Val != 0)
            result.int64Val =
                roundIntegerToStep<int64_t>(value.int64Val, pStep->int64Val, optionalLimit(pMin, &ValSlot::int64Val),
                                            optionalLimit(pMax, &ValSlot::int64Val));
        break;
    case vtFloat:
        if (pStep->doubleVal != 0.0)
            result.doubleVal =
                roundDoubleToStep(value.doubleVal, pStep->doubleVal, optionalLimit(pMin, &ValSlot::doubleVal),
                                  optionalLimit(pMax, &ValSlot::doubleVal));
        break;
    default:
        break;
    }
    return result;
}

void CPropertySharedData::checkMinMax(const ValBufferView& view, const CComponent& property) const
{
    if (!hasLimits() || !view.pVals)
        return;
    const ValSlot* pMax = limit(limitMax);
    const ValSlot* pMin = limit(limitMin);
    const char* name = property.name().c_str();
    const auto position = [](uint64_t i) { return static_cast<unsigned>(i); };
    switch (type()) {
    case ctPropInt64:
        for (uint64_t i = 0; pMax && i < view.count; ++i)
            if (view.pVals[i].int64Val > pMax->int64Val)
                throw EValTooLarge(zv::sprintf(
                    "The assigned value at index %u(%ld) is higher than the max. value(%ld) for property %s",
                    position(i), static_cast<long>(view.pVals[i].int64Val), static_cast<long>(pMax->int64Val), name));
        for (uint64_t i = 0; pMin && i < view.count; ++i)
            if (view.pVals[i].int64Val < pMin->int64Val)
                throw EValTooSmall(zv::sprintf(
                    "The assigned value at index %u(%ld) is smaller than the min. value(%ld) for property %s",
                    position(i), static_cast<long>(view.pVals[i].int64Val), static_cast<long>(pMin->int64Val), name));
        break;
    case ctPropFloat:
        for (uint64_t i = 0; pMax && i < view.count; ++i)
            if (view.pVals[i].doubleVal > pMax->doubleVal)
                throw EValTooLarge(
                    zv::sprintf("The assigned value at index %u(%f) is higher than the max. value(%f) for property %s",
                                position(i), view.pVals[i].doubleVal, pMax->doubleVal, name));
        for (uint64_t i = 0; pMin && i < view.count; ++i)
            if (view.pVals[i].doubleVal < pMin->doubleVal)
                throw EValTooSmall(
                    zv::sprintf("The assigned value at index %u(%f) is smaller than the min. value(%f) for property %s",
                                position(i), view.pVals[i].doubleVal, pMin->doubleVal, name));
        break;
    case ctPropInt:
        for (uint64_t i = 0; pMax && i < view.count; ++i)
            if (view.pVals[i].intVal > pMax->intVal)
                throw EValTooLarge(
                    zv::sprintf("The assigned value at index %u(%d) is higher than the max. value(%d) for property %s",
                                position(i), view.pVals[i].intVal, pMax->intVal, name));
        for (uint64_t i = 0; pMin && i < view.count; ++i)
            if (view.pVals[i].intVal < pMin->intVal)
                throw EValTooSmall(
                    zv::sprintf("The assigned value at index %u(%d) is smaller than the min. value(%d) for property %s",
                                position(i), view.pVals[i].intVal, pMin->intVal, name));
        break;
    default:
        break;
    }
}

void CPropertySharedData::checkBinarySizes(const ValBufferView& view, const ParamRecord* pSizes, size_t sizeCount,
                                           const CComponent& property) const
{
    if (!hasLimits())
        return;
    if (view.count != sizeCount || !pSizes || sizeCount == 0)
        throw EInvalidInputParameter("One or more of the input parameters are invalid (NULL-pointers?)");
    const ValSlot* pMaxSize = limit(limitMaxBinaryBufferSize);
    if (type() != ctPropString || !pMaxSize)
        return;
    const uint32_t maxSize = static_cast<uint32_t>(pMaxSize->raw);
    for (size_t i = 0; i < sizeCount; ++i)
        if (pSizes[i].value.uintRep > maxSize)
            throw EValTooLarge(zv::sprintf(
                "The value at index %u for property '%s' contains too much data. Allowed: %u bytes, got: %u bytes",
                static_cast<unsigned>(i), property.name().c_str(), maxSize, pSizes[i].value.uintRep));
}

void CPropertySharedData::clipToLimits(ValBufferView& view) const
{
    if (type() != ctPropFloat || !hasLimits() || !view.pVals)
        return;
    const ValSlot* pMax = limit(limitMax);
    const ValSlot* pMin = limit(limitMin);
    for (uint64_t i = 0; i < view.count; ++i) {
        double& v = view.pVals[i].doubleVal;
        if (pMax && v > pMax->doubleVal)
            v = pMax->doubleVal;
        if (pMin && v < pMin->doubleVal)
            v = pMin->doubleVal;
    }
}

} // namespace zv
