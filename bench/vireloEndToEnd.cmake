# The simulated camera end to end: Single, its generator, the processing head, the pass-through chain, WaitFor and
# Unlock with 4 requests in flight, beside GenerateImage alone and one memcpy of the frame.
if(TARGET zvvirelo)
    zv_add_bench(vireloEndToEnd SOURCES ${CMAKE_CURRENT_LIST_DIR}/vireloEndToEndBench.cpp LIBS zvvirelo)
endif()
