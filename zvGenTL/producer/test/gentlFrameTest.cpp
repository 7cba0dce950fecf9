/*
 * Exercises the frame that wraps the exported GenTL functions: its checks before the body runs,
 * the mapping of exceptions to error codes, the per-thread last error and the log line of a
 * failure. Most tests provoke a failure, through a real export or a small body passed to
 * gentlFrame, and then compare the returned code, the stored error and the log, which can differ
 * from one another. The last two tests turn to module handles and to the locking between a port
 * write and the destruction of the system module.
 */
#include "praxen/gentlFrame.h"

#include "praxenTestHelpers.h"
#include "producerTestEnvironment.h"

#include "base/textHelpers.h"
#include "gentlcommon/GenTLExtensions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <latch>
#include <stdexcept>
#include <thread>

namespace zv::test {
namespace {

using GenTLFrame = ProducerTest;
using InitialisedGenTLFrame = InitialisedProducerTest;

// Stores code and text as the calling thread's last error through the frame.
GC_ERROR failWith(GC_ERROR code, const std::string& text)
{
    // With the initialisation check switched off, this also works before GCInitLib, where the
    // tests need an earlier error in place.
    FrameChecks checks;
    checks.initialised = false;
    return gentlFrame("failWith", checks, [&] { throw ETransportLayer(text, code); });
}

struct ExportCase
{
    const char* name;
    std::function<GC_ERROR()> call;
};

// Runs on the fixture without GCInitLib, so each export meets the frame's first check.
class GenTLFrameBeforeInit : public ProducerTest, public ::testing::WithParamInterface<ExportCase>
{
};

TEST_P(GenTLFrameBeforeInit, RefusesWithOneLogLineAndKeepsTheLastError)
{
    // A known error is planted first, so that a refusal that stored its own code would be seen.
    // Planting it writes a log line, hence the clearing before the call under test.
    ASSERT_EQ(failWith(GC_ERR_INVALID_ID, "earlier failure"), GC_ERR_INVALID_ID);
    m_log.clear();
    EXPECT_EQ(GetParam().call(), GC_ERR_NOT_INITIALIZED);
    const std::string name = GetParam().name;
    EXPECT_EQ(errors(),
              std::vector<std::string>{name + ": 'GCInitLib' must be called before calling '" + name + "'.\n"});
    // Read directly from the thread's storage, since GCGetLastError is itself refused before
    // initialisation.
    EXPECT_EQ(*GetThreadLastErrorCode(), GC_ERR_INVALID_ID);
    EXPECT_STREQ(GetThreadLastErrorText(), "earlier failure");
}

// The arguments are well formed, so the missing initialisation is what the calls are refused for.
INSTANTIATE_TEST_SUITE_P(Exports, GenTLFrameBeforeInit,
                         ::testing::Values(ExportCase{"GCCloseLib", [] { return GCCloseLib(); }},
                                           ExportCase{"GCGetInfo",
                                                      [] {
                                                          INFO_DATATYPE type = 0;
                                                          size_t size = 0;
                                                          return GCGetInfo(TL_INFO_ID, &type, nullptr, &size);
                                                      }},
                                           ExportCase{"TLIZV_GCSetParam",
                                                      [] {
                                                          INFO_DATATYPE type = INFO_DATATYPE_BOOL8;
                                                          const bool8_t on = 1;
                                                          size_t size = 1;
                                                          return TLIZV_GCSetParam(TL_INFO_LEGACY_MODE, &type, &on,
                                                                                  &size);
                                                      }},
                                           ExportCase{"GCGetLastError",
                                                      [] {
                                                          GC_ERROR code = 0;
                                                          size_t size = 0;
                                                          return GCGetLastError(&code, nullptr, &size);
                                                      }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Closing makes a new initialisation possible; a second one without closing is refused, and that
// error is stored as well as logged.
TEST_F(GenTLFrame, InitialisesOnceUntilClosed)
{
    EXPECT_EQ(GCInitLib(), GC_ERR_SUCCESS);
    EXPECT_EQ(GCCloseLib(), GC_ERR_SUCCESS);
    EXPECT_EQ(GCInitLib(), GC_ERR_SUCCESS);
    EXPECT_EQ(GCInitLib(), GC_ERR_RESOURCE_IN_USE);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_RESOURCE_IN_USE, std::string("GCInitLib should only be called once")));
    EXPECT_EQ(errors(), std::vector<std::string>{"GCInitLib: GCInitLib should only be called once.\n"});
}

TEST_F(InitialisedGenTLFrame, NewThreadReadsNoErrorByTheSizeRules)
{
    // A fresh thread has no stored error, whatever the fixture's thread did before.
    std::thread([] {
        // Starts at 1, so the check for success proves that the call wrote it.
        GC_ERROR code = 1;
        size_t size = 0;
        EXPECT_EQ(GCGetLastError(&code, nullptr, &size), GC_ERR_SUCCESS);
        EXPECT_EQ(code, GC_ERR_SUCCESS);
        // "No error" has 8 characters, and the terminating null makes 9.
        EXPECT_EQ(size, 9u);
        // Four bytes cannot hold the 9 needed. The size stays at 4 and the marks stay in place,
        // which shows that no partial text is written.
        char small[4] = {'#', '#', '#', '#'};
        size = sizeof(small);
        EXPECT_EQ(GCGetLastError(&code, small, &size), GC_ERR_BUFFER_TOO_SMALL);
        EXPECT_EQ(size, 4u);
        EXPECT_EQ(std::string(small, 4), "####");
        // GCGetLastError's own failure is not stored.
        EXPECT_EQ(lastError(), errorOf(GC_ERR_SUCCESS, std::string("No error")));
    }).join();
}

TEST_F(InitialisedGenTLFrame, RefusesNullPointersWithoutStoringIt)
{
    size_t size = 0;
    GC_ERROR code = 0;
    EXPECT_EQ(GCGetLastError(nullptr, nullptr, &size), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(GCGetLastError(&code, nullptr, nullptr), GC_ERR_INVALID_PARAMETER);
    // Both refusals were logged, as the count below shows, yet the last error still reads as none:
    // asking for the error must not replace it.
    EXPECT_EQ(lastError(), errorOf(GC_ERR_SUCCESS, std::string("No error")));
    EXPECT_EQ(errors().size(), 2u);
}

TEST_F(InitialisedGenTLFrame, StoresAtMost8191CharactersAndLogsTheWholeText)
{
    const std::string text(10000, 'x');
    EXPECT_EQ(failWith(GC_ERR_IO, text), GC_ERR_IO);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_IO, std::string(8191, 'x')));
    ASSERT_EQ(errors().size(), 1u);
    // The 20 characters compared are the 10 of "failWith: " and the first ten of the text.
    EXPECT_EQ(errors()[0].substr(0, 20), "failWith: xxxxxxxxxx");
}

TEST_F(InitialisedGenTLFrame, ThreadsKeepTheirOwnErrors)
{
    // Codes that the frame stores (not -1002).
    const GC_ERROR codes[] = {GC_ERR_ERROR, GC_ERR_ACCESS_DENIED, GC_ERR_INVALID_PARAMETER, GC_ERR_INVALID_ADDRESS};
    constexpr int kThreads = 4;
    // Holds the threads until all four have arrived, so that they store their errors at about the
    // same time; one shared slot would then mix them up.
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    // Sized before the threads start, so each writes its own element and no lock is needed.
    std::vector<LastError> seen(kThreads);
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            failWith(codes[i], "thread " + std::to_string(i));
            seen[static_cast<size_t>(i)] = lastError();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < kThreads; ++i)
        EXPECT_EQ(seen[static_cast<size_t>(i)], errorOf(codes[i], "thread " + std::to_string(i)));
    // The thread that started the others has stored nothing and must still see no error.
    EXPECT_EQ(lastError(), errorOf(GC_ERR_SUCCESS, std::string("No error")));
}

TEST_F(InitialisedGenTLFrame, SuccessKeepsThePreviousError)
{
    ASSERT_EQ(failWith(GC_ERR_INVALID_PARAMETER, "first"), GC_ERR_INVALID_PARAMETER);
    // A body without a return value counts as success, and success does not clear the stored
    // error.
    EXPECT_EQ(gentlFrame("succeed", [] {}), GC_ERR_SUCCESS);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, std::string("first")));
}

// One body for the frame and what must come out of it: the code returned, the text stored and
// whether a line is logged.
struct OutcomeCase
{
    const char* name;
    std::function<GC_ERROR()> body;
    GC_ERROR code;
    const char* storedText;
    // Whether the failure leaves a log line.
    bool logged;
};

// Starts each case initialised and without a stored error, which the case with code 0 relies on.
class GenTLFrameOutcome : public InitialisedProducerTest, public ::testing::WithParamInterface<OutcomeCase>
{
};

TEST_P(GenTLFrameOutcome, MapsWhatTheBodyThrows)
{
    // The stored code is compared with the returned one, so a frame that returned one code and
    // stored another would fail.
    const GC_ERROR result = gentlFrame("body", [&]() -> GC_ERROR { return GetParam().body(); });
    EXPECT_EQ(result, GetParam().code);
    EXPECT_EQ(lastError(), errorOf(GetParam().code, std::string(GetParam().storedText)));
    EXPECT_EQ(errors().size(), GetParam().logged ? 1u : 0u);
}

// The first four bodies fail with a text and are logged. A code that is returned, or thrown with
// an empty text, is stored with an empty text and not logged. An exception with code 0 counts as
// success: its text is dropped and the last error still reads "No error".
INSTANTIATE_TEST_SUITE_P(
    Bodies, GenTLFrameOutcome,
    ::testing::Values(OutcomeCase{"TransportLayerException", []() -> GC_ERROR { throw ETLTimeout("waited"); },
                                  GC_ERR_TIMEOUT, "waited", true},
                      OutcomeCase{"OtherSystemException", []() -> GC_ERROR { throw EContainerFull(); }, GC_ERR_ERROR,
                                  "Can't store any more data", true},
                      OutcomeCase{"StandardException", []() -> GC_ERROR { throw std::runtime_error("broken"); },
                                  GC_ERR_INVALID_PARAMETER, "broken", true},
                      // Anything else used to leave the extern "C" function and end the host.
                      OutcomeCase{"OtherType", []() -> GC_ERROR { throw 42; }, GC_ERR_ERROR, "Unknown exception", true},
                      OutcomeCase{"QuietResult", [] { return GC_ERR_NO_DATA; }, GC_ERR_NO_DATA, "", false},
                      OutcomeCase{"ExceptionWithoutText", []() -> GC_ERROR { throw ETransportLayer("", GC_ERR_ABORT); },
                                  GC_ERR_ABORT, "", false},
                      OutcomeCase{"CodeZero", []() -> GC_ERROR { throw ETransportLayer("ignored", 0); }, GC_ERR_SUCCESS,
                                  "No error", false}),
    [](const auto& info) { return std::string(info.param.name); });

// GC_ERR_NOT_INITIALIZED is kept out of the last error even when the body throws it, not just when
// the frame's own check refuses the call.
TEST_F(InitialisedGenTLFrame, NotInitialisedFromTheBodyIsLoggedButNotStored)
{
    EXPECT_EQ(gentlFrame("body", [] { throw ETLModuleNotInitialised("later"); }), GC_ERR_NOT_INITIALIZED);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_SUCCESS, std::string("No error")));
    EXPECT_EQ(errors(), std::vector<std::string>{"body: later.\n"});
}

// The library is initialised here but no transport layer is open, so the first check passes and
// the second refuses. Both give the same code; the log text, which names TLOpen and not GCInitLib,
// tells them apart.
TEST_F(InitialisedGenTLFrame, TransportLayerCheckComesAfterTheInitialisationCheck)
{
    FrameChecks checks;
    checks.transportLayerOpen = true;
    EXPECT_EQ(gentlFrame("TLGetInfo", checks, [] {}), GC_ERR_NOT_INITIALIZED);
    EXPECT_EQ(errors(), std::vector<std::string>{"TLGetInfo: 'TLOpen' must be called before calling 'TLGetInfo'.\n"});
}

TEST_F(InitialisedGenTLFrame, HandlesAreCheckedAgainstTheLiveModules)
{
    SystemModule& system = createSystemModule();
    void* const hSystem = HandleOf(system);
    // Held for all the lookups and for the destruction further down, as the destroyer in the next
    // test does too.
    std::scoped_lock lock(producerLibrary().globalLock);
    EXPECT_EQ(ToSystemModule(hSystem), &system);
    EXPECT_EQ(&ResolveTLHandle(hSystem), &system);
    FakeInterfaceModule interface("GEV", FakeInterface{"if0", "Interface 0"});
    EXPECT_EQ(ToInterfaceModule(HandleOf(interface)), &interface);

    int notAModule = 0;
    // Null, an address that belongs to no module, and a live module of the wrong kind: all three
    // must be refused alike, with the null destination pointer in the message.
    for (void* handle : {static_cast<void*>(nullptr), static_cast<void*>(&notAModule), HandleOf(interface)}) {
        EXPECT_FAILURE([&] { ToSystemModule(handle); }, GC_ERR_INVALID_HANDLE,
                       zv::sprintf("Invalid handle(source pointer: 0x%p, destination pointer: 0x%p)", handle,
                                   static_cast<void*>(nullptr)));
        EXPECT_FAILURE([&] { ResolveTLHandle(handle); }, GC_ERR_INVALID_HANDLE, "Invalid transport layer handle");
    }
    // The reverse mix-up: a system handle is no interface handle, although its module is alive.
    EXPECT_FAILURE([&] { ToInterfaceModule(hSystem); }, GC_ERR_INVALID_HANDLE,
                   zv::sprintf("Invalid handle(source pointer: 0x%p, destination pointer: 0x%p)", hSystem,
                               static_cast<void*>(nullptr)));
    // A stale handle is refused by the registry, before any look at the memory behind it.
    destroySystemModule();
    EXPECT_FAILURE([&] { ToSystemModule(hSystem); }, GC_ERR_INVALID_HANDLE,
                   zv::sprintf("Invalid handle(source pointer: 0x%p, destination pointer: 0x%p)", hSystem,
                               static_cast<void*>(nullptr)));
}

// Before, OnWrite of InterfaceUpdateList took the global lock under the module's reader lock while the destroyer
// held the global lock and waited for the writer lock: the two waited for each other for ever.
TEST_F(InitialisedGenTLFrame, DestroyerWaitsForAPortWriteThatThenSkipsItsDeferredWork)
{
    SystemModule& system = createSystemModule();
    void* const hSystem = HandleOf(system);
    // The two promises fix the order of the threads: inTransfer tells that the writer is inside
    // the transfer, and proceed keeps it there until the destroyer is waiting.
    std::promise<void> inTransfer;
    std::promise<void> proceed;
    auto writer = std::async(std::launch::async, [&] {
        return gentlFrame("portAccess", [&] {
            SystemModule* pSystem = ToSystemModule(hSystem);
            runPortTransfer(hSystem, *pSystem, [&] {
                const uint32_t execute = 1;
                size_t size = sizeof(execute);
                // Writing 1 asks for an interface update. That work is deferred until the transfer
                // ends, by which time the module is about to be destroyed.
                pSystem->Write(systemRegisters::kInterfaceUpdateList, &execute, &size);
                inTransfer.set_value();
                proceed.get_future().wait();
            });
        });
    });
    ASSERT_EQ(inTransfer.get_future().wait_for(kGenerousDeadline), std::future_status::ready);
    // Drops the events of the set-up, so that the final comparison sees just what happens from the
    // destruction on.
    clearFakeTechnologyEvents();
    auto destroyer = std::async(std::launch::async, [] {
        std::scoped_lock lock(producerLibrary().globalLock);
        destroySystemModule();
    });
    const auto deadline = std::chrono::steady_clock::now() + kGenerousDeadline;
    // A waiting writer on the module's access lock shows that the destroyer has arrived and is
    // blocked by the transfer. The reference stays valid meanwhile, because the destruction cannot
    // get past that lock. The deadline keeps a failure from spinning for ever.
    while (system.GetAccessLock().waitingWriters() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    proceed.set_value();
    // Both waits are bounded, so two threads blocking each other show up as a failed assertion
    // here.
    ASSERT_EQ(destroyer.wait_for(kGenerousDeadline), std::future_status::ready);
    ASSERT_EQ(writer.wait_for(kGenerousDeadline), std::future_status::ready);
    EXPECT_EQ(writer.get(), GC_ERR_SUCCESS);
    // No "UpdateInterfaceList" appears: the writer skipped its deferred work once the module was
    // going away, and still returned success. Each enumerator is cleaned up and deleted before the
    // next one's turn.
    EXPECT_EQ(fakeTechnologyEvents(),
              (std::vector<std::string>{"GEV:CleanUp", "GEV:deleted", "U3V:CleanUp", "U3V:deleted"}));
    EXPECT_EQ(systemModule(), nullptr);
}

} // namespace
} // namespace zv::test
