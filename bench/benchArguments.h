// Arguments of our own that the benchmarks take before the benchmark library reads the rest.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace zvbench {

// --rounds=N (at least 1), taken out of the arguments; defaultRounds without it.
inline int takeRoundsArgument(int* pArgc, char** argv, int defaultRounds)
{
    int rounds = defaultRounds;
    int kept = 1;
    for (int i = 1; i < *pArgc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            rounds = std::max(1, std::atoi(argv[i] + 9));
        else
            argv[kept++] = argv[i];
    }
    *pArgc = kept;
    return rounds;
}

} // namespace zvbench
