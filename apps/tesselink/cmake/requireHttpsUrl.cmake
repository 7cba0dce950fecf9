# tesselink_require_https_url(<variable>): stops the configure step unless the variable holds an https URL with a
# host ("https://host[:port][/path]", no blanks or quotes). The viewer's network addresses are cache values; a
# plain-http one would fetch what the viewer trusts over a connection anyone on the way can change.
function(tesselink_require_https_url variable)
    set(url "${${variable}}")
    if(NOT url MATCHES "^https://[A-Za-z0-9.-]+(:[0-9]+)?(/[^ \t\"'\\\\]*)?$")
        message(FATAL_ERROR "${variable} must be an https URL with a host, not '${url}'")
    endif()
    if(url MATCHES "/$")
        message(FATAL_ERROR "${variable} must not end with '/': '${url}'")
    endif()
endfunction()

# cmake -DURL=<url> -P requireHttpsUrl.cmake: the same check on one value, for the tests.
if(CMAKE_SCRIPT_MODE_FILE AND DEFINED URL)
    tesselink_require_https_url(URL)
endif()
