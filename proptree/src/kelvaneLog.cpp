#include "kelvaneLog.h"
#include "base/NoDestructor.h"

#include <atomic>
#include <memory>

namespace zv {

namespace {

constexpr const char* kKelvaneLoggerName = "kelvane";

// Never destroyed by the runtime, so that the library's teardown can still log at exit; the last library end
// destroys the writer it owns.
struct LogState
{
    CDropAllLogWriter dropAllWriter;
    std::atomic<ILogMsgWriter*> pOverride{nullptr};
    std::atomic<ILogMsgWriter*> pLibraryWriter{nullptr};
    // Owner of the writer published in pLibraryWriter; changed only by library start and end, which the
    // library never runs concurrently with other calls.
    std::unique_ptr<LogMsgWriter> libraryWriter;
};

LogState& logState()
{
    static NoDestructor<LogState> s_state;
    return *s_state;
}

} // namespace

ILogMsgWriter* kelvaneLogWriter()
{
    LogState& state = logState();
    if (ILogMsgWriter* pOverride = state.pOverride.load(std::memory_order_acquire))
        return pOverride;
    if (ILogMsgWriter* pWriter = state.pLibraryWriter.load(std::memory_order_acquire))
        return pWriter;
    return &state.dropAllWriter;
}

void openKelvaneLogWriter()
{
    LogState& state = logState();
    if (state.libraryWriter)
        return;
    state.libraryWriter = std::make_unique<LogMsgWriter>(kKelvaneLoggerName, LogMsgWriter::kDebugFlagsFileName);
    state.pLibraryWriter.store(state.libraryWriter.get(), std::memory_order_release);
}

void closeKelvaneLogWriter()
{
    LogState& state = logState();
    state.pLibraryWriter.store(nullptr, std::memory_order_release);
    state.libraryWriter.reset();
}

ILogMsgWriter* setKelvaneLogWriterOverride(ILogMsgWriter* pWriter)
{
    return logState().pOverride.exchange(pWriter, std::memory_order_acq_rel);
}

} // namespace zv
