# The gain/offset/knee filter beside OpenCV's convertScaleAbs and convertTo (scripts/install-bench-deps installs
# OpenCV).
zv_add_peer_bench(gainMirror SOURCES ${CMAKE_CURRENT_LIST_DIR}/gainMirrorBench.cpp
    LIBS zvdriverframework OPENCV core)
