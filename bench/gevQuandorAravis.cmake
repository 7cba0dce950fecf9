# aravis's fake camera as a new user meets it: through libquandor with its default settings (the GenTL driver and our
# producer) against a program on libaravis-0.8, each take a process of its own, in the benchmark's own network
# namespace: 2048 x 2048 Mono8 frames per second and CPU per MiB, complete frames under 1 % loss, and the time of
# DMR_Init against aravis's device-list update with two cameras on loopback. Without libaravis-0.8 it is not built.
if(TARGET quandor AND TARGET trevant AND TARGET praxen AND TARGET zvgentlcommon)
    find_package(PkgConfig QUIET)
    if(PkgConfig_FOUND)
        pkg_check_modules(ZV_BENCH_ARAVIS QUIET IMPORTED_TARGET aravis-0.8)
    endif()
    if(ZV_BENCH_ARAVIS_FOUND)
        zv_add_bench(gevQuandorAravis SOURCES ${CMAKE_CURRENT_LIST_DIR}/gevQuandorAravisBench.cpp
            ${PROJECT_SOURCE_DIR}/zvGenTL/common/test/privateNetwork.cpp
            LIBS quandor zvgentlcommon PkgConfig::ZV_BENCH_ARAVIS ${CMAKE_DL_LIBS})
        target_include_directories(gevQuandorAravis_bench PRIVATE ${PROJECT_SOURCE_DIR}/zvGenTL/common/test
            ${PROJECT_SOURCE_DIR}/driverframework/buffers/test)
        # The plug-in as the device manager would find it beside libquandor, and the folder of our producer.
        target_compile_definitions(gevQuandorAravis_bench PRIVATE ZV_BENCH_TREVANT_FILE="$<TARGET_FILE:trevant>"
            ZV_BENCH_PRODUCER_DIR="$<TARGET_FILE_DIR:praxen>")
        add_dependencies(gevQuandorAravis_bench trevant praxen)
    else()
        message(STATUS "gevQuandorAravis_bench: libaravis-0.8 missing, not built")
    endif()
endif()
