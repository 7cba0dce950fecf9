#pragma once

// The number of threads an OpenMP parallel region of this process runs with now.
int parallelRegionThreadCount();
