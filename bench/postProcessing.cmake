# A delivered buffer through the consumer's post-processing on the scripted producer, one and two streams, against
# the bare EventGetData, DSGetBufferInfo, DSQueueBuffer loop on the same producer. The function object's test
# fixture builds the device, so GoogleTest is linked and the runs happen inside its tests.
find_package(GTest QUIET)
if(GTest_FOUND AND TARGET zvscriptedproducerclient AND TARGET zvgenapitestsupport)
    zv_add_bench(postProcessing SOURCES ${CMAKE_CURRENT_LIST_DIR}/postProcessingBench.cpp
        ${PROJECT_SOURCE_DIR}/driverframework/core/test/TestDriver.cpp
        ${PROJECT_SOURCE_DIR}/driverframework/core/test/passThroughTestStages.cpp
        LIBS zvtrevantcore zvgenapitestsupport zvscriptedproducerclient GTest::gtest)
    target_include_directories(postProcessing_bench PRIVATE ${ZV_TREVANT_TEST_FIXTURES}
        ${PROJECT_SOURCE_DIR}/base/test ${PROJECT_SOURCE_DIR}/driverframework/buffers/test
        ${PROJECT_SOURCE_DIR}/driverframework/core/test)
    zv_scripted_producer_paths(postProcessing_bench)
else()
    message(STATUS "postProcessing_bench: GoogleTest or the test support missing, not built")
endif()
