# cmake -DDEMO=<zvDemo> -DWORK=<folder> -DPLUGIN_FOLDER=<libvirelo's folder> -DPNG_CHECK=<checker> -P runDemoTest.cmake
# Runs the sample for five 64 x 48 frames in a fresh folder and reads its PNG back; the folder is removed afterwards.
# The frames show the top left corner of the simulated camera's picture, whose blue grows and red falls from left to
# right and whose green grows from bottom to top: red outweighs blue everywhere inside its white frame.
# The simulated camera's device mutex lies in the folder too, where no other process on the machine meets it.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/data/logs" "${WORK}/locks")
set(ENV{LD_LIBRARY_PATH} "${PLUGIN_FOLDER}")
set(ENV{VEXLOR_RIRUVUR_DATA_DIR} "${WORK}/data")
set(ENV{ZV_TEST_LOCK_DIRECTORY_ROOT} "${WORK}/locks")
# The GenTL plug-in would load the own producer, whose discovery broadcasts on every adapter.
unset(ENV{GENICAM_ROOT})
execute_process(COMMAND "${DEMO}" --frames 5 --format RGB888Packed --width 64 --height 48 --frame-delay-us 0
        --output "${WORK}/last.png"
    WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}${errors}")
set(failure "")
if(NOT result EQUAL 0)
    set(failure "the sample exited with ${result}")
elseif(NOT output MATCHES "5 frame\\(s\\) in [0-9.]+ s: [0-9.]+ frames per second, 0 failed, 0 dropped")
    set(failure "the summary line is missing")
elseif(NOT output MATCHES "mean of channel R: ([0-9.]+)")
    set(failure "the mean of channel R is missing")
else()
    set(meanRed ${CMAKE_MATCH_1})
    string(REGEX MATCH "mean of channel G: ([0-9.]+)" ignored "${output}")
    set(meanGreen ${CMAKE_MATCH_1})
    string(REGEX MATCH "mean of channel B: ([0-9.]+)" ignored "${output}")
    set(meanBlue ${CMAKE_MATCH_1})
    # Column 32 of line 24: blue 32 * 255 / 639, green (81 - 24) * 255 / 81, red 255 less the blue.
    execute_process(COMMAND "${PNG_CHECK}" "${WORK}/last.png" 64 48 24 32 24 243 179 12 RESULT_VARIABLE checked)
    if("${meanGreen}" STREQUAL "" OR "${meanBlue}" STREQUAL "")
        set(failure "the means of channels G and B are missing")
    elseif(NOT meanRed GREATER meanGreen OR NOT meanGreen GREATER meanBlue)
        set(failure "the channel means (R ${meanRed}, G ${meanGreen}, B ${meanBlue}) are not those of the picture")
    elseif(NOT checked EQUAL 0)
        set(failure "the PNG does not read back as a 64 x 48 colour image of the picture's colours")
    endif()
endif()
file(REMOVE_RECURSE "${WORK}")
if(failure)
    message(FATAL_ERROR "${failure}")
endif()
