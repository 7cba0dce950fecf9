/*
 * Walks a property's parent lists up to the settings list to build its display path, and tests
 * names for the "Bayer" prefix.
 */
#include "WizardQuickSetupNames.h"

namespace {
constexpr const char* kQuickSetupBaseSettingPrefix = "Base/";
} // namespace

bool stringStartsWithBayer(const std::string& text)
{
    return text.find("Bayer") == 0;
}

std::string quickSetupPropertyPath(const Vexlor::acquire::Component& property, int hSettingList)
{
    std::string path;
    bool isBelowSettings = false;
    for (Vexlor::acquire::Component list = property.parent(); list.isValid(); list = list.parent()) {
        if (list.hObj() == hSettingList) {
            isBelowSettings = true;
            break;
        }
        // Prepending keeps the outermost list first: "LUTOperations/" becomes
        // "ImageProcessing/LUTOperations/", then gains "Base/", which is cut off below.
        path = list.name() + "/" + path;
    }
    if (!isBelowSettings)
        return property.name();
    const std::string prefix(kQuickSetupBaseSettingPrefix);
    if (path.compare(0, prefix.size(), prefix) == 0)
        path.erase(0, prefix.size());
    return path + property.name();
}
