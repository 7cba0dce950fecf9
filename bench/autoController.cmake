# The mean of the software auto control on 12-bit packed images against OpenCV's mean of the same pixels in 16 bits.
zv_add_peer_bench(autoController SOURCES ${CMAKE_CURRENT_LIST_DIR}/autoControllerBench.cpp
    LIBS zvdriverframework OPENCV core)
