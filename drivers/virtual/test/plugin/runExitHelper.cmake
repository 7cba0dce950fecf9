# cmake -DHELPER=<quandor_exit_helper> -DSERIAL=<device serial> -DWORK=<folder> -DPLUGIN_FOLDER=<libvirelo's folder>
#       [-DVALGRIND=<valgrind>] -P runExitHelper.cmake
# Runs the exit helper on the simulated camera in a fresh folder (data and lock directory), under valgrind when
# given, and fails unless it exits with 0; the folder is removed afterwards.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/data/logs" "${WORK}/locks")
set(ENV{LD_LIBRARY_PATH} "${PLUGIN_FOLDER}")
set(ENV{VEXLOR_RIRUVUR_DATA_DIR} "${WORK}/data")
set(ENV{ZV_TEST_LOCK_DIRECTORY_ROOT} "${WORK}/locks")
set(launcher "")
if(VALGRIND)
    set(launcher "${VALGRIND}" --quiet --error-exitcode=99 --leak-check=full --keep-debuginfo=yes
        --errors-for-leak-kinds=definite)
endif()
execute_process(COMMAND ${launcher} "${HELPER}" "${SERIAL}"
    WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}${errors}")
file(REMOVE_RECURSE "${WORK}")
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the exit helper ended with ${result}")
endif()
