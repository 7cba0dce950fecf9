# Tests of libquandor as an application sees it: the test program links the shared library only, loads fake
# plug-ins from folders of their own and runs in a temporary working and data directory.

# Fake plug-ins: one source, one library per variant, each in its own folder fakes/<variant>/.
set(ZV_FAKE_PLUGIN_FOLDER ${CMAKE_CURRENT_BINARY_DIR}/fakes)
function(zv_add_fake_plugin variant baseName)
    set(target fake_${variant})
    add_library(${target} SHARED ${CMAKE_CURRENT_SOURCE_DIR}/test/fakes/fakeDriverPlugin.c)
    zv_target_warnings(${target})
    target_compile_options(${target} PRIVATE -std=c99 -pedantic)
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_compile_definitions(${target} PRIVATE FAKE_BASE_NAME="${baseName}" ${ARGN})
    target_link_libraries(${target} PRIVATE kelvane)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${baseName} C_VISIBILITY_PRESET hidden
        LIBRARY_OUTPUT_DIRECTORY ${ZV_FAKE_PLUGIN_FOLDER}/${variant})
    zv_runtime_dependencies(quandor_test ${target})
    zv_runtime_dependencies(quandor_internal_test ${target})
endfunction()

file(GLOB QUANDOR_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test/*.cpp)
# libkelvane's C interface reads the lists the device manager builds. Discovery and every case run inside a
# sandbox of their own.
zv_add_test(quandor_test SOURCES ${QUANDOR_TESTS} LIBS quandor kelvane ${CMAKE_DL_LIBS}
    LAUNCHER ${CMAKE_CURRENT_BINARY_DIR}/quandor_test_sandbox PER_CASE)
# Header-only helpers of the base library's tests.
target_include_directories(quandor_test PRIVATE ${PROJECT_SOURCE_DIR}/base/test
    $<TARGET_PROPERTY:zvbase,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(quandor_test PRIVATE ZV_FAKE_PLUGIN_FOLDER="${ZV_FAKE_PLUGIN_FOLDER}"
    ZV_EXIT_HELPER="$<TARGET_FILE:quandor_exit_helper>" ZV_DEVICE_HELPER="$<TARGET_FILE:quandor_device_helper>"
    ZV_LIST_DEVICES="$<TARGET_FILE:quandor_list_devices>")

# The internal classes, on the library's objects, with the same sandbox and fakes.
file(GLOB QUANDOR_INTERNAL_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test/internal/*.cpp)
zv_add_test(quandor_internal_test
    SOURCES ${QUANDOR_INTERNAL_TESTS} ${CMAKE_CURRENT_SOURCE_DIR}/test/quandorTestEnvironment.cpp
    LIBS quandor_objects LAUNCHER ${CMAKE_CURRENT_BINARY_DIR}/quandor_test_sandbox PER_CASE)
target_include_directories(quandor_internal_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/test ${PROJECT_SOURCE_DIR}/base/test)
target_compile_definitions(quandor_internal_test PRIVATE ZV_FAKE_PLUGIN_FOLDER="${ZV_FAKE_PLUGIN_FOLDER}")
zv_runtime_dependencies(quandor_internal_test quandor_test_sandbox)
add_executable(quandor_test_sandbox ${CMAKE_CURRENT_SOURCE_DIR}/test/helpers/quandorTestSandbox.cpp)
zv_target_warnings(quandor_test_sandbox)
zv_runtime_dependencies(quandor_test quandor_test_sandbox)

# A program that initialises and closes the device manager and exits, for what happens at unload.
add_executable(quandor_exit_helper ${CMAKE_CURRENT_SOURCE_DIR}/test/helpers/quandorExitHelper.c)
target_compile_options(quandor_exit_helper PRIVATE -std=c99 -Wall -Wextra -pedantic -Werror)
target_link_libraries(quandor_exit_helper PRIVATE quandor)
zv_runtime_dependencies(quandor_test quandor_exit_helper)
# A second process that opens, closes and queries devices on command, for what one process sees of another.
add_executable(quandor_device_helper ${CMAKE_CURRENT_SOURCE_DIR}/test/helpers/quandorDeviceHelper.c)
target_compile_options(quandor_device_helper PRIVATE -std=c99 -Wall -Wextra -pedantic -Werror)
target_link_libraries(quandor_device_helper PRIVATE quandor)
zv_runtime_dependencies(quandor_test quandor_device_helper)
# A C application that walks the "Devices" list with the object functions.
add_executable(quandor_list_devices ${CMAKE_CURRENT_SOURCE_DIR}/test/helpers/quandorListDevices.c)
target_compile_options(quandor_list_devices PRIVATE -std=c99 -Wall -Wextra -pedantic -Werror)
target_link_libraries(quandor_list_devices PRIVATE quandor)
zv_runtime_dependencies(quandor_test quandor_list_devices)
# The unload of the call statistics and of the never-destroyed manager, under valgrind (not beside the sanitizers).
# scripts/install-deps installs valgrind; without it the test is left out.
find_program(ZV_VALGRIND valgrind)
if(NOT ZV_SANITIZE AND ZV_VALGRIND)
    add_test(NAME quandor_exit_helper_valgrind
        COMMAND ${ZV_VALGRIND} --quiet --error-exitcode=1 --leak-check=full --keep-debuginfo=yes
            --errors-for-leak-kinds=definite $<TARGET_FILE:quandor_exit_helper>)
endif()

# The legacy imaging library's stand-in (libdolvent.so in fakes/dolvent/, see CMakeLists.txt), linked into the plug-in
# folder (the loader's search path) by the tests that use it.
zv_runtime_dependencies(quandor_test fake_dolvent)
zv_runtime_dependencies(quandor_internal_test fake_dolvent)
# The media functions' fuzz corpus, replayed on the stand-in.
target_sources(quandor_internal_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/imageBufferFuzzEntry.cpp)
target_include_directories(quandor_internal_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
target_compile_definitions(quandor_internal_test PRIVATE ZV_DOLVENT_STAND_IN="$<TARGET_FILE:fake_dolvent>"
    ZV_IMAGE_BUFFER_CORPUS_DIR="${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/imageBuffer_fuzz")

zv_add_fake_plugin(ardex_1_4_1 zvArdex FAKE_VERSION="1.4.1.7")
zv_add_fake_plugin(ardex_1_4_2 zvArdex FAKE_VERSION="1.4.2.0" FAKE_DEVICE_COUNT=2)
zv_add_fake_plugin(ardex_1_5_0 zvArdex FAKE_VERSION="1.5.0.0")
zv_add_fake_plugin(ardex_2_0_0 zvArdex FAKE_VERSION="2.0.0.0")
zv_add_fake_plugin(ardex_without_get_param zvArdex FAKE_VERSION="1.4.2.0" FAKE_DEVICE_COUNT=1 FAKE_WITHOUT_GET_PARAM)
zv_add_fake_plugin(ardex_without_firmware zvArdex FAKE_VERSION="1.4.2.0" FAKE_DEVICE_COUNT=1
    FAKE_WITHOUT_FIRMWARE_VERSION)
zv_add_fake_plugin(trevant trevant FAKE_VERSION="1.0.0.0" FAKE_DEVICE_COUNT=1)
zv_add_fake_plugin(virelo virelo FAKE_VERSION="2.1.0.3" FAKE_DEVICE_COUNT=1)

add_test(NAME quandor_exports_only_c_interface
    COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:quandor> -DNM=${CMAKE_NM}
        "-DPATTERN=^((DMR|OBJ)_.*|GetVersion|_Z26DMR_GetVexlorRequestBufferiiPl)$" -DREQUIRED=DMR_Init
        -P ${PROJECT_SOURCE_DIR}/proptree/test/checkExports.cmake)

# The request plug-in: the driver core's test driver with a device end that captures a Mono8 ramp, built as
# "virelo" into fakes/testdriver/. It carries its own copy of the test framework, kept local by --exclude-libs.
add_library(quandor_testdriver_plugin SHARED ${CMAKE_CURRENT_SOURCE_DIR}/test/plugins/testDriverPlugin.cpp
    ${PROJECT_SOURCE_DIR}/driverframework/core/test/TestDriver.cpp
    ${PROJECT_SOURCE_DIR}/driverframework/stages/test/standardTestStages.cpp)
zv_target_warnings(quandor_testdriver_plugin)
target_include_directories(quandor_testdriver_plugin PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/include
    ${PROJECT_SOURCE_DIR}/driverframework/buffers/test
        ${PROJECT_SOURCE_DIR}/driverframework/core/test ${PROJECT_SOURCE_DIR}/base/test)
target_link_libraries(quandor_testdriver_plugin PRIVATE zvdriverframework GTest::gtest)
target_link_options(quandor_testdriver_plugin PRIVATE -Wl,--exclude-libs,ALL)
set_target_properties(quandor_testdriver_plugin PROPERTIES OUTPUT_NAME virelo CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON LIBRARY_OUTPUT_DIRECTORY ${ZV_FAKE_PLUGIN_FOLDER}/testdriver)
zv_runtime_dependencies(quandor_test quandor_testdriver_plugin)
zv_runtime_dependencies(quandor_internal_test quandor_testdriver_plugin)
# The public records' layout as C code sees it.
target_sources(quandor_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/test/recordLayout.c)
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/test/recordLayout.c PROPERTIES COMPILE_OPTIONS "-std=c99;-pedantic")
