# The gain/offset/knee filter beside OpenCV's convertScaleAbs and convertTo (scripts/install-bench-deps installs
# OpenCV).
find_package(OpenCV 4 QUIET COMPONENTS core)
find_package(OpenMP QUIET COMPONENTS CXX)
if(OpenCV_FOUND AND OpenMP_CXX_FOUND)
    zv_add_bench(gainMirror SOURCES ${CMAKE_CURRENT_LIST_DIR}/gainMirrorBench.cpp
        LIBS zvdriverframework ${OpenCV_LIBS} OpenMP::OpenMP_CXX)
    target_include_directories(gainMirror_bench PRIVATE ${OpenCV_INCLUDE_DIRS})
else()
    message(STATUS "gainMirror_bench: OpenCV 4 missing (scripts/install-bench-deps), not built")
endif()
