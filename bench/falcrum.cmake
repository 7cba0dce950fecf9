# libfalcrum against the libraries a user would otherwise call (scripts/install-bench-deps installs them).
find_package(OpenCV 4 QUIET COMPONENTS core imgproc)
find_path(FALCRUM_BENCH_LIBYUV_INCLUDE libyuv.h)
find_library(FALCRUM_BENCH_LIBYUV yuv)
find_package(OpenMP QUIET COMPONENTS CXX)
if(OpenCV_FOUND AND FALCRUM_BENCH_LIBYUV_INCLUDE AND FALCRUM_BENCH_LIBYUV AND OpenMP_CXX_FOUND)
    zv_add_bench(falcrum SOURCES ${CMAKE_CURRENT_LIST_DIR}/falcrum_bench.cpp
        LIBS falcrum ${OpenCV_LIBS} ${FALCRUM_BENCH_LIBYUV} OpenMP::OpenMP_CXX)
    target_include_directories(falcrum_bench PRIVATE ${OpenCV_INCLUDE_DIRS} ${FALCRUM_BENCH_LIBYUV_INCLUDE})
else()
    message(STATUS "falcrum_bench: OpenCV 4 or libyuv missing (scripts/install-bench-deps), not built")
endif()
