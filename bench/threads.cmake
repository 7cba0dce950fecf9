zv_add_bench(threads SOURCES ${CMAKE_CURRENT_LIST_DIR}/threadsBench.cpp LIBS zvbase)
