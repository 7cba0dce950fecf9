#include "driverframework/DeviceBase.h"

#include "driverConstants.h"

#include <array>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "base/textHelpers.h"
#include "driverframework/customFeaturesFile.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/propertyTreeCalls.h"
#include "osAbstraction/dataDirectories.h"

namespace zv {

namespace {

using treecalls::kAppendIndex;
using treecalls::kCallerFlag;
using treecalls::kListIDMask;
using treecalls::kTypeString;
constexpr int32_t kTypeInt = treecalls::kTypeInt32;
constexpr int kNotSet = -1;
constexpr uint32_t kEntryCount = 24;
constexpr uint32_t kCameraFilesDirectoryBufferBytes = 256;

constexpr uint32_t kEntryListFlags = cfReadAccess | cfWriteAccess;
constexpr uint32_t kFlags25 = cfReadAccess | cfFixedSize | cfAllowValueCombinations;
constexpr uint32_t kFlags45 = cfReadAccess | cfFixedSize | cfShouldBeDisplayedAsList;

constexpr const char* kEntryListDocString =
    "This list contains device related properties, which can be accessed without the need to open the device itself";

constexpr TranslationEntry kDeviceClassDictionary[] = {
    {"Generic", 0}, {"Camera", 1}, {"IntelligentCamera", 2}, {"3DCamera", 4}, {"FrameGrabber", 3}};
constexpr TranslationEntry kCapabilitiesDictionary[] = {{"None", 0},
                                                        {"Hotplugable", 1},
                                                        {"SelectableVideoInputs", 2},
                                                        {"NonVolatileUserData", 4},
                                                        {"CameraDescriptionSupport", 8},
                                                        {"EventSupport", 16}};
constexpr TranslationEntry kStateDictionary[] = {
    {"Absent", 0}, {"Present", 1}, {"Initializing", 2}, {"Unreachable", 3}, {"PowerDown", 4}};
constexpr TranslationEntry kLoadSettingsDictionary[] = {{"Auto", 0}, {"NoLoad", 1}};
constexpr TranslationEntry kInterfaceLayoutDictionary[] = {{"DeviceSpecific", 1}};
constexpr TranslationEntry kNoYesDictionary[] = {{"No", 0}, {"Yes", 1}};
constexpr TranslationEntry kAcquisitionStartStopBehaviourDictionary[] = {{"Default", 0}};
// Registration order, which the dictionary keeps; there is no text for 7.
constexpr TranslationEntry kHWUpdateResultDictionary[] = {{"No update has been performed so far", 0},
                                                          {"Updating firmware...", 1},
                                                          {"Error during firmware update.", 2},
                                                          {"Successfully performed firmware update", 4},
                                                          {"Error during firmware verify.", 13},
                                                          {"Successfully performed firmware verify", 14},
                                                          {"Device already in use. Unable to perform update.", 3},
                                                          {"Setting device ID...", 5},
                                                          {"Error setting device ID.", 6},
                                                          {"Successfully set new device ID.", 8},
                                                          {"Error user data too long.", 9},
                                                          {"Write error in set user data.", 10},
                                                          {"Successfully set user data.", 11},
                                                          {"Failed to read user data.", 12}};

constexpr const char* kFamilyDocString = "The device family this device belongs to.";
constexpr const char* kProductDocString = "The product identifier of the device.";

// The constant part of one entry of the device-list entry.
struct EntryLayout
{
    uint32_t index;
    const char* pName;
    int32_t valueType;
    uint32_t flags;
    const char* pDocString;
    std::span<const TranslationEntry> dictionary = {};
    int visibility = kNotSet;
    int representation = kNotSet;
    std::optional<int32_t> minimum = std::nullopt;
    std::optional<int32_t> maximum = std::nullopt;
    uint32_t valueCount = 1;
};

// In registration order.
const EntryLayout kEntryLayouts[] = {
    {.index = DeviceBase::eiDeviceClass,
     .pName = "DeviceClass",
     .valueType = kTypeInt,
     .flags = kFlags05,
     .pDocString = "The device class this device belongs to.",
     .dictionary = kDeviceClassDictionary},
    {.index = DeviceBase::eiProduct,
     .pName = "Product",
     .valueType = kTypeString,
     .flags = kFlags15,
     .pDocString = kProductDocString},
    {.index = DeviceBase::eiDeviceModelName,
     .pName = "DeviceModelName",
     .valueType = kTypeString,
     .flags = kFlags05,
     .pDocString = kProductDocString},
    {.index = DeviceBase::eiFamily,
     .pName = "Family",
     .valueType = kTypeString,
     .flags = kFlags15,
     .pDocString = kFamilyDocString},
    {.index = DeviceBase::eiDeviceFamilyName,
     .pName = "DeviceFamilyName",
     .valueType = kTypeString,
     .flags = kFlags05,
     .pDocString = kFamilyDocString},
    {.index = DeviceBase::eiCapabilities,
     .pName = "Capabilities",
     .valueType = kTypeInt,
     .flags = kFlags25,
     .pDocString = "An enumerated property providing information about various capabilities of the device",
     .dictionary = kCapabilitiesDictionary,
     .visibility = cvExpert},
    {.index = DeviceBase::eiSerial,
     .pName = "Serial",
     .valueType = kTypeString,
     .flags = kFlags05,
     .pDocString = "The serial number of the device."},
    {.index = DeviceBase::eiState,
     .pName = "State",
     .valueType = kTypeInt,
     .flags = kFlags05,
     .pDocString = "The current state of the device",
     .dictionary = kStateDictionary},
    {.index = DeviceBase::eiDeviceID,
     .pName = "DeviceID",
     .valueType = kTypeInt,
     .flags = kFlags05,
     .pDocString = "An identifier for the device. If a device allows the definition of a user defined ID this ID "
                   "should be unique across the system"},
    {.index = DeviceBase::eiDeviceVersion,
     .pName = "DeviceVersion",
     .valueType = kTypeString,
     .flags = kFlags05,
     .pDocString = "The version of the device(e.g. a HW-revision)"},
    {.index = DeviceBase::eiFirmwareVersion,
     .pName = "FirmwareVersion",
     .valueType = kTypeInt,
     .flags = kFlags05,
     .pDocString = "The version of the firmware in the device"},
    {.index = DeviceBase::eiLoadSettings,
     .pName = "LoadSettings",
     .valueType = kTypeInt,
     .flags = kFlags07,
     .pDocString = "An enumerated integer property which can be used to define which previously stored setting to "
                   "load when the device is opened",
     .dictionary = kLoadSettingsDictionary,
     .visibility = cvGuru},
    {.index = DeviceBase::eiAutoLoadSettingOrder,
     .pName = "AutoLoadSettingOrder",
     .valueType = kTypeString,
     .flags = kFlags45,
     .pDocString = "Defines the order the driver framework will try to load settings when the device is initialised "
                   "and 'LoadSettings' is set to 'Auto'. Each stage will first try to load a setting with user scope "
                   "and then with global(system-wide) scope. The first setting found will be used.",
     .visibility = cvExpert,
     .valueCount = 4},
    {.index = DeviceBase::eiInterfaceLayout,
     .pName = "InterfaceLayout",
     .valueType = kTypeInt,
     .flags = kFlags07,
     .pDocString = "An enumerated integer property which can be used to define which interface layout shall be used "
                   "when the device is opened. Once the device has been opened this feature will become read-only.",
     .dictionary = kInterfaceLayoutDictionary},
    {.index = DeviceBase::eiCustomDataDirectory,
     .pName = "CustomDataDirectory",
     .valueType = kTypeString,
     .flags = kFlags07,
     .pDocString = "This property can be used to assign a custom directory for storing log file configurations, log "
                   "files, load GenICam and camera description files etc.",
     .visibility = cvGuru},
    {.index = DeviceBase::eiDriverLib,
     .pName = "DriverLib",
     .valueType = kTypeString,
     .flags = kFlags15,
     .pDocString = "The name of the driver library used by this device",
     .visibility = cvInvisible,
     .representation = crFileName},
    {.index = DeviceBase::eiDefaultRequestCount,
     .pName = "DefaultRequestCount",
     .valueType = kTypeInt,
     .flags = kFlags07,
     .pDocString = "An integer property that defines the number of request objects to be created when the device is "
                   "opened. Refer to the 'RequestCount' property in the 'SystemSettings' list after the device has "
                   "been opened to find out why this parameter is important!",
     .visibility = cvGuru,
     .representation = crLogarithmic,
     .minimum = 1,
     .maximum = INT16_MAX},
    {.index = DeviceBase::eiStreamChannelCount,
     .pName = "StreamChannelCount",
     .valueType = kTypeInt,
     .flags = kFlags05,
     .pDocString = "An integer property providing the number of stream channels supported by this device.",
     .visibility = cvGuru,
     .minimum = 0},
    {.index = DeviceBase::eiResultQueueCount,
     .pName = "ResultQueueCount",
     .valueType = kTypeInt,
     .flags = kFlags07,
     .pDocString = "An integer property that defines the number of result queues to be created when the device is "
                   "opened",
     .visibility = cvGuru,
     .minimum = 1,
     .maximum = 32},
    {.index = DeviceBase::eiAllowUnrecommendedFeatures,
     .pName = "AllowUnrecommendedFeatures",
     .valueType = kTypeInt,
     .flags = kFlags17,
     .pDocString = "An enumerated integer property which can be used to unlock certain features, that are available "
                   "but not recommended by the device manufacturer",
     .dictionary = kNoYesDictionary,
     .visibility = cvGuru,
     .representation = crBoolean},
    {.index = DeviceBase::eiAcquisitionStartStopBehaviour,
     .pName = "AcquisitionStartStopBehaviour",
     .valueType = kTypeInt,
     .flags = kFlags17,
     .pDocString = "Defines the start/stop behaviour of the acquisition engine. In 'Default' mode the acquisition "
                   "engine will be started and stopped automatically, when set to 'User' it is up to the user to start "
                   "and stop the acquisition engine. When this driver is running with a 3rd party GenICam GenTL "
                   "producer only 'User' will be available",
     .dictionary = kAcquisitionStartStopBehaviourDictionary,
     .visibility = cvGuru},
    {.index = DeviceBase::eiUserControlledImageProcessingEnable,
     .pName = "UserControlledImageProcessingEnable",
     .valueType = kTypeInt,
     .flags = kFlags07,
     .pDocString = "An enumerated integer property which can be used to configure a separate thread for host based "
                   "post-processing of the acquired data. If set to 'No' all post-processing will be done in the same "
                   "thread that picks up captured raw buffers.",
     .dictionary = kNoYesDictionary,
     .visibility = cvGuru,
     .representation = crBoolean},
    {.index = DeviceBase::eiHWUpdateResult,
     .pName = "HWUpdateResult",
     .valueType = kTypeInt,
     .flags = kFlags15,
     .pDocString = "An enumerated integer property <b>(read-only)</b> defining user executed hardware update results",
     .dictionary = kHWUpdateResultDictionary,
     .visibility = cvGuru},
};

// The part of one entry that depends on the device.
struct EntryValue
{
    std::optional<int32_t> number;
    std::vector<std::string> texts;
    // Registered behind the layout's dictionary; its value becomes the property's value.
    std::optional<std::pair<std::string, int32_t>> ownTranslation;
};

EntryValue numberValue(int32_t number)
{
    return EntryValue{number, {}, std::nullopt};
}

EntryValue textValue(std::vector<std::string> texts)
{
    return EntryValue{std::nullopt, std::move(texts), std::nullopt};
}

using treecalls::addTranslation;
using treecalls::check;
using treecalls::getHandleParam;
using treecalls::hasComponentAt;
using treecalls::readInt32;
using treecalls::setUIntParam;
using treecalls::writeInt32;
using treecalls::writeString;

// Registers one entry in the order: property, dictionary, minimum, maximum, values, visibility, representation,
// documentation.
void registerEntry(const CComponentAccessor& entryList, const EntryLayout& layout, const EntryValue& value)
{
    const HOBJ hList = getHandleParam(entryList.hObj(), pidListHandle, entryList);
    HOBJ hEntry = layout.index;
    check(entryList, zvPropListRegisterProp(hList, layout.pName, layout.valueType, layout.valueCount, layout.flags, "",
                                            &hEntry, kCallerFlag));
    for (const TranslationEntry& translation : layout.dictionary) {
        addTranslation(hEntry, translation.pText, translation.value);
    }
    if (value.ownTranslation) {
        addTranslation(hEntry, value.ownTranslation->first.c_str(), value.ownTranslation->second);
    }
    if (layout.minimum) {
        writeInt32(hEntry, *layout.minimum, treecalls::kLimitMinimum);
    }
    if (layout.maximum) {
        writeInt32(hEntry, *layout.maximum, treecalls::kLimitMaximum);
    }
    if (value.number) {
        writeInt32(hEntry, *value.number);
    }
    for (size_t i = 0; i < value.texts.size(); ++i) {
        writeString(hEntry, value.texts[i], static_cast<int>(i));
    }
    if (layout.visibility != kNotSet) {
        setUIntParam(hEntry, pidVisibility, prtVisibility, static_cast<uint32_t>(layout.visibility));
    }
    if (layout.representation != kNotSet) {
        setUIntParam(hEntry, pidRepresentation, prtRepresentation, static_cast<uint32_t>(layout.representation));
    }
    CComponentAccessor(hEntry).setDocString(layout.pDocString);
}

} // namespace

DeviceBase::DeviceBase(HOBJ hDeviceList, const std::string& product, const std::string& modelName,
                       const std::string& family, const std::string& familyName, const std::string& serial,
                       const std::string& driverLibName, const std::string& deviceVersion, int32_t firmwareVersion,
                       int32_t deviceID, int32_t state, int32_t deviceClass, const std::string& firmwareVersionText,
                       const std::string& logWriterName, int16_t defaultRequestCount)
    : m_hUserData(INVALID_ID), m_hUserDataEntries(INVALID_ID), m_hUpdateUserDataHandler(INVALID_ID)
{
    // The serial is only ever a name and a format argument: serials come from devices.
    CComponentAccessor deviceList(hDeviceList);
    CComponentAccessor entry(deviceList.createList(serial, 0, kEntryListFlags, kAppendIndex));
    entry.setDocString(kEntryListDocString);
    m_hDeviceListEntry = entry;

    RegisterEntries(product, modelName, family, familyName, serial, driverLibName, deviceVersion, firmwareVersion,
                    deviceID, state, deviceClass, firmwareVersionText, defaultRequestCount);
    m_hState.setHObj(GetEntry(eiState));
    m_hHWUpdateResult.setHObj(GetEntry(eiHWUpdateResult));

    CreateLogWriter(logWriterName, family, deviceID);
    const std::string outputFile = m_pLogWriter->getOutputFileName();
    const std::string closing = outputFile.empty() ? std::string("has not been assigned a log file")
                                                   : sprintf("is using log file '%s'", outputFile.c_str());
    const std::string serialValue = CComponentAccessor(GetEntry(eiSerial)).readString();
    const std::string productValue = CComponentAccessor(GetEntry(eiProduct)).readString();
    const int32_t deviceIDValue = readInt32(GetEntry(eiDeviceID));
    const std::string firmwareText = CComponentAccessor(GetEntry(eiFirmwareVersion)).readValueAsString();
    m_pLogWriter->writeInformation("%s: Device %s(Product: %s, FirmwareVersion: %s, DeviceID: %d) %s.\n", "DeviceBase",
                                   serialValue.c_str(), productValue.c_str(), firmwareText.c_str(), deviceIDValue,
                                   closing.c_str());
}

void DeviceBase::RegisterEntries(const std::string& product, const std::string& modelName, const std::string& family,
                                 const std::string& familyName, const std::string& serial,
                                 const std::string& driverLibName, const std::string& deviceVersion,
                                 int32_t firmwareVersion, int32_t deviceID, int32_t state, int32_t deviceClass,
                                 const std::string& firmwareVersionText, int16_t defaultRequestCount)
{
    std::array<EntryValue, kEntryCount> values;
    values[eiDeviceClass] = numberValue(deviceClass);
    values[eiFamily] = textValue({family});
    values[eiDeviceFamilyName] = textValue({familyName});
    values[eiProduct] = textValue({product});
    values[eiDeviceModelName] = textValue({modelName});
    // "Capabilities" keeps the value its first dictionary entry sets.
    values[eiSerial] = textValue({serial});
    values[eiState] = numberValue(state);
    values[eiDeviceID] = numberValue(deviceID);
    values[eiDeviceVersion] = textValue({deviceVersion.empty() ? std::string("Unknown") : deviceVersion});
    if (firmwareVersionText.empty()) {
        values[eiFirmwareVersion] = numberValue(firmwareVersion);
    } else {
        values[eiFirmwareVersion].ownTranslation.emplace(firmwareVersionText, firmwareVersion);
    }
    values[eiLoadSettings] = numberValue(0);
    values[eiAutoLoadSettingOrder] = textValue({serial, product, family, "Default"});
    values[eiInterfaceLayout] = numberValue(1);
    values[eiCustomDataDirectory] = textValue({std::string()});
    values[eiDriverLib] = textValue({driverLibName});
    values[eiDefaultRequestCount] = numberValue(defaultRequestCount);
    values[eiStreamChannelCount] = numberValue(1);
    values[eiResultQueueCount] = numberValue(1);
    values[eiAllowUnrecommendedFeatures] = numberValue(0);
    values[eiAcquisitionStartStopBehaviour] = numberValue(0);
    values[eiUserControlledImageProcessingEnable] = numberValue(0);
    values[eiHWUpdateResult] = numberValue(0);

    for (const EntryLayout& layout : kEntryLayouts) {
        registerEntry(m_hDeviceListEntry, layout, values[layout.index]);
    }
}

void DeviceBase::CreateLogWriter(const std::string& logWriterName, const std::string& family, int32_t deviceID)
{
    std::string name = logWriterName;
    if (name.empty()) {
        const unsigned id = static_cast<unsigned>(deviceID);
        name = sprintf("%s-%03u", family.c_str(), id);
        if (!isDebugWriterConfigured(name.c_str(), LogMsgWriter::kDebugFlagsFileName)) {
            name = sprintf("%s%u", family.c_str(), id);
        }
    }
    m_pLogWriter = std::make_unique<LogMsgWriter>(name.c_str(), LogMsgWriter::kDebugFlagsFileName);
}

DeviceBase::~DeviceBase()
{
    // The list's methods and its validation callback hold this object; they must not outlive it.
    DeleteUserDataList();
}

void DeviceBase::OnUserDataReceived(const void* /*pData*/, size_t /*sizeBytes*/) {}

HOBJ DeviceBase::GetCallbackListHandle(HOBJ hDefault)
{
    return hDefault;
}

int DeviceBase::ReservedOperation()
{
    return kDmrFeatureNotAvailable;
}

int DeviceBase::WriteToHardware(const void* /*pData*/, size_t /*sizeBytes*/)
{
    return kDmrFeatureNotAvailable;
}

int DeviceBase::GetUserDataMemorySize()
{
    return 0;
}

int DeviceBase::UpdateEntryFlags(int deviceOpen)
{
    static constexpr uint32_t kPreOpenSettings[] = {eiLoadSettings,
                                                    eiInterfaceLayout,
                                                    eiCustomDataDirectory,
                                                    eiDefaultRequestCount,
                                                    eiResultQueueCount,
                                                    eiAllowUnrecommendedFeatures,
                                                    eiAcquisitionStartStopBehaviour,
                                                    eiUserControlledImageProcessingEnable};
    for (const uint32_t index : kPreOpenSettings) {
        treecalls::setFlag(GetEntry(index), cfWriteAccess, deviceOpen == 0);
    }
    return 0;
}

HOBJ DeviceBase::GetEntry(uint32_t index) const
{
    return CComponentAccessor(m_hDeviceListEntry.getParam34()).getListEntry(index);
}

std::string DeviceBase::GetSerial() const
{
    return CComponentAccessor(GetEntry(eiSerial)).readString();
}

bool DeviceBase::IsUserControlledImageProcessingEnabled() const
{
    return readInt32(GetEntry(eiUserControlledImageProcessingEnable)) == 1;
}

bool DeviceBase::HasCustomFeaturesFile() const
{
    const std::string directory = CComponentAccessor(GetEntry(eiCustomDataDirectory)).readString();
    return isReadableRegularFile(GetCustomFeaturesFilePath(directory));
}

std::string DeviceBase::GetCameraFilesDirectory() const
{
    std::string directory = CComponentAccessor(GetEntry(eiCustomDataDirectory)).readString();
    if (!directory.empty()) {
        appendPathSeparator(directory);
        return directory + "camerafiles";
    }
    char buffer[kCameraFilesDirectoryBufferBytes] = {};
    getCameraFilesDirectory(buffer, sizeof(buffer));
    return buffer;
}

HOBJ DeviceBase::FindUserDataEntry(const std::string& name) const
{
    if (!hasComponentAt(m_hUserDataEntries)) {
        return INVALID_ID;
    }
    const CComponentAccessor entries(m_hUserDataEntries & kListIDMask);
    HOBJ hEntry = entries.getParam34();
    while (hEntry != INVALID_ID) {
        if (!hasComponentAt(hEntry)) {
            return INVALID_ID;
        }
        const CComponentAccessor entry(hEntry);
        const HOBJ hFirstProperty = entry.getParam34();
        if (CComponentAccessor(hFirstProperty & kListIDMask).readString() == name) {
            return hEntry;
        }
        hEntry = getHandleParam(hEntry, pidNextSibling);
    }
    return INVALID_ID;
}

} // namespace zv
