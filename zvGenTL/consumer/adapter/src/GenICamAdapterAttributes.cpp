// Refreshing a mirrored component's flags, translation table and limits from its node.
#include "gentlconsumer/GenICamAdapter.h"

#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/nodeMapLookups.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <sstream>
#include <vector>

namespace zv {

namespace {

// Index of the default value. The pidLimitDefined query and the limit writes share it, so the test
// and the write address the same slot.
constexpr int kLimitDefault = -4;

// Six significant digits, exponent notation outside 1e-4 .. 1e6, no trailing zeros.
std::string floatText(double value)
{
    std::ostringstream text;
    // The default stream format does the work: 2.50 becomes "2.5" and 0.00001 becomes "1e-05".
    text << value;
    return text.str();
}

bool isLimitDefined(HOBJ hProperty, int limitIndex)
{
    ParamRecord in{};
    in.type = prtInt;
    in.value.intRep = limitIndex;
    ParamRecord out{};
    treecalls::check(hProperty, zvCompGetParam(hProperty, pidLimitDefined, &in, 1, &out, 1, treecalls::kCallerFlag));
    return out.value.uintRep != 0;
}

uint32_t dictionarySize(HOBJ hProperty)
{
    return treecalls::getParam(hProperty, pidDictSize).value.uintRep;
}

bool validates(HOBJ hProperty, int type, std::vector<ZvValSlot>& slots)
{
    // All slots go out in one call. A non-zero result means "not accepted" here and is an expected
    // answer, so it does not pass through treecalls::check. The view only points into slots, which
    // must stay alive during the call.
    const ZvValBufferView view{type, slots.size(), slots.data()};
    return zvPropValidateVal(hProperty, &view, 0, 1, nullptr, 0, treecalls::kCallerFlag) == 0;
}

bool acceptsInt64(HOBJ hProperty, int64_t value)
{
    std::vector<ZvValSlot> slot(1);
    slot[0].int64Val = value;
    return validates(hProperty, treecalls::kTypeInt64, slot);
}

bool acceptsDouble(HOBJ hProperty, double value)
{
    std::vector<ZvValSlot> slot(1);
    slot[0].doubleVal = value;
    return validates(hProperty, treecalls::kTypeDouble, slot);
}

// Saturates where a plain cast would wrap: 4294967295 becomes 2147483647 instead of -1.
int32_t clampToInt32(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Removes the old entries before adding the new ones in the given order. An empty entries vector
// therefore leaves the property without a table. For float properties the int64_t carries the bit
// pattern of a double.
void replaceDictionary(HOBJ hProperty, const std::vector<std::pair<std::string, int64_t>>& entries)
{
    treecalls::check(hProperty, zvPropRemoveTranslationTable(hProperty, treecalls::kCallerFlag));
    for (const auto& [text, value] : entries)
        treecalls::addTranslation(hProperty, text.c_str(), value);
}

} // namespace

// Writes only on a difference, so a component that already matches is not touched. currentFlags is
// a snapshot taken by the caller and is not refreshed after a write.
void SyncComponentFlag(HOBJ hProperty, uint32_t currentFlags, uint32_t wantedFlags, uint32_t bit)
{
    const bool isSet = (currentFlags & bit) != 0;
    const bool isWanted = (wantedFlags & bit) != 0;
    if (isSet != isWanted)
        treecalls::setFlag(hProperty, bit, isWanted);
}

// Flags are brought up to date even for nodes that cannot be read; table, limits and value follow
// only for readable properties, with the value last so that it meets the refreshed table and
// limits.
void GenICamAdapter::UpdateComponentFromNode(HOBJ hComponent, GenApi::IValue* pValue, bool withValue)
{
    GenApi::INode* pNode = pValue->GetNode();
    const uint32_t wanted = GetComponentFlagsFromNode(pNode);
    const uint32_t current = treecalls::getParam(hComponent, pidFlags).value.uintRep;
    for (const uint32_t bit : {0x1u, 0x2u, 0x10u})
        SyncComponentFlag(hComponent, current, wanted, bit);
    // This flag is left as it is unless tracking is switched on, unlike the bits in the loop
    // above.
    if (m_boTrackNotImplemented)
        SyncComponentFlag(hComponent, current, wanted, cfNotImplemented);
    const uint32_t componentType = treecalls::getParam(hComponent, pidType).value.uintRep;
    // The steps below read values and ranges from the node, which needs read access, and they
    // apply to properties only, so lists and methods stop here.
    if (!GenApi::IsReadable(pNode->GetAccessMode()) || (componentType & ctProp) == 0)
        return;
    UpdateTranslationTableFromNode(hComponent, pValue);
    UpdateLimitsFromNode(hComponent, pValue);
    if (withValue)
        UpdateValueFromNode(hComponent, pValue, false);
}

// Each case first tests whether the table still fits and returns early if so. Otherwise it
// collects the new entries, replaces the table and writes the node's current value back if the new
// table accepts it.
void GenICamAdapter::UpdateTranslationTableFromNode(HOBJ hProperty, GenApi::IValue* pValue)
{
    GenApi::INode* pNode = pValue->GetNode();
    const uint32_t size = dictionarySize(hProperty);
    switch (pNode->GetPrincipalInterfaceType()) {
    case GenApi::intfIInteger: {
        GenApi::CIntegerPtr pInteger(pNode);
        const GenApi::int64_autovector_t values = pInteger->GetListOfValidValues(true);
        // Equal size plus acceptance of each value counts as unchanged. With a table of 1, 2, 4
        // and node values 1, 2, 8 the sizes match, but 8 is refused and the table is rebuilt. No
        // values and an empty table also match, so a plain integer returns here.
        bool isCurrent = values.size() == size;
        for (size_t i = 0; isCurrent && i < values.size(); ++i)
            isCurrent = acceptsInt64(hProperty, values[i]);
        if (isCurrent)
            return;
        // The node is read before the table is removed, so an exception thrown by this read leaves
        // the old table in place.
        const int64_t value = pInteger->GetValue(false, false);
        std::vector<std::pair<std::string, int64_t>> entries;
        for (const int64_t validValue : values)
            entries.emplace_back(std::to_string(validValue), validValue);
        replaceDictionary(hProperty, entries);
        if (acceptsInt64(hProperty, value))
            treecalls::writeInt64(hProperty, value);
        return;
    }
    case GenApi::intfIFloat: {
        GenApi::CFloatPtr pFloat(pNode);
        const GenApi::double_autovector_t values = pFloat->GetListOfValidValues(true);
        bool isCurrent = values.size() == size;
        for (size_t i = 0; isCurrent && i < values.size(); ++i)
            isCurrent = acceptsDouble(hProperty, values[i]);
        if (isCurrent)
            return;
        const double value = pFloat->GetValue(false, false);
        std::vector<std::pair<std::string, int64_t>> entries;
        // The table stores 64-bit integers, so the double travels as its bit pattern: 1.0 is
        // passed as 0x3FF0000000000000. A numeric conversion would cut 2.5 down to 2.
        for (const double validValue : values)
            entries.emplace_back(floatText(validValue), std::bit_cast<int64_t>(validValue));
        replaceDictionary(hProperty, entries);
        if (acceptsDouble(hProperty, value))
            treecalls::writeDouble(hProperty, value);
        return;
    }
    case GenApi::intfIEnumeration: {
        GenApi::CEnumerationPtr pEnum(pNode);
        GenApi::gcstring_vector symbolics;
        pEnum->GetSymbolics(symbolics);
        bool isCurrent = symbolics.size() == size;
        // Enumerations are compared by name, all in a single call. The slots borrow the character
        // data of symbolics, which must not change until validation is done. Without names there
        // is nothing to validate and the size test alone decides.
        if (isCurrent && !symbolics.empty()) {
            std::vector<ZvValSlot> names(symbolics.size());
            for (size_t i = 0; i < symbolics.size(); ++i)
                names[i].textVal = symbolics[i].c_str();
            isCurrent = validates(hProperty, treecalls::kTypeString, names);
        }
        if (isCurrent)
            return;
        const int64_t value = pEnum->GetIntValue(false, false);
        std::vector<std::pair<std::string, int64_t>> entries;
        // A symbolic without a valid entry is left out of the table.
        for (const std::string& symbolic : symbolics)
            if (GenApi::CEnumEntryPtr pEntry(pEnum->GetEntryByName(symbolic)); pEntry.IsValid())
                entries.emplace_back(pEntry->GetSymbolic(), pEntry->GetValue());
        replaceDictionary(hProperty, entries);
        if (acceptsInt64(hProperty, value))
            treecalls::writeInt64(hProperty, value);
        return;
    }
    default:
        return;
    }
}

// Minimum, maximum and step width are rewritten on each refresh. The default is written only while
// none is defined, so the first value seen stays the default when the node's value changes later.
void GenICamAdapter::UpdateLimitsFromNode(HOBJ hProperty, GenApi::IValue* pValue)
{
    GenApi::INode* pNode = pValue->GetNode();
    const uint32_t propertyType = treecalls::getParam(hProperty, pidType).value.uintRep;
    switch (pNode->GetPrincipalInterfaceType()) {
    case GenApi::intfIInteger: {
        GenApi::CIntegerPtr pInteger(pNode);
        const int64_t increment = GetIntIncOrDefault(pInteger);
        if (propertyType == ctPropInt64) {
            treecalls::writeInt64(hProperty, pInteger->GetMin(), treecalls::kLimitMinimum);
            treecalls::writeInt64(hProperty, pInteger->GetMax(), treecalls::kLimitMaximum);
            treecalls::writeInt64(hProperty, increment, treecalls::kLimitStepWidth);
            if (!isLimitDefined(hProperty, kLimitDefault))
                treecalls::writeInt64(hProperty, pInteger->GetValue(false, false), kLimitDefault);
        } else if (propertyType == ctPropInt) {
            // A 32-bit property can mirror a 64-bit node, so the limits are clamped: a node
            // maximum of 4294967295 is stored as 2147483647.
            treecalls::writeInt32(hProperty, clampToInt32(pInteger->GetMin()), treecalls::kLimitMinimum);
            treecalls::writeInt32(hProperty, clampToInt32(pInteger->GetMax()), treecalls::kLimitMaximum);
            treecalls::writeInt32(hProperty, clampToInt32(increment), treecalls::kLimitStepWidth);
            if (!isLimitDefined(hProperty, kLimitDefault))
                treecalls::writeInt32(hProperty, clampToInt32(pInteger->GetValue(false, false)), kLimitDefault);
        }
        return;
    }
    // A boolean has no range, so only the default is set, as 1 or 0.
    case GenApi::intfIBoolean:
        if (!isLimitDefined(hProperty, kLimitDefault))
            treecalls::writeInt32(hProperty, GenApi::CBooleanPtr(pNode)->GetValue(false, false) ? 1 : 0, kLimitDefault);
        return;
    case GenApi::intfIFloat: {
        GenApi::CFloatPtr pFloat(pNode);
        treecalls::writeDouble(hProperty, pFloat->GetMin(), treecalls::kLimitMinimum);
        treecalls::writeDouble(hProperty, pFloat->GetMax(), treecalls::kLimitMaximum);
        // A float node need not have an increment; without one the step width stays as it was.
        if (pFloat->HasInc())
            treecalls::writeDouble(hProperty, pFloat->GetInc(), treecalls::kLimitStepWidth);
        if (!isLimitDefined(hProperty, kLimitDefault))
            treecalls::writeDouble(hProperty, pFloat->GetValue(false, false), kLimitDefault);
        return;
    }
    case GenApi::intfIRegister: {
        const int64_t length = GenApi::CRegisterPtr(pNode)->GetLength();
        // A length of zero or less, or one above the mirror limit, leaves the present size limit
        // unchanged.
        if (length > 0 && length <= kMaxMirroredRegisterLengthBytes)
            treecalls::setUIntParam(hProperty, pidMaxBinaryDataSize, prtUInt, static_cast<uint32_t>(length));
        return;
    }
    default:
        return;
    }
}

} // namespace zv
