find_package(ZLIB REQUIRED)
zv_add_bench(digests SOURCES ${CMAKE_CURRENT_LIST_DIR}/digestsBench.cpp LIBS zvbase ZLIB::ZLIB)
