# EventGetData and the queuing of the buffer again on the fake stream of the producer's tests, against a GLib
# GAsyncQueue ping-pong between two threads.
if(TARGET zvpraxencore)
    find_package(PkgConfig QUIET)
    if(PkgConfig_FOUND)
        pkg_check_modules(ZV_BENCH_GLIB QUIET IMPORTED_TARGET glib-2.0)
    endif()
    if(ZV_BENCH_GLIB_FOUND)
        file(GLOB ZV_BENCH_PRAXEN_FAKES ${PROJECT_SOURCE_DIR}/zvGenTL/producer/test/fake*.cpp)
        zv_add_bench(eventRoundTrip SOURCES ${CMAKE_CURRENT_LIST_DIR}/eventRoundTripBench.cpp ${ZV_BENCH_PRAXEN_FAKES}
            LIBS zvpraxencore PkgConfig::ZV_BENCH_GLIB)
        target_include_directories(eventRoundTrip_bench PRIVATE ${PROJECT_SOURCE_DIR}/zvGenTL/producer/test)
    else()
        message(STATUS "eventRoundTrip_bench: glib-2.0 missing, not built")
    endif()
endif()
