# The simulated camera's test patterns per frame, next to memcpy or memset of the same bytes.
if(TARGET zvvirelo)
    zv_add_bench(testPatterns SOURCES ${CMAKE_CURRENT_LIST_DIR}/testPatternsBench.cpp LIBS zvvirelo)
endif()
