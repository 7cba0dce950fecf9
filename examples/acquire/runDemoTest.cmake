# cmake -DDEMO=<zvDemo> -DWORK=<folder> -DPLUGIN_FOLDER=<libvirelo's folder> -DPNG_CHECK=<checker> -P runDemoTest.cmake
# Runs the sample for five 64 x 48 frames in a fresh folder and reads its PNG back; the folder is removed afterwards.
# The simulated camera's device mutex lies in the folder too, where no other process on the machine meets it.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/data/logs" "${WORK}/locks")
set(ENV{LD_LIBRARY_PATH} "${PLUGIN_FOLDER}")
set(ENV{VEXLOR_RIRUVUR_DATA_DIR} "${WORK}/data")
set(ENV{ZV_TEST_LOCK_DIRECTORY_ROOT} "${WORK}/locks")
execute_process(COMMAND "${DEMO}" --frames 5 --format RGB888Packed --width 64 --height 48 --frame-delay-us 0
        --output "${WORK}/last.png"
    WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}${errors}")
set(failure "")
if(NOT result EQUAL 0)
    set(failure "the sample exited with ${result}")
elseif(NOT output MATCHES "5 frame\\(s\\) in [0-9.]+ s: [0-9.]+ frames per second, 0 failed, 0 dropped")
    set(failure "the summary line is missing")
else()
    execute_process(COMMAND "${PNG_CHECK}" "${WORK}/last.png" 64 48 24 RESULT_VARIABLE checked)
    if(NOT checked EQUAL 0)
        set(failure "the PNG does not read back as a 64 x 48 colour image")
    endif()
endif()
file(REMOVE_RECURSE "${WORK}")
if(failure)
    message(FATAL_ERROR "${failure}")
endif()
