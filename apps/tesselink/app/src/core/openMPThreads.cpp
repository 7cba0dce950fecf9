/*
 * Wraps the OpenMP runtime calls so that callers need not include omp.h.
 */
#include "openMPThreads.h"

#include <omp.h>

int openMPMaxThreadCount()
{
    return omp_get_max_threads();
}

int openMPProcessorCount()
{
    return omp_get_num_procs();
}

void setOpenMPMaxThreadCount(int count)
{
    omp_set_num_threads(count);
}
