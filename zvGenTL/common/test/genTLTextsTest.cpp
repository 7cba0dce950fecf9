/*
 * Checks the functions that turn GenTL enumeration values into text, by calling them through a
 * table and comparing the C string they return. Rows pair a converter with one value and the exact
 * text expected, so a new converter or value needs only a new row. Values a converter doesn't know
 * must come back as a fallback text that carries the number in decimal. A separate test runs two
 * threads through that fallback path at once, because the number has to be formatted into storage
 * that one thread must not overwrite for the other.
 */
#include "gentlcommon/genTLTexts.h"

#include <gtest/gtest.h>

#include <barrier>
#include <climits>
#include <cstring>
#include <string>
#include <thread>

namespace {

// One row of the table: which converter to call, with what, and what it must return.
struct TextCase
{
    // Used as the last part of the GoogleTest name, so it has to be unique in the table and made
    // of letters, digits and underscores only.
    const char* name;
    // The converters share this signature, taking a plain int32_t rather than an enum type, so
    // values outside the enumeration can be passed without a cast.
    const char* (*function)(int32_t);
    int32_t value;
    // Compared character by character. The fallback prefix is not always derived from the function
    // name: PayloadTypeToString answers 12 with "UNKNOWN OR CUSTOM PAYLOADTYPE_INFO_ID(12)".
    const char* text;
};

// Parameterized suites are registered with their instantiation prefix, here as
// Cases/EnumerationText, so the plain TEST below can reuse the name EnumerationText without mixing
// fixtures in one suite.
class EnumerationText : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(EnumerationText, NamesTheValue)
{
    // EXPECT_STREQ compares contents. EXPECT_EQ on two const char* would compare addresses and
    // fail even for equal texts.
    EXPECT_STREQ(GetParam().function(GetParam().value), GetParam().text);
}

// The ends of every table and the values just outside them.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnumerationText,
    ::testing::Values(
        TextCase{"AcqQueueTypeLast", zv::AcqQueueTypeToString, 4, "ACQ_QUEUE_ALL_DISCARD"},
        TextCase{"AcqQueueTypeNegative", zv::AcqQueueTypeToString, -3, "UNKNOWN OR CUSTOM ACQ_QUEUE_TYPE(-3)"},
        TextCase{"AcqStartFlags", zv::AcqStartFlagsToString, 0, "ACQ_START_FLAGS_DEFAULT"},
        TextCase{"AcqStartFlagsUnknown", zv::AcqStartFlagsToString, 1, "UNKNOWN OR CUSTOM ACQ_START_FLAGS(1)"},
        TextCase{"AcqStopFlagsKill", zv::AcqStopFlagsToString, 1, "ACQ_STOP_FLAGS_KILL"},
        TextCase{"BufferInfoLastStandard", zv::BufferInfoCmdToString, 31, "BUFFER_INFO_IS_COMPOSITE"},
        TextCase{"BufferInfoAfterStandard", zv::BufferInfoCmdToString, 32, "UNKNOWN OR CUSTOM BUFFER_INFO_CMD(32)"},
        TextCase{"BufferInfoFirstCustom", zv::BufferInfoCmdToString, 1000, "BUFFER_INFO_FULL"},
        TextCase{"BufferInfoLastCustom", zv::BufferInfoCmdToString, 1004, "BUFFER_INFO_IS_CORRUPT"},
        TextCase{"BufferInfoAfterCustom", zv::BufferInfoCmdToString, 1005, "UNKNOWN OR CUSTOM BUFFER_INFO_CMD(1005)"},
        TextCase{"BufferPartInfoLast", zv::BufferPartInfoCmdToString, 13, "BUFFER_PART_INFO_DATA_PURPOSE_ID"},
        TextCase{"BufferPartInfoCustom", zv::BufferPartInfoCmdToString, 1000, "BUFFER_PART_INFO_FULL"},
        TextCase{"BufferPartInfoLongestFallback", zv::BufferPartInfoCmdToString, INT32_MIN,
                 "UNKNOWN OR CUSTOM BUFFER_PART_INFO_CMD(-2147483648)"},
        TextCase{"DeviceAccessFlagsLast", zv::DeviceAccessFlagsToString, 4, "DEVICE_ACCESS_EXCLUSIVE"},
        TextCase{"DeviceAccessStatusLast", zv::DeviceAccessStatusToString, 6, "DEVICE_ACCESS_STATUS_OPEN_READONLY"},
        TextCase{"DeviceAccessStatusUnknown", zv::DeviceAccessStatusToString, 7,
                 "UNKNOWN OR CUSTOM DEVICE_ACCESS_STATUS(7)"},
        TextCase{"DeviceInfoLastStandard", zv::DeviceInfoCmdToString, 9, "DEVICE_INFO_TIMESTAMP_FREQUENCY"},
        TextCase{"DeviceInfoFirstCustom", zv::DeviceInfoCmdToString, 1000, "DEVICE_INFO_MANUFACTURER_SPECIFIC_INFO"},
        TextCase{"DeviceInfoGap1003", zv::DeviceInfoCmdToString, 1003, "UNKNOWN OR CUSTOM DEVICE_INFO_CMD(1003)"},
        TextCase{"DeviceInfoAfterGap", zv::DeviceInfoCmdToString, 1016, "DEVICE_INFO_MAC"},
        TextCase{"DeviceInfoGap1027", zv::DeviceInfoCmdToString, 1027, "UNKNOWN OR CUSTOM DEVICE_INFO_CMD(1027)"},
        TextCase{"DeviceInfo1028", zv::DeviceInfoCmdToString, 1028, "DEVICE_INFO_ADAPTERNAME"},
        TextCase{"DeviceInfo1037", zv::DeviceInfoCmdToString, 1037, "DEVICE_INFO_DO_FIRMWARE_UPDATE_KRV_CA_BN"},
        TextCase{"DeviceInfo1040", zv::DeviceInfoCmdToString, 1040, "DEVICE_INFO_PARENT_INTERFACE_IP_ADDRESS_STRING"},
        TextCase{"DeviceInfoLastCustom", zv::DeviceInfoCmdToString, 1045, "DEVICE_INFO_GVCP_PORT"},
        TextCase{"DeviceInfoAfterCustom", zv::DeviceInfoCmdToString, 1046, "UNKNOWN OR CUSTOM DEVICE_INFO_CMD(1046)"},
        TextCase{"EventDataInfoLast", zv::EventDataInfoCmdToString, 2, "EVENT_DATA_NUMID"},
        TextCase{"EventInfoLast", zv::EventInfoCmdToString, 4, "EVENT_INFO_DATA_SIZE_MAX"},
        TextCase{"EventTypeLast", zv::EventTypeToString, 5, "EVENT_MODULE"},
        TextCase{"EventTypeCustom", zv::EventTypeToString, 1000, "UNKNOWN OR CUSTOM EVENT_TYPE(1000)"},
        TextCase{"FlowInfo", zv::FlowInfoCmdToString, 0, "FLOW_INFO_SIZE"},
        TextCase{"GCErrorSuccess", zv::GCErrorToString, 0, "GC_ERR_SUCCESS"},
        TextCase{"GCErrorFirst", zv::GCErrorToString, -1001, "GC_ERR_ERROR"},
        TextCase{"GCErrorBufferTooSmall", zv::GCErrorToString, -1016, "GC_ERR_BUFFER_TOO_SMALL"},
        TextCase{"GCErrorLast", zv::GCErrorToString, -1023, "GC_ERR_AMBIGUOUS"},
        TextCase{"GCErrorAboveFamily", zv::GCErrorToString, -1000, "UNKNOWN OR CUSTOM GC_ERROR(-1000)"},
        TextCase{"GCErrorBelowFamily", zv::GCErrorToString, -1024, "UNKNOWN OR CUSTOM GC_ERROR(-1024)"},
        TextCase{"InfoDatatypeLast", zv::InfoDatatypeToString, 13, "INFO_DATATYPE_BUFFER"},
        TextCase{"InfoDatatypeUnknown", zv::InfoDatatypeToString, 14, "UNKNOWN OR CUSTOM INFO_DATATYPE(14)"},
        TextCase{"InterfaceInfoLastStandard", zv::InterfaceInfoCmdToString, 2, "INTERFACE_INFO_TLTYPE"},
        TextCase{"InterfaceInfoLastCustom", zv::InterfaceInfoCmdToString, 1011, "INTERFACE_INFO_UNUSED_IP_STRINGLIST"},
        TextCase{"InterfaceInfoAfterCustom", zv::InterfaceInfoCmdToString, 1012,
                 "UNKNOWN OR CUSTOM INTERFACE_INFO_CMD(1012)"},
        TextCase{"PartDatatypeLast", zv::PartDatatypeIDToString, 11, "PART_DATATYPE_JPEG2000"},
        TextCase{"PayloadTypeLast", zv::PayloadTypeToString, 11, "PAYLOAD_TYPE_GENDC"},
        TextCase{"PayloadTypeUnknown", zv::PayloadTypeToString, 12, "UNKNOWN OR CUSTOM PAYLOADTYPE_INFO_ID(12)"},
        TextCase{"PortInfoLast", zv::PortInfoCmdToString, 12, "PORT_INFO_PORTNAME"},
        TextCase{"SegmentInfoLast", zv::SegmentInfoCmdToString, 4, "SEGMENT_INFO_DATA_SIZE"},
        TextCase{"StreamInfoLastStandard", zv::StreamInfoCmdToString, 15, "STREAM_INFO_GENDC_PREFETCH_DESCRIPTOR"},
        TextCase{"StreamInfoLastCustom", zv::StreamInfoCmdToString, 1009, "STREAM_INFO_SUPPORTS_RESEND_PARAMS"},
        TextCase{"StreamInfoBeforeCustom", zv::StreamInfoCmdToString, 999, "UNKNOWN OR CUSTOM STREAM_INFO_CMD(999)"},
        TextCase{"TLInfoLastStandard", zv::TLInfoCmdToString, 10, "TL_INFO_GENTL_VER_MINOR"},
        TextCase{"TLInfoLastCustom", zv::TLInfoCmdToString, 1001, "TL_INFO_PRODUCTION_FEATURES_UNLOCKED"},
        TextCase{"URLInfoFirst", zv::URLInfoCmdToString, 0, "URL_INFO_URL"},
        TextCase{"URLInfoLast", zv::URLInfoCmdToString, 10, "URL_INFO_FILENAME"},
        TextCase{"URLInfoUnknown", zv::URLInfoCmdToString, 11, "UNKNOWN OR CUSTOM URL_INFO_CMD(11)"}),
    [](const auto& info) { return std::string(info.param.name); });

// A shared fallback buffer would let one thread read the other's value.
TEST(EnumerationText, FallbackTextsOfTwoThreadsStayApart)
{
    constexpr int kRounds = 20000;
    // Holds both threads until each has built its expected text, so the loops overlap. Without it
    // the first thread could finish before the second has started, and the test would prove
    // nothing.
    std::barrier start(2);
    // Each thread increments only its own element and the main thread reads them after the joins,
    // so plain ints need no lock or atomic.
    int mismatches[2] = {0, 0};
    auto formatLoop = [&](int index, int32_t value) {
        // Built once before the barrier, which keeps this string work out of the contended loop.
        const std::string expected = "UNKNOWN OR CUSTOM GC_ERROR(" + std::to_string(value) + ")";
        start.arrive_and_wait();
        for (int i = 0; i < kRounds; ++i) {
            // The text is compared straight away and the pointer is not kept, so the check still
            // passes if a later call on the same thread reuses the storage.
            if (std::strcmp(zv::GCErrorToString(value), expected.c_str()) != 0)
                ++mismatches[index];
        }
    };
    // Both values lie outside the known codes (0 and -1001 to -1023), so every call takes the
    // fallback path. Their texts differ in sign, digits and length, so a mix-up of the two shows
    // in the comparison.
    std::thread first(formatLoop, 0, -5000);
    std::thread second(formatLoop, 1, 123456789);
    // Both joins must come before the checks and before the function returns, since the lambda
    // holds references to the barrier and the counters on this stack frame.
    first.join();
    second.join();
    EXPECT_EQ(mismatches[0], 0);
    EXPECT_EQ(mismatches[1], 0);
}

} // namespace
