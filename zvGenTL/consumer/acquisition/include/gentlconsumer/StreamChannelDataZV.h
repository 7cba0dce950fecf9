#pragma once

#include "gentlconsumer/StreamChannelData.h"

namespace zv {

// The channel on the system's own producer: packet-size auto-negotiation, queueing with the request time-out and
// the full buffer information in one call each, through the vendor extensions.
class StreamChannelDataZV : public StreamChannelData
{
public:
    using StreamChannelData::StreamChannelData;
    ~StreamChannelDataZV() override;

    // Only for "GEV" devices: both auto-negotiation settings through TLIZV_DevSetParam; failures are logged.
    void ConfigureGEVAutoNegotiation(bool enable, uint32_t mode, DEV_HANDLE hDev) override;
    // STREAM_INFO_PREFERS_ALLOC_AND_ANNOUNCE, then STREAM_INFO_SUPPORTS_RESEND_PARAMS; the second result.
    GC_ERROR ReadExtendedStreamInfo() override;
    GC_ERROR DoGetBufferInfo(BUFFER_HANDLE hBuf, GenTLBufferMsg& msg) override;
    GC_ERROR DoGetMultiPartBufferInfo(BUFFER_HANDLE hBuf, uint32_t partIndex, GenTLBufferMsg& msg) override;
    // STREAM_INFO_NUM_PENDING is not 0.
    bool HasBuffersInUse() override;
    bool PrefersAllocAndAnnounce() const override { return m_prefersAllocAndAnnounce; }
    bool SupportsResendParams() const override { return m_supportsResendParams; }

protected:
    GC_ERROR DoQueueBuffer(BUFFER_HANDLE hBuf, int32_t timeout_ms) override;

private:
    bool m_prefersAllocAndAnnounce = false;
    bool m_supportsResendParams = false;
};

} // namespace zv
