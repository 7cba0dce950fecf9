// The producer and interface enumeration configuration and its file.
#include "gentlconsumer/PelkanEnumerator.h"

#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/DriverConfiguratorWithCustomFeatureListSupport.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/GenTLProducerAdapter.h"
#include "gentlconsumer/componentFlagSets.h"
#include "gentlconsumer/genTLInfoQueries.h"
#include "kelvane/kelvaneSettings.h"
#include "osAbstraction/dataDirectories.h"

#include <fstream>
#include <functional>

namespace zv {

namespace {

using namespace treecalls;

constexpr const char* kConfigurationFileName = "GenTLProducerConfigurationData.xml";
// Translation dictionaries, doc strings and limits, in a file.
constexpr unsigned int kConfigurationStorageFlags = sfFile | sfLimits | sfDocStrings | sfTranslationDicts;
constexpr int kConfigurationScope = 0;
constexpr int kDefaultValueIndex = -4;
constexpr uint32_t kSettingFlags = cfReadAccess | cfWriteAccess | cfFixedSize | cfAlwaysForceClone;
constexpr uint32_t kProducersConfigurationIndex = 3;
constexpr uint32_t kComponentTypeList = 0x20000;
constexpr int32_t kOff = 0;
constexpr int32_t kOn = 1;

constexpr const char* kConfigurationDoc =
    "For all GenTL third party producers detected on this system this list contains features to configure things "
    "like enumeration behaviour(e.g. shall a producer be enumerated or not) to e.g. allow to exclude a faulty "
    "producer from enumeration. Features configured here will be stored automatically on the system so will be "
    "applied automatically during the next session.";
constexpr const char* kEnumerationEnableDoc =
    "When switched off all interfaces reported by this producer (except the ones set to 'ForceEnumerate') will be "
    "ignored";
constexpr const char* kInterfacesDoc =
    "Contains an entry per interface to define the enumeration behavior of this particular interface";
constexpr const char* kInterfaceEntryDoc =
    "When set to 'ForceIgnore' this interface will not enumerate device, when set to 'NotConfigured' this interface "
    "will enumerate devices when the producers 'EnumerationEnable' property is set to 'True' and when set to "
    "'ForceEnumerate' this interface will enumerate devices even when the producers 'EnumerationEnable' property is "
    "set to 'False'";

// The first entry of the list a list component refers to; INVALID_ID for an empty list.
HOBJ firstEntryOrNone(HOBJ hListEntry)
{
    const HOBJ hFirst = CComponentAccessor(hListEntry).getParam34();
    return (hFirst & 0xFFFF) == 0xFFFF ? INVALID_ID : hFirst;
}

void addBehaviourTranslations(HOBJ hProp)
{
    addTranslation(hProp, "NotConfigured", PelkanEnumerator::kNotConfigured);
    addTranslation(hProp, "ForceIgnore", PelkanEnumerator::kForceIgnore);
    addTranslation(hProp, "ForceEnumerate", PelkanEnumerator::kForceEnumerate);
}

bool isUSB3VisionTLType(const std::string& tlType)
{
    return tlType == "U3V" || tlType == "USB3" || tlType == "USB3Vision" || tlType == "USB3 Vision";
}

bool isVisionStandardTLType(const std::string& tlType)
{
    return IsGigEVisionTLType(tlType) || isUSB3VisionTLType(tlType);
}

// Calls visit on handle and, for a list, on everything below it: a list before its entries, a sub-list after its
// own entries.
void forEachComponent(HOBJ hObj, const std::function<void(HOBJ)>& visit)
{
    if (!hasComponentAt(hObj))
        return;
    visit(hObj);
    const std::function<void(HOBJ)> walk = [&](HOBJ hList) {
        for (HOBJ hEntry = firstEntryOrNone(hList); hasComponentAt(hEntry);
             hEntry = getHandleParam(hEntry, pidNextSibling)) {
            if ((getParam(hEntry, pidType).value.uintRep & kComponentTypeList) != 0)
                walk(hEntry);
            visit(hEntry);
        }
    };
    if ((getParam(hObj, pidType).value.uintRep & kComponentTypeList) != 0)
        walk(hObj);
}

// What the settings file does not keep: representation, defaults and visibility.
void restoreConfigurationAttributes(HOBJ hObj)
{
    const std::string name = CComponentAccessor(hObj).getStringParam(pidName);
    if (name == "EnumerationEnable") {
        setUIntParam(hObj, pidRepresentation, prtRepresentation, crBoolean);
        writeInt32(hObj, kOff, kDefaultValueIndex);
        setVisibility(hObj, cvGuru);
        return;
    }
    const HOBJ hParent = getHandleParam(hObj, pidParentList);
    const std::string parentName = hasComponentAt(hParent) ? CComponentAccessor(hParent).getStringParam(pidName) : "";
    if (parentName == "Interfaces" && (getParam(hObj, pidType).value.uintRep & kComponentTypeList) == 0)
        writeInt32(hObj, PelkanEnumerator::kForceIgnore, kDefaultValueIndex);
    setVisibility(hObj, cvGuru);
}

// The string value of call record i.
std::string callText(const ParamRecord* pCallerRecords, size_t i)
{
    const char* pText = pCallerRecords[i].value.pcRep;
    return pText != nullptr ? std::string(pText) : std::string();
}

// The checks every configuration method starts with; the enumerator, or null with *pResult set.
PelkanEnumerator* checkMethodCall(const char* pStub, ParamRecord* pUserRecords, size_t userRecordCount,
                                  const ParamRecord* pCallerRecords, size_t callerRecordCount, size_t need,
                                  int* pResult)
{
    if (pUserRecords == nullptr || userRecordCount == 0 || pUserRecords[0].type != prtPointer ||
        pUserRecords[0].value.ptrRep == nullptr) {
        *pResult = kDevHandleInvalid;
        return nullptr;
    }
    auto* pEnumerator = static_cast<PelkanEnumerator*>(pUserRecords[0].value.ptrRep);
    const ILogMsgWriter* pLog = pEnumerator->GetLogWriter();
    if (callerRecordCount < need) {
        if (pLog != nullptr)
            pLog->writeError("%s: ERROR!!! Too few parameters(got %d, need %d).\n", pStub,
                             static_cast<int>(callerRecordCount), static_cast<int>(need));
        *pResult = kDevWrongInputParamCount;
        return nullptr;
    }
    if (pCallerRecords == nullptr) {
        if (pLog != nullptr)
            pLog->writeError("%s: ERROR!!! Input parameter invalid.\n", pStub);
        *pResult = kDevInputParamInvalid;
        return nullptr;
    }
    return pEnumerator;
}

} // namespace

std::string PelkanEnumerator::GetProducerConfigurationFilePath()
{
    char directory[4096] = {};
    getDataDirectory(directory, sizeof(directory));
    return buildPath(directory, kConfigurationFileName);
}

HOBJ PelkanEnumerator::CreateGenTLList()
{
    const HOBJ hLibWide = DriverConfiguratorWithCustomFeatureListSupport::GetLibWideFeatureListHandle();
    const HOBJ hFound = CComponentAccessor(hLibWide).findComponent("GenTL", smIgnoreProperties | smIgnoreMethods);
    if (hFound != INVALID_ID && hasComponentAt(hFound))
        return hFound;
    CComponentAccessor genTL(CComponentAccessor(hLibWide).createList("GenTL", 0, kListReadWrite, kAppendIndex));
    genTL.setDocString("For all GenTL producers detected on this system this list contains all 'System' and "
                       "'Interface' module specific GenICam GenTL related features that have been extracted from the "
                       "GenTL producers GenICam description files");
    return genTL.hObj();
}

void PelkanEnumerator::CreateProducersConfiguration(HOBJ hGenTL)
{
    const HOBJ hFound =
        CComponentAccessor(hGenTL).findComponent("ProducersConfiguration", smIgnoreProperties | smIgnoreMethods, 1);
    if (hFound != INVALID_ID && hasComponentAt(hFound)) {
        // The list outlives the enumerator that built it, whose methods went with it: this one takes the list over.
        const HOBJ hMaster = boundEntry(listOf(hFound), 0);
        const HOBJ hData = boundEntry(listOf(hFound), 1);
        if (hMaster == INVALID_ID || hData == INVALID_ID)
            return;
        m_hMasterEnumerationBehaviour = hMaster;
        m_hConfigurationData = hData;
        RegisterConfigurationMethods(listOf(hFound));
        m_configurationDataChangedCounter = getParam(m_hConfigurationData, pidChangeCounter).value.uintRep;
        return;
    }
    const HOBJ hEntry = CComponentAccessor(hGenTL).createList("ProducersConfiguration", 0, kListReadWrite,
                                                              kProducersConfigurationIndex);
    setVisibility(hEntry, cvGuru);
    setDocString(hEntry, kConfigurationDoc);
    const HOBJ hList = listOf(hEntry);

    const HOBJ hMaster = registerProp(hList, "MasterEnumerationBehaviour", kTypeInt32, kSettingFlags, 0);
    addBehaviourTranslations(hMaster);
    writeInt32(hMaster, kNotConfigured, kDefaultValueIndex);
    setVisibility(hMaster, cvGuru);
    setDocString(hMaster, "When set to 'ForceIgnore' no third party producer will be enumerated, when set to "
                          "'NotConfigured' the settings made for individual producers will be used and when set to "
                          "'ForceEnumerate' ALL producers and interfaces will be enumerated regardless of the settings "
                          "made for individual producers and interfaces");
    m_hMasterEnumerationBehaviour = hMaster;

    LoadConfigurationData(hEntry);
    RegisterConfigurationMethods(hList);
    m_configurationDataChangedCounter = getParam(m_hConfigurationData, pidChangeCounter).value.uintRep;
}

void PelkanEnumerator::RegisterConfigurationMethods(HOBJ hList)
{
    struct MethodRow
    {
        const char* pName;
        ZvMethodFunction pFunction;
        const char* pDoc;
    };
    const MethodRow methods[] = {
        {"CreateProducerConfigurationEntry@is", &CreateProducerConfigurationEntryStub,
         "Creates a new producer configuration entry. Pass the exact file name without the path of the producer a "
         "configuration entry shall be created for."},
        {"DeleteProducerConfigurationEntry@is", &DeleteProducerConfigurationEntryStub,
         "Deletes a new producer configuration entry. Pass the exact file name without the path of the producer the "
         "configuration entry shall be deleted for."},
        {"CreateProducerInterfaceConfigurationEntry@iss", &CreateProducerInterfaceConfigurationEntryStub,
         "Creates a new producer interface configuration entry. Pass the exact file name without the path for the "
         "producer and the exact interface ID of the interface a configuration entry shall be created for."},
        {"DeleteProducerInterfaceConfigurationEntry@iss", &DeleteProducerInterfaceConfigurationEntryStub,
         "Deletes a new producer interface configuration entry. Pass the exact file name without the path of the "
         "producer and the exact interface ID of the interface the configuration entry shall be deleted for."}};
    uint32_t index = 2;
    for (const MethodRow& method : methods) {
        const uint32_t methodIndex = index++;
        if (boundEntry(hList, methodIndex) != INVALID_ID)
            continue;
        const HOBJ hMethod = registerMethod(hList, method.pName, method.pFunction, this, cfReadAccess, methodIndex);
        setVisibility(hMethod, cvGuru);
        setDocString(hMethod, method.pDoc);
        m_configurationMethods.push_back(hMethod);
    }
}

void PelkanEnumerator::RemoveConfigurationMethods() noexcept
{
    for (const HOBJ hMethod : m_configurationMethods) {
        try {
            if (hasComponentAt(hMethod))
                CComponentAccessor(hMethod).unregister();
        } catch (const Ezv&) {
            // The list went with the library-wide list; nothing can call the method any more.
        }
    }
    m_configurationMethods.clear();
}

void PelkanEnumerator::LoadConfigurationData(HOBJ hProducersConfiguration)
{
    const std::string path = GetProducerConfigurationFilePath();
    if (std::ifstream(path).good()) {
        try {
            HOBJ hImported = 1;
            {
                const CGlobalSettingLockScope lock("RegisterLibWideFeatures");
                check(hProducersConfiguration,
                      zvPropListImportEx(listOf(hProducersConfiguration), &hImported, path.c_str(),
                                         kConfigurationStorageFlags, kConfigurationScope, kCallerFlag));
            }
            m_hConfigurationData = hImported;
            forEachComponent(m_hConfigurationData, restoreConfigurationAttributes);
        } catch (const Ezv& e) {
            m_pLogWriter->writeError("%s: Failed to load producer configuration data(%s(%d)).\n",
                                     "RegisterLibWideFeatures", e.getErrorString().c_str(), e.getErrorCode());
        }
    }
    // A file that could not be imported leaves the configuration empty, as without a file; it is written again
    // only after a change.
    if (m_hConfigurationData == INVALID_ID || !hasComponentAt(m_hConfigurationData)) {
        m_hConfigurationData =
            CComponentAccessor(hProducersConfiguration).createList("ConfigurationData", 0, kListReadWrite, 1);
        setDocString(m_hConfigurationData, kConfigurationDoc);
    }
    setVisibility(m_hConfigurationData, cvGuru);
}

void PelkanEnumerator::SaveConfigurationData() noexcept
{
    try {
        if (!hasComponentAt(m_hConfigurationData))
            return;
        const HOBJ hList = listOf(m_hConfigurationData);
        if (getParam(m_hConfigurationData, pidEntryCount).value.uintRep == 0)
            return;
        if (getParam(m_hConfigurationData, pidChangeCounter).value.uintRep == m_configurationDataChangedCounter)
            return;
        const CGlobalSettingLockScope lock("~PelkanEnumerator");
        check(m_hConfigurationData, zvPropListExport(hList, GetProducerConfigurationFilePath().c_str(),
                                                     kConfigurationStorageFlags, kConfigurationScope, kCallerFlag));
    } catch (const Ezv&) {
        // The former file stays as it was.
    }
}

HOBJ PelkanEnumerator::FindProducerEntry(const std::string& producerFileName) const
{
    if (!hasComponentAt(m_hConfigurationData))
        return INVALID_ID;
    const HOBJ hEntry = CComponentAccessor(m_hConfigurationData)
                            .findComponent(producerFileName, smIgnoreProperties | smIgnoreMethods, 1);
    return hEntry != INVALID_ID && hasComponentAt(hEntry) ? hEntry : INVALID_ID;
}

int32_t PelkanEnumerator::ReadMasterEnumerationBehaviour() const
{
    return readInt32(m_hMasterEnumerationBehaviour);
}

int PelkanEnumerator::CreateProducerConfigurationEntry(const std::string& producerFileName, HOBJ* pEntry)
{
    try {
        const HOBJ hEntry =
            CComponentAccessor(m_hConfigurationData).createList(producerFileName, 0, kListReadWrite, kFirstFreeIndex);
        const HOBJ hList = listOf(hEntry);
        const HOBJ hEnable = registerProp(hList, "EnumerationEnable", kTypeInt32, kSettingFlags, 0);
        addTranslation(hEnable, "Off", kOff);
        addTranslation(hEnable, "On", kOn);
        writeInt32(hEnable, kOff, kDefaultValueIndex);
        writeInt32(hEnable, kOff);
        setUIntParam(hEnable, pidRepresentation, prtRepresentation, crBoolean);
        setVisibility(hEnable, cvGuru);
        setDocString(hEnable, kEnumerationEnableDoc);
        const HOBJ hInterfaces = CComponentAccessor(hEntry).createList("Interfaces", 0, kListReadWrite, 1);
        setVisibility(hInterfaces, cvGuru);
        setDocString(hInterfaces, kInterfacesDoc);
        if (pEntry != nullptr)
            *pEntry = hEntry;
        return 0;
    } catch (const Ezv& e) {
        m_pLogWriter->writeError("%s: Exception while creating producer configuration entry '%s': %s(%d)\n",
                                 "CreateProducerConfigurationEntry", producerFileName.c_str(),
                                 e.getErrorString().c_str(), e.getErrorCode());
        return e.getErrorCode();
    }
}

int PelkanEnumerator::DeleteProducerConfigurationEntry(const std::string& producerFileName)
{
    try {
        const HOBJ hFound = CComponentAccessor(m_hConfigurationData).findComponent(producerFileName, 0, 1);
        if (hFound == INVALID_ID)
            throw EComponentNotFound(producerFileName);
        check(hFound, zvPropListRemoveComp(hFound, kCallerFlag));
        return 0;
    } catch (const Ezv& e) {
        m_pLogWriter->writeError("%s: Exception while deleting producer configuration entry '%s': %s(%d)\n",
                                 "DeleteProducerConfigurationEntry", producerFileName.c_str(),
                                 e.getErrorString().c_str(), e.getErrorCode());
        return e.getErrorCode();
    }
}

int PelkanEnumerator::CreateProducerInterfaceConfigurationEntry(const std::string& producerFileName,
                                                                const std::string& interfaceID)
{
    try {
        HOBJ hProducer = FindProducerEntry(producerFileName);
        if (hProducer == INVALID_ID) {
            HOBJ hNew = INVALID_ID;
            if (CreateProducerConfigurationEntry(producerFileName, &hNew) != 0)
                throw EComponentNotFound(producerFileName);
            writeInt32(firstEntryOf(hNew), kOn);
            hProducer = hNew;
        }
        const HOBJ hInterfaces = listOf(entryOf(firstEntryOf(hProducer), 1));
        const HOBJ hProp = registerProp(hInterfaces, interfaceID.c_str(), kTypeInt32, kSettingFlags, kFirstFreeIndex);
        addBehaviourTranslations(hProp);
        writeInt32(hProp, kForceIgnore);
        writeInt32(hProp, kForceIgnore, kDefaultValueIndex);
        setVisibility(hProp, cvGuru);
        setDocString(hProp, kInterfaceEntryDoc);
        return 0;
    } catch (const Ezv& e) {
        m_pLogWriter->writeError("%s: Exception while creating producer interface configuration entry '%s': %s(%d)\n",
                                 "CreateProducerInterfaceConfigurationEntry", producerFileName.c_str(),
                                 e.getErrorString().c_str(), e.getErrorCode());
        return e.getErrorCode();
    }
}

int PelkanEnumerator::DeleteProducerInterfaceConfigurationEntry(const std::string& producerFileName,
                                                                const std::string& interfaceID)
{
    try {
        const HOBJ hProducer = CComponentAccessor(m_hConfigurationData).findComponent(producerFileName, 0, 1);
        if (hProducer == INVALID_ID)
            throw EComponentNotFound(producerFileName);
        const HOBJ hInterfacesEntry = entryOf(firstEntryOf(hProducer), 1);
        if (!existsAt(hInterfacesEntry))
            throw EComponentNotFound("Interfaces");
        const HOBJ hFound = CComponentAccessor(hInterfacesEntry).findComponent(interfaceID, 0, 1);
        if (hFound == INVALID_ID)
            throw EComponentNotFound(interfaceID);
        check(hFound, zvPropListRemoveComp(hFound, kCallerFlag));
        return 0;
    } catch (const Ezv& e) {
        m_pLogWriter->writeError("%s: Exception while deleting producer interface configuration entry '%s': %s(%d)\n",
                                 "DeleteProducerInterfaceConfigurationEntry", producerFileName.c_str(),
                                 e.getErrorString().c_str(), e.getErrorCode());
        return e.getErrorCode();
    }
}

bool PelkanEnumerator::IsProducerEnumerationEnabled(const ProducerData& producerData)
{
    if (m_hMasterEnumerationBehaviour == INVALID_ID || !hasComponentAt(m_hConfigurationData))
        return true;
    const int32_t master = ReadMasterEnumerationBehaviour();
    if (master == kForceIgnore)
        return false;
    if (master != kNotConfigured)
        return true;
    const GenTLProducerAdapter& producer = *producerData.pProducer;
    const std::string fileName = GetProducerFileName(producer);
    const HOBJ hProducer = FindProducerEntry(fileName);
    if (hProducer != INVALID_ID) {
        const HOBJ hFirst = firstEntryOf(hProducer);
        if (readInt32(hFirst) == kOn)
            return true;
        const HOBJ hInterfacesEntry = entryOf(hFirst, 1);
        if (!hasComponentAt(hInterfacesEntry))
            return false;
        for (HOBJ hEntry = firstEntryOrNone(hInterfacesEntry); hasComponentAt(hEntry);
             hEntry = getHandleParam(hEntry, pidNextSibling)) {
            if (readInt32(hEntry) == kForceEnumerate)
                return true;
        }
        return false;
    }
    if (producer.m_producerKind == GenTLProducerAdapter::kProducerKindOwn)
        return true;
    if (isVisionStandardTLType(GetSystemStringInfo(m_pLogWriter, &producer, TL_INFO_TLTYPE))) {
        CreateProducerConfigurationEntry(fileName);
        return false;
    }
    return true;
}

bool PelkanEnumerator::IsInterfaceEnumerationEnabled(const ProducerData& producerData, const PortData& portData)
{
    if (m_hMasterEnumerationBehaviour == INVALID_ID || !hasComponentAt(m_hConfigurationData))
        return true;
    const int32_t master = ReadMasterEnumerationBehaviour();
    if (master == kForceIgnore)
        return false;
    if (master != kNotConfigured)
        return true;
    const GenTLProducerAdapter& producer = *producerData.pProducer;
    const std::string interfaceID =
        GetInterfaceStringInfo(m_pLogWriter, &producer, portData.m_handle, INTERFACE_INFO_ID);
    const std::string fileName = GetProducerFileName(producer);
    const HOBJ hProducer = FindProducerEntry(fileName);
    if (hProducer != INVALID_ID) {
        const HOBJ hFirst = firstEntryOf(hProducer);
        const bool isEnabled = readInt32(hFirst) == kOn;
        const HOBJ hInterfacesEntry = entryOf(hFirst, 1);
        if (hasComponentAt(hInterfacesEntry)) {
            const HOBJ hEntry =
                CComponentAccessor(hInterfacesEntry).findComponent(interfaceID, smIgnoreLists | smIgnoreMethods, 1);
            if (hEntry != INVALID_ID && hasComponentAt(hEntry)) {
                const int32_t behaviour = readInt32(hEntry);
                if (behaviour == kForceIgnore)
                    return false;
                if (behaviour != kNotConfigured)
                    return true;
            } else if (m_autoConfiguredProducers.count(fileName) != 0 &&
                       isVisionStandardTLType(
                           GetInterfaceStringInfo(m_pLogWriter, &producer, portData.m_handle, INTERFACE_INFO_TLTYPE))) {
                // The entry this rule made for the producer's first such interface covers its others too.
                CreateProducerInterfaceConfigurationEntry(fileName, interfaceID);
                return false;
            }
        }
        return isEnabled;
    }
    if (producer.m_producerKind == GenTLProducerAdapter::kProducerKindOwn)
        return true;
    if (isVisionStandardTLType(
            GetInterfaceStringInfo(m_pLogWriter, &producer, portData.m_handle, INTERFACE_INFO_TLTYPE))) {
        CreateProducerInterfaceConfigurationEntry(fileName, interfaceID);
        m_autoConfiguredProducers.insert(fileName);
        return false;
    }
    return true;
}

namespace {

template <size_t kNeed, typename TCall>
int runConfigurationStub(const char* pStub, ParamRecord* pUserRecords, size_t userRecordCount,
                         ParamRecord* pCallerRecords, size_t callerRecordCount, TCall call)
{
    int result = 0;
    PelkanEnumerator* pEnumerator =
        checkMethodCall(pStub, pUserRecords, userRecordCount, pCallerRecords, callerRecordCount, kNeed, &result);
    if (pEnumerator == nullptr)
        return result;
    try {
        return call(*pEnumerator);
    } catch (const Ezv& e) {
        pEnumerator->GetLogWriter()->writeError("%s: Exception: %s(%d)\n", pStub, e.getErrorString().c_str(),
                                                e.getErrorCode());
        return kDevInternalError;
    }
}

} // namespace

int PelkanEnumerator::CreateProducerConfigurationEntryStub(HOBJ, HOBJ, ParamRecord* pUserRecords,
                                                           size_t userRecordCount, ParamRecord* pCallerRecords,
                                                           size_t callerRecordCount)
{
    return runConfigurationStub<1>("CreateProducerConfigurationEntryStub", pUserRecords, userRecordCount,
                                   pCallerRecords, callerRecordCount, [&](PelkanEnumerator& enumerator) {
                                       return enumerator.CreateProducerConfigurationEntry(callText(pCallerRecords, 0));
                                   });
}

int PelkanEnumerator::DeleteProducerConfigurationEntryStub(HOBJ, HOBJ, ParamRecord* pUserRecords,
                                                           size_t userRecordCount, ParamRecord* pCallerRecords,
                                                           size_t callerRecordCount)
{
    return runConfigurationStub<1>("DeleteProducerConfigurationEntryStub", pUserRecords, userRecordCount,
                                   pCallerRecords, callerRecordCount, [&](PelkanEnumerator& enumerator) {
                                       return enumerator.DeleteProducerConfigurationEntry(callText(pCallerRecords, 0));
                                   });
}

int PelkanEnumerator::CreateProducerInterfaceConfigurationEntryStub(HOBJ, HOBJ, ParamRecord* pUserRecords,
                                                                    size_t userRecordCount, ParamRecord* pCallerRecords,
                                                                    size_t callerRecordCount)
{
    return runConfigurationStub<2>("CreateProducerInterfaceConfigurationEntryStub", pUserRecords, userRecordCount,
                                   pCallerRecords, callerRecordCount, [&](PelkanEnumerator& enumerator) {
                                       return enumerator.CreateProducerInterfaceConfigurationEntry(
                                           callText(pCallerRecords, 0), callText(pCallerRecords, 1));
                                   });
}

int PelkanEnumerator::DeleteProducerInterfaceConfigurationEntryStub(HOBJ, HOBJ, ParamRecord* pUserRecords,
                                                                    size_t userRecordCount, ParamRecord* pCallerRecords,
                                                                    size_t callerRecordCount)
{
    return runConfigurationStub<2>("DeleteProducerInterfaceConfigurationEntryStub", pUserRecords, userRecordCount,
                                   pCallerRecords, callerRecordCount, [&](PelkanEnumerator& enumerator) {
                                       return enumerator.DeleteProducerInterfaceConfigurationEntry(
                                           callText(pCallerRecords, 0), callText(pCallerRecords, 1));
                                   });
}

} // namespace zv
