# The parallel row loops of the image filters against a copy of their result and libyuv's channel shuffle.
find_path(FILTERLOOPS_BENCH_LIBYUV_INCLUDE libyuv.h)
find_library(FILTERLOOPS_BENCH_LIBYUV yuv)
find_package(OpenMP QUIET COMPONENTS CXX)
if(FILTERLOOPS_BENCH_LIBYUV_INCLUDE AND FILTERLOOPS_BENCH_LIBYUV AND OpenMP_CXX_FOUND)
    zv_add_bench(filterLoops SOURCES ${CMAKE_CURRENT_LIST_DIR}/filterLoopsBench.cpp
        LIBS zvdriverframework ${FILTERLOOPS_BENCH_LIBYUV} OpenMP::OpenMP_CXX)
    target_include_directories(filterLoops_bench PRIVATE ${FILTERLOOPS_BENCH_LIBYUV_INCLUDE})
else()
    message(STATUS "filterLoops_bench: libyuv missing (scripts/install-bench-deps), not built")
endif()
