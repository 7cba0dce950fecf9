// GenTL module information as text or number, and the URL lists of a port's description files.
#include "gentlconsumer/genTLInfoQueries.h"

#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "gentlcommon/genTLTexts.h"
#include "gentlconsumer/GenTLProducerAdapter.h"
#include "gentlconsumer/producerData.h"

#include <memory>

namespace zv {

namespace {

constexpr const char* kSizeZeroText =
    "Even though no error has been reported the size for the parameter to query has been returned as 0.";

// The defaults, all false, serve the system, interface, device and port queries; only
// GetPortURLStringInfo sets the options.
struct TextQueryOptions
{
    // GC_ERR_NO_DATA and GC_ERR_NOT_IMPLEMENTED mean "not available": no message.
    bool isSilentWhenNotAvailable = false;
    // The size-0 message of the null-buffer call carries ": : " (the URL information's message).
    bool hasDoubledColonOnSizeZero = false;
    // The text is every byte of the returned size, not only those up to the first zero byte.
    bool isWholeBuffer = false;
};

bool isNotAvailable(GC_ERROR result)
{
    return result == GC_ERR_NO_DATA || result == GC_ERR_NOT_IMPLEMENTED;
}

// The buffer argument as the messages show it: "0" for the size query, else the address.
std::string bufferText(const void* pBuffer)
{
    return pBuffer == nullptr ? std::string("0") : zv::sprintf("%p", pBuffer);
}

// The two-call text query. call(piType, pBuffer, piSize) is the producer call; callText(pBuffer, piSize, type) the
// call as the messages show it, from the call name to the closing parenthesis.
template <typename TCall, typename TCallText>
std::string queryText(const ILogMsgWriter* pLog, const char* function, int line, TCall call, TCallText callText,
                      const TextQueryOptions& options)
{
    // callText runs only when there is a logger, so nothing is formatted without one. pSize is
    // printed as an address, not as the size it points to.
    const auto logFailure = [&](const void* pBuffer, size_t* pSize, INFO_DATATYPE type, const std::string& error) {
        if (pLog != nullptr)
            pLog->writeError("%s(%d): ERROR during call to %s: %s.\n", function, line,
                             callText(pBuffer, pSize, type).c_str(), error.c_str());
    };
    // Used when a call reports success but a size of 0. The text brings its own full stop, so the
    // format adds only the line end.
    const auto logSizeZero = [&](const void* pBuffer, size_t* pSize, INFO_DATATYPE type) {
        if (pLog != nullptr)
            pLog->writeError("%s(%d): ERROR during call to %s: %s%s\n", function, line,
                             callText(pBuffer, pSize, type).c_str(),
                             pBuffer == nullptr && options.hasDoubledColonOnSizeZero ? ": " : "", kSizeZeroText);
    };

    // Preset because the messages print the type: a producer that fails without writing it still
    // leaves a readable value.
    INFO_DATATYPE type = INFO_DATATYPE_STRING;
    size_t size = 0;
    // First call: the null buffer asks how many bytes the text needs.
    GC_ERROR result = call(&type, nullptr, &size);
    if (result != GC_ERR_SUCCESS) {
        // Only the two "not available" codes can be silenced; other errors are logged whatever the
        // options say.
        if (!(options.isSilentWhenNotAvailable && isNotAvailable(result)))
            logFailure(nullptr, &size, type, GCErrorToString(result));
        return {};
    }
    // Counts as a failure although the producer reported success, and is logged even for silent
    // queries. The caller gets the same empty string as after an error.
    if (size == 0) {
        logSizeZero(nullptr, &size, type);
        return {};
    }
    // Checked before the allocation, so a wrong size from the producer can't ask for an arbitrary
    // amount of memory.
    if (size > kMaxProducerDataBytes) {
        logFailure(nullptr, &size, type, ProducerSizeRefusalText(size));
        return {};
    }
    // The second call gets &size and may change it; bufferSize stays the length that was really
    // allocated.
    const size_t bufferSize = size;
    // make_unique fills the array with zeros, so if the producer writes less than it announced,
    // the text ends after the bytes it wrote.
    const auto pBuffer = std::make_unique<char[]>(bufferSize);
    // Set again because the first call may have changed it.
    type = INFO_DATATYPE_STRING;
    result = call(&type, pBuffer.get(), &size);
    if (result != GC_ERR_SUCCESS) {
        if (!(options.isSilentWhenNotAvailable && isNotAvailable(result)))
            logFailure(pBuffer.get(), &size, type, GCErrorToString(result));
        return {};
    }
    if (size == 0) {
        logSizeZero(pBuffer.get(), &size, type);
        return {};
    }
    // A second answer announcing more than the first never reads past the buffer.
    if (options.isWholeBuffer)
        return std::string(pBuffer.get(), size < bufferSize ? size : bufferSize);
    // Searches the whole buffer, not just the size of the second answer. The four bytes "abc" plus
    // zero give "abc"; without any zero byte the text is the full buffer.
    return TextUpToFirstZero(pBuffer.get(), bufferSize);
}

// The call text of the handle forms: "<name>( <handle>, <command>, <type>, <buffer>, <size address> )".
template <typename THandle> auto handleCallText(const char* callName, THandle handle, const char* commandText)
{
    // Captures by copy, because the lambda is returned and outlives the parameters. Only the
    // pointer commandText is copied, so the text behind it has to last until the query ends.
    return [=](const void* pBuffer, size_t* pSize, INFO_DATATYPE type) {
        return zv::sprintf("%s( %p, %s, %s, %s, %p )", callName, handle, commandText, InfoDatatypeToString(type),
                           bufferText(pBuffer).c_str(), static_cast<void*>(pSize));
    };
}

} // namespace

// GCGetInfo takes no handle, so this query doesn't use the adapter's TLHandle_.
std::string GetSystemStringInfo(const ILogMsgWriter* pLog, const GenTLProducerAdapter* pProducer, TL_INFO_CMD iInfoCmd)
{
    // __func__ and __LINE__ are taken here so that messages name this function and not the shared
    // helper. The lambdas may capture by reference because queryText uses them only before it
    // returns.
    return queryText(
        pLog, __func__, __LINE__,
        [&](INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) {
            return pProducer->pGCGetInfo_(iInfoCmd, piType, pBuffer, piSize);
        },
        [&](const void* pBuffer, size_t* pSize, INFO_DATATYPE type) {
            return zv::sprintf("GCGetInfo( %s, %s, %s, %p )", TLInfoCmdToString(iInfoCmd), InfoDatatypeToString(type),
                               bufferText(pBuffer).c_str(), static_cast<void*>(pSize));
        },
        TextQueryOptions{});
}

std::string GetInterfaceStringInfo(const ILogMsgWriter* pLog, const GenTLProducerAdapter* pProducer,
                                   IF_HANDLE hInterface, INTERFACE_INFO_CMD iInfoCmd)
{
    return queryText(
        pLog, __func__, __LINE__,
        [&](INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) {
            return pProducer->pIFGetInfo_(hInterface, iInfoCmd, piType, pBuffer, piSize);
        },
        handleCallText("IFGetInfo", hInterface, InterfaceInfoCmdToString(iInfoCmd)), TextQueryOptions{});
}

// Needs the handle of an opened device; the overload below asks the interface by device ID and
// needs no device handle.
std::string GetDeviceStringInfo(const ILogMsgWriter* pLog, const GenTLProducerAdapter* pProducer, DEV_HANDLE hDevice,
                                DEVICE_INFO_CMD iInfoCmd)
{
    return queryText(
        pLog, __func__, __LINE__,
        [&](INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) {
            return pProducer->pDevGetInfo_(hDevice, iInfoCmd, piType, pBuffer, piSize);
        },
        handleCallText("DevGetInfo", hDevice, DeviceInfoCmdToString(iInfoCmd)), TextQueryOptions{});
}

std::string GetDeviceStringInfo(const ILogMsgWriter* pLog, const GenTLProducerAdapter* pProducer, IF_HANDLE hInterface,
                                const std::string& deviceID, DEVICE_INFO_CMD iInfoCmd)
{
    return queryText(
        pLog, __func__, __LINE__,
        [&](INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) {
            return pProducer->pIFGetDeviceInfo_(hInterface, deviceID.c_str(), iInfoCmd, piType, pBuffer, piSize);
        },
        [&](const void* pBuffer, size_t* pSize, INFO_DATATYPE type) {
            return zv::sprintf("IFGetDeviceInfo( %p, %s, %s, %s, %s, %p )", hInterface, deviceID.c_str(),
                               DeviceInfoCmdToString(iInfoCmd), InfoDatatypeToString(type), bufferText(pBuffer).c_str(),
                               static_cast<void*>(pSize));
        },
        TextQueryOptions{});
}

std::string GetPortStringInfo(const ILogMsgWriter* pLog, const GenTLProducerAdapter* pProducer, PORT_HANDLE hPort,
                              PORT_INFO_CMD iInfoCmd)
{
    return queryText(
        pLog, __func__, __LINE__,
        [&](INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) {
            return pProducer->pGCGetPortInfo_(hPort, iInfoCmd, piType, pBuffer, piSize);
        },
        handleCallText("GCGetPortInfo", hPort, PortInfoCmdToString(iInfoCmd)), TextQueryOptions{});
}

// An empty result can mean an absent entry point, information the producer doesn't have, or a
// logged error; the caller can't tell which.
std::string GetPortURLStringInfo(const ILogMsgWriter* pLog, const GenTLProducerAdapter* pProducer, PORT_HANDLE hPort,
                                 URL_INFO_CMD iInfoCmd, uint32_t urlIndex, bool wholeBuffer)
{
    if (pProducer->pGCGetPortURLInfo_ == nullptr)
        return {};
    TextQueryOptions options;
    options.isSilentWhenNotAvailable = true;
    options.hasDoubledColonOnSizeZero = true;
    // Needed for values that may contain zero bytes: an answer of the four bytes 61 00 62 00 comes
    // back whole when set, and as the single character "a" when not.
    options.isWholeBuffer = wholeBuffer;
    return queryText(
        pLog, __func__, __LINE__,
        [&](INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) {
            return pProducer->pGCGetPortURLInfo_(hPort, urlIndex, iInfoCmd, piType, pBuffer, piSize);
        },
        [&](const void* pBuffer, size_t* pSize, INFO_DATATYPE type) {
            return zv::sprintf("GCGetPortURLInfo( %p, %d, %s, %s, %s, %p )", hPort, static_cast<int>(urlIndex),
                               URLInfoCmdToString(iInfoCmd), InfoDatatypeToString(type), bufferText(pBuffer).c_str(),
                               static_cast<void*>(pSize));
        },
        options);
}

// Reports every failure as -1, so callers test for a negative value. One call is enough because
// the value has a fixed size.
int32_t GetPortURLIntInfo(const ILogMsgWriter* pLog, const GenTLProducerAdapter* pProducer, PORT_HANDLE hPort,
                          uint32_t urlIndex, URL_INFO_CMD iInfoCmd)
{
    if (pProducer->pGCGetPortURLInfo_ == nullptr)
        return -1;
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    int32_t value = 0;
    // Tells the producer how many bytes it may write: the 4 of an int32_t.
    size_t size = sizeof(value);
    const GC_ERROR result = pProducer->pGCGetPortURLInfo_(hPort, urlIndex, iInfoCmd, &type, &value, &size);
    if (result == GC_ERR_SUCCESS)
        return value;
    if (!isNotAvailable(result) && pLog != nullptr)
        pLog->writeError("%s(%d): ERROR during call to GCGetPortURLInfo( %p, %d, %s, %s, %p, %p ): %s.\n", __func__,
                         __LINE__, hPort, static_cast<int>(urlIndex), URLInfoCmdToString(iInfoCmd),
                         InfoDatatypeToString(type), static_cast<void*>(&value), static_cast<void*>(&size),
                         GCErrorToString(result));
    return -1;
}

namespace {

// The GenTL 1.1 URL list, or empty when it is unavailable, empty or holds an empty URL.
std::string readURLList(const ILogMsgWriter* pLog, const GenTLProducerAdapter* pProducer, PORT_HANDLE hPort)
{
    // GCGetNumPortURLs is an optional entry point and isn't tested for null here; GetPortURL calls
    // this function only after SupportsGenTLVersion(1, 1) has said yes.
    uint32_t count = 0;
    const GC_ERROR result = pProducer->pGCGetNumPortURLs_(hPort, &count);
    if (result != GC_ERR_SUCCESS) {
        // Names GetPortURL and not this helper, so the log shows the function the caller used.
        if (pLog != nullptr)
            pLog->writeError("%s(%d): ERROR while calling GCGetNumPortURLs( hPort, ref numURLs ): %s.\n", "GetPortURL",
                             __LINE__, GCErrorToString(result));
        return {};
    }
    std::string list;
    for (uint32_t index = 0; index < count; ++index) {
        std::string url = GetPortURLStringInfo(pLog, pProducer, hPort, URL_INFO_URL, index, false);
        // One unreadable URL drops the whole list, including those already read. The empty result
        // sends GetPortURL to the older GCGetPortURL call instead of handing out a partial list.
        if (url.empty())
            return {};
        const int32_t schemaMajor = GetPortURLIntInfo(pLog, pProducer, hPort, index, URL_INFO_SCHEMA_VER_MAJOR);
        // Without a schema version from the producer the URL is marked as 1.0.0.
        if (schemaMajor < 0) {
            url += "?SchemaVersion=1.0.0";
        } else {
            const int32_t schemaMinor = GetPortURLIntInfo(pLog, pProducer, hPort, index, URL_INFO_SCHEMA_VER_MINOR);
            url += zv::sprintf("?SchemaVersion=%d.%d.0", schemaMajor, schemaMinor);
        }
        const int32_t fileMajor = GetPortURLIntInfo(pLog, pProducer, hPort, index, URL_INFO_FILE_VER_MAJOR);
        // The file version has no default and is left out when the major number is missing. Schema
        // 1.1 and file 2.0.3 append "?SchemaVersion=1.1.0?FileVersion=2.0.3".
        if (fileMajor >= 0) {
            const int32_t fileMinor = GetPortURLIntInfo(pLog, pProducer, hPort, index, URL_INFO_FILE_VER_MINOR);
            const int32_t fileSubminor = GetPortURLIntInfo(pLog, pProducer, hPort, index, URL_INFO_FILE_VER_SUBMINOR);
            url += zv::sprintf("?FileVersion=%d.%d.%d", fileMajor, fileMinor, fileSubminor);
        }
        list += url;
        list += '\0';
    }
    // Every URL ends with a zero byte and the list with one more, so A and B become "A\0B\0\0". An
    // empty list gets none, because GetPortURL recognizes it by url.empty().
    if (!list.empty())
        list += '\0';
    return list;
}

} // namespace

// Tries the URL list first and falls back to the single GCGetPortURL query. url is cleared at the
// start, so after an error it is empty and never holds an old value.
GC_ERROR GetPortURL(const ILogMsgWriter* pLog, const GenTLProducerAdapter* pProducer, PORT_HANDLE hPort,
                    std::string& url)
{
    url.clear();
    if (pProducer->SupportsGenTLVersion(1, 1)) {
        url = readURLList(pLog, pProducer, hPort);
        // An empty list isn't an error for the caller: the older query below still gets its
        // chance.
        if (!url.empty())
            return GC_ERR_SUCCESS;
    }
    size_t size = 0;
    GC_ERROR result = pProducer->pGCGetPortURL_(hPort, nullptr, &size);
    if (result != GC_ERR_SUCCESS) {
        if (pLog != nullptr)
            pLog->writeError("%s(%d): ERROR while calling GCGetPortURL( hPort, 0, ref stringSize ): %s.\n", __func__,
                             __LINE__, GCErrorToString(result));
        return result;
    }
    // Logged, yet returned as success with an empty url, so callers have to check the text as well
    // as the code.
    if (size == 0) {
        if (pLog != nullptr)
            pLog->writeError("%s(%d): ERROR while calling GCGetPortURL( hPort, 0, ref stringSize ): Call succeeded, "
                             "but returned string size is 0.\n",
                             __func__, __LINE__);
        return GC_ERR_SUCCESS;
    }
    // Same limit as in queryText, but here the caller also gets an error code for it.
    if (size > kMaxProducerDataBytes) {
        if (pLog != nullptr)
            pLog->writeError("%s(%d): ERROR while calling GCGetPortURL( hPort, 0, ref stringSize ): %s.\n", __func__,
                             __LINE__, ProducerSizeRefusalText(size).c_str());
        return GC_ERR_RESOURCE_EXHAUSTED;
    }
    const size_t bufferSize = size;
    const auto pStringBuffer = std::make_unique<char[]>(bufferSize);
    result = pProducer->pGCGetPortURL_(hPort, pStringBuffer.get(), &size);
    if (result != GC_ERR_SUCCESS) {
        if (pLog != nullptr)
            pLog->writeError("%s(%d): ERROR while calling GCGetPortURL( hPort, pStringBuffer.get(), ref stringSize ): "
                             "%s.\n",
                             __func__, __LINE__, GCErrorToString(result));
        return result;
    }
    // Keeps zero bytes, which would get lost with a cut at the first one. The smaller size wins:
    // 12 bytes announced and 8 delivered give 8, while 12 and then 20 give 12, the end of the
    // buffer.
    url.assign(pStringBuffer.get(), size < bufferSize ? size : bufferSize);
    return GC_ERR_SUCCESS;
}

} // namespace zv
