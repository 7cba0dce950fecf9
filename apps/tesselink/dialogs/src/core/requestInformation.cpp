/*
 * Builds the text of a request's component, reading a property's values one by one through its
 * handle and taking other components by name.
 */
#include "requestInformation.h"

#include "ConvertedString.h"

namespace va = Vexlor::acquire;

wxString requestComponentText(const va::Component& component)
{
    if (!component.isProp())
        return ConvertedString(component.name());
    const va::Property property(component.hObj());
    wxString text = wxString::Format("%s%s: ", wxString(ConvertedString(property.name())),
                                     (property.flags() & va::cfInvisible) != 0 ? " (currently invisible)" : "");
    const unsigned int count = property.valCount();
    // A count of 0 or 1 reads index 0 and shows it without brackets.
    if (count < 2)
        return text + ConvertedString(property.readS(0));
    text += "[ ";
    for (unsigned int i = 0; i < count; ++i)
        text += (i > 0 ? ", " : "") + ConvertedString(property.readS(static_cast<int>(i)));
    return text + " ]";
}
