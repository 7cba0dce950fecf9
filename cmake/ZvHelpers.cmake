# Warning set of our own targets; third-party code is exempt.
function(zv_target_warnings target)
    target_compile_options(${target} PRIVATE
        $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wmissing-declarations
            -Wformat=2 -Wimplicit-fallthrough -Werror>
        $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra -Wformat=2 -Werror>)
endfunction()

# zv_add_test(<name> SOURCES <files...> LIBS <targets...> [LAUNCHER <program>])
# One GoogleTest binary, registered with CTest test by test. A launcher runs the discovery and every test.
function(zv_add_test name)
    if(NOT ZV_BUILD_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "LAUNCHER" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_LAUNCHER)
        set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${ARG_LAUNCHER})
    endif()
    zv_target_warnings(${name})
    # The parameter-name generators of GoogleTest shadow its own parameters.
    target_compile_options(${name} PRIVATE -Wno-shadow)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# zv_add_fuzzer(<name> SOURCES <files...> LIBS <targets...>)
# A libFuzzer target; only with -DZV_FUZZ=ON and clang.
function(zv_add_fuzzer name)
    if(NOT ZV_FUZZ)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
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
