# Buffer installation into layouts whose buffer already fits: time and heap allocations per installation.
zv_add_bench(installBuffer SOURCES ${CMAKE_CURRENT_LIST_DIR}/installBufferBench.cpp LIBS zvdriverframework)
