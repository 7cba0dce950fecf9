#pragma once

#include "gentlcommon/GenTL.h"

#include <cstdint>
#include <string>

class ILogMsgWriter;

// Reading GenTL module information as text or number, and the URL list of a port's GenICam description files.
// pLog (may be null) receives the error messages; pProducer's entry points are called. Nothing throws: a failure
// is logged and gives an empty text, -1 or the GenTL error code. A text is the producer's data up to its first
// zero byte and never more than the size the producer announced first; an announced size above
// kMaxProducerDataBytes counts as a failed call. Callable from any thread.
namespace zv {

class GenTLProducerAdapter;

std::string GetSystemStringInfo(const ILogMsgWriter* pLog, const GenTLProducerAdapter* pProducer, TL_INFO_CMD iInfoCmd);
std::string GetInterfaceStringInfo(const ILogMsgWriter* pLog, const GenTLProducerAdapter* pProducer,
                                   IF_HANDLE hInterface, INTERFACE_INFO_CMD iInfoCmd);
// DevGetInfo on an open device.
std::string GetDeviceStringInfo(const ILogMsgWriter* pLog, const GenTLProducerAdapter* pProducer, DEV_HANDLE hDevice,
                                DEVICE_INFO_CMD iInfoCmd);
// IFGetDeviceInfo on a device of an open interface.
std::string GetDeviceStringInfo(const ILogMsgWriter* pLog, const GenTLProducerAdapter* pProducer, IF_HANDLE hInterface,
                                const std::string& deviceID, DEVICE_INFO_CMD iInfoCmd);
std::string GetPortStringInfo(const ILogMsgWriter* pLog, const GenTLProducerAdapter* pProducer, PORT_HANDLE hPort,
                              PORT_INFO_CMD iInfoCmd);
// With wholeBuffer every byte of the returned size, zero bytes included. GC_ERR_NO_DATA and
// GC_ERR_NOT_IMPLEMENTED give an empty text without a message.
std::string GetPortURLStringInfo(const ILogMsgWriter* pLog, const GenTLProducerAdapter* pProducer, PORT_HANDLE hPort,
                                 URL_INFO_CMD iInfoCmd, uint32_t urlIndex, bool wholeBuffer);
// A 32-bit URL information (schema and file version parts); -1 on any failure, without a message for
// GC_ERR_NO_DATA and GC_ERR_NOT_IMPLEMENTED.
int32_t GetPortURLIntInfo(const ILogMsgWriter* pLog, const GenTLProducerAdapter* pProducer, PORT_HANDLE hPort,
                          uint32_t urlIndex, URL_INFO_CMD iInfoCmd);

// The port's URL list: every URL with "?SchemaVersion=<major>.<minor>.0" (1.0.0 when unknown) and, when known,
// "?FileVersion=<major>.<minor>.<subminor>", each followed by a zero byte, and one more zero byte at the end. From
// GenTL 1.1 producers the URL list; the producer's single legacy URL (GCGetPortURL, all its bytes) instead for
// GenTL 1.0 producers or when the list is unavailable, empty or holds an empty URL. The result is the legacy call's
// code, 0 after a list.
GC_ERROR GetPortURL(const ILogMsgWriter* pLog, const GenTLProducerAdapter* pProducer, PORT_HANDLE hPort,
                    std::string& url);

} // namespace zv
