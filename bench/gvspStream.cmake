# GVSP frames sent with sendmmsg into our stream through the producer's GenTL C functions against the same sender
# into a plain socket, in a network namespace of the benchmark's own, from the tests' scripted device.
if(TARGET zvpraxengev)
    zv_add_bench(gvspStream SOURCES ${CMAKE_CURRENT_LIST_DIR}/gvspStreamBench.cpp
        ${PROJECT_SOURCE_DIR}/zvGenTL/common/test/privateNetwork.cpp
        ${PROJECT_SOURCE_DIR}/zvGenTL/producer/gev/test/gevInterfaceEnumerators.cpp LIBS zvpraxengev)
    target_include_directories(gvspStream_bench PRIVATE ${PROJECT_SOURCE_DIR}/zvGenTL/common/test
        ${PROJECT_SOURCE_DIR}/zvGenTL/producer/gev/test ${PROJECT_SOURCE_DIR}/driverframework/buffers/test)
endif()
