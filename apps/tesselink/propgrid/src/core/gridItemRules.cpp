#include "gridItemRules.h"

namespace {

constexpr int kExpertVisibility = 1;
constexpr int kGuruVisibility = 2;

} // namespace

bool isVisibleAt(bool hasInvisibleFlag, int visibility, bool isUserLevelInUse, int userLevel)
{
    if (hasInvisibleFlag)
        return false;
    return !isUserLevelInUse || userLevel >= visibility;
}

TGridItemBackground backgroundOf(bool hasInvisibleFlag, int visibility, bool isList, bool isUserLevelInUse,
                                 int userLevel)
{
    if (hasInvisibleFlag)
        return bgInvisibleFeature;
    if (isUserLevelInUse && visibility > userLevel) {
        if (visibility == kGuruVisibility)
            return bgGuruFeature;
        return visibility == kExpertVisibility ? bgExpertFeature : bgInvisibleFeature;
    }
    return isList ? bgList : bgWhite;
}

wxString valueIndexSuffix(bool isElementItem, int elementIndex, unsigned int valueCount, bool isHex)
{
    if (isElementItem)
        return isHex ? wxString::Format("[0x%x]", static_cast<unsigned int>(elementIndex))
                     : wxString::Format("[%d]", elementIndex);
    if (valueCount >= 2)
        return wxString::Format("[%u]", valueCount);
    return wxString();
}

std::string firstWordOf(const std::string& text)
{
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos)
        return std::string();
    const size_t end = text.find(' ', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}
