# The viewer's display conversion (ImageCanvas::SetImage) on requests of the simulated camera, beside wxBitmap(wxImage)
# and a memcpy of the frame, under an X server of its own.
if(TARGET tesselink_gui AND TARGET virelo)
    find_package(OpenMP REQUIRED COMPONENTS CXX)
    zv_add_bench(tesselinkCanvas SOURCES ${CMAKE_CURRENT_LIST_DIR}/tesselinkCanvasBench.cpp
        LIBS tesselink_gui OpenMP::OpenMP_CXX)
    target_compile_definitions(tesselinkCanvas_bench PRIVATE
        TESSELINK_CANVAS_PLUGIN_FOLDER="${ZV_VIRELO_PLUGIN_FOLDER}"
        TESSELINK_XVFB_FIXTURE="${PROJECT_SOURCE_DIR}/apps/tesselink/testsupport/xvfbFixture")
    add_dependencies(tesselinkCanvas_bench virelo)
endif()
