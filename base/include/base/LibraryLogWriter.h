#pragma once

#include "base/LogMsgWriter.h"

#include <atomic>
#include <memory>
#include <string>

namespace zv {

// The log writer of a library: the override when one is set (tests that check the library's messages), else the
// writer the library opened at its start, else one that drops everything. get() never returns null and may be
// called from any thread; open and close run at the library's start and end, never beside other calls. Keep it in
// a NoDestructor, so that the library's teardown can still log at exit.
class CLibraryLogWriter
{
public:
    // loggerName: the writer's name in the debug-flags file.
    explicit CLibraryLogWriter(std::string loggerName) : m_loggerName(std::move(loggerName)) {}
    CLibraryLogWriter(const CLibraryLogWriter&) = delete;
    CLibraryLogWriter& operator=(const CLibraryLogWriter&) = delete;

    ILogMsgWriter* get()
    {
        if (ILogMsgWriter* pOverride = m_pOverride.load(std::memory_order_acquire))
            return pOverride;
        if (ILogMsgWriter* pWriter = m_pLibraryWriter.load(std::memory_order_acquire))
            return pWriter;
        return &m_dropAllWriter;
    }

    // Creates the writer from the debug-flags file; a second call does nothing.
    void open()
    {
        if (m_libraryWriter)
            return;
        m_libraryWriter = std::make_unique<LogMsgWriter>(m_loggerName.c_str(), LogMsgWriter::kDebugFlagsFileName);
        m_pLibraryWriter.store(m_libraryWriter.get(), std::memory_order_release);
    }

    // Destroys the writer; the drop-all writer answers afterwards.
    void close()
    {
        m_pLibraryWriter.store(nullptr, std::memory_order_release);
        m_libraryWriter.reset();
    }

    // Puts pWriter (not owned; null clears the override) in the place of the library's writer and returns the
    // previous override.
    ILogMsgWriter* setOverride(ILogMsgWriter* pWriter)
    {
        return m_pOverride.exchange(pWriter, std::memory_order_acq_rel);
    }

private:
    const std::string m_loggerName;
    CDropAllLogWriter m_dropAllWriter;
    std::atomic<ILogMsgWriter*> m_pOverride{nullptr};
    std::atomic<ILogMsgWriter*> m_pLibraryWriter{nullptr};
    // Owner of the writer published in m_pLibraryWriter.
    std::unique_ptr<LogMsgWriter> m_libraryWriter;
};

} // namespace zv
