#pragma once

// Helpers over enumerated properties: whether a property accepts a value, and writes that happen only where the
// device allows them, each reported on standard output.

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

// Whether the property accepts value: with a translation dictionary exactly its values; without one every value
// within the limits it defines.
template <typename TProperty, typename TValue> bool supportsValue(const TProperty& property, const TValue& value)
{
    typedef typename TProperty::value_type TPropertyValue;
    if (property.dictSize() != 0) {
        std::vector<TPropertyValue> values;
        property.getTranslationDictValues(values);
        return std::find(values.begin(), values.end(), static_cast<TPropertyValue>(value)) != values.end();
    }
    if (property.isConstantDefined(Vexlor::acquire::plMinValue) &&
        static_cast<TPropertyValue>(value) < property.read(Vexlor::acquire::plMinValue))
        return false;
    if (property.isConstantDefined(Vexlor::acquire::plMaxValue))
        return !(property.read(Vexlor::acquire::plMaxValue) < static_cast<TPropertyValue>(value));
    return true;
}

// Whether the property's translation dictionary holds text, byte for byte; false without a dictionary.
template <typename TProperty> bool supportsEnumStringValue(const TProperty& property, const std::string& text)
{
    if (property.dictSize() == 0)
        return false;
    std::vector<std::string> texts;
    property.getTranslationDictStrings(texts);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

namespace Vexlor {
namespace acquire {
namespace detail {

// Whether a conditional write may touch the property at all: bound, existing and writable.
inline bool isWritableComponent(const Component& component)
{
    return component.isValid() && (component.flags() & cfWriteAccess) != 0;
}

// "Property '<name>' set to '<value>'." and a line end, flushed.
inline void reportWrite(const Property& property)
{
    std::cout << "Property '" << property.name() << "' set to '" << property.readS() << "'." << std::endl;
}

} // namespace detail
} // namespace acquire
} // namespace Vexlor

// Writes value when the property is bound, writable and accepts it (supportsValue); else does nothing. Unless
// silent, reports the write.
template <typename TProperty, typename TValue>
void conditionalSetProperty(const TProperty& property, const TValue& value, bool silent = false)
{
    if (!Vexlor::acquire::detail::isWritableComponent(property) || !supportsValue(property, value))
        return;
    property.write(static_cast<typename TProperty::value_type>(value));
    if (!silent)
        Vexlor::acquire::detail::reportWrite(property);
}

// Writes the entry named text when the property is bound, writable and its dictionary holds that name; else does
// nothing. Unless silent, reports the write.
template <typename TProperty>
void conditionalSetEnumPropertyByString(const TProperty& property, const std::string& text, bool silent = false)
{
    if (!Vexlor::acquire::detail::isWritableComponent(property) || !supportsEnumStringValue(property, text))
        return;
    property.writeS(text);
    if (!silent)
        Vexlor::acquire::detail::reportWrite(property);
}
