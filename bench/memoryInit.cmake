# The memory init fills against memset, std::fill_n and OpenCV (scripts/install-bench-deps installs OpenCV).
zv_add_peer_bench(memoryInit SOURCES ${CMAKE_CURRENT_LIST_DIR}/memoryInitBench.cpp
    LIBS zvdriverframework OPENCV core)
