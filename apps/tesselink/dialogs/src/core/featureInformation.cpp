/*
 * Turns a component of the driver's object tree into label and value lines for display.
 * detailedFeatureInfoLines collects the general data and then branches by kind; properties go on
 * to appendPropertyInfo, which adds values, limits and the translation dictionary. The helpers
 * append to one shared vector, so the order of the calls is the order of the lines. A failed read
 * of a value, limit or dictionary becomes a line of text through featureInfoReadProblem, while
 * other failures end the whole collection with an exception.
 */
#include "featureInformation.h"

#include "ConvertedString.h"
#include "binaryDataText.h"
#include "componentText.h"
#include "valueFormat.h"

#include <sstream>
#include <string>
#include <type_traits>
#include <utility>

namespace va = Vexlor::acquire;

namespace {

// Binary values: lines of 64 hexadecimal digits (32 bytes) in groups of 8.
constexpr int kFeatureInfoHexDigitsPerLine = 64;
constexpr int kFeatureInfoHexDigitsPerGroup = 8;

// A property's value printed as its own format string would; a format printf may not apply to the value (a device
// hands it over) gives way to the plain form of the value's type.
template <typename TValue> wxString featureInfoValueText(const wxString& format, TValue value, ValueKind kind)
{
    if (isSafeValueFormat(format, kind)) {
        // Empty text from a non-empty format counts as a failure and falls through to the plain
        // form.
        const wxString text = formatValue(format, value);
        if (!text.empty() || format.empty())
            return text;
    }
    // The cast lets one format serve int and long long, so 5 gives "5" for both, while the double
    // 0.5 gives "0.5" through %g.
    if constexpr (std::is_same_v<TValue, double>)
        return wxString::Format("%g", value);
    else
        return wxString::Format("%lld", static_cast<long long>(value));
}

wxString featureInfoSelectors(const std::vector<va::Component>& components)
{
    if (components.empty())
        return "NO OTHER FEATURE";
    std::ostringstream out;
    appendSelectorInfo(out, components);
    return ConvertedString(out.str());
}

void appendFeatureInfoBinaryValue(const va::PropertyS& property, int index, std::vector<FeatureInfoLine>& lines)
{
    // The label gets a line of its own because the dump can span several lines; the dump or the
    // problem text follows with an empty label.
    lines.push_back({wxString::Format("Property Value[%d]: ", index), wxString()});
    try {
        const std::string hex = BinaryDataToString(property.readBinary(index));
        wxString laidOut;
        // 40 bytes, for instance, are 80 digits: one line of 64 and one of 16.
        FormatData(wxString::FromAscii(hex.c_str()), laidOut, kFeatureInfoHexDigitsPerLine, kFeatureInfoHexDigitsPerGroup);
        // A full last line ends with a line break of its own; the line's own break follows anyway.
        if (laidOut.EndsWith("\n"))
            laidOut.RemoveLast();
        lines.push_back({wxString(), laidOut});
    } catch (const va::VexlorRiruvurException& e) {
        lines.push_back({wxString(), featureInfoReadProblem(e)});
    }
    // Stands outside the try block, so the size line also follows a failed read.
    lines.push_back({wxString::Format("Property Value Binary Buffer Size[%d]: ", index),
                     wxString::Format("%u", property.binaryDataBufferSize(index))});
}

// TProperty is the typed class opened on the property's handle, TValue the type of its dictionary
// values. Both must fit the component type, which appendPropertyInfo checks before it picks the
// pair.
template <typename TProperty, typename TValue>
void appendFeatureInfoDictionary(const va::Property& property, const wxString& format, ValueKind kind,
                                 std::vector<FeatureInfoLine>& lines)
{
    try {
        std::vector<std::pair<std::string, TValue>> dictionary;
        TProperty(property.hObj()).getTranslationDict(dictionary);
        unsigned int index = 0;
        // With the format "%d", a first entry "Mono8" of value 1 gives the label "Property
        // Translation Dictionary Entry[0]: " and the text "Mono8(1)".
        for (const auto& [text, value] : dictionary)
            lines.push_back({wxString::Format("Property Translation Dictionary Entry[%u]: ", index++),
                             ConvertedString(text) + "(" + featureInfoValueText(format, value, kind) + ")"});
    } catch (const va::VexlorRiruvurException& e) {
        lines.push_back({"Property Translation Dictionary: ", featureInfoReadProblem(e)});
    }
}

void appendPropertyInfo(const va::Property& property, std::vector<FeatureInfoLine>& lines)
{
    const va::TComponentType type = property.type();
    const va::TComponentFlag flags = property.flags();
    // The binary flag counts for string properties only, as the bytes are read through PropertyS.
    const bool isBinary = type == va::ctPropString && (flags & va::cfContainsBinaryData) != 0;
    const wxString format = ConvertedString(property.compGetStringParam(sqPropFormatString));
    lines.push_back({"Property String Format String: ", format});
    const unsigned int count = property.valCount();
    lines.push_back({"Property Value Count: ", wxString::Format("%d", static_cast<int>(count))});
    lines.push_back({"Property Value Count(max): ", wxString::Format("%u", property.maxValCount())});

    // Values that may combine several entries are read with quotes and a trailing blank, which
    // keeps the entries apart; other properties pass an empty format.
    const std::string valueFormat = (flags & va::cfAllowValueCombinations) != 0 ? "\"%s\" " : "";
    for (unsigned int i = 0; i < count; ++i) {
        const int index = static_cast<int>(i);
        if (isBinary) {
            appendFeatureInfoBinaryValue(va::PropertyS(property.hObj()), index, lines);
            continue;
        }
        const wxString label = wxString::Format("Property Value[%d]: ", index);
        // Caught per value, so one unreadable index leaves the others in the list.
        try {
            lines.push_back({label, ConvertedString(property.readS(index, valueFormat))});
        } catch (const va::VexlorRiruvurException& e) {
            lines.push_back({label, featureInfoReadProblem(e)});
        }
    }

    // readS takes these limit constants in place of a value index.
    const std::pair<const char*, va::TPropertyLimits> limits[] = {{"Property Value(min): ", va::plMinValue},
                                                                  {"Property Value(max): ", va::plMaxValue},
                                                                  {"Property Value(inc): ", va::plStepWidth}};
    for (const auto& [pLabel, limit] : limits) {
        try {
            // Asked first, as a property need not have each limit; a missing one is reported as
            // "NOT DEFINED" rather than as a read problem.
            lines.push_back({pLabel, property.isConstantDefined(limit)
                                         ? wxString(ConvertedString(property.readS(static_cast<int>(limit))))
                                         : wxString("NOT DEFINED")});
        } catch (const va::VexlorRiruvurException& e) {
            lines.push_back({pLabel, featureInfoReadProblem(e)});
        }
    }
    if (isBinary)
        lines.push_back({"Property Value Binary Buffer Size(max): ",
                         wxString::Format("%u", va::PropertyS(property.hObj()).binaryDataBufferMaxSize())});

    if (property.dictSize() == 0)
        return;
    // Each branch pairs the component type with its class, value type and format kind; a mismatch
    // would check the format against the wrong type. Properties of other types, such as strings,
    // add no dictionary lines.
    if (type == va::ctPropInt)
        appendFeatureInfoDictionary<va::PropertyI, int>(property, format, ValueKind::Int, lines);
    else if (type == va::ctPropInt64)
        appendFeatureInfoDictionary<va::PropertyI64, long long>(property, format, ValueKind::Int64, lines);
    else if (type == va::ctPropFloat)
        appendFeatureInfoDictionary<va::PropertyF, double>(property, format, ValueKind::Double, lines);
}

} // namespace

wxString featureInfoReadProblem(const va::VexlorRiruvurException& e)
{
    // The message comes first, then the numeric code with its name in inner brackets:
    // message(code(name)).
    return wxString::Format("There was a problem reading this value: %s(%d(%s))",
                            wxString(ConvertedString(e.getErrorString())), e.getErrorCode(),
                            wxString(ConvertedString(e.getErrorCodeAsString())));
}

std::vector<FeatureInfoLine> detailedFeatureInfoLines(const va::Component& component)
{
    std::vector<FeatureInfoLine> lines;
    lines.push_back({"Component Name: ", ConvertedString(component.name())});
    lines.push_back({"Component Display Name: ", ConvertedString(component.compGetStringParam(sqObjDisplayName))});
    lines.push_back({"Component Description: ", ConvertedString(component.compGetStringParam(sqObjDocString))});
    lines.push_back({"Component Type: ", ConvertedString(component.typeAsString())});
    lines.push_back({"Component Visibility: ", ConvertedString(component.visibilityAsString())});
    lines.push_back({"Component Representation: ", ConvertedString(component.representationAsString())});
    lines.push_back({"Component Flags: ", ConvertedString(component.flagsAsString(" | "))});
    int32_t isDefault = 0;
    // The C function returns a code instead of throwing. Raising here means that no line stands in
    // for the failure and the caller gets none of the lines collected so far.
    const int defaultResult = OBJ_IsDefault(component.hObj(), &isDefault);
    if (defaultResult != 0)
        va::ExceptionFactory::raiseException("isDefault", __LINE__, defaultResult, component.hObj());
    lines.push_back({"Component Default State: ", isDefault != 0 ? "Yes" : "No"});
    std::vector<va::Component> related;
    component.selectingFeatures(related);
    lines.push_back({"Component Is Selected By: ", featureInfoSelectors(related)});
    component.selectedFeatures(related);
    lines.push_back({"Component Selects: ", featureInfoSelectors(related)});
    // Padded to eight digits, so a handle of 0x1234 shows as 0x00001234.
    lines.push_back(
        {"Component Handle(HOBJ): ", wxString::Format("0x%08x", static_cast<unsigned int>(component.hObj()))});
    lines.push_back(
        {"Component Changed Counter: ", wxString::Format("%d", static_cast<int>(component.changedCounter()))});
    uint32_t attributeCounter = 0;
    const int attributeResult = OBJ_GetChangedCounterAttr(component.hObj(), &attributeCounter);
    if (attributeResult != 0)
        va::ExceptionFactory::raiseException("changedCounterAttr", __LINE__, attributeResult, component.hObj());
    lines.push_back(
        {"Component Changed Counter(Attributes): ", wxString::Format("%d", static_cast<int>(attributeCounter))});

    // At most one branch runs; lists and properties are reopened by handle as the class that
    // offers their extra data. A component of no such kind keeps just the general lines.
    if (component.isMeth()) {
        lines.push_back({"Method Parameter List: ", ConvertedString(component.compGetStringParam(sqMethParamString))});
        lines.push_back({"Method Signature: ", friendlyMethodName(component.hObj())});
    } else if (component.isList()) {
        const va::ComponentList list(component.hObj());
        lines.push_back(
            {"List Content Descriptor: ", ConvertedString(component.compGetStringParam(sqListContentDescriptor))});
        lines.push_back({"List Size: ", wxString::Format("%d", static_cast<int>(list.size()))});
    } else if (component.isProp()) {
        appendPropertyInfo(va::Property(component.hObj()), lines);
    }
    return lines;
}
