#pragma once

#include "driverframework/pixelFormats.h"

#include <cstdint>
#include <string>

class ILogMsgWriter;

namespace zv {

// Counts the buffers that the filters of one stage skipped because of their pixel format, and reports them per
// run of one format: the first buffer of a format logs that the format is not supported, a change of the format
// and the destructor log how many buffers of the previous format were skipped. Used by the one thread that runs
// the stage; the log writer is not owned and outlives the counter.
class SkippedBufferCounter
{
public:
    SkippedBufferCounter(const ILogMsgWriter& logWriter, std::string filterName);
    ~SkippedBufferCounter();
    SkippedBufferCounter(const SkippedBufferCounter&) = delete;
    SkippedBufferCounter& operator=(const SkippedBufferCounter&) = delete;

    // One more buffer of format skipped.
    void CountSkippedBuffer(TImageBufferPixelFormat format);

    // The format of the current run, ibpfAuto before the first skipped buffer.
    TImageBufferPixelFormat GetLastFormat() const { return m_lastFormat; }
    // Buffers of the current run.
    int64_t GetCount() const { return m_count; }
    const std::string& GetFilterName() const { return m_filterName; }

private:
    void reportPendingCount() const;

    const ILogMsgWriter& m_logWriter;
    std::string m_filterName;
    TImageBufferPixelFormat m_lastFormat = ibpfAuto;
    int64_t m_count = 0;
};

} // namespace zv
