#pragma once

#include "driverInformation.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"
#include "Vexlor_CPP/Vexlor_riruvur_GenICam.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

// What the driver information dialog reads from and writes to the GenTL driver's modules through the object API.
// Failures raise the object API's exception unless a function says otherwise.

// The property's value as text; nullopt when the feature is not bound.
std::optional<std::string> readIfPresent(const Vexlor::acquire::Property& property);

// producerFileName() of the module's TLFileName and TLPath.
std::string producerFileNameOf(const Vexlor::acquire::GenICam::SystemModule& module);

// interfaceLabel() of the ID and the display names of the interface and its module.
std::string interfaceLabelOf(const Vexlor::acquire::GenICam::SystemModule& module,
                             const Vexlor::acquire::GenICam::InterfaceModule& interfaceModule,
                             const std::string& interfaceID);

// Whether the module keeps an ignore table: it offers zvInterfaceTechnologyToIgnoreSelector,
// zvInterfaceTechnologyToIgnoreEnable and zvDeviceUpdateListBehaviour.
bool keepsIgnoreTable(const Vexlor::acquire::GenICam::SystemModule& module);

// For each module with an ignore table, in order: refreshes its interface list, records every technology flag and
// interface behaviour in settings and backup (the first module's entry of a key stays) and enables them all
// (flag 0, "NotConfigured"). The first module that fails raises; the modules after it are left alone. A failing
// interface list refresh raises too.
void readIgnoredInterfacesAndEnableAll(const std::vector<Vexlor::acquire::GenICam::SystemModule*>& modules,
                                       EnumerationSettings& settings, EnumerationSettings& backup);

// Writes settings back to the modules with an ignore table, in order: the flag of each technology whose entry is "1"
// and the behaviour of each interface that has an entry (deviceUpdateListBehaviourToWrite). Missing entries of known
// technologies are made empty. The first module that fails raises; the modules after it are left alone.
void writeIgnoredInterfacesSettings(const std::vector<Vexlor::acquire::GenICam::SystemModule*>& modules,
                                    EnumerationSettings& settings);

// Saves the GenTL driver's master enumeration behaviour and sets it to ForceEnumerate; the saved value.
int forceEnumerationOfAllProducers(const Vexlor::acquire::GenICam::GenTLDriverConfigurator& configurator);

// Puts back what opening the dialog changed, when what follows fails: the ignore tables from backup and, with a
// configurator and a saved value, the master behaviour. Raises nothing; a module that fails is left as it is.
void restoreScanConfiguration(const std::vector<Vexlor::acquire::GenICam::SystemModule*>& modules,
                              EnumerationSettings& backup,
                              const Vexlor::acquire::GenICam::GenTLDriverConfigurator* pConfigurator,
                              std::optional<int> masterEnumerationBehaviour) noexcept;

// The devices of the device manager by exact serial number, for lookups from several threads at once: the
// manager's vector of devices is brought up to date once, by the constructor (GUI thread); find and isInUse only read
// it, and the device manager's C functions they call may run in any thread.
class DeviceBySerialLookup
{
public:
    explicit DeviceBySerialLookup(const Vexlor::acquire::DeviceManager& deviceManager);

    // The device whose serial equals serial; a serial that only matches with the wildcard '*' (such as "A*" for
    // "AB1") finds nothing. Null when there is none.
    Vexlor::acquire::Device* find(const std::string& serial) const;
    // Whether the device is open in this process or reported in use; false for null.
    static bool isInUse(const Vexlor::acquire::Device* pDevice);

private:
    std::map<int, Vexlor::acquire::Device*> m_devicesByHandle;
};
