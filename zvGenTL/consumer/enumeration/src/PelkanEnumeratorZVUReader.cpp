// The library-wide features and the reader of firmware archive descriptions.
#include "gentlconsumer/PelkanEnumerator.h"

#include "base/CZipFile.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/DriverConfiguratorWithCustomFeatureListSupport.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/zvuFirmwareArchive.h"

namespace zv {

namespace {

using namespace treecalls;

constexpr const char* kReaderListName = "ZVUDescriptionInfoReader";
constexpr const char* kGetInfoName = "GetInfoFromZVUFile";
constexpr const char* kNotFound = "not found";

enum TZVUReaderEntryIndex : uint32_t
{
    eiZVUFilePath = 0,
    eiProductName = 1,
    eiProductHWRevision = 2,
    eiGetInfoFromZVUFile = 3,
    eiCompatibleFirmwareFile = 4,
    eiCompatibleFirmwareVersion = 5,
    eiZVUFileVersion = 6
};

constexpr uint32_t kInputFlags = cfReadAccess | cfWriteAccess | cfFixedSize | cfInvisible;
constexpr uint32_t kResultFlags = cfReadAccess | cfFixedSize | cfInvisible;
constexpr uint32_t kInvisibleMethodFlags = cfReadAccess | cfInvisible;

struct ReaderProperty
{
    uint32_t index;
    const char* pName;
    uint32_t flags;
    const char* pDoc;
};

constexpr ReaderProperty kReaderProperties[] = {
    {eiZVUFilePath, "ZVUFilePath", kInputFlags, "The path to the ZVU-file that shall be analyzed."},
    {eiProductName, "ProductName", kInputFlags,
     "The product string for the device as found in the 'Product' property or the 'ManufacturerSpecificInfo'."},
    {eiProductHWRevision, "ProductHWRevision", kInputFlags, "The hardware revision of the device, i.e. '1.0'."},
    {eiCompatibleFirmwareFile, "CompatibleFirmwareFile", kResultFlags,
     "The name of the firmware image suitable for the given device after a successful call to "
     "'GetInfoFromZVUFile'."},
    {eiCompatibleFirmwareVersion, "CompatibleFirmwareVersion", kResultFlags,
     "The version of the detected firmware file for the given device after a successful call to "
     "'GetInfoFromZVUFile'."},
    {eiZVUFileVersion, "ZVUFileVersion", kResultFlags,
     "The overall maximum firmware file version found within the given ZVU file after a successful call to "
     "'GetInfoFromZVUFile'."}};

std::string readEntryText(HOBJ hList, uint32_t index)
{
    return CComponentAccessor(boundEntry(hList, index)).readValueAsString();
}

void writeEntryText(HOBJ hList, uint32_t index, const std::string& text)
{
    writeString(boundEntry(hList, index), text);
}

} // namespace

int PelkanEnumerator::RegisterLibWideFeatures(const ILogMsgWriter* pLogWriter)
{
    // A further call keeps the "Callbacks" list of the first; the base would refuse to make it twice.
    if (!hasComponentAt(m_hCallbacks) ||
        !hasComponentAt(DriverConfiguratorWithCustomFeatureListSupport::GetLibWideFeatureListHandle())) {
        const int result = DeviceEnumerator::RegisterLibWideFeatures(pLogWriter);
        if (result != 0)
            return result;
    }
    if (m_producers.empty()) {
        pLogWriter->writeError("%s: No valid GenTL producer is attached. Cannot create features. Make sure that at "
                               "least one producer library is installed on your system.\n",
                               "RegisterLibWideFeatures");
        return kDmrFeatureNotAvailable;
    }
    const HOBJ hGenTL = CreateGenTLList();
    CreateProducersConfiguration(hGenTL);
    CreateProducerFeatureLists(hGenTL);
    CreateZVUDescriptionInfoReader();
    return 0;
}

HOBJ PelkanEnumerator::FindZVUDescriptionInfoReader()
{
    const HOBJ hLibWide = DriverConfiguratorWithCustomFeatureListSupport::GetLibWideFeatureListHandle();
    if (!hasComponentAt(hLibWide))
        return INVALID_ID;
    const HOBJ hEntry =
        CComponentAccessor(hLibWide).findComponent(kReaderListName, smIgnoreProperties | smIgnoreMethods);
    return hEntry != INVALID_ID && hasComponentAt(hEntry) ? listOf(hEntry) : INVALID_ID;
}

void PelkanEnumerator::CreateZVUDescriptionInfoReader()
{
    if (const HOBJ hExisting = FindZVUDescriptionInfoReader(); hExisting != INVALID_ID) {
        // The list outlives the enumerator that made it; its method went with that enumerator.
        if (boundEntry(hExisting, eiGetInfoFromZVUFile) == INVALID_ID)
            RegisterGetInfoFromZVUFile(hExisting);
        return;
    }
    const HOBJ hLibWide = DriverConfiguratorWithCustomFeatureListSupport::GetLibWideFeatureListHandle();
    CComponentAccessor entry(
        CComponentAccessor(hLibWide).createList(kReaderListName, 0, cfReadAccess | cfWriteAccess, kAppendIndex));
    entry.setDocString("Properties and methods in this list will allow to get information about the contents of a "
                       "ZVU-file");
    const HOBJ hList = listOf(entry.hObj());
    for (const ReaderProperty& property : kReaderProperties) {
        const HOBJ hProp = registerProp(hList, property.pName, kTypeString, property.flags, property.index);
        setVisibility(hProp, cvInvisible);
        if (property.index == eiZVUFilePath)
            setUIntParam(hProp, pidRepresentation, prtRepresentation, crFileName);
        setDocString(hProp, property.pDoc);
    }
    RegisterGetInfoFromZVUFile(hList);
}

void PelkanEnumerator::RegisterGetInfoFromZVUFile(HOBJ hList)
{
    const HOBJ hMethod = registerMethod(hList, std::string(kGetInfoName) + "@i", &GetInfoFromZVUFileStub, this,
                                        kInvisibleMethodFlags, eiGetInfoFromZVUFile);
    setVisibility(hMethod, cvInvisible);
    setDocString(hMethod, "Reads the package description of a given ZVU-file and returns the firmware file and version "
                          "that is meant for the specified product and hardware revision.");
    m_hGetInfoFromZVUFile = hMethod;
}

void PelkanEnumerator::RemoveGetInfoFromZVUFile() noexcept
{
    try {
        if (hasComponentAt(m_hGetInfoFromZVUFile))
            CComponentAccessor(m_hGetInfoFromZVUFile).unregister();
    } catch (const Ezv&) {
        // The list went with the library-wide list; nothing can call the method any more.
    }
    m_hGetInfoFromZVUFile = INVALID_ID;
}

int PelkanEnumerator::GetInfoFromZVUFile()
{
    const HOBJ hList = FindZVUDescriptionInfoReader();
    if (hList == INVALID_ID)
        return kDmrInternalError;
    const std::string product = readEntryText(hList, eiProductName);
    const std::string revision = readEntryText(hList, eiProductHWRevision);
    const std::string path = readEntryText(hList, eiZVUFilePath);
    if (product.empty() || revision.empty() || path.empty()) {
        m_pLogWriter->writeError("%s(%d): One or more of the mandatory input values are empty. Product: '%s', "
                                 "HW-Revision: '%s', ZVU-Path: '%s'.\n",
                                 kGetInfoName, __LINE__, product.c_str(), revision.c_str(), path.c_str());
        return kDmrInvalidParameter;
    }
    const VersionNumber hardwareRevision = ParseVersionString(revision);
    std::string errorText;
    std::vector<FirmwarePackageEntry> entries;
    std::string highestVersion;
    bool isRead = false;
    {
        const CZipFile archive(path);
        isRead = GetCompatibleFirmwareEntryFromZVU(path, product, hardwareRevision, archive, std::string(), entries,
                                                   highestVersion, errorText);
    }
    if (!isRead) {
        m_pLogWriter->writeError("%s(%d): %s", kGetInfoName, __LINE__, errorText.c_str());
        return kDmrInternalError;
    }
    if (entries.empty()) {
        m_pLogWriter->writeError("%s(%d): Device: %s (Rev. %s): No matching firmware in archive '%s'\n", kGetInfoName,
                                 __LINE__, product.c_str(), revision.c_str(), path.c_str());
        for (const uint32_t index : {eiCompatibleFirmwareFile, eiCompatibleFirmwareVersion, eiZVUFileVersion})
            writeEntryText(hList, index, kNotFound);
        return kDmrInternalError;
    }
    const FirmwarePackageEntry& entry = entries.front();
    writeEntryText(hList, eiCompatibleFirmwareFile, entry.name);
    writeEntryText(hList, eiCompatibleFirmwareVersion,
                   sprintf("%d.%d.%d.%d", static_cast<int32_t>(entry.version.major),
                           static_cast<int32_t>(entry.version.minor), static_cast<int32_t>(entry.version.subMinor),
                           static_cast<int32_t>(entry.version.build)));
    writeEntryText(hList, eiZVUFileVersion, highestVersion);
    return 0;
}

int PelkanEnumerator::GetInfoFromZVUFileStub(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                             ParamRecord*, size_t)
{
    if (pUserRecords == nullptr || userRecordCount == 0 || pUserRecords[0].type != prtPointer ||
        pUserRecords[0].value.ptrRep == nullptr)
        return kDevHandleInvalid;
    auto* pEnumerator = static_cast<PelkanEnumerator*>(pUserRecords[0].value.ptrRep);
    try {
        return pEnumerator->GetInfoFromZVUFile();
    } catch (const Ezv& e) {
        pEnumerator->m_pLogWriter->writeError("%s: Exception: %s(%d)\n", "GetInfoFromZVUFileStub",
                                              e.getErrorString().c_str(), e.getErrorCode());
        return kDevInternalError;
    }
}

} // namespace zv
