# The video stream of libquandor (H.264 through FFmpeg bound at run time) beside the ffmpeg tool encoding the same
# frames with the same settings (scripts/install-deps installs it).
find_program(ZV_VIDEO_STREAM_BENCH_FFMPEG ffmpeg)
if(ZV_VIDEO_STREAM_BENCH_FFMPEG)
    zv_add_bench(videoStream SOURCES ${CMAKE_CURRENT_LIST_DIR}/videoStreamBench.cpp LIBS quandor)
    target_compile_definitions(videoStream_bench PRIVATE ZV_FFMPEG_TOOL="${ZV_VIDEO_STREAM_BENCH_FFMPEG}")
else()
    message(STATUS "videoStream_bench: the ffmpeg tool is missing (scripts/install-deps), not built")
endif()
