# The GenICam adapter's read and change handlers against aravis's node map on the same description.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZV_BENCH_ADAPTER_ARAVIS QUIET IMPORTED_TARGET aravis-0.8)
if(ZV_BENCH_ADAPTER_ARAVIS_FOUND)
    zv_add_bench(genICamAdapter SOURCES ${CMAKE_CURRENT_LIST_DIR}/genICamAdapterBench.cpp
        LIBS zvtrevantcore zvgenapitestsupport PkgConfig::ZV_BENCH_ADAPTER_ARAVIS)
else()
    message(STATUS "genICamAdapter_bench: aravis-0.8 missing (scripts/install-deps), not built")
endif()
