zv_add_bench(memmgr SOURCES ${CMAKE_CURRENT_LIST_DIR}/memmgr_bench.cpp LIBS zvdriverframework)
