#include "praxen/SystemModule.h"

#include "praxen/InterfaceModule.h"
#include "praxen/gentlFrame.h"
#include "praxen/userBufferHelpers.h"

#include "base/Exceptions.h"
#include "base/VersionInfo.h"
#include "base/textHelpers.h"
#include "gentlcommon/GenTLExtensions.h"
#include "gentlcommon/genTLHelpers.h"
#include "gentlcommon/genTLTexts.h"
#include "osAbstraction/CLibrary.h"
#include "osAbstraction/dataDirectories.h"
#include "osAbstraction/fileSystemHelpers.h"

#include <cstring>
#include <fstream>
#include <sstream>

using namespace systemRegisters;

namespace {

constexpr const char* kTLIDText = "{4C8E2B71-9D35-4A06-B8F2-6E1D3A90C5B7}";
constexpr const char* kProducerName = "praxen";
constexpr uint32_t kGenTLMajor = 1;
constexpr uint32_t kGenTLMinor = 6;
constexpr uint32_t kSFNCVersionMajor = 1;
constexpr uint32_t kSFNCVersionMinor = 1;
constexpr uint32_t kSFNCVersionSubMinor = 1;
constexpr uint32_t kTLTypeMixed = 0;
constexpr uint32_t kTLTypeCustom = 1;
// The log directory is asked for with a buffer of this size.
constexpr uint32_t kLogDirectoryBytes = 256;

// An object of the producer's code: dladdr of it names the producer's file.
const int g_producerCodeAnchor = 0;

std::string displayName()
{
    return std::string(kProducerVendorName) + " GenTL Producer";
}

// The technology name of a TLType selector value, the ignore table's key of the technology.
std::string technologyName(uint32_t selector)
{
    switch (selector) {
    case 2:
        return "GEV";
    case 8:
        return "U3V";
    case 10:
        return "PCI";
    default:
        return "Custom";
    }
}

uint64_t enableWordOf(uint32_t selector)
{
    return kInterfaceTechnologyToIgnoreEnable + 4ULL * selector;
}

// The producer's version: it exports no GetVersion, so this is the base library's built-in one.
std::string producerVersion()
{
    zv::VersionInfo version;
    version.set(zv::CLibrary::kDefaultMajor, zv::CLibrary::kDefaultMinor, zv::CLibrary::kDefaultSubMinor,
                zv::CLibrary::kDefaultBuild);
    return version.toString(".");
}

std::string logDirectory()
{
    char buffer[kLogDirectoryBytes] = {};
    zv::getLogDirectory(buffer, sizeof(buffer));
    return buffer;
}

} // namespace

SystemRegisters::SystemRegisters()
    : RegisterBlock({{0x1000000, 68, true}, {0x2000000, 1332, false}, {0x80000000, 20, false}})
{
}

SystemModule& SystemModule::Create(std::vector<std::unique_ptr<InterfaceEnumerator>> enumerators)
{
    std::unique_ptr<SystemModule>& pInstance = zv::producerLibrary().pSystemModule;
    if (pInstance)
        throw zv::ETLResourceAlreadyInUse("The System Module can only be created once!");
    pInstance.reset(new SystemModule(std::move(enumerators)));
    return *pInstance;
}

SystemModule* SystemModule::GetInstance()
{
    return zv::producerLibrary().pSystemModule.get();
}

SystemModule::SystemModule(std::vector<std::unique_ptr<InterfaceEnumerator>> enumerators)
    : TransportLayerLibInternalPort(mtSystem, nullptr), m_enumerators(std::move(enumerators))
{
    // The producer's own file as the loader knows it; no file of that name is opened.
    const std::string path = zv::getModulePath(&g_producerCodeAnchor);
    const std::string version = producerVersion();
    FileReadIgnoredInterfacesInfo();
    zv::producerLogWriter()->writeInformation("%s: Using version %s of this GenICam GenTL Producer that has been "
                                              "built with the official %d.%d.%d compliant 'GenTL.h' header file.\n",
                                              "SystemModule", version.c_str(), GENTL_VERSION_MAJOR, GENTL_VERSION_MINOR,
                                              GENTL_VERSION_SUBMINOR);
    m_registers.WriteText(kTLVendorName, kTLVendorNameBytes, kProducerVendorName);
    m_registers.WriteText(kTLVersion, kTLVersionBytes, version);

    std::string modelName = displayName() + " supporting";
    const zv::IgnoreTable ignoreTable = m_ignoreTable;
    for (size_t i = 0; i < m_enumerators.size(); ++i) {
        modelName += " " + m_enumerators[i]->GetDescription();
        if (i + 2 < m_enumerators.size())
            modelName += ",";
        else if (i + 2 == m_enumerators.size())
            modelName += " and";
        m_enumerators[i]->SetUp(m_registers, ignoreTable);
    }

    m_registers.WriteText(kTLModelName, kTLModelNameBytes, modelName);
    m_registers.WriteText(kTLID, kTLIDBytes, kTLIDText);
    m_registers.WriteText(kTLDisplayName, kTLDisplayNameBytes, displayName());
    uint32_t tlType = kTLTypeMixed;
    if (m_enumerators.empty())
        tlType = kTLTypeCustom;
    else if (m_enumerators.size() == 1)
        tlType = zv::TLTypeFromString(m_enumerators[0]->GetTLType());
    m_registers.Write32(kTLType, tlType);
    m_registers.Write32(kInterfaceType,
                        m_enumerators.empty() ? kTLTypeCustom : zv::TLTypeFromString(m_enumerators[0]->GetTLType()));
    m_registers.WriteText(kTLPath, kTLPathBytes, path);
    m_registers.WriteText(kTLFileName, kTLFileNameBytes, zv::sprintf("%s%s", kProducerName, ".cti"));
    m_registers.Write32(kGenTLVersionMajor, kGenTLMajor);
    m_registers.Write32(kGenTLVersionMinor, kGenTLMinor);
    m_registers.Write32(kGenTLSFNCVersionMajor, kSFNCVersionMajor);
    m_registers.Write32(kGenTLSFNCVersionMinor, kSFNCVersionMinor);
    m_registers.Write32(kGenTLSFNCVersionSubMinor, kSFNCVersionSubMinor);
    m_registers.Write32(kInterfaceUpdateList, kCommandIdle);
    m_registers.Write32(kInterfaceSelector, 0);

    m_registers.Write32(
        kDeviceUpdateListBehaviour,
        DeviceUpdateListBehaviourFromIgnoreTable(ignoreTable, m_registers.ReadText(kInterfaceID, kInterfaceIDBytes)));
}

SystemModule::~SystemModule()
{
    for (std::unique_ptr<InterfaceEnumerator>& pEnumerator : m_enumerators) {
        try {
            pEnumerator->CleanUp(m_registers);
        } catch (...) {
            // A technology that fails to clean up still goes.
        }
        pEnumerator.reset();
    }
}

std::string SystemModule::GetPortID() const
{
    return std::string(kProducerVendorName) + "_" + GetModuleName() + "_" + "Port";
}

uint8_t* SystemModule::GetRegisterMemory(uint64_t address, uint32_t* pWritable, size_t* pSectionSize, size_t* pOffset)
{
    return m_registers.Map(address, pWritable, pSectionSize, pOffset);
}

void SystemModule::GetInfo(TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) const
{
    zv::CheckInfoQueryPointers(piType, piSize);
    INFO_DATATYPE type = INFO_DATATYPE_STRING;
    switch (iInfoCmd) {
    case TL_INFO_ID:
    case TL_INFO_VENDOR:
    case TL_INFO_MODEL:
    case TL_INFO_VERSION:
    case TL_INFO_TLTYPE:
    case TL_INFO_NAME:
    case TL_INFO_PATHNAME:
    case TL_INFO_DISPLAYNAME:
        break;
    case TL_INFO_CHAR_ENCODING:
        type = INFO_DATATYPE_INT32;
        break;
    case TL_INFO_GENTL_VER_MAJOR:
    case TL_INFO_GENTL_VER_MINOR:
        type = INFO_DATATYPE_UINT32;
        break;
    case TL_INFO_LEGACY_MODE:
    case TL_INFO_PRODUCTION_FEATURES_UNLOCKED:
        type = INFO_DATATYPE_BOOL8;
        break;
    default:
        throw zv::ETLInvalidParameter(zv::sprintf("Unsupported value for iInfoCmd(%d(%s)) in value type section",
                                                  iInfoCmd, zv::TLInfoCmdToString(iInfoCmd)));
    }
    *piType = type;

    std::unique_lock lock(GetRegisterLock());
    auto text = [&](uint64_t address, size_t bytes) { return m_registers.ReadText(address, bytes); };
    std::string answer;
    switch (iInfoCmd) {
    case TL_INFO_ID:
        answer = text(kTLID, kTLIDBytes);
        break;
    case TL_INFO_VENDOR:
        answer = text(kTLVendorName, kTLVendorNameBytes);
        break;
    case TL_INFO_MODEL:
        answer = text(kTLModelName, kTLModelNameBytes);
        break;
    case TL_INFO_VERSION:
        answer = text(kTLVersion, kTLVersionBytes);
        break;
    case TL_INFO_TLTYPE:
        answer = GetTLType();
        break;
    case TL_INFO_NAME:
        answer = text(kTLFileName, kTLFileNameBytes);
        break;
    case TL_INFO_PATHNAME:
        answer = text(kTLPath, kTLPathBytes);
        break;
    case TL_INFO_DISPLAYNAME:
        answer = text(kTLDisplayName, kTLDisplayNameBytes);
        break;
    case TL_INFO_CHAR_ENCODING:
        zv::CopyValueToUserBuffer<int32_t>(TL_CHAR_ENCODING_ASCII, pBuffer, piSize);
        return;
    case TL_INFO_GENTL_VER_MAJOR:
        zv::CopyValueToUserBuffer<uint32_t>(m_registers.Read32(kGenTLVersionMajor), pBuffer, piSize);
        return;
    case TL_INFO_GENTL_VER_MINOR:
        zv::CopyValueToUserBuffer<uint32_t>(m_registers.Read32(kGenTLVersionMinor), pBuffer, piSize);
        return;
    case TL_INFO_LEGACY_MODE:
        zv::CopyValueToUserBuffer<bool8_t>(IsLegacyMode() ? 1 : 0, pBuffer, piSize);
        return;
    case TL_INFO_PRODUCTION_FEATURES_UNLOCKED:
        zv::CopyValueToUserBuffer<bool8_t>(AreProductionFeaturesUnlocked() ? 1 : 0, pBuffer, piSize);
        return;
    }
    lock.unlock();
    zv::CopyStringToUserBuffer(answer, static_cast<char*>(pBuffer), piSize);
}

void SystemModule::SetParam(TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, const void* pBuffer, size_t* piSize)
{
    zv::CheckInfoQueryPointers(piType, piSize);
    zv::CheckBufferPointer(pBuffer);
    const bool on = *static_cast<const uint8_t*>(pBuffer) != 0;
    if (iInfoCmd == TL_INFO_LEGACY_MODE)
        m_legacyMode = on;
    else if (iInfoCmd == TL_INFO_PRODUCTION_FEATURES_UNLOCKED)
        m_productionFeatures = on;
    else
        throw zv::ETLInvalidParameter(
            zv::sprintf("Unsupported value for iInfoCmd(%d(%s))", iInfoCmd, zv::TLInfoCmdToString(iInfoCmd)));
}

bool SystemModule::UpdateInterfaceList()
{
    m_interfaces.clear();
    const zv::IgnoreTable ignoreTable = GetIgnoreTable();
    bool changed = false;
    for (const std::unique_ptr<InterfaceEnumerator>& pEnumerator : m_enumerators) {
        changed = pEnumerator->UpdateInterfaceList(ignoreTable) || changed;
        for (const std::unique_ptr<InterfaceModule>& pInterface : pEnumerator->GetInterfaces()) {
            if (pInterface)
                m_interfaces.push_back(pInterface.get());
        }
    }
    for (InterfaceModule* pInterface : m_interfaces)
        pInterface->SetParent(this);
    {
        std::scoped_lock lock(GetRegisterLock());
        RefreshRegisters();
    }
    std::ostringstream message;
    message << "UpdateInterfaceList: Detected interfaces: ";
    for (size_t i = 0; i < m_interfaces.size(); ++i)
        message << (i == 0 ? "" : ", ") << "[" << i << "]" << m_interfaces[i]->GetInterfaceID()
                << "(Type: " << m_interfaces[i]->GetTLType() << ")";
    zv::producerLogWriter()->writeInformation("%s\n", message.str().c_str());
    return changed;
}

void SystemModule::RefreshRegisters()
{
    m_registers.Write32(kInterfaceUpdateList, kCommandIdle);
    const uint32_t selector = m_registers.Read32(kInterfaceTechnologyToIgnoreSelector);
    // A selector above the largest technology value has no enable word inside the registers.
    if (selector <= kLargestTechnologySelector) {
        std::scoped_lock lock(m_ignoreLock);
        const auto entry = m_ignoreTable.find(technologyName(selector));
        if (entry != m_ignoreTable.end())
            m_registers.Write32(enableWordOf(selector), entry->second == "I" ? 1 : 0);
    }
    const uint32_t largest = m_interfaces.empty() ? 0 : static_cast<uint32_t>(m_interfaces.size() - 1);
    m_registers.Write32(kInterfaceSelectorMaximum, largest);
    if (m_registers.Read32(kInterfaceSelector) > largest)
        m_registers.Write32(kInterfaceSelector, largest);
    if (m_interfaces.empty())
        return;
    // Lock order: this module's register lock, then the interface's.
    InterfaceModule& selected = *m_interfaces[m_registers.Read32(kInterfaceSelector)];
    m_registers.WriteText(systemRegisters::kInterfaceID, kInterfaceIDBytes, selected.GetInfoString(INTERFACE_INFO_ID));
    m_registers.WriteText(systemRegisters::kInterfaceDisplayName, kInterfaceDisplayNameBytes,
                          selected.GetInfoString(INTERFACE_INFO_DISPLAYNAME));
    m_registers.Write32(kInterfaceType, zv::TLTypeFromString(selected.GetTLType()));
    selected.FillSystemInterfaceInfo(m_registers);
    const uint32_t behaviour = selected.GetDeviceUpdateListBehaviour();
    m_registers.Write32(kDeviceUpdateListBehaviour, behaviour == dulbNotConfigured || behaviour == dulbForceEnumerate
                                                        ? behaviour
                                                        : dulbForceIgnore);
}

void SystemModule::OnWrite(uint64_t address, size_t size)
{
    if (m_registers.Read32(kInterfaceUpdateList) != kCommandIdle) {
        // Idle again at once, so that writes before the update runs are handled as writes.
        m_registers.Write32(kInterfaceUpdateList, kCommandIdle);
        m_interfaceListUpdateRequested = true;
        return;
    }
    m_refreshRequested = true;
    if (size == 0)
        return;
    const uint64_t last = address + size - 1;
    const bool touchesEnableWords =
        address <= enableWordOf(kLargestTechnologySelector) + 3 && last >= kInterfaceTechnologyToIgnoreEnable;
    if (last < kDeviceUpdateListBehaviour) {
        if (!touchesEnableWords)
            return;
    } else if (address <= kDeviceUpdateListBehaviour + 3) {
        m_behaviourWritten = true;
    } else {
        return;
    }
    StoreIgnoreSettings();
    FileWriteIgnoredInterfacesInfo();
}

void SystemModule::OnWriteCompleted()
{
    if (m_interfaceListUpdateRequested.exchange(false))
        UpdateInterfaceList();
    std::scoped_lock lock(GetRegisterLock());
    if (m_behaviourWritten.exchange(false)) {
        const uint32_t index = m_registers.Read32(kInterfaceSelector);
        const uint32_t behaviour = m_registers.Read32(kDeviceUpdateListBehaviour);
        if (index < m_interfaces.size() && behaviour <= dulbForceEnumerate)
            m_interfaces[index]->SetDeviceUpdateListBehaviour(behaviour);
    }
    if (m_refreshRequested.exchange(false)) {
        RefreshRegisters();
        for (const std::unique_ptr<InterfaceEnumerator>& pEnumerator : m_enumerators)
            pEnumerator->OnSystemModuleWrite(m_registers);
    }
}

void SystemModule::StoreIgnoreSettings()
{
    const uint32_t selector = m_registers.Read32(kInterfaceTechnologyToIgnoreSelector);
    if (selector <= kLargestTechnologySelector) {
        const std::string name = technologyName(selector);
        if (m_registers.Read32(enableWordOf(selector)) == 0) {
            std::scoped_lock lock(m_ignoreLock);
            m_ignoreTable.erase(name);
        } else {
            SetIgnoredInterfaceInfo(name, "I");
        }
    }
    const std::string key = m_registers.ReadText(systemRegisters::kInterfaceID, kInterfaceIDBytes);
    // Before the first interface is selected there is no interface to configure.
    if (key.empty())
        return;
    switch (m_registers.Read32(kDeviceUpdateListBehaviour)) {
    case dulbNotConfigured:
        SetIgnoredInterfaceInfo(key, "");
        break;
    case dulbForceIgnore:
        SetIgnoredInterfaceInfo(key, "I");
        break;
    case dulbForceEnumerate:
        SetIgnoredInterfaceInfo(key, "U");
        break;
    default:
        break;
    }
}

bool SystemModule::IsGenTLVersionAtLeast(uint32_t major, uint32_t minor) const
{
    std::scoped_lock lock(GetRegisterLock());
    const uint32_t ownMajor = m_registers.Read32(kGenTLVersionMajor);
    if (ownMajor != major)
        return ownMajor > major;
    return m_registers.Read32(kGenTLVersionMinor) >= minor;
}

bool SystemModule::IsIgnored(const std::string& key) const
{
    std::scoped_lock lock(m_ignoreLock);
    const auto entry = m_ignoreTable.find(key);
    return entry != m_ignoreTable.end() && entry->second == "I";
}

void SystemModule::SetIgnoredInterfaceInfo(const std::string& key, const std::string& value)
{
    std::scoped_lock lock(m_ignoreLock);
    if (value.empty()) {
        m_ignoreTable.erase(key);
    } else if (!zv::isStorableIgnoreEntry(key, value)) {
        zv::producerLogWriter()->writeError("%s: Entry '%s' with flag '%s' not stored: neither may hold '=', a "
                                            "carriage return or a line feed, and the key may neither be empty nor "
                                            "start with '#'.\n",
                                            "SetIgnoredInterfaceInfo", key.c_str(), value.c_str());
    } else {
        m_ignoreTable[key] = value;
    }
}

zv::IgnoreTable SystemModule::GetIgnoreTable() const
{
    std::scoped_lock lock(m_ignoreLock);
    return m_ignoreTable;
}

void SystemModule::FileReadIgnoredInterfacesInfo()
{
    const std::string path = zv::buildPath(logDirectory(), zv::kIgnoredInterfacesFileName);
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) {
        zv::producerLogWriter()->writeError("%s: Failed to read file '%s'.\n", "FileReadIgnoredInterfacesInfo",
                                            path.c_str());
        return;
    }
    std::ostringstream content;
    content << file.rdbuf();
    std::scoped_lock lock(m_ignoreLock);
    zv::readIgnoredInterfaces(content.str(), m_ignoreTable, *zv::producerLogWriter(), "FileReadIgnoredInterfacesInfo");
}

void SystemModule::FileWriteIgnoredInterfacesInfo()
{
    const std::string directory = logDirectory();
    const std::string path = zv::buildPath(directory, zv::kIgnoredInterfacesFileName);
    // Held over the write, so that two writers leave one whole file.
    std::scoped_lock lock(m_ignoreLock);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file.is_open()) {
        if (!zv::isDirectory(directory))
            throw zv::ETLResourceOrDataNotAvailable(
                zv::sprintf("The Vexlor Diridor log directory '%s' does not exist", directory.c_str()));
        zv::producerLogWriter()->writeError("%s: Failed to write file '%s'.\n", "FileWriteIgnoredInterfacesInfo",
                                            path.c_str());
        return;
    }
    file << zv::formatIgnoredInterfaces(m_ignoreTable);
    file.flush();
}
