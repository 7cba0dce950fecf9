// The request head of the GenTL consumer with the GenTL buffer of its current capture.
#include "gentlconsumer/ProcHeadGenTLConsumer.h"

#include "driverframework/CDriver.h"
#include "gentlconsumer/StreamChannelData.h"

namespace zv {

ProcHeadGenTLConsumer::ProcHeadGenTLConsumer(HOBJ hRequestList, ProcHeadDriverView& driver)
    : CProcHead(hRequestList, driver)
{
}

ProcHeadGenTLConsumer::~ProcHeadGenTLConsumer()
{
    // Without the function object its channels are gone as well.
    const CDriver* pDriver = GetDriver();
    if (pDriver != nullptr && pDriver->GetDeviceFuncObj() != nullptr && m_hBuf != nullptr &&
        m_pStreamChannel != nullptr)
        m_pStreamChannel->RevokeCaptureBuffer(this);
    m_hBuf = nullptr;
    ResetGenTLBufferBinding();
}

void ProcHeadGenTLConsumer::ReleaseGenTLBuffer()
{
    if (m_hBuf != nullptr && m_pStreamChannel != nullptr)
        m_pStreamChannel->RevokeCaptureBuffer(this);
    ResetGenTLBufferBinding();
}

void ProcHeadGenTLConsumer::ResetGenTLBufferBinding()
{
    m_pStreamChannel = nullptr;
    m_announcedOpenCount = 0;
    m_pAnnouncedMemory = nullptr;
    m_boOwnMemoryAnnounced = false;
}

bool ProcHeadGenTLConsumer::IsAnnouncementStale() const
{
    return m_pStreamChannel != nullptr && m_announcedOpenCount != m_pStreamChannel->GetOpenCount();
}

} // namespace zv
