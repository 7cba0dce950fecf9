#pragma once

#include "driverframework/CProcHead.h"
#include "gentlcommon/GenTL.h"

#include <cstdint>

namespace zv {

class StreamChannelData;

// The GenTL driver's request head: besides the request it remembers the GenTL buffer its memory is announced
// under, the channel and the opening of the channel it was announced to, and the transport statistics of the last
// delivered buffer. Its address is the GenTL user pointer of every buffer announced for it. The GenTL fields are
// changed under the lock of the channel involved, the statistics by the thread that processes the request.
class ProcHeadGenTLConsumer : public CProcHead
{
public:
    ProcHeadGenTLConsumer(HOBJ hRequestList, ProcHeadDriverView& driver);
    // Revokes an announced buffer while the driver still holds its device function object; afterwards no
    // producer is called.
    ~ProcHeadGenTLConsumer() override;

    // dataSize of the last delivered buffer.
    uint64_t GetImageSize() const override { return m_deliveredDataSize; }

    // Revokes the announced buffer (when there is one) and forgets the binding.
    void ReleaseGenTLBuffer();
    // Forgets channel, opening, memory and own-memory flag; the handle stays.
    void ResetGenTLBufferBinding();
    // The handle belongs to an earlier opening of its channel (the stream was closed and opened again).
    bool IsAnnouncementStale() const;

    uint64_t m_deliveredDataSize = 0;
    BUFFER_HANDLE m_hBuf = nullptr;
    StreamChannelData* m_pStreamChannel = nullptr;
    uint32_t m_announcedOpenCount = 0;
    void* m_pAnnouncedMemory = nullptr;
    bool m_boOwnMemoryAnnounced = false;
    // Restarted when the request is prepared; read and restarted when the device end processes it.
    CStopWatch m_preparationStopWatch;
    double m_secondsSincePreparation = 0.0;
    uint64_t m_packetsRecovered = 0;
    uint64_t m_retransmitsIssued = 0;
};

} // namespace zv
