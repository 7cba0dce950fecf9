# 4-byte GCReadPort of a module register of the producer core against aravis's arv_device_read_register on an
# in-process ArvFakeDevice, on 1 and 4 threads (aravis is linked here only).
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
    pkg_check_modules(ZV_BENCH_ARAVIS QUIET IMPORTED_TARGET aravis-0.8)
endif()
if(TARGET PkgConfig::ZV_BENCH_ARAVIS AND TARGET zvpraxencore)
    file(GLOB ZV_BENCH_PRAXEN_FAKES ${PROJECT_SOURCE_DIR}/zvGenTL/producer/test/fake*.cpp)
    zv_add_bench(producerPortRead SOURCES ${CMAKE_CURRENT_LIST_DIR}/producerPortReadBench.cpp ${ZV_BENCH_PRAXEN_FAKES}
        LIBS zvpraxencore PkgConfig::ZV_BENCH_ARAVIS)
    target_include_directories(producerPortRead_bench PRIVATE ${PROJECT_SOURCE_DIR}/zvGenTL/producer/test)
else()
    message(STATUS "producerPortRead_bench: aravis-0.8 missing (scripts/install-deps), not built")
endif()
