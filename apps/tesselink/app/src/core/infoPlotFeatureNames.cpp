/*
 * Walks the component tree recursively: the loop covers the siblings of one level, and a list
 * hands its own path down as the prefix of its children. Lists themselves add no name.
 */
#include "infoPlotFeatureNames.h"

#include "ConvertedString.h"

namespace va = Vexlor::acquire;

void CollectFeatureNamesForInfoPlot(va::Component first, wxArrayString& names, const wxString& pathPrefix)
{
    for (va::Component component = first; component.isValid(); ++component) {
        wxString fullName = pathPrefix;
        // Without a prefix no "/" is added, so top-level names stay bare.
        if (!fullName.empty())
            fullName += "/";
        fullName += ConvertedString(component.name());
        switch (component.type()) {
        case va::ctPropInt:
        case va::ctPropInt64:
        case va::ctPropFloat:
            names.Add(fullName);
            break;
        case va::ctList:
            CollectFeatureNamesForInfoPlot(component.firstChild(), names, fullName);
            break;
        default:
            break;
        }
    }
}
