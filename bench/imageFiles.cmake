# The simulated camera's image file reader per frame, next to OpenCV's imread of the same file. The reader's sources
# are built in alone, as in its fuzz target: the driver core is not needed.
find_package(OpenCV 4 QUIET COMPONENTS core imgcodecs)
if(TARGET zvvirelo AND OpenCV_FOUND)
    set(ZV_IMAGE_FILES_BENCH_FRAMEWORK ${PROJECT_SOURCE_DIR}/driverframework/buffers/src)
    zv_add_bench(imageFiles SOURCES ${CMAKE_CURRENT_LIST_DIR}/imageFilesBench.cpp
        ${PROJECT_SOURCE_DIR}/drivers/virtual/src/imageFileReader.cpp ${ZV_IMAGE_FILES_BENCH_FRAMEWORK}/CBuffer.cpp
        ${ZV_IMAGE_FILES_BENCH_FRAMEWORK}/CImageLayout.cpp ${ZV_IMAGE_FILES_BENCH_FRAMEWORK}/CImageLayout2D.cpp
        ${ZV_IMAGE_FILES_BENCH_FRAMEWORK}/CUserSuppliedBuffer.cpp ${ZV_IMAGE_FILES_BENCH_FRAMEWORK}/pixelFormats.cpp
        LIBS zvbase zvmediaadapters ${OpenCV_LIBS})
    target_include_directories(imageFiles_bench PRIVATE ${OpenCV_INCLUDE_DIRS}
        ${PROJECT_SOURCE_DIR}/drivers/virtual/include ${PROJECT_SOURCE_DIR}/driverframework/buffers/include
        ${PROJECT_SOURCE_DIR}/proptree/include)
else()
    message(STATUS "imageFiles_bench: OpenCV 4 imgcodecs missing (scripts/install-bench-deps), not built")
endif()
