# libfalcrum against the libraries a user would otherwise call (scripts/install-bench-deps installs them).
zv_add_peer_bench(falcrum SOURCES ${CMAKE_CURRENT_LIST_DIR}/falcrum_bench.cpp
    LIBS falcrum OPENCV core imgproc LIBYUV)
