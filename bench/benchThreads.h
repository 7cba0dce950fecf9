// The thread count a benchmark row runs ours and OpenCV on.
#pragma once

#include <omp.h>
#include <opencv2/core.hpp>

namespace zvbench {

// Our filter and OpenCV on the same number of threads.
inline void PrepareBenchThreads(int threads)
{
    omp_set_num_threads(threads);
    cv::setNumThreads(threads);
}

} // namespace zvbench
