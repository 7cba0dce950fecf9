// The GenTL port functions: GCReadPort, GCWritePort, GCReadPortStacked, GCWritePortStacked, GCGetNumPortURLs,
// GCGetPortURL, GCGetPortURLInfo and GCGetPortInfo. A port handle is any module or remote-device port.
#include "praxen/DevicePort.h"
#include "praxen/SystemModule.h"
#include "praxen/TransportLayerBasePort.h"
#include "praxen/gentlFrame.h"
#include "praxen/userBufferHelpers.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "gentlcommon/GenTL.h"
#include "gentlcommon/genTLHelpers.h"
#include "gentlcommon/genTLTexts.h"

#include <cstring>
#include <string>

namespace {

constexpr size_t kSha1HashBytes = 20;
// The first URL_INFO_CMD and PORT_INFO_CMD values that the producer does not know.
constexpr int32_t kURLInfoCmdCount = 11;
constexpr int32_t kPortInfoCmdCount = 13;

// The live port at hPort. Stale or foreign addresses are looked up in the registry of live ports, never
// dereferenced: zv::ETLInvalidHandle "Invalid handle(source pointer: 0x%p, destination pointer: 0x%p)".
TransportLayerBasePort& portFromHandle(void* hPort)
{
    if (TransportLayerBasePort* pPort = TransportLayerBasePort::FindLivePort(hPort))
        return *pPort;
    throw zv::ETLInvalidHandle(zv::sprintf("Invalid handle(source pointer: 0x%p, destination pointer: 0x%p)", hPort,
                                           static_cast<void*>(nullptr)));
}

bool isLegacyMode()
{
    const SystemModule* pSystem = SystemModule::GetInstance();
    return pSystem != nullptr && pSystem->IsLegacyMode();
}

// portFromHandle; then, unless in legacy mode, the remote-device port of a device that is not open is refused.
TransportLayerBasePort& portForInfoQuery(void* hPort)
{
    TransportLayerBasePort& port = portFromHandle(hPort);
    if (isLegacyMode())
        return port;
    if (const auto* pDevicePort = dynamic_cast<const DevicePort*>(&port); pDevicePort && !pDevicePort->IsDeviceOpen())
        throw zv::ETLInvalidHandle(zv::sprintf("Invalid handle(DeviceModule of device '%s' is currently not open)",
                                               pDevicePort->GetPortID().c_str()));
    return port;
}

void checkTransferPointers(const TransportLayerBasePort& port, const void* pBuffer, const size_t* piSize)
{
    if (pBuffer == nullptr || piSize == nullptr)
        throw zv::ETLInvalidParameter(
            zv::sprintf("Invalid input parameter(s)(NULL) passed to port 0x%p(pBuffer: 0x%p, iSize: 0x%p)",
                        static_cast<const void*>(&port), pBuffer, static_cast<const void*>(piSize)));
}

void readPortChecked(TransportLayerBasePort& port, uint64_t address, void* pBuffer, size_t* piSize)
{
    checkTransferPointers(port, pBuffer, piSize);
    port.Read(address, pBuffer, piSize);
}

void writePortChecked(TransportLayerBasePort& port, uint64_t address, const void* pBuffer, size_t* piSize)
{
    checkTransferPointers(port, pBuffer, piSize);
    port.Write(address, pBuffer, piSize);
}

void checkStackPointers(const TransportLayerBasePort& port, const PORT_REGISTER_STACK_ENTRY* pEntries,
                        const size_t* piNumEntries)
{
    if (pEntries == nullptr || piNumEntries == nullptr)
        throw zv::ETLInvalidParameter(
            zv::sprintf("Invalid input parameter(s)(NULL) passed to port 0x%p(pEntries: 0x%p, piNumEntries: 0x%p)",
                        static_cast<const void*>(&port), static_cast<const void*>(pEntries),
                        static_cast<const void*>(piNumEntries)));
}

// The arguments of one transfer.
template <typename Buffer> struct Transfer
{
    TransportLayerBasePort& port;
    uint64_t address;
    Buffer pBuffer;
    size_t* piSize;
};

INFO_DATATYPE urlInfoDataType(URL_INFO_CMD iInfoCmd)
{
    switch (iInfoCmd) {
    case URL_INFO_URL:
    case URL_INFO_FILENAME:
        return INFO_DATATYPE_STRING;
    case URL_INFO_FILE_SHA1_HASH:
        return INFO_DATATYPE_BUFFER;
    case URL_INFO_FILE_REGISTER_ADDRESS:
    case URL_INFO_FILE_SIZE:
        return INFO_DATATYPE_UINT64;
    default:
        return INFO_DATATYPE_INT32;
    }
}

// The answer of one URL_INFO_CMD from record; a quiet failure is returned as its code.
GC_ERROR answerURLInfo(const zv::PortURLInfo& record, bool isRemotePort, URL_INFO_CMD iInfoCmd, void* pBuffer,
                       size_t* piSize)
{
    // A missing version or hash: no data of a camera's record, not implemented for the producer's own.
    const GC_ERROR missing = isRemotePort ? GC_ERR_NO_DATA : GC_ERR_NOT_IMPLEMENTED;
    switch (iInfoCmd) {
    case URL_INFO_URL:
        zv::CopyStringToUserBuffer(record.url, static_cast<char*>(pBuffer), piSize);
        return GC_ERR_SUCCESS;
    case URL_INFO_SCHEMA_VER_MAJOR:
    case URL_INFO_SCHEMA_VER_MINOR:
        if (!record.schemaVersionPresent)
            return missing;
        zv::CopyValueToUserBuffer<int32_t>(static_cast<int32_t>(iInfoCmd == URL_INFO_SCHEMA_VER_MAJOR
                                                                    ? record.schemaVersionMajor
                                                                    : record.schemaVersionMinor),
                                           pBuffer, piSize);
        return GC_ERR_SUCCESS;
    case URL_INFO_FILE_VER_MAJOR:
    case URL_INFO_FILE_VER_MINOR:
    case URL_INFO_FILE_VER_SUBMINOR: {
        if (!record.fileVersionPresent)
            return missing;
        const uint32_t value = iInfoCmd == URL_INFO_FILE_VER_MAJOR   ? record.fileVersionMajor
                               : iInfoCmd == URL_INFO_FILE_VER_MINOR ? record.fileVersionMinor
                                                                     : record.fileVersionSubminor;
        zv::CopyValueToUserBuffer<int32_t>(static_cast<int32_t>(value), pBuffer, piSize);
        return GC_ERR_SUCCESS;
    }
    case URL_INFO_FILE_SHA1_HASH:
        if (record.sha1Hash.size() != kSha1HashBytes)
            return missing;
        if (pBuffer != nullptr) {
            if (*piSize < kSha1HashBytes)
                throw zv::ETLBufferTooSmall(
                    zv::sprintf("Buffer too small. Got %zu bytes while %zu were needed", *piSize, kSha1HashBytes));
            std::memcpy(pBuffer, record.sha1Hash.data(), kSha1HashBytes);
        }
        *piSize = kSha1HashBytes;
        return GC_ERR_SUCCESS;
    case URL_INFO_FILE_REGISTER_ADDRESS:
    case URL_INFO_FILE_SIZE:
        if (record.scheme != 0)
            return GC_ERR_NOT_AVAILABLE;
        zv::CopyValueToUserBuffer<uint64_t>(
            iInfoCmd == URL_INFO_FILE_REGISTER_ADDRESS ? record.registerAddress : record.fileSize, pBuffer, piSize);
        return GC_ERR_SUCCESS;
    case URL_INFO_SCHEME:
        zv::CopyValueToUserBuffer<int32_t>(static_cast<int32_t>(record.scheme), pBuffer, piSize);
        return GC_ERR_SUCCESS;
    case URL_INFO_FILENAME:
        zv::CopyStringToUserBuffer(record.fileName, static_cast<char*>(pBuffer), piSize);
        return GC_ERR_SUCCESS;
    default:
        throw zv::ETLInvalidParameter(
            zv::sprintf("Invalid or unsupported iInfoCmd parameter(%d) in value section", iInfoCmd));
    }
}

INFO_DATATYPE portInfoDataType(PORT_INFO_CMD iInfoCmd)
{
    switch (iInfoCmd) {
    case PORT_INFO_LITTLE_ENDIAN:
    case PORT_INFO_BIG_ENDIAN:
    case PORT_INFO_ACCESS_READ:
    case PORT_INFO_ACCESS_WRITE:
    case PORT_INFO_ACCESS_NA:
    case PORT_INFO_ACCESS_NI:
        return INFO_DATATYPE_BOOL8;
    default:
        return INFO_DATATYPE_STRING;
    }
}

void answerBool(bool value, void* pBuffer, size_t* piSize)
{
    zv::CopyValueToUserBuffer<uint8_t>(value ? 1 : 0, pBuffer, piSize);
}

void answerPortInfo(TransportLayerBasePort& port, PORT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                    size_t* piSize)
{
    char* const pText = static_cast<char*>(pBuffer);
    switch (iInfoCmd) {
    case PORT_INFO_ID:
        zv::CopyStringToUserBuffer(port.GetPortID(), pText, piSize);
        return;
    case PORT_INFO_VENDOR:
        zv::CopyStringToUserBuffer(kProducerVendorName, pText, piSize);
        return;
    case PORT_INFO_MODEL:
        zv::CopyStringToUserBuffer(
            zv::sprintf("%s_%s_%s_Port", kProducerVendorName, port.GetTLType().c_str(), port.GetModuleName().c_str()),
            pText, piSize);
        return;
    case PORT_INFO_TLTYPE:
        zv::CopyStringToUserBuffer(port.GetTLType(), pText, piSize);
        return;
    case PORT_INFO_MODULE:
        zv::CopyStringToUserBuffer(port.GetModuleName(), pText, piSize);
        return;
    case PORT_INFO_LITTLE_ENDIAN:
        answerBool(!port.IsBigEndian(), pBuffer, piSize);
        return;
    case PORT_INFO_BIG_ENDIAN:
        answerBool(port.IsBigEndian(), pBuffer, piSize);
        return;
    case PORT_INFO_ACCESS_READ:
        answerBool(port.HasReadAccess(), pBuffer, piSize);
        return;
    case PORT_INFO_ACCESS_WRITE:
        answerBool(port.HasWriteAccess(), pBuffer, piSize);
        return;
    case PORT_INFO_ACCESS_NA:
        answerBool(!port.IsAccessAvailable(), pBuffer, piSize);
        return;
    case PORT_INFO_ACCESS_NI:
        answerBool(!port.IsAccessImplemented(), pBuffer, piSize);
        return;
    case PORT_INFO_VERSION: {
        // Every port lives inside the System module's tree, so there is one.
        const SystemModule* pSystem = SystemModule::GetInstance();
        if (pSystem == nullptr)
            throw zv::ETLResourceOrDataNotAvailable("The transport layer is not open");
        pSystem->GetInfo(TL_INFO_VERSION, piType, pBuffer, piSize);
        return;
    }
    case PORT_INFO_PORTNAME:
        zv::CopyStringToUserBuffer(port.GetPortName(), pText, piSize);
        return;
    default:
        throw zv::ETLInvalidParameter(zv::sprintf("Unsupported value for iInfoCmd(%d(%s)) in value section", iInfoCmd,
                                                  zv::PortInfoCmdToString(iInfoCmd)));
    }
}

} // namespace

GC_API GCReadPort(PORT_HANDLE hPort, uint64_t iAddress, void* pBuffer, size_t* piSize)
{
    return zv::gentlFrame("portAccess", [&] {
        TransportLayerBasePort& port = portFromHandle(hPort);
        // One reference captured: the transfer fits the function object without an allocation.
        const Transfer<void*> transfer{port, iAddress, pBuffer, piSize};
        zv::runPortTransfer(
            hPort, port,
            [&transfer] { readPortChecked(transfer.port, transfer.address, transfer.pBuffer, transfer.piSize); },
            false);
    });
}

GC_API GCWritePort(PORT_HANDLE hPort, uint64_t iAddress, const void* pBuffer, size_t* piSize)
{
    return zv::gentlFrame("portAccess", [&] {
        TransportLayerBasePort& port = portFromHandle(hPort);
        const Transfer<const void*> transfer{port, iAddress, pBuffer, piSize};
        zv::runPortTransfer(hPort, port, [&transfer] {
            writePortChecked(transfer.port, transfer.address, transfer.pBuffer, transfer.piSize);
        });
    });
}

GC_API GCReadPortStacked(PORT_HANDLE hPort, PORT_REGISTER_STACK_ENTRY* pEntries, size_t* piNumEntries)
{
    return zv::gentlFrame("stackedPortAccess", [&] {
        TransportLayerBasePort& port = portFromHandle(hPort);
        checkStackPointers(port, pEntries, piNumEntries);
        zv::runPortTransfer(
            hPort, port,
            [&] {
                // The count is read again before every entry.
                for (size_t i = 0; i < *piNumEntries; ++i)
                    readPortChecked(port, pEntries[i].Address, pEntries[i].pBuffer, &pEntries[i].Size);
            },
            false);
    });
}

GC_API GCWritePortStacked(PORT_HANDLE hPort, PORT_REGISTER_STACK_ENTRY* pEntries, size_t* piNumEntries)
{
    return zv::gentlFrame("stackedPortAccess", [&] {
        TransportLayerBasePort& port = portFromHandle(hPort);
        checkStackPointers(port, pEntries, piNumEntries);
        zv::runPortTransfer(hPort, port, [&] {
            for (size_t i = 0; i < *piNumEntries; ++i)
                writePortChecked(port, pEntries[i].Address, pEntries[i].pBuffer, &pEntries[i].Size);
        });
    });
}

GC_API GCGetNumPortURLs(PORT_HANDLE hPort, uint32_t* piNumURLs)
{
    return zv::gentlFrame("GCGetNumPortURLs", [&] {
        if (piNumURLs == nullptr)
            throw zv::ETLInvalidParameter("Invalid piNumURLs parameter(NULL)");
        *piNumURLs = portForInfoQuery(hPort).GetNumPortURLs();
    });
}

GC_API GCGetPortURL(PORT_HANDLE hPort, char* sURL, size_t* piSize)
{
    return zv::gentlFrame("GCGetPortURL", [&] {
        TransportLayerBasePort& port = portForInfoQuery(hPort);
        zv::runPortTransfer(
            hPort, port, [&] { port.GetPortURL(sURL, piSize); }, false);
    });
}

GC_API GCGetPortURLInfo(PORT_HANDLE hPort, uint32_t iURLIndex, URL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                        void* pBuffer, size_t* piSize)
{
    return zv::gentlFrame("GCGetPortURLInfo", [&]() -> GC_ERROR {
        zv::CheckInfoQueryPointers(piType, piSize);
        TransportLayerBasePort& port = portFromHandle(hPort);
        const uint32_t count = port.GetNumPortURLs();
        if (iURLIndex >= count)
            throw zv::ETLInvalidIndex(
                zv::sprintf("The max. URL index for this port is %u while the URL for index %d has been requested",
                            count, static_cast<int>(iURLIndex)));
        if (iInfoCmd < 0 || iInfoCmd >= kURLInfoCmdCount)
            throw zv::ETLInvalidParameter(
                zv::sprintf("Invalid or unsupported iInfoCmd parameter(%d) in data type section", iInfoCmd));
        *piType = urlInfoDataType(iInfoCmd);
        // A copy: a remote port's record may be replaced by the next query.
        const zv::PortURLInfo record = port.GetPortURLInfo(iURLIndex);
        return answerURLInfo(record, dynamic_cast<const DevicePort*>(&port) != nullptr, iInfoCmd, pBuffer, piSize);
    });
}

GC_API GCGetPortInfo(PORT_HANDLE hPort, PORT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    return zv::gentlFrame("GCGetPortInfo", [&] {
        TransportLayerBasePort& port = portForInfoQuery(hPort);
        zv::CheckInfoQueryPointers(piType, piSize);
        if (iInfoCmd < 0 || iInfoCmd >= kPortInfoCmdCount)
            throw zv::ETLInvalidParameter(zv::sprintf("Unsupported value for iInfoCmd(%d(%s)) in type section",
                                                      iInfoCmd, zv::PortInfoCmdToString(iInfoCmd)));
        *piType = portInfoDataType(iInfoCmd);
        answerPortInfo(port, iInfoCmd, piType, pBuffer, piSize);
    });
}
