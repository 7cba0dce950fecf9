#include "driverInformation.h"

#include "VersionNumbers.h"

#include <algorithm>

namespace driverInformationRules {
namespace {

constexpr const char* kNotConfigured = "NotConfigured";
constexpr const char* kForceIgnore = "ForceIgnore";
constexpr const char* kForceEnumerate = "ForceEnumerate";
constexpr int kBehaviourNotConfigured = 0;
constexpr int kBehaviourForceIgnore = 1;
constexpr int kBehaviourForceEnumerate = 2;

void setExistingEntry(EnumerationSettings& settings, const std::string& key, const std::string& value)
{
    const auto it = settings.find(key);
    if (it != settings.end())
        it->second = value;
}

bool anyStateDiffers(const std::vector<InterfaceItem>& interfaces, int state)
{
    return std::any_of(interfaces.begin(), interfaces.end(),
                       [state](const InterfaceItem& item) { return item.state != state; });
}

} // namespace
} // namespace driverInformationRules

using namespace driverInformationRules;

const std::vector<std::string>& knownInterfaceTechnologies()
{
    static const std::vector<std::string> technologies{"GEV", "U3V", "PCI"};
    return technologies;
}

void appendLabelPart(wxString& label, const wxString& part)
{
    if (label.empty())
        label = part;
    else
        label += "(" + part + ")";
}

std::string producerFileName(const std::optional<std::string>& tlFileName, const std::optional<std::string>& tlPath)
{
    if (tlFileName && !tlFileName->empty())
        return *tlFileName;
    if (!tlPath)
        return {};
    const std::size_t separator = tlPath->find_last_of("\\/");
    if (separator == std::string::npos || separator + 1 == tlPath->size())
        return *tlPath;
    return tlPath->substr(separator + 1);
}

std::string interfaceLabel(const std::string& interfaceID, const std::optional<std::string>& interfaceDisplayName,
                           const std::optional<std::string>& systemDisplayName)
{
    if (interfaceDisplayName)
        return interfaceID + "(" + *interfaceDisplayName + ")";
    if (systemDisplayName)
        return interfaceID + "(" + *systemDisplayName + ")";
    return interfaceID;
}

DriverVersionLine driverVersionLine(const wxString& propertyName, const wxString& value,
                                    const wxString& minimumRecommendedVersion, const wxString& newestVersionAvailable)
{
    const int lastDot = value.Find('.', true);
    const wxString version = lastDot == wxNOT_FOUND ? value : value.Left(static_cast<size_t>(lastDot));
    const VersionNumbers current = VersionFromString(version);
    if (current < VersionFromString(minimumRecommendedVersion))
        return {wxString::Format("%s: %s (It is recommended to update to at least version %s!!!)", propertyName,
                                 version, minimumRecommendedVersion),
                VersionHint::updateRecommended};
    if (current < VersionFromString(newestVersionAvailable))
        return {
            wxString::Format("%s: %s (Version %s is now available!!!)", propertyName, version, newestVersionAvailable),
            VersionHint::updateAvailable};
    return {wxString::Format("%s: %s", propertyName, version), VersionHint::none};
}

wxString deviceEntryLabel(const wxString& serial, const std::optional<wxString>& product, bool isInUse)
{
    return wxString::Format("%s(%s)%s", serial, product ? *product : wxString("UNBOUND POINTER!"),
                            isInUse ? " - IN USE!" : "");
}

wxString deviceInformationProgressMessage(unsigned int interfaceCount, const std::string& producerFileName,
                                          const std::optional<std::string>& vendorName)
{
    const wxString unknown("Could not be obtained");
    return wxString::Format("Obtaining device information from %u interface%s\n\nGenTL Producer name: %s\nGenTL "
                            "Producer vendor: %s...\n\nThis dialog will disappear automatically once this operation "
                            "completes!",
                            interfaceCount, interfaceCount > 1 ? "s" : "",
                            producerFileName.empty() ? unknown : wxString::FromUTF8(producerFileName),
                            vendorName ? wxString::FromUTF8(*vendorName) : unknown);
}

std::optional<KnownTechnology> knownTechnologyOfInterfaceType(const std::string& interfaceType)
{
    if (interfaceType == "GEV" || interfaceType == "GigEVision")
        return KnownTechnology{"GigEVision", "GEV"};
    if (interfaceType == "U3V" || interfaceType == "USB3Vision")
        return KnownTechnology{"USB3Vision", "U3V"};
    if (interfaceType == "PCI")
        return KnownTechnology{"PCI/PCIe", "PCI"};
    return std::nullopt;
}

std::string technologyOfItemLabel(const wxString& label)
{
    if (label == "GigEVision")
        return "GEV";
    if (label == "PCI/PCIe")
        return "PCI";
    if (label == "USB3Vision")
        return "U3V";
    return {};
}

int stateAfterClick(int state)
{
    return state == kItemStateChecked ? kItemStateUnchecked : kItemStateChecked;
}

bool hasConflictingStates(const std::vector<int>& states)
{
    const bool hasChecked = std::find(states.begin(), states.end(), kItemStateChecked) != states.end();
    const bool hasOther =
        std::any_of(states.begin(), states.end(), [](int state) { return state != kItemStateChecked; });
    return hasChecked && hasOther;
}

int ignoreTableTechnologyState(const std::string& entry)
{
    return entry == "1" ? kItemStateUnchecked : kItemStateChecked;
}

int ignoreTableInterfaceState(const std::string& entry, int parentState)
{
    if (entry == kNotConfigured)
        return parentState;
    if (entry == kForceIgnore)
        return kItemStateUnchecked;
    return kItemStateChecked;
}

int configuredInterfaceState(std::optional<int> behaviour, bool isEnumerationEnabled)
{
    const int byProducer = isEnumerationEnabled ? kItemStateChecked : kItemStateUnchecked;
    if (!behaviour)
        return byProducer;
    switch (*behaviour) {
    case kBehaviourForceEnumerate:
        return kItemStateChecked;
    case kBehaviourForceIgnore:
        return kItemStateUnchecked;
    case kBehaviourNotConfigured:
        return byProducer;
    default:
        return kItemStateNone;
    }
}

int producerItemState(bool hasDriverConfiguration, const std::string& producerFileName,
                      std::optional<bool> configuredEnumerationEnable, bool keepsIgnoreTable)
{
    if (!hasDriverConfiguration || producerFileName.empty())
        return kItemStateNone;
    if (configuredEnumerationEnable)
        return *configuredEnumerationEnable ? kItemStateChecked : kItemStateUnchecked;
    return keepsIgnoreTable ? kItemStateNone : kItemStateChecked;
}

void clickIgnoreTableTechnology(EnumerationSettings& settings, const std::string& technology, int& technologyState,
                                std::vector<InterfaceItem>& interfaces)
{
    technologyState = stateAfterClick(technologyState);
    for (InterfaceItem& item : interfaces)
        item.state = technologyState;
    // The technology is one of the known ones: its entry is made when missing, as the tree building did.
    settings[technology] = technologyState == kItemStateUnchecked ? "1" : "0";
    for (const InterfaceItem& item : interfaces)
        setExistingEntry(settings, item.label, kNotConfigured);
}

void clickIgnoreTableInterface(EnumerationSettings& settings, const std::string& technology, int& parentState,
                               std::vector<InterfaceItem>& interfaces, std::size_t clicked)
{
    InterfaceItem& item = interfaces.at(clicked);
    item.state = stateAfterClick(item.state);
    const int oldParentState = parentState;
    parentState = anyStateDiffers(interfaces, item.state) ? kItemStateUndefined : item.state;
    const bool hasTurnedUndefined = parentState == kItemStateUndefined && oldParentState != kItemStateUndefined;
    if (!technology.empty())
        settings[technology] = parentState == kItemStateUnchecked ? "1" : "0";
    if (hasTurnedUndefined) {
        for (const InterfaceItem& child : interfaces)
            setExistingEntry(settings, child.label, child.state == kItemStateUnchecked ? kForceIgnore : kNotConfigured);
        return;
    }
    if (item.state == kItemStateUnchecked)
        setExistingEntry(settings, item.label, parentState == kItemStateUnchecked ? kNotConfigured : kForceIgnore);
    else
        setExistingEntry(settings, item.label, kNotConfigured);
}

void clickConfiguredInterface(EnumerationSettings& producerSettings, const std::optional<std::string>& interfaceID,
                              int& producerState, std::vector<int*>& interfaceStates, std::size_t clicked)
{
    int& state = *interfaceStates.at(clicked);
    state = stateAfterClick(state);
    producerState =
        std::any_of(interfaceStates.begin(), interfaceStates.end(), [&](const int* pOther) { return *pOther != state; })
            ? kItemStateUndefined
            : state;
    if (interfaceID)
        producerSettings[*interfaceID] = state == kItemStateUnchecked ? kForceIgnore : kForceEnumerate;
}

void clickConfiguredProducer(EnumerationSettings& producerSettings, int& producerState,
                             std::vector<int*>& interfaceStates)
{
    producerState = stateAfterClick(producerState);
    for (int* pState : interfaceStates)
        *pState = producerState;
    producerSettings.clear();
    producerSettings["EnumerationEnable"] = producerState == kItemStateUnchecked ? "0" : "1";
}

std::optional<std::string> deviceUpdateListBehaviourToWrite(const std::string& entry,
                                                            const std::string* technologyEntry)
{
    if (entry == kForceIgnore)
        return technologyEntry && *technologyEntry == "0" ? kForceIgnore : kNotConfigured;
    if (entry == kForceEnumerate)
        return technologyEntry && *technologyEntry == "1" ? kForceEnumerate : kNotConfigured;
    if (entry == kNotConfigured)
        return std::string(kNotConfigured);
    return std::nullopt;
}
