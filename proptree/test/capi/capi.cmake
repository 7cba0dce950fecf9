# The C interface as a C application uses it: the public headers compiled as C on their own, and a C program
# linked against libkelvane.so only.
zv_add_c_header_check(kelvaneObjects_c_check kelvane/kelvaneObjects.h ${CMAKE_CURRENT_SOURCE_DIR}/include)

if(ZV_BUILD_TESTS)
    add_executable(kelvane_c_demo ${CMAKE_CURRENT_LIST_DIR}/kelvaneCApiDemo.c)
    target_compile_options(kelvane_c_demo PRIVATE -std=c99 -Wall -Wextra -pedantic -Werror)
    target_link_libraries(kelvane_c_demo PRIVATE kelvane)
    add_test(NAME kelvane_c_demo COMMAND kelvane_c_demo)
endif()
