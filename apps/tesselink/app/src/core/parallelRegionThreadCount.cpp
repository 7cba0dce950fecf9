#include "parallelRegionThreadCount.h"

#include <omp.h>

int parallelRegionThreadCount()
{
    int count = 1;
    // One thread of the region writes the count: every thread writing it would be a data race.
#pragma omp parallel
    {
#pragma omp single
        count = omp_get_num_threads();
    }
    return count;
}
