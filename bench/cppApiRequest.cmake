# The C++ object API's request access on the simulated camera beside what a C program does per frame.
if(TARGET virelo AND TARGET vexlorcpp)
    zv_add_bench(cppApiRequest SOURCES ${CMAKE_CURRENT_LIST_DIR}/cppApiRequestBench.cpp LIBS vexlorcpp quandor)
    target_compile_definitions(cppApiRequest_bench PRIVATE CPP_API_PLUGIN_FOLDER="${ZV_VIRELO_PLUGIN_FOLDER}")
    add_dependencies(cppApiRequest_bench virelo)
endif()
