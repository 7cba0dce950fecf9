/*
 * Shows drivers, producers, interface technologies, interfaces and devices as a tree whose check
 * boxes choose what is scanned for devices. The constructor saves the scan configuration, opens it
 * up, updates the device list and builds the tree; the changed configuration stays in force until
 * the dialog ends. Clicks change only the tree and settings in memory: one shared table for
 * producers that keep an ignore table, the producer item's own data for the others. OK writes both
 * kinds of settings, while Cancel and closing the window write the backup of the table.
 */
#include "DriverInformationDlg.h"

#include "Seams.h"
#include "deviceListUpdate.h"
#include "dialogPictures.h"
#include "driverInformationAccess.h"

#include "Vexlor_CPP/Vexlor_riruvur_helper.h"

#include <wx/bitmap.h>
#include <wx/imaglist.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/progdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/utils.h>

namespace driverInformationDlg {
namespace {

using Vexlor::acquire::Component;
using Vexlor::acquire::ComponentList;
using Vexlor::acquire::ComponentLocator;
using Vexlor::acquire::VexlorRiruvurException;
using Vexlor::acquire::GenICam::InterfaceModule;
using Vexlor::acquire::GenICam::SystemModule;

const wxColour kHintTextColour(119, 194, 214);
const wxColour kHintBackgroundColour(146, 206, 222);
const wxColour kDeviceInUseColour(148, 167, 180);
constexpr int kStatePictureSizePx = 16;
// While the workers run the bar only pulses, so this range matters just for the final Update,
// which reaches its end.
constexpr int kProgressRange = 10000;
constexpr int kProgressPulseIntervalMs = 100;
constexpr const char* kUnknownInterfaceType = "UNKNOWN-INTERFACE-TYPE";

// The pictures go into an image list of one fixed size, so each is scaled to that size first.
wxBitmap statePicture(const uint8_t* pPng, size_t size)
{
    return wxBitmap(
        wxBitmap::NewFromPNGData(pPng, size).ConvertToImage().Scale(kStatePictureSizePx, kStatePictureSizePx));
}

// The order of the Add calls defines the state numbers the tree uses: 0 undefined, 1 checked, 2
// unchecked. Both branches have to keep the same order, and the kItemState constants have to agree
// with it.
std::unique_ptr<wxImageList> makeStateImageList()
{
    auto pList = std::make_unique<wxImageList>(kStatePictureSizePx, kStatePictureSizePx, true, 3);
    if (wxSystemSettings::GetAppearance().IsDark()) {
        pList->Add(statePicture(zv::checkbox_undefined_inv_png, zv::checkbox_undefined_inv_pngSize));
        pList->Add(statePicture(zv::checkbox_checked_inv_png, zv::checkbox_checked_inv_pngSize));
        pList->Add(statePicture(zv::checkbox_unchecked_inv_png, zv::checkbox_unchecked_inv_pngSize));
    } else {
        pList->Add(statePicture(zv::checkbox_undefined_png, zv::checkbox_undefined_pngSize));
        pList->Add(statePicture(zv::checkbox_checked_png, zv::checkbox_checked_pngSize));
        pList->Add(statePicture(zv::checkbox_unchecked_png, zv::checkbox_unchecked_pngSize));
    }
    return pList;
}

// The length is passed along, so the text does not end at an embedded null character. Bytes that
// are not valid UTF-8 give an empty string.
wxString fromUtf8(const std::string& text)
{
    return wxString::FromUTF8(text.data(), text.size());
}

// Counterpart of fromUtf8: item labels become keys of the settings again and have to match the
// UTF-8 text the object API delivered, whatever the current locale is.
std::string toUtf8(const wxString& text)
{
    return std::string(text.utf8_str());
}

void showWarning(const wxString& text)
{
    Seams::prompt().message(text, "Warning", wxOK, nullptr);
}

} // namespace
} // namespace driverInformationDlg

using namespace driverInformationDlg;

// The order of the steps matters. Modules and configurator come first, because saving the
// configuration and building the tree both use them; the settings have to be read before the tree,
// which takes its check box states from them.
DriverInformationDlg::DriverInformationDlg(wxWindow* parent, const wxString& title, Vexlor::acquire::Component drivers,
                                           const Vexlor::acquire::DeviceManager& deviceManager,
                                           const wxString& newestVersionAvailable,
                                           const wxString& minimumRecommendedVersion)
    : OkAndCancelDlg(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                     wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX | wxMINIMIZE_BOX, "OkAndCancelDlg"),
      newestVersionAvailable_(newestVersionAvailable), minimumRecommendedVersion_(minimumRecommendedVersion)
{
    knownTechnologies_ = knownInterfaceTechnologies();
    wxBusyCursor busyCursor;
    // Handles the pending events before the long work starts, so that windows waiting to be
    // repainted are drawn.
    wxYield();

    const long long moduleCount = SystemModule::getSystemModuleCount();
    for (long long index = 0; index < moduleCount; ++index) {
        // A module that cannot be opened is left out and the others still appear. The vector can
        // therefore be shorter than moduleCount, and a position in it is not a module index.
        try {
            systemModules_.push_back(std::make_unique<SystemModule>(index));
        } catch (const VexlorRiruvurException&) {
        }
    }
    try {
        // Without a configurator the pointer stays null. The code below either tests it or hands
        // the null pointer on to a helper.
        pGenTLDriverConfigurator_ = std::make_unique<Vexlor::acquire::GenICam::GenTLDriverConfigurator>();
    } catch (const VexlorRiruvurException&) {
        pGenTLDriverConfigurator_.reset();
    }
    pStateImageList_ = makeStateImageList();

    // From here on the scan configuration differs from the user's: every failure puts it back before it leaves.
    try {
        // Has to run before the device list update, so that the update also reaches interfaces the
        // user's settings exclude.
        ReadIgnoredInterfacesInfoAndEnableAllInterfaces();
        UpdateDeviceListWithProgressMessage(this, deviceManager);

        // Ours until the panel takes it: a tree build that fails leaves no sizer behind.
        auto pMainSizer = std::make_unique<wxBoxSizer>(wxVERTICAL);
        pMainSizer->AddSpacer(10);
        wxPanel* pPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
        pTreeCtrl_ = new wxTreeCtrl(pPanel, kTreeCtrlId, wxDefaultPosition, wxDefaultSize,
                                    wxTR_HAS_BUTTONS | wxTR_NO_LINES | wxTR_FULL_ROW_HIGHLIGHT);
        pTreeCtrl_->SetStateImageList(pStateImageList_.get());
        PopulateTreeCtrl(drivers, deviceManager);
        pTreeCtrl_->ExpandAll();
        pMainSizer->Add(pTreeCtrl_, wxSizerFlags(1).Expand());
        AddButtons(pPanel, pMainSizer.get());
        FinalizeDlgCreation(pPanel, pMainSizer.release());
        SetSize(kDialogWidthPx, kDialogHeightPx);
        Centre(wxBOTH);
    } catch (...) {
        // The destructor does not run when the constructor throws, so the configuration is put
        // back and the tree is parted from the image list here.
        RestoreConfigurationSilently();
        if (pTreeCtrl_ != nullptr)
            pTreeCtrl_->SetStateImageList(nullptr);
        throw;
    }
    Bind(wxEVT_TREE_STATE_IMAGE_CLICK, &DriverInformationDlg::OnItemStateClick, this, kTreeCtrlId);
    Bind(wxEVT_CLOSE_WINDOW, &DriverInformationDlg::OnClose, this);
}

DriverInformationDlg::~DriverInformationDlg()
{
    // The tree does not own this image list. The member is destroyed before the base class deletes
    // the child windows, so the tree has to let go of it first.
    if (pTreeCtrl_ != nullptr)
        pTreeCtrl_->SetStateImageList(nullptr);
}

// Both writes come before EndWith, while the tree still holds the producers' changes. The table
// goes first, together with the master enumeration behaviour, then the settings kept in the tree
// items.
void DriverInformationDlg::OnBtnOk(wxCommandEvent&)
{
    UpdateIgnoredInterfacesSettings(ignoredInterfacesSettings_);
    ApplyGenTLDriverConfigurationChanges(pTreeCtrl_->GetRootItem());
    EndWith(wxID_OK);
}

// Writing the backup also puts the master enumeration behaviour back. Changes kept in the tree
// items need no undoing, because only OK writes them.
void DriverInformationDlg::OnBtnCancel(wxCommandEvent&)
{
    UpdateIgnoredInterfacesSettings(ignoredInterfacesSettingsBackup_);
    EndWith(wxID_CANCEL);
}

// Bound explicitly because the configuration has to be put back here just as it is for Cancel.
void DriverInformationDlg::OnClose(wxCloseEvent&)
{
    UpdateIgnoredInterfacesSettings(ignoredInterfacesSettingsBackup_);
    EndWith(wxID_CANCEL);
}

// ---- Tree building

void DriverInformationDlg::PopulateTreeCtrl(Component drivers, const Vexlor::acquire::DeviceManager& deviceManager)
{
    const wxTreeItemId root = pTreeCtrl_->AddRoot(fromUtf8(drivers.name()));
    // Built once, after the device list update, and then shared by the driver entries and the
    // worker threads.
    const DeviceBySerialLookup lookup(deviceManager);
    for (Component child = drivers.firstChild(); child.isValid(); ++child) {
        // findComponent gives -1 for a name it does not find. An entry without a version is not
        // shown as a driver.
        if (ComponentLocator(child.hObj()).findComponent("Version") == -1)
            continue;
        const ComponentList driver(child.hObj());
        const ComponentLocator locator(driver.hObj());
        const std::string contentDescriptor = driver.compGetStringParam(sqListContentDescriptor);
        wxTreeItemId driverItem;
        if (!contentDescriptor.empty()) {
            driverItem = pTreeCtrl_->AppendItem(root, " " + fromUtf8(driver.name()));
            pTreeCtrl_->SetItemBold(driverItem);
        } else {
            // The item is appended even without a text, because the path, version and devices
            // still need a parent.
            driverItem = pTreeCtrl_->AppendItem(root, wxString());
        }
        AddStringPropToList(driverItem, locator, "FullPath");
        AddStringPropToList(driverItem, locator, "Version");
        // The producers of the system modules hang below this one entry only, between its version
        // and its device list.
        if (driver.name() == "trevant")
            for (const auto& pModule : systemModules_)
                AddProducerSubtree(driverItem, pModule.get(), lookup);
        // An invalid item means there is no such list. The test that follows also keeps the second
        // findComponent from handing -1 to ComponentList.
        const wxTreeItemId devicesItem = AddComponentListToList(driverItem, locator, "Devices");
        if (devicesItem.IsOk())
            AddDriverDevices(devicesItem, ComponentList(locator.findComponent("Devices")), lookup);
    }
}

// Each entry has to be a string property holding the serial that the lookup is asked for; another
// type raises an exception, which ends the constructor after the configuration was put back. A
// serial the lookup does not know still gets an item, just without a product name.
void DriverInformationDlg::AddDriverDevices(const wxTreeItemId& devicesItem, const ComponentList& devices,
                                            const DeviceBySerialLookup& lookup)
{
    for (Component child = devices.firstChild(); child.isValid(); ++child) {
        const Vexlor::acquire::Property property(child.hObj());
        if (property.type() != Vexlor::acquire::ctPropString)
            Vexlor::acquire::ExceptionFactory::raiseException(
                "AddDriverDevices", __LINE__, Vexlor::acquire::EInvalidValueType::kErrorCode, property.hObj());
        const std::string serial = property.readS();
        Vexlor::acquire::Device* pDevice = lookup.find(serial);
        const bool isInUse = DeviceBySerialLookup::isInUse(pDevice);
        std::optional<wxString> product;
        if (pDevice != nullptr)
            product = fromUtf8(pDevice->product.readS());
        const wxTreeItemId item =
            pTreeCtrl_->AppendItem(devicesItem, deviceEntryLabel(fromUtf8(serial), product, isInUse));
        if (isInUse)
            pTreeCtrl_->SetItemTextColour(item, kDeviceInUseColour);
    }
}

// The text comes from the component found, not from the name searched for. The invalid item
// returned for a missing list tells the caller to skip its entries.
wxTreeItemId DriverInformationDlg::AddComponentListToList(const wxTreeItemId& parent, const ComponentLocator& locator,
                                                          const char* name)
{
    const int hList = locator.findComponent(name);
    if (hList == -1)
        return wxTreeItemId();
    return pTreeCtrl_->AppendItem(parent, fromUtf8(ComponentList(hList).name()));
}

void DriverInformationDlg::AddStringPropToList(const wxTreeItemId& parent, const ComponentLocator& locator,
                                               const char* name)
{
    const int hProperty = locator.findComponent(name);
    if (hProperty == -1)
        return;
    const Vexlor::acquire::Property property(hProperty);
    const wxString propertyName = fromUtf8(property.name());
    const wxString value = fromUtf8(property.readS());
    // Other properties, such as FullPath, become a plain "name: value" item. Version goes on to be
    // compared with the recommended and the newest version.
    if (propertyName != "Version") {
        pTreeCtrl_->AppendItem(parent, propertyName + ": " + value);
        return;
    }
    const DriverVersionLine line =
        driverVersionLine(propertyName, value, minimumRecommendedVersion_, newestVersionAvailable_);
    const wxTreeItemId item = pTreeCtrl_->AppendItem(parent, line.text);
    if (line.hint == VersionHint::none)
        return;
    pTreeCtrl_->SetItemTextColour(item, kHintTextColour);
    if (line.hint == VersionHint::updateRecommended)
        pTreeCtrl_->SetItemBackgroundColour(item, kHintBackgroundColour);
    // The driver's own item takes the colour too, so the hint can be seen while its entries are
    // collapsed.
    pTreeCtrl_->SetItemTextColour(parent, kHintTextColour);
}

// Works in passes whose order counts: the producer item, one item per technology, the devices of
// all interfaces, the interface items with their devices, and last the undefined states. An
// interface needs its technology item as parent and may derive its own state from that item's
// state, and a conflict can only be found once all the interfaces have their states.
void DriverInformationDlg::AddProducerSubtree(const wxTreeItemId& driverItem, SystemModule* pModule,
                                              const DeviceBySerialLookup& lookup)
{
    SystemModule& module = *pModule;
    wxString label;
    if (const auto displayName = readIfPresent(module.tlDisplayName))
        appendLabelPart(label, fromUtf8(*displayName));
    if (const auto vendorName = readIfPresent(module.tlVendorName))
        appendLabelPart(label, fromUtf8(*vendorName));
    const std::string fileName = producerFileNameOf(module);
    appendLabelPart(label, fromUtf8(fileName));
    // The tree deletes the item data with the item. The module it points to stays the property of
    // systemModules_.
    const wxTreeItemId producerItem =
        pTreeCtrl_->AppendItem(driverItem, label, -1, -1, new MyTreeItemData(pModule, titProducer));
    // Stays empty when there is no configurator, no file name or no stored configuration, which
    // producerItemState can then tell from a stored "off". The configuration is fetched only after
    // it is known to exist.
    std::optional<bool> configuredEnumerationEnable;
    if (pGenTLDriverConfigurator_ && !fileName.empty() && pGenTLDriverConfigurator_->hasProducerConfiguration(fileName))
        configuredEnumerationEnable =
            pGenTLDriverConfigurator_->getProducerConfiguration(fileName).enumerationEnable.read() == 1;
    // The presence of this feature marks a producer that keeps an ignore table. It also decides
    // below whether the producer or its technologies sum up the interface states.
    const bool isIgnoreTable = module.zvInterfaceTechnologyToIgnoreEnable.isValid();
    const int producerState =
        producerItemState(pGenTLDriverConfigurator_ != nullptr, fileName, configuredEnumerationEnable, isIgnoreTable);
    if (producerState != kItemStateNone)
        pTreeCtrl_->SetItemState(producerItem, producerState);
    // Without an interface selector there is nothing to list below the producer, so its item
    // remains a leaf.
    if (!module.interfaceSelector.isValid())
        return;

    // Keyed by label, so that several interfaces of one technology share one item. The interface
    // pass finds its parent through the same label function, which therefore has to give the same
    // label in both passes.
    std::map<wxString, wxTreeItemId> technologies;
    const long long count = module.getInterfaceModuleCount();
    const auto technologyLabelOf = [&](const InterfaceModule& interfaceModule) {
        const std::string type = readIfPresent(interfaceModule.interfaceType).value_or(kUnknownInterfaceType);
        // A known type is shown under its technology's label, any other under the type's own text.
        // An interface that reports no type is handled as UNKNOWN-INTERFACE-TYPE.
        const auto known = knownTechnologyOfInterfaceType(type);
        return std::make_pair(known, known ? known->label : fromUtf8(type));
    };
    for (long long index = 0; index < count; ++index) {
        const InterfaceModule interfaceModule(module, index);
        const auto [known, technologyLabel] = technologyLabelOf(interfaceModule);
        const auto existing = technologies.find(technologyLabel);
        if (known) {
            // For the first interface of a technology the item passed is invalid and a new one is
            // made and entered in the map. For later ones the call just returns the existing item.
            AddKnownTechnologyTreeItem(pModule, producerItem,
                                       existing != technologies.end() ? existing->second : wxTreeItemId(), technologies,
                                       known->label, known->technology);
        } else if (existing == technologies.end()) {
            // No state is set here, so a technology outside the known ones shows no check box.
            const wxTreeItemId item = pTreeCtrl_->AppendItem(producerItem, technologyLabel, -1, -1,
                                                             new MyTreeItemData(pModule, titTechnology));
            pTreeCtrl_->SetItemBold(item);
            technologies.emplace(technologyLabel, item);
        }
    }

    // Collected for all interfaces at once and keyed by interface ID, which leaves only a map
    // lookup for the loop below.
    const DevicesOfInterfaces devices = EnumerateGenICamDevices(pModule, static_cast<unsigned int>(count), lookup);
    for (long long index = 0; index < count; ++index) {
        InterfaceModule interfaceModule(module, index);
        // The interface's own ID comes first, then the one the system module reports. An interface
        // with neither gets no item, because its settings and its devices are both found by the
        // ID.
        std::optional<std::string> interfaceID = readIfPresent(interfaceModule.interfaceID);
        if (!interfaceID)
            interfaceID = readIfPresent(module.interfaceID);
        if (!interfaceID || interfaceID->empty())
            continue;
        const auto technologyLabel = technologyLabelOf(interfaceModule).second;
        const auto technologyItem = technologies.find(technologyLabel);
        const wxTreeItemId parent = technologyItem != technologies.end() ? technologyItem->second : producerItem;
        const wxTreeItemId interfaceItem =
            CreateAndConfigureInterfaceTreeItem(pModule, interfaceModule, *interfaceID, parent);
        const auto interfaceDevices = devices.find(fromUtf8(*interfaceID));
        if (interfaceDevices == devices.end())
            continue;
        for (const auto& [deviceLabel, isInUse] : interfaceDevices->second) {
            const wxTreeItemId deviceItem = pTreeCtrl_->AppendItem(interfaceItem, deviceLabel);
            if (isInUse)
                pTreeCtrl_->SetItemTextColour(deviceItem, kDeviceInUseColour);
        }
    }

    // Without an ignore table the producer's check box sums up all its interfaces. With one, each
    // technology's check box sums up its own interfaces.
    if (!isIgnoreTable) {
        SetProducerUndefinedStateIfConflictingInterfaceStates(producerItem);
        return;
    }
    // These texts have to equal the labels of the known technologies, which are the keys of the
    // map; a label that differs would just not be found.
    for (const char* known : {"GigEVision", "USB3Vision", "PCI/PCIe"}) {
        const auto item = technologies.find(known);
        if (item != technologies.end())
            SetTechnologyUndefinedStateIfConflictingInterfaceStates(item->second);
    }
}

// Starts one thread per interface and keeps a modal progress dialog moving on this thread until
// all have finished. The workers hold pointers to the lookup and to themselves only; since all
// started threads are waited for before the return, both outlive them. The results are merged on
// this thread, so the map needs no lock.
DriverInformationDlg::DevicesOfInterfaces
DriverInformationDlg::EnumerateGenICamDevices(SystemModule* pModule, unsigned int interfaceCount,
                                              const DeviceBySerialLookup& lookup)
{
    DevicesOfInterfaces results;
    if (interfaceCount == 0)
        return results;
    wxProgressDialog progress("Obtaining Device Information",
                              deviceInformationProgressMessage(interfaceCount, producerFileNameOf(*pModule),
                                                               readIfPresent(pModule->tlVendorName)),
                              kProgressRange, this, wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME);
    // All workers are made before the first starts: a failing binding then leaves no running thread behind.
    std::vector<std::unique_ptr<CollectDeviceInformationThread>> made;
    for (unsigned int index = 0; index < interfaceCount; ++index)
        made.push_back(std::make_unique<CollectDeviceInformationThread>(&lookup, *pModule, index));
    std::vector<std::unique_ptr<CollectDeviceInformationThread>> threads;
    // Only started threads move on. The others stay in the first vector, are not waited for, and
    // their interfaces show no devices.
    for (auto& pThread : made)
        if (pThread->Run() == wxTHREAD_NO_ERROR)
            threads.push_back(std::move(pThread));
    const auto isAnyRunning = [&] {
        for (const auto& pThread : threads)
            if (pThread->IsRunning())
                return true;
        return false;
    };
    // Waiting for the threads at once would freeze the window. Polling lets Pulse handle events
    // and keep the progress dialog drawn.
    while (isAnyRunning()) {
        wxMilliSleep(kProgressPulseIntervalMs);
        progress.Pulse(wxString());
    }
    // A joinable thread has to be joined before it is deleted, and its results are complete only
    // after that.
    for (const auto& pThread : threads)
        pThread->Wait();
    for (const auto& pThread : threads) {
        auto result = pThread->GetResults();
        // emplace keeps the first entry if two interfaces report the same ID. An interface without
        // an ID lands under the empty key, which the caller does not look up.
        results.emplace(std::move(result.first), std::move(result.second));
    }
    // Reaching the end of the range makes wxPD_AUTO_HIDE close the progress dialog.
    progress.Update(kProgressRange, wxString());
    return results;
}

// ---- Check box states

wxTreeItemId DriverInformationDlg::AddKnownTechnologyTreeItem(SystemModule* pModule, const wxTreeItemId& producerItem,
                                                              const wxTreeItemId& technologyItem,
                                                              std::map<wxString, wxTreeItemId>& technologies,
                                                              const wxString& label, const std::string& technology)
{
    // A valid item was made for an earlier interface of the same technology, so its state is set
    // just once.
    if (technologyItem.IsOk())
        return technologyItem;
    const wxTreeItemId item =
        pTreeCtrl_->AppendItem(producerItem, label, -1, -1, new MyTreeItemData(pModule, titTechnology));
    technologies[label] = item;
    pTreeCtrl_->SetItemBold(item);
    const SystemModule& module = *pModule;
    // The selector is asked for the value before it is written, because a producer need not offer
    // every technology. Without the feature or the value the item keeps no check box.
    if (module.zvInterfaceTechnologyToIgnoreSelector.isValid() &&
        supportsEnumStringValue(module.zvInterfaceTechnologyToIgnoreSelector, technology)) {
        module.zvInterfaceTechnologyToIgnoreSelector.writeS(technology);
        // The index operator adds an empty setting for a technology that had none so far.
        pTreeCtrl_->SetItemState(item, ignoreTableTechnologyState(ignoredInterfacesSettings_[technology]));
    }
    return item;
}

// The state comes from the first source that knows the interface: the ignore table, then the
// producer's stored configuration. Without either the item shows no check box. The table is
// searched by the label, the stored behaviours by the interface ID, so the two must not be mixed
// up.
wxTreeItemId DriverInformationDlg::CreateAndConfigureInterfaceTreeItem(SystemModule* pModule,
                                                                       InterfaceModule& interfaceModule,
                                                                       const std::string& interfaceID,
                                                                       const wxTreeItemId& parent)
{
    const std::string label = interfaceLabelOf(*pModule, interfaceModule, interfaceID);
    // The ID is kept in the item data because clicks on the check box need it later, and the label
    // need not be the same text.
    const wxTreeItemId item = pTreeCtrl_->AppendItem(
        parent, fromUtf8(label), -1, -1, new MyTreeItemData(pModule, titInterface, {{"InterfaceID", interfaceID}}));
    int state = kItemStateNone;
    const auto entry = ignoredInterfacesSettings_.find(label);
    const std::string fileName = producerFileNameOf(*pModule);
    if (entry != ignoredInterfacesSettings_.end()) {
        // Uses the technology's state, so the technology item must have received it before its
        // interfaces are added.
        state = ignoreTableInterfaceState(entry->second, pTreeCtrl_->GetItemState(parent));
    } else if (pGenTLDriverConfigurator_ && !fileName.empty()) {
        if (!pGenTLDriverConfigurator_->hasProducerConfiguration(fileName)) {
            // With nothing stored for the producer, its interfaces start out checked.
            state = kItemStateChecked;
        } else {
            const auto configuration = pGenTLDriverConfigurator_->getProducerConfiguration(fileName);
            const bool isEnabled = configuration.enumerationEnable.read() == 1;
            const auto behaviours = configuration.getInterfaceEnumerationBehaviours();
            const auto behaviour = behaviours.find(interfaceID);
            // An interface without an entry of its own passes nullopt, so that the helper can tell
            // it from every stored behaviour and has the producer's switch to go by.
            state = configuredInterfaceState(
                behaviour == behaviours.end() ? std::nullopt : std::optional<int>(behaviour->second.read()), isEnabled);
        }
    }
    if (state != kItemStateNone)
        pTreeCtrl_->SetItemState(item, state);
    return item;
}

// Compares the interfaces of all technologies together. The producer's state is only overwritten
// when they conflict; otherwise the one taken from its configuration stays.
void DriverInformationDlg::SetProducerUndefinedStateIfConflictingInterfaceStates(const wxTreeItemId& producerItem)
{
    if (!producerItem.IsOk())
        return;
    std::vector<int> states;
    for (const wxTreeItemId& item : interfacesOfProducer(producerItem))
        states.push_back(pTreeCtrl_->GetItemState(item));
    if (hasConflictingStates(states))
        pTreeCtrl_->SetItemState(producerItem, kItemStateUndefined);
}

void DriverInformationDlg::SetTechnologyUndefinedStateIfConflictingInterfaceStates(const wxTreeItemId& technologyItem)
{
    // A single interface cannot conflict with another. The false argument counts direct children
    // only, so one interface with three devices counts as 1, not 4.
    if (!technologyItem.IsOk() || pTreeCtrl_->GetChildrenCount(technologyItem, false) < 2)
        return;
    std::vector<int> states;
    for (const wxTreeItemId& item : children(technologyItem))
        states.push_back(pTreeCtrl_->GetItemState(item));
    if (hasConflictingStates(states))
        pTreeCtrl_->SetItemState(technologyItem, kItemStateUndefined);
}

// Copies the states out of the tree, lets a helper work out the new ones on plain numbers and
// writes them all back, since one click can change the producer or technology and several
// interfaces. The first half serves producers without an ignore table, the second those with one.
// Nothing is written to the driver here.
void DriverInformationDlg::OnItemStateClick(wxTreeEvent& event)
{
    const wxTreeItemId item = event.GetItem();
    MyTreeItemData* pData = dataOf(item);
    // Root, driver and device items carry no data, so a click on them has no effect.
    if (pData == nullptr)
        return;
    if (!keepsIgnoreTable(*pData->pSystemModule_)) {
        // Without an ignore table there is no setting for a whole technology, only for the
        // producer and for single interfaces.
        if (pData->type_ == titTechnology)
            return;
        // An interface sits two levels below its producer, with the technology between them.
        const wxTreeItemId producerItem =
            pData->type_ == titProducer ? item : pTreeCtrl_->GetItemParent(pTreeCtrl_->GetItemParent(item));
        const std::vector<wxTreeItemId> interfaces = interfacesOfProducer(producerItem);
        std::vector<int> states;
        for (const wxTreeItemId& interfaceItem : interfaces)
            states.push_back(pTreeCtrl_->GetItemState(interfaceItem));
        // The pointers lead into states, which must not grow or shrink while they are in use.
        // Their order is that of interfaces, so one index serves all three vectors.
        std::vector<int*> statePointers;
        for (int& state : states)
            statePointers.push_back(&state);
        int producerState = pTreeCtrl_->GetItemState(producerItem);
        MyTreeItemData* pProducerData = dataOf(producerItem);
        // Takes the changes if the producer item has no data, so that the reference below has
        // something to refer to.
        EnumerationSettings unused;
        EnumerationSettings& producerSettings = pProducerData != nullptr ? pProducerData->settings_ : unused;
        if (pData->type_ == titProducer) {
            clickConfiguredProducer(producerSettings, producerState, statePointers);
        } else {
            // The helper wants the position of the clicked interface, not its item. If it is not
            // found, the method returns before any state has been written.
            std::size_t clicked = 0;
            while (clicked < interfaces.size() && interfaces[clicked] != item)
                ++clicked;
            if (clicked == interfaces.size())
                return;
            // The ID becomes the key under which the producer's settings hold this interface. It
            // is left empty if it is missing or if the producer has no data to keep it.
            const auto id = pData->settings_.find("InterfaceID");
            const std::optional<std::string> interfaceID = pProducerData != nullptr && id != pData->settings_.end()
                                                               ? std::optional<std::string>(id->second)
                                                               : std::nullopt;
            clickConfiguredInterface(producerSettings, interfaceID, producerState, statePointers, clicked);
        }
        pTreeCtrl_->SetItemState(producerItem, producerState);
        for (std::size_t i = 0; i < interfaces.size(); ++i)
            pTreeCtrl_->SetItemState(interfaces[i], states[i]);
        return;
    }

    // A producer that keeps an ignore table is switched through its technologies and interfaces only; its item
    // shows a box when it also has a producer configuration, which no click here changes.
    if (pData->type_ == titProducer)
        return;
    // Gives an empty text for a label that is no known technology.
    const std::string technology = technologyOfItemLabel(pTreeCtrl_->GetItemText(item));
    const bool isTechnology = pData->type_ == titTechnology && !technology.empty();
    // The items that change together are a technology and its interfaces: a clicked technology is
    // that parent itself, a clicked interface leads to it.
    const wxTreeItemId parent = isTechnology ? item : pTreeCtrl_->GetItemParent(item);
    const std::vector<wxTreeItemId> items = children(parent);
    std::vector<InterfaceItem> interfaces;
    std::size_t clicked = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The label serves as the key in the ignore table, so it has to be the same UTF-8 text the
        // interface item was made with. The order matches items, which the loop that writes the
        // states back relies on.
        interfaces.push_back({toUtf8(pTreeCtrl_->GetItemText(items[i])), pTreeCtrl_->GetItemState(items[i])});
        if (items[i] == item)
            clicked = i;
    }
    int parentState = pTreeCtrl_->GetItemState(parent);
    if (isTechnology)
        clickIgnoreTableTechnology(ignoredInterfacesSettings_, technology, parentState, interfaces);
    else
        clickIgnoreTableInterface(ignoredInterfacesSettings_, technologyOfItemLabel(pTreeCtrl_->GetItemText(parent)),
                                  parentState, interfaces, clicked);
    pTreeCtrl_->SetItemState(parent, parentState);
    for (std::size_t i = 0; i < items.size(); ++i)
        pTreeCtrl_->SetItemState(items[i], interfaces[i].state);
}

// ---- Reading and writing the configuration

void DriverInformationDlg::ReadIgnoredInterfacesInfoAndEnableAllInterfaces()
{
    // The helper gets plain pointers; systemModules_ keeps the ownership.
    std::vector<SystemModule*> modules;
    for (const auto& pModule : systemModules_)
        modules.push_back(pModule.get());
    try {
        // Fills two copies: clicks change the first, while the second is left alone by them and
        // serves Cancel, closing and a failed constructor.
        readIgnoredInterfacesAndEnableAll(modules, ignoredInterfacesSettings_, ignoredInterfacesSettingsBackup_);
    } catch (const VexlorRiruvurException& e) {
        // A failure here only warns, and the dialog still opens.
        showWarning(wxString::Format(
            "Failed to configure interface technologies and specific interfaces to scan for devices: '%s'! Setting "
            "up the environment variable VEXLOR_RIRUVUR_DATA_DIR containing the 'Logs' subdirectory might fix this!\n",
            fromUtf8(e.getErrorString())));
    }
    if (pGenTLDriverConfigurator_) {
        masterEnumerationBehaviourBackup_ = forceEnumerationOfAllProducers(*pGenTLDriverConfigurator_);
        // Set only after the old value has been stored. If the call above throws, the flag stays
        // false and no restore writes a value that was never read.
        isMasterEnumerationBehaviourSaved_ = true;
    }
}

// Receives the edited table on OK and the backup otherwise.
void DriverInformationDlg::UpdateIgnoredInterfacesSettings(EnumerationSettings& settings)
{
    std::vector<SystemModule*> modules;
    for (const auto& pModule : systemModules_)
        modules.push_back(pModule.get());
    try {
        writeIgnoredInterfacesSettings(modules, settings);
    } catch (const VexlorRiruvurException& e) {
        showWarning(wxString::Format("Failed to update the configuration for ignored interfaces: %s! Setting up the "
                                     "environment variable VEXLOR_RIRUVUR_DATA_DIR containing the 'Logs' subdirectory "
                                     "might fix this!\n",
                                     fromUtf8(e.getErrorString())));
    }
    // The behaviour was forced only for the scan, so it is put back on OK as well. A failed write
    // of the table was caught above and does not prevent this.
    if (pGenTLDriverConfigurator_ && isMasterEnumerationBehaviourSaved_)
        pGenTLDriverConfigurator_->masterEnumerationBehaviour.write(
            static_cast<Vexlor::acquire::TInterfaceEnumerationBehaviour>(masterEnumerationBehaviourBackup_));
}

// Called while another exception is on its way out of the constructor. It is noexcept, so an
// exception escaping from here would end the program, and it shows no message of its own. A master
// behaviour that was never saved is passed as nullopt.
void DriverInformationDlg::RestoreConfigurationSilently() noexcept
{
    std::vector<SystemModule*> modules;
    for (const auto& pModule : systemModules_)
        modules.push_back(pModule.get());
    restoreScanConfiguration(modules, ignoredInterfacesSettingsBackup_, pGenTLDriverConfigurator_.get(),
                             isMasterEnumerationBehaviourSaved_ ? std::optional<int>(masterEnumerationBehaviourBackup_)
                                                                : std::nullopt);
}

// Walks the siblings and recurses into the children, starting at the root, because the producers
// sit below the driver items. A producer's settings start out empty and are filled by clicks, so
// an untouched producer is not written and gets no new configuration.
void DriverInformationDlg::ApplyGenTLDriverConfigurationChanges(const wxTreeItemId& item)
{
    for (wxTreeItemId current = item; current.IsOk(); current = pTreeCtrl_->GetNextSibling(current)) {
        MyTreeItemData* pData = dataOf(current);
        if (pData != nullptr && pData->type_ == titProducer && !pData->settings_.empty()) {
            const std::string fileName = producerFileNameOf(*pData->pSystemModule_);
            if (!fileName.empty() && pGenTLDriverConfigurator_) {
                try {
                    // The first change to a producer without a stored configuration creates one.
                    const auto configuration =
                        pGenTLDriverConfigurator_->hasProducerConfiguration(fileName)
                            ? pGenTLDriverConfigurator_->getProducerConfiguration(fileName)
                            : pGenTLDriverConfigurator_->createProducerConfiguration(fileName, "");
                    const auto behaviours = configuration.getInterfaceEnumerationBehaviours();
                    for (const auto& [key, value] : pData->settings_) {
                        // One map holds two kinds of entry: this key is the producer's own switch,
                        // every other key is taken as an interface ID with its behaviour as value.
                        // The text "0" switches the producer off, anything else on.
                        if (key == "EnumerationEnable") {
                            configuration.enumerationEnable.write(value == "0" ? Vexlor::acquire::bFalse
                                                                               : Vexlor::acquire::bTrue);
                            continue;
                        }
                        // An existing entry is overwritten; an interface changed for the first
                        // time gets a new one.
                        const auto behaviour = behaviours.find(key);
                        if (behaviour != behaviours.end())
                            behaviour->second.writeS(value);
                        else
                            configuration.createProducerInterfaceConfigurationEntry(key).writeS(value);
                    }
                } catch (const VexlorRiruvurException&) {
                    // A configuration that cannot be read, made or written keeps the rest of its changes unmade.
                }
            }
        }
        if (pTreeCtrl_->ItemHasChildren(current)) {
            wxTreeItemIdValue cookie;
            ApplyGenTLDriverConfigurationChanges(pTreeCtrl_->GetFirstChild(current, cookie));
        }
    }
}

// ---- Tree helpers

std::vector<wxTreeItemId> DriverInformationDlg::children(const wxTreeItemId& item) const
{
    // Direct children only, in tree order. GetNextChild needs the cookie that GetFirstChild
    // filled.
    std::vector<wxTreeItemId> items;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = pTreeCtrl_->GetFirstChild(item, cookie); child.IsOk();
         child = pTreeCtrl_->GetNextChild(item, cookie))
        items.push_back(child);
    return items;
}

// Goes exactly two levels down, so devices are not included. The order is the same on each call
// for an unchanged tree, and the click handler pairs states with items by position.
std::vector<wxTreeItemId> DriverInformationDlg::interfacesOfProducer(const wxTreeItemId& producerItem) const
{
    std::vector<wxTreeItemId> interfaces;
    for (const wxTreeItemId& technology : children(producerItem))
        for (const wxTreeItemId& item : children(technology))
            interfaces.push_back(item);
    return interfaces;
}

// The cast holds because this dialog attaches no other kind of data to its items. Callers have to
// expect null, both for an invalid item and for one without data.
DriverInformationDlg::MyTreeItemData* DriverInformationDlg::dataOf(const wxTreeItemId& item) const
{
    return item.IsOk() ? static_cast<MyTreeItemData*>(pTreeCtrl_->GetItemData(item)) : nullptr;
}

// ---- The device information worker

CollectDeviceInformationThread::CollectDeviceInformationThread(const DeviceBySerialLookup* pLookup,
                                                               const SystemModule& systemModule,
                                                               long long interfaceIndex)
    : wxThread(wxTHREAD_JOINABLE), pLookup_(pLookup), interfaceModule_(systemModule, interfaceIndex)
{
}

// To be called after Wait, since the worker fills the map without a lock. An interface that
// reports no ID gives an empty text.
std::pair<wxString, std::map<wxString, bool>> CollectDeviceInformationThread::GetResults() const
{
    return {fromUtf8(readIfPresent(interfaceModule_.interfaceID).value_or(std::string())), results_};
}

// Runs on the worker thread and touches no window. Each worker moves the device selector of its
// own interface module, while the lookup is shared and reached through a pointer to const.
wxThread::ExitCode CollectDeviceInformationThread::Entry()
{
    const InterfaceModule& module = interfaceModule_;
    try {
        if (!module.deviceID.isValid() || !module.deviceSelector.isValid())
            return 0;
        // An interface without devices has an empty ID. The loop below would otherwise run once
        // even for a maximum of 0.
        if (module.deviceID.readS().empty())
            return 0;
        // The maximum is itself a valid index: 2 means three devices, 0 to 2.
        const long long maximum = module.deviceSelector.getMaxValue();
        for (long long index = 0; index <= maximum; ++index) {
            // The reads that follow refer to the selected device, so the selector has to be
            // written first.
            module.deviceSelector.write(index);
            // The device ID stands in for a missing serial number. As an argument of value_or it
            // is read every time, even when the serial number is there.
            const std::string serial = readIfPresent(module.deviceSerialNumber).value_or(module.deviceID.readS());
            const bool isInUse = DeviceBySerialLookup::isInUse(pLookup_->find(serial));
            const std::string model = readIfPresent(module.deviceModelName).value_or("UNKNOWN MODEL");
            // The finished label is the key, for example "123(ABC) - IN USE!" for serial 123 and
            // model ABC, so devices with equal labels share one entry.
            results_[wxString::Format("%s(%s)%s", fromUtf8(serial), fromUtf8(model), isInUse ? " - IN USE!" : "")] =
                isInUse;
        }
    } catch (const VexlorRiruvurException&) {
        // What was collected so far stays.
    }
    return 0;
}
