# The LUT filter through DoExecute beside OpenCV (scripts/install-bench-deps installs it).
zv_add_peer_bench(lut SOURCES ${CMAKE_CURRENT_LIST_DIR}/lutBench.cpp
    LIBS zvdriverframework OPENCV core)
