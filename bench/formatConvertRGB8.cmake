# The 8-bit RGB to grey and YUV conversions through DoExecute beside libyuv and OpenCV (scripts/install-bench-deps
# installs them).
zv_add_peer_bench(formatConvertRGB8 SOURCES ${CMAKE_CURRENT_LIST_DIR}/formatConvertRGB8Bench.cpp
    LIBS zvdriverframework OPENCV core imgproc LIBYUV)
