// The binding of a GenTL producer file: its entry points, version and kind, and the logged call wrappers.
#include "gentlconsumer/GenTLProducerAdapter.h"

#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "gentlcommon/genTLTexts.h"

#include <memory>
#include <utility>

namespace zv {

namespace {

// Turns one list entry into "+1". With the leading 0 in the asserts a list of three entries
// becomes 0 +1 +1 +1, which is 3, a constant the compiler can check.
#define ZV_GENTL_COUNT_ENTRY_POINT(name) +1
// Adding an entry to a list or dropping one stops the build here until the number is changed along
// with it.
static_assert(0 ZV_GENTL_REQUIRED_ENTRY_POINTS(ZV_GENTL_COUNT_ENTRY_POINT) == 47, "47 required entry points");
static_assert(0 ZV_GENTL_OPTIONAL_ENTRY_POINTS(ZV_GENTL_COUNT_ENTRY_POINT) == 22, "22 optional entry points");
#undef ZV_GENTL_COUNT_ENTRY_POINT

constexpr const char* kAdapterName = "GenTLProducerAdapter";
constexpr const char* kDestructorName = "~GenTLProducerAdapter";

// GCErrorToDriverErrorCode scans this table from the top and takes the first match, so a second
// row for the same GenTL code would have no effect. Several GenTL codes share one driver code
// (invalid handle, ID and parameter all give -2108), so the mapping can't be turned back.
constexpr std::pair<int, int> kDriverErrorCodes[] = {
    {GC_ERR_ERROR, -2124},           // DEV_INTERNAL_ERROR
    {GC_ERR_NOT_INITIALIZED, -2104}, // DMR_NOT_INITIALIZED
    {GC_ERR_NOT_IMPLEMENTED, -2126}, // DMR_FUNCTION_NOT_IMPLEMENTED
    {GC_ERR_RESOURCE_IN_USE, -2102}, // DMR_DRV_ALREADY_IN_USE
    {GC_ERR_ACCESS_DENIED, -2140},   // DEV_ACCESS_DENIED
    {GC_ERR_INVALID_HANDLE, -2108},  // DMR_INVALID_PARAMETER
    {GC_ERR_INVALID_ID, -2108},
    {GC_ERR_NO_DATA, -2124},
    {GC_ERR_INVALID_PARAMETER, -2108},
    {GC_ERR_IO, -2136},                 // DMR_EXECUTION_FAILED
    {GC_ERR_TIMEOUT, -2134},            // DMR_TIMEOUT
    {GC_ERR_ABORT, -2135},              // DMR_WAIT_ABANDONED
    {GC_ERR_INVALID_BUFFER, -2138},     // DEV_REQUEST_BUFFER_INVALID
    {GC_ERR_NOT_AVAILABLE, -2127},      // DMR_FEATURE_NOT_AVAILABLE
    {GC_ERR_INVALID_ADDRESS, -2112},    // DEV_INPUT_PARAM_INVALID
    {GC_ERR_BUFFER_TOO_SMALL, -2123},   // DMR_INPUT_BUFFER_TOO_SMALL
    {GC_ERR_INVALID_INDEX, -2014},      // the property tree's value index out of bounds
    {GC_ERR_PARSING_CHUNK_DATA, -2138}, // DEV_REQUEST_BUFFER_INVALID
    {GC_ERR_INVALID_VALUE, -2112},
    {GC_ERR_RESOURCE_EXHAUSTED, -2147}, // DMR_OUT_OF_MEMORY
    {GC_ERR_OUT_OF_MEMORY, -2147},
    {GC_ERR_BUSY, -2146}, // DMR_BUSY
    {GC_ERR_AMBIGUOUS, -2124},
};

} // namespace

// Throws when the library can't be loaded, so a constructed object has its library in place.
// Optional entry points may still be null afterwards and need a null test before each call.
GenTLProducerAdapterBase::GenTLProducerAdapterBase(const ILogMsgWriter* pLogger, const std::string& libraryPath)
    : m_pLogger(pLogger), m_library(libraryPath.c_str(), false)
{
    // Tested before the first symbol is resolved, so a file that can't be loaded is reported with
    // the loader's own error text and not as a missing function.
    if (!m_library.isLoaded())
        throw ELibraryNotFound(libraryPath, m_library.getLoadError());
#define ZV_GENTL_RESOLVE_REQUIRED(name) p##name##_ = resolveRequiredSymbol<P##name>(m_library, #name, std::string());
    // The macro pastes the names together: an entry Foo would become pFoo_ =
    // resolveRequiredSymbol<PFoo>(m_library, "Foo", std::string()).
    ZV_GENTL_REQUIRED_ENTRY_POINTS(ZV_GENTL_RESOLVE_REQUIRED)
#undef ZV_GENTL_RESOLVE_REQUIRED
#define ZV_GENTL_RESOLVE_OPTIONAL(name) p##name##_ = reinterpret_cast<P##name>(m_library.resolve(#name));
    ZV_GENTL_OPTIONAL_ENTRY_POINTS(ZV_GENTL_RESOLVE_OPTIONAL)
#undef ZV_GENTL_RESOLVE_OPTIONAL
}

// Works out version and kind from the resolved pointers, then initializes the library and opens
// the system. A producer that refuses either call doesn't make this throw: the object stays, with
// m_boOpen false and the reason in m_openFailure.
GenTLProducerAdapter::GenTLProducerAdapter(const ILogMsgWriter* pLogger, const std::string& libraryPath)
    : GenTLProducerAdapterBase(pLogger, libraryPath)
{
    m_boOpen = true;
    // The version is deduced from the functions the library exports; the producer isn't asked. All
    // four port functions must be there for any step above the initial version.
    const bool hasVersion11 = pGCGetNumPortURLs_ != nullptr && pGCGetPortURLInfo_ != nullptr &&
                              pGCReadPortStacked_ != nullptr && pGCWritePortStacked_ != nullptr;
    if (hasVersion11) {
        m_boChunkDataSupported = pDSGetBufferChunkData_ != nullptr;
        // The chain stops at the first gap. A producer with chunk data and the parent functions
        // but no DSGetBufferPartInfo is taken as minor 4, even if it exports DSGetNumFlows.
        if (!m_boChunkDataSupported)
            m_genTLVersionMinor = 1;
        else if (pIFGetParentTL_ == nullptr || pDevGetParentIF_ == nullptr || pDSGetParentDev_ == nullptr)
            m_genTLVersionMinor = 3;
        else if (pDSGetNumBufferParts_ == nullptr || pDSGetBufferPartInfo_ == nullptr)
            m_genTLVersionMinor = 4;
        else if (pDSAnnounceCompositeBuffer_ == nullptr || pDSGetBufferInfoStacked_ == nullptr ||
                 pDSGetBufferPartInfoStacked_ == nullptr || pDSGetNumFlows_ == nullptr || pDSGetFlowInfo_ == nullptr ||
                 pDSGetNumBufferSegments_ == nullptr || pDSGetBufferSegmentInfo_ == nullptr)
            m_genTLVersionMinor = 5;
        else
            m_genTLVersionMinor = 6;
    }
    // TLIZV_GCSetParam and TLIZV_DSSetStreamParam alone do not make a producer the system's own.
    if (pTLIZV_IFSetDeviceInfo_ != nullptr || pTLIZV_DevSetParam_ != nullptr || pTLIZV_DSQueueBufferEx_ != nullptr)
        m_producerKind = kProducerKindOwn;

    // GenTL wants the library initialized before any other use, so a failure here returns before
    // TLOpen is tried.
    GC_ERROR result = pGCInitLib_();
    if (result != GC_ERR_SUCCESS) {
        LogCallFailure(kAdapterName, "pGCInitLib_", "()", result);
        NoteOpenFailure("GCInitLib", result);
        return;
    }
    result = pTLOpen_(&TLHandle_);
    if (result != GC_ERR_SUCCESS) {
        LogCallFailure(kAdapterName, "pTLOpen_", "( &TLHandle_ )", result);
        NoteOpenFailure("TLOpen", result);
    }
}

// Clears m_boOpen, which the constructor has set in advance, and keeps the failure as text for
// whoever asks later why the producer isn't open.
void GenTLProducerAdapter::NoteOpenFailure(const char* function, GC_ERROR result)
{
    m_boOpen = false;
    std::string lastError;
    // The result is ignored on purpose: if the producer can't give its last error, the text stays
    // empty and the message ends with ''.
    GetLastErrorText(&lastError);
    m_openFailure = zv::sprintf("%s failed with %s(Last error from producer: '%s')", function, GCErrorToString(result),
                                lastError.c_str());
}

GenTLProducerAdapter::~GenTLProducerAdapter()
{
    // True only if both GCInitLib and TLOpen succeeded, so TLHandle_ holds an open system here. It
    // is closed before the library.
    if (m_boOpen) {
        const GC_ERROR result = pTLClose_(TLHandle_);
        if (result != GC_ERR_SUCCESS)
            LogCallFailure(kDestructorName, "pTLClose_", "( TLHandle_ )", result);
        TLHandle_ = nullptr;
    }
    // Outside the condition, because after a failed TLOpen the library is still initialized and
    // has to be closed. A destructor can't return an error, so a failure is only logged.
    const GC_ERROR result = pGCCloseLib_();
    if (result != GC_ERR_SUCCESS)
        LogCallFailure(kDestructorName, "pGCCloseLib_", "()", result);
}

bool GenTLProducerAdapter::SupportsGenTLVersion(uint16_t major, uint16_t minor) const
{
    // The minor number counts only when the majors are equal: 1.5 supports 1.1 because 5 >= 1, and
    // a 2.0 would support 1.6 through its major alone.
    return m_genTLVersionMajor > major || (m_genTLVersionMajor == major && m_genTLVersionMinor >= minor);
}

// Returns the producer's last error code, or the failure of the query itself; the caller can't
// tell the two apart. *pText is written only when both calls succeed.
GC_ERROR GenTLProducerAdapter::GetLastErrorText(std::string* pText) const
{
    GC_ERROR lastError = GC_ERR_SUCCESS;
    size_t size = 0;
    // The null buffer asks for the code and the size of the text only.
    GC_ERROR result = pGCGetLastError_(&lastError, nullptr, &size);
    if (result != GC_ERR_SUCCESS)
        return result;
    if (pText == nullptr || size == 0)
        return lastError;
    // The size comes from the producer, so it is held against the limit before that much memory is
    // allocated.
    if (size > kMaxProducerDataBytes)
        return GC_ERR_RESOURCE_EXHAUSTED;
    // The second call may overwrite size, so the real length of the buffer is kept apart.
    const size_t bufferSize = size;
    const auto pBuffer = std::make_unique<char[]>(bufferSize);
    result = pGCGetLastError_(&lastError, pBuffer.get(), &size);
    if (result != GC_ERR_SUCCESS)
        return result;
    *pText = TextUpToFirstZero(pBuffer.get(), bufferSize);
    return lastError;
}

void GenTLProducerAdapter::LogCallFailure(const char* operation, const char* member, const char* arguments,
                                          GC_ERROR result) const
{
    if (m_pLogger != nullptr)
        LogCallFailure(*m_pLogger, operation, member, arguments, result);
}

// Asks the producer for its last error, so it must run right after the failed call, before another
// call replaces that error. The arguments are logged as the names in the source, not as values.
void GenTLProducerAdapter::LogCallFailure(const ILogMsgWriter& logWriter, const char* operation, const char* member,
                                          const char* arguments, GC_ERROR result) const
{
    std::string lastError;
    GetLastErrorText(&lastError);
    logWriter.writeError("%s: ERROR while calling %s%s: %s(Last error from producer '%s': %s).\n", operation, member,
                         arguments, GCErrorToString(result), GetLibraryPath(), lastError.c_str());
}

// The pattern of the wrappers below: the arguments go to the producer unchanged, its code comes
// back unchanged, and only a failure is logged.
GC_ERROR GenTLProducerAdapter::GetInfo(TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) const
{
    const GC_ERROR result = pTLGetInfo_(TLHandle_, iInfoCmd, piType, pBuffer, piSize);
    if (result != GC_ERR_SUCCESS)
        LogCallFailure("GetInfo", "pTLGetInfo_", "( TLHandle_, iInfoCmd, piType, pBuffer, piSize )", result);
    return result;
}

GC_ERROR GenTLProducerAdapter::GetNumInterfaces(uint32_t* piNumIfaces) const
{
    const GC_ERROR result = pTLGetNumInterfaces_(TLHandle_, piNumIfaces);
    if (result != GC_ERR_SUCCESS)
        LogCallFailure("GetNumInterfaces", "pTLGetNumInterfaces_", "( TLHandle_, piNumIfaces )", result);
    return result;
}

GC_ERROR GenTLProducerAdapter::GetInterfaceID(uint32_t iIndex, char* sID, size_t* piSize) const
{
    const GC_ERROR result = pTLGetInterfaceID_(TLHandle_, iIndex, sID, piSize);
    if (result != GC_ERR_SUCCESS)
        LogCallFailure("GetInterfaceID", "pTLGetInterfaceID_", "( TLHandle_, iIndex, sID, piSize )", result);
    return result;
}

GC_ERROR GenTLProducerAdapter::GetInterfaceInfo(const char* sIfaceID, INTERFACE_INFO_CMD iInfoCmd,
                                                INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) const
{
    const GC_ERROR result = pTLGetInterfaceInfo_(TLHandle_, sIfaceID, iInfoCmd, piType, pBuffer, piSize);
    if (result != GC_ERR_SUCCESS)
        LogCallFailure("GetInterfaceInfo", "pTLGetInterfaceInfo_",
                       "( TLHandle_, sIfaceID, iInfoCmd, piType, pBuffer, piSize )", result);
    return result;
}

GC_ERROR GenTLProducerAdapter::OpenInterface(const char* sIfaceID, IF_HANDLE* phIface) const
{
    const GC_ERROR result = pTLOpenInterface_(TLHandle_, sIfaceID, phIface);
    if (result != GC_ERR_SUCCESS)
        LogCallFailure("OpenInterface", "pTLOpenInterface_", "( TLHandle_, sIfaceID, phIface )", result);
    return result;
}

// In GenTL the interface count and the IDs by index refer to the list made by the last update, so
// this call comes before GetNumInterfaces and GetInterfaceID.
GC_ERROR GenTLProducerAdapter::UpdateInterfaceList(bool8_t* pbChanged, uint64_t iTimeout) const
{
    const GC_ERROR result = pTLUpdateInterfaceList_(TLHandle_, pbChanged, iTimeout);
    if (result != GC_ERR_SUCCESS)
        LogCallFailure("UpdateInterfaceList", "pTLUpdateInterfaceList_", "( TLHandle_, pbChanged, iTimeout )", result);
    return result;
}

int GCErrorToDriverErrorCode(int gcError)
{
    for (const auto& [gcCode, driverCode] : kDriverErrorCodes) {
        if (gcCode == gcError)
            return driverCode;
    }
    // A code without a row passes through as it is. GC_ERR_TIMEOUT gives -2134, but GC_ERR_SUCCESS
    // has no row and stays GC_ERR_SUCCESS.
    return gcError;
}

} // namespace zv
