# The viewer's two test programs, both in the device manager's test sandbox (a temporary data folder, the simulated
# camera's plug-in linked in by the tests, GENICAM_ROOT unset by them):
#   tesselink_test: what tesselink_core computes, without a display (DISPLAY unset);
#   tesselink_gui_test: windows in real frames, in shards that each get an X server of their own (xvfbFixture, a
#   CTest fixture: setup test "…/xvfb_start", cleanup test "…/xvfb_stop"); the program takes the display from the
#   fixture's folder only.
# testsupport/core/*.cpp (doubles of the seams) join both programs, testsupport/*.cpp the window tests.
set(TESSELINK_SUPPORT ${CMAKE_CURRENT_SOURCE_DIR}/testsupport)
file(GLOB TESSELINK_SUPPORT_CORE CONFIGURE_DEPENDS ${TESSELINK_SUPPORT}/core/*.cpp)
file(GLOB TESSELINK_SUPPORT_GUI CONFIGURE_DEPENDS ${TESSELINK_SUPPORT}/*.cpp)
set(TESSELINK_SANDBOX ${PROJECT_BINARY_DIR}/devicemanager/quandor_test_sandbox)
# The object API tests' plug-in folder: the simulated camera (virelo) and the TestDriver plug-ins.
set(TESSELINK_PLUGIN_FOLDER ${PROJECT_BINARY_DIR}/Vexlor_CPP/plugins)
set(TESSELINK_TEST_HELPERS ${PROJECT_SOURCE_DIR}/devicemanager/test/quandorTestEnvironment.cpp)
set(TESSELINK_LSAN_OPTIONS "LSAN_OPTIONS=suppressions=${TESSELINK_SUPPORT}/lsan.supp")

# Include folders and links of both programs: the object API tests' helpers come with the device manager's.
function(tesselink_test_program target)
    target_include_directories(${target} PRIVATE ${TESSELINK_SUPPORT} ${TESSELINK_SUPPORT}/core
        ${PROJECT_SOURCE_DIR}/Vexlor_CPP/test ${PROJECT_SOURCE_DIR}/devicemanager/test ${PROJECT_SOURCE_DIR}/base/test
        $<TARGET_PROPERTY:zvbase,INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE ZV_FAKE_PLUGIN_FOLDER="${TESSELINK_PLUGIN_FOLDER}")
    # What the object API tests' fixture (vexlorTestEnvironment.h) adds to the tree, with a driver's rights.
    target_link_libraries(${target} PRIVATE zvdriverframework_buffers)
    zv_runtime_dependencies(${target} quandor_test_sandbox virelo)
    # The scripted GenICam camera (ScriptedGenICamCamera.h): the GenTL driver plug-in over the scripted producer.
    target_link_libraries(${target} PRIVATE zvscriptedproducerclient)
    zv_scripted_producer_paths(${target})
    zv_runtime_dependencies(${target} trevant)
    target_compile_definitions(${target} PRIVATE ZV_TREVANT_PLUGIN_FILE="$<TARGET_FILE:trevant>")
    foreach(plugin vexlor_testdriver_zvV4L vexlor_testdriver_trevant)
        if(TARGET ${plugin})
            zv_runtime_dependencies(${target} ${plugin})
        endif()
    endforeach()
endfunction()
# The device manager's test environment defines the leak checker's suppression hook without declaring it first.
set_source_files_properties(${TESSELINK_TEST_HELPERS} PROPERTIES COMPILE_OPTIONS -Wno-missing-declarations
    SKIP_UNITY_BUILD_INCLUSION ON)

# Both programs run in a network namespace of their own (privateNetwork.cpp): the scripted GenICam camera's driver
# looks for devices. The window tests reach their X server through its socket file, which the namespace leaves.
zv_add_test(tesselink_test SOURCES ${TESSELINK_TESTS} ${TESSELINK_SUPPORT_CORE} ${TESSELINK_TEST_HELPERS}
    ${PROJECT_SOURCE_DIR}/zvGenTL/common/test/privateNetwork.cpp
    LIBS tesselink_core kelvane ${CMAKE_DL_LIBS} LAUNCHER ${TESSELINK_SANDBOX}
    PROPERTIES ENVIRONMENT "DISPLAY=;WAYLAND_DISPLAY=")
tesselink_test_program(tesselink_test)
target_include_directories(tesselink_test PRIVATE ${PROJECT_SOURCE_DIR}/zvGenTL/common/test)
# The GenTL driver's own producer file, which the driver information tests put beside the scripted one.
zv_runtime_dependencies(tesselink_test praxen)
target_compile_definitions(tesselink_test PRIVATE ZV_OWN_PRODUCER_FILE="$<TARGET_FILE:praxen>")
# The image meta data files are read back with expat.
find_package(EXPAT REQUIRED)
target_link_libraries(tesselink_test PRIVATE EXPAT::EXPAT)
# The one test whose own code has OpenMP pragmas (the thread count compared with the runtime's own) compiles apart
# with the configuration's compiler; the rest of the program keeps the test code's.
add_library(tesselink_test_openmp OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/app/test/openmp/parallelRegionThreadCountTest.cpp)
zv_test_build_settings(tesselink_test_openmp)
zv_target_warnings(tesselink_test_openmp)
target_link_libraries(tesselink_test_openmp PRIVATE tesselink_core GTest::gtest)
zv_test_code_uses_openmp(tesselink_test_openmp)
target_link_libraries(tesselink_test PRIVATE tesselink_test_openmp)

# The window tests: their own main (wxWidgets and GoogleTest on the fixture's display) instead of gtest_main.
set(TESSELINK_GUI_SHARDS 2)
find_package(X11 REQUIRED)
add_executable(tesselink_gui_test ${TESSELINK_GUI_TESTS} ${TESSELINK_SUPPORT_CORE} ${TESSELINK_SUPPORT_GUI}
    ${TESSELINK_TEST_HELPERS} ${PROJECT_SOURCE_DIR}/zvGenTL/common/test/privateNetwork.cpp)
target_include_directories(tesselink_gui_test PRIVATE ${PROJECT_SOURCE_DIR}/zvGenTL/common/test)
zv_test_build_settings(tesselink_gui_test)
zv_target_warnings(tesselink_gui_test)
target_compile_options(tesselink_gui_test PRIVATE -Wno-shadow)
target_link_libraries(tesselink_gui_test PRIVATE tesselink_gui kelvane ${X11_LIBRARIES} ${CMAKE_DL_LIBS} GTest::gtest
    GTest::gmock)
target_include_directories(tesselink_gui_test SYSTEM PRIVATE ${X11_INCLUDE_DIR})
# The X11 headers define macros such as None and Bool that clash with names of the other sources.
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/app/test/startUpGuiTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/testsupport/GtkSupport.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
tesselink_test_program(tesselink_gui_test)
# zvgentlcommon: the discovery probe that waits for the fake GigE Vision camera.
target_link_libraries(tesselink_gui_test PRIVATE EXPAT::EXPAT zvgentlcommon)
# The GenTL driver's own producer file, which the driver information dialog's tests put beside the scripted one.
zv_runtime_dependencies(tesselink_gui_test praxen)
target_compile_definitions(tesselink_gui_test PRIVATE ZV_OWN_PRODUCER_FILE="$<TARGET_FILE:praxen>")
# The viewer's calls of these C functions pass through the test program's recorders (__wrap_<function>), which
# hand them on to libquandor unless a test tells them otherwise.
foreach(function DMR_SaveImageBuffer DMR_InitVideoStreamAPI OBJ_SetIArray OBJ_SetS
        DMR_CopyImageBuffer DMR_LoadSetting DMR_SaveSetting OBJ_GetType OBJ_GetI
        DMR_ImageRequestReset DMR_ImageRequestSingle DMR_SaveImageBufferToVideoStream DMR_ImageRequestUnlock
        DMR_CloseDevice)
    target_link_options(tesselink_gui_test PRIVATE -Wl,--wrap=${function})
endforeach()
target_compile_definitions(tesselink_gui_test PRIVATE ZV_TESSELINK_SCREENSHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}/screenshots"
    ZV_TESSELINK_PROGRAM="$<TARGET_FILE:Tesselink>")
zv_runtime_dependencies(tesselink_gui_test Tesselink)

set(TESSELINK_XVFB_FIXTURE ${TESSELINK_SUPPORT}/xvfbFixture)
if(ZV_TEST_PER_CASE)
    # Every case its own CTest entry; they share one server.
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/xvfb/all)
    add_test(NAME tesselink_gui_test/xvfb_start COMMAND ${TESSELINK_XVFB_FIXTURE} start ${folder})
    add_test(NAME tesselink_gui_test/xvfb_stop COMMAND ${TESSELINK_XVFB_FIXTURE} stop ${folder})
    set_tests_properties(tesselink_gui_test/xvfb_start PROPERTIES FIXTURES_SETUP tesselink_xvfb_all)
    set_tests_properties(tesselink_gui_test/xvfb_stop PROPERTIES FIXTURES_CLEANUP tesselink_xvfb_all)
    set_target_properties(tesselink_gui_test PROPERTIES CROSSCOMPILING_EMULATOR ${TESSELINK_SANDBOX})
    zv_register_gtest(tesselink_gui_test PER_CASE PROPERTIES FIXTURES_REQUIRED tesselink_xvfb_all
        ENVIRONMENT "ZV_TESSELINK_XVFB_DIR=${folder};DISPLAY=bogus:99;${TESSELINK_LSAN_OPTIONS}")
    return()
endif()
foreach(index RANGE 1 ${TESSELINK_GUI_SHARDS})
    set(shard tesselink_gui_test/${index}of${TESSELINK_GUI_SHARDS})
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/xvfb/${index})
    set(fixture tesselink_xvfb_${index})
    math(EXPR shardIndex "${index} - 1")
    add_test(NAME ${shard}/xvfb_start COMMAND ${TESSELINK_XVFB_FIXTURE} start ${folder})
    add_test(NAME ${shard}/xvfb_stop COMMAND ${TESSELINK_XVFB_FIXTURE} stop ${folder})
    set_tests_properties(${shard}/xvfb_start PROPERTIES FIXTURES_SETUP ${fixture} TIMEOUT 60)
    set_tests_properties(${shard}/xvfb_stop PROPERTIES FIXTURES_CLEANUP ${fixture} TIMEOUT 60)
    add_test(NAME ${shard} COMMAND ${TESSELINK_SANDBOX} $<TARGET_FILE:tesselink_gui_test>)
    # A DISPLAY that leads nowhere: the program must take the fixture's. A shard takes about 430 s of processor
    # time under the sanitizers and up to 13 minutes beside the other tests of a 2-core `make test`; the limit
    # leaves a slower machine room and still ends a hang.
    set_tests_properties(${shard} PROPERTIES TIMEOUT 1800 FIXTURES_REQUIRED ${fixture}
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${TESSELINK_GUI_SHARDS};GTEST_SHARD_INDEX=${shardIndex};ZV_TESSELINK_XVFB_DIR=${folder};DISPLAY=bogus:99;${TESSELINK_LSAN_OPTIONS}")
endforeach()

# The release feed's endpoint: the configure step takes https URLs with a host only.
add_test(NAME tesselink_release_feed_url_is_https
    COMMAND ${CMAKE_COMMAND} -DCHECK=${CMAKE_CURRENT_SOURCE_DIR}/cmake/requireHttpsUrl.cmake
        -P ${CMAKE_CURRENT_SOURCE_DIR}/app/test/requireHttpsUrlTest.cmake)
# The include rules of the viewer's folders, on trees the test builds.
add_test(NAME tesselink_layer_rules COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/app/test/checkLayersTest.sh
    ${PROJECT_SOURCE_DIR}/scripts/checkLayers)
# A second process that holds a device open (devicemanager/test/helpers), for the viewer's open that must fail.
zv_runtime_dependencies(tesselink_gui_test quandor_device_helper)
target_compile_definitions(tesselink_gui_test PRIVATE ZV_DEVICE_HELPER="$<TARGET_FILE:quandor_device_helper>")
# A fake driver plug-in of the device manager's tests whose enumeration a test can make fail (its knobs).
zv_runtime_dependencies(tesselink_gui_test fake_ardex_1_4_2)
target_compile_definitions(tesselink_gui_test PRIVATE ZV_FAILING_ENUMERATION_PLUGIN="$<TARGET_FILE:fake_ardex_1_4_2>")
