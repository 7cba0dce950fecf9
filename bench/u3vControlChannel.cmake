# GenCP register and memory reads of the USB3 Vision device module through the fake libusb of the producer's tests,
# against the bare bulk OUT and IN transfers of the same packets on the same fake.
zv_add_bench(u3vControlChannel SOURCES ${CMAKE_CURRENT_LIST_DIR}/u3vControlChannelBench.cpp
    ${PROJECT_SOURCE_DIR}/zvGenTL/producer/fuzz/noInterfaceEnumerators.cpp LIBS zvpraxenu3v zvFakeUSBCore)
target_include_directories(u3vControlChannel_bench PRIVATE ${PROJECT_SOURCE_DIR}/zvGenTL/producer/u3v/test
    ${PROJECT_SOURCE_DIR}/driverframework/buffers/test)
target_compile_definitions(u3vControlChannel_bench PRIVATE ZV_FAKE_USB_PATH="$<TARGET_FILE:zvFakeUSB>")
add_dependencies(u3vControlChannel_bench zvFakeUSB)
