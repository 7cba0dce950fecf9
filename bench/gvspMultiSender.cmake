# Complete frames per second of our GVSP stream (the producer's GenTL C functions, 8 buffers) against aravis 0.8's
# stream (libaravis-0.8, linked) and a plain recvmmsg loop, all fed by one paced multi-threaded sender at 600 and
# 900 MiB/s with packets of 1500 and 9000 bytes, in the benchmark's own network namespace (aravis's stream belongs to
# aravis's fake camera there, which sends nothing itself). Without libaravis-0.8 it is not built.
if(TARGET zvpraxengev)
    find_package(PkgConfig QUIET)
    if(PkgConfig_FOUND)
        pkg_check_modules(ZV_BENCH_ARAVIS QUIET IMPORTED_TARGET aravis-0.8)
    endif()
    if(ZV_BENCH_ARAVIS_FOUND)
        zv_add_bench(gvspMultiSender SOURCES ${CMAKE_CURRENT_LIST_DIR}/gvspMultiSenderBench.cpp
            ${PROJECT_SOURCE_DIR}/zvGenTL/common/test/privateNetwork.cpp
            ${PROJECT_SOURCE_DIR}/zvGenTL/producer/gev/test/gevInterfaceEnumerators.cpp
            LIBS zvpraxengev PkgConfig::ZV_BENCH_ARAVIS)
        target_include_directories(gvspMultiSender_bench PRIVATE ${PROJECT_SOURCE_DIR}/zvGenTL/common/test
            ${PROJECT_SOURCE_DIR}/zvGenTL/producer/gev/test ${PROJECT_SOURCE_DIR}/driverframework/buffers/test)
    else()
        message(STATUS "gvspMultiSender_bench: libaravis-0.8 missing, not built")
    endif()
endif()
