// The S model's file upload into the camera's flash.
#include "gentlconsumer/CPelkanSFunc.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlcommon/GenTLExtensions.h"
#include "gentlconsumer/DevicePelkan.h"
#include "gentlconsumer/GenICamAdapter.h"
#include "gentlconsumer/GenICamAdapterRemoteDevice.h"
#include "gentlconsumer/GenTLProducerAdapter.h"
#include "gentlconsumer/genICamExceptionLog.h"
#include "gentlconsumer/nodeMapLookups.h"

#include <string>

namespace zv {
namespace {

using namespace treecalls;

constexpr const char* kFileUpload = "OnDoFileUpload";

} // namespace

// The camera behind the producer's remote port of the device, and the producer's message timeout.
class CPelkanSFunc::ProducerFlashTarget : public IFlashUploadTarget
{
public:
    explicit ProducerFlashTarget(CPelkanSFunc& func) : m_func(func), m_producer(*func.GetProducer()) {}

    int32_t WritePort(uint64_t address, const void* pBuffer, size_t size) override
    {
        size_t written = size;
        const GC_ERROR result =
            m_producer.pGCWritePort_(m_func.GetDevicePelkan()->GetPortHandle(), address, pBuffer, &written);
        // A short write is a failed one.
        return result == GC_ERR_SUCCESS && written != size ? GC_ERR_IO : result;
    }

    int32_t ReadPort(uint64_t address, void* pBuffer, size_t size) override
    {
        size_t read = size;
        const GC_ERROR result =
            m_producer.pGCReadPort_(m_func.GetDevicePelkan()->GetPortHandle(), address, pBuffer, &read);
        return result == GC_ERR_SUCCESS && read != size ? GC_ERR_IO : result;
    }

    bool GetMessageTimeout(uint32_t& timeout_ms) override
    {
        INFO_DATATYPE dataType = INFO_DATATYPE_UNKNOWN;
        uint32_t value = 0;
        size_t bufSize = sizeof(value);
        const GC_ERROR result = m_producer.pDevGetInfo_(m_func.GetDevicePelkan()->GetDeviceHandle(),
                                                        DEVICE_INFO_GVCP_MESSAGE_TIMEOUT, &dataType, &value, &bufSize);
        if (result != GC_ERR_SUCCESS) {
            m_producer.LogCallFailure(
                m_func.GetLogWriter(), kFileUpload, "pDevGetInfo_",
                "( GetDevicePelkan()->GetDeviceHandle(), GenTL::DEVICE_INFO_GVCP_MESSAGE_TIMEOUT, "
                "&dataType, &oldGVCPMessageChannelTimeout, &bufSize )",
                result);
            return false;
        }
        if (bufSize != sizeof(value))
            return false;
        timeout_ms = value;
        return true;
    }

    bool SetMessageTimeout(uint32_t timeout_ms) override
    {
        if (m_producer.pTLIZV_DevSetParam_ == nullptr)
            return false;
        uint32_t value = timeout_ms;
        const GC_ERROR result = m_producer.pTLIZV_DevSetParam_(m_func.GetDevicePelkan()->GetDeviceHandle(),
                                                               DEVICE_INFO_GVCP_MESSAGE_TIMEOUT, &value, sizeof(value));
        if (result != GC_ERR_SUCCESS) {
            // The first call raises the timeout; later ones put the old one back.
            m_producer.LogCallFailure(m_func.GetLogWriter(), kFileUpload, "pTLIZV_DevSetParam_",
                                      m_isRaised ? "( GetDevicePelkan()->GetDeviceHandle(), "
                                                   "GenTL::DEVICE_INFO_GVCP_MESSAGE_TIMEOUT, "
                                                   "&oldGVCPMessageChannelTimeout, sizeof( "
                                                   "oldGVCPMessageChannelTimeout ) )"
                                                 : "( GetDevicePelkan()->GetDeviceHandle(), "
                                                   "GenTL::DEVICE_INFO_GVCP_MESSAGE_TIMEOUT, "
                                                   "&tempGVCPMessageChannelTimeout, sizeof( "
                                                   "tempGVCPMessageChannelTimeout ) )",
                                      result);
        }
        m_isRaised = true;
        return result == GC_ERR_SUCCESS;
    }

    int ReadFirmwareVersion(std::string& versionText, std::string& message) override
    {
        GenApi::CStringPtr pVersion =
            GetImplementedNode(m_func.GetGenICamAdapter()->GetNodeMap(), "DeviceFirmwareVersion");
        if (!pVersion) {
            message = "ERROR: Failed to establish access to 'DeviceFirmwareVersion' feature";
            return kDmrInternalError;
        }
        if (!IsNodeReadable(pVersion)) {
            message = "ERROR: No read access for 'DeviceFirmwareVersion' feature";
            return kDmrInternalError;
        }
        versionText = pVersion->GetValue().c_str();
        return 0;
    }

    void PrepareRestart() override { m_func.SetErrorListenerThreadActive(false); }

    int WaitForRestart() override { return m_func.WaitForDeviceOnNetwork(); }

private:
    CPelkanSFunc& m_func;
    GenTLProducerAdapter& m_producer;
    bool m_isRaised = false;
};

int CPelkanSFunc::OnDoFileUpload(int hMethod)
{
    const auto hInList = static_cast<HOBJ>(hMethod);
    try {
        if (GetProducer() == nullptr || GetDevicePelkan() == nullptr)
            throw EInternalError("The file upload needs an open device");
        FlashUploadRequest request;
        request.sourcePath = CComponentAccessor(entryOf(hInList, kFileExchangeSourceFileName)).readString();
        request.isOwnProducer = GetProducer()->m_producerKind == GenTLProducerAdapter::kProducerKindOwn;
        request.producerPath = GetProducer()->GetLibraryPath();
        request.hasWriteAccess = GetDevicePelkan()->HasWriteAccess();
        FlashUploadSettings settings;
        // Read only for the maker's own producer: another one is refused before anything else is touched.
        if (request.isOwnProducer)
            ReadFlashUploadSettings(m_flashSettingsPath, settings, m_flashSettingsOwner);
        ProducerFlashTarget target(*this);
        std::string lastResult;
        const int result = UploadFileToFlash(target, request, settings, &GetLogWriter(), lastResult);
        writeString(entryOf(hInList, kFileExchangeLastResult), lastResult);
        return result;
    } catch (const Ezv& e) {
        GetLogWriter().writeError("%s: ERROR: Failed to upload file (%s(%d)).\n", kFileUpload, e.getErrorString().c_str(),
                                  e.getErrorCode());
        return GCErrorToDriverErrorCode(e.getErrorCode());
    } catch (const GenICam::GenericException& e) {
        LogGenICamException(e, kFileUpload, __LINE__, GetLogWriter());
        return kDmrInternalError;
    }
}

} // namespace zv
