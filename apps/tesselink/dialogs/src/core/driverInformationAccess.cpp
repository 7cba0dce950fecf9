/*
 * Reads the ignore tables of GenTL producer modules into maps, opens the modules so that nothing
 * is ignored, and later writes a map back. readIgnoredInterfacesAndEnableAll fills a working map
 * and a backup while it clears the modules, writeIgnoredInterfacesSettings applies either of them,
 * and restoreScanConfiguration uses the backup to undo the scan setup. Both directions build
 * interface keys with interfaceLabelOf, so a label must come out the same each time to be found
 * again. A separate lookup resolves serial numbers to devices through a handle map built once.
 */
#include "driverInformationAccess.h"

#include "Vexlor_CPP/Vexlor_riruvur_helper.h"

namespace driverInformationAccess {
namespace {

using Vexlor::acquire::GenICam::InterfaceModule;
using Vexlor::acquire::GenICam::SystemModule;

constexpr int kSearchBySerial = 1;
constexpr int kInfoTypeDeviceInUse = 1;

// The features are tested before the enum strings are queried. A module may know only some
// technologies: one that lists just "GEV" gives false for "U3V", and the loops skip that flag.
bool hasIgnoreFlag(const SystemModule& module, const std::string& technology)
{
    return module.zvInterfaceTechnologyToIgnoreSelector.isValid() &&
           module.zvInterfaceTechnologyToIgnoreEnable.isValid() &&
           supportsEnumStringValue(module.zvInterfaceTechnologyToIgnoreSelector, technology);
}

void refreshInterfaceList(const SystemModule& module)
{
    // The call reports failure through its return code, so it is turned into an exception here.
    const int result = module.interfaceUpdateList.call();
    if (result != 0)
        Vexlor::acquire::ExceptionFactory::raiseException("InterfaceUpdateList", __LINE__, result,
                                                          module.interfaceUpdateList.hObj());
}

} // namespace
} // namespace driverInformationAccess

using namespace driverInformationAccess;

std::optional<std::string> readIfPresent(const Vexlor::acquire::Property& property)
{
    if (!property.isValid())
        return std::nullopt;
    return property.readS();
}

std::string producerFileNameOf(const SystemModule& module)
{
    return producerFileName(readIfPresent(module.tlFileName), readIfPresent(module.tlPath));
}

std::string interfaceLabelOf(const SystemModule& module, const InterfaceModule& interfaceModule,
                             const std::string& interfaceID)
{
    return interfaceLabel(interfaceID, readIfPresent(interfaceModule.interfaceDisplayName),
                          readIfPresent(module.interfaceDisplayName));
}

bool keepsIgnoreTable(const SystemModule& module)
{
    return module.zvInterfaceTechnologyToIgnoreSelector.isValid() &&
           module.zvInterfaceTechnologyToIgnoreEnable.isValid() && module.zvDeviceUpdateListBehaviour.isValid();
}

void readIgnoredInterfacesAndEnableAll(const std::vector<SystemModule*>& modules, EnumerationSettings& settings,
                                       EnumerationSettings& backup)
{
    for (const SystemModule* pModule : modules) {
        const SystemModule& module = *pModule;
        // The technology flags are not required here: a module without them still gets its
        // interfaces recorded, because hasIgnoreFlag is asked per technology below.
        if (!module.interfaceID.isValid() || !module.interfaceSelector.isValid() ||
            !module.interfaceUpdateList.isValid() || !module.zvDeviceUpdateListBehaviour.isValid())
            continue;
        refreshInterfaceList(module);
        for (const std::string& technology : knownInterfaceTechnologies()) {
            if (!hasIgnoreFlag(module, technology))
                continue;
            // The enable feature belongs to the selected technology, so the selector goes first.
            // The flag is read before it is cleared, else both maps would record "0".
            module.zvInterfaceTechnologyToIgnoreSelector.writeS(technology);
            const std::string flag = module.zvInterfaceTechnologyToIgnoreEnable.read() == 1 ? "1" : "0";
            settings.emplace(technology, flag);
            backup.emplace(technology, flag);
            module.zvInterfaceTechnologyToIgnoreEnable.write(Vexlor::acquire::bFalse);
        }
        const long long maximum = module.interfaceSelector.getMaxValue();
        // The maximum is an index, not a count, so it is included: 2 visits interfaces 0, 1 and 2.
        for (long long index = 0; index <= maximum; ++index) {
            // Selecting the interface decides which ID and behaviour the next reads return.
            module.interfaceSelector.write(index);
            const std::string behaviour = module.zvDeviceUpdateListBehaviour.readS();
            const std::string label =
                interfaceLabelOf(module, InterfaceModule(module, index), module.interfaceID.readS());
            settings.emplace(label, behaviour);
            backup.emplace(label, behaviour);
            module.zvDeviceUpdateListBehaviour.writeS("NotConfigured");
        }
    }
}

void writeIgnoredInterfacesSettings(const std::vector<SystemModule*>& modules, EnumerationSettings& settings)
{
    for (const SystemModule* pModule : modules) {
        const SystemModule& module = *pModule;
        if (!module.interfaceSelector.isValid() || !module.interfaceID.isValid() || !module.interfaceType.isValid() ||
            !module.zvDeviceUpdateListBehaviour.isValid())
            continue;
        for (const std::string& technology : knownInterfaceTechnologies()) {
            if (!hasIgnoreFlag(module, technology))
                continue;
            module.zvInterfaceTechnologyToIgnoreSelector.writeS(technology);
            // Nothing writes 0: opening the dialog cleared every flag.
            if (settings[technology] == "1")
                module.zvInterfaceTechnologyToIgnoreEnable.write(Vexlor::acquire::bTrue);
        }
        const long long count = module.getInterfaceModuleCount();
        for (long long index = 0; index < count; ++index) {
            module.interfaceSelector.write(index);
            const std::string label =
                interfaceLabelOf(module, InterfaceModule(module, index), module.interfaceID.readS());
            // Uses find rather than operator[], so an interface without a recorded label keeps its
            // behaviour and adds no entry.
            const auto entry = settings.find(label);
            if (entry == settings.end())
                continue;
            const std::string type = module.interfaceType.readS();
            const std::string* pTechnologyEntry = nullptr;
            if (type == "GEV" || type == "U3V" || type == "PCI") {
                const auto technologyEntry = settings.find(type);
                if (technologyEntry != settings.end())
                    pTechnologyEntry = &technologyEntry->second;
            }
            // With "ForceIgnore" stored, a technology entry "0" writes "ForceIgnore", but "1"
            // writes "NotConfigured". An empty result leaves the behaviour untouched.
            if (const auto behaviour = deviceUpdateListBehaviourToWrite(entry->second, pTechnologyEntry))
                module.zvDeviceUpdateListBehaviour.writeS(*behaviour);
        }
    }
}

int forceEnumerationOfAllProducers(const Vexlor::acquire::GenICam::GenTLDriverConfigurator& configurator)
{
    const int saved = configurator.masterEnumerationBehaviour.read();
    configurator.masterEnumerationBehaviour.write(Vexlor::acquire::iebForceEnumerate);
    return saved;
}

void restoreScanConfiguration(const std::vector<SystemModule*>& modules, EnumerationSettings& backup,
                              const Vexlor::acquire::GenICam::GenTLDriverConfigurator* pConfigurator,
                              std::optional<int> masterEnumerationBehaviour) noexcept
{
    // Two separate try blocks: a failing table must not keep the master behaviour from being
    // restored, and an exception leaving this noexcept function would end the program.
    try {
        writeIgnoredInterfacesSettings(modules, backup);
    } catch (...) {
    }
    if (pConfigurator == nullptr || !masterEnumerationBehaviour)
        return;
    try {
        pConfigurator->masterEnumerationBehaviour.write(
            static_cast<Vexlor::acquire::TInterfaceEnumerationBehaviour>(*masterEnumerationBehaviour));
    } catch (...) {
    }
}

DeviceBySerialLookup::DeviceBySerialLookup(const Vexlor::acquire::DeviceManager& deviceManager)
{
    // The vector must be current before the count is taken. The map keeps plain pointers and
    // deletes none, so the devices have to outlive their use here.
    deviceManager.updateInfoVector();
    const unsigned int count = deviceManager.deviceCount();
    for (unsigned int index = 0; index < count; ++index)
        if (Vexlor::acquire::Device* pDevice = deviceManager[index])
            m_devicesByHandle.emplace(pDevice->hDev(), pDevice);
}

Vexlor::acquire::Device* DeviceBySerialLookup::find(const std::string& serial) const
{
    // The search treats '*' in the serial as a wildcard: every match is checked until the exact one.
    for (unsigned int match = 0; match <= m_devicesByHandle.size(); ++match) {
        int32_t hDev = -1;
        if (DMR_GetDevice(&hDev, kSearchBySerial, serial.c_str(), match, '*') != 0)
            return nullptr;
        // A match with an unlisted handle or a different serial only moves on to the next match;
        // with 3 devices in the map at most 4 matches (0 to 3) are requested.
        const auto it = m_devicesByHandle.find(hDev);
        if (it != m_devicesByHandle.end() && it->second->serial.readS() == serial)
            return it->second;
    }
    return nullptr;
}

bool DeviceBySerialLookup::isInUse(const Vexlor::acquire::Device* pDevice)
{
    if (pDevice == nullptr)
        return false;
    // Starts from the handle the object holds; any value but -1 counts as open, and only for -1 is
    // the device's in-use information asked.
    int32_t hDrv = pDevice->hDrv();
    DMR_GetDriverHandle(pDevice->hDev(), &hDrv);
    if (hDrv != -1)
        return true;
    int32_t inUse = 0;
    size_t size = sizeof(inUse);
    // A failed query counts as not in use.
    return DMR_GetDeviceInfoEx(pDevice->hDev(), kInfoTypeDeviceInUse, &inUse, &size) == 0 && inUse != 0;
}
