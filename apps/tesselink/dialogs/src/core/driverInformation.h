#pragma once

#include <wx/string.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

// What the driver information dialog computes: the texts of its tree, the check box states of producers,
// technologies and interfaces, what a click on a check box changes and what is written back to a producer that keeps
// an ignore table. Values in, values out; GUI thread, as the dialog.

// The check box state of a tree item, as the index of its picture; kItemStateNone shows none.
constexpr int kItemStateNone = -1;
constexpr int kItemStateUndefined = 0;
constexpr int kItemStateChecked = 1;
constexpr int kItemStateUnchecked = 2;

// Enumeration settings of the producers that keep an ignore table: technology strings ("GEV", "U3V", "PCI") map to
// "1" (ignored) or "0", interface labels to "NotConfigured", "ForceIgnore", "ForceEnumerate" or what the producer
// reported.
using EnumerationSettings = std::map<std::string, std::string>;

// The technologies an ignore table knows, in the order they are read and written.
const std::vector<std::string>& knownInterfaceTechnologies();

// Appends part to label: an empty label becomes part, otherwise "(part)" is added.
void appendLabelPart(wxString& label, const wxString& part);

// The producer's file name: a non-empty TLFileName; otherwise the part of TLPath behind its last '\' or '/' (the
// whole path when it holds neither or ends with one); otherwise "". A missing feature is nullopt.
std::string producerFileName(const std::optional<std::string>& tlFileName, const std::optional<std::string>& tlPath);

// An interface's label and the key of its ignore-table entry: the ID followed, with no blank, by "(display name)" of
// the interface or else of its system module; nothing when neither has one.
std::string interfaceLabel(const std::string& interfaceID, const std::optional<std::string>& interfaceDisplayName,
                           const std::optional<std::string>& systemDisplayName);

enum class VersionHint
{
    none,
    // Below the minimum recommended version: hint text and background.
    updateRecommended,
    // Below the newest available version: hint text only.
    updateAvailable
};

struct DriverVersionLine
{
    wxString text;
    VersionHint hint = VersionHint::none;
};

// The line of a driver's version property: its value cut before the last '.', compared with the minimum recommended
// and the newest available version ("None" when none is known, which is never newer).
DriverVersionLine driverVersionLine(const wxString& propertyName, const wxString& value,
                                    const wxString& minimumRecommendedVersion, const wxString& newestVersionAvailable);

// "serial(product)", with " - IN USE!" behind it when the device is in use; "UNBOUND POINTER!" without a product.
wxString deviceEntryLabel(const wxString& serial, const std::optional<wxString>& product, bool isInUse);

// The progress text while the devices of a producer's interfaces are collected; "Could not be obtained" stands for
// an empty file name and a missing vendor.
wxString deviceInformationProgressMessage(unsigned int interfaceCount, const std::string& producerFileName,
                                          const std::optional<std::string>& vendorName);

// The technology item an interface type belongs to: "GEV" and "GigEVision" to "GigEVision"/"GEV", "U3V" and
// "USB3Vision" to "USB3Vision"/"U3V", "PCI" to "PCI/PCIe"/"PCI"; nullopt for any other type.
struct KnownTechnology
{
    wxString label;
    std::string technology;
};
std::optional<KnownTechnology> knownTechnologyOfInterfaceType(const std::string& interfaceType);

// "GigEVision" → "GEV", "USB3Vision" → "U3V", "PCI/PCIe" → "PCI", any other label → "".
std::string technologyOfItemLabel(const wxString& label);

// A click on a check box: checked becomes unchecked, anything else checked.
int stateAfterClick(int state);

// Whether one state is checked and another is not.
bool hasConflictingStates(const std::vector<int>& states);

// The state of an ignore-table technology item from its entry: unchecked for exactly "1", else checked.
int ignoreTableTechnologyState(const std::string& entry);

// The state of an ignore-table interface item from its entry: the parent's state for "NotConfigured", unchecked for
// "ForceIgnore", checked for anything else.
int ignoreTableInterfaceState(const std::string& entry, int parentState);

// The state of a configured producer's interface from the behaviour stored for it (nullopt: no entry; 0
// NotConfigured, 1 ForceIgnore, 2 ForceEnumerate) and the producer's EnumerationEnable; none for other values.
int configuredInterfaceState(std::optional<int> behaviour, bool isEnumerationEnabled);

// The state of a producer item: none without the producer configuration or without a file name; with a
// configuration of its own by its EnumerationEnable; without one checked, unless the producer keeps an ignore table
// (then none). configuredEnumerationEnable is nullopt when the configuration has no entry for the producer.
int producerItemState(bool hasDriverConfiguration, const std::string& producerFileName,
                      std::optional<bool> configuredEnumerationEnable, bool keepsIgnoreTable);

// One child of a technology item of an ignore-table producer: its label (the key of its entry) and its state.
struct InterfaceItem
{
    std::string label;
    int state = kItemStateNone;
};

// A click on an ignore-table technology item: it and its interfaces take the new state, its technology entry
// becomes "1" when it is now unchecked, else "0", and each interface's entry "NotConfigured". Entries are found by
// their exact label; none is added.
void clickIgnoreTableTechnology(EnumerationSettings& settings, const std::string& technology, int& technologyState,
                                std::vector<InterfaceItem>& interfaces);

// A click on interfaces[clicked] of an ignore-table technology (technology "" for an item below another parent):
// the interface and the parent take the new state, the parent becomes undefined when its interfaces differ. The
// technology entry follows the parent; a parent that has just turned undefined writes every interface's entry
// ("ForceIgnore" for unchecked ones, else "NotConfigured"), otherwise only the clicked one changes. Entries are found
// by their exact label; none is added.
void clickIgnoreTableInterface(EnumerationSettings& settings, const std::string& technology, int& parentState,
                               std::vector<InterfaceItem>& interfaces, std::size_t clicked);

// A click on the interfaces[clicked] of a configured producer: the interface and the producer take the new state,
// the producer becomes undefined when any of its interfaces differs; the producer's pending settings map the
// interface ID (when known) to "ForceIgnore" for an unchecked interface, else "ForceEnumerate".
void clickConfiguredInterface(EnumerationSettings& producerSettings, const std::optional<std::string>& interfaceID,
                              int& producerState, std::vector<int*>& interfaceStates, std::size_t clicked);

// A click on a configured producer: it and all its interfaces take the new state, and its pending settings become
// "EnumerationEnable" alone ("0" when now unchecked, else "1").
void clickConfiguredProducer(EnumerationSettings& producerSettings, int& producerState,
                             std::vector<int*>& interfaceStates);

// What an ignore-table interface's behaviour becomes when the settings are written: for "ForceIgnore"
// "ForceIgnore" when its technology's entry is exactly "0", for "ForceEnumerate" "ForceEnumerate" when it is
// exactly "1", otherwise (and for "NotConfigured") "NotConfigured"; nothing for any other value. technologyEntry is
// null when the interface's type is not a known technology or the map has no entry for it.
std::optional<std::string> deviceUpdateListBehaviourToWrite(const std::string& entry,
                                                            const std::string* technologyEntry);
