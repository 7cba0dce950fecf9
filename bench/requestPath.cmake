# The image path as an application sees it, through libquandor and the simulated camera's plug-in: frames per second
# of 1920x1080 Mono8 and RGB888Packed with 4 requests in flight beside the camera's generator alone writing the same
# frames into a kept buffer, with the resident memory for both "ImageProcessingOptimization" values; and round trips
# of 64x64 Mono8 with 1 and 4 in flight on one core and on every core the process may use, with context switches per
# round trip. Run with the plug-in folder on LD_LIBRARY_PATH.
if(TARGET zvvirelo AND TARGET quandor)
    zv_add_bench(requestPath SOURCES ${CMAKE_CURRENT_LIST_DIR}/requestPathBench.cpp LIBS quandor zvvirelo)
endif()
