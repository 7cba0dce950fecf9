# The format conversion filter from YUV sources through DoExecute beside libyuv and OpenCV (scripts/install-bench-deps).
find_package(OpenCV 4 QUIET COMPONENTS core imgproc)
find_path(FORMAT_CONVERT_YUV_BENCH_LIBYUV_INCLUDE libyuv.h)
find_library(FORMAT_CONVERT_YUV_BENCH_LIBYUV yuv)
find_package(OpenMP QUIET COMPONENTS CXX)
if(OpenCV_FOUND AND FORMAT_CONVERT_YUV_BENCH_LIBYUV_INCLUDE AND FORMAT_CONVERT_YUV_BENCH_LIBYUV AND OpenMP_CXX_FOUND)
    zv_add_bench(formatConvertYUV SOURCES ${CMAKE_CURRENT_LIST_DIR}/formatConvertYUVBench.cpp
        LIBS zvdriverframework ${OpenCV_LIBS} ${FORMAT_CONVERT_YUV_BENCH_LIBYUV} OpenMP::OpenMP_CXX)
    target_include_directories(formatConvertYUV_bench PRIVATE ${OpenCV_INCLUDE_DIRS} ${FORMAT_CONVERT_YUV_BENCH_LIBYUV_INCLUDE})
else()
    message(STATUS "formatConvertYUV_bench: OpenCV 4 or libyuv missing (scripts/install-bench-deps), not built")
endif()
