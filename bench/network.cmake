# Per-packet network work: the receive-side-scaling hash and a loopback UDP round trip through zv::Socket.
zv_add_bench(network SOURCES ${CMAKE_CURRENT_LIST_DIR}/networkBench.cpp LIBS zvbase)
