# The colour twist filter beside OpenCV's cv::transform (scripts/install-bench-deps installs OpenCV).
zv_add_peer_bench(colorTwist SOURCES ${CMAKE_CURRENT_LIST_DIR}/colorTwistBench.cpp
    LIBS zvdriverframework OPENCV core)
