# Property reads and writes as every processing step does them per image request.
zv_add_bench(propertyValues SOURCES ${CMAKE_CURRENT_LIST_DIR}/propertyValuesBench.cpp LIBS kelvane_core)
