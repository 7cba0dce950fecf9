# cmake -DCHECK=<requireHttpsUrl.cmake> -P requireHttpsUrlTest.cmake: the configure step's check of the viewer's
# network addresses, on a table of values, each in a cmake process of its own (a refusal ends the configure step).
set(accepted
    "https://downloads.kestrow.example/feeds"
    "https://127.0.0.1:8443"
    "https://host/a/b.xml")
set(refused
    "http://downloads.kestrow.example/feeds"
    "ftp://host/feeds"
    "https://"
    "https:///feeds"
    "HTTPS//host"
    "https://host/feeds/"
    "https://host/a b"
    "https://host/\"quoted\""
    "file:///etc/passwd"
    "")
set(failures 0)
foreach(url ${accepted})
    execute_process(COMMAND ${CMAKE_COMMAND} "-DURL=${url}" -P ${CHECK} RESULT_VARIABLE result ERROR_VARIABLE error)
    if(NOT result EQUAL 0)
        message(SEND_ERROR "refused '${url}': ${error}")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()
foreach(url IN LISTS refused)
    execute_process(COMMAND ${CMAKE_COMMAND} "-DURL=${url}" -P ${CHECK} RESULT_VARIABLE result ERROR_VARIABLE error)
    if(result EQUAL 0)
        message(SEND_ERROR "accepted '${url}'")
        math(EXPR failures "${failures} + 1")
    elseif(NOT error MATCHES "must")
        message(SEND_ERROR "'${url}' refused without the reason: ${error}")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()
if(failures EQUAL 0)
    message(STATUS "every address judged as expected")
endif()
