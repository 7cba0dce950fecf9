# CPU per MiB of our stream with packet resend at 1 % loss against the same stream without loss, frames from the
# tests' scripted device answering the resends, in a network namespace of the benchmark's own.
if(TARGET zvpraxengev)
    zv_add_bench(gvspResend SOURCES ${CMAKE_CURRENT_LIST_DIR}/gvspResendBench.cpp
        ${PROJECT_SOURCE_DIR}/zvGenTL/common/test/privateNetwork.cpp
        ${PROJECT_SOURCE_DIR}/zvGenTL/producer/gev/test/gevInterfaceEnumerators.cpp LIBS zvpraxengev)
    target_include_directories(gvspResend_bench PRIVATE ${PROJECT_SOURCE_DIR}/zvGenTL/common/test
        ${PROJECT_SOURCE_DIR}/zvGenTL/producer/gev/test ${PROJECT_SOURCE_DIR}/driverframework/buffers/test)
endif()
