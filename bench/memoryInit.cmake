# The memory init fills against memset, std::fill_n and OpenCV (scripts/install-bench-deps installs OpenCV).
find_package(OpenCV 4 QUIET COMPONENTS core)
find_package(OpenMP QUIET COMPONENTS CXX)
if(OpenCV_FOUND AND OpenMP_CXX_FOUND)
    zv_add_bench(memoryInit SOURCES ${CMAKE_CURRENT_LIST_DIR}/memoryInitBench.cpp
        LIBS zvdriverframework ${OpenCV_LIBS} OpenMP::OpenMP_CXX)
    target_include_directories(memoryInit_bench PRIVATE ${OpenCV_INCLUDE_DIRS})
else()
    message(STATUS "memoryInit_bench: OpenCV 4 missing (scripts/install-bench-deps), not built")
endif()
