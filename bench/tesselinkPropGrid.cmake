# The device data handler's refresh tick (ValidateTrees) on the simulated camera with ~2,000 fixture properties in its
# setting, drawn on a property grid under an X server of its own.
if(TARGET tesselink_gui AND TARGET virelo)
    zv_add_bench(tesselinkPropGrid SOURCES ${CMAKE_CURRENT_LIST_DIR}/tesselinkPropGridBench.cpp
        LIBS tesselink_gui kelvane zvdriverframework_buffers)
    target_compile_definitions(tesselinkPropGrid_bench PRIVATE
        TESSELINK_PROPGRID_PLUGIN_FOLDER="${ZV_VIRELO_PLUGIN_FOLDER}"
        TESSELINK_XVFB_FIXTURE="${PROJECT_SOURCE_DIR}/apps/tesselink/testsupport/xvfbFixture")
    add_dependencies(tesselinkPropGrid_bench virelo)
endif()
