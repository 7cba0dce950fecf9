// The firmware update steps and flows of the "GenICam" layout on a device's file access.
#include "gentlconsumer/CGenICamFirmwareUpdate.h"

#include "base/CZipFile.h"
#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/CDriver.h"
#include "driverframework/DeviceBase.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/DevicePelkan.h"
#include "gentlconsumer/GenICamAdapter.h"
#include "gentlconsumer/PackageDescriptionFileParser.h"
#include "gentlconsumer/firmwareArchiveNames.h"
#include "gentlconsumer/genICamExceptionLog.h"
#include "gentlconsumer/nodeMapLookups.h"
#include "gentlconsumer/pelkanListIndices.h"
#include "gentlconsumer/pollingScopes.h"
#include "kelvane/kelvane.h"
#include "kelvane/kelvaneSettings.h"
#include "osAbstraction/CStopWatch.h"
#include "osAbstraction/timeHelpers.h"

#include <genapi/DevFileStream.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <iostream>
#include <limits>

namespace zv {

using namespace treecalls;

namespace {

constexpr uint32_t kProgressWarning = static_cast<uint32_t>(-1);
constexpr uint32_t kProgressSaveUserSets = 10;
constexpr uint32_t kProgressBootProgrammer = 20;
constexpr uint32_t kProgressErase = 15;
constexpr uint32_t kProgressUpload = 25;
constexpr uint32_t kProgressUploadStep = 5;
constexpr uint32_t kProgressUploaded = 90;
constexpr uint32_t kProgressUploadedSecond = 86;
constexpr uint32_t kProgressReboot = 89;
constexpr uint32_t kProgressAwaitingDevice = 90;
constexpr uint32_t kProgressLoadUserSets = 95;
constexpr uint32_t kProgressFpgaMax = 89;
// Upload reports: one after every (steps + 1)-th block, steps = blocks / kUploadReportDivisor.
constexpr uint64_t kUploadReportDivisor = 12;
constexpr uint32_t kEraseRetries = 30;
constexpr uint32_t kEraseInterval_ms = 1000;
constexpr uint32_t kFlashRetries = 30;
constexpr uint32_t kFlashInterval_ms = 5000;
constexpr uint32_t kResetRetries = 5;
constexpr uint32_t kResetInterval_ms = 1000;
constexpr uint32_t kHalvetUpdateRetries = 5;
constexpr uint32_t kHalvetUpdateInterval_ms = 1000;
constexpr uint32_t kCM3Settle_ms = 3000;
constexpr uint32_t kFpgaErasePause_ms = 1000;
constexpr uint32_t kFpgaCloseInterval_ms = 100;
constexpr uint32_t kFpgaClosePolls = 599;
constexpr uint32_t kFpgaBlockRetries = 50;
constexpr uint32_t kFpgaRetryInterval_ms = 100;
constexpr uint64_t kFpgaReportBytes = 65536;
constexpr const char* kFirmwareFileName = "DeviceFirmware";
constexpr const char* kFpgaFileName = "FPGA";
constexpr const char* kSuccess = "Success";

template <class T> GenApi::CPointer<T> implemented(const GenApi::CNodeMapRef& nodeMap, const char* pName)
{
    return GenApi::CPointer<T>(GetImplementedNode(nodeMap, pName));
}

std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

} // namespace

void SetFeatureStringIfDifferent(const GenApi::CValuePtr& pFeature, const char* pText)
{
    if (!pFeature)
        return;
    const GenApi::EAccessMode mode = pFeature->GetAccessMode();
    if (GenApi::IsReadable(mode)) {
        if (std::string(pFeature->ToString(false)) != pText)
            pFeature->FromString(pText, true);
    } else if (mode == GenApi::WO) {
        pFeature->FromString(pText, true);
    }
}

CGenICamFirmwareUpdate::CGenICamFirmwareUpdate(CDriver& driver, GenICamAdapter& remoteDevice,
                                               GenApi::CNodeMapRef* pDeviceModuleNodeMap, FirmwareUpdateHooks hooks)
    : CGenICamFirmwareFiles(driver), m_remoteDevice(remoteDevice), m_pDeviceModuleNodeMap(pDeviceModuleNodeMap),
      m_hooks(std::move(hooks))
{
    if (!m_hooks.sleep)
        m_hooks.sleep = [](uint32_t milliseconds) { sleepMs(milliseconds); };
    // The boot programmer belongs to devices of the system's own producer.
    if (auto* pDevice = dynamic_cast<DevicePelkan*>(&driver.GetDevice()); pDevice != nullptr) {
        if (!m_hooks.isBootProgrammerOutdated)
            m_hooks.isBootProgrammerOutdated = [pDevice] { return pDevice->IsArdex3BootProgrammerOutdated(); };
        if (!m_hooks.updateBootProgrammer)
            m_hooks.updateBootProgrammer = [pDevice] { return pDevice->UpdateBootProgrammer(); };
    }
}

void CGenICamFirmwareUpdate::Sleep(uint32_t milliseconds) const
{
    m_hooks.sleep(milliseconds);
}

void CGenICamFirmwareUpdate::WriteStatus(const std::string& message) const
{
    writeString(entryOf(GetFirmwareUpdateList(), kFirmwareStatusMessageIndex), message);
}

std::string CGenICamFirmwareUpdate::DeviceText(uint32_t index) const
{
    return CComponentAccessor(GetDeviceEntry(index)).readValueAsString();
}

int CGenICamFirmwareUpdate::ReportFlowFailure(const char* pFunction, int line, int code, const std::string& message,
                                              bool withStatus) const
{
    if (withStatus)
        WriteStatus(message);
    GetFirmwareDriver().GetLogWriter().writeError("%s(%d): %s.\n", pFunction, line, message.c_str());
    kelvaneSetLastError(code, message.c_str());
    return code;
}

// ---- Steps ----

int CGenICamFirmwareUpdate::SaveUserSets(std::string& settingName, const CStopWatch& updateTimer)
{
    CDriver& driver = GetFirmwareDriver();
    sprintfAssign(settingName, "%s_%p", DeviceText(DeviceBase::eiSerial).c_str(), static_cast<const void*>(this));
    driver.FirmwareUpdateProgressCallback(kProgressSaveUserSets, updateTimer.elapsed());
    if (driver.SaveSettings(settingName, kUserSetStorageFlags, kUserSetScope) == 0)
        return 0;
    driver.FirmwareUpdateProgressCallback(kProgressSaveUserSets, updateTimer.elapsed());
    if (driver.SaveSettings(settingName, kUserSetFallbackStorageFlags, kUserSetScope) == 0)
        return 0;
    return kDmrExecutionFailed;
}

int CGenICamFirmwareUpdate::LoadUserSets(const std::string& settingName, const CStopWatch& updateTimer)
{
    CDriver& driver = GetFirmwareDriver();
    const ILogMsgWriter& log = driver.GetLogWriter();
    if (settingName.empty()) {
        const std::string message = "ERROR: Failed to load the user sets of the device";
        WriteStatus(message);
        log.writeError("%s: %s\n", "LoadUserSets", message.c_str());
        return kDmrExecutionFailed;
    }
    driver.FirmwareUpdateProgressCallback(kProgressLoadUserSets, updateTimer.elapsed());
    if (driver.LoadSettings(settingName, kUserSetStorageFlags, kUserSetScope, false) != 0) {
        driver.FirmwareUpdateProgressCallback(kProgressLoadUserSets, updateTimer.elapsed());
        if (driver.LoadSettings(settingName, kUserSetFallbackStorageFlags, kUserSetScope, false) != 0)
            return kDmrExecutionFailed;
    }
    if (zvDeleteSetting(settingName.c_str(), sfRAM, kUserSetScope, kCallerFlag) != 0)
        log.writeError("%s: Deleting setting failed.\n", "LoadUserSets");
    return 0;
}

int CGenICamFirmwareUpdate::EraseDeviceFirmware()
{
    const GenApi::CNodeMapRef& nodeMap = m_remoteDevice.GetNodeMap();
    const auto pFileSelector = implemented<GenApi::IEnumeration>(nodeMap, "FileSelector");
    const auto pOperationSelector = implemented<GenApi::IEnumeration>(nodeMap, "FileOperationSelector");
    const auto pExecute = implemented<GenApi::ICommand>(nodeMap, "FileOperationExecute");
    pFileSelector->FromString(kFirmwareFileName, true);
    pOperationSelector->FromString("Delete", true);
    return ExecuteCommandAndWait(pExecute, kEraseRetries, kEraseInterval_ms, m_hooks.sleep) ? 0 : kDmrExecutionFailed;
}

int CGenICamFirmwareUpdate::UploadFirmwareFile(const uint8_t* pContent, uint64_t size, uint64_t blockSize,
                                               const CStopWatch& updateTimer)
{
    CDriver& driver = GetFirmwareDriver();
    const ILogMsgWriter& log = driver.GetLogWriter();
    const auto fail = [&](int code, const std::string& message) {
        log.writeError("%s: %s.\n", "UploadFirmwareFile", message.c_str());
        WriteStatus(message);
        return code;
    };
    if (blockSize == 0 || (pContent == nullptr && size != 0))
        return fail(kDmrInvalidParameter, "ERROR: No firmware content or no block size given");
    // One stream write takes at most a streamsize.
    const uint64_t writeBytes =
        std::min<uint64_t>(blockSize, static_cast<uint64_t>(std::numeric_limits<std::streamsize>::max()));

    GenApi::ODevFileStream stream(m_remoteDevice.GetNodeMap()._GetNodeMap(), kFirmwareFileName,
                                  std::ios::out | std::ios::trunc);
    if (stream.fail() || stream.bad()) {
        stream.close();
        return fail(kDmrFileAccessError, "ERROR: Failed to upload file to device");
    }

    if (size != 0) {
        const uint64_t steps = (size / writeBytes) / kUploadReportDivisor;
        uint64_t counter = 0;
        uint32_t progress = kProgressUpload;
        for (uint64_t offset = 0; offset < size;) {
            const uint64_t chunk = std::min(writeBytes, size - offset);
            stream.write(reinterpret_cast<const char*>(pContent + offset), static_cast<std::streamsize>(chunk));
            if (counter < steps) {
                ++counter;
            } else {
                progress += kProgressUploadStep;
                counter = 0;
                // The stream closes the file when it goes.
                if (driver.DoFirmwareUpdateInfoCallback(kProgressUpload, progress, updateTimer.elapsed()) != 0)
                    return kDmrExecutionFailed;
            }
            offset += chunk;
        }
    }
    if (!stream.good()) {
        stream.close();
        return fail(kDmrInternalError, "ERROR: Failed to upload firmware file to device");
    }
    // Closing writes the rest: a failed close leaves the device with a truncated file, which must not be flashed.
    stream.close();
    if (stream.fail())
        return fail(kDmrInternalError, "ERROR: Failed to upload firmware file to device");

    const GenApi::CNodeMapRef& nodeMap = m_remoteDevice.GetNodeMap();
    const auto pOperationSelector = implemented<GenApi::IEnumeration>(nodeMap, "FileOperationSelector");
    const auto pExecute = implemented<GenApi::ICommand>(nodeMap, "FileOperationExecute");
    pOperationSelector->FromString("ZvFlashWrite", true);
    const std::string flashFailed = "ERROR: Failed to write firmware to non-volatile memory";
    try {
        if (ExecuteCommandAndWait(pExecute, kFlashRetries, kFlashInterval_ms, m_hooks.sleep))
            return 0;
        return fail(kDmrExecutionFailed, flashFailed);
    } catch (const Ezv& error) {
        return fail(kDmrExecutionFailed,
                    flashFailed + sprintf(" (%s(%d))", error.getErrorString().c_str(), error.getErrorCode()));
    } catch (const GenICam::GenericException& error) {
        LogGenICamException(error, "UploadFirmwareFile", __LINE__, log);
        return fail(kDmrExecutionFailed, flashFailed);
    }
}

int CGenICamFirmwareUpdate::UploadFirmwareAndReboot(const uint8_t* pContent, uint64_t size, uint64_t blockSize,
                                                    const CStopWatch& updateTimer)
{
    CDriver& driver = GetFirmwareDriver();
    if (driver.FirmwareUpdateProgressCallback(kProgressUpload, updateTimer.elapsed()) != 0)
        return kDmrExecutionFailed;
    if (UploadFirmwareFile(pContent, size, blockSize, updateTimer) != 0)
        return kDmrExecutionFailed;
    if (driver.DoFirmwareUpdateInfoCallback(kProgressUploaded, kProgressUploadedSecond, updateTimer.elapsed()) != 0)
        return kDmrExecutionFailed;
    if (RebootDevice(updateTimer) == 0)
        return 0;
    driver.FirmwareUpdateProgressCallback(kProgressFailed, updateTimer.elapsed());
    return kDmrExecutionFailed;
}

int CGenICamFirmwareUpdate::RebootDevice(const CStopWatch& updateTimer)
{
    CDriver& driver = GetFirmwareDriver();
    const ILogMsgWriter& log = driver.GetLogWriter();
    const GenApi::CNodeMapRef& nodeMap = m_remoteDevice.GetNodeMap();
    const auto pSource = implemented<GenApi::IEnumeration>(nodeMap, "zvDeviceFirmwareSource");
    if (pSource && std::string(pSource->ToString(false, false)) == "BootSection") {
        const std::string message = "The device was running from 'BootSection'. Therefore a power cycle (NOT a "
                                    "soft-reset!) is needed NOW to start the device with the updated firmware.";
        WriteStatus(message);
        log.writeError("%s: %s\n", "RebootDevice", message.c_str());
        return driver.FirmwareUpdateProgressCallback(kProgressReboot, updateTimer.elapsed()) != 0 ? kDmrExecutionFailed
                                                                                                  : 0;
    }
    const auto pReset = implemented<GenApi::ICommand>(nodeMap, "DeviceReset");
    if (!pReset) {
        const std::string message = "ERROR: DeviceReset node is invalid. Please disconnect the device from the power "
                                    "supply now and close the driver";
        WriteStatus(message);
        log.writeError("%s: %s\n", "RebootDevice", message.c_str());
        driver.FirmwareUpdateProgressCallback(kProgressReboot, updateTimer.elapsed());
        return kDmrFeatureNotAvailable;
    }
    const std::string resetFailed = "ERROR: Failed to reset device";
    try {
        if (ExecuteCommandAndWait(pReset, kResetRetries, kResetInterval_ms, m_hooks.sleep))
            return 0;
        const std::string message = "ERROR: Failed to reset the device. Please disconnect the device from the power "
                                    "supply now and close the driver";
        WriteStatus(message);
        log.writeError("%s: %s.\n", "RebootDevice", message.c_str());
        driver.FirmwareUpdateProgressCallback(kProgressReboot, updateTimer.elapsed());
        return kDmrExecutionFailed;
    } catch (const Ezv& error) {
        WriteStatus(resetFailed);
        log.writeError("%s: %s(%s(%d)).\n", "RebootDevice", resetFailed.c_str(), error.getErrorString().c_str(),
                       error.getErrorCode());
    } catch (const GenICam::GenericException& error) {
        LogGenICamException(error, "RebootDevice", __LINE__, log);
        WriteStatus(resetFailed);
        log.writeError("%s: %s.\n", "RebootDevice", resetFailed.c_str());
    }
    return kDmrExecutionFailed;
}

int CGenICamFirmwareUpdate::WaitForDeviceToReappear(const CStopWatch& updateTimer)
{
    CDriver& driver = GetFirmwareDriver();
    const auto state = [this] { return readInt32(GetDeviceEntry(DeviceBase::eiState)); };
    const auto fail = [&](const std::string& message) {
        driver.GetLogWriter().writeError("%s: %s\n", "WaitForDeviceToReappear", message.c_str());
        WriteStatus(message);
        driver.FirmwareUpdateProgressCallback(kProgressFailed, updateTimer.elapsed());
        return kDmrExecutionFailed;
    };
    for (size_t reading = 1; state() != kStateAbsent; ++reading) {
        if (reading == kWaitReadingCount)
            return fail("ERROR: The device did not start the reboot process within the expected duration");
        Sleep(kWaitInterval_ms);
    }
    for (size_t reading = 1; state() != kStatePresent; ++reading) {
        if (reading == 1)
            driver.FirmwareUpdateProgressCallback(kProgressAwaitingDevice, updateTimer.elapsed());
        if (reading == kWaitReadingCount)
            return fail("ERROR: The device did not reappear within the expected duration");
        Sleep(kWaitInterval_ms);
    }
    return 0;
}

// ---- Family flows ----

int CGenICamFirmwareUpdate::OpenPelkanFlow(const char* pFunction, bool& keepUserSets, std::string& settingName,
                                           const CStopWatch& updateTimer)
{
    CDriver& driver = GetFirmwareDriver();
    const HOBJ hFirmwareUpdate = GetFirmwareUpdateList();
    keepUserSets = readInt32(entryOf(hFirmwareUpdate, kFirmwareKeepUserSetsIndex)) == 1;
    const HOBJ hForceDowngrade = entryOf(hFirmwareUpdate, kFirmwareForceDowngradeIndex);
    const bool forceDowngrade = existsAt(hForceDowngrade) && readInt32(hForceDowngrade) == 1;
    if (keepUserSets && forceDowngrade) {
        const std::string message =
            "Warning: Firmware downgrade is allowed and keeping UserSets is enabled. This could lead to issues while "
            "loading UserSets of a newer firmware to an older version. Try to discard the UserSets if you encounter "
            "any issues during a firmware downgrade.";
        WriteStatus(message);
        driver.FirmwareUpdateProgressCallback(kProgressWarning, updateTimer.elapsed());
        driver.GetLogWriter().writeWarning("%s: %s\n", pFunction, message.c_str());
    }
    if (keepUserSets && SaveUserSets(settingName, updateTimer) != 0)
        return ReportFlowFailure(pFunction, __LINE__, kDmrExecutionFailed,
                                 "Failed to save the user sets of the device");
    return 0;
}

int CGenICamFirmwareUpdate::FinishPelkanFlow(const char* pFunction, bool keepUserSets, const std::string& settingName,
                                             const uint8_t* pContent, uint64_t size, uint64_t blockSize,
                                             const CStopWatch& updateTimer)
{
    if (UploadFirmwareAndReboot(pContent, size, blockSize, updateTimer) != 0)
        return ReportFlowFailure(pFunction, __LINE__, kDmrExecutionFailed,
                                 "Failed to upload the firmware to the device");
    if (WaitForDeviceToReappear(updateTimer) != 0)
        return ReportFlowFailure(pFunction, __LINE__, kDmrExecutionFailed, "Device did not reappear after reboot",
                                 false);
    if (keepUserSets && LoadUserSets(settingName, updateTimer) != 0)
        return ReportFlowFailure(pFunction, __LINE__, kDmrExecutionFailed,
                                 "Failed to load the saved user sets back into the device", false);
    WriteStatus("Firmware update finished successfully.");
    return 0;
}

int CGenICamFirmwareUpdate::DoFirmwareUpdatePelkan(uint8_t** ppContent, uint64_t size, uint64_t blockSize,
                                                   const CStopWatch& updateTimer)
{
    constexpr const char* kFunction = "DoFirmwareUpdatePelkan";
    if (ppContent == nullptr)
        return ReportFlowFailure(kFunction, __LINE__, kDmrInvalidParameter, "ERROR: No firmware content given");
    try {
        bool keepUserSets = false;
        std::string settingName;
        if (const int result = OpenPelkanFlow(kFunction, keepUserSets, settingName, updateTimer); result != 0)
            return result;
        return FinishPelkanFlow(kFunction, keepUserSets, settingName, *ppContent, size, blockSize, updateTimer);
    } catch (const GenICam::GenericException& error) {
        return ReportFlowFailure(kFunction, __LINE__, kDmrExecutionFailed, FormatGenICamException(error, ""));
    }
}

int CGenICamFirmwareUpdate::DoFirmwareUpdateArdex3(uint8_t** ppContent, uint64_t size, uint64_t blockSize,
                                                   const CStopWatch& updateTimer)
{
    constexpr const char* kFunction = "DoFirmwareUpdateArdex3";
    if (ppContent == nullptr)
        return ReportFlowFailure(kFunction, __LINE__, kDmrInvalidParameter, "ERROR: No firmware content given");
    CDriver& driver = GetFirmwareDriver();
    try {
        bool keepUserSets = false;
        std::string settingName;
        if (const int result = OpenPelkanFlow(kFunction, keepUserSets, settingName, updateTimer); result != 0)
            return result;
        if (m_hooks.isBootProgrammerOutdated && m_hooks.isBootProgrammerOutdated()) {
            if (driver.FirmwareUpdateProgressCallback(kProgressBootProgrammer, updateTimer.elapsed()) != 0)
                return kDmrExecutionFailed;
            if (m_hooks.updateBootProgrammer && m_hooks.updateBootProgrammer() != 0)
                return ReportFlowFailure(kFunction, __LINE__, kDmrExecutionFailed,
                                         "Failed to update the boot programmer of the device. Access denied");
        }
        if (driver.FirmwareUpdateProgressCallback(kProgressErase, updateTimer.elapsed()) != 0)
            return kDmrExecutionFailed;
        if (EraseDeviceFirmware() != 0)
            return ReportFlowFailure(kFunction, __LINE__, kDmrExecutionFailed,
                                     "Failed to erase firmware from non-volatile memory");
        return FinishPelkanFlow(kFunction, keepUserSets, settingName, *ppContent, size, blockSize, updateTimer);
    } catch (const GenICam::GenericException& error) {
        return ReportFlowFailure(kFunction, __LINE__, kDmrExecutionFailed, FormatGenICamException(error, ""));
    }
}

int CGenICamFirmwareUpdate::DoFirmwareUpdateHalvet(uint8_t** ppContent, uint64_t size)
{
    constexpr const char* kFunction = "DoFirmwareUpdateHalvet";
    if (ppContent == nullptr || (*ppContent == nullptr && size != 0))
        return ReportFlowFailure(kFunction, __LINE__, kDmrInvalidParameter, "ERROR: No firmware content given");
    try {
        return RunHalvetFlow(*ppContent, size);
    } catch (const GenICam::GenericException& error) {
        return ReportFlowFailure(kFunction, __LINE__, kDmrExecutionFailed, FormatGenICamException(error, ""));
    }
}

int CGenICamFirmwareUpdate::RunHalvetFlow(const uint8_t* pContent, uint64_t size)
{
    constexpr const char* kFunction = "DoFirmwareUpdateHalvet";
    CDriver& driver = GetFirmwareDriver();
    const CStopWatch timer;
    GenApi::CStringPtr pArchivePath;
    GenApi::CCommandPtr pUpdate;
    GenApi::CRegisterPtr pBlob;
    if (m_pDeviceModuleNodeMap != nullptr) {
        pArchivePath = implemented<GenApi::IString>(*m_pDeviceModuleNodeMap, "zvDeviceFirmwareArchivePath");
        pUpdate = implemented<GenApi::ICommand>(*m_pDeviceModuleNodeMap, "zvDeviceUpdateFirmware");
        pBlob = implemented<GenApi::IRegister>(*m_pDeviceModuleNodeMap, "zvDeviceUpdateFirmwareBinaryBlob");
    }
    if (driver.FirmwareUpdateProgressCallback(kProgressUpload, timer.elapsed()) != 0)
        return kDmrExecutionFailed;
    if (!pArchivePath || !pUpdate || !pBlob)
        return ReportFlowFailure(
            kFunction, __LINE__, kDmrNewerLibraryRequired,
            "Required features for firmware update are not available within the GenTL Producer for CSI", false);
    if (size > kMaxHalvetImageBytes)
        return kDmrOutOfMemory;
    const int64_t blobLength = pBlob->GetLength();
    if (blobLength < 0 || static_cast<uint64_t>(blobLength) < size)
        return kDmrInputBufferTooSmall;
    // The node map writes registers whole: the image, then zeros up to the register's length.
    if (static_cast<uint64_t>(blobLength) > kMaxHalvetBlobRegisterBytes)
        return kDmrOutOfMemory;
    std::vector<uint8_t> blob(static_cast<size_t>(blobLength), 0);
    if (size != 0)
        std::memcpy(blob.data(), pContent, static_cast<size_t>(size));
    try {
        pBlob->Set(blob.data(), blobLength, false);
    } catch (const GenICam::GenericException& error) {
        driver.FirmwareUpdateProgressCallback(kProgressFailed, timer.elapsed());
        return ReportFlowFailure(kFunction, __LINE__, kDmrExecutionFailed, error.GetDescription(), false);
    }
    if (driver.DoFirmwareUpdateInfoCallback(kProgressUploaded, kProgressUploadedSecond, timer.elapsed()) != 0)
        return kDmrExecutionFailed;
    if (!ExecuteCommandAndWait(pUpdate, kHalvetUpdateRetries, kHalvetUpdateInterval_ms, m_hooks.sleep)) {
        driver.FirmwareUpdateProgressCallback(kProgressFailed, timer.elapsed());
        return ReportFlowFailure(kFunction, __LINE__, kDmrExecutionFailed,
                                 "Failed to update the firmware of the device", false);
    }
    if (upper(GetManufacturerInfoSuffix()).find("CM3") == std::string::npos)
        return 0;
    Sleep(kCM3Settle_ms);
    PollingThreadControl control(m_remoteDevice);
    const PollingThreadSuspendScope scope(control, DeviceText(DeviceBase::eiSerial));
    if (const int result = DoUploadCM3FpgaFirmwareFromArchive(); result != 0)
        return result;
    RebootDevice(timer);
    return 0;
}

// ---- The FPGA file of CM3 devices ----

int CGenICamFirmwareUpdate::PrepareCM3FirmwareArchiveAccess(std::string& archivePath,
                                                            std::unique_ptr<CZipFile>& archive,
                                                            std::string& manufacturerInfo)
{
    constexpr const char* kFunction = "PrepareCM3FirmwareArchiveAccess";
    archivePath = CComponentAccessor(entryOf(GetFirmwareUpdateList(), kFirmwareFileNameIndex)).readValueAsString();
    if (archivePath.empty())
        return ReportFlowFailure(kFunction, __LINE__, kDmrInvalidParameter, "ERROR: Firmware archive path is empty");
    archive = std::make_unique<CZipFile>(archivePath);
    if (!archive->isOpen())
        return ReportFlowFailure(kFunction, __LINE__, kDmrFileAccessError,
                                 sprintf("ERROR: Failed to open firmware archive '%s'", archivePath.c_str()));
    manufacturerInfo = GetManufacturerInfoSuffix();
    if (manufacturerInfo.empty())
        return ReportFlowFailure(kFunction, __LINE__, kDmrInvalidParameter,
                                 "ERROR: DeviceManufacturerInfo is empty; cannot select FPGA file");
    return 0;
}

int CGenICamFirmwareUpdate::GetCompatibleCM3FirmwareEntryFromZVU(const std::string& archivePath,
                                                                 const std::string& productName,
                                                                 const VersionNumber& hardwareRevision,
                                                                 const std::string& manufacturerInfo, CZipFile* archive,
                                                                 std::vector<std::string>& entryNames,
                                                                 std::vector<FirmwarePackageEntry>& fpgaEntries)
{
    constexpr const char* kFunction = "GetCompatibleCM3FirmwareEntryFromZVU";
    const auto fail = [&](int line, int code, const std::string& message) {
        return ReportFlowFailure(kFunction, line, code, message);
    };
    if (archive == nullptr || !archive->isOpen())
        return fail(__LINE__, kDmrFileAccessError,
                    sprintf("ERROR: Failed to open firmware archive '%s'", archivePath.c_str()));
    entryNames = archive->getEntryNames();
    if (std::find(entryNames.begin(), entryNames.end(), kPackageDescriptionName) == entryNames.end())
        return fail(__LINE__, kDmrFileAccessError,
                    sprintf("ERROR: No 'packageDescription.xml' in archive '%s'", archivePath.c_str()));
    std::string text;
    if (archive->getEntrySize(kPackageDescriptionName) > kMaxPackageDescriptionBytes ||
        !archive->readEntry(kPackageDescriptionName, text))
        return fail(__LINE__, kDmrFileAccessError,
                    sprintf("ERROR: Failed to read 'packageDescription.xml' from archive '%s'", archivePath.c_str()));
    PackageDescriptionFileParser parser;
    if (!parser.ParseDocument(text))
        return fail(__LINE__, kDmrFileAccessError,
                    sprintf("ERROR: Failed to parse 'packageDescription.xml' from archive '%s'", archivePath.c_str()));
    if (!parser.m_lastError.empty())
        return fail(__LINE__, kDmrFileAccessError,
                    sprintf("ERROR: Package description parser error: %s", parser.m_lastError.c_str()));
    if (parser.m_entries.empty())
        return fail(
            __LINE__, kDmrFileAccessError,
            sprintf("ERROR: No device entries found in 'packageDescription.xml' of archive '%s'", archivePath.c_str()));
    // A key that cannot be matched would otherwise silently hide its entry.
    if (const std::string invalidKey = FindInvalidProductKey(parser.m_entries); !invalidKey.empty())
        return fail(__LINE__, kDmrFileAccessError,
                    sprintf("ERROR: Package description parser error: %s", invalidKey.c_str()));

    fpgaEntries.clear();
    for (const FirmwarePackageEntry& entry : parser.m_entries) {
        if (entry.type != "FPGA")
            continue;
        for (const SuitableProductKey* pKey : GetMatchingSuitableProductKeys(entry, productName, manufacturerInfo)) {
            if (!(hardwareRevision < pKey->revisionMin) && !(pKey->revisionMax < hardwareRevision)) {
                fpgaEntries.push_back(entry);
                break;
            }
        }
    }
    if (fpgaEntries.empty())
        return fail(__LINE__, kDmrFileNotFound,
                    sprintf("ERROR: No matching FPGA entry found for '%s' in '%s'", manufacturerInfo.c_str(),
                            archivePath.c_str()));
    return 0;
}

int CGenICamFirmwareUpdate::DoUploadCM3FpgaFirmwareFromArchive()
{
    constexpr const char* kFunction = "DoUploadCM3FpgaFirmwareFromArchive";
    const CStopWatch timer;
    std::string archivePath;
    std::unique_ptr<CZipFile> archive;
    std::string manufacturerInfo;
    if (PrepareCM3FirmwareArchiveAccess(archivePath, archive, manufacturerInfo) != 0)
        return ReportFlowFailure(kFunction, __LINE__, kDmrFileAccessError, "ERROR: Could not access firmware archive.");

    const std::string product = DeviceText(DeviceBase::eiProduct);
    const VersionNumber hardwareRevision = ParseVersionString(
        HasDeviceEntry(kDeviceVersionName) ? DeviceText(DeviceBase::eiDeviceVersion) : kDefaultHardwareRevision);
    std::vector<std::string> entryNames;
    std::vector<FirmwarePackageEntry> fpgaEntries;
    if (GetCompatibleCM3FirmwareEntryFromZVU(archivePath, product, hardwareRevision, manufacturerInfo, archive.get(),
                                             entryNames, fpgaEntries) != 0)
        return ReportFlowFailure(kFunction, __LINE__, kDmrFileAccessError,
                                 "ERROR: Did not find compatible firmware entry for the device.");
    std::string fileName = GetBestMatchingFirmwareFileName(fpgaEntries);
    if (fileName.empty())
        fileName = fpgaEntries.front().name;
    if (std::find(entryNames.begin(), entryNames.end(), fileName) == entryNames.end())
        return ReportFlowFailure(
            kFunction, __LINE__, kDmrFileNotFound,
            sprintf("ERROR: FPGA file '%s' not found in archive '%s'", fileName.c_str(), archivePath.c_str()));
    std::vector<uint8_t> content;
    {
        const uint64_t declared = archive->getEntrySize(fileName);
        uint64_t read = declared;
        if (declared != 0 && declared <= CZipFile::kMaxEntrySizeBytes) {
            content.resize(static_cast<size_t>(declared));
            if (!archive->readEntry(fileName, content.data(), &read) || read != declared)
                content.clear();
        }
    }
    if (content.empty())
        return ReportFlowFailure(
            kFunction, __LINE__, kDmrFileAccessError,
            sprintf("ERROR: Failed to read FPGA file '%s' from archive '%s'", fileName.c_str(), archivePath.c_str()));

    try {
        if (const int result = UploadFpgaFile(content, timer); result != 0)
            return result;
    } catch (const GenICam::GenericException& error) {
        return ReportFlowFailure(kFunction, __LINE__, kDmrFileAccessError,
                                 sprintf("ERROR: Exception during FPGA firmware upload: %s", error.GetDescription()));
    }

    const GenApi::CNodeMapRef& nodeMap = m_remoteDevice.GetNodeMap();
    const auto pOperationSelector = implemented<GenApi::IEnumeration>(nodeMap, "FileOperationSelector");
    const auto pExecute = implemented<GenApi::ICommand>(nodeMap, "FileOperationExecute");
    pOperationSelector->FromString("Close", true);
    pExecute->Execute(true);
    WriteStatus("FPGA update finished successfully.");
    return 0;
}

int CGenICamFirmwareUpdate::UploadFpgaFile(const std::vector<uint8_t>& content, const CStopWatch& timer)
{
    constexpr const char* kFunction = "DoUploadCM3FpgaFirmwareFromArchive";
    CDriver& driver = GetFirmwareDriver();
    const GenApi::CNodeMapRef& nodeMap = m_remoteDevice.GetNodeMap();
    const auto pOffset = implemented<GenApi::IInteger>(nodeMap, "FileAccessOffset");
    const auto pOpenMode = implemented<GenApi::IEnumeration>(nodeMap, "FileOpenMode");
    const auto pFileSelector = implemented<GenApi::IEnumeration>(nodeMap, "FileSelector");
    const auto pOperationSelector = implemented<GenApi::IEnumeration>(nodeMap, "FileOperationSelector");
    const auto pExecute = implemented<GenApi::ICommand>(nodeMap, "FileOperationExecute");
    const auto pStatus = implemented<GenApi::IEnumeration>(nodeMap, "FileOperationStatus");
    const auto pBuffer = implemented<GenApi::IRegister>(nodeMap, "FileAccessBuffer");
    const auto select = [&](const char* pOperation) { SetFeatureStringIfDifferent(pOperationSelector, pOperation); };
    const auto execute = [&] { pExecute->Execute(true); };
    const auto status = [&] { return std::string(pStatus->ToString()); };

    if (pFileSelector && GenApi::IsWritable(pFileSelector->GetAccessMode()))
        pFileSelector->FromString(kFpgaFileName, true);
    // Without that selection the erase and the writes below would hit whatever file the device has selected, the
    // firmware file among them.
    if (!IsNodeReadable(pFileSelector) || std::string(pFileSelector->ToString()) != kFpgaFileName)
        return ReportFlowFailure(kFunction, __LINE__, kDmrFileAccessError,
                                 "ERROR: The device file 'FPGA' cannot be selected; nothing has been written");

    if (std::string(pOperationSelector->ToString()) != "Close") {
        select("Close");
        execute();
    }
    pOpenMode->FromString("Write", true);

    select("Close");
    execute();
    select("Open");
    execute();
    select("Delete");
    execute();
    Sleep(kFpgaErasePause_ms);
    select("Close");
    bool isClosed = false;
    for (uint32_t poll = 0; poll < kFpgaClosePolls && !isClosed; ++poll) {
        Sleep(kFpgaCloseInterval_ms);
        execute();
        isClosed = status() == kSuccess;
    }
    if (!isClosed)
        return ReportFlowFailure(kFunction, __LINE__, kDmrFileAccessError,
                                 "ERROR: FileOperation \"Close\" did not return \"Success\"");

    select("Open");
    execute();
    select("Write");
    const std::string startMessage = "FPGA upload started. This may take over 1 minute. Please wait...";
    WriteStatus(startMessage);
    std::cout << startMessage << std::endl;

    const uint64_t size = content.size();
    uint64_t threshold = kFpgaReportBytes;
    std::array<uint8_t, kFpgaBlockBytes> block{};
    for (uint64_t offset = 0; offset < size;) {
        const uint64_t chunk = std::min<uint64_t>(kFpgaBlockBytes, size - offset);
        block.fill(0);
        std::memcpy(block.data(), content.data() + offset, static_cast<size_t>(chunk));
        bool isWritten = false;
        for (uint32_t attempt = 0; attempt <= kFpgaBlockRetries && !isWritten; ++attempt) {
            if (attempt != 0)
                Sleep(kFpgaRetryInterval_ms);
            pBuffer->Set(block.data(), kFpgaBlockBytes, true);
            pOffset->SetValue(static_cast<int64_t>(offset), false);
            execute();
            if (!IsNodeReadable(pStatus))
                return ReportFlowFailure(kFunction, __LINE__, kDmrFileAccessError,
                                         "ERROR: FileOperationStatus not readable during FPGA write");
            isWritten = status() == kSuccess;
        }
        if (!isWritten)
            return ReportFlowFailure(kFunction, __LINE__, kDmrFileAccessError,
                                     sprintf("ERROR: FPGA write did not reach 'Success' after %u retries at offset=%lu",
                                             kFpgaBlockRetries, static_cast<unsigned long>(offset)));
        offset += chunk;
        if (offset >= threshold || offset == size) {
            const auto percent = static_cast<uint32_t>(offset * 100 / size);
            const uint32_t second = std::min(kProgressUpload + percent * 64 / 100, kProgressFpgaMax);
            if (driver.DoFirmwareUpdateInfoCallback(kProgressUpload, second, timer.elapsed()) != 0)
                return kDmrExecutionFailed;
            const std::string statusText = IsNodeReadable(pStatus) ? status() : "n/a";
            WriteStatus(sprintf("FPGA upload: %u%% (%lu/%lu bytes, status: %s)", percent,
                                static_cast<unsigned long>(offset), static_cast<unsigned long>(size),
                                statusText.c_str()));
            threshold += kFpgaReportBytes;
        }
    }
    return 0;
}

} // namespace zv
