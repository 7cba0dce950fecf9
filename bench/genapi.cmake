# The node map against aravis's: loading a generated description, and cached and uncached integer access.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ZV_BENCH_ARAVIS QUIET IMPORTED_TARGET aravis-0.8)
if(ZV_BENCH_ARAVIS_FOUND)
    zv_add_bench(genapi SOURCES ${CMAKE_CURRENT_LIST_DIR}/genapiBench.cpp
        LIBS zvgenapitestsupport PkgConfig::ZV_BENCH_ARAVIS)
else()
    message(STATUS "genapi_bench: aravis-0.8 missing (scripts/install-deps), not built")
endif()
