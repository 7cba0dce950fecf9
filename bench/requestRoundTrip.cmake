# An image request around the driver (request worker, device end, buffer stage) beside a bare two-thread hand-off:
# time, latency, heap allocations and property writes per request. zvPropSetVal is wrapped to count the writes.
zv_add_bench(requestRoundTrip SOURCES ${CMAKE_CURRENT_LIST_DIR}/requestRoundTripBench.cpp LIBS zvdriverframework)
target_link_options(requestRoundTrip_bench PRIVATE -Wl,--wrap=zvPropSetVal)
