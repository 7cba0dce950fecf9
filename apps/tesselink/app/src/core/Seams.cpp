/*
 * Hands out the installed object of each seam or, while its atomic pointer is null, a default
 * built on first use.
 */
#include "Seams.h"

#include <atomic>

namespace {

std::atomic<Clock*> g_pClock{nullptr};
std::atomic<ProcessLauncher*> g_pLauncher{nullptr};
std::atomic<UserPrompt*> g_pPrompt{nullptr};

// A reference kept by a caller stays bound to the object found here; a later installation shows
// only in the next call.
template <typename T, typename TDefault> T& installedOr(const std::atomic<T*>& installed)
{
    // Function-local defaults: made on first use, after every static of the program is constructed.
    static TDefault s_default;
    T* const pInstalled = installed.load();
    return pInstalled != nullptr ? *pInstalled : s_default;
}

} // namespace

Clock& Seams::clock()
{
    return installedOr<Clock, SystemClock>(g_pClock);
}

ProcessLauncher& Seams::launcher()
{
    return installedOr<ProcessLauncher, PosixSpawnLauncher>(g_pLauncher);
}

UserPrompt& Seams::prompt()
{
    return installedOr<UserPrompt, RefusingUserPrompt>(g_pPrompt);
}

// The exchange is one atomic step, so the result is exactly the object replaced; passing it back
// reinstates it.
Clock* Seams::setClock(Clock* pClock)
{
    return g_pClock.exchange(pClock);
}

ProcessLauncher* Seams::setLauncher(ProcessLauncher* pLauncher)
{
    return g_pLauncher.exchange(pLauncher);
}

UserPrompt* Seams::setPrompt(UserPrompt* pPrompt)
{
    return g_pPrompt.exchange(pPrompt);
}
