#include "componentTexts.h"

#include "proptree/kelvaneTypes.h"

#include <array>
#include <utility>

namespace zv {

const char* typeToString(uint32_t componentType)
{
    switch (componentType) {
    case ctProp:
        return "property";
    case ctPropInt:
        return "32 bit integer property";
    case ctPropFloat:
        return "64 bit floating point property";
    case ctPropPtr:
        return "pointer property";
    case ctPropString:
        return "string property";
    case ctPropInt64:
        return "64 bit integer property";
    case ctList:
        return "list";
    case ctMeth:
        return "method";
    default:
        return "unknown component type";
    }
}

const char* visibilityToString(uint32_t visibility)
{
    static constexpr std::array<const char*, 4> kTexts{"Beginner", "Expert", "Guru", "Invisible"};
    return visibility < kTexts.size() ? kTexts[visibility] : "Unknown visibility";
}

const char* representationToString(uint32_t representation)
{
    static constexpr std::array<const char*, 10> kTexts{"Undefined",  "Linear",       "Logarithmic", "Boolean",
                                                        "PureNumber", "HexNumber",    "IPv4Address", "MACAddress",
                                                        "FileName",   "DirectoryName"};
    return representation < kTexts.size() ? kTexts[representation] : "Unknown representation";
}

std::string flagsToString(uint32_t flags, const std::string& separator)
{
    // Highest bit first.
    static constexpr std::array<std::pair<uint32_t, const char*>, 13> kNames{{
        {cfAlwaysForceUpdate, "cfAlwaysForceUpdate"},
        {cfShouldBeDisplayedAsEnumeration, "cfShouldBeDisplayedAsEnumeration"},
        {cfContainsBinaryData, "cfContainsBinaryData"},
        {cfNotImplemented, "cfNotImplemented"},
        {cfNotAvailable, "cfNotAvailable"},
        {cfAlwaysForceClone, "cfAlwaysForceClone"},
        {cfDisallowSerialize, "cfDisallowSerialize"},
        {cfShouldBeDisplayedAsList, "cfShouldBeDisplayedAsList"},
        {cfAllowValueCombinations, "cfAllowValueCombinations"},
        {cfInvisible, "cfInvisible"},
        {cfFixedSize, "cfFixedSize"},
        {cfWriteAccess, "cfWriteAccess"},
        {cfReadAccess, "cfReadAccess"},
    }};
    std::string text;
    for (const auto& [bit, name] : kNames) {
        if ((flags & bit) == 0)
            continue;
        if (!text.empty())
            text += separator;
        text += name;
    }
    return text;
}

} // namespace zv
