# The accessors every driver reaches the property tree through: text reads, value texts and entry lookups.
zv_add_bench(accessors SOURCES ${CMAKE_CURRENT_LIST_DIR}/accessorsBench.cpp LIBS zvdriverframework)
