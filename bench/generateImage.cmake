# The simulated camera's GenerateImage per frame (buffer installation and drawing) next to a memcpy of the frame.
if(TARGET zvvirelo)
    zv_add_bench(generateImage SOURCES ${CMAKE_CURRENT_LIST_DIR}/generateImageBench.cpp LIBS zvvirelo)
endif()
