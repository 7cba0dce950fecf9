# The defective-pixel filter's median replacement beside OpenCV's median filter (scripts/install-bench-deps).
zv_add_peer_bench(defectivePixel SOURCES ${CMAKE_CURRENT_LIST_DIR}/defectivePixelBench.cpp
    LIBS zvdriverframework OPENCV core imgproc)
