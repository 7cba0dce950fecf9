# The mean of the software auto control on 12-bit packed images against OpenCV's mean of the same pixels in 16 bits.
find_package(OpenCV 4 QUIET COMPONENTS core)
find_package(OpenMP QUIET COMPONENTS CXX)
if(OpenCV_FOUND AND OpenMP_CXX_FOUND)
    zv_add_bench(autoController SOURCES ${CMAKE_CURRENT_LIST_DIR}/autoControllerBench.cpp
        LIBS zvdriverframework ${OpenCV_LIBS} OpenMP::OpenMP_CXX)
    target_include_directories(autoController_bench PRIVATE ${OpenCV_INCLUDE_DIRS})
else()
    message(STATUS "autoController_bench: OpenCV 4 missing (scripts/install-bench-deps), not built")
endif()
