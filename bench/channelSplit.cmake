# The channel split filter beside OpenCV's split and extractChannel (scripts/install-bench-deps installs OpenCV).
zv_add_peer_bench(channelSplit SOURCES ${CMAKE_CURRENT_LIST_DIR}/channelSplitBench.cpp
    LIBS zvdriverframework OPENCV core)
