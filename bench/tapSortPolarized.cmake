# The tap sort and polarised data extraction filters beside OpenCV's remap and resize (scripts/install-bench-deps
# installs OpenCV).
find_package(OpenCV 4 QUIET COMPONENTS core imgproc)
find_package(OpenMP QUIET COMPONENTS CXX)
if(OpenCV_FOUND AND OpenMP_CXX_FOUND)
    zv_add_bench(tapSortPolarized SOURCES ${CMAKE_CURRENT_LIST_DIR}/tapSortPolarizedBench.cpp
        LIBS zvdriverframework ${OpenCV_LIBS} OpenMP::OpenMP_CXX)
    target_include_directories(tapSortPolarized_bench PRIVATE ${OpenCV_INCLUDE_DIRS})
else()
    message(STATUS "tapSortPolarized_bench: OpenCV 4 missing (scripts/install-bench-deps), not built")
endif()
