# The "GenICam" layout's request snapshot on the scripted producer, unlocked and locked, against aravis reading the
# same features of the same description from its register cache. The layout's test fixture builds the device, so
# GoogleTest is linked and the runs happen inside one of its tests.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
    pkg_check_modules(ZV_BENCH_SNAPSHOT_ARAVIS QUIET IMPORTED_TARGET aravis-0.8)
endif()
find_package(GTest QUIET)
if(TARGET PkgConfig::ZV_BENCH_SNAPSHOT_ARAVIS AND GTest_FOUND AND TARGET zvscriptedproducerclient
   AND TARGET zvgenapitestsupport)
    zv_add_bench(genICamRequestSnapshot SOURCES ${CMAKE_CURRENT_LIST_DIR}/genICamRequestSnapshotBench.cpp
        ${PROJECT_SOURCE_DIR}/driverframework/core/test/TestDriver.cpp
        ${PROJECT_SOURCE_DIR}/driverframework/core/test/passThroughTestStages.cpp
        LIBS zvtrevantcore zvgenapitestsupport zvscriptedproducerclient GTest::gtest
        PkgConfig::ZV_BENCH_SNAPSHOT_ARAVIS)
    target_include_directories(genICamRequestSnapshot_bench PRIVATE ${ZV_TREVANT_TEST_FIXTURES}
        ${PROJECT_SOURCE_DIR}/base/test
        ${PROJECT_SOURCE_DIR}/driverframework/buffers/test ${PROJECT_SOURCE_DIR}/driverframework/core/test)
    zv_scripted_producer_paths(genICamRequestSnapshot_bench)
else()
    message(STATUS "genICamRequestSnapshot_bench: aravis-0.8, GoogleTest or the test support missing, not built")
endif()
