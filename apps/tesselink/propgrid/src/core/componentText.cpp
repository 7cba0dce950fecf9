/*
 * Turns object API components into the texts and editor kinds of the property grid, and writes
 * edited texts back. editorKindOf picks the editor, and that kind is handed to
 * currentValueAsString, where it matters only for multi-choice values. writePropVal tests type,
 * representation and flags in the same order as currentValueAsString, so a text shown in a special
 * form is parsed in that same form; a branch changed in one needs its counterpart changed in the
 * other. transformedDictionary yields the choices and also the zero-entry text that writePropVal
 * expects as an argument. Nothing is kept between calls.
 */
#include "componentText.h"

#include "ConvertedString.h"
#include "binaryDataText.h"
#include "signatureLetters.h"

#include <iomanip>
#include <stdexcept>

namespace va = Vexlor::acquire;

namespace {

// Each value is put in quotes and followed by a blank, so the values A and B read as "A" "B" with
// a blank at the end, and a name containing blanks still stays one item.
constexpr const char* kMultiChoiceValueFormat = "\"%s\" ";

bool hasFlag(const va::Component& component, va::TComponentFlag flag)
{
    return (component.flags() & flag) != 0;
}

// A range test on the enumerators: it holds only while the value property types lie between
// ctPropInt and ctPropInt64. editorKindOf also relies on ctPropPtr and ctPropString being inside
// this range.
bool isValueProperty(va::TComponentType type)
{
    return type >= va::ctPropInt && type <= va::ctPropInt64;
}

// The bytes of hex text for a binary property; text BinaryDataFromString refuses raises EInvalidValue with its
// reason, so that the grid's write-back reports it like any refused value.
std::string binaryDataFromGridText(const std::string& text)
{
    try {
        return BinaryDataFromString(text);
    } catch (const std::invalid_argument& e) {
        throw va::EInvalidValue(e.what(), va::ExceptionFactory::buildOrigin("writePropVal", __LINE__));
    }
}

} // namespace

// Turns a non-zero result code into an exception, so callers get a representation or no value at
// all and need no check of their own.
TPropertyRepresentation representationOf(const va::Component& component)
{
    int32_t representation = repUndefined;
    const int result = OBJ_GetRepresentation(component.hObj(), &representation);
    if (result != 0)
        va::ExceptionFactory::raiseException("representation", __LINE__, result, component.hObj());
    return static_cast<TPropertyRepresentation>(representation);
}

Vexlor::acquire::TComponentVisibility visibilityOf(const va::Component& component)
{
    int32_t visibility = va::cvBeginner;
    const int result = OBJ_GetVisibility(component.hObj(), &visibility);
    if (result != 0)
        va::ExceptionFactory::raiseException("visibility", __LINE__, result, component.hObj());
    return static_cast<Vexlor::acquire::TComponentVisibility>(visibility);
}

TEditorKind editorKindOf(const va::Component& component, const wxString& label)
{
    const va::TComponentType type = component.type();
    if (!isValueProperty(type))
        return ctrlNone;
    // Decided before the representation is asked for, so a pointer property never reaches
    // representationOf here.
    if (type == va::ctPropPtr)
        return ctrlText;
    const TPropertyRepresentation representation = representationOf(component);
    if (type == va::ctPropString) {
        // The order of the string tests is the priority. A label such as "Filename Directory" gets
        // the directory editor, and a label containing "directory" wins even over repFileName. The
        // binary flag counts only if neither the label nor the representation names a path.
        const wxString lower = label.Lower();
        if (representation == repDirectoryName || lower.Contains("directory"))
            return ctrlDirectory;
        if (representation == repFileName || lower.Contains("filename"))
            return ctrlFile;
        if (hasFlag(component, va::cfContainsBinaryData))
            return ctrlBinary;
        return ctrlText;
    }
    // The flag is tested first, so the dictionary size is asked for only without it. A property
    // with a dictionary gets a choice editor whatever its representation, which is why this comes
    // before the switch.
    if (hasFlag(component, va::cfShouldBeDisplayedAsEnumeration) || va::Property(component.hObj()).dictSize() > 0) {
        // Combinable values come before the Boolean case: a single check box could not show
        // several entries at once.
        if (hasFlag(component, va::cfAllowValueCombinations))
            return ctrlMultiChoice;
        return representation == repBoolean ? ctrlBool : ctrlChoice;
    }
    switch (representation) {
    case repBoolean:
        return ctrlBool;
    case repIPv4Address:
    case repMACAddress:
        return ctrlText;
    // Reached by numbers without a dictionary, floating-point ones included, that have none of the
    // representations above.
    default:
        return ctrlSpin;
    }
}

wxString currentValueAsString(const va::Component& component, TEditorKind kind, int index)
{
    const int hObj = component.hObj();
    const va::TComponentType type = component.type();
    // Only value properties are asked for a representation; other components count as repUndefined
    // and so skip the special forms below.
    const TPropertyRepresentation representation = isValueProperty(type) ? representationOf(component) : repUndefined;
    // Only the 32-bit type has a Boolean form. A 64-bit property with repBoolean falls through to
    // its own text form, here and in writePropVal alike.
    if (type == va::ctPropInt && representation == repBoolean)
        return booleanText(va::PropertyI(hObj).read(index));
    if (type == va::ctPropInt && representation == repIPv4Address)
        return GetIPv4AddressAsString(va::PropertyI(hObj), index);
    if (type == va::ctPropInt64 && representation == repIPv4Address)
        return GetIPv4AddressAsString(va::PropertyI64(hObj), index);
    if (type == va::ctPropInt64 && representation == repMACAddress)
        return MACAddressToString(va::PropertyI64(hObj).read(index));
    if (type == va::ctPropString && hasFlag(component, va::cfContainsBinaryData))
        return wxString::FromAscii(BinaryDataToString(va::PropertyS(hObj).readBinary(index, true)).c_str());
    // The kind chosen by editorKindOf decides the format: multi-choice values are quoted one by
    // one, while other kinds pass an empty format.
    return ConvertedString(va::Property(hObj).readS(index, kind == ctrlMultiChoice ? kMultiChoiceValueFormat : ""));
}

void writePropVal(const std::string& text, const va::Component& component, int index, const std::string& zeroEntryText)
{
    const int hObj = component.hObj();
    const va::TComponentType type = component.type();
    const TPropertyRepresentation representation = isValueProperty(type) ? representationOf(component) : repUndefined;
    if (type == va::ctPropInt && representation == repBoolean) {
        va::PropertyI(hObj).write(isBooleanTrueText(text) ? 1 : 0, index);
        return;
    }
    if ((type == va::ctPropInt || type == va::ctPropInt64) && representation == repIPv4Address) {
        uint32_t address = 0;
        // The address is set to 0 explicitly on failure, so the result does not depend on what the
        // parser left in it.
        if (!IPv4AddressFromString(text, address))
            address = 0;
        if (type == va::ctPropInt)
            va::PropertyI(hObj).write(static_cast<int>(address), index);
        else
            va::PropertyI64(hObj).write(static_cast<long long>(address), index);
        return;
    }
    if (type == va::ctPropInt64 && representation == repMACAddress) {
        va::PropertyI64(hObj).write(MACAddressFromString(wxString::FromUTF8(text.data(), text.size())), index);
        return;
    }
    if (type == va::ctPropString && hasFlag(component, va::cfContainsBinaryData)) {
        // The conversion is finished before the property is touched, so a refused text leaves the
        // old value in place.
        const std::string bytes = binaryDataFromGridText(text);
        va::PropertyS(hObj).writeBinary(bytes, index);
        return;
    }
    const va::Property property(hObj);
    // With no entry ticked, a combinable enumeration gives an empty text. The zero entry is not
    // among the offered choices, so its text has to be put in here. For other properties an empty
    // text is written as it is.
    const bool writesZeroEntry = text.empty() && hasFlag(component, va::cfAllowValueCombinations);
    property.writeS(writesZeroEntry ? zeroEntryText : text, index);
}

wxString transformedDictionary(const va::Component& component, std::vector<DictionaryChoice>& choices)
{
    const va::TComponentType type = component.type();
    wxString zeroEntryText;
    if (type == va::ctPropInt || type == va::ctPropInt64) {
        const bool combinable = hasFlag(component, va::cfAllowValueCombinations);
        std::vector<std::pair<std::string, long long>> dictionary;
        // 32-bit properties are read through the 64-bit wrapper too, so one loop serves both
        // integer types.
        va::PropertyI64(component.hObj()).getTranslationDict(dictionary);
        for (const auto& [text, value] : dictionary) {
            // Zero means "nothing set" only if values can be combined. In a plain enumeration the
            // entry with value 0 is an ordinary choice and stays in the list.
            if (value == 0 && combinable)
                zeroEntryText = ConvertedString(text);
            else
                choices.push_back({ConvertedString(text), static_cast<int>(static_cast<int32_t>(value))});
        }
    } else if (type == va::ctPropFloat) {
        std::vector<std::pair<std::string, double>> dictionary;
        va::PropertyF(component.hObj()).getTranslationDict(dictionary);
        int position = 0;
        // A choice holds an int and cannot carry the double, so its position stands in for it:
        // entries 0.5 and 2.0 get the values 0 and 1.
        for (const auto& entry : dictionary)
            choices.push_back({ConvertedString(entry.first), position++});
    }
    return zeroEntryText;
}

wxString friendlyMethodName(int hMethod)
{
    try {
        const va::Component method(hMethod);
        if (!method.isMeth())
            return wxString();
        std::string name = method.name();
        // Without an '@', find returns npos and substr keeps the whole name.
        name = name.substr(0, name.find('@'));
        const std::string signature = method.compGetStringParam(sqMethParamString);
        const std::string resultType = signature.empty() ? std::string() : charToType(signature[0]);
        std::string text = resultType.empty() ? name : resultType + " " + name;
        // The first letter is the result type and the rest are parameters. "iss" gives "int" in
        // front and two "char*" in the brackets; "v" or an empty signature leaves no parameters
        // and prints void.
        if (signature.size() <= 1) {
            text += "( void )";
        } else {
            text += "( ";
            for (size_t i = 1; i < signature.size(); ++i)
                text += (i > 1 ? ", " : "") + charToType(signature[i]);
            text += " )";
        }
        return ConvertedString(text);
    } catch (const va::VexlorRiruvurException&) {
        return wxString();
    }
}

void appendSelectorInfo(std::ostringstream& out, const std::vector<va::Component>& components)
{
    out << "[";
    for (size_t i = 0; i < components.size(); ++i)
        out << (i > 0 ? ", " : "") << components[i].name();
    out << "]";
}

void appendComponentInfo(const va::Component& component, wxString& text, unsigned int valueCounter,
                         unsigned int attributeCounter)
{
    std::ostringstream out;
    std::vector<va::Component> selecting;
    std::vector<va::Component> selected;
    component.selectingFeatures(selecting);
    component.selectedFeatures(selected);
    // Both brackets are written as soon as one list has entries, selecting features first. "[][B]"
    // therefore means that the component selects B and is not selected by anything itself.
    if (!selecting.empty() || !selected.empty()) {
        appendSelectorInfo(out, selecting);
        appendSelectorInfo(out, selected);
    }
    const std::string visibility = component.visibilityAsString();
    out << "[" << visibility.substr(0, 1) << "]";
    // The cast to unsigned prints the handle as a plain 32-bit pattern, padded to eight digits.
    // std::dec must follow, or the two counters would come out in hexadecimal as well.
    out << ", hObj: 0x" << std::hex << std::setw(8) << std::setfill('0') << static_cast<uint32_t>(component.hObj())
        << std::dec << ", cc(" << valueCounter << "/" << attributeCounter << "), type: " << component.typeAsString()
        << ", flags: " << component.flagsAsString(" | ");
    if (component.isProp()) {
        const va::Property property(component.hObj());
        const std::pair<va::TPropertyLimits, const char*> limits[] = {
            {va::plMinValue, ", min: "}, {va::plMaxValue, ", max: "}, {va::plStepWidth, ", inc: "}};
        // Only defined limits are read; a property without a maximum, for instance, simply shows
        // no max part.
        for (const auto& [limit, label] : limits)
            if (property.isConstantDefined(limit))
                out << label << property.readS(limit);
    }
    text += ConvertedString(out.str());
}
