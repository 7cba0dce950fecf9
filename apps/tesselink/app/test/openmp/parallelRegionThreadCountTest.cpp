// The OpenMP thread count of a parallel region, compared with the runtime's own.
#include "parallelRegionThreadCount.h"

#include <gtest/gtest.h>

#include <omp.h>

namespace parallelRegionThreadCountTest {
namespace {

TEST(ParallelRegionThreadCount, IsTheRuntimesThreadCount)
{
    const int wasDynamic = omp_get_dynamic();
    const int before = omp_get_max_threads();
    omp_set_dynamic(0);
    int threadsSeen = 0;
#pragma omp parallel reduction(+ : threadsSeen)
    threadsSeen += 1;
    if (threadsSeen != before) {
        omp_set_dynamic(wasDynamic);
        // The sanitizer build mixes clang's OpenMP runtime with the one the device manager's libraries load.
        GTEST_SKIP() << "a parallel region runs " << threadsSeen << " threads here, not " << before;
    }
    EXPECT_EQ(parallelRegionThreadCount(), before);
    omp_set_num_threads(3);
    EXPECT_EQ(parallelRegionThreadCount(), 3);
    omp_set_num_threads(before);
    omp_set_dynamic(wasDynamic);
}

} // namespace
} // namespace parallelRegionThreadCountTest
