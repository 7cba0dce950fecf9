zv_add_bench(logger SOURCES ${CMAKE_CURRENT_LIST_DIR}/loggerBench.cpp LIBS zvbase)
