zv_add_bench(mutex SOURCES ${CMAKE_CURRENT_LIST_DIR}/mutexBench.cpp LIBS zvbase)
