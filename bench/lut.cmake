# The LUT filter through DoExecute beside OpenCV (scripts/install-bench-deps installs it).
find_package(OpenCV 4 QUIET COMPONENTS core)
find_package(OpenMP QUIET COMPONENTS CXX)
if(OpenCV_FOUND AND OpenMP_CXX_FOUND)
    zv_add_bench(lut SOURCES ${CMAKE_CURRENT_LIST_DIR}/lutBench.cpp
        LIBS zvdriverframework ${OpenCV_LIBS} OpenMP::OpenMP_CXX)
    target_include_directories(lut_bench PRIVATE ${OpenCV_INCLUDE_DIRS})
else()
    message(STATUS "lut_bench: OpenCV 4 missing (scripts/install-bench-deps), not built")
endif()
