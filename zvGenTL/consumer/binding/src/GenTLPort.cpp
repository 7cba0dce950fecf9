// The register port of a GenTL module's node map: reads and writes through the producer.
#include "gentlconsumer/GenTLPort.h"

#include "base/textHelpers.h"
#include "gentlcommon/genTLHelpers.h"
#include "gentlconsumer/GenTLProducerAdapter.h"
#include "gentlconsumer/genTLInfoQueries.h"

#include <cstdio>
#include <string>

namespace zv {

namespace {

constexpr const char* kAccessModeTexts[] = {
    "GenApi::NI",
    "GenApi::NA",
    "GenApi::WO",
    "GenApi::RO",
    "GenApi::RW",
    "GenApi::_UndefinedAccessMode",
    "GenApi::_CycleDetectAccessMode",
};
constexpr uint32_t kAccessModeCount = sizeof(kAccessModeTexts) / sizeof(kAccessModeTexts[0]);
// The unknown-mode text, its terminator included.
constexpr size_t kAccessModeTextBytes = 64;

bool isReadable(uint32_t accessMode)
{
    return accessMode == GenApi::RO || accessMode == GenApi::RW;
}

bool isWritable(uint32_t accessMode)
{
    return accessMode == GenApi::WO || accessMode == GenApi::RW;
}

// "0x<address>(<length> bytes)" of the messages.
std::string accessText(int64_t address, int64_t length)
{
    return zv::sprintf("0x%lx(%ld bytes)", static_cast<unsigned long>(address), static_cast<long>(length));
}

} // namespace

std::string AccessModeToString(uint32_t accessMode)
{
    if (accessMode < kAccessModeCount)
        return kAccessModeTexts[accessMode];
    char text[kAccessModeTextBytes];
    std::snprintf(text, sizeof(text), "UNKNOWN/UNSUPPORTED GenApi access mode(0x%08x(%d))", accessMode,
                  static_cast<int>(accessMode));
    return text;
}

GenTLPort::GenTLPort(GenTLProducerAdapter* pProducer, PORT_HANDLE hPort)
    : m_pProducer(pProducer), m_hPort(hPort), m_accessMode(GenApi::RW), m_boReportErrors(true)
{
}

GenApi::EAccessMode GenTLPort::GetAccessMode() const
{
    return m_accessMode < kAccessModeCount ? static_cast<GenApi::EAccessMode>(m_accessMode)
                                           : GenApi::_UndefinedAccesMode;
}

bool GenTLPort::isAccessAllowed(bool isWrite, int64_t address, int64_t length) const
{
    if (length < 0) {
        if (m_boReportErrors)
            ThrowTransportLayerException(std::string(isWrite ? "Write" : "Read") + " error at " +
                                             accessText(address, length) + ": negative length",
                                         GC_ERR_INVALID_PARAMETER);
        return false;
    }
    if (isWrite ? isWritable(m_accessMode) : isReadable(m_accessMode))
        return true;
    if (m_boReportErrors)
        ThrowTransportLayerException(std::string("Attempt to ") + (isWrite ? "write" : "read") + " to " +
                                         accessText(address, length) + " while the port is neither in RW nor in " +
                                         (isWrite ? "WO" : "RO") + " but in " + AccessModeToString(m_accessMode) +
                                         " mode",
                                     GC_ERR_ACCESS_DENIED);
    return false;
}

void GenTLPort::Read(void* pBuffer, int64_t address, int64_t length)
{
    if (!isAccessAllowed(false, address, length))
        return;
    size_t size = static_cast<size_t>(length);
    const GC_ERROR result = m_pProducer->pGCReadPort_(m_hPort, static_cast<uint64_t>(address), pBuffer, &size);
    if (!m_boReportErrors)
        return;
    if (result != GC_ERR_SUCCESS)
        ThrowTransportLayerException("Read error at " + accessText(address, length), result);
    // Only the bytes the producer reports are data: the rest of the buffer is what the caller had there.
    if (size < static_cast<size_t>(length)) {
        std::string portID = GetPortStringInfo(nullptr, m_pProducer, m_hPort, PORT_INFO_ID);
        if (portID.empty())
            portID = zv::sprintf("%p", m_hPort);
        ThrowTransportLayerException("Read error at " + accessText(address, length) + ": port '" + portID +
                                         "' delivered " + std::to_string(size) + " bytes",
                                     GC_ERR_IO);
    }
}

void GenTLPort::Write(const void* pBuffer, int64_t address, int64_t length)
{
    if (!isAccessAllowed(true, address, length))
        return;
    size_t size = static_cast<size_t>(length);
    const GC_ERROR result = m_pProducer->pGCWritePort_(m_hPort, static_cast<uint64_t>(address), pBuffer, &size);
    if (result != GC_ERR_SUCCESS && m_boReportErrors) {
        std::string lastError;
        m_pProducer->GetLastErrorText(&lastError);
        ThrowTransportLayerException("Write error at " + accessText(address, length) + ": " + lastError, result);
    }
}

} // namespace zv
