# The colour twist filter beside OpenCV's cv::transform (scripts/install-bench-deps installs OpenCV).
find_package(OpenCV 4 QUIET COMPONENTS core)
find_package(OpenMP QUIET COMPONENTS CXX)
if(OpenCV_FOUND AND OpenMP_CXX_FOUND)
    zv_add_bench(colorTwist SOURCES ${CMAKE_CURRENT_LIST_DIR}/colorTwistBench.cpp
        LIBS zvdriverframework ${OpenCV_LIBS} OpenMP::OpenMP_CXX)
    target_include_directories(colorTwist_bench PRIVATE ${OpenCV_INCLUDE_DIRS})
else()
    message(STATUS "colorTwist_bench: OpenCV 4 missing (scripts/install-bench-deps), not built")
endif()
