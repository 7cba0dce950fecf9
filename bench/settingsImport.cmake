# Import of generated settings files of growing size: the reader must stay linear in size and nesting depth.
zv_add_bench(settingsImport SOURCES ${CMAKE_CURRENT_LIST_DIR}/settingsImportBench.cpp LIBS kelvane_core)
