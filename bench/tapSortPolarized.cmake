# The tap sort and polarised data extraction filters beside OpenCV's remap and resize (scripts/install-bench-deps
# installs OpenCV).
zv_add_peer_bench(tapSortPolarized SOURCES ${CMAKE_CURRENT_LIST_DIR}/tapSortPolarizedBench.cpp
    LIBS zvdriverframework OPENCV core imgproc)
