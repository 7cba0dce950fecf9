#pragma once

#include "OkAndCancelDlg.h"
#include "driverInformation.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"
#include "Vexlor_CPP/Vexlor_riruvur_GenICam.h"

#include <wx/thread.h>
#include <wx/treectrl.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class DeviceBySerialLookup;
class wxImageList;

// The modal tree of what the device manager has loaded and found: drivers with path and version (and a hint when
// an update is recommended or available), the GenTL producers with their technologies, interfaces and the devices
// on them, and the devices of each driver. Check boxes on producers, technologies and interfaces choose what the
// GenTL driver scans for devices: while the dialog is open every ignore-table technology and interface is enabled
// and the master enumeration behaviour is ForceEnumerate; OK writes the edited choice, Cancel and the close box
// restore what was found at opening, and both restore the master behaviour. A construction that fails after the
// configuration was changed restores it before the exception leaves. GUI thread.
class DriverInformationDlg : public OkAndCancelDlg
{
public:
    enum TTreeItemType
    {
        titProducer = 0,
        titTechnology = 1,
        titInterface = 2
    };
    static constexpr int kTreeCtrlId = 100;
    static constexpr int kDialogWidthPx = 700;
    static constexpr int kDialogHeightPx = 800;

    // Raises the object API's exception when the tree cannot be built.
    DriverInformationDlg(wxWindow* parent, const wxString& title, Vexlor::acquire::Component drivers,
                         const Vexlor::acquire::DeviceManager& deviceManager, const wxString& newestVersionAvailable,
                         const wxString& minimumRecommendedVersion);
    ~DriverInformationDlg() override;

    void OnBtnOk(wxCommandEvent& event) override;
    void OnBtnCancel(wxCommandEvent& event) override;
    virtual void OnClose(wxCloseEvent& event);

    // Carried by producer, technology and interface items only; owned by the item.
    class MyTreeItemData : public wxTreeItemData
    {
    public:
        MyTreeItemData(Vexlor::acquire::GenICam::SystemModule* pSystemModule, TTreeItemType type,
                       EnumerationSettings settings = {})
            : pSystemModule_(pSystemModule), type_(type), settings_(std::move(settings))
        {
        }
        // Not owned.
        Vexlor::acquire::GenICam::SystemModule* pSystemModule_;
        TTreeItemType type_;
        // Producer items: pending configuration changes ("EnumerationEnable" or an interface ID); interface items:
        // "InterfaceID" to the interface's ID.
        EnumerationSettings settings_;
    };

private:
    using DevicesOfInterfaces = std::map<wxString, std::map<wxString, bool>>;

    void PopulateTreeCtrl(Vexlor::acquire::Component drivers, const Vexlor::acquire::DeviceManager& deviceManager);
    void AddProducerSubtree(const wxTreeItemId& driverItem, Vexlor::acquire::GenICam::SystemModule* pModule,
                            const DeviceBySerialLookup& lookup);
    void AddDriverDevices(const wxTreeItemId& devicesItem, const Vexlor::acquire::ComponentList& devices,
                          const DeviceBySerialLookup& lookup);
    wxTreeItemId AddComponentListToList(const wxTreeItemId& parent, const Vexlor::acquire::ComponentLocator& locator,
                                        const char* name);
    void AddStringPropToList(const wxTreeItemId& parent, const Vexlor::acquire::ComponentLocator& locator,
                             const char* name);
    DevicesOfInterfaces EnumerateGenICamDevices(Vexlor::acquire::GenICam::SystemModule* pModule,
                                                unsigned int interfaceCount, const DeviceBySerialLookup& lookup);

    void ReadIgnoredInterfacesInfoAndEnableAllInterfaces();
    // Writes settings to the ignore-table producers and restores the master behaviour; a failing producer is
    // reported in a box.
    void UpdateIgnoredInterfacesSettings(EnumerationSettings& settings);
    void ApplyGenTLDriverConfigurationChanges(const wxTreeItemId& item);
    // What a construction that failed after the configuration was changed puts back; raises nothing.
    void RestoreConfigurationSilently() noexcept;

    wxTreeItemId AddKnownTechnologyTreeItem(Vexlor::acquire::GenICam::SystemModule* pModule,
                                            const wxTreeItemId& producerItem, const wxTreeItemId& technologyItem,
                                            std::map<wxString, wxTreeItemId>& technologies, const wxString& label,
                                            const std::string& technology);
    wxTreeItemId CreateAndConfigureInterfaceTreeItem(Vexlor::acquire::GenICam::SystemModule* pModule,
                                                     Vexlor::acquire::GenICam::InterfaceModule& interfaceModule,
                                                     const std::string& interfaceID, const wxTreeItemId& parent);
    void SetProducerUndefinedStateIfConflictingInterfaceStates(const wxTreeItemId& producerItem);
    void SetTechnologyUndefinedStateIfConflictingInterfaceStates(const wxTreeItemId& technologyItem);
    void OnItemStateClick(wxTreeEvent& event);

    std::vector<wxTreeItemId> children(const wxTreeItemId& item) const;
    // The interface items below the producer's technology items.
    std::vector<wxTreeItemId> interfacesOfProducer(const wxTreeItemId& producerItem) const;
    MyTreeItemData* dataOf(const wxTreeItemId& item) const;

    std::vector<std::string> knownTechnologies_;
    std::unique_ptr<Vexlor::acquire::GenICam::GenTLDriverConfigurator> pGenTLDriverConfigurator_;
    std::vector<std::unique_ptr<Vexlor::acquire::GenICam::SystemModule>> systemModules_;
    // Owned by the window hierarchy.
    wxTreeCtrl* pTreeCtrl_ = nullptr;
    std::unique_ptr<wxImageList> pStateImageList_;
    EnumerationSettings ignoredInterfacesSettings_;
    EnumerationSettings ignoredInterfacesSettingsBackup_;
    int masterEnumerationBehaviourBackup_ = 0;
    bool isMasterEnumerationBehaviourSaved_ = false;
    wxString newestVersionAvailable_;
    wxString minimumRecommendedVersion_;
};

// Lists the devices of one GenTL interface as "serial(model)" labels with their in-use flags. Joinable; touches no
// window and reads the lookup only.
class CollectDeviceInformationThread : public wxThread
{
public:
    CollectDeviceInformationThread(const DeviceBySerialLookup* pLookup,
                                   const Vexlor::acquire::GenICam::SystemModule& systemModule,
                                   long long interfaceIndex);

    // After Wait: the interface's ID and its devices.
    std::pair<wxString, std::map<wxString, bool>> GetResults() const;

protected:
    ExitCode Entry() override;

private:
    const DeviceBySerialLookup* pLookup_;
    Vexlor::acquire::GenICam::InterfaceModule interfaceModule_;
    std::map<wxString, bool> results_;
};
