# The X layout's comparison of a request's four unchanged 16 KiB camera tables with those the camera has, against a
# memcmp of the same 64 KiB. Built on the layout tests' fixture (GoogleTest runs the one case that measures).
if(TARGET zvscriptedproducerclient AND TARGET zvgenapitestsupport AND TARGET GTest::gtest)
    zv_add_bench(pelkanXLut SOURCES ${CMAKE_CURRENT_LIST_DIR}/pelkanXLutBench.cpp
        LIBS zvtrevantcore zvgenapitestsupport zvscriptedproducerclient GTest::gtest GTest::gmock)
    target_include_directories(pelkanXLut_bench PRIVATE ${ZV_TREVANT_TEST_FIXTURES}
        ${PROJECT_SOURCE_DIR}/base/test
        ${PROJECT_SOURCE_DIR}/driverframework/buffers/test ${PROJECT_SOURCE_DIR}/driverframework/core/test
        ${PROJECT_SOURCE_DIR}/zvGenTL/common/test)
    zv_scripted_producer_paths(pelkanXLut_bench)
endif()
