# The viewer's line profiles (both directions, whole AOI) of 4096 x 3000 Mono8 and Mono16 images against OpenCV's
# cv::reduce to one row and to one column of the same pixels.
if(TARGET tesselink_core)
    zv_add_peer_bench(tesselinkLineProfile SOURCES ${CMAKE_CURRENT_LIST_DIR}/tesselinkLineProfileBench.cpp
        LIBS tesselink_core OPENCV core imgproc)
endif()
