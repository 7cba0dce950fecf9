# The format conversion filter from YUV sources through DoExecute beside libyuv and OpenCV (scripts/install-bench-deps).
zv_add_peer_bench(formatConvertYUV SOURCES ${CMAKE_CURRENT_LIST_DIR}/formatConvertYUVBench.cpp
    LIBS zvdriverframework OPENCV core imgproc LIBYUV)
