// The OpenMP wait policy the benchmarks run under.
#pragma once

#include <cstdlib>
#include <unistd.h>

namespace zvbench {

// The device manager runs the filters with the passive wait policy; the runtime reads it when it loads, hence a
// restart of the process with it set, unless the caller chose a policy.
inline void RestartWithPassiveWaitPolicy(char** argv)
{
    if (std::getenv("OMP_WAIT_POLICY") == nullptr) {
        setenv("OMP_WAIT_POLICY", "PASSIVE", 1);
        execv("/proc/self/exe", argv);
    }
}

} // namespace zvbench
