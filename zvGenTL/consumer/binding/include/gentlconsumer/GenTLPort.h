#pragma once

#include "gentlcommon/GenTL.h"

#include <genapi/Interfaces.h>

#include <cstdint>
#include <string>

namespace zv {

class GenTLProducerAdapter;

// The text of a GenApi access mode ("GenApi::RW" ...); for a value outside 0 .. 6
// "UNKNOWN/UNSUPPORTED GenApi access mode(0x<8 hex digits>(<decimal>))".
std::string AccessModeToString(uint32_t accessMode);

// The register port of one GenTL module (system, interface, device, remote device or data stream) for a node map:
// GCReadPort and GCWritePort on the module handle. Failures throw the transport-layer exception of the GenTL code;
// with error reporting off they are ignored. The port never closes its handle; the producer adapter must outlive
// it. No lock of its own: its node map serialises the calls.
class GenTLPort : public GenApi::IPort
{
public:
    // Access mode RW, error reporting on.
    GenTLPort(GenTLProducerAdapter* pProducer, PORT_HANDLE hPort);
    ~GenTLPort() override = default;
    GenTLPort(const GenTLPort&) = delete;
    GenTLPort& operator=(const GenTLPort&) = delete;

    // The mode set last; _UndefinedAccesMode for a value outside the GenApi modes.
    GenApi::EAccessMode GetAccessMode() const override;
    // Reads in RO and RW mode. A negative length is refused (GC_ERR_INVALID_PARAMETER) before any producer call,
    // another mode with GC_ERR_ACCESS_DENIED; a failing GCReadPort throws its code with "Read error at
    // 0x<address>(<length> bytes)", one that reports fewer bytes than asked GC_ERR_IO with that text followed by
    // ": port '<PORT_INFO_ID>' delivered <size> bytes".
    void Read(void* pBuffer, int64_t address, int64_t length) override;
    // Writes in WO and RW mode, like Read; a failing GCWritePort's message ends with the producer's last error.
    void Write(const void* pBuffer, int64_t address, int64_t length) override;

    // Any 32-bit value; the owner lowers the mode (RO for a device opened read-only, NA for a closed stream).
    void SetAccessMode(uint32_t accessMode) { m_accessMode = accessMode; }
    void SetReportErrors(bool reportErrors) { m_boReportErrors = reportErrors; }
    void SetPortHandle(PORT_HANDLE hPort) { m_hPort = hPort; }
    PORT_HANDLE GetPortHandle() const { return m_hPort; }

protected:
    // False, or with error reporting on the exception, for a negative length or an access the mode refuses.
    bool isAccessAllowed(bool isWrite, int64_t address, int64_t length) const;

    GenTLProducerAdapter* m_pProducer;
    PORT_HANDLE m_hPort;
    uint32_t m_accessMode;
    bool m_boReportErrors;
};

} // namespace zv
