# GVSP frames over TCP from the tests' stream server into our TCP stream against a plain loopback TCP reader of
# the same bytes, and the multi-core source port search over every candidate.
if(TARGET zvpraxengev)
    zv_add_bench(gvspTCPStream SOURCES ${CMAKE_CURRENT_LIST_DIR}/gvspTCPStreamBench.cpp
        ${PROJECT_SOURCE_DIR}/zvGenTL/common/test/privateNetwork.cpp
        ${PROJECT_SOURCE_DIR}/zvGenTL/producer/gev/test/gevInterfaceEnumerators.cpp LIBS zvpraxengev)
    target_include_directories(gvspTCPStream_bench PRIVATE ${PROJECT_SOURCE_DIR}/zvGenTL/common/test
        ${PROJECT_SOURCE_DIR}/zvGenTL/producer/gev/test ${PROJECT_SOURCE_DIR}/driverframework/buffers/test)
endif()
