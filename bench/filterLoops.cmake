# The parallel row loops of the image filters against a copy of their result and libyuv's channel shuffle.
zv_add_peer_bench(filterLoops SOURCES ${CMAKE_CURRENT_LIST_DIR}/filterLoopsBench.cpp
    LIBS zvdriverframework LIBYUV)
