#pragma once

#include "base/Exceptions.h"
#include "gentlcommon/GenTL.h"
#include "gentlcommon/GenTLExtensions.h"
#include "gentlconsumer/producerData.h"
#include "osAbstraction/CLibrary.h"

#include <cstdint>
#include <string>

class ILogMsgWriter;

// The GenTL functions a producer must export, in the binding's fixed order.
#define ZV_GENTL_REQUIRED_ENTRY_POINTS(X)                                                                              \
    X(GCGetInfo)                                                                                                       \
    X(GCGetLastError)                                                                                                  \
    X(GCInitLib)                                                                                                       \
    X(GCCloseLib)                                                                                                      \
    X(GCReadPort)                                                                                                      \
    X(GCWritePort)                                                                                                     \
    X(GCGetPortURL)                                                                                                    \
    X(GCGetPortInfo)                                                                                                   \
    X(GCRegisterEvent)                                                                                                 \
    X(GCUnregisterEvent)                                                                                               \
    X(EventGetData)                                                                                                    \
    X(EventGetDataInfo)                                                                                                \
    X(EventGetInfo)                                                                                                    \
    X(EventFlush)                                                                                                      \
    X(EventKill)                                                                                                       \
    X(TLOpen)                                                                                                          \
    X(TLClose)                                                                                                         \
    X(TLGetInfo)                                                                                                       \
    X(TLGetNumInterfaces)                                                                                              \
    X(TLGetInterfaceID)                                                                                                \
    X(TLGetInterfaceInfo)                                                                                              \
    X(TLOpenInterface)                                                                                                 \
    X(TLUpdateInterfaceList)                                                                                           \
    X(IFClose)                                                                                                         \
    X(IFGetInfo)                                                                                                       \
    X(IFGetNumDevices)                                                                                                 \
    X(IFGetDeviceID)                                                                                                   \
    X(IFUpdateDeviceList)                                                                                              \
    X(IFGetDeviceInfo)                                                                                                 \
    X(IFOpenDevice)                                                                                                    \
    X(DevGetPort)                                                                                                      \
    X(DevGetNumDataStreams)                                                                                            \
    X(DevGetDataStreamID)                                                                                              \
    X(DevOpenDataStream)                                                                                               \
    X(DevGetInfo)                                                                                                      \
    X(DevClose)                                                                                                        \
    X(DSAnnounceBuffer)                                                                                                \
    X(DSAllocAndAnnounceBuffer)                                                                                        \
    X(DSFlushQueue)                                                                                                    \
    X(DSStartAcquisition)                                                                                              \
    X(DSStopAcquisition)                                                                                               \
    X(DSGetInfo)                                                                                                       \
    X(DSGetBufferID)                                                                                                   \
    X(DSClose)                                                                                                         \
    X(DSRevokeBuffer)                                                                                                  \
    X(DSQueueBuffer)                                                                                                   \
    X(DSGetBufferInfo)

// The functions of later GenTL versions and the extensions of the system's own producer, in the binding's order.
#define ZV_GENTL_OPTIONAL_ENTRY_POINTS(X)                                                                              \
    X(GCGetNumPortURLs)                                                                                                \
    X(GCGetPortURLInfo)                                                                                                \
    X(GCReadPortStacked)                                                                                               \
    X(GCWritePortStacked)                                                                                              \
    X(DSGetBufferChunkData)                                                                                            \
    X(IFGetParentTL)                                                                                                   \
    X(DevGetParentIF)                                                                                                  \
    X(DSGetParentDev)                                                                                                  \
    X(DSGetNumBufferParts)                                                                                             \
    X(DSGetBufferPartInfo)                                                                                             \
    X(DSAnnounceCompositeBuffer)                                                                                       \
    X(DSGetBufferInfoStacked)                                                                                          \
    X(DSGetBufferPartInfoStacked)                                                                                      \
    X(DSGetNumFlows)                                                                                                   \
    X(DSGetFlowInfo)                                                                                                   \
    X(DSGetNumBufferSegments)                                                                                          \
    X(DSGetBufferSegmentInfo)                                                                                          \
    X(TLIZV_GCSetParam)                                                                                                \
    X(TLIZV_IFSetDeviceInfo)                                                                                           \
    X(TLIZV_DevSetParam)                                                                                               \
    X(TLIZV_DSQueueBufferEx)                                                                                           \
    X(TLIZV_DSSetStreamParam)

namespace zv {

// One loaded producer library and its entry points, each named after its GenTL function ("pGCInitLib_"); an
// optional function the library does not export stays null. The entry points are read directly by every caller;
// they are set once, in the constructor.
class GenTLProducerAdapterBase
{
public:
    virtual ~GenTLProducerAdapterBase() = default;
    GenTLProducerAdapterBase(const GenTLProducerAdapterBase&) = delete;
    GenTLProducerAdapterBase& operator=(const GenTLProducerAdapterBase&) = delete;

    // The path as given to the constructor.
    const char* GetLibraryPath() const { return m_library.getPath(); }
    // Borrowed; may be null (then nothing is logged).
    const ILogMsgWriter* GetLogWriter() const { return m_pLogger; }
    // The library's own version (its GetVersion text), or the loader's default version without one.
    VersionInfo GetLibraryVersion() { return m_library.getVersion(); }

#define ZV_GENTL_DECLARE_ENTRY_POINT(name) P##name p##name##_ = nullptr;
    ZV_GENTL_REQUIRED_ENTRY_POINTS(ZV_GENTL_DECLARE_ENTRY_POINT)
    ZV_GENTL_OPTIONAL_ENTRY_POINTS(ZV_GENTL_DECLARE_ENTRY_POINT)
#undef ZV_GENTL_DECLARE_ENTRY_POINT

protected:
    // Loads libraryPath unchanged and binds it. ELibraryNotFound when it does not load ("A library name cannot be
    // empty" for an empty path), EExportedSymbolNotFound naming the first missing required function and the path;
    // the library is unloaded again then and no GenTL function has been called.
    GenTLProducerAdapterBase(const ILogMsgWriter* pLogger, const std::string& libraryPath);

    const ILogMsgWriter* m_pLogger;
    CLibrary m_library;
};

// A producer bound, initialised (GCInitLib) and with its transport layer open (TLOpen) as far as the producer
// allowed; closed and unloaded when destroyed. The adapter holds no lock: its entry points and wrappers may be
// called from any thread at once (GenTL producers are thread-safe). It must outlive every object that uses it.
class GenTLProducerAdapter : public GenTLProducerAdapterBase
{
public:
    // Throws only what GenTLProducerAdapterBase throws; a failing GCInitLib or TLOpen is logged and leaves
    // m_boOpen false.
    GenTLProducerAdapter(const ILogMsgWriter* pLogger, const std::string& libraryPath);
    ~GenTLProducerAdapter() override;

    // Whether the producer implements at least GenTL major.minor.
    bool SupportsGenTLVersion(uint16_t major, uint16_t minor) const;
    // Why the adapter is not open: "<GCInitLib or TLOpen> failed with <error>(Last error from producer: '<text>')";
    // empty while open.
    const std::string& GetOpenFailureText() const { return m_openFailure; }

    // The producer's last error (GCGetLastError): the code it reports, or the code of a failing GCGetLastError
    // call. With pText not null the text becomes the producer's text up to its first zero byte and never beyond
    // the size it announced; pText stays untouched when a call fails or the announced size exceeds
    // kMaxProducerDataBytes (then the result is GC_ERR_RESOURCE_EXHAUSTED).
    GC_ERROR GetLastErrorText(std::string* pText) const;

    // Writes the failed-call message "<operation>: ERROR while calling <member><arguments>: <error>(Last error from
    // producer '<path>': <text>)." at error level.
    void LogCallFailure(const char* operation, const char* member, const char* arguments, GC_ERROR result) const;
    // The same message to logWriter (a device's writer) instead of the producer's.
    void LogCallFailure(const ILogMsgWriter& logWriter, const char* operation, const char* member,
                        const char* arguments, GC_ERROR result) const;

    // The transport-layer calls with TLHandle_ first; a failure is logged and returned unchanged.
    GC_ERROR GetInfo(TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) const;
    GC_ERROR GetNumInterfaces(uint32_t* piNumIfaces) const;
    GC_ERROR GetInterfaceID(uint32_t iIndex, char* sID, size_t* piSize) const;
    GC_ERROR GetInterfaceInfo(const char* sIfaceID, INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                              size_t* piSize) const;
    GC_ERROR OpenInterface(const char* sIfaceID, IF_HANDLE* phIface) const;
    GC_ERROR UpdateInterfaceList(bool8_t* pbChanged, uint64_t iTimeout) const;

    // DSGetBufferChunkData exists (and so do the four GenTL 1.1 functions).
    bool m_boChunkDataSupported = false;
    // GCInitLib and TLOpen both succeeded.
    bool m_boOpen = false;
    // 0: the system's own producer; 1: a producer the enumerator singles out (set by it after construction, before
    // any device of the producer is used); 2: any other producer.
    uint32_t m_producerKind = kProducerKindOther;
    uint16_t m_genTLVersionMajor = 1;
    // 0, 1, 3, 4, 5 or 6, from the optional functions the producer exports.
    uint16_t m_genTLVersionMinor = 0;
    // The open transport layer; null while not open.
    TL_HANDLE TLHandle_ = nullptr;

    static constexpr uint32_t kProducerKindOwn = 0;
    static constexpr uint32_t kProducerKindSingledOut = 1;
    static constexpr uint32_t kProducerKindOther = 2;

private:
    // m_boOpen false, and the failure of function with result as m_openFailure.
    void NoteOpenFailure(const char* function, GC_ERROR result);

    std::string m_openFailure;
};

// The driver error code of a GenTL error code (-1001 .. -1023); any other value, 0 included, unchanged.
int GCErrorToDriverErrorCode(int gcError);

// The symbol of library as TFunction; EExportedSymbolNotFound "The symbol <name> couldn't be found in <library>"
// when it is missing, naming libraryNameForMessages or, when that is empty, the library's path.
template <typename TFunction>
TFunction resolveRequiredSymbol(const CLibrary& library, const char* symbolName,
                                const std::string& libraryNameForMessages)
{
    void* pSymbol = library.resolve(symbolName);
    if (pSymbol == nullptr)
        throw EExportedSymbolNotFound(symbolName,
                                      libraryNameForMessages.empty() ? library.getPath() : libraryNameForMessages);
    return reinterpret_cast<TFunction>(pSymbol);
}

} // namespace zv
