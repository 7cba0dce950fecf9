# The request readers of libquandor on the request plug-in (the driver core's test driver as "virelo", built here
# into a folder of its own): the rectangle copy against OpenCV and libyuv, and the readers of an unchanged request
# with their heap allocations.
find_package(OpenCV 4 QUIET COMPONENTS core)
find_path(REQUEST_READERS_LIBYUV_INCLUDE libyuv.h)
find_library(REQUEST_READERS_LIBYUV yuv)
find_package(GTest QUIET)
if(OpenCV_FOUND AND REQUEST_READERS_LIBYUV_INCLUDE AND REQUEST_READERS_LIBYUV AND GTest_FOUND)
    set(REQUEST_READERS_PLUGIN_FOLDER ${CMAKE_CURRENT_BINARY_DIR}/requestReadersPlugin)
    add_library(requestReaders_bench_plugin SHARED ${PROJECT_SOURCE_DIR}/devicemanager/test/plugins/testDriverPlugin.cpp
        ${PROJECT_SOURCE_DIR}/driverframework/core/test/TestDriver.cpp
        ${PROJECT_SOURCE_DIR}/driverframework/stages/test/standardTestStages.cpp)
    zv_target_warnings(requestReaders_bench_plugin)
    target_include_directories(requestReaders_bench_plugin PRIVATE ${PROJECT_SOURCE_DIR}/devicemanager/include
        ${PROJECT_SOURCE_DIR}/driverframework/buffers/test
        ${PROJECT_SOURCE_DIR}/driverframework/core/test ${PROJECT_SOURCE_DIR}/base/test)
    target_link_libraries(requestReaders_bench_plugin PRIVATE zvdriverframework GTest::gtest)
    target_link_options(requestReaders_bench_plugin PRIVATE -Wl,--exclude-libs,ALL)
    set_target_properties(requestReaders_bench_plugin PROPERTIES OUTPUT_NAME virelo CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON LIBRARY_OUTPUT_DIRECTORY ${REQUEST_READERS_PLUGIN_FOLDER})

    zv_add_bench(requestReaders SOURCES ${CMAKE_CURRENT_LIST_DIR}/requestReadersBench.cpp
        LIBS quandor kelvane ${OpenCV_LIBS} ${REQUEST_READERS_LIBYUV})
    target_include_directories(requestReaders_bench PRIVATE ${OpenCV_INCLUDE_DIRS} ${REQUEST_READERS_LIBYUV_INCLUDE})
    target_compile_definitions(requestReaders_bench PRIVATE
        REQUEST_READERS_PLUGIN_FOLDER="${REQUEST_READERS_PLUGIN_FOLDER}")
    add_dependencies(requestReaders_bench requestReaders_bench_plugin)
else()
    message(STATUS "requestReaders_bench: OpenCV 4, libyuv or GoogleTest missing, not built")
endif()
