# The bit-depth and packed-format routines of the format conversion filter beside libyuv, OpenCV and memcpy.
zv_add_peer_bench(formatConvertDepth SOURCES ${CMAKE_CURRENT_LIST_DIR}/formatConvertDepthBench.cpp
    LIBS zvdriverframework OPENCV core LIBYUV)
