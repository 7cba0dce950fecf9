# The simulated camera's image file reader per frame, next to OpenCV's imread of the same file.
find_package(OpenCV 4 QUIET COMPONENTS core imgcodecs)
if(TARGET zvvirelo AND OpenCV_FOUND)
    zv_add_bench(imageFiles SOURCES ${CMAKE_CURRENT_LIST_DIR}/imageFilesBench.cpp LIBS zvvirelo ${OpenCV_LIBS})
    target_include_directories(imageFiles_bench PRIVATE ${OpenCV_INCLUDE_DIRS})
else()
    message(STATUS "imageFiles_bench: OpenCV 4 imgcodecs missing (scripts/install-bench-deps), not built")
endif()
