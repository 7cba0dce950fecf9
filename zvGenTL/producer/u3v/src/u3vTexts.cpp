#include "u3v/u3vTexts.h"

#include <cstdarg>
#include <cstdio>

namespace zv {

namespace {

// Room of a formatted text, the terminating zero included.
constexpr size_t kUnknownTextSize = 64;
constexpr size_t kManifestFileTypeWord = 2;
constexpr unsigned kManifestFileTypeShift = 10;
constexpr uint32_t kManifestFileTypeXml = 0;
constexpr uint32_t kManifestFileTypeZip = 1;

struct NamedValue
{
    uint32_t value;
    const char* name;
};

constexpr NamedValue kGenCPCommands[] = {
    {0x0800, "cvReadMem"},
    {0x0801, "cvReadMemAck"},
    {0x0802, "cvWriteMem"},
    {0x0803, "cvWriteMemAck"},
    {0x0805, "cvPendingAck"},
    {0x0806, "cvReadMem_Stacked"},
    {0x0807, "cvReadMem_StackedAck"},
    {0x0808, "cvWriteMem_Stacked"},
    {0x0809, "cvWriteMem_StackedAck"},
    {0x0C00, "cvEvent"},
    {0x0C01, "cvEventAck"},
};

constexpr NamedValue kGenCPStatuses[] = {
    {0x0000, "GENCP_SUCCESS"},           {0x8001, "GENCP_NOT_IMPLEMENTED"},
    {0x8002, "GENCP_INVALID_PARAMETER"}, {0x8003, "GENCP_INVALID_ADDRESS"},
    {0x8004, "GENCP_WRITE_PROTECT"},     {0x8005, "GENCP_BAD_ALIGNMENT"},
    {0x8006, "GENCP_ACCESS_DENIED"},     {0x8007, "GENCP_BUSY"},
    {0x800B, "GENCP_MSG_TIMEOUT"},       {0x800E, "GENCP_INVALID_HEADER"},
    {0x800F, "GENCP_WRONG_CONFIG"},      {0x8FFF, "GENCP_ERROR"},
};

constexpr NamedValue kU3VStatuses[] = {
    {0xA001, "U3V_STATUS_RESEND_NOT_SUPPORTED"},
    {0xA002, "U3V_STATUS_DSI_ENDPOINT_HALTED"},
    {0xA003, "U3V_STATUS_SI_PAYLOAD_SIZE_NOT_ALIGNED"},
    {0xA004, "U3V_STATUS_SI_REGISTERS_INCONSISTENT"},
    {0xA100, "U3V_STATUS_DATA_DISCARDED"},
    {0xA101, "U3V_STATUS_DATA_OVERRUN"},
};

constexpr NamedValue kGenCPEvents[] = {{0x0000, "GENCP_EVENT_ERROR"}};
constexpr NamedValue kU3VEvents[] = {{0x4FFF, "U3V_EVENT_TEST"}};

constexpr NamedValue kInterfaceProtocols[] = {
    {0, "U3V_FUNCTION_PROTOCOL_CONTROL"},
    {1, "U3V_FUNCTION_PROTOCOL_EVENT"},
    {2, "U3V_FUNCTION_PROTOCOL_STREAMING"},
};

constexpr NamedValue kHandleTypes[] = {
    {htLeader, "htLeader"},
    {htPayload, "htPayload"},
    {htFinalTransfer2, "htFinalTransfer2"},
    {htTrailer, "htTrailer"},
};

template <size_t N> const char* findName(const NamedValue (&table)[N], uint32_t value)
{
    for (const NamedValue& entry : table) {
        if (entry.value == value) {
            return entry.name;
        }
    }
    return nullptr;
}

using TextBuffer = char[kUnknownTextSize];

const char* formatInto(TextBuffer& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
const char* formatInto(TextBuffer& text, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

const char* genCPStatusName(uint32_t status, TextBuffer& text)
{
    const char* pName = findName(kGenCPStatuses, status);
    return pName != nullptr ? pName : formatInto(text, "UNKNOWN STATUS(0x%04x)", status);
}

const char* genCPEventName(uint32_t id, TextBuffer& text)
{
    const char* pName = findName(kGenCPEvents, id);
    return pName != nullptr ? pName : formatInto(text, "UNKNOWN EVENT ID(0x%04x)", id);
}

} // namespace

// Every function formats into a buffer of its own, the functions that fall back on another included.

const char* GenCPCommandName(uint32_t id)
{
    thread_local TextBuffer text;
    const char* pName = findName(kGenCPCommands, id);
    return pName != nullptr ? pName : formatInto(text, "UNKNOWN COMMAND(0x%04x)", id);
}

const char* GenCPStatusName(uint32_t status)
{
    thread_local TextBuffer text;
    return genCPStatusName(status, text);
}

const char* U3VStatusName(int32_t status)
{
    thread_local TextBuffer text;
    const char* pName = findName(kU3VStatuses, static_cast<uint32_t>(status));
    return pName != nullptr ? pName : genCPStatusName(static_cast<uint32_t>(status), text);
}

const char* GenCPEventName(uint32_t id)
{
    thread_local TextBuffer text;
    return genCPEventName(id, text);
}

const char* U3VEventName(uint32_t id)
{
    thread_local TextBuffer text;
    const char* pName = findName(kU3VEvents, id);
    return pName != nullptr ? pName : genCPEventName(id, text);
}

uint32_t ManifestFileType(const uint16_t* entry)
{
    return entry != nullptr ? static_cast<uint32_t>(entry[kManifestFileTypeWord] >> kManifestFileTypeShift)
                            : kUnknownManifestFileType;
}

const char* ManifestFileTypeName(const uint16_t* entry)
{
    switch (ManifestFileType(entry)) {
    case kManifestFileTypeXml:
        return "xml";
    case kManifestFileTypeZip:
        return "zip";
    default:
        return "UNKNOWN FILE TYPE";
    }
}

const char* U3VInterfaceProtocolName(uint32_t protocol)
{
    thread_local TextBuffer text;
    const char* pName = findName(kInterfaceProtocols, protocol);
    return pName != nullptr ? pName : formatInto(text, "UNKNOWN INTERFACE PROTOCOL(0x%02x)", protocol);
}

const char* THandleTypeName(uint32_t type)
{
    thread_local TextBuffer text;
    const char* pName = findName(kHandleTypes, type);
    return pName != nullptr ? pName
                            : formatInto(text, "UNKNOWN GenTLBufferU3V::THandleType(%d)", static_cast<int>(type));
}

} // namespace zv
