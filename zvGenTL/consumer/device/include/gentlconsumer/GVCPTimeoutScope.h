#pragma once

#include "gentlcommon/GenTL.h"

#include <cstdint>

class ILogMsgWriter;

namespace zv {

class GenTLProducerAdapter;

// Raises the GigE Vision control-channel message time-out of one open device of the system's own producer for the
// scope's life, for writes the device commits to flash; restores the value it found (200 ms when the producer cannot
// report it). Producer failures are logged only. With another producer it logs that the time-out cannot be set and
// does nothing; with a null device handle it does nothing. Scopes nest. Used on the calling thread only.
class GVCPTimeoutScope
{
public:
    // The time-out in ms that a scope restores when the producer does not report the current one.
    static constexpr uint32_t kDefaultTimeout_ms = 200;
    // The time-out of flash writes.
    static constexpr uint32_t kFlashWriteTimeout_ms = 5000;

    // The producer and the log writer are borrowed and outlive the scope.
    GVCPTimeoutScope(uint32_t tempTimeout_ms, const GenTLProducerAdapter* pProducer, DEV_HANDLE hDev,
                     const ILogMsgWriter& logWriter);
    ~GVCPTimeoutScope();
    GVCPTimeoutScope(const GVCPTimeoutScope&) = delete;
    GVCPTimeoutScope& operator=(const GVCPTimeoutScope&) = delete;

private:
    bool isActive() const;

    uint32_t oldTimeout_ = kDefaultTimeout_ms;
    const GenTLProducerAdapter* pProducer_;
    DEV_HANDLE hDev_;
    const ILogMsgWriter* pLogWriter_;
};

} // namespace zv
