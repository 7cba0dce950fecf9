// A scope that lengthens the producer's GVCP time-out of a device and puts it back.
#include "gentlconsumer/GVCPTimeoutScope.h"

#include "base/LogMsgWriter.h"
#include "gentlconsumer/GenTLProducerAdapter.h"

namespace zv {

GVCPTimeoutScope::GVCPTimeoutScope(uint32_t tempTimeout_ms, const GenTLProducerAdapter* pProducer, DEV_HANDLE hDev,
                                   const ILogMsgWriter& logWriter)
    : pProducer_(pProducer), hDev_(hDev), pLogWriter_(&logWriter)
{
    if (pProducer_ == nullptr || hDev_ == nullptr)
        return;
    if (!isActive()) {
        pLogWriter_->writeInformation(
            "%s: This GenTL producer(%s) does not allow to configure the GVCP message timeout.\n", "GVCPTimeoutScope",
            pProducer_->GetLibraryPath());
        return;
    }
    INFO_DATATYPE dataType = INFO_DATATYPE_UNKNOWN;
    uint32_t current = kDefaultTimeout_ms;
    size_t bufSize = sizeof(current);
    GC_ERROR result = pProducer_->pDevGetInfo_(hDev_, DEVICE_INFO_GVCP_MESSAGE_TIMEOUT, &dataType, &current, &bufSize);
    if (result == GC_ERR_SUCCESS && bufSize == sizeof(current)) {
        oldTimeout_ = current;
    } else if (result != GC_ERR_SUCCESS) {
        pProducer_->LogCallFailure(
            *pLogWriter_, "GVCPTimeoutScope", "pDevGetInfo_",
            "( hDev_, GenTL::DEVICE_INFO_GVCP_MESSAGE_TIMEOUT, &dataType, &oldTimeout_, &bufSize )", result);
    }
    uint32_t tempTimeout = tempTimeout_ms;
    result =
        pProducer_->pTLIZV_DevSetParam_(hDev_, DEVICE_INFO_GVCP_MESSAGE_TIMEOUT, &tempTimeout, sizeof(tempTimeout));
    if (result != GC_ERR_SUCCESS)
        pProducer_->LogCallFailure(
            *pLogWriter_, "GVCPTimeoutScope", "pTLIZV_DevSetParam_",
            "( hDev_, GenTL::DEVICE_INFO_GVCP_MESSAGE_TIMEOUT, &tempTimeout, sizeof( tempTimeout ) )", result);
}

GVCPTimeoutScope::~GVCPTimeoutScope()
{
    if (pProducer_ == nullptr || hDev_ == nullptr || !isActive())
        return;
    const GC_ERROR result =
        pProducer_->pTLIZV_DevSetParam_(hDev_, DEVICE_INFO_GVCP_MESSAGE_TIMEOUT, &oldTimeout_, sizeof(oldTimeout_));
    if (result != GC_ERR_SUCCESS)
        pProducer_->LogCallFailure(
            *pLogWriter_, "~GVCPTimeoutScope", "pTLIZV_DevSetParam_",
            "( hDev_, GenTL::DEVICE_INFO_GVCP_MESSAGE_TIMEOUT, &oldTimeout_, sizeof( oldTimeout_ ) )", result);
}

bool GVCPTimeoutScope::isActive() const
{
    return pProducer_->m_producerKind == GenTLProducerAdapter::kProducerKindOwn &&
           pProducer_->pTLIZV_DevSetParam_ != nullptr;
}

} // namespace zv
