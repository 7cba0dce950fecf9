// The description file locations of a device, the cache and the description the device is opened with.
#include "gentlconsumer/DevicePelkan.h"

#include "base/CSHA1.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "devicePelkanEntries.h"
#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/driverResultCodes.h"
#include "gentlcommon/GenICamURLParser.h"
#include "gentlcommon/genTLTexts.h"
#include "gentlconsumer/GenTLProducerAdapter.h"
#include "gentlconsumer/descriptionFiles.h"
#include "gentlconsumer/deviceFamily.h"
#include "gentlconsumer/genTLInfoQueries.h"
#include "gentlconsumer/pelkanListIndices.h"
#include "osAbstraction/dataDirectories.h"
#include "osAbstraction/fileSystemHelpers.h"

#include <string>
#include <vector>

namespace zv {

namespace {

using namespace treecalls;
using namespace pelkanentries;

constexpr uint32_t kLocationDeviceMemory = 0;
constexpr uint32_t kLocationLocalDirectory = 2;
// "DescriptionToUse" addresses this many locations.
constexpr uint32_t kMaxDescriptionLocations =
    DevicePelkan::kLastDescriptionLocation - DevicePelkan::kFirstDescriptionLocation + 1;
constexpr uint32_t kGenICamDirectoryBufferBytes = 256;
constexpr int32_t kStateUnreachable = 3;

constexpr Translation kFileLocationTranslations[] = {{"DeviceMemory", 0}, {"Web", 1}, {"LocalDirectory", 2}};

std::string readText(HOBJ hProp)
{
    return CComponentAccessor(hProp).readString();
}

void writeBinary(HOBJ hProp, const std::string& bytes)
{
    ZvValSlot slot{};
    slot.textVal = bytes.data();
    const ZvValBufferView view{kTypeString, 1, &slot};
    ParamRecord size{};
    size.type = prtUInt;
    size.value.uintRep = static_cast<uint32_t>(bytes.size());
    check(hProp, zvPropSetVal(hProp, &view, 0, 2, &size, 1, kCallerFlag));
}

std::string readBinary(HOBJ hProp)
{
    ParamRecord valueIndex{};
    valueIndex.type = prtUInt;
    ParamRecord out{};
    check(hProp, zvCompGetParam(hProp, pidBinaryDataSize, &valueIndex, 1, &out, 1, kCallerFlag));
    std::string bytes(out.value.uintRep, '\0');
    if (!bytes.empty()) {
        check(hProp,
              zvPropGetValAsBinaryData(hProp, bytes.data(), static_cast<uint32_t>(bytes.size()), 0, kCallerFlag));
    }
    return bytes;
}

bool endsWithZip(const std::string& fileName)
{
    bool isZipped = false;
    return ValidateFilename(fileName, isZipped, nullptr) && isZipped;
}

// The bytes of an XML description as the cache stores them and its SHA-1 covers: without the zero byte that ends
// the text in device memory. Zipped data is taken whole.
size_t cachedSize(const std::vector<char>& data, bool isZipped)
{
    return !isZipped && !data.empty() && data.back() == '\0' ? data.size() - 1 : data.size();
}

// Gives every component from hFirst on along its siblings, and everything below those that are lists, the
// visibility Expert.
void setListVisibilityToExpertRecursively(HOBJ hFirst)
{
    for (HOBJ hEntry = hFirst; hEntry != INVALID_ID && (hEntry & kIndexMask) != kIndexMask && hasComponentAt(hEntry);
         hEntry = getHandleParam(hEntry, pidNextSibling)) {
        if (getParam(hEntry, pidType).value.uintRep == ctList)
            setListVisibilityToExpertRecursively(firstEntryOf(hEntry));
        setVisibility(hEntry, cvExpert);
    }
}

} // namespace

HOBJ DevicePelkan::DescriptionLocations() const
{
    return GetEntry(eiDescriptionFileLocations);
}

uint32_t DevicePelkan::DescriptionLocationSlots() const
{
    const HOBJ hLocations = DescriptionLocations();
    return hLocations == INVALID_ID ? 0 : getParam(hLocations, pidEntryCount).value.uintRep;
}

HOBJ DevicePelkan::LocationEntry(uint32_t n, uint32_t index) const
{
    const HOBJ hLocations = DescriptionLocations();
    if (hLocations == INVALID_ID)
        return INVALID_ID;
    const HOBJ hLocation = boundEntry(listOf(hLocations), n);
    return hLocation == INVALID_ID ? INVALID_ID : boundEntry(listOf(hLocation), index);
}

std::string DevicePelkan::BuildGenICamDirectory(const std::string& customDataDirectory)
{
    if (!customDataDirectory.empty()) {
        std::string directory = customDataDirectory;
        appendPathSeparator(directory);
        return directory + "genicam";
    }
    char buffer[kGenICamDirectoryBufferBytes] = {};
    getGenICamDirectory(buffer, sizeof(buffer));
    return buffer;
}

std::string DevicePelkan::GetGenICamCacheDirectory() const
{
    return BuildGenICamDirectory(readText(GetEntry(eiCustomDataDirectory)));
}

std::string DevicePelkan::ReadURLHash(uint32_t n) const
{
    if (!IsOwnProducer())
        return std::string();
    return GetPortURLStringInfo(&GetLogWriter(), m_pProducer, m_hPort, URL_INFO_FILE_SHA1_HASH, n, true);
}

void DevicePelkan::UpdateDescriptionFileLocations()
{
    const OpenScope scope(*this, DEVICE_ACCESS_READONLY);
    if (!scope.IsDeviceOpen()) {
        SetState(IsInUse() ? kStatePresent : kStateUnreachable);
        return;
    }
    if (DescriptionLocationSlots() == 0) {
        const HOBJ hLocations = DescriptionLocations();
        std::string urls;
        if (GetPortURL(&GetLogWriter(), m_pProducer, m_hPort, urls) == GC_ERR_SUCCESS) {
            GenICamURLParserDevice parser(&GetLogWriter());
            parser.Parse(urls);
            const std::vector<PortURLInfo>& entries = parser.GetResults();
            for (uint32_t n = 0; n < entries.size() && n < kMaxDescriptionLocations; ++n) {
                const PortURLInfo& entry = entries[n];
                if (entry.scheme == kURLSchemeUnset || entry.fileName.empty() ||
                    (entry.scheme == kLocationDeviceMemory && entry.fileSize == 0))
                    continue;
                AddDescriptionFileLocation(hLocations, n, entry, ReadURLHash(n));
            }
        }
        setVisibility(hLocations, cvExpert);
        if (getParam(hLocations, pidType).value.uintRep == ctList)
            setListVisibilityToExpertRecursively(firstEntryOf(hLocations));
    }
    SetState(kStatePresent);
}

HOBJ DevicePelkan::RegisterFileLocationProperty(HOBJ hList)
{
    return registerEntry(
        hList, EntrySpec{.index = eiFileLocation,
                         .pName = "FileLocation",
                         .valueType = kTypeInt32,
                         .flags = kFlagsRF,
                         .pDocString = "Location of the GenICam description file which is used to open the device",
                         .translations = kFileLocationTranslations});
}

void DevicePelkan::AddDescriptionFileLocation(HOBJ hLocations, uint32_t n, const PortURLInfo& entry,
                                              const std::string& hash)
{
    CComponentAccessor locations(hLocations);
    const HOBJ hLocationEntry =
        locations.createList("XMLLocation" + std::to_string(n), 0, cfReadAccess | cfWriteAccess, n);
    if (hLocationEntry == INVALID_ID)
        throw EInvalidListID("Invalid list ID");
    setDocString(hLocationEntry, "GenICam description file which is used to open the device");
    const HOBJ hList = listOf(hLocationEntry);

    writeInt32(RegisterFileLocationProperty(hList), static_cast<int32_t>(entry.scheme));
    const HOBJ hName = registerEntry(
        hList, EntrySpec{.index = eiFileName,
                         .pName = "FileName",
                         .valueType = kTypeString,
                         .flags = kFlagsRF,
                         .representation = crFileName,
                         .pDocString = "Name of the GenICam description file which is used to open the device"});
    writeString(hName, entry.fileName);

    if (entry.scheme == kLocationDeviceMemory) {
        const HOBJ hAddress = registerEntry(
            hList,
            EntrySpec{.index = eiFileAddress,
                      .pName = "FileAddress",
                      .valueType = kTypeInt64,
                      .flags = kFlagsRF,
                      .pFormat = "0x%lx",
                      .visibility = cvExpert,
                      .pDocString =
                          "The memory address of the GenICam description file which is used to open the device"});
        writeInt64(hAddress, static_cast<int64_t>(entry.registerAddress));
        const HOBJ hSize = registerEntry(
            hList, EntrySpec{.index = eiFileSize,
                             .pName = "FileSize_bytes",
                             .valueType = kTypeInt64,
                             .flags = kFlagsRF,
                             .visibility = cvExpert,
                             .pDocString =
                                 "The size of the GenICam description file which is used to open the device in bytes"});
        writeInt64(hSize, static_cast<int64_t>(entry.fileSize));
        const HOBJ hDownload = registerMethod(hList, "Download@i", &DownloadStub, this, cfReadAccess, eiDownload);
        setDocString(hDownload, "Downloads the selected GenICam description file which is used to open the device");
        const HOBJ hDestination = registerEntry(
            hList,
            EntrySpec{.index = eiDestinationDirectory,
                      .pName = "DestinationDirectory",
                      .valueType = kTypeString,
                      .flags = kFlagsRWF,
                      .representation = crDirectoryName,
                      .pDocString = "Defines the location where the GenICam description file which is used to open "
                                    "the device will be cached"});
        writeString(hDestination, GetGenICamCacheDirectory());
    }

    const uint32_t schemaFlags = entry.schemaVersionPresent ? kFlagsRF : kFlagsRF | cfInvisible;
    const uint32_t fileFlags = entry.fileVersionPresent ? kFlagsRF : kFlagsRF | cfInvisible;
    const struct
    {
        uint32_t index;
        const char* pName;
        uint32_t flags;
        uint32_t value;
        const char* pDocString;
    } versions[] = {
        {eiFileSchemaVersionMajor, "FileSchemaVersionMajor", schemaFlags, entry.schemaVersionMajor,
         "This property defines the major schema version this XML file is compliant with"},
        {eiFileSchemaVersionMinor, "FileSchemaVersionMinor", schemaFlags, entry.schemaVersionMinor,
         "This property defines the minor schema version this XML file is compliant with"},
        {eiFileVersionMajor, "FileVersionMajor", fileFlags, entry.fileVersionMajor,
         "This property contains the major version of this XML file"},
        {eiFileVersionMinor, "FileVersionMinor", fileFlags, entry.fileVersionMinor,
         "This property contains the minor version of this XML file"},
        {eiFileVersionSubMinor, "FileVersionSubMinor", fileFlags, entry.fileVersionSubminor,
         "This property contains the sub-minor version of this XML file"},
    };
    for (const auto& version : versions) {
        registerEntry(hList, EntrySpec{.index = version.index,
                                       .pName = version.pName,
                                       .valueType = kTypeInt32,
                                       .flags = version.flags,
                                       .visibility = cvExpert,
                                       .pDocString = version.pDocString,
                                       .initialValue = static_cast<int32_t>(version.value)});
    }

    if (!hash.empty()) {
        const HOBJ hHash =
            registerEntry(hList, EntrySpec{.index = eiFileSHA1Hash,
                                           .pName = "FileSHA1Hash",
                                           .valueType = kTypeString,
                                           .flags = kFlagsRF | cfContainsBinaryData,
                                           .visibility = cvExpert,
                                           .pDocString = "This property contains the SHA1 hash for this XML file"});
        writeBinary(hHash, hash);
    }

    if (entry.scheme == kLocationDeviceMemory || entry.scheme == kLocationLocalDirectory) {
        const HOBJ hToUse = GetEntry(eiDescriptionToUse);
        const int32_t value = kFirstDescriptionLocation + static_cast<int32_t>(n);
        addTranslation(hToUse, ("XMLLocation" + std::to_string(n)).c_str(), value);
        if (readInt32(hToUse) == kCustomDescriptionFile)
            writeInt32(hToUse, value);
    }
}

void DevicePelkan::UpdateXMLDescriptionSublists()
{
    if (DescriptionLocationSlots() == 0)
        return;
    const OpenScope scope(*this, DEVICE_ACCESS_READONLY);
    if (!scope.IsDeviceOpen()) {
        GetLogWriter().writeError("%s(%d): No access to device.\n", "UpdateXMLDescriptionSublists", __LINE__);
        return;
    }
    std::string urls;
    if (GetPortURL(&GetLogWriter(), m_pProducer, m_hPort, urls) != GC_ERR_SUCCESS)
        return;
    GenICamURLParserDevice parser(&GetLogWriter());
    parser.Parse(urls);
    const std::vector<PortURLInfo>& entries = parser.GetResults();
    for (uint32_t n = 0; n < entries.size() && n < kMaxDescriptionLocations; ++n) {
        const PortURLInfo& entry = entries[n];
        const HOBJ hLocation = LocationEntry(n, eiFileLocation);
        if (entry.scheme != kLocationDeviceMemory || entry.fileName.empty() || entry.fileSize == 0 ||
            hLocation == INVALID_ID)
            continue;
        const int32_t oldKind = readInt32(hLocation);
        if (oldKind == static_cast<int32_t>(kLocationDeviceMemory)) {
            writeInt64(LocationEntry(n, eiFileAddress), static_cast<int64_t>(entry.registerAddress));
            writeInt64(LocationEntry(n, eiFileSize), static_cast<int64_t>(entry.fileSize));
            writeString(LocationEntry(n, eiFileName), entry.fileName);
            writeInt32(LocationEntry(n, eiFileSchemaVersionMajor), static_cast<int32_t>(entry.schemaVersionMajor));
            writeInt32(LocationEntry(n, eiFileSchemaVersionMinor), static_cast<int32_t>(entry.schemaVersionMinor));
            writeInt32(LocationEntry(n, eiFileVersionMajor), static_cast<int32_t>(entry.fileVersionMajor));
            writeInt32(LocationEntry(n, eiFileVersionMinor), static_cast<int32_t>(entry.fileVersionMinor));
            writeInt32(LocationEntry(n, eiFileVersionSubMinor), static_cast<int32_t>(entry.fileVersionSubminor));
        } else {
            GetLogWriter().writeError("%s(%d): URL location changed from %d to %d. Skipped update. Close and reopen "
                                      "the device manager.\n",
                                      "UpdateXMLDescriptionSublists", __LINE__, oldKind,
                                      static_cast<int>(entry.scheme));
        }
        const HOBJ hHash = LocationEntry(n, eiFileSHA1Hash);
        if (hHash != INVALID_ID)
            writeBinary(hHash, ReadURLHash(n));
    }
}

std::string DevicePelkan::ExpectedDescriptionHash(uint32_t n, const std::string& fileName) const
{
    const HOBJ hHash = LocationEntry(n, eiFileSHA1Hash);
    if (hHash != INVALID_ID) {
        const std::string hash = readBinary(hHash);
        if (hash.size() == kSHA1DigestBytes)
            return hash;
        GetLogWriter().writeError(
            "%s: Invalid SHA1 hash length(%d bytes) detected while expecting %d bytes at XML description location "
            "%d.\n",
            "GetSelectedDeviceDescription", static_cast<int>(hash.size()), static_cast<int>(kSHA1DigestBytes),
            static_cast<int>(n));
        return std::string();
    }
    if (IsOwnManufacturer(readText(GetEntry(eiManufacturer))))
        return HashFromDescriptionFileName(fileName);
    return std::string();
}

bool DevicePelkan::GetSelectedDeviceDescription(std::string& description, bool& isZipped)
{
    isZipped = false;
    const int32_t choice = ReadEntryInt(eiDescriptionToUse);
    std::vector<char> data;
    if (choice >= kFirstDescriptionLocation && choice <= kLastDescriptionLocation) {
        const auto n = static_cast<uint32_t>(choice - kFirstDescriptionLocation);
        const HOBJ hName = LocationEntry(n, eiFileName);
        if (hName == INVALID_ID) {
            GetLogWriter().writeError("%s: ERROR!!! Unhandled device description location(%d)\n",
                                      "GetSelectedDeviceDescription", choice);
            return false;
        }
        const std::string fileName = readText(hName);
        if (!ValidateFilename(fileName, isZipped, &GetLogWriter()))
            return false;
        const std::string hash = ExpectedDescriptionHash(n, fileName);
        if (!hash.empty())
            TryToUseLocalDeviceDescription(fileName, data, hash);
        if (data.empty()) {
            GetLogWriter().writeInformation("%s: Downloading a fresh copy of '%s'(description location %d).\n",
                                            "GetSelectedDeviceDescription", fileName.c_str(), static_cast<int>(n));
            if (!GetDescriptionData(n, data))
                return false;
            // The text ends in one zero byte, as a cached copy does.
            data.resize(cachedSize(data, isZipped));
            if (!hash.empty() && !IsSHA1HashEqual(data.data(), data.size(),
                                                  reinterpret_cast<const uint8_t*>(hash.data()), hash.size())) {
                GetLogWriter().writeError("%s: SHA1 hash mismatch detected at XML description location %d.\n",
                                          "GetSelectedDeviceDescription", static_cast<int>(n));
            }
        }
    } else if (choice == kCustomDescriptionFile) {
        const std::string fileName = readText(GetEntry(eiCustomDescriptionFileName));
        if (!ValidateFilename(fileName, isZipped, &GetLogWriter()) ||
            !ReadDescriptionDataFromFile(fileName, data, &GetLogWriter()))
            return false;
    } else {
        GetLogWriter().writeError("%s: ERROR!!! Unhandled device description location(%d)\n",
                                  "GetSelectedDeviceDescription", choice);
        return false;
    }
    if (!isZipped)
        data.push_back('\0');
    description.assign(data.data(), data.size());
    return true;
}

void DevicePelkan::TryToUseLocalDeviceDescription(const std::string& fileName, std::vector<char>& data,
                                                  const std::string& hash)
{
    // The cache names its files as the writer cleans them, and a link there is not followed.
    const std::string path = DescriptionCachePath(GetGenICamCacheDirectory(), fileName);
    if (path.empty() || !ReadDescriptionDataFromFile(path, data, &GetLogWriter(), false))
        return;
    if (IsSHA1HashEqual(data.data(), data.size(), reinterpret_cast<const uint8_t*>(hash.data()), hash.size())) {
        GetLogWriter().writeInformation("%s: Skipping file download. Will use cached file '%s' instead.\n",
                                        "TryToUseLocalDeviceDescription", path.c_str());
        return;
    }
    GetLogWriter().writeError(
        "%s: The SHA1 hash from the cached file '%s' did not match the one reported by the device.\n",
        "TryToUseLocalDeviceDescription", path.c_str());
    data.clear();
}

bool DevicePelkan::GetDescriptionData(uint32_t n, std::vector<char>& data)
{
    if (n >= DescriptionLocationSlots()) {
        GetLogWriter().writeError("%s: ERROR Invalid index parameter(%d).\n", "GetDescriptionData",
                                  static_cast<int>(n));
        return false;
    }
    const HOBJ hLocation = LocationEntry(n, eiFileLocation);
    if (hLocation == INVALID_ID)
        return false;
    const std::string fileName = readText(LocationEntry(n, eiFileName));
    switch (static_cast<uint32_t>(readInt32(hLocation))) {
    case kLocationDeviceMemory:
        return ReadDescriptionDataFromDevice(n, data);
    case kLocationLocalDirectory: {
        if (ReadDescriptionDataFromFile(fileName, data, &GetLogWriter()))
            return true;
        const std::string directory = GetGenICamCacheDirectory();
        const std::string cached = DescriptionCachePath(directory, fileName);
        if (!cached.empty() && ReadDescriptionDataFromFile(cached, data, &GetLogWriter(), false))
            return true;
        for (const std::string& entry : getFilesMatchingPattern(directory + "/*")) {
            if (entry.size() == fileName.size() && compareNoCase(entry, fileName) == 0)
                return ReadDescriptionDataFromFile(buildPath(directory, entry), data, &GetLogWriter(), false);
        }
        return false;
    }
    default:
        GetLogWriter().writeError("%s: ERROR Can't obtain file %s from %s.\n", "GetDescriptionData", fileName.c_str(),
                                  CComponentAccessor(hLocation).readValueAsString().c_str());
        return false;
    }
}

bool DevicePelkan::ReadDescriptionDataFromDevice(uint32_t n, std::vector<char>& data)
{
    if (n >= DescriptionLocationSlots()) {
        GetLogWriter().writeError("%s: ERROR Invalid index parameter(%d).\n", "ReadDescriptionDataFromDevice",
                                  static_cast<int>(n));
        return false;
    }
    if (LocationEntry(n, eiDownload) == INVALID_ID) {
        GetLogWriter().writeError("%s: ERROR This choice index(%d) does not specify a file in device memory.\n",
                                  "ReadDescriptionDataFromDevice", static_cast<int>(n));
        return false;
    }
    const int64_t fileSize = readInt64(LocationEntry(n, eiFileSize));
    const auto address = static_cast<uint64_t>(readInt64(LocationEntry(n, eiFileAddress)));
    // The size comes from the device: nothing is allocated for one the cache would not take.
    if (fileSize <= 0 || static_cast<uint64_t>(fileSize) > kMaxDescriptionFileBytes) {
        GetLogWriter().writeError("%s: ERROR The description file size of %lld bytes at location %d is not between 1 "
                                  "and %zu bytes.\n",
                                  "ReadDescriptionDataFromDevice", static_cast<long long>(fileSize),
                                  static_cast<int>(n), kMaxDescriptionFileBytes);
        return false;
    }
    const std::string fileName = readText(LocationEntry(n, eiFileName));
    const OpenScope scope(*this, DEVICE_ACCESS_READONLY);
    if (!scope.IsDeviceOpen())
        return false;
    std::vector<char> buffer(static_cast<size_t>(fileSize));
    size_t size = buffer.size();
    const GC_ERROR result = m_pProducer->pGCReadPort_(m_hPort, address, buffer.data(), &size);
    if (result != GC_ERR_SUCCESS) {
        GetLogWriter().writeError("%s: ERROR while calling GCReadPort( port: %p, fileAddress: 0x%lx, fileBuffer: %p, "
                                  "fileBufferSize: %d ): %s.\n",
                                  "ReadDescriptionDataFromDevice", m_hPort, static_cast<unsigned long>(address),
                                  static_cast<void*>(buffer.data()), static_cast<int>(buffer.size()),
                                  GCErrorToString(result));
        return false;
    }
    // A short answer is no description: neither parsed nor cached.
    if (size < buffer.size()) {
        GetLogWriter().writeError("%s: ERROR The remote device port of device %s(%p) delivered %zu of the %zu bytes of "
                                  "file %s at 0x%lx.\n",
                                  "ReadDescriptionDataFromDevice", m_deviceID.c_str(), m_hPort, size, buffer.size(),
                                  fileName.c_str(), static_cast<unsigned long>(address));
        return false;
    }
    WriteDescriptionDataToFile(GetGenICamCacheDirectory(), fileName, buffer.data(),
                               cachedSize(buffer, endsWithZip(fileName)));
    data = std::move(buffer);
    return true;
}

int DevicePelkan::DoDownload(HOBJ hMethod)
{
    // The method's own list is registered in "DescriptionFileLocations" at the location's number.
    const HOBJ hLocationList = (hMethod & kListIDMask) | kIndexMask;
    const uint32_t n = getHandleParam(hLocationList, pidParentList) & kIndexMask;
    const std::string fileName = readText(LocationEntry(n, eiFileName));
    std::string directory = readText(LocationEntry(n, eiDestinationDirectory));
    // The name comes from the device: cleaned as in the cache, it cannot leave the chosen directory.
    const std::string cleaned = CleanDescriptionFileName(fileName);
    std::vector<char> data;
    if (cleaned.empty() || !ReadDescriptionDataFromDevice(n, data))
        return kDmrInternalError;
    appendPathSeparator(directory);
    const std::string path = directory + cleaned;
    if (!WriteWholeFile(path, data.data(), data.size())) {
        GetLogWriter().writeError("%s: Could not open file %s\n", "DoDownload", path.c_str());
        return kDmrInternalError;
    }
    return 0;
}

int DevicePelkan::DownloadStub(HOBJ hCall, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*,
                               size_t)
{
    auto* pDevice = static_cast<DevicePelkan*>(ObjectFromUserRecords(pUserRecords, userRecordCount));
    if (pDevice == nullptr)
        return kObjectHandlerInvalidHandle;
    try {
        return pDevice->DoDownload(hCall);
    } catch (const Ezv& error) {
        return ReportObjectHandlerError(pDevice->GetLogWriter(), __LINE__, error);
    }
}

} // namespace zv
