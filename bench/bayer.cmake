# The Bayer and sharpen filters beside OpenCV's demosaicing and filter2D (scripts/install-bench-deps installs it).
find_package(OpenCV 4 QUIET COMPONENTS core imgproc)
find_package(OpenMP QUIET COMPONENTS CXX)
if(OpenCV_FOUND AND OpenMP_CXX_FOUND)
    zv_add_bench(bayer SOURCES ${CMAKE_CURRENT_LIST_DIR}/bayerBench.cpp
        LIBS zvdriverframework ${OpenCV_LIBS} OpenMP::OpenMP_CXX)
    target_include_directories(bayer_bench PRIVATE ${OpenCV_INCLUDE_DIRS})
else()
    message(STATUS "bayer_bench: OpenCV 4 missing (scripts/install-bench-deps), not built")
endif()
