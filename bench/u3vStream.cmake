# USB3 Vision frames received through the data stream from the fake libusb, which copies every frame into the
# submitted transfers as a DMA would, against a memcpy of the same bytes.
zv_add_bench(u3vStream SOURCES ${CMAKE_CURRENT_LIST_DIR}/u3vStreamBench.cpp
    ${PROJECT_SOURCE_DIR}/zvGenTL/producer/fuzz/noInterfaceEnumerators.cpp LIBS zvpraxenu3v zvFakeUSBCore)
target_include_directories(u3vStream_bench PRIVATE ${PROJECT_SOURCE_DIR}/zvGenTL/producer/u3v/test
    ${PROJECT_SOURCE_DIR}/zvGenTL/producer/u3v/test/fake ${PROJECT_SOURCE_DIR}/driverframework/buffers/test)
target_compile_definitions(u3vStream_bench PRIVATE ZV_FAKE_USB_PATH="$<TARGET_FILE:zvFakeUSB>")
add_dependencies(u3vStream_bench zvFakeUSB)
