# The dark-current and flat-field filters beside OpenCV's saturating subtract and multiply (scripts/install-bench-deps).
zv_add_peer_bench(pixelCorrection SOURCES ${CMAKE_CURRENT_LIST_DIR}/pixelCorrectionBench.cpp
    LIBS zvdriverframework OPENCV core)
