#pragma once

#include <pthread.h>

namespace zv {

// A pause for a thread that watches memory another processor writes.
inline void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// pthread_mutex_lock for a mutex whose sections are mostly short: a thread that finds it held by another tries
// again for up to 10 us before it sleeps, where it may run on another processor than the holder. Waking a sleeper
// costs the unlocking thread a system call and the sleeper its processor's way back from idle, several
// microseconds each under a virtual machine. Returns the POSIX result, 0 on success.
int lockSpinningFirst(pthread_mutex_t* pMutex);

} // namespace zv
