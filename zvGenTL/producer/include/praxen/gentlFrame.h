#pragma once

#include "praxen/TransportLayerBasePort.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "gentlcommon/GenTL.h"
#include "osAbstraction/CCriticalSection.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

class InterfaceModule;
class SystemModule;

namespace zv {

class DataStreamModule;

// What every exported function of the producer shares, created when the library is loaded.
struct ProducerLibraryState
{
    ProducerLibraryState();
    ~ProducerLibraryState();

    // The global producer lock (recursive): taken first by every export; guards the flags, the System module and
    // the module trees below it. Lock order: this lock, a device's own lock, then a module's access lock.
    CCriticalSection globalLock;
    bool initialised = false;
    bool transportLayerOpen = false;
    // The one System module: the TL handle, or a temporary one for GCGetInfo and TLIZV_GCSetParam.
    std::unique_ptr<SystemModule> pSystemModule;
};

// The library's state, created when the library is loaded.
ProducerLibraryState& producerLibrary();

// The producer's log writer "praxen" (the override in tests); never null.
ILogMsgWriter* producerLogWriter();
// Opens and closes the writer "praxen" from the debug-flags file: the producer file's load and unload.
void openProducerLogWriter();
void closeProducerLogWriter();
// Puts pWriter (not owned; null clears it) in the place of the writer and returns the previous override.
ILogMsgWriter* setProducerLogWriterOverride(ILogMsgWriter* pWriter);

// Destroys the System module, if there is one, after taking its access lock as writer (so that no port transfer
// is still inside it), and clears the transport-layer-open flag. The caller holds the global lock.
void destroySystemModule() noexcept;

// Which of the standard checks an export runs before its body.
struct FrameChecks
{
    // "'GCInitLib' must be called before calling '<function>'" unless initialised.
    bool initialised = true;
    // "'TLOpen' must be called before calling '<function>'" unless the transport layer is open.
    bool transportLayerOpen = false;
    // False for GCGetLastError, which reads the record and never writes it.
    bool storeLastError = true;
};

namespace detail {

// The end of the frame for a caught code and text: the per-thread record (unless -1002 or not storing) and the
// log line "<function>: <text>.". Never throws.
GC_ERROR finishFrame(const char* function, GC_ERROR code, const char* text, bool storeLastError) noexcept;

// The initialisation and transport-layer checks of FrameChecks.
void checkFrame(const char* function, const FrameChecks& checks);

} // namespace detail

// The frame of every export: takes the global producer lock, runs the standard checks and body, and turns what
// body throws into the function's result: a transport-layer exception its code and text, another zv::Ezv
// GC_ERR_ERROR, a std::exception GC_ERR_INVALID_PARAMETER with its what(), anything else GC_ERR_ERROR "Unknown
// exception". A body may also return a GC_ERROR, a failure without text. A failure other than -1002 becomes the
// calling thread's last error; a failure with a text writes the log line "<function>: <text>.". Nothing escapes.
template <typename F> GC_ERROR gentlFrame(const char* function, const FrameChecks& checks, F&& body) noexcept
{
    GC_ERROR code = GC_ERR_SUCCESS;
    std::string text;
    const char* pText = nullptr;
    try {
        std::scoped_lock lock(producerLibrary().globalLock);
        try {
            detail::checkFrame(function, checks);
            if constexpr (std::is_same_v<decltype(body()), void>) {
                body();
            } else {
                code = body();
            }
            if (code == GC_ERR_SUCCESS)
                return GC_ERR_SUCCESS;
            pText = "";
        } catch (const ETransportLayer& e) {
            code = e.getErrorCode();
            text = e.getErrorString();
        } catch (const Ezv& e) {
            code = GC_ERR_ERROR;
            text = e.getErrorString();
        } catch (const std::exception& e) {
            code = GC_ERR_INVALID_PARAMETER;
            text = e.what();
        } catch (...) {
            code = GC_ERR_ERROR;
            pText = "Unknown exception";
        }
        return detail::finishFrame(function, code, pText != nullptr ? pText : text.c_str(), checks.storeLastError);
    } catch (...) {
        // Copying a text failed: the result stands without it.
        return detail::finishFrame(function, code != GC_ERR_SUCCESS ? code : GC_ERR_ERROR, "", checks.storeLastError);
    }
}

// The frame with the standard checks of most exports (initialisation only).
template <typename F> GC_ERROR gentlFrame(const char* function, F&& body) noexcept
{
    return gentlFrame(function, FrameChecks{}, std::forward<F>(body));
}

// The calling thread's last error: an 8192-byte text, "No error" in a new thread and after reset, and its code.
char* GetThreadLastErrorText();
int32_t* GetThreadLastErrorCode();
// Back to 0 and "No error" for the calling thread.
void ResetThreadLastError() noexcept;
inline constexpr size_t kLastErrorTextBytes = 8192;

// A port transfer (read or write) without the global producer lock: with port's access lock held as reader and
// the global lock released, runs transfer; then takes the global lock again and, for a write (isWrite) when hPort is
// still a live module port, runs its OnWriteCompleted. A failure of transfer wins over one of OnWriteCompleted. The
// caller holds the global lock once (the frame's).
void runPortTransfer(void* hPort, TransportLayerBasePort& port, const std::function<void()>& transfer,
                     bool isWrite = true);

} // namespace zv

// The handle as the System module: a live port of that type; otherwise zv::ETLInvalidHandle "Invalid
// handle(source pointer: 0x%p, destination pointer: 0x%p)" with the handle and null.
SystemModule* ToSystemModule(void* hTL);
// The same for an interface module of any technology.
InterfaceModule* ToInterfaceModule(void* hIface);
// The handle as a live data stream; zv::ETLInvalidHandle "Invalid stream handle(source pointer: 0x%p)" for any
// other address. Callers hold the global producer lock, under which streams are destroyed.
zv::DataStreamModule* ResolveDataStreamHandle(void* hDataStream);
// The TL handle check of the transport-layer functions: the System module instance, else zv::ETLInvalidHandle
// "Invalid transport layer handle"; then ToSystemModule.
SystemModule& ResolveTLHandle(void* hTL);
