# DMR_SaveImageBuffer of libquandor (FreeImage bound at run time) beside FreeImage_Save of a bitmap filled before.
find_library(ZV_IMAGE_FILE_SAVE_BENCH_FREEIMAGE freeimage)
if(ZV_IMAGE_FILE_SAVE_BENCH_FREEIMAGE AND ZV_FREEIMAGE_INCLUDE_DIR)
    zv_add_bench(imageFileSave SOURCES ${CMAKE_CURRENT_LIST_DIR}/imageFileSaveBench.cpp
        LIBS quandor ${ZV_IMAGE_FILE_SAVE_BENCH_FREEIMAGE})
    target_include_directories(imageFileSave_bench SYSTEM PRIVATE ${ZV_FREEIMAGE_INCLUDE_DIR})
else()
    message(STATUS "imageFileSave_bench: FreeImage missing (scripts/install-deps), not built")
endif()
