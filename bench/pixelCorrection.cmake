# The dark-current and flat-field filters beside OpenCV's saturating subtract and multiply (scripts/install-bench-deps).
find_package(OpenCV 4 QUIET COMPONENTS core)
find_package(OpenMP QUIET COMPONENTS CXX)
if(OpenCV_FOUND AND OpenMP_CXX_FOUND)
    zv_add_bench(pixelCorrection SOURCES ${CMAKE_CURRENT_LIST_DIR}/pixelCorrectionBench.cpp
        LIBS zvdriverframework ${OpenCV_LIBS} OpenMP::OpenMP_CXX)
    target_include_directories(pixelCorrection_bench PRIVATE ${OpenCV_INCLUDE_DIRS})
else()
    message(STATUS "pixelCorrection_bench: OpenCV 4 missing (scripts/install-bench-deps), not built")
endif()
