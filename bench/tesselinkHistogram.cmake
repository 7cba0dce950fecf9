# The viewer's pixel, spatial-noise and temporal-noise histograms (whole AOI) of 4096 x 3000 Mono8 and Mono16 images
# against OpenCV's cv::calcHist, cv::absdiff of neighbour views plus calcHist, and absdiff with the previous image plus
# calcHist plus a copy, on the same pixels.
if(TARGET tesselink_core)
    zv_add_peer_bench(tesselinkHistogram SOURCES ${CMAKE_CURRENT_LIST_DIR}/tesselinkHistogramBench.cpp
        LIBS tesselink_core OPENCV core imgproc)
endif()
