# The Bayer and sharpen filters beside OpenCV's demosaicing and filter2D (scripts/install-bench-deps installs it).
zv_add_peer_bench(bayer SOURCES ${CMAKE_CURRENT_LIST_DIR}/bayerBench.cpp
    LIBS zvdriverframework OPENCV core imgproc)
