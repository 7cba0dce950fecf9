// The production methods of the device-list entry.
#include "gentlconsumer/DevicePelkan.h"

#include "base/textHelpers.h"
#include "devicePelkanEntries.h"
#include "driverframework/customFeaturesFile.h"
#include "gentlconsumer/deviceFamily.h"
#include "gentlconsumer/sensorInfoTable.h"
#include "kelvane/kelvaneSettings.h"

#include <optional>
#include <span>
#include <string>

namespace zv {

namespace {

using namespace treecalls;
using namespace pelkanentries;

constexpr const char* kFeatureSectionName = "trevant";
// Translation dictionaries, and values written whatever the file's access rights say.
constexpr unsigned int kFeaturesImportFlags = sfTranslationDicts | sfIgnoreWriteAccess;
constexpr int kFeaturesImportScope = 0;

constexpr Translation kNoYesTranslations[] = {{"No", 0}, {"Yes", 1}};

// The families of the production rows.
bool isProductionSetA(uint32_t family)
{
    return isFamilyIn(family, {0x10002, 0x10003, 0x10005, 0x10006, 0x10007, kFamilyQuorin, 0x1000A, 0x1000B, 0x1000C,
                               0x1000D, kFamilyArdex3, kFamilyHalvet, kFamilySorvit});
}

bool isProductionSetB(uint32_t family)
{
    return family != kFamilyPelkanOldest && isProductionSetA(family);
}

bool isProductionSetC(uint32_t family)
{
    return isFamilyIn(family,
                      {0x10003, 0x1000A, 0x1000B, 0x1000C, 0x1000D, kFamilyArdex3, kFamilyHalvet, kFamilySorvit});
}

bool isBoardFamily(uint32_t family)
{
    return isFamilyInRange(family, kFamilyPelkanRB, 0x1000D);
}

// The switches of the features file's "trevant" section.
class FeatureSwitches
{
public:
    explicit FeatureSwitches(HOBJ hSection) : m_hSection(hSection) {}

    // The switch's value; none when the section has no such entry.
    std::optional<int32_t> value(const char* pName) const
    {
        if (m_hSection == INVALID_ID)
            return std::nullopt;
        const HOBJ hSwitch = CComponentAccessor(m_hSection).findComponent(pName, smIgnoreLists | smIgnoreMethods, 0);
        if (hSwitch == INVALID_ID)
            return std::nullopt;
        return readInt32(hSwitch);
    }

    bool isOn(const char* pName) const { return value(pName).value_or(0) != 0; }

private:
    HOBJ m_hSection;
};

// The imported features file: a free list of the property tree, deleted with everything in it at the end of the
// scope.
struct ImportedFeaturesFile
{
    ImportedFeaturesFile(const ImportedFeaturesFile&) = delete;
    ImportedFeaturesFile& operator=(const ImportedFeaturesFile&) = delete;
    ImportedFeaturesFile() = default;
    ~ImportedFeaturesFile()
    {
        if (hOwner != INVALID_ID)
            zvPropListDelete(hOwner, kCallerFlag);
    }

    HOBJ hOwner = INVALID_ID;
    HOBJ hImported = kAppendIndex;
};

struct DataKey
{
    int32_t key;
    const char* pName;
    const char* pType;
};

constexpr DataKey kSensorKeys[] = {
    {0x11, "SensorType", "int, i.e. short"},          {0x12, "SensorColor", "int, i.e. short"},
    {0x13, "SensorRevisionMajor", "int, i.e. short"}, {0x14, "SensorRevisionMinor", "int, i.e. short"},
    {0x15, "SensorCode", "int, i.e. char"},           {0x16, "SensorReserved", "int, i.e. char"}};
constexpr DataKey kDeviceKeys[] = {
    {0x21, "DeviceSerial", "string[8]"},      {0x22, "DeviceProductName", "string[32]"},
    {0x23, "DeviceRevision", "string[4]"},    {0x24, "DevicePartNumber", "string[29]"},
    {0x25, "DeviceVendorName", "string[32]"}, {0x26, "DeviceOverTemperature", "int, i.e. char"}};
constexpr DataKey kArdex3Keys[] = {{0x61, "DeviceAX3Flags", "int, i.e. char"},
                                   {0x62, "DeviceAX3OffsetInProductName", "int, i.e. char"},
                                   {0x63, "DeviceAX3ZvSerial", "string[8]"},
                                   {0x64, "DeviceAX31UserSetDefault", "int, i.e. char"}};
constexpr DataKey kBoardKeys[] = {{0x101, "DeviceMainBoardRevision", "int, short.short"},
                                  {0x102, "DeviceSensorAdapterBoardRevision", "int, short.short"},
                                  {0x103, "DeviceIOBoardRevision", "int, short.short"},
                                  {0x104, "DeviceMainBoardItemNumber", "int, int"},
                                  {0x105, "DeviceSensorAdapterBoardItemNumber", "int, int"},
                                  {0x106, "DeviceIOBoardItemNumber", "int, int"},
                                  {0x107, "DeviceMainBoardSerialNumber", "int, int"},
                                  {0x108, "DeviceSensorAdapterBoardSerialNumber", "int, int"},
                                  {0x109, "DeviceIOBoardSerialNumber", "int, int"},
                                  {0x10A, "DeviceIOBoardType", "int, int"},
                                  {0x10B, "DeviceSensorAdapterBoardType", "int, int"},
                                  {0x10C, "DeviceMainBoardType", "int, int"}};

// The type column of the key lines starts at this column (tab stops every 8 columns).
constexpr size_t kTypeColumn = 56;
constexpr size_t kTabWidth = 8;

std::string keyLineStart(int32_t key)
{
    return sprintf("    0x%x - %4d - ", static_cast<unsigned>(key), key);
}

void appendKeyGroup(std::string& text, std::span<const DataKey> keys)
{
    for (const DataKey& key : keys) {
        std::string line = keyLineStart(key.key) + key.pName;
        size_t column = line.size();
        do {
            line += '\t';
            column = (column / kTabWidth + 1) * kTabWidth;
        } while (column < kTypeColumn);
        text += line + "- (" + key.pType + ")\n";
    }
    text += '\n';
}

// The documentation of "SetIntData@iii" and "SetStrData@iis": the keys the firmware of the family understands.
std::string dataKeyText(uint32_t family)
{
    std::string text = "SetData( key, value )\n\nwhere key is in\n";
    appendKeyGroup(text, kSensorKeys);
    appendKeyGroup(text, kDeviceKeys);
    if (family == kFamilyArdex3)
        appendKeyGroup(text, kArdex3Keys);
    text += keyLineStart(0x81) +
            "Version of the trevant library currently communicating with the device - (int, 0xAABBBBCC for major, "
            "minor, release)\n\n";
    if (family == kFamilyPelkanRB) {
        for (const DataKey& key : kBoardKeys)
            text += keyLineStart(key.key) + "KRV CA-RB: " + key.pName + " - (" + key.pType + ")\n";
        text += '\n';
    }
    return text;
}

} // namespace

void DevicePelkan::RegisterProductionMethods()
{
    if (!CustomFeaturesFileExists())
        return;
    ImportedFeaturesFile features;
    check(CComponentAccessor(INVALID_ID),
          zvPropListCreate(&features.hOwner, "trevantFeaturesFile", 0, cfReadAccess | cfWriteAccess, kCallerFlag));
    check(features.hOwner,
          zvPropListImportEx(features.hOwner, &features.hImported, GetCustomFeaturesFilePath(std::string()).c_str(),
                             kFeaturesImportFlags, kFeaturesImportScope, kCallerFlag));
    const HOBJ hSection = CComponentAccessor(features.hImported)
                              .findComponent(kFeatureSectionName, smIgnoreProperties | smIgnoreMethods, 0);
    if (hSection == INVALID_ID)
        return;
    const FeatureSwitches switches(hSection);
    const uint32_t family = m_familyCode;

    if (const std::optional<int32_t> report = switches.value("ReportLowLevelErrors");
        report && isProductionSetA(family))
        WriteEntryInt(eiReportLowLevelErrors, *report != 0 ? 1 : 0);
    if (switches.isOn("RegisterSetSerialAndTypeFunction") && isProductionSetA(family)) {
        const HOBJ hMethod = RegisterMethod(eiSetSerialAndType, "SetSerialAndType@iss", &SetSerialAndTypeStub);
        if (family == kFamilyArdex3)
            setDocString(hMethod, "This function can be used to set serial (first string parameter) and type (second "
                                  "string parameter). It is even possible to add our serial number if the customer "
                                  "wants to have a customized serial number. To do so, append the our serial number "
                                  "with a '_' to the first string parameter. Example: 'WHATEVER_FF001234'.");
    }
    if (switches.isOn("RegisterSetSensorTypeAndColorFunction") && isProductionSetB(family)) {
        const HOBJ hMethod =
            RegisterMethod(eiSetSensorTypeAndColor, "SetSensorTypeAndColor@iii", &SetSensorTypeAndColorStub);
        setDocString(hMethod, SensorListText(GetSensorInfoTable()).c_str());
    }
    if (const std::optional<int32_t> unlock = switches.value("UnlockZVCustomData");
        unlock && isProductionSetB(family)) {
        m_hUnlockCustomData = registerEntry(EntryList(), EntrySpec{.index = eiUnlockZVCustomData,
                                                                   .pName = "UnlockZVCustomData",
                                                                   .valueType = kTypeInt32,
                                                                   .flags = kFlagsRWF,
                                                                   .representation = crBoolean,
                                                                   .translations = kNoYesTranslations,
                                                                   .initialValue = *unlock != 0 ? 1 : 0});
    }
    if (switches.isOn("RegisterSetDeviceVersionFunction") && isProductionSetB(family)) {
        const HOBJ hMethod =
            RegisterMethod(eiSetDeviceVersion, "SetDeviceVersion@is", &SetDeviceVersionAndPartNumberStub);
        setDocString(hMethod, "The string parameter holds the device version. It is also possible to add the part "
                              "number ('Artikelnummer') using a '_' followed by the part number.");
    }
    if (switches.isOn("RegisterSetManufacturerAndMACFunction") &&
        isFamilyIn(family, {kFamilyPelkanOldest, kFamilyPelkanRA, 0x1000B, 0x1000C, 0x1000D})) {
        const HOBJ hMethod =
            RegisterMethod(eiSetManufacturerAndMAC, "SetManufacturerAndMACFunction@iss", &SetManufacturerAndMACStub);
        if (family != kFamilyPelkanOldest)
            setDocString(hMethod, "Setting the Manufacturer currently is not supported(must be 'ACME')! The MAC is NOT "
                                  "the actual MAC address but an offset. The numerical part of the serial number will "
                                  "be added to it!");
    }
    if (switches.isOn("RegisterSetFirmwareStorageLocationFunction") &&
        isFamilyIn(family,
                   {kFamilyPelkanRA, 0x10005, 0x10006, 0x10007, kFamilyQuorin, 0x1000A, 0x1000B, 0x1000C, 0x1000D})) {
        RegisterMethod(eiSetFirmwareStorageLocation, "SetFirmwareStorageLocation@ii", &SetFirmwareStorageLocationStub);
    }
    if (switches.isOn("RegisterDeviceSpecificInterfaceLayout") && isBoardFamily(family))
        addTranslation(GetEntry(eiInterfaceLayout), "DeviceSpecific", 1);
    if (switches.isOn("RegisterSetSensorRevisionAndCodeFunction") && isProductionSetC(family)) {
        const HOBJ hMethod =
            RegisterMethod(eiSetSensorRevisionAndCode, "SetSensorRevisionAndCode@iss", &SetSensorRevisionAndCodeStub);
        setDocString(hMethod, "First string parameter holds the device version; must be of 'a.b' format (a=major, "
                              "b=minor).\nSecond string parameter holds the additional sensor code; set to '0' if "
                              "unknown or irrelevant.");
    }
    if (switches.isOn("RegisterSetDataFunctions") && isProductionSetC(family)) {
        const std::string keys = dataKeyText(family);
        setDocString(RegisterMethod(eiSetIntData, "SetIntData@iii", &SetIntDataStub), keys.c_str());
        setDocString(RegisterMethod(eiSetStrData, "SetStrData@iis", &SetStrDataStub), keys.c_str());
    }
    if (switches.isOn("UnlockProductionFeatures") && family == kFamilyArdex3) {
        RegisterMethod(eiWriteBootLoaderAndBootProgrammer, "WriteBootLoaderAndBootProgrammer@i",
                       &WriteBootLoaderAndBootProgrammerStub);
    }
}

} // namespace zv
