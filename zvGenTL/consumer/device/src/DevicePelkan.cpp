// The GenTL device object: its device-list entries, state, access and change callbacks.
#include "gentlconsumer/DevicePelkan.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "devicePelkanEntries.h"
#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/GenTLProducerAdapter.h"
#include "gentlconsumer/PelkanEnumeratorView.h"
#include "gentlconsumer/deviceFamily.h"
#include "gentlconsumer/pelkanListIndices.h"
#include "osAbstraction/CEvent.h"

#include <algorithm>
#include <cinttypes>
#include <optional>
#include <span>

namespace zv {

namespace {

using namespace treecalls;
using namespace pelkanentries;

constexpr const char* kDriverLibraryName = "trevant";
constexpr const char* kDeviceMutexSuffix = "_A93CCA7D-9945-49CF-8CB1-894BDD3FD532";
constexpr Translation kDesiredAccessTranslations[] = {{"Read", 2}, {"Control", 3}, {"Exclusive", 4}};
constexpr Translation kOnOffTranslations[] = {{"On", 1}, {"Off", 0}};
constexpr Translation kGrantedAccessTranslations[] = {
    {"Unknown", 0}, {"None", 1}, {"Read", 2}, {"Control", 3}, {"Exclusive", 4}};
constexpr Translation kYesNoTranslations[] = {{"Yes", 1}, {"No", 0}};
constexpr Translation kNegotiationModeTranslations[] = {{"HighToLow", 0}, {"LowToHigh", 1}};
constexpr Translation kDescriptionToUseTranslations[] = {{"CustomFile", 0}};

const EntrySpec kIPAddressEntry{.index = DevicePelkan::eiDeviceIPAddress,
                                .pName = "DeviceIPAddress",
                                .valueType = kTypeInt32,
                                .flags = kFlagsRF,
                                .pFormat = "0x%08x",
                                .visibility = cvExpert,
                                .representation = crIPv4Address,
                                .pDocString =
                                    "Shows the IP address of the interface used to communicate with the device."};

const EntrySpec kMACAddressEntry{.index = DevicePelkan::eiDeviceMACAddress,
                                 .pName = "DeviceMACAddress",
                                 .valueType = kTypeInt64,
                                 .flags = kFlagsRF,
                                 .pFormat = "0x%lx",
                                 .visibility = cvExpert,
                                 .representation = crMACAddress,
                                 .pDocString =
                                     "Shows the MAC address of the interface used to communicate with the device."};

// Registered after the MAC address, in this order; the switchover entries only with switchover support.
const EntrySpec kInterfaceEntries[] = {
    {.index = DevicePelkan::eiInterfaceID,
     .pName = "InterfaceID",
     .valueType = kTypeInt64,
     .flags = kFlagsRWF,
     .pFormat = "0x%lx",
     .pDocString = "Can be used to select the primary interface to communicate with the device if there is more "
                   "than once interface the device can reached through. Once the device has been opened this feature "
                   "will become read-only."},
    {.index = DevicePelkan::eiInterfaceGUID,
     .pName = "InterfaceGUID",
     .valueType = kTypeInt32,
     .flags = kFlagsRF,
     .visibility = cvExpert,
     .pDocString = "Shows the GUID of the interface used to communicate with the device."},
    {.index = DevicePelkan::eiInterfaceDisplayName,
     .pName = "InterfaceDisplayName",
     .valueType = kTypeString,
     .flags = kFlagsRF,
     .pDocString = "Shows the display name of the interface used to communicate with the device."},
    {.index = DevicePelkan::eiManufacturer,
     .pName = "Manufacturer",
     .valueType = kTypeString,
     .flags = kFlagsRF,
     .pDocString = "The manufacturer of this device."},
    {.index = DevicePelkan::eiManufacturerSpecificInformation,
     .pName = "ManufacturerSpecificInformation",
     .valueType = kTypeString,
     .flags = kFlagsRF,
     .pDocString = "Manufacturer specific information of this device."},
    {.index = DevicePelkan::eiDesiredAccess,
     .pName = "DesiredAccess",
     .valueType = kTypeInt32,
     .flags = kFlagsRWF,
     .pDocString = "Desired access to the device when opening it. Once the device has been opened this feature will "
                   "become read-only.",
     .translations = kDesiredAccessTranslations,
     .initialValue = DEVICE_ACCESS_CONTROL},
};

const EntrySpec kSwitchoverEntries[] = {
    {.index = DevicePelkan::eiPrimaryApplicationSwitchoverEnable,
     .pName = "PrimaryApplicationSwitchoverEnable",
     .valueType = kTypeInt32,
     .flags = kFlagsRWFI,
     .visibility = cvGuru,
     .representation = crBoolean,
     .pDocString = "When this feature is active, other applications can take control over this device. Once the "
                   "device has been opened this feature will become read-only.",
     .translations = kOnOffTranslations,
     .initialValue = 0},
    {.index = DevicePelkan::eiPrimaryApplicationSwitchoverKey,
     .pName = "PrimaryApplicationSwitchoverKey",
     .valueType = kTypeInt64,
     .flags = kFlagsRWFI,
     .visibility = cvGuru,
     .pDocString = "When another application has 'PrimaryApplicationSwitchoverEnable' set to 'On', this key must "
                   "match the value specified by the application currently having control access to the device. If "
                   "not trying to establish control access will fail. Once the device has been opened this feature "
                   "will become read-only.",
     .initialValue = 0,
     .minimum = 0,
     .maximum = 0xFFFF},
};

const EntrySpec kAccessAndOptionEntries[] = {
    {.index = DevicePelkan::eiGrantedAccess,
     .pName = "GrantedAccess",
     .valueType = kTypeInt32,
     .flags = kFlagsRF,
     .pDocString = "Shows the granted access to the device after attempting to open it.",
     .translations = kGrantedAccessTranslations,
     .initialValue = DEVICE_ACCESS_UNKNOWN},
    {.index = DevicePelkan::eiAutoNegotiatePacketSize,
     .pName = "AutoNegotiatePacketSize",
     .valueType = kTypeInt32,
     .flags = kFlagsRWF,
     .visibility = cvExpert,
     .representation = crBoolean,
     .pDocString = "If set to true, the driver will try to determine the max. possible packet size during init, "
                   "which if successful will result in optimal performance. If this feature is disabled even before "
                   "the device has been opened a firmware update is needed to use it. Once the device has been opened "
                   "this feature will become read-only.",
     .translations = kYesNoTranslations},
    {.index = DevicePelkan::eiAutoNegotiatePacketSizeMode,
     .pName = "AutoNegotiatePacketSizeMode",
     .valueType = kTypeInt32,
     .flags = kFlagsRWF,
     .visibility = cvGuru,
     .pDocString = "If set to 'HighToLow' the MTU is automatically negotiated starting from the NICs current MTU down "
                   "to a value supported by all components belonging to the network path (device, network interface "
                   "card, switches, ...), if set to 'LowToHigh' the negotiation starts with a small value and then "
                   "tries larger values with each iteration until the optimal value has been found.",
     .translations = kNegotiationModeTranslations,
     .initialValue = 0},
    {.index = DevicePelkan::eiRegisterErrorEvent,
     .pName = "RegisterErrorEvent",
     .valueType = kTypeInt32,
     .flags = kFlagsRWF,
     .visibility = cvGuru,
     .representation = crBoolean,
     .pDocString = "If set to true, the driver will register an error event listening for async. errors reported by "
                   "the GenTL producer. This will require an additional thread. Once the device has been opened this "
                   "feature will become read-only.",
     .translations = kYesNoTranslations},
    {.index = DevicePelkan::eiReportLowLevelErrors,
     .pName = "ReportLowLevelErrors",
     .valueType = kTypeInt32,
     .flags = kFlagsRWFI,
     .visibility = cvGuru,
     .representation = crBoolean,
     .pDocString = "If set to true, the driver will report low level errors detected on the GenICam runtime layer up "
                   "to the application layer. This can result in additional exceptions reaching the application "
                   "layer! Once the device has been opened this feature will become read-only.",
     .translations = kYesNoTranslations,
     .initialValue = 0},
    {.index = DevicePelkan::eiDescriptionToUse,
     .pName = "DescriptionToUse",
     .valueType = kTypeInt32,
     .flags = kFlagsRWF,
     .visibility = cvExpert,
     .pDocString = "The GenICam device description file to use when opening the device. Once the device has been "
                   "opened this feature will become read-only.",
     .translations = kDescriptionToUseTranslations,
     .initialValue = DevicePelkan::kCustomDescriptionFile},
    {.index = DevicePelkan::eiCustomDescriptionFileName,
     .pName = "CustomDescriptionFileName",
     .valueType = kTypeString,
     .flags = kFlagsRWFI,
     .visibility = cvExpert,
     .representation = crFileName},
};

constexpr const char* kFirmwareVersionDocBytesAndBits =
    "The integer representation of the firmware version uses one byte per major and minor number, 12 bit for the "
    "sub-minor number and 4 bits for the release number, thus 0x01020334 will be firmware version 1.2.51.4";
constexpr const char* kFirmwareVersionDocBytes = "The integer representation of the firmware version uses one byte "
                                                 "per version number, thus 0x01020304 will be firmware version 1.2.3.4";

// The entries whose change may change what others show.
constexpr uint32_t kChangeCallbackEntries[] = {DevicePelkan::eiDesiredAccess, DevicePelkan::eiDescriptionToUse,
                                               DevicePelkan::eiInterfaceID, DeviceBase::eiInterfaceLayout,
                                               DevicePelkan::eiAutoNegotiatePacketSize};

// The methods of the entry list that carry the object; removed before the object goes.
constexpr uint32_t kOwnMethodEntries[] = {DevicePelkan::eiUpdateBootProgrammer,
                                          DevicePelkan::eiUpdateFirmware,
                                          DevicePelkan::eiWriteBootLoaderAndBootProgrammer,
                                          DevicePelkan::eiSetSerialAndType,
                                          DevicePelkan::eiSetSensorTypeAndColor,
                                          DevicePelkan::eiSetSensorRevisionAndCode,
                                          DevicePelkan::eiSetManufacturerAndMAC,
                                          DevicePelkan::eiSetFirmwareStorageLocation,
                                          DevicePelkan::eiSetDeviceVersion,
                                          DevicePelkan::eiSetIntData,
                                          DevicePelkan::eiSetStrData};

// Removes the component at hObj when it exists; never throws.
void removeIfPresent(HOBJ hObj) noexcept
{
    if (hasComponentAt(hObj))
        zvPropListRemoveComp(hObj, kCallerFlag);
}

} // namespace

DevicePelkan::DevicePelkan(HOBJ hDeviceList, const DetectedDeviceInfo& info, int32_t deviceIndex,
                           const PelkanEnumeratorView& enumerator)
    : DeviceBase(hDeviceList, info.model, info.model, GetFamily(info), GetDeviceFamilyName(info), info.serial,
                 kDriverLibraryName, info.version, static_cast<int32_t>(info.firmwareVersion), deviceIndex,
                 kStatePresent, static_cast<int32_t>(info.deviceClass), info.firmwareVersionText, info.logWriterName,
                 static_cast<int16_t>(std::min<uint16_t>(info.defaultRequestCount, INT16_MAX))),
      m_TLType(info.tlType), m_deviceID(info.deviceID), m_pProducer(info.pProducer),
      m_deviceMutex(false, (info.deviceID + kDeviceMutexSuffix).c_str()), m_familyCode(info.deviceFamily),
      m_interfaces(info.interfaces), m_enumerator(enumerator)
{
    try {
        RegisterEntries(info);
        UpdatePropsCustom(info);
        if (IsArdex3BootProgrammerOutdated())
            RegisterMethod(eiUpdateBootProgrammer, "UpdateBootProgrammer@i", &UpdateBootProgrammerStub);
        if (m_familyCode == kFamilySorvit) {
            const HOBJ hLatest =
                registerEntry(EntryList(), EntrySpec{.index = eiFirmwareVersionLatest,
                                                     .pName = "FirmwareVersionLatest",
                                                     .valueType = kTypeString,
                                                     .flags = kFlagsRF,
                                                     .visibility = cvInvisible,
                                                     .pDocString = "Shows the version number of the "
                                                                   "firmware in the library currently "
                                                                   "being used to access the device."});
            writeString(hLatest, GetFirmwareVersionLatest());
            const HOBJ hUpdate = RegisterMethod(eiUpdateFirmware, "UpdateFirmware@i", &UpdateFirmwareStub);
            setVisibility(hUpdate, cvGuru);
            setDocString(hUpdate, "Updates the firmware of the device to the version embedded into the GenTL producer "
                                  "used to operate this device.");
        }
        RegisterProductionMethods();
        if (isFamilyIn(m_familyCode, {0x10003, 0x10005, 0x10006, 0x10007, 0x10009, 0x1000A, 0x1000B, 0x1000C, 0x1000D,
                                      0x1000E, kFamilyArdex3, kFamilyHalvet, kFamilySorvit})) {
            setDocString(GetEntry(eiFirmwareVersion), kFirmwareVersionDocBytesAndBits);
        } else if (m_familyCode == kFamilyPelkanOldest) {
            setDocString(GetEntry(eiFirmwareVersion), kFirmwareVersionDocBytes);
        }
        RegisterChangeCallback();
    } catch (...) {
        // A device the enumerator does not keep leaves no method behind that would call it.
        for (const uint32_t index : kOwnMethodEntries)
            removeIfPresent(GetEntry(index));
        throw;
    }
}

DevicePelkan::~DevicePelkan()
{
    // The methods hold this object; the entry list itself stays in the device list.
    removeIfPresent(m_hPropChangedStub);
    for (const uint32_t index : kOwnMethodEntries)
        removeIfPresent(GetEntry(index));
    try {
        const uint32_t slots = DescriptionLocationSlots();
        for (uint32_t n = 0; n < slots; ++n)
            removeIfPresent(LocationEntry(n, eiDownload));
    } catch (const Ezv&) {
        // The list went with the device list; nothing of it can call this object any more.
    }
}

void DevicePelkan::RegisterEntries(const DetectedDeviceInfo& info)
{
    const HOBJ hList = EntryList();
    registerEntry(hList, kIPAddressEntry);
    const HOBJ hMAC = registerEntry(hList, kMACAddressEntry);
    addTranslation(hMAC, macToString(info.macAddress).c_str(),
                   static_cast<int64_t>(info.macAddress & 0xFFFFFFFFFFFFull));
    for (const EntrySpec& spec : kInterfaceEntries)
        registerEntry(hList, spec);
    if (info.primaryApplicationSwitchoverSupported) {
        for (const EntrySpec& spec : kSwitchoverEntries)
            registerEntry(hList, spec);
    }
    for (const EntrySpec& spec : kAccessAndOptionEntries)
        registerEntry(hList, spec);

    CComponentAccessor entryList(GetDeviceListEntry());
    HOBJ hLocations = INVALID_ID;
    check(entryList,
          zvPropListCreate(&hLocations, "DescriptionFileLocations", 0, cfReadAccess | cfWriteAccess, kCallerFlag));
    const HOBJ hLocationsEntry = CComponentAccessor::registerSubList(
        entryList, hList, hLocations, "DescriptionFileLocations", eiDescriptionFileLocations);
    setDocString(hLocationsEntry, "The GenICam device description file location to use when opening the device.");

    const HOBJ hBehaviour = GetEntry(eiAcquisitionStartStopBehaviour);
    const bool isOwnProducer =
        m_pProducer != nullptr && m_pProducer->m_producerKind == GenTLProducerAdapter::kProducerKindOwn;
    if (!isOwnProducer || isFamilyInRange(m_familyCode, kFamilyTembarFirst, kFamilyTembarLast) ||
        m_familyCode == kFamilyDravil) {
        check(hBehaviour, zvPropRemoveTranslationTable(hBehaviour, kCallerFlag));
    }
    addTranslation(hBehaviour, "User", 1);

    const HOBJ hLayout = GetEntry(eiInterfaceLayout);
    check(hLayout, zvPropRemoveTranslationTable(hLayout, kCallerFlag));
    addTranslation(hLayout, "GenICam", 2);
    if (isFamilyIn(m_familyCode, {0x10002, 0x10003, 0x10005, 0x10006, 0x10007, kFamilyQuorin})) {
        addTranslation(hLayout, "DeviceSpecific", 1);
        writeInt32(hLayout, 1);
    }
}

void DevicePelkan::RegisterChangeCallback()
{
    char address[2 + 2 * sizeof(uintptr_t) + 1];
    std::snprintf(address, sizeof(address), "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(this));
    // An '@' of the serial would start the signature.
    std::string serial = GetSerial();
    std::replace(serial.begin(), serial.end(), '@', '_');
    const std::string name = serial + "_" + address + "_PropChangedStub@ii";
    m_hPropChangedStub = registerMethod(listOf(m_enumerator.GetCallbacksList()), name, &PropChangedStub, this,
                                        cfReadAccess | cfInvisible, kFirstFreeIndex);
    try {
        for (const uint32_t index : kChangeCallbackEntries) {
            const HOBJ hEntry = GetEntry(index);
            check(hEntry, zvCompRegisterCallback(hEntry, m_hPropChangedStub, 0, kCallerFlag));
        }
    } catch (...) {
        removeIfPresent(m_hPropChangedStub);
        m_hPropChangedStub = INVALID_ID;
        throw;
    }
}

HOBJ DevicePelkan::RegisterMethod(uint32_t index, const char* pFullName, ZvMethodFunction pFunction)
{
    return registerMethod(EntryList(), pFullName, pFunction, this, cfReadAccess, index);
}

HOBJ DevicePelkan::EntryList() const
{
    return listOf(GetDeviceListEntry());
}

bool DevicePelkan::HasEntry(uint32_t index) const
{
    return GetEntry(index) != INVALID_ID;
}

int32_t DevicePelkan::ReadEntryInt(uint32_t index) const
{
    return readInt32(GetEntry(index));
}

void DevicePelkan::WriteEntryInt(uint32_t index, int32_t value) const
{
    writeInt32(GetEntry(index), value);
}

void DevicePelkan::SetState(int32_t state) const
{
    WriteEntryInt(eiState, state);
}

void DevicePelkan::SetGrantedAccess(int32_t access) const
{
    WriteEntryInt(eiGrantedAccess, access);
}

bool DevicePelkan::IsOwnProducer() const
{
    return m_pProducer != nullptr && m_pProducer->m_producerKind == GenTLProducerAdapter::kProducerKindOwn;
}

uint32_t DevicePelkan::ToDeviceByteOrder(uint32_t value) const
{
    return m_TLType == "GEV" ? __builtin_bswap32(value) : value;
}

HOBJ DevicePelkan::GetCallbackListHandle(HOBJ hDefault)
{
    const HOBJ hCallbacks = m_enumerator.GetCallbacksList();
    return hasComponentAt(hCallbacks) ? hCallbacks : hDefault;
}

std::string DevicePelkan::GetDriverLibraryName() const
{
    return kDriverLibraryName;
}

// Trampolines of the methods.
namespace {

template <int (DevicePelkan::*pMember)()> int callMember(ParamRecord* pUserRecords, size_t userRecordCount)
{
    auto* pDevice = static_cast<DevicePelkan*>(ObjectFromUserRecords(pUserRecords, userRecordCount));
    if (pDevice == nullptr)
        return kObjectHandlerInvalidHandle;
    try {
        return (pDevice->*pMember)();
    } catch (const Ezv& error) {
        return ReportObjectHandlerError(pDevice->GetLogWriter(), __LINE__, error);
    }
}

} // namespace

int DevicePelkan::PropChangedStub(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*, size_t)
{
    return callMember<&DevicePelkan::PropChanged>(pUserRecords, userRecordCount);
}

int DevicePelkan::UpdateBootProgrammerStub(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*,
                                           size_t)
{
    return callMember<&DevicePelkan::UpdateBootProgrammer>(pUserRecords, userRecordCount);
}

int DevicePelkan::UpdateFirmwareStub(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*,
                                     size_t)
{
    return callMember<&DevicePelkan::UpdateFirmwareKRV_CA_RG>(pUserRecords, userRecordCount);
}

int DevicePelkan::WriteBootLoaderAndBootProgrammerStub(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                                       ParamRecord*, size_t)
{
    return callMember<&DevicePelkan::WriteBootLoaderAndBootProgrammer>(pUserRecords, userRecordCount);
}

} // namespace zv
