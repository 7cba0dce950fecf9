#pragma once

#include "gentlconsumer/StreamChannelData.h"

namespace zv {

// The channel on any other maker's producer: standard GenTL calls only, buffer information command by command.
class StreamChannelData3rdParty : public StreamChannelData
{
public:
    using StreamChannelData::StreamChannelData;
    ~StreamChannelData3rdParty() override;

    // Logs only: such producers negotiate the packet size themselves, if at all.
    void ConfigureGEVAutoNegotiation(bool enable, uint32_t mode, DEV_HANDLE hDev) override;
    GC_ERROR DoGetBufferInfo(BUFFER_HANDLE hBuf, GenTLBufferMsg& msg) override;
    GC_ERROR DoGetMultiPartBufferInfo(BUFFER_HANDLE hBuf, uint32_t partIndex, GenTLBufferMsg& msg) override;
    // STREAM_INFO_NUM_QUEUED is not 0, or, when that query fails, STREAM_INFO_NUM_STARTED; false when both fail.
    bool HasBuffersInUse() override;

protected:
    // The time-out is not passed on.
    GC_ERROR DoQueueBuffer(BUFFER_HANDLE hBuf, int32_t timeout_ms) override;

private:
    // One query of size bytes into pValue; a failure other than GC_ERR_NOT_IMPLEMENTED is logged, clears valid
    // and writes the fallback (when given). The query's result.
    GC_ERROR ReadPOD(BUFFER_HANDLE hBuf, BUFFER_INFO_CMD cmd, void* pValue, size_t size, GenTLBufferMsg& msg,
                     const void* pFallback);
};

} // namespace zv
