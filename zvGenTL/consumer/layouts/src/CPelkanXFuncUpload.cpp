// The X model's file upload and firmware update.
#include "gentlconsumer/CPelkanXFunc.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/CDriver.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/DevicePelkan.h"
#include "gentlconsumer/GenICamAdapterRemoteDevice.h"
#include "gentlconsumer/GenTLProducerAdapter.h"
#include "gentlconsumer/genICamAdapterValues.h"
#include "gentlconsumer/genICamExceptionLog.h"
#include "gentlconsumer/nodeMapLookups.h"
#include "gentlconsumer/pollingScopes.h"
#include "kelvane/kelvane.h"
#include "osAbstraction/FileDescriptor.h"

#include <genapi/DevFileStream.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <fcntl.h>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zv {
namespace {

using namespace treecalls;

constexpr int kNoWriteAccess = -2128;
// Lines the caught errors of the two methods are logged with.
constexpr const char* kUploadDone = "File successfully uploaded to device";
constexpr const char* kStoreFailed = "ERROR: Failed to write firmware to non-volatile memory";
constexpr const char* kResetFailed = "ERROR: Failed to reset device";

void setLastResult(HOBJ hInFileExchange, const std::string& text)
{
    writeString(entryOf(hInFileExchange, CPelkanFunc::kFileExchangeLastResult), text);
}

// Reads exactly size bytes; false on a read error or an early end.
bool readAll(int fd, uint8_t* pData, uint64_t size)
{
    return size <= SIZE_MAX && readFully(fd, pData, static_cast<size_t>(size)) == size;
}

} // namespace

int CPelkanXFunc::OnDoFileUpload(int hMethod)
{
    const auto h = static_cast<HOBJ>(hMethod);
    const ILogMsgWriter& log = GetLogWriter();
    const auto fail = [&](int code, const std::string& text) {
        setLastResult(h, text);
        log.writeError("%s: %s.\n", "OnDoFileUpload", text.c_str());
        return code;
    };
    try {
        if (GetDevicePelkan() == nullptr || !GetDevicePelkan()->HasWriteAccess())
            return fail(kNoWriteAccess, "ERROR: No write access to the device");
        const std::string path = CComponentAccessor(entryOf(h, kFileExchangeSourceFileName)).readString();
        if (path.empty())
            return fail(kDmrFileNotFound, "ERROR: No file selected for uploading");
        // Regular files only: a pipe or a device would block or never end.
        const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        struct stat status
        {
        };
        if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
            return fail(kDmrFileNotFound, sprintf("ERROR: Can not open file %s.", path.c_str()));
        const auto size = static_cast<uint64_t>(status.st_size);
        if (size == 0)
            return fail(kDmrFileAccessError, sprintf("ERROR: File %s does not contain any data.", path.c_str()));
        if (size > std::numeric_limits<size_t>::max())
            return fail(kDmrFileAccessError, sprintf("ERROR: File %s is too large.", path.c_str()));
        std::vector<uint8_t> data(static_cast<size_t>(size));
        if (!readAll(file.get(), data.data(), size)) {
            setLastResult(h, sprintf("Failed to read %llu bytes from file %s", static_cast<unsigned long long>(size),
                                     path.c_str()));
            return kDmrFileAccessError;
        }
        return UpdateFirmwareDeviceSpecific(h, data.data(), size, false);
    } catch (const Ezv& e) {
        const std::string text =
            sprintf("ERROR: Failed to upload file (%s(%d))", e.getErrorString().c_str(), e.getErrorCode());
        log.writeError("%s(%d): %s.\n", "OnDoFileUpload", __LINE__, text.c_str());
        kelvaneSetLastError(kDmrExecutionFailed, text.c_str());
        return GCErrorToDriverErrorCode(e.getErrorCode());
    } catch (const GenICam::GenericException& e) {
        log.writeError("%s(%d): %s.\n", "OnDoFileUpload", __LINE__, e.GetDescription());
        kelvaneSetLastError(kDmrInternalError, e.GetDescription());
        return kDmrInternalError;
    } catch (const std::exception& e) {
        log.writeError("%s: ERROR: Failed to upload file (STL exception: %s).\n", "OnDoFileUpload", e.what());
        return kDmrInternalError;
    }
}

int CPelkanXFunc::OnDoFirmwareUpdate(int hMethod)
{
    const auto h = static_cast<HOBJ>(hMethod);
    const ILogMsgWriter& log = GetLogWriter();
    const auto fail = [&](int code, const std::string& text) {
        setLastResult(h, text);
        log.writeError("%s: %s.\n", "OnDoFirmwareUpdate", text.c_str());
        return code;
    };
    try {
        if (GetDevicePelkan() == nullptr || !GetDevicePelkan()->HasWriteAccess())
            return fail(kNoWriteAccess, "ERROR: No write access to the device");
        const std::vector<uint8_t> data = adaptervalues::readBinary(entryOf(h, kFileExchangeTransferBuffer));
        if (data.empty())
            return fail(kDmrFileAccessError, "ERROR: Transfer buffer is empty");
        return UpdateFirmwareDeviceSpecific(h, data.data(), data.size(), true);
    } catch (const Ezv& e) {
        const std::string text =
            sprintf("ERROR: Failed to upload file (%s(%d))", e.getErrorString().c_str(), e.getErrorCode());
        log.writeError("%s(%d): %s.\n", "OnDoFirmwareUpdate", __LINE__, text.c_str());
        kelvaneSetLastError(kDmrExecutionFailed, text.c_str());
        return GCErrorToDriverErrorCode(e.getErrorCode());
    } catch (const GenICam::GenericException& e) {
        log.writeError("%s(%d): %s.\n", "OnDoFirmwareUpdate", __LINE__, e.GetDescription());
        kelvaneSetLastError(kDmrInternalError, e.GetDescription());
        return kDmrInternalError;
    } catch (const std::exception& e) {
        log.writeError("%s: ERROR: Failed to upload file (STL exception: %s).\n", "OnDoFirmwareUpdate", e.what());
        return kDmrInternalError;
    }
}

int CPelkanXFunc::UpdateFirmwareDeviceSpecific(HOBJ hFileExchange, const uint8_t* pData, uint64_t length,
                                               bool isFirmware)
{
    const ILogMsgWriter& log = GetLogWriter();
    if (GetDevicePelkan() == nullptr || !GetDevicePelkan()->HasWriteAccess()) {
        const std::string text = "ERROR: No write access to the device";
        setLastResult(hFileExchange, text);
        log.writeError("%s: %s.\n", "UpdateFirmwareDeviceSpecific", text.c_str());
        return kNoWriteAccess;
    }
    if (pData == nullptr && length != 0)
        throw EInternalError("UpdateFirmwareDeviceSpecific: no data");
    PollingThreadControl control(*GetGenICamAdapter());
    const PollingThreadSuspendScope suspend(control, GetDriver()->GetDevice().GetSerial());
    return UploadAndStore(hFileExchange, pData, length, isFirmware);
}

int CPelkanXFunc::UploadAndStore(HOBJ hFileExchange, const uint8_t* pData, uint64_t length, bool isFirmware)
{
    const ILogMsgWriter& log = GetLogWriter();
    const auto fail = [&](int code, const std::string& text) {
        setLastResult(hFileExchange, text);
        log.writeError("%s: %s.\n", "UpdateFirmwareDeviceSpecific", text.c_str());
        return code;
    };
    GenApi::CNodeMapRef& nodeMap = GetGenICamAdapter()->GetNodeMap();
    {
        GenApi::ODevFileStream stream(nodeMap._GetNodeMap(), kDeviceFileName, std::ios::out | std::ios::trunc);
        if (stream.fail() || stream.bad() || !stream.is_open())
            return fail(kDmrFileAccessError, "ERROR: Cannot open file on device");
        // One stream write takes at most a streamsize.
        constexpr auto kMaxWrite = static_cast<uint64_t>(std::numeric_limits<std::streamsize>::max());
        for (uint64_t offset = 0; offset < length && stream.good();) {
            const uint64_t piece = std::min(kMaxWrite, length - offset);
            stream.write(reinterpret_cast<const char*>(pData + offset), static_cast<std::streamsize>(piece));
            offset += piece;
        }
        if (!stream.good()) {
            stream.close();
            return fail(kDmrFileAccessError, "ERROR: Failed to upload file to device");
        }
        // The close writes what the stream still holds: after a failed one the device file may be truncated.
        stream.close();
        if (stream.fail())
            return fail(kDmrFileAccessError, "ERROR: Failed to upload file to device");
    }

    const auto pSelector = GenApi::CEnumerationPtr(GetImplementedNode(nodeMap, "FileOperationSelector"));
    if (!pSelector)
        throw GenICam::AccessException("FileOperationSelector: NULL pointer dereferenced");
    pSelector->FromString(kFlashWriteOperation, true);
    try {
        const auto pExecute = GenApi::CCommandPtr(GetImplementedNode(nodeMap, "FileOperationExecute"));
        if (!pExecute)
            throw GenICam::AccessException("FileOperationExecute: NULL pointer dereferenced");
        if (!ExecuteCommandAndWait(pExecute, kFlashWriteRetries, kFlashWriteInterval_ms, m_commandSleep))
            return fail(kDmrExecutionFailed, kStoreFailed);
    } catch (const Ezv& e) {
        setLastResult(hFileExchange, kStoreFailed);
        log.writeError("%s: %s(%s(%d)).\n", "UpdateFirmwareDeviceSpecific", kStoreFailed, e.getErrorString().c_str(),
                       e.getErrorCode());
        return kDmrExecutionFailed;
    } catch (const GenICam::GenericException& e) {
        LogGenICamException(e, "UpdateFirmwareDeviceSpecific", __LINE__, log);
        return fail(kDmrExecutionFailed, kStoreFailed);
    }

    if (!isFirmware) {
        setLastResult(hFileExchange, kUploadDone);
        return 0;
    }
    try {
        return ResetAndAwait(hFileExchange);
    } catch (const Ezv& e) {
        setLastResult(hFileExchange, kResetFailed);
        log.writeError("%s: %s(%s(%d)).\n", "UpdateFirmwareDeviceSpecific", kResetFailed, e.getErrorString().c_str(),
                       e.getErrorCode());
        return kDmrExecutionFailed;
    } catch (const GenICam::GenericException& e) {
        LogGenICamException(e, "UpdateFirmwareDeviceSpecific", __LINE__, log);
        return fail(kDmrExecutionFailed, kResetFailed);
    }
}

int CPelkanXFunc::ResetAndAwait(HOBJ hFileExchange)
{
    const ILogMsgWriter& log = GetLogWriter();
    GenApi::CNodeMapRef& nodeMap = GetGenICamAdapter()->GetNodeMap();
    const auto pReset = GenApi::CCommandPtr(GetImplementedNode(nodeMap, "DeviceReset"));
    if (!pReset) {
        const std::string text = "ERROR: DeviceReset node is invalid. Please disconnect the device from the power "
                                 "supply now and close the driver";
        setLastResult(hFileExchange, text);
        log.writeError("%s: %s\n", "UpdateFirmwareDeviceSpecific", text.c_str());
        return kDmrFeatureNotAvailable;
    }
    SetErrorListenerThreadActive(false);
    if (!ExecuteCommandAndWait(pReset, kResetRetries, kResetInterval_ms, m_commandSleep)) {
        const std::string text = "ERROR: Failed to reset the device. Please disconnect the device from the power "
                                 "supply now and close the driver";
        setLastResult(hFileExchange, text);
        log.writeError("%s: %s.\n", "UpdateFirmwareDeviceSpecific", text.c_str());
        return kDmrExecutionFailed;
    }
    const int result = WaitForDeviceOnNetwork();
    if (result != 0) {
        setLastResult(hFileExchange, sprintf("ERROR: Failed to apply firmware update(%d).\n", result));
        return result;
    }
    setLastResult(hFileExchange, kUploadDone);
    return 0;
}

} // namespace zv
