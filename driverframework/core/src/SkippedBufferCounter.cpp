#include "driverframework/SkippedBufferCounter.h"

#include <utility>

#include "base/LogMsgWriter.h"

namespace zv {

SkippedBufferCounter::SkippedBufferCounter(const ILogMsgWriter& logWriter, std::string filterName)
    : m_logWriter(logWriter), m_filterName(std::move(filterName))
{
}

SkippedBufferCounter::~SkippedBufferCounter()
{
    reportPendingCount();
}

void SkippedBufferCounter::CountSkippedBuffer(TImageBufferPixelFormat format)
{
    if (format == m_lastFormat) {
        ++m_count;
        return;
    }
    // Named first: a value that names no format throws before anything changed.
    const char* pFormatName = GetPixelFormatAsString(format);
    reportPendingCount();
    m_lastFormat = format;
    m_count = 1;
    m_logWriter.writeError("Pixel format '%s' is not supported by filter '%s'. Processing of buffers using this "
                           "format will be skipped by this particular filter and will be forwarded to the next "
                           "filter in line!\n",
                           pFormatName, m_filterName.c_str());
}

void SkippedBufferCounter::reportPendingCount() const
{
    if (m_count > 0) {
        m_logWriter.writeError("%ld buffer%s with pixel format '%s' have been skipped by filter '%s'!\n",
                               static_cast<long>(m_count), m_count == 1 ? "" : "s",
                               GetPixelFormatAsString(m_lastFormat), m_filterName.c_str());
    }
}

} // namespace zv
