/*
 * Turns numeric enumeration values into their names. Each table holds the names of a run of
 * consecutive values, so an entry's position plus the first value of its range is the enumeration
 * value, and inserting or removing an entry shifts the names after it. One macro generates the
 * functions: each passes its ranges to nameOrFallback, which tries findText and otherwise formats
 * a fallback in a buffer of the calling thread. Named results are string literals, while a
 * fallback lasts only until the same function formats the next one in that thread.
 */
#include "gentlcommon/genTLTexts.h"

#include "textTables.h"

#include <cstdio>

namespace zv {

namespace {

// The name of value, or "UNKNOWN OR CUSTOM <enumeration>(<value>)" in the calling thread's buffer of the
// enumeration's function (each function has its own, so that two calls in one log line do not overwrite
// each other).
const char* nameOrFallback(std::initializer_list<TextRange> ranges, int32_t value, const char* enumeration,
                           char (&fallback)[kFallbackTextSize])
{
    // A null result covers both a value outside the ranges and an empty entry inside a table, so
    // both end in the fallback. A named value leaves the buffer as it was, and an earlier fallback
    // in it stays readable.
    if (const char* name = findText(ranges, value))
        return name;
    // The buffer comes in as a reference to an array, which makes sizeof its full size and not
    // that of a pointer. snprintf cuts a text that is too long and still terminates it. The value
    // is printed as signed decimal: an unnamed error -5 gives "UNKNOWN OR CUSTOM GC_ERROR(-5)".
    std::snprintf(fallback, sizeof(fallback), "UNKNOWN OR CUSTOM %s(%d)", enumeration, value);
    return fallback;
}

// Defines one function per use. The thread_local buffer sits inside the function body, which gives
// each function one buffer per thread: no lock is needed, but two unnamed values passed to the
// same function in one expression leave both pointers at the text formatted last. The variable
// arguments are one or more TextRange values and land inside braces, so another range is added by
// just another argument. A fallback pointer must not be used after its thread has ended.
#define ZV_ENUM_TEXT_FUNCTION(function, enumeration, ...)                                                              \
    const char* function(int32_t value)                                                                                \
    {                                                                                                                  \
        thread_local char fallback[kFallbackTextSize];                                                                 \
        return nameOrFallback({__VA_ARGS__}, value, enumeration, fallback);                                            \
    }

// Values 0 to 4. A new queue type belongs at the end, as value 5, because the position is the
// value.
constexpr const char* kAcqQueueTypes[] = {"ACQ_QUEUE_INPUT_TO_OUTPUT", "ACQ_QUEUE_OUTPUT_DISCARD",
                                          "ACQ_QUEUE_ALL_TO_INPUT", "ACQ_QUEUE_UNQUEUED_TO_INPUT",
                                          "ACQ_QUEUE_ALL_DISCARD"};
// A table of one name still goes through the common lookup: 0 is named and any other value gets
// the fallback.
constexpr const char* kAcqStartFlags[] = {"ACQ_START_FLAGS_DEFAULT"};
// Flags are looked up as whole values and not bit by bit: 0 and 1 have names, while a combined
// value such as 3 gets the fallback.
constexpr const char* kAcqStopFlags[] = {"ACQ_STOP_FLAGS_DEFAULT", "ACQ_STOP_FLAGS_KILL"};

// Values 0 to 31 without holes. BUFFER_INFO_WIDTH is the eleventh entry and so has value 10, and
// BUFFER_INFO_IS_COMPOSITE closes the table at 31.
constexpr const char* kBufferInfoCmds[] = {"BUFFER_INFO_BASE",
                                           "BUFFER_INFO_SIZE",
                                           "BUFFER_INFO_USER_PTR",
                                           "BUFFER_INFO_TIMESTAMP",
                                           "BUFFER_INFO_NEW_DATA",
                                           "BUFFER_INFO_IS_QUEUED",
                                           "BUFFER_INFO_IS_ACQUIRING",
                                           "BUFFER_INFO_IS_INCOMPLETE",
                                           "BUFFER_INFO_TLTYPE",
                                           "BUFFER_INFO_SIZE_FILLED",
                                           "BUFFER_INFO_WIDTH",
                                           "BUFFER_INFO_HEIGHT",
                                           "BUFFER_INFO_XOFFSET",
                                           "BUFFER_INFO_YOFFSET",
                                           "BUFFER_INFO_XPADDING",
                                           "BUFFER_INFO_YPADDING",
                                           "BUFFER_INFO_FRAMEID",
                                           "BUFFER_INFO_IMAGEPRESENT",
                                           "BUFFER_INFO_IMAGEOFFSET",
                                           "BUFFER_INFO_PAYLOADTYPE",
                                           "BUFFER_INFO_PIXELFORMAT",
                                           "BUFFER_INFO_PIXELFORMAT_NAMESPACE",
                                           "BUFFER_INFO_DELIVERED_IMAGEHEIGHT",
                                           "BUFFER_INFO_DELIVERED_CHUNKPAYLOADSIZE",
                                           "BUFFER_INFO_CHUNKLAYOUTID",
                                           "BUFFER_INFO_FILENAME",
                                           "BUFFER_INFO_PIXEL_ENDIANNESS",
                                           "BUFFER_INFO_DATA_SIZE",
                                           "BUFFER_INFO_TIMESTAMP_NS",
                                           "BUFFER_INFO_DATA_LARGER_THAN_BUFFER",
                                           "BUFFER_INFO_CONTAINS_CHUNKDATA",
                                           "BUFFER_INFO_IS_COMPOSITE"};
// Positions count from kCustomFirst, which makes these 1000 to 1004. They are kept apart from the
// table above because the values between 31 and 1000 have no names.
constexpr const char* kBufferInfoCustomCmds[] = {"BUFFER_INFO_FULL", "BUFFER_INFO_NUM_PACKETS_MISSING",
                                                 "BUFFER_INFO_NUM_PACKETS_RECOVERED",
                                                 "BUFFER_INFO_NUM_RETRANSMITS_ISSUED", "BUFFER_INFO_IS_CORRUPT"};

// Values 0 to 13. The order is not that of the buffer commands: width is 5 here and 10 there, so a
// part command given to BufferInfoCmdToString gets a wrong but plausible name.
constexpr const char* kBufferPartInfoCmds[] = {"BUFFER_PART_INFO_BASE",
                                               "BUFFER_PART_INFO_DATA_SIZE",
                                               "BUFFER_PART_INFO_DATA_TYPE",
                                               "BUFFER_PART_INFO_DATA_FORMAT",
                                               "BUFFER_PART_INFO_DATA_FORMAT_NAMESPACE",
                                               "BUFFER_PART_INFO_WIDTH",
                                               "BUFFER_PART_INFO_HEIGHT",
                                               "BUFFER_PART_INFO_XOFFSET",
                                               "BUFFER_PART_INFO_YOFFSET",
                                               "BUFFER_PART_INFO_XPADDING",
                                               "BUFFER_PART_INFO_SOURCE_ID",
                                               "BUFFER_PART_INFO_DELIVERED_IMAGEHEIGHT",
                                               "BUFFER_PART_INFO_REGION_ID",
                                               "BUFFER_PART_INFO_DATA_PURPOSE_ID"};
// Only 1000 is named in the custom range of the part commands; 1001 already gives the fallback.
constexpr const char* kBufferPartInfoCustomCmds[] = {"BUFFER_PART_INFO_FULL"};

// Values 0 to 4, the access a caller asks for. As with the acquisition flags, a value is matched
// whole.
constexpr const char* kDeviceAccessFlags[] = {"DEVICE_ACCESS_UNKNOWN", "DEVICE_ACCESS_NONE", "DEVICE_ACCESS_READONLY",
                                              "DEVICE_ACCESS_CONTROL", "DEVICE_ACCESS_EXCLUSIVE"};
// Values 0 to 6, numbered differently from the access flags above: 1 is READWRITE here but NONE
// there, and 4 is BUSY here but EXCLUSIVE there. Only READONLY, value 2, and UNKNOWN, value 0,
// line up.
constexpr const char* kDeviceAccessStatuses[] = {
    "DEVICE_ACCESS_STATUS_UNKNOWN",      "DEVICE_ACCESS_STATUS_READWRITE", "DEVICE_ACCESS_STATUS_READONLY",
    "DEVICE_ACCESS_STATUS_NOACCESS",     "DEVICE_ACCESS_STATUS_BUSY",      "DEVICE_ACCESS_STATUS_OPEN_READWRITE",
    "DEVICE_ACCESS_STATUS_OPEN_READONLY"};

// Values 0 to 9. The custom device commands follow in their own table, where a null entry keeps
// the position of an unused value, so that the names after it keep theirs: the null at position 3
// leaves 1003 unnamed and puts DEVICE_INFO_SUPPORTS_USER_DEFINED_NAME at 1004.
constexpr const char* kDeviceInfoCmds[] = {"DEVICE_INFO_ID",
                                           "DEVICE_INFO_VENDOR",
                                           "DEVICE_INFO_MODEL",
                                           "DEVICE_INFO_TLTYPE",
                                           "DEVICE_INFO_DISPLAYNAME",
                                           "DEVICE_INFO_ACCESS_STATUS",
                                           "DEVICE_INFO_USER_DEFINED_NAME",
                                           "DEVICE_INFO_SERIAL_NUMBER",
                                           "DEVICE_INFO_VERSION",
                                           "DEVICE_INFO_TIMESTAMP_FREQUENCY"};
// From 1000; the unused values have no name.
constexpr const char* kDeviceInfoCustomCmds[] = {"DEVICE_INFO_MANUFACTURER_SPECIFIC_INFO",
                                                 "DEVICE_INFO_GVCP_MESSAGE_TIMEOUT",
                                                 "DEVICE_INFO_LOGMSGWRITER_NAME",
                                                 nullptr,
                                                 "DEVICE_INFO_SUPPORTS_USER_DEFINED_NAME",
                                                 "DEVICE_INFO_PERSISTENT_IP_STRING",
                                                 "DEVICE_INFO_PERSISTENT_NETMASK_STRING",
                                                 "DEVICE_INFO_PERSISTENT_DEFAULT_GATEWAY_STRING",
                                                 "DEVICE_INFO_CURRENT_NETMASK_STRING",
                                                 "DEVICE_INFO_CURRENT_DEFAULT_GATEWAY_STRING",
                                                 "DEVICE_INFO_INTERFACE_COUNT",
                                                 "DEVICE_INFO_AUTONEG_OPTIMAL_SCPS_VALUE",
                                                 "DEVICE_INFO_IP_STRING",
                                                 "DEVICE_INFO_MAC_STRING",
                                                 nullptr,
                                                 nullptr,
                                                 "DEVICE_INFO_MAC",
                                                 "DEVICE_INFO_IP",
                                                 "DEVICE_INFO_SUBNET",
                                                 "DEVICE_INFO_GATEWAY",
                                                 "DEVICE_INFO_SUPPORTS_IP_LLA",
                                                 "DEVICE_INFO_SUPPORTS_IP_DHCP",
                                                 "DEVICE_INFO_SUPPORTS_IP_PERSISTENT",
                                                 "DEVICE_INFO_CURRENT_IP_LLA",
                                                 "DEVICE_INFO_CURRENT_IP_DHCP",
                                                 "DEVICE_INFO_CURRENT_IP_PERSISTENT",
                                                 nullptr,
                                                 nullptr,
                                                 "DEVICE_INFO_ADAPTERNAME",
                                                 "DEVICE_INFO_PRIMARY_APP_SWITCHOVER_SUPPORTED",
                                                 "DEVICE_INFO_PRIMARY_APP_SWITCHOVER_ENABLE",
                                                 "DEVICE_INFO_PRIMARY_APP_SWITCHOVER_KEY",
                                                 "DEVICE_INFO_FIRMWARE_BOOT_PROGRAMMER_OUTDATED",
                                                 "DEVICE_INFO_DO_UPDATE_BOOT_PROGRAMMER",
                                                 "DEVICE_INFO_DO_WRITE_BOOT_LOADER_AND_BOOT_PROGRAMMER",
                                                 "DEVICE_INFO_AUTONEG_OPTIMAL_SCPS_VALUE_MODE",
                                                 "DEVICE_INFO_FIRMWARE_VERSION_LATEST",
                                                 "DEVICE_INFO_DO_FIRMWARE_UPDATE_KRV_CA_BN",
                                                 nullptr,
                                                 nullptr,
                                                 "DEVICE_INFO_PARENT_INTERFACE_IP_ADDRESS_STRING",
                                                 "DEVICE_INFO_PARENT_INTERFACE_IP_ADDRESS_NETMASK_STRING",
                                                 "DEVICE_INFO_PARENT_INTERFACE_IP_ADDRESS",
                                                 "DEVICE_INFO_PARENT_INTERFACE_IP_ADDRESS_NETMASK",
                                                 "DEVICE_INFO_STREAM_CHANNEL_COUNT",
                                                 "DEVICE_INFO_GVCP_PORT"};

// Values 0 to 2. The names lack the INFO part that the enumeration name in the fallback text has.
constexpr const char* kEventDataInfoCmds[] = {"EVENT_DATA_ID", "EVENT_DATA_VALUE", "EVENT_DATA_NUMID"};
// Values 0 to 4. The first four names start with EVENT_ alone and only the last with EVENT_INFO_,
// so searching output for one prefix does not find them all.
constexpr const char* kEventInfoCmds[] = {"EVENT_EVENT_TYPE", "EVENT_NUM_IN_QUEUE", "EVENT_NUM_FIRED", "EVENT_SIZE_MAX",
                                          "EVENT_INFO_DATA_SIZE_MAX"};
// Values 0 to 5, for the kind of an event. They overlap numerically with the two event command
// tables above, so the function called decides what a 1 means: EVENT_NEW_BUFFER here,
// EVENT_NUM_IN_QUEUE in the table before.
constexpr const char* kEventTypes[] = {"EVENT_ERROR",          "EVENT_NEW_BUFFER",    "EVENT_FEATURE_INVALIDATE",
                                       "EVENT_FEATURE_CHANGE", "EVENT_REMOTE_DEVICE", "EVENT_MODULE"};
// Only value 0 has a name; further flow commands would be appended from 1.
constexpr const char* kFlowInfoCmds[] = {"FLOW_INFO_SIZE"};

// Success is a range of its own because it is 0 while the errors run from -1023 to -1001. One
// table for both would need a thousand null entries for the gap, whose values get the fallback as
// it is.
constexpr const char* kGCSuccess[] = {"GC_ERR_SUCCESS"};
// From -1023 up to -1001.
constexpr const char* kGCErrors[] = {"GC_ERR_AMBIGUOUS",
                                     "GC_ERR_BUSY",
                                     "GC_ERR_OUT_OF_MEMORY",
                                     "GC_ERR_RESOURCE_EXHAUSTED",
                                     "GC_ERR_INVALID_VALUE",
                                     "GC_ERR_PARSING_CHUNK_DATA",
                                     "GC_ERR_INVALID_INDEX",
                                     "GC_ERR_BUFFER_TOO_SMALL",
                                     "GC_ERR_INVALID_ADDRESS",
                                     "GC_ERR_NOT_AVAILABLE",
                                     "GC_ERR_INVALID_BUFFER",
                                     "GC_ERR_ABORT",
                                     "GC_ERR_TIMEOUT",
                                     "GC_ERR_IO",
                                     "GC_ERR_INVALID_PARAMETER",
                                     "GC_ERR_NO_DATA",
                                     "GC_ERR_INVALID_ID",
                                     "GC_ERR_INVALID_HANDLE",
                                     "GC_ERR_ACCESS_DENIED",
                                     "GC_ERR_RESOURCE_IN_USE",
                                     "GC_ERR_NOT_IMPLEMENTED",
                                     "GC_ERR_NOT_INITIALIZED",
                                     "GC_ERR_ERROR"};

// Values 0 to 13. The integer types alternate signed and unsigned with growing width, from INT16
// at 3 to UINT64 at 8, and are followed by FLOAT64 at 9.
constexpr const char* kInfoDatatypes[] = {"INFO_DATATYPE_UNKNOWN", "INFO_DATATYPE_STRING", "INFO_DATATYPE_STRINGLIST",
                                          "INFO_DATATYPE_INT16",   "INFO_DATATYPE_UINT16", "INFO_DATATYPE_INT32",
                                          "INFO_DATATYPE_UINT32",  "INFO_DATATYPE_INT64",  "INFO_DATATYPE_UINT64",
                                          "INFO_DATATYPE_FLOAT64", "INFO_DATATYPE_PTR",    "INFO_DATATYPE_BOOL8",
                                          "INFO_DATATYPE_SIZET",   "INFO_DATATYPE_BUFFER"};

// Values 0 to 2; the names for the address and link queries of an interface are all in the custom
// table below.
constexpr const char* kInterfaceInfoCmds[] = {"INTERFACE_INFO_ID", "INTERFACE_INFO_DISPLAYNAME",
                                              "INTERFACE_INFO_TLTYPE"};
// Values 1000 to 1011. Text and numeric forms of one property are separate commands side by side:
// the MAC address is 1000 as a string and 1001 as a number.
constexpr const char* kInterfaceInfoCustomCmds[] = {"INTERFACE_INFO_MAC_STRING",
                                                    "INTERFACE_INFO_MAC",
                                                    "INTERFACE_INFO_IP_STRINGLIST",
                                                    "INTERFACE_INFO_IP",
                                                    "INTERFACE_INFO_NETMASK_STRINGLIST",
                                                    "INTERFACE_INFO_NETMASK",
                                                    "INTERFACE_INFO_ADVANCED_DEVICE_DISCOVERY_MODE",
                                                    "INTERFACE_INFO_GATEWAY",
                                                    "INTERFACE_INFO_NAME",
                                                    "INTERFACE_INFO_MTU",
                                                    "INTERFACE_INFO_LINK_SPEED",
                                                    "INTERFACE_INFO_UNUSED_IP_STRINGLIST"};

// Values 0 to 11. The 2D and 3D groups have the same inner order, so a 3D value is the matching 2D
// value plus 4: the biplanar plane is 2 in 2D and 6 in 3D.
constexpr const char* kPartDatatypeIDs[] = {"PART_DATATYPE_UNKNOWN",
                                            "PART_DATATYPE_2D_IMAGE",
                                            "PART_DATATYPE_2D_PLANE_BIPLANAR",
                                            "PART_DATATYPE_2D_PLANE_TRIPLANAR",
                                            "PART_DATATYPE_2D_PLANE_QUADPLANAR",
                                            "PART_DATATYPE_3D_IMAGE",
                                            "PART_DATATYPE_3D_PLANE_BIPLANAR",
                                            "PART_DATATYPE_3D_PLANE_TRIPLANAR",
                                            "PART_DATATYPE_3D_PLANE_QUADPLANAR",
                                            "PART_DATATYPE_CONFIDENCE_MAP",
                                            "PART_DATATYPE_JPEG",
                                            "PART_DATATYPE_JPEG2000"};

// Values 0 to 11. These are not the numbers of the table of the same name in zv::GigEVision, which
// starts at 1 and has an extra Extended Chunk entry: 5 is JPEG here and Extended Chunk there. A
// payload type taken from one numbering must not be passed to the text function of the other.
constexpr const char* kPayloadTypes[] = {"PAYLOAD_TYPE_UNKNOWN",    "PAYLOAD_TYPE_IMAGE",
                                         "PAYLOAD_TYPE_RAW_DATA",   "PAYLOAD_TYPE_FILE",
                                         "PAYLOAD_TYPE_CHUNK_DATA", "PAYLOAD_TYPE_JPEG",
                                         "PAYLOAD_TYPE_JPEG2000",   "PAYLOAD_TYPE_H264",
                                         "PAYLOAD_TYPE_CHUNK_ONLY", "PAYLOAD_TYPE_DEVICE_SPECIFIC",
                                         "PAYLOAD_TYPE_MULTI_PART", "PAYLOAD_TYPE_GENDC"};

// Values 0 to 12. Byte order and access rights are yes-or-no commands of their own, at 5 and 6 and
// at 7 to 10, and not values of a single command.
constexpr const char* kPortInfoCmds[] = {"PORT_INFO_ID",         "PORT_INFO_VENDOR",      "PORT_INFO_MODEL",
                                         "PORT_INFO_TLTYPE",     "PORT_INFO_MODULE",      "PORT_INFO_LITTLE_ENDIAN",
                                         "PORT_INFO_BIG_ENDIAN", "PORT_INFO_ACCESS_READ", "PORT_INFO_ACCESS_WRITE",
                                         "PORT_INFO_ACCESS_NA",  "PORT_INFO_ACCESS_NI",   "PORT_INFO_VERSION",
                                         "PORT_INFO_PORTNAME"};

// Values 0 to 4. Size, filled size and data size are three different queries, at 1, 3 and 4, with
// the incomplete flag between them at 2.
constexpr const char* kSegmentInfoCmds[] = {"SEGMENT_INFO_BASE", "SEGMENT_INFO_SIZE", "SEGMENT_INFO_IS_INCOMPLETE",
                                            "SEGMENT_INFO_SIZE_FILLED", "SEGMENT_INFO_DATA_SIZE"};

// Values 0 to 15. The buffer counters take 1 to 5, while the queries about announcing and aligning
// buffers come later, at 12 and 13.
constexpr const char* kStreamInfoCmds[] = {"STREAM_INFO_ID",
                                           "STREAM_INFO_NUM_DELIVERED",
                                           "STREAM_INFO_NUM_UNDERRUN",
                                           "STREAM_INFO_NUM_ANNOUNCED",
                                           "STREAM_INFO_NUM_QUEUED",
                                           "STREAM_INFO_NUM_AWAIT_DELIVERY",
                                           "STREAM_INFO_NUM_STARTED",
                                           "STREAM_INFO_PAYLOAD_SIZE",
                                           "STREAM_INFO_IS_GRABBING",
                                           "STREAM_INFO_DEFINES_PAYLOADSIZE",
                                           "STREAM_INFO_TLTYPE",
                                           "STREAM_INFO_NUM_CHUNKS_MAX",
                                           "STREAM_INFO_BUF_ANNOUNCE_MIN",
                                           "STREAM_INFO_BUF_ALIGNMENT",
                                           "STREAM_INFO_FLOW_TABLE",
                                           "STREAM_INFO_GENDC_PREFETCH_DESCRIPTOR"};
// Values 1000 to 1009. The announce maximum is custom, at 1002, although its counterpart, the
// minimum, is the standard value 12.
constexpr const char* kStreamInfoCustomCmds[] = {"STREAM_INFO_NUM_PENDING",
                                                 "STREAM_INFO_RESEND_PARAMS",
                                                 "STREAM_INFO_BUF_ANNOUNCE_MAX",
                                                 "STREAM_INFO_SCPS",
                                                 "STREAM_INFO_DO_RESET_STATISTICS",
                                                 "STREAM_INFO_RDMA_BUFFER_LAYOUT_TABLE",
                                                 "STREAM_INFO_DEFINES_PIXELFORMAT",
                                                 "STREAM_INFO_PIXELFORMAT",
                                                 "STREAM_INFO_PREFERS_ALLOC_AND_ANNOUNCE",
                                                 "STREAM_INFO_SUPPORTS_RESEND_PARAMS"};

// Values 0 to 10. The two GenTL version numbers are separate commands at the end, 9 for major and
// 10 for minor, distinct from TL_INFO_VERSION at 3.
constexpr const char* kTLInfoCmds[] = {"TL_INFO_ID",
                                       "TL_INFO_VENDOR",
                                       "TL_INFO_MODEL",
                                       "TL_INFO_VERSION",
                                       "TL_INFO_TLTYPE",
                                       "TL_INFO_NAME",
                                       "TL_INFO_PATHNAME",
                                       "TL_INFO_DISPLAYNAME",
                                       "TL_INFO_CHAR_ENCODING",
                                       "TL_INFO_GENTL_VER_MAJOR",
                                       "TL_INFO_GENTL_VER_MINOR"};
// Values 1000 and 1001; later custom commands continue at 1002.
constexpr const char* kTLInfoCustomCmds[] = {"TL_INFO_LEGACY_MODE", "TL_INFO_PRODUCTION_FEATURES_UNLOCKED"};

// Values 0 to 10. The schema version has two parts, at 1 and 2, and the file version three, at 3
// to 5, the same five parts that a manifest entry header packs into one word.
constexpr const char* kURLInfoCmds[] = {"URL_INFO_URL",
                                        "URL_INFO_SCHEMA_VER_MAJOR",
                                        "URL_INFO_SCHEMA_VER_MINOR",
                                        "URL_INFO_FILE_VER_MAJOR",
                                        "URL_INFO_FILE_VER_MINOR",
                                        "URL_INFO_FILE_VER_SUBMINOR",
                                        "URL_INFO_FILE_SHA1_HASH",
                                        "URL_INFO_FILE_REGISTER_ADDRESS",
                                        "URL_INFO_FILE_SIZE",
                                        "URL_INFO_SCHEME",
                                        "URL_INFO_FILENAME"};

// The first custom value of every enumeration.
constexpr int64_t kCustomFirst = 1000;

} // namespace

// The ranges of one enumeration do not overlap: standard names start at 0 and custom ones, where
// there are any, at 1000, so BufferInfoCmdToString finds 1004 at position 4 of its custom table.
// DeviceInfoCmdToString(1003) meets a null entry and returns "UNKNOWN OR CUSTOM
// DEVICE_INFO_CMD(1003)". GCErrorToString has a range with a negative first value: -1011 lies 12
// after -1023 and gives GC_ERR_TIMEOUT. The second argument appears only in the fallback text and
// has no part in the lookup.
ZV_ENUM_TEXT_FUNCTION(AcqQueueTypeToString, "ACQ_QUEUE_TYPE", TextRange{0, kAcqQueueTypes})
ZV_ENUM_TEXT_FUNCTION(AcqStartFlagsToString, "ACQ_START_FLAGS", TextRange{0, kAcqStartFlags})
ZV_ENUM_TEXT_FUNCTION(AcqStopFlagsToString, "ACQ_STOP_FLAGS", TextRange{0, kAcqStopFlags})
ZV_ENUM_TEXT_FUNCTION(BufferInfoCmdToString, "BUFFER_INFO_CMD", TextRange{0, kBufferInfoCmds},
                      TextRange{kCustomFirst, kBufferInfoCustomCmds})
ZV_ENUM_TEXT_FUNCTION(BufferPartInfoCmdToString, "BUFFER_PART_INFO_CMD", TextRange{0, kBufferPartInfoCmds},
                      TextRange{kCustomFirst, kBufferPartInfoCustomCmds})
ZV_ENUM_TEXT_FUNCTION(DeviceAccessFlagsToString, "DEVICE_ACCESS_FLAGS", TextRange{0, kDeviceAccessFlags})
ZV_ENUM_TEXT_FUNCTION(DeviceAccessStatusToString, "DEVICE_ACCESS_STATUS", TextRange{0, kDeviceAccessStatuses})
ZV_ENUM_TEXT_FUNCTION(DeviceInfoCmdToString, "DEVICE_INFO_CMD", TextRange{0, kDeviceInfoCmds},
                      TextRange{kCustomFirst, kDeviceInfoCustomCmds})
ZV_ENUM_TEXT_FUNCTION(EventDataInfoCmdToString, "EVENT_DATA_INFO_CMD", TextRange{0, kEventDataInfoCmds})
ZV_ENUM_TEXT_FUNCTION(EventInfoCmdToString, "EVENT_INFO_CMD", TextRange{0, kEventInfoCmds})
ZV_ENUM_TEXT_FUNCTION(EventTypeToString, "EVENT_TYPE", TextRange{0, kEventTypes})
ZV_ENUM_TEXT_FUNCTION(FlowInfoCmdToString, "FLOW_INFO_CMD", TextRange{0, kFlowInfoCmds})
ZV_ENUM_TEXT_FUNCTION(GCErrorToString, "GC_ERROR", TextRange{0, kGCSuccess}, TextRange{-1023, kGCErrors})
ZV_ENUM_TEXT_FUNCTION(InfoDatatypeToString, "INFO_DATATYPE", TextRange{0, kInfoDatatypes})
ZV_ENUM_TEXT_FUNCTION(InterfaceInfoCmdToString, "INTERFACE_INFO_CMD", TextRange{0, kInterfaceInfoCmds},
                      TextRange{kCustomFirst, kInterfaceInfoCustomCmds})
ZV_ENUM_TEXT_FUNCTION(PartDatatypeIDToString, "PARTDATATYPE_ID", TextRange{0, kPartDatatypeIDs})
ZV_ENUM_TEXT_FUNCTION(PayloadTypeToString, "PAYLOADTYPE_INFO_ID", TextRange{0, kPayloadTypes})
ZV_ENUM_TEXT_FUNCTION(PortInfoCmdToString, "PORT_INFO_CMD", TextRange{0, kPortInfoCmds})
ZV_ENUM_TEXT_FUNCTION(SegmentInfoCmdToString, "SEGMENT_INFO_CMD", TextRange{0, kSegmentInfoCmds})
ZV_ENUM_TEXT_FUNCTION(StreamInfoCmdToString, "STREAM_INFO_CMD", TextRange{0, kStreamInfoCmds},
                      TextRange{kCustomFirst, kStreamInfoCustomCmds})
ZV_ENUM_TEXT_FUNCTION(TLInfoCmdToString, "TL_INFO_CMD", TextRange{0, kTLInfoCmds},
                      TextRange{kCustomFirst, kTLInfoCustomCmds})
ZV_ENUM_TEXT_FUNCTION(URLInfoCmdToString, "URL_INFO_CMD", TextRange{0, kURLInfoCmds})

#undef ZV_ENUM_TEXT_FUNCTION

} // namespace zv
