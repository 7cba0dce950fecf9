# The object API on the simulated camera and on test plug-ins of the driver core's TestDriver: the test program
# links libquandor (and libkelvane, through which a test adds to the tree what a driver would publish) and runs in
# the device manager's test sandbox, one plug-in folder per variant below plugins/.
set(ZV_VEXLOR_CPP_PLUGIN_FOLDER ${CMAKE_CURRENT_BINARY_DIR}/plugins)
file(MAKE_DIRECTORY ${ZV_VEXLOR_CPP_PLUGIN_FOLDER})
file(CREATE_LINK ${ZV_VIRELO_PLUGIN_FOLDER} ${ZV_VEXLOR_CPP_PLUGIN_FOLDER}/virelo SYMBOLIC)

file(GLOB ZV_VEXLOR_CPP_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test/*.cpp)
zv_add_test(vexlor_cpp_test SOURCES ${ZV_VEXLOR_CPP_TESTS}
    ${PROJECT_SOURCE_DIR}/devicemanager/test/quandorTestEnvironment.cpp
    LIBS vexlorcpp quandor kelvane zvdriverframework_buffers ${CMAKE_DL_LIBS}
    LAUNCHER ${PROJECT_BINARY_DIR}/devicemanager/quandor_test_sandbox SHARDS 2
    PROPERTIES RESOURCE_LOCK vireloDevices)
# The object API is header-only: its code is compiled in this program's sources.
zv_test_code_checks_undefined_behaviour(vexlor_cpp_test)
target_include_directories(vexlor_cpp_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/test
    ${PROJECT_SOURCE_DIR}/devicemanager/test ${PROJECT_SOURCE_DIR}/base/test)
target_compile_definitions(vexlor_cpp_test PRIVATE ZV_FAKE_PLUGIN_FOLDER="${ZV_VEXLOR_CPP_PLUGIN_FOLDER}")
# The device manager's test environment defines the leak checker's suppression hook without declaring it first.
# TODO: drop once quandorTestEnvironment.cpp declares __lsan_default_suppressions.
set_source_files_properties(${PROJECT_SOURCE_DIR}/devicemanager/test/quandorTestEnvironment.cpp PROPERTIES
    COMPILE_OPTIONS -Wno-missing-declarations SKIP_UNITY_BUILD_INCLUSION ON)
zv_runtime_dependencies(vexlor_cpp_test virelo quandor_test_sandbox)
# The program's calls of these C functions pass through the recorder of cCallLog.cpp.
foreach(function OBJ_AttachCallback OBJ_DetachCallback OBJ_DeleteCallback OBJ_Execute OBJ_GetBinary OBJ_GetBinaryEx
        OBJ_SetBinary OBJ_SetS OBJ_SetI64 OBJ_SetF DMR_DeleteSetting DMR_GetDeviceCount DMR_ImageRequestSingle DMR_SaveSetting
        DMR_LoadSetting)
    target_link_options(vexlor_cpp_test PRIVATE -Wl,--wrap=${function})
endforeach()

# zv_add_vexlor_test_plugin(<base name> <serial> [definitions...])
# The TestDriver plug-in built as lib<base name>.so into plugins/<base name>/, with its own copy of the test
# framework, kept local by --exclude-libs.
function(zv_add_vexlor_test_plugin baseName serial)
    set(target vexlor_testdriver_${baseName})
    add_library(${target} SHARED ${CMAKE_CURRENT_SOURCE_DIR}/test/plugins/vexlorTestDriverPlugin.cpp
        ${PROJECT_SOURCE_DIR}/driverframework/core/test/TestDriver.cpp
        ${PROJECT_SOURCE_DIR}/driverframework/stages/test/standardTestStages.cpp)
    zv_target_warnings(${target})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/devicemanager/include
        ${PROJECT_SOURCE_DIR}/driverframework/buffers/test ${PROJECT_SOURCE_DIR}/driverframework/core/test
        ${PROJECT_SOURCE_DIR}/base/test)
    target_compile_definitions(${target} PRIVATE ZV_PLUGIN_BASE_NAME="${baseName}" ZV_PLUGIN_SERIAL="${serial}" ${ARGN})
    target_link_libraries(${target} PRIVATE zvdriverframework GTest::gtest)
    target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${baseName} CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON LIBRARY_OUTPUT_DIRECTORY ${ZV_VEXLOR_CPP_PLUGIN_FOLDER}/${baseName})
    zv_runtime_dependencies(vexlor_cpp_test ${target})
endfunction()

# Beside the simulated camera under a name of its own.
zv_add_vexlor_test_plugin(zvV4L VT000001)
# In the GenICam layout, under the GenTL driver's name (found before a real libtrevant, so no producer loads).
zv_add_vexlor_test_plugin(trevant VG000001 ZV_PLUGIN_GENICAM_LAYOUT)
