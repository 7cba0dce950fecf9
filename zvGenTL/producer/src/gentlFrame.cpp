#include "praxen/gentlFrame.h"

#include "praxen/InterfaceModule.h"
#include "praxen/SystemModule.h"
#include "praxen/producerRegistries.h"

#include "base/LibraryLogWriter.h"
#include "base/textHelpers.h"
#include "gentlcommon/genTLHelpers.h"

#include <cstring>

namespace zv {

namespace {

constexpr const char* kNoErrorText = "No error";

// One record per thread; constant-initialised, so reading it never allocates.
struct ThreadLastError
{
    char text[kLastErrorTextBytes]{'N', 'o', ' ', 'e', 'r', 'r', 'o', 'r', '\0'};
    int32_t code{GC_ERR_SUCCESS};
};

thread_local ThreadLastError t_lastError;

CLibraryLogWriter& logWriter()
{
    static CLibraryLogWriter s_writer("praxen");
    return s_writer;
}

} // namespace

ProducerLibraryState::ProducerLibraryState() = default;

ProducerLibraryState::~ProducerLibraryState() = default;

ProducerLibraryState& producerLibrary()
{
    // The registries exist first, so that they outlive the modules of the state. Destroyed after the producer
    // file's unload has torn the modules down (praxenLoad).
    producerRegistries();
    static ProducerLibraryState s_state;
    return s_state;
}

ILogMsgWriter* producerLogWriter()
{
    return logWriter().get();
}

void openProducerLogWriter()
{
    logWriter().open();
}

void closeProducerLogWriter()
{
    logWriter().close();
}

ILogMsgWriter* setProducerLogWriterOverride(ILogMsgWriter* pWriter)
{
    return logWriter().setOverride(pWriter);
}

void destroySystemModule() noexcept
{
    ProducerLibraryState& library = producerLibrary();
    if (library.pSystemModule) {
        // Held until the module is gone: a transfer that still runs inside it ends first.
        library.pSystemModule->GetAccessLock().lockWrite();
        library.pSystemModule.reset();
    }
    library.transportLayerOpen = false;
}

namespace detail {

void checkFrame(const char* function, const FrameChecks& checks)
{
    const ProducerLibraryState& library = producerLibrary();
    if (checks.initialised && !library.initialised)
        throw ETLModuleNotInitialised(zv::sprintf("'GCInitLib' must be called before calling '%s'", function));
    if (checks.transportLayerOpen && !library.transportLayerOpen)
        throw ETLModuleNotInitialised(zv::sprintf("'TLOpen' must be called before calling '%s'", function));
}

GC_ERROR finishFrame(const char* function, GC_ERROR code, const char* text, bool storeLastError) noexcept
{
    if (code == GC_ERR_SUCCESS)
        return code;
    if (storeLastError && code != GC_ERR_NOT_INITIALIZED) {
        t_lastError.code = code;
        StringCopySafe(t_lastError.text, sizeof(t_lastError.text), text);
    }
    if (*text != '\0') {
        try {
            producerLogWriter()->writeError("%s: %s.\n", function, text);
        } catch (...) {
            // Only the log line is lost.
        }
    }
    return code;
}

} // namespace detail

char* GetThreadLastErrorText()
{
    return t_lastError.text;
}

int32_t* GetThreadLastErrorCode()
{
    return &t_lastError.code;
}

void ResetThreadLastError() noexcept
{
    t_lastError.code = GC_ERR_SUCCESS;
    StringCopySafe(t_lastError.text, sizeof(t_lastError.text), kNoErrorText);
}

void runPortTransfer(void* hPort, TransportLayerBasePort& port, const std::function<void()>& transfer, bool isWrite)
{
    CCriticalSection& globalLock = producerLibrary().globalLock;
    std::exception_ptr failure;
    port.GetAccessLock().lockRead();
    globalLock.unlock();
    try {
        transfer();
    } catch (...) {
        failure = std::current_exception();
    }
    port.GetAccessLock().unlock();
    globalLock.lock();
    // Only writes note deferred work. The module may have gone while the global lock was free; only a live one
    // runs it.
    if (!isWrite) {
        if (failure)
            std::rethrow_exception(failure);
        return;
    }
    if (auto* pModule = dynamic_cast<TransportLayerLibInternalPort*>(TransportLayerBasePort::FindLivePort(hPort))) {
        try {
            pModule->OnWriteCompleted();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace zv

namespace {

std::string invalidHandleText(void* handle)
{
    return zv::sprintf("Invalid handle(source pointer: 0x%p, destination pointer: 0x%p)", handle,
                       static_cast<void*>(nullptr));
}

} // namespace

SystemModule* ToSystemModule(void* hTL)
{
    if (auto* pModule = dynamic_cast<SystemModule*>(TransportLayerBasePort::FindLivePort(hTL)))
        return pModule;
    throw zv::ETLInvalidHandle(invalidHandleText(hTL));
}

InterfaceModule* ToInterfaceModule(void* hIface)
{
    if (auto* pModule = dynamic_cast<InterfaceModule*>(TransportLayerBasePort::FindLivePort(hIface)))
        return pModule;
    throw zv::ETLInvalidHandle(invalidHandleText(hIface));
}

zv::DataStreamModule* ResolveDataStreamHandle(void* hDataStream)
{
    if (zv::DataStreamModule* pStream = zv::producerRegistries().dataStreams.FindStream(hDataStream))
        return pStream;
    throw zv::ETLInvalidHandle(zv::sprintf("Invalid stream handle(source pointer: 0x%p)", hDataStream));
}

SystemModule& ResolveTLHandle(void* hTL)
{
    const std::unique_ptr<SystemModule>& pSystem = zv::producerLibrary().pSystemModule;
    if (hTL == nullptr || !pSystem || hTL != HandleOf(*pSystem))
        throw zv::ETLInvalidHandle("Invalid transport layer handle");
    return *ToSystemModule(hTL);
}
