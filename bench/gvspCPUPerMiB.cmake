# CPU time per MiB of our GVSP stream (through the producer's GenTL C functions) against arv-camera-test-0.8, both
# taking frames from arv-fake-gv-camera-0.8 in a network namespace of the benchmark's own (the aravis programs are
# run, not linked; without them the benchmark says so and does not run).
if(TARGET zvpraxengev)
    zv_add_bench(gvspCPUPerMiB SOURCES ${CMAKE_CURRENT_LIST_DIR}/gvspCPUPerMiBBench.cpp
        ${PROJECT_SOURCE_DIR}/zvGenTL/common/test/privateNetwork.cpp
        ${PROJECT_SOURCE_DIR}/zvGenTL/producer/gev/test/gevInterfaceEnumerators.cpp LIBS zvpraxengev)
    target_include_directories(gvspCPUPerMiB_bench PRIVATE ${PROJECT_SOURCE_DIR}/zvGenTL/common/test
        ${PROJECT_SOURCE_DIR}/driverframework/buffers/test)
endif()
