# A request with an unchanged setting through the device-specific layout's dispatch thread, on the scripted
# producer, against a queue hand-over with the same comparison. Built on the layout tests' fixture (GoogleTest runs
# the one case that measures).
if(TARGET zvscriptedproducerclient AND TARGET zvgenapitestsupport AND TARGET GTest::gtest)
    zv_add_bench(pelkanDispatch SOURCES ${CMAKE_CURRENT_LIST_DIR}/pelkanDispatchBench.cpp
        LIBS zvtrevantcore zvgenapitestsupport zvscriptedproducerclient GTest::gtest GTest::gmock)
    target_include_directories(pelkanDispatch_bench PRIVATE ${ZV_TREVANT_TEST_FIXTURES}
        ${PROJECT_SOURCE_DIR}/base/test
        ${PROJECT_SOURCE_DIR}/driverframework/buffers/test ${PROJECT_SOURCE_DIR}/driverframework/core/test
        ${PROJECT_SOURCE_DIR}/zvGenTL/common/test)
    zv_scripted_producer_paths(pelkanDispatch_bench)
endif()
