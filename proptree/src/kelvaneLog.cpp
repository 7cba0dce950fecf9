#include "kelvaneLog.h"

#include <atomic>
#include <memory>

namespace zv {

namespace {

constexpr const char* kKelvaneLoggerName = "kelvane";

class CDropAllLogWriter : public ILogMsgWriter
{
public:
    void writeDebug(const char*, ...) const override {}
    void writeImportantInformation(const char*, ...) const override {}
    void writeWarning(const char*, ...) const override {}
    void writeError(const char*, ...) const override {}
    void writeCriticalError(const char*, ...) const override {}
    void writeInformation(const char*, ...) const override {}
    void writeLoggerStatus(const char*, ...) const override {}
};

CDropAllLogWriter g_dropAllWriter;
std::atomic<ILogMsgWriter*> g_pOverride{nullptr};
std::atomic<ILogMsgWriter*> g_pLibraryWriter{nullptr};
// Owner of the writer published in g_pLibraryWriter; changed only by library start and end, which the library
// never runs concurrently with other calls.
std::unique_ptr<LogMsgWriter> g_libraryWriter;

} // namespace

ILogMsgWriter* kelvaneLogWriter()
{
    if (ILogMsgWriter* pOverride = g_pOverride.load(std::memory_order_acquire))
        return pOverride;
    if (ILogMsgWriter* pWriter = g_pLibraryWriter.load(std::memory_order_acquire))
        return pWriter;
    return &g_dropAllWriter;
}

void openKelvaneLogWriter()
{
    if (g_libraryWriter)
        return;
    g_libraryWriter = std::make_unique<LogMsgWriter>(kKelvaneLoggerName, LogMsgWriter::kDebugFlagsFileName);
    g_pLibraryWriter.store(g_libraryWriter.get(), std::memory_order_release);
}

void closeKelvaneLogWriter()
{
    g_pLibraryWriter.store(nullptr, std::memory_order_release);
    g_libraryWriter.reset();
}

ILogMsgWriter* setKelvaneLogWriterOverride(ILogMsgWriter* pWriter)
{
    return g_pOverride.exchange(pWriter, std::memory_order_acq_rel);
}

} // namespace zv
