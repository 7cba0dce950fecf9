# The viewer's capture thread on the simulated camera beside a bare request loop, and its tiling beside memcpy.
if(TARGET virelo AND TARGET tesselink_core)
    zv_add_bench(tesselinkCapture SOURCES ${CMAKE_CURRENT_LIST_DIR}/tesselinkCaptureBench.cpp
        LIBS tesselink_core quandor)
    target_compile_definitions(tesselinkCapture_bench PRIVATE TESSELINK_CAPTURE_PLUGIN_FOLDER="${ZV_VIRELO_PLUGIN_FOLDER}")
    add_dependencies(tesselinkCapture_bench virelo)
endif()
