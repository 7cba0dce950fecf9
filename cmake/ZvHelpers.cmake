# Warning set of our own targets; third-party code is exempt.
function(zv_target_warnings target)
    target_compile_options(${target} PRIVATE
        $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wmissing-declarations
            -Wformat=2 -Wimplicit-fallthrough -Werror>
        $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra -Wformat=2 -Werror>)
endfunction()

# Test processes start once per shard, not once per case: a sanitizer build of a large test program spends seconds
# in the dynamic loader before its first case. Every case still runs; a failing case names itself in the shard's
# output ("[  FAILED  ] Suite.Case"). With -DZV_TEST_PER_CASE=ON every case is a CTest entry of its own instead.
option(ZV_TEST_PER_CASE "Register every GoogleTest case as a CTest entry of its own" OFF)
# How test programs are compiled. Their sources are compiled in one batch per program (one compiler run parses
# GoogleTest and the framework headers, and emits the inline code they share, once for all of them, so file-local
# names of one program's sources must not clash; a source that includes the X11 headers, whose macros clash with
# ordinary names, is compiled on its own). -DZV_TEST_BATCH_SIZE=16 recompiles less after an edit of one test file,
# in a fifth more processor time for the whole build. The sources are compiled unoptimised in every configuration:
# what an optimised configuration tests is its libraries, which keep their flags, and the test code compiles in two
# thirds of the time. A program whose own code computes what it checks against opts in again (falcrum_test). Debug
# information of the test code is a third of a sanitizer build's compile time; the test command leaves it out (the
# libraries keep theirs, so a sanitizer report still names their lines).
set(ZV_TEST_BATCH_SIZE 0 CACHE STRING "Sources per batch of a test program's unity build (0: all of them)")
option(ZV_TEST_DEBUG_INFO "Compile the test programs' own code with debug information" ON)
# In a GCC build the test programs' own code, unoptimised as said, is compiled by clang where it is installed, in
# three fifths of GCC's time; the libraries under test keep the configuration's compiler, and both compilers use the
# same C++ library. -DZV_TEST_CODE_CLANG=OFF compiles the test code with GCC too.
option(ZV_TEST_CODE_CLANG "Compile the test programs' own code with clang in a GCC build" ON)
if(ZV_TEST_CODE_CLANG AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    find_program(ZV_TEST_CLANGXX NAMES clang++)
endif()
if(ZV_TEST_CLANGXX)
    # The launcher gets "<compiler> <arguments...>" and keeps a compiler cache that is set.
    set(ZV_TEST_CXX_LAUNCHER ${CMAKE_BINARY_DIR}/zvTestCodeCompiler)
    string(JOIN " " launcher ${CMAKE_CXX_COMPILER_LAUNCHER})
    file(CONFIGURE OUTPUT ${ZV_TEST_CXX_LAUNCHER} @ONLY
        CONTENT "#!/bin/sh\nshift\nexec @launcher@ \"@ZV_TEST_CLANGXX@\" \"$@\"\n")
    file(CHMOD ${ZV_TEST_CXX_LAUNCHER} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
        WORLD_READ WORLD_EXECUTE)
endif()
function(zv_test_build_settings target)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZV_TEST_BATCH_SIZE})
    if(ZV_TEST_CXX_LAUNCHER)
        set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER ${ZV_TEST_CXX_LAUNCHER})
    endif()
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-O0>)
    if(NOT ZV_TEST_DEBUG_INFO)
        target_compile_options(${target} PRIVATE -g0)
    endif()
    # UndefinedBehaviorSanitizer checks the libraries under test; its checks of the test code itself are a quarter
    # of that code's compile time. AddressSanitizer stays on, so the tests' own accesses to what a library hands
    # them are checked. A program whose subject is header-only code opts in again
    # (zv_test_code_checks_undefined_behaviour).
    if(ZV_SANITIZE MATCHES "undefined")
        target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
    endif()
endfunction()

function(zv_test_code_checks_undefined_behaviour target)
    if(ZV_SANITIZE MATCHES "undefined")
        target_compile_options(${target} PRIVATE -fsanitize=undefined)
    endif()
endfunction()

# zv_test_code_uses_openmp(<target>): a test program whose own code has OpenMP pragmas links the OpenMP runtime and
# keeps the configuration's compiler for its code (clang's pragmas call a runtime of their own, not GCC's).
function(zv_test_code_uses_openmp target)
    target_link_libraries(${target} PRIVATE OpenMP::OpenMP_CXX)
    if(ZV_TEST_CXX_LAUNCHER)
        set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${CMAKE_CXX_COMPILER_LAUNCHER}")
    endif()
endfunction()

# zv_register_gtest(<target> [NAME <name>] [SHARDS <n>] [TIMEOUT <s>] [FILTER <GoogleTest filter>] [PER_CASE]
#                   [ENVIRONMENT <VAR=value...>] [PROPERTIES <name value...>])
# Registers a GoogleTest program with CTest as <n> entries "<name>/<i>of<n>" (<name> alone for one shard), each
# running every n-th case of the program (GoogleTest's sharding), so that `ctest -j` spreads them over the cores.
# A launcher set as the target's CROSSCOMPILING_EMULATOR runs each shard. TIMEOUT is per shard. PER_CASE: every case
# in a process of its own, for programs whose cases each need a fresh process.
function(zv_register_gtest target)
    cmake_parse_arguments(ARG "PER_CASE" "NAME;SHARDS;TIMEOUT;FILTER" "ENVIRONMENT;PROPERTIES" ${ARGN})
    if(NOT ARG_NAME)
        set(ARG_NAME ${target})
    endif()
    if(NOT ARG_SHARDS)
        set(ARG_SHARDS 1)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 1500)
    endif()
    if(ZV_TEST_PER_CASE OR ARG_PER_CASE)
        if(ARG_NAME STREQUAL target)
            set(prefix "")
        else()
            set(prefix "${ARG_NAME}.")
        endif()
        if(NOT ARG_FILTER)
            set(ARG_FILTER "*")
        endif()
        include(GoogleTest)
        gtest_discover_tests(${target} TEST_PREFIX "${prefix}" TEST_FILTER "${ARG_FILTER}" DISCOVERY_TIMEOUT 60
            PROPERTIES TIMEOUT 300 ENVIRONMENT "${ARG_ENVIRONMENT}" ${ARG_PROPERTIES})
        return()
    endif()
    get_target_property(launcher ${target} CROSSCOMPILING_EMULATOR)
    if(NOT launcher)
        set(launcher "")
    endif()
    set(arguments)
    if(ARG_FILTER)
        set(arguments --gtest_filter=${ARG_FILTER})
    endif()
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(index RANGE ${last})
        if(ARG_SHARDS EQUAL 1)
            set(name ${ARG_NAME})
            set(environment ${ARG_ENVIRONMENT})
        else()
            math(EXPR number "${index} + 1")
            set(name "${ARG_NAME}/${number}of${ARG_SHARDS}")
            set(environment GTEST_TOTAL_SHARDS=${ARG_SHARDS} GTEST_SHARD_INDEX=${index} ${ARG_ENVIRONMENT})
        endif()
        add_test(NAME ${name} COMMAND ${launcher} $<TARGET_FILE:${target}> ${arguments})
        set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ${ARG_PROPERTIES})
        if(environment)
            set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}")
        endif()
    endforeach()
endfunction()

# zv_runtime_dependencies(<target> <targets...>): programs and plug-ins that the target's tests start or load. They are
# built before the target links, while its sources compile without waiting for them (add_dependencies would hold
# every compile of the target back until they are linked, and a large test program would compile last).
function(zv_runtime_dependencies target)
    foreach(dependency ${ARGN})
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:${dependency}>)
    endforeach()
endfunction()

# zv_add_test(<name> SOURCES <files...> LIBS <targets...> [LAUNCHER <program>] [SHARDS <n>] [TIMEOUT <s>]
#             [PER_CASE] [PROPERTIES <name value...>])
# One GoogleTest program, registered with zv_register_gtest. A launcher runs every shard (and the discovery).
function(zv_add_test name)
    if(NOT ZV_BUILD_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "PER_CASE" "LAUNCHER;SHARDS;TIMEOUT" "SOURCES;LIBS;PROPERTIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    zv_test_build_settings(${name})
    if(ARG_LAUNCHER)
        set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${ARG_LAUNCHER})
    endif()
    zv_target_warnings(${name})
    # The parameter-name generators of GoogleTest shadow its own parameters.
    target_compile_options(${name} PRIVATE -Wno-shadow)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    set(options)
    if(ARG_PER_CASE)
        list(APPEND options PER_CASE)
    endif()
    foreach(option SHARDS TIMEOUT)
        if(ARG_${option})
            list(APPEND options ${option} ${ARG_${option}})
        endif()
    endforeach()
    zv_register_gtest(${name} ${options} PROPERTIES ${ARG_PROPERTIES})
endfunction()

# The libFuzzer targets: in the fuzz configuration (-DZV_FUZZ=ON, clang) over libraries instrumented for coverage,
# and in a test build with clang over its own libraries, compiled like the test programs and linked with libFuzzer's
# driver, so that a target that no longer compiles or links fails the tests' build rather than only `make fuzz`.
if(ZV_FUZZ OR (ZV_BUILD_TESTS AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
    set(ZV_BUILD_FUZZERS ON)
else()
    set(ZV_BUILD_FUZZERS OFF)
endif()

# zv_fuzz_build_settings(<target>): how a fuzz target, or a library of fuzz targets only, is compiled.
function(zv_fuzz_build_settings target)
    if(ZV_FUZZ)
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
    else()
        zv_test_build_settings(${target})
    endif()
endfunction()

# zv_add_fuzzer(<name> SOURCES <files...> LIBS <targets...>)
# A libFuzzer target, built where ZV_BUILD_FUZZERS says.
function(zv_add_fuzzer name)
    if(NOT ZV_BUILD_FUZZERS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    zv_fuzz_build_settings(${name})
    if(ZV_FUZZ)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    else()
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    # `make fuzz` builds the targets and what they link, nothing else.
    if(NOT TARGET fuzzers)
        add_custom_target(fuzzers)
    endif()
    add_dependencies(fuzzers ${name})
endfunction()

# A header of C API must compile on its own as plain C.
function(zv_add_c_header_check name header)
    set(src "${CMAKE_CURRENT_BINARY_DIR}/${name}.c")
    file(WRITE "${src}" "#include \"${header}\"\nint zvHeaderCheck_${name}(void);\nint zvHeaderCheck_${name}(void) { return 0; }\n")
    add_library(${name} OBJECT "${src}")
    target_compile_options(${name} PRIVATE -std=c99 -Wall -Wextra -pedantic -Werror)
    foreach(dir ${ARGN})
        target_include_directories(${name} PRIVATE ${dir})
    endforeach()
endfunction()

# Shared libraries resolve every symbol at link time, except where clang instruments them (the fuzz build, a
# sanitizer build): clang links its sanitizer runtime into executables only, so the instrumented libraries
# leave those symbols to the program.
if(ZV_FUZZ OR (ZV_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
    set(ZV_SHARED_NO_UNDEFINED "")
else()
    set(ZV_SHARED_NO_UNDEFINED -Wl,--no-undefined)
endif()

# zv_embed_file(<output.cpp> <input> <header> <name>): a source generated at build time that defines zv::<name>
# (the bytes of input) and zv::<name>Size, as declared by header.
function(zv_embed_file output input header name)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DHEADER=${header} -DNAME=${name}
            -P ${PROJECT_SOURCE_DIR}/cmake/embedFile.cmake
        DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/embedFile.cmake
        COMMENT "Embedding ${input}"
        VERBATIM)
endfunction()
