# Lookups, notifications and method calls of the property tree core: the work behind every image request.
zv_add_bench(propTreeCore SOURCES ${CMAKE_CURRENT_LIST_DIR}/propTreeCoreBench.cpp LIBS kelvane_core)
