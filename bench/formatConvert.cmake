# The format conversion filter through DoExecute beside libyuv and OpenCV (scripts/install-bench-deps installs them).
zv_add_peer_bench(formatConvert SOURCES ${CMAKE_CURRENT_LIST_DIR}/formatConvertBench.cpp
    LIBS zvdriverframework OPENCV core imgproc LIBYUV)
