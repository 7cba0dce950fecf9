# The format conversion filter from 2-byte mono, 12-bit packed mono and 2-byte RGB, through DoExecute, beside
# libyuv, OpenCV and memcpy.
zv_add_peer_bench(formatConvert2Byte SOURCES ${CMAKE_CURRENT_LIST_DIR}/formatConvert2ByteBench.cpp
    LIBS zvdriverframework OPENCV core LIBYUV)
