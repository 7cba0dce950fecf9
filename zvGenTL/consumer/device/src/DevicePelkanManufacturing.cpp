// The manufacturing writes of the maker's cameras: serial, type, model, sensor and user data.
#include "gentlconsumer/DevicePelkan.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "devicePelkanCodes.h"
#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/driverResultCodes.h"
#include "gentlcommon/gigEVisionProtocol.h"
#include "gentlconsumer/GVCPTimeoutScope.h"
#include "gentlconsumer/GenTLProducerAdapter.h"
#include "gentlconsumer/deviceFamily.h"
#include "gentlconsumer/pelkanRegisters.h"
#include "kelvane/kelvane.h"
#include "osAbstraction/Socket.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <vector>

namespace zv {

namespace {

using namespace pelkanregisters;

constexpr int32_t kHWUpdateResultError = 2;
// GigE Vision bootstrap addresses whose register sizes the string registers share.
constexpr uint32_t kBootstrapSerialNumber = 0xD8;
constexpr uint32_t kBootstrapModelName = 0x68;
constexpr uint32_t kBootstrapDeviceVersion = 0x88;
constexpr uint32_t kBootstrapManufacturerName = 0x48;
constexpr size_t kMACFieldCount = 6;
constexpr size_t kMACFieldDigitsMax = 2;

size_t registerBytes(uint32_t bootstrapAddress)
{
    return GigEVision::GetBootstrapRegisterSize(bootstrapAddress);
}

// 0x10003 and the board-based variants 0x1000A-0x1000D.
bool isManufacturingSetA(uint32_t family)
{
    return isFamilyIn(family, {kFamilyPelkanRA, 0x1000A, 0x1000B, 0x1000C, 0x1000D});
}

bool isManufacturingSetB(uint32_t family)
{
    return isManufacturingSetA(family) || isFamilyIn(family, {0x10005, 0x10006, 0x10007, kFamilyQuorin});
}

bool isManufacturingSetM(uint32_t family)
{
    return isFamilyIn(family, {kFamilyPelkanOldest, kFamilyPelkanRA, 0x1000B, 0x1000C, 0x1000D});
}

std::vector<std::string> split(const std::string& text, const char* pDelimiters)
{
    std::vector<std::string> pieces;
    splitString(text, pDelimiters, pieces);
    return pieces;
}

// Six ':'-separated fields of one or two hexadecimal digits each.
bool isMACText(const std::string& text)
{
    size_t fields = 1;
    size_t digits = 0;
    for (const char c : text) {
        if (c == ':') {
            if (digits == 0)
                return false;
            ++fields;
            digits = 0;
        } else if (hexDigitValue(c) < 0 || ++digits > kMACFieldDigitsMax) {
            return false;
        }
    }
    return fields == kMACFieldCount && digits != 0;
}

// Optional leading white space, an optional sign and the digits up to the first other character; 0 without digits.
int32_t decimalValue(const std::string& text)
{
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int32_t>(value < INT32_MIN ? INT32_MIN : (value > INT32_MAX ? INT32_MAX : value));
}

// The text's length against the register's; the message and the last error for one that does not fit.
int checkStringRegister(const ILogMsgWriter& logWriter, size_t registerSize, const std::string& text)
{
    if (text.size() <= registerSize)
        return 0;
    const std::string message =
        sprintf("The string value you are trying to set is too long! The register size is %u bytes while the value "
                "you are trying to set ('%s') is %u bytes long",
                static_cast<unsigned>(registerSize), text.c_str(), static_cast<unsigned>(text.size()));
    logWriter.writeError("%s(%d): %s.\n", "WriteStringRegister", __LINE__, message.c_str());
    kelvaneSetLastError(kDmrInvalidParameter, message.c_str());
    return kDmrInvalidParameter;
}

} // namespace

int DevicePelkan::WriteRegister(uint64_t address, uint32_t value)
{
    size_t size = sizeof(value);
    return m_pProducer->pGCWritePort_(m_hPort, address, &value, &size);
}

int DevicePelkan::WriteStringRegister(uint64_t address, size_t registerSize, const std::string& text)
{
    if (const int result = checkStringRegister(GetLogWriter(), registerSize, text); result != 0)
        return result;
    std::vector<char> buffer(registerSize, '\0');
    text.copy(buffer.data(), text.size());
    size_t size = buffer.size();
    const GC_ERROR result = m_pProducer->pGCWritePort_(m_hPort, address, buffer.data(), &size);
    if (result != GC_ERR_SUCCESS) {
        GetLogWriter().writeError("%s: ERROR: Failed to write %d bytes to device(%d) at address 0x%x.\n",
                                  "WriteStringRegister", static_cast<int>(registerSize), result,
                                  static_cast<unsigned>(address));
        return result;
    }
    return 0;
}

int DevicePelkan::SetIntData(int32_t key, int32_t value)
{
    if (isManufacturingSetA(m_familyCode)) {
        const OpenScope scope(*this, DEVICE_ACCESS_CONTROL);
        if (!scope.IsDeviceOpen())
            return kDevAccessDenied;
        const GVCPTimeoutScope timeout(GVCPTimeoutScope::kFlashWriteTimeout_ms, m_pProducer, m_hDev.load(),
                                       GetLogWriter());
        return DoSetIntData(key, value, kKeyedIntData, kDataKey);
    }
    if (m_familyCode == kFamilyArdex3)
        return DoSetIntData(key, value, kArdex3KeyedIntData, kArdex3DataKey);
    if (m_familyCode == kFamilySorvit)
        return DoSetIntData(key, value, kKeyedIntData, kDataKey);
    return kDmrFunctionNotImplemented;
}

int DevicePelkan::DoSetIntData(int32_t key, int32_t value, uint64_t valueRegister, uint64_t keyRegister)
{
    const OpenScope scope(*this, DEVICE_ACCESS_CONTROL);
    if (!scope.IsDeviceOpen())
        return kDevAccessDenied;
    GC_ERROR result = WriteRegister(valueRegister, ToDeviceByteOrder(static_cast<uint32_t>(value)));
    if (result != GC_ERR_SUCCESS) {
        GetLogWriter().writeError("%s: ERROR: Failed to apply changes to int location(%d).\n", "DoSetIntData", result);
        return kDmrInternalError;
    }
    result = WriteRegister(keyRegister, ToDeviceByteOrder(static_cast<uint32_t>(key)));
    if (result != GC_ERR_SUCCESS) {
        GetLogWriter().writeError("%s: ERROR: Failed to apply changes to key location(%d).\n", "DoSetIntData", result);
        return kDmrInternalError;
    }
    return 0;
}

int DevicePelkan::SetStrData(int32_t key, const std::string& text)
{
    if (isManufacturingSetA(m_familyCode)) {
        // A text too long is refused before the device is opened.
        if (text.size() > kKeyedStringDataBytes)
            return DoSetStrData(key, text, kKeyedStringData, kDataKey, kKeyedStringDataBytes);
        const OpenScope scope(*this, DEVICE_ACCESS_CONTROL);
        if (!scope.IsDeviceOpen())
            return kDevAccessDenied;
        const GVCPTimeoutScope timeout(GVCPTimeoutScope::kFlashWriteTimeout_ms, m_pProducer, m_hDev.load(),
                                       GetLogWriter());
        return DoSetStrData(key, text, kKeyedStringData, kDataKey, kKeyedStringDataBytes);
    }
    if (m_familyCode == kFamilyArdex3)
        return DoSetStrData(key, text, kArdex3KeyedStringData, kArdex3DataKey, kArdex3KeyedStringDataBytes);
    if (m_familyCode == kFamilySorvit)
        return DoSetStrData(key, text, kKeyedStringData, kDataKey, kKeyedStringDataBytes);
    return kDmrFunctionNotImplemented;
}

int DevicePelkan::DoSetStrData(int32_t key, const std::string& text, uint64_t dataRegister, uint64_t keyRegister,
                               size_t registerSize)
{
    if (text.size() > registerSize) {
        GetLogWriter().writeError("%s: ERROR: Input string too long(%d, allowed is only %d).\n", "DoSetStrData",
                                  static_cast<int>(text.size()), static_cast<int>(registerSize));
        return kDmrInvalidParameter;
    }
    const OpenScope scope(*this, DEVICE_ACCESS_CONTROL);
    if (!scope.IsDeviceOpen())
        return kDevAccessDenied;
    // The key makes the device store the data register under it: after a failed data write it would store the
    // old content.
    if (WriteStringRegister(dataRegister, registerSize, text) != 0)
        return kDmrInternalError;
    const GC_ERROR result = WriteRegister(keyRegister, ToDeviceByteOrder(static_cast<uint32_t>(key)));
    if (result != GC_ERR_SUCCESS) {
        GetLogWriter().writeError("%s: ERROR: Failed to apply changes to key location(%d).\n", "DoSetStrData", result);
        return kDmrInternalError;
    }
    return 0;
}

int DevicePelkan::EnterManufacturerMode(const char* pFunction)
{
    const GC_ERROR result =
        WriteRegister(kOldestManufacturerModeNetwork, hostToNetworkLong(kOldestManufacturerModeEnterCode));
    if (result == GC_ERR_SUCCESS)
        return 0;
    const std::string text = sprintf("ERROR: Failed to switch to manufacturer mode(%d)", result);
    WriteEntryInt(eiHWUpdateResult, kHWUpdateResultError);
    GetLogWriter().writeError("%s: %s.\n", pFunction, text.c_str());
    return kDmrInternalError;
}

int DevicePelkan::SetSerialAndType(const std::string& serial, const std::string& type)
{
    const uint32_t family = m_familyCode;
    const bool isNewerBlock = isManufacturingSetB(family) || family == kFamilySorvit;
    if (!isNewerBlock && family != kFamilyArdex3 && family != kFamilyPelkanOldest && family != kFamilyHalvet)
        return kDmrFunctionNotImplemented;
    if (family == kFamilyHalvet)
        return DoSetSerialAndType(serial, type);

    // Every text is checked before the device is opened, so that a refused one leaves the device as it was.
    std::vector<std::string> pieces{serial};
    if (family == kFamilyArdex3) {
        pieces = split(serial, "_");
        if (pieces.size() > 2) {
            GetLogWriter().writeError("%s: ERROR: Too many parameters '%s'!\n", "DoSetSerialAndType", serial.c_str());
            return kDevWrongInputParamCount;
        }
        if (pieces.size() == 2) {
            if (const int result = checkStringRegister(GetLogWriter(), kArdex3KeyedStringDataBytes, pieces[1]);
                result != 0)
                return result;
        }
    }
    for (const std::string& piece : pieces) {
        if (const int result = checkStringRegister(GetLogWriter(), registerBytes(kBootstrapSerialNumber), piece);
            result != 0)
            return result;
    }
    if (const int result = checkStringRegister(GetLogWriter(), registerBytes(kBootstrapModelName), type); result != 0)
        return result;

    if (family == kFamilyArdex3 || family == kFamilySorvit)
        return DoSetSerialAndType(serial, type);
    const OpenScope scope(*this, DEVICE_ACCESS_CONTROL);
    if (!scope.IsDeviceOpen())
        return kDevAccessDenied;
    const GVCPTimeoutScope timeout(GVCPTimeoutScope::kFlashWriteTimeout_ms, m_pProducer, m_hDev.load(), GetLogWriter());
    return DoSetSerialAndType(serial, type);
}

int DevicePelkan::DoSetSerialAndType(const std::string& serial, const std::string& type)
{
    const OpenScope scope(*this, DEVICE_ACCESS_CONTROL);
    if (!scope.IsDeviceOpen())
        return kDevAccessDenied;
    const size_t serialBytes = registerBytes(kBootstrapSerialNumber);
    int result = 0;
    uint32_t status = 0;
    if (isManufacturingSetB(m_familyCode) || m_familyCode == kFamilySorvit) {
        status = static_cast<uint32_t>(WriteStringRegister(kSerialNumber, serialBytes, serial));
        DoSetModel_zvEmbedded(type, status, result);
    } else if (m_familyCode == kFamilyArdex3) {
        const std::vector<std::string> pieces = split(serial, "_");
        if (pieces.empty()) {
            status = static_cast<uint32_t>(WriteStringRegister(kSerialNumber, serialBytes, std::string()));
        } else if (pieces.size() == 1) {
            const int cleared =
                !serial.empty() && serial.back() == '_' ? SetStrData(kKeyArdex3Serial, std::string()) : 0;
            status = static_cast<uint32_t>(WriteStringRegister(kSerialNumber, serialBytes, pieces[0])) |
                     static_cast<uint32_t>(cleared);
        } else if (pieces.size() == 2) {
            const int ownSerial = SetStrData(kKeyArdex3Serial, pieces[1]);
            status = static_cast<uint32_t>(ownSerial) |
                     static_cast<uint32_t>(WriteStringRegister(kSerialNumber, serialBytes, pieces[0]));
        } else {
            GetLogWriter().writeError("%s: ERROR: Too many parameters '%s'!\n", "DoSetSerialAndType", serial.c_str());
            return kDevWrongInputParamCount;
        }
        DoSetModel_zvEmbedded(type, status, result);
    } else if (m_familyCode == kFamilyPelkanOldest) {
        if (EnterManufacturerMode("DoSetSerialAndType") != 0)
            return kDmrInternalError;
        // A failed write ends the sequence, nothing is committed; the manufacturer mode is left in every case.
        if (WriteStringRegister(kOldestSerialNumber, serialBytes, serial) != 0 ||
            WriteStringRegister(kOldestModelName, registerBytes(kBootstrapModelName), type) != 0) {
            result = kDmrInternalError;
        } else if (const GC_ERROR commit =
                       WriteRegister(kOldestCommitNetwork, hostToNetworkLong(kOldestFlashCommitCode));
                   commit != GC_ERR_SUCCESS) {
            GetLogWriter().writeError("%s: ERROR: Failed to apply changes to flash(%d).\n", "DoSetSerialAndType",
                                      commit);
            result = kDmrInternalError;
        }
        if (const GC_ERROR leave =
                WriteRegister(kOldestManufacturerModeNetwork, hostToNetworkLong(kOldestManufacturerModeLeaveCode));
            leave != GC_ERR_SUCCESS) {
            GetLogWriter().writeError("%s: ERROR: Failed to switch off manufacturer mode(%d).\n", "DoSetSerialAndType",
                                      leave);
            result = kDmrInternalError;
        }
    } else {
        GetLogWriter().writeError("%s: ERROR: Implementation missing! This device is NOT based on zvEmbedded.\n",
                                  "DoSetSerialAndType");
        return kDmrFunctionNotImplemented;
    }
    return result;
}

void DevicePelkan::DoSetModel_zvEmbedded(const std::string& type, uint32_t& status, int& result)
{
    status |= static_cast<uint32_t>(WriteStringRegister(kModelName, registerBytes(kBootstrapModelName), type));
    status |= static_cast<uint32_t>(WriteRegister(kCommit, ToDeviceByteOrder(kModelDataCommitCode)));
    if (status != 0) {
        GetLogWriter().writeError("%s: ERROR: Failed to apply changes to flash(%d).\n", "DoSetModel_zvEmbedded",
                                  static_cast<int>(status));
        result = kDmrInternalError;
    }
}

int DevicePelkan::SetSensorTypeAndColor(int32_t sensorType, int32_t colorOption)
{
    if (isManufacturingSetB(m_familyCode)) {
        const OpenScope scope(*this, DEVICE_ACCESS_CONTROL);
        if (!scope.IsDeviceOpen())
            return kDevAccessDenied;
        const GVCPTimeoutScope timeout(GVCPTimeoutScope::kFlashWriteTimeout_ms, m_pProducer, m_hDev.load(),
                                       GetLogWriter());
        return DoSetSensorTypeAndColor(sensorType, colorOption, kSensorType, kSensorColorOption);
    }
    if (m_familyCode == kFamilyArdex3)
        return DoSetSensorTypeAndColor(sensorType, colorOption, kArdex3SensorType, kArdex3SensorColorOption);
    if (m_familyCode == kFamilyHalvet || m_familyCode == kFamilySorvit)
        return DoSetSensorTypeAndColor(sensorType, colorOption, kSensorType, kSensorColorOption);
    return kDmrFunctionNotImplemented;
}

int DevicePelkan::DoSetSensorTypeAndColor(int32_t sensorType, int32_t colorOption, uint64_t typeRegister,
                                          uint64_t colorRegister)
{
    const OpenScope scope(*this, DEVICE_ACCESS_CONTROL);
    if (!scope.IsDeviceOpen())
        return kDevAccessDenied;
    const struct
    {
        uint64_t address;
        uint32_t value;
        const char* pWhat;
    } writes[] = {
        {typeRegister, static_cast<uint32_t>(sensorType), "sensor type location"},
        {colorRegister, static_cast<uint32_t>(colorOption), "sensor color option location"},
        {kCommit, kSensorDataCommitCode, "flash"},
    };
    for (const auto& write : writes) {
        const GC_ERROR result = WriteRegister(write.address, ToDeviceByteOrder(write.value));
        if (result != GC_ERR_SUCCESS) {
            GetLogWriter().writeError("%s: ERROR: Failed to apply changes to %s(%d).\n", "DoSetSensorTypeAndColor",
                                      write.pWhat, result);
            return kDmrInternalError;
        }
    }
    return 0;
}

int DevicePelkan::SetDeviceVersionAndPartNumber(const std::string& version)
{
    if (isManufacturingSetB(m_familyCode) || m_familyCode == kFamilyHalvet || m_familyCode == kFamilySorvit) {
        if (const int result = checkStringRegister(GetLogWriter(), registerBytes(kBootstrapDeviceVersion), version);
            result != 0)
            return result;
        const OpenScope scope(*this, DEVICE_ACCESS_CONTROL);
        if (!scope.IsDeviceOpen())
            return kDevAccessDenied;
        if (WriteStringRegister(kDeviceVersion, registerBytes(kBootstrapDeviceVersion), version) != 0)
            return kDmrInternalError;
        const GC_ERROR result = WriteRegister(kCommit, hostToNetworkLong(kModelDataCommitCode));
        if (result != GC_ERR_SUCCESS) {
            GetLogWriter().writeError("%s: ERROR: Failed to apply changes to flash(%d).\n",
                                      "SetDeviceVersionAndPartNumber", result);
            return kDmrInternalError;
        }
        return 0;
    }
    if (m_familyCode != kFamilyArdex3)
        return kDmrFunctionNotImplemented;
    const std::vector<std::string> pieces = split(version, "_");
    if (pieces.size() > 2) {
        GetLogWriter().writeError("%s: ERROR: Too many parameters '%s'!\n", "SetDeviceVersionAndPartNumber",
                                  version.c_str());
        return kDevWrongInputParamCount;
    }
    for (const std::string& piece : pieces) {
        if (const int result = checkStringRegister(GetLogWriter(), kArdex3KeyedStringDataBytes, piece); result != 0)
            return result;
    }
    const OpenScope scope(*this, DEVICE_ACCESS_CONTROL);
    if (!scope.IsDeviceOpen())
        return kDevAccessDenied;
    std::vector<std::pair<int32_t, std::string>> items;
    items.emplace_back(kKeyDeviceRevision, pieces.empty() ? std::string() : pieces[0]);
    if (pieces.size() == 2)
        items.emplace_back(kKeyDevicePartNumber, pieces[1]);
    else if (pieces.size() == 1 && version.back() == '_')
        items.emplace_back(kKeyDevicePartNumber, std::string());
    for (const auto& [key, text] : items) {
        if (SetStrData(key, text) != 0)
            return kDmrInternalError;
    }
    return 0;
}

int DevicePelkan::SetFirmwareStorageLocation(int32_t location)
{
    if (!isManufacturingSetB(m_familyCode))
        return kDmrFunctionNotImplemented;
    const OpenScope scope(*this, DEVICE_ACCESS_CONTROL);
    if (!scope.IsDeviceOpen())
        return kDevAccessDenied;
    const GC_ERROR result =
        WriteRegister(kFirmwareStorageLocationNetwork, hostToNetworkLong(static_cast<uint32_t>(location)));
    if (result != GC_ERR_SUCCESS) {
        GetLogWriter().writeError("%s: ERROR: Failed to apply changes to firmware storage location(%d).\n",
                                  "SetFirmwareStorageLocation", result);
        return kDmrInternalError;
    }
    return 0;
}

int DevicePelkan::SetManufacturerAndMAC(const std::string& manufacturer, const std::string& mac)
{
    if (!isManufacturingSetM(m_familyCode))
        return kDmrFunctionNotImplemented;
    // A malformed MAC would be stored as 0: the texts are checked before the device is opened.
    if (!isMACText(mac)) {
        GetLogWriter().writeError("%s: ERROR: Invalid MAC address '%s', six ':'-separated hexadecimal numbers "
                                  "expected!\n",
                                  "SetManufacturerAndMAC", mac.c_str());
        return kDevWrongInputParamCount;
    }
    const bool isOldest = m_familyCode == kFamilyPelkanOldest;
    const std::string name = manufacturer == "zv" ? std::string("Torvane GmbH") : manufacturer;
    if (isOldest) {
        if (const int result = checkStringRegister(GetLogWriter(), registerBytes(kBootstrapManufacturerName), name);
            result != 0)
            return result;
    } else if (manufacturer != "ACME") {
        const std::string text = sprintf(
            "I told you currently 'manufacturer' must be 'ACME' but you tried to set it to '%s'", manufacturer.c_str());
        GetLogWriter().writeError("%s(%d): %s.\n", "SetManufacturerAndMAC", __LINE__, text.c_str());
        kelvaneSetLastError(kDmrInternalError, text.c_str());
        return kDmrInternalError;
    }

    const OpenScope scope(*this, DEVICE_ACCESS_CONTROL);
    if (!scope.IsDeviceOpen())
        return kDevAccessDenied;
    const uint64_t value = macStringToUInt64(mac);
    const uint32_t upper = hostToNetworkLong(static_cast<uint32_t>((value >> 32) & 0xFFFF));
    const uint32_t lower = hostToNetworkLong(static_cast<uint32_t>(value & 0xFFFFFFFFu));

    if (!isOldest) {
        // A failed write ends the sequence before the commit.
        if (const GC_ERROR result = WriteRegister(kMACOffsetHighNetwork, upper); result != GC_ERR_SUCCESS) {
            GetLogWriter().writeError("%s: ERROR: Failed to write upper 2 bytes of MAC address offset(%d).\n",
                                      "SetManufacturerAndMAC", result);
            return kDmrInternalError;
        }
        if (const GC_ERROR result = WriteRegister(kMACOffsetLowNetwork, lower); result != GC_ERR_SUCCESS) {
            GetLogWriter().writeError("%s: ERROR: Failed to write lower 4 bytes of MAC address offset(%d).\n",
                                      "SetManufacturerAndMAC", result);
            return kDmrInternalError;
        }
        const GVCPTimeoutScope timeout(GVCPTimeoutScope::kFlashWriteTimeout_ms, m_pProducer, m_hDev.load(),
                                       GetLogWriter());
        if (const GC_ERROR result = WriteRegister(kCommit, ToDeviceByteOrder(kModelDataCommitCode));
            result != GC_ERR_SUCCESS) {
            GetLogWriter().writeError("%s: ERROR: Failed to apply changes to EEPROM(%d).\n", "SetManufacturerAndMAC",
                                      result);
            return kDmrInternalError;
        }
        return 0;
    }

    if (EnterManufacturerMode("SetManufacturerAndMAC") != 0)
        return kDmrInternalError;
    int result = 0;
    // A failed write ends the sequence, nothing is committed; the manufacturer mode is left in every case.
    if (WriteStringRegister(kOldestManufacturerName, registerBytes(kBootstrapManufacturerName), name) != 0) {
        result = kDmrInternalError;
    } else if (const GC_ERROR high = WriteRegister(kOldestMACHighNetwork, upper); high != GC_ERR_SUCCESS) {
        GetLogWriter().writeError("%s: ERROR: Failed to write upper 2 bytes of MAC address(%d).\n",
                                  "SetManufacturerAndMAC", high);
        result = kDmrInternalError;
    } else if (const GC_ERROR low = WriteRegister(kOldestMACLowNetwork, lower); low != GC_ERR_SUCCESS) {
        GetLogWriter().writeError("%s: ERROR: Failed to write lower 4 bytes of MAC address(%d).\n",
                                  "SetManufacturerAndMAC", low);
        result = kDmrInternalError;
    }
    const GVCPTimeoutScope timeout(GVCPTimeoutScope::kFlashWriteTimeout_ms, m_pProducer, m_hDev.load(), GetLogWriter());
    if (result == 0) {
        if (const GC_ERROR commit = WriteRegister(kOldestCommitNetwork, hostToNetworkLong(kOldestFlashCommitCode));
            commit != GC_ERR_SUCCESS) {
            GetLogWriter().writeError("%s: ERROR: Failed to apply changes to flash(%d).\n", "SetManufacturerAndMAC",
                                      commit);
            result = kDmrInternalError;
        }
    }
    if (const GC_ERROR leave =
            WriteRegister(kOldestManufacturerModeNetwork, hostToNetworkLong(kOldestManufacturerModeLeaveCode));
        leave != GC_ERR_SUCCESS) {
        GetLogWriter().writeError("%s: ERROR: Failed to switch off manufacturer mode(%d).\n", "SetManufacturerAndMAC",
                                  leave);
        result = kDmrInternalError;
    }
    return result;
}

int DevicePelkan::SetSensorRevisionAndCode(const std::string& revision, const std::string& code)
{
    if (!isManufacturingSetA(m_familyCode) && m_familyCode != kFamilyArdex3 && m_familyCode != kFamilyHalvet &&
        m_familyCode != kFamilySorvit)
        return kDmrFunctionNotImplemented;
    const std::vector<std::string> pieces = split(revision, ".");
    if (pieces.size() != 2) {
        GetLogWriter().writeError("%s: ERROR: Wrong revision format, must be major.minor e.g. 1.0 but was '%s'!\n",
                                  "SetSensorRevisionAndCode", revision.c_str());
        return kDevWrongInputParamCount;
    }
    const OpenScope scope(*this, DEVICE_ACCESS_CONTROL);
    if (!scope.IsDeviceOpen())
        return kDevAccessDenied;
    const int major = SetIntData(kKeySensorRevisionMajor, decimalValue(pieces[0]));
    const int minor = SetIntData(kKeySensorRevisionMinor, decimalValue(pieces[1]));
    const int sensorCode = SetIntData(kKeySensorCode, decimalValue(code));
    return major | minor | sensorCode;
}

// ---- Method entries ----

namespace {

std::string textOf(const ParamRecord& record)
{
    return record.type == prtString && record.value.pcRep != nullptr ? std::string(record.value.pcRep) : std::string();
}

// Checks the records of a manufacturing method and runs call (device, caller records) as the entry pEntry.
template <typename TCall>
int callManufacturingMember(const char* pEntry, size_t needed, ParamRecord* pUserRecords, size_t userRecordCount,
                            ParamRecord* pCallerRecords, size_t callerRecordCount, TCall call)
{
    auto* pDevice = static_cast<DevicePelkan*>(ObjectFromUserRecords(pUserRecords, userRecordCount));
    if (pDevice == nullptr)
        return kDevHandleInvalid;
    if (callerRecordCount < needed) {
        pDevice->GetLogWriter().writeError("%s: ERROR!!! Too few parameters(got %d, need %d).\n", pEntry,
                                           static_cast<int>(callerRecordCount), static_cast<int>(needed));
        return kDevWrongInputParamCount;
    }
    if (pCallerRecords == nullptr) {
        pDevice->GetLogWriter().writeError("%s: ERROR!!! Input parameter invalid.\n", pEntry);
        return kDevInputParamInvalid;
    }
    try {
        return call(*pDevice, pCallerRecords);
    } catch (const Ezv& error) {
        pDevice->GetLogWriter().writeError("%s: Exception: %s(%d)\n", pEntry, error.getErrorString().c_str(),
                                           error.getErrorCode());
        return error.getErrorCode();
    }
}

} // namespace

int DevicePelkan::SetSerialAndTypeStub(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                       ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    return callManufacturingMember(__func__, 2, pUserRecords, userRecordCount, pCallerRecords, callerRecordCount,
                                   [](DevicePelkan& device, const ParamRecord* pParams) {
                                       return device.SetSerialAndType(textOf(pParams[0]), textOf(pParams[1]));
                                   });
}

int DevicePelkan::SetSensorTypeAndColorStub(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                            ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    return callManufacturingMember(__func__, 2, pUserRecords, userRecordCount, pCallerRecords, callerRecordCount,
                                   [](DevicePelkan& device, const ParamRecord* pParams) {
                                       return device.SetSensorTypeAndColor(pParams[0].value.intRep,
                                                                           pParams[1].value.intRep);
                                   });
}

int DevicePelkan::SetDeviceVersionAndPartNumberStub(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                                    ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    return callManufacturingMember(__func__, 1, pUserRecords, userRecordCount, pCallerRecords, callerRecordCount,
                                   [](DevicePelkan& device, const ParamRecord* pParams) {
                                       return device.SetDeviceVersionAndPartNumber(textOf(pParams[0]));
                                   });
}

int DevicePelkan::SetManufacturerAndMACStub(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                            ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    return callManufacturingMember(__func__, 2, pUserRecords, userRecordCount, pCallerRecords, callerRecordCount,
                                   [](DevicePelkan& device, const ParamRecord* pParams) {
                                       return device.SetManufacturerAndMAC(textOf(pParams[0]), textOf(pParams[1]));
                                   });
}

int DevicePelkan::SetFirmwareStorageLocationStub(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                                 ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    return callManufacturingMember(__func__, 1, pUserRecords, userRecordCount, pCallerRecords, callerRecordCount,
                                   [](DevicePelkan& device, const ParamRecord* pParams) {
                                       return device.SetFirmwareStorageLocation(pParams[0].value.intRep);
                                   });
}

int DevicePelkan::SetSensorRevisionAndCodeStub(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                               ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    return callManufacturingMember(__func__, 2, pUserRecords, userRecordCount, pCallerRecords, callerRecordCount,
                                   [](DevicePelkan& device, const ParamRecord* pParams) {
                                       return device.SetSensorRevisionAndCode(textOf(pParams[0]), textOf(pParams[1]));
                                   });
}

int DevicePelkan::SetIntDataStub(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                 ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    return callManufacturingMember(__func__, 2, pUserRecords, userRecordCount, pCallerRecords, callerRecordCount,
                                   [](DevicePelkan& device, const ParamRecord* pParams) {
                                       return device.SetIntData(pParams[0].value.intRep, pParams[1].value.intRep);
                                   });
}

int DevicePelkan::SetStrDataStub(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                 ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    return callManufacturingMember(__func__, 2, pUserRecords, userRecordCount, pCallerRecords, callerRecordCount,
                                   [](DevicePelkan& device, const ParamRecord* pParams) {
                                       return device.SetStrData(pParams[0].value.intRep, textOf(pParams[1]));
                                   });
}

} // namespace zv
