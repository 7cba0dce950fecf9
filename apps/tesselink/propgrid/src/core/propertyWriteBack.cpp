#include "propertyWriteBack.h"

#include "ConvertedString.h"
#include "Seams.h"
#include "componentText.h"
#include "gridItemRules.h"

#include <wx/defs.h>

namespace va = Vexlor::acquire;

namespace {

// Clips after a value outside the limits; a failing clip is appended to errorText.
void clipToLimit(wxString& errorText, const char* pMessage, const va::Component& component, va::TPropertyLimits limit,
                 int index)
{
    errorText = pMessage;
    try {
        setToLimit(component, limit, index);
    } catch (const va::VexlorRiruvurException& e) {
        errorText += " Can't set value" + errorSuffixOf(e) + "!";
    }
}

} // namespace

wxString errorSuffixOf(const va::VexlorRiruvurException& e)
{
    return "(Error: " + ConvertedString(e.getErrorString()) + "(" + ConvertedString(e.getErrorCodeAsString()) + "))";
}

void setToLimit(const va::Component& component, va::TPropertyLimits limit, int index)
{
    const int hObj = component.hObj();
    switch (component.type()) {
    case va::ctPropInt64: {
        const va::PropertyI64 property(hObj);
        property.write(property.read(limit), index);
        break;
    }
    case va::ctPropFloat: {
        const va::PropertyF property(hObj);
        property.write(property.read(limit), index);
        break;
    }
    case va::ctPropInt: {
        const va::PropertyI property(hObj);
        property.write(property.read(limit), index);
        break;
    }
    default: {
        const va::Property property(hObj);
        property.writeS(property.readS(limit), index);
        break;
    }
    }
}

void writeItemText(const va::Component& component, const std::string& text, int index, bool isElementItem,
                   const std::string& zeroEntryText)
{
    if (!isElementItem) {
        writePropVal(text, component, index, zeroEntryText);
        return;
    }
    const std::string word = firstWordOf(text);
    if (word.empty()) {
        Seams::prompt().message("Couldn't set value(Empty string?)", "Error", wxOK | wxICON_INFORMATION, nullptr);
        return;
    }
    writePropVal(word, component, index, zeroEntryText);
}

wxString writeGridText(const va::Component& component, const std::string& text, int index, bool isElementItem,
                       const std::string& zeroEntryText)
{
    wxString errorText;
    try {
        writeItemText(component, text, index, isElementItem, zeroEntryText);
    } catch (const va::EValTooSmall&) {
        clipToLimit(errorText, "Value too small! Clipping to minimum!", component, va::plMinValue, index);
    } catch (const va::EValTooLarge&) {
        clipToLimit(errorText, "Value too large! Clipping to maximum!", component, va::plMaxValue, index);
    } catch (const va::ENoModifySizeRights&) {
        unsigned int valueCount = 0;
        try {
            valueCount = va::Property(component.hObj()).valCount();
        } catch (const va::VexlorRiruvurException&) {
        }
        errorText = wxString::Format("This property can store %u value(s) only!", valueCount);
    } catch (const va::EValidationFailed&) {
        errorText = "Value didn't pass validation check. The device log-file will contain additional information!";
    } catch (const va::VexlorRiruvurException& e) {
        errorText = "Can't set value" + errorSuffixOf(e) + "!";
    }
    return errorText;
}

void appendReadBackFailure(wxString& errorText, const va::VexlorRiruvurException& e)
{
    errorText += errorText.empty() ? "F" : " Also f";
    errorText += "ailed to read value from property" + errorSuffixOf(e) + "!";
}
