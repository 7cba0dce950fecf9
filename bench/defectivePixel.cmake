# The defective-pixel filter's median replacement beside OpenCV's median filter (scripts/install-bench-deps).
find_package(OpenCV 4 QUIET COMPONENTS core imgproc)
find_package(OpenMP QUIET COMPONENTS CXX)
if(OpenCV_FOUND AND OpenMP_CXX_FOUND)
    zv_add_bench(defectivePixel SOURCES ${CMAKE_CURRENT_LIST_DIR}/defectivePixelBench.cpp
        LIBS zvdriverframework ${OpenCV_LIBS} OpenMP::OpenMP_CXX)
    target_include_directories(defectivePixel_bench PRIVATE ${OpenCV_INCLUDE_DIRS})
else()
    message(STATUS "defectivePixel_bench: OpenCV 4 missing (scripts/install-bench-deps), not built")
endif()
