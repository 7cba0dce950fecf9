# READREG transactions per second of our GVCP client against aravis's arv_device_read_register, both on aravis's
# fake camera in a network namespace of the benchmark's own (aravis is linked here only).
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
    pkg_check_modules(ZV_BENCH_ARAVIS QUIET IMPORTED_TARGET aravis-0.8)
endif()
if(TARGET PkgConfig::ZV_BENCH_ARAVIS)
    zv_add_bench(gvcpReadRegister SOURCES ${CMAKE_CURRENT_LIST_DIR}/gvcpReadRegisterBench.cpp
        ${PROJECT_SOURCE_DIR}/zvGenTL/common/test/privateNetwork.cpp
        LIBS zvgentlcommon PkgConfig::ZV_BENCH_ARAVIS)
    target_include_directories(gvcpReadRegister_bench PRIVATE ${PROJECT_SOURCE_DIR}/zvGenTL/common/test
        ${PROJECT_SOURCE_DIR}/driverframework/buffers/test)
else()
    message(STATUS "gvcpReadRegister_bench: aravis-0.8 missing (scripts/install-deps), not built")
endif()
