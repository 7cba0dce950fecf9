/*
 * Loads FreeImage at run time and passes image loading, saving and bitmap queries through a table
 * of resolved function pointers. One shared adapter is made on first use by instance(), and
 * resolveFunctions must succeed before the other calls do any work; until then they return null,
 * zero, false or an unknown value. Messages from FreeImage, and from libtiff where it can be
 * reached, come back through static handlers that look up the shared adapter and write to the log
 * writer given at load. The destructor takes those handlers out before the library is let go.
 */
#include "mediaAdapters/FreeImageAdapter.h"

#include <FreeImage.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/NoDestructor.h"
#include "mediaAdapters/runTimeLibraries.h"
#include "osAbstraction/CLibrary.h"

namespace zv {

namespace {

// Guards g_pFreeImageAdapter and g_libraryNameOverride.
std::mutex g_freeImageMutex;
// Never destroyed by the runtime, only by destroyInstance: an exit may come while a thread still uses the adapter,
// and a destructor of another library (the simulated camera's enumerator) may release it after this one had run.
NoDestructor<std::unique_ptr<FreeImageAdapter>> g_pFreeImageAdapter;
// Empty means kLibraryName. It is read during a load, so a change does nothing to an adapter that
// is already loaded.
std::string g_libraryNameOverride;

} // namespace

// The resolved entry points, typed after the library's own declarations.
struct FreeImageAdapter::Functions
{
    decltype(&FreeImage_SetOutputMessage) pSetOutputMessage = nullptr;
    decltype(&FreeImage_GetFormatFromFIF) pGetFormatFromFIF = nullptr;
    decltype(&FreeImage_GetFileType) pGetFileType = nullptr;
    decltype(&FreeImage_GetFIFFromFilename) pGetFIFFromFilename = nullptr;
    decltype(&FreeImage_FIFSupportsReading) pFIFSupportsReading = nullptr;
    decltype(&FreeImage_FIFSupportsWriting) pFIFSupportsWriting = nullptr;
    decltype(&FreeImage_Load) pLoad = nullptr;
    decltype(&FreeImage_Save) pSave = nullptr;
    decltype(&FreeImage_Unload) pUnload = nullptr;
    decltype(&FreeImage_AllocateT) pAllocateT = nullptr;
    decltype(&FreeImage_GetImageType) pGetImageType = nullptr;
    decltype(&FreeImage_GetBPP) pGetBPP = nullptr;
    decltype(&FreeImage_GetWidth) pGetWidth = nullptr;
    decltype(&FreeImage_GetHeight) pGetHeight = nullptr;
    decltype(&FreeImage_GetPitch) pGetPitch = nullptr;
    decltype(&FreeImage_GetScanLine) pGetScanLine = nullptr;
    decltype(&FreeImage_GetPalette) pGetPalette = nullptr;
};

namespace {

// TFunction is deduced from the pointer that receives the address, so a call needs the symbol name
// alone. A missing symbol throws and leaves pFunction as it was.
template <typename TFunction> void resolveInto(const CLibrary& library, const char* pSymbol, TFunction& pFunction)
{
    pFunction = resolveRequiredSymbol<TFunction>(library, pSymbol);
}

void onFreeImageMessage(FREE_IMAGE_FORMAT format, const char* pMessage)
{
    FreeImageAdapter::errorHandler(static_cast<int>(format), pMessage);
}

} // namespace

// Defaulted here, where Functions is a complete type: code that sees only its declaration could
// not destroy the member that owns it.
FreeImageAdapter::FreeImageAdapter() = default;

FreeImageAdapter::~FreeImageAdapter()
{
    // FreeImage may outlive this copy of the adapter's code, and libtiff FreeImage.
    if (isLoaded()) {
        // The destructor's body runs before the members are destroyed, so the table and the
        // library can still be called here.
        m_pFunctions->pSetOutputMessage(nullptr);
        // A setter returns the handler it replaces, which shows who was installed. If another
        // handler H came after this adapter's, the first pSet returns H, and the second puts H
        // back.
        const auto giveBack = [](SetTIFFHandler pSet, TIFFHandler pPrevious) {
            // A handler someone set after this one stays.
            if (pSet != nullptr && pSet(pPrevious) != &FreeImageAdapter::tiffMessageHandler) {
                pSet(pPrevious);
            }
        };
        giveBack(m_pSetTIFFWarningHandler, m_pPreviousTIFFWarningHandler);
        giveBack(m_pSetTIFFErrorHandler, m_pPreviousTIFFErrorHandler);
    }
}

// The reference holds until destroyInstance; a later call makes a new adapter that has to be
// loaded again. The message handlers come through here too, so g_freeImageMutex must not be held
// during a call into FreeImage.
FreeImageAdapter& FreeImageAdapter::instance()
{
    std::scoped_lock lock(g_freeImageMutex);
    if (!*g_pFreeImageAdapter) {
        *g_pFreeImageAdapter = std::make_unique<FreeImageAdapter>();
    }
    return **g_pFreeImageAdapter;
}

void FreeImageAdapter::destroyInstance()
{
    // Moved out under the lock but destroyed after it is released: the destructor calls into
    // FreeImage and libtiff, and a message sent from there would reach instance(), which takes the
    // same non-recursive mutex.
    std::unique_ptr<FreeImageAdapter> pAdapter;
    {
        std::scoped_lock lock(g_freeImageMutex);
        pAdapter = std::move(*g_pFreeImageAdapter);
    }
}

void FreeImageAdapter::release()
{
    destroyInstance();
}

void FreeImageAdapter::setLibraryNameForTesting(const std::string& name)
{
    std::scoped_lock lock(g_freeImageMutex);
    g_libraryNameOverride = name;
}

void FreeImageAdapter::resolveFunctions(const ILogMsgWriter* pLogWriter)
{
    std::scoped_lock lock(m_mutex);
    // Once loaded, a further call changes nothing, and its pLogWriter is not taken over.
    if (isLoaded()) {
        return;
    }
    std::string name;
    {
        std::scoped_lock nameLock(g_freeImageMutex);
        name = g_libraryNameOverride.empty() ? std::string(kLibraryName) : g_libraryNameOverride;
    }
    // Library and table stay in locals until every required symbol is found. A throw before that
    // unloads the library again and leaves the members untouched, so a later call can start over.
    auto pLibrary = std::make_unique<CLibrary>(name.c_str(), false);
    if (!pLibrary->isLoaded()) {
        throwLibraryNotFound(name);
    }
    auto pFunctions = std::make_unique<Functions>();
    resolveInto(*pLibrary, "FreeImage_SetOutputMessage", pFunctions->pSetOutputMessage);
    resolveInto(*pLibrary, "FreeImage_GetFormatFromFIF", pFunctions->pGetFormatFromFIF);
    resolveInto(*pLibrary, "FreeImage_GetFileType", pFunctions->pGetFileType);
    resolveInto(*pLibrary, "FreeImage_GetFIFFromFilename", pFunctions->pGetFIFFromFilename);
    resolveInto(*pLibrary, "FreeImage_FIFSupportsReading", pFunctions->pFIFSupportsReading);
    resolveInto(*pLibrary, "FreeImage_FIFSupportsWriting", pFunctions->pFIFSupportsWriting);
    resolveInto(*pLibrary, "FreeImage_Load", pFunctions->pLoad);
    resolveInto(*pLibrary, "FreeImage_Save", pFunctions->pSave);
    resolveInto(*pLibrary, "FreeImage_Unload", pFunctions->pUnload);
    resolveInto(*pLibrary, "FreeImage_AllocateT", pFunctions->pAllocateT);
    resolveInto(*pLibrary, "FreeImage_GetImageType", pFunctions->pGetImageType);
    resolveInto(*pLibrary, "FreeImage_GetBPP", pFunctions->pGetBPP);
    resolveInto(*pLibrary, "FreeImage_GetWidth", pFunctions->pGetWidth);
    resolveInto(*pLibrary, "FreeImage_GetHeight", pFunctions->pGetHeight);
    resolveInto(*pLibrary, "FreeImage_GetPitch", pFunctions->pGetPitch);
    resolveInto(*pLibrary, "FreeImage_GetScanLine", pFunctions->pGetScanLine);
    resolveInto(*pLibrary, "FreeImage_GetPalette", pFunctions->pGetPalette);
    // Functions holds 17 pointers, 136 bytes where a pointer has 8. Adding one without raising
    // kFunctionCount stops the build here; its resolveInto line above has to be added by hand as
    // well.
    static_assert(sizeof(Functions) == kFunctionCount * sizeof(void*), "every function is resolved");
    // The adapter's formats travel as plain int and are cast to FREE_IMAGE_FORMAT, so the
    // constants must have the library's values.
    static_assert(kFormatBMP == FIF_BMP && kFormatJPEG == FIF_JPEG && kFormatPNG == FIF_PNG && kFormatTIFF == FIF_TIFF);
    m_pLibrary = std::move(pLibrary);
    m_pFunctions = std::move(pFunctions);
    // Stored before the handlers are installed, so that the first message already finds its
    // writer.
    m_pLogWriter.store(pLogWriter, std::memory_order_release);
    m_pFunctions->pSetOutputMessage(onFreeImageMessage);
    // Optional, hence resolve and not resolveInto: a FreeImage through which libtiff cannot be
    // reached still loads.
    m_pSetTIFFWarningHandler = reinterpret_cast<SetTIFFHandler>(m_pLibrary->resolve("TIFFSetWarningHandler"));
    m_pSetTIFFErrorHandler = reinterpret_cast<SetTIFFHandler>(m_pLibrary->resolve("TIFFSetErrorHandler"));
    if (m_pSetTIFFWarningHandler != nullptr && m_pSetTIFFErrorHandler != nullptr) {
        // FreeImage adds its tag extender to libtiff when it loads, chained to the extender it finds. When libtiff
        // outlives an unloaded FreeImage (the process links it for itself), a new load finds its own old address
        // there and the first TIFF written merges tags forever. So a FreeImage that reaches libtiff stays loaded.
        dlopen(m_pLibrary->getPath(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        // The replaced handlers are kept for the destructor, which gives them back.
        m_pPreviousTIFFWarningHandler = m_pSetTIFFWarningHandler(&FreeImageAdapter::tiffMessageHandler);
        m_pPreviousTIFFErrorHandler = m_pSetTIFFErrorHandler(&FreeImageAdapter::tiffMessageHandler);
    } else {
        // With just one setter found, neither is used; null makes the destructor skip both.
        m_pSetTIFFWarningHandler = nullptr;
        m_pSetTIFFErrorHandler = nullptr;
    }
    // Set last, with release order: a thread that reads the flag as true with acquire order also
    // sees the complete table.
    m_isLoaded.store(true, std::memory_order_release);
    if (pLogWriter) {
        pLogWriter->writeDebug("%s: '%s' loaded, %zu functions resolved.\n", "resolveFunctions", name.c_str(),
                               kFunctionCount);
    }
}

FIBITMAP* FreeImageAdapter::load(const std::string& path) const
{
    return loadWithFlags(path, 0);
}

FIBITMAP* FreeImageAdapter::loadHeader(const std::string& path) const
{
    // Asks for the header without pixel data, enough to read size, depth and type.
    return loadWithFlags(path, FIF_LOAD_NOPIXELS);
}

int FreeImageAdapter::getFileFormat(const std::string& path) const
{
    if (!isLoaded()) {
        return kUnknownFormat;
    }
    // The content decides before the name: a PNG stored as "a.jpg" is reported as PNG. The
    // extension counts only when the signature is not recognised.
    FREE_IMAGE_FORMAT format = m_pFunctions->pGetFileType(path.c_str(), 0);
    if (format == FIF_UNKNOWN) {
        format = m_pFunctions->pGetFIFFromFilename(path.c_str());
    }
    return static_cast<int>(format);
}

// Null stands for every failure: nothing loaded, unknown format, a format FreeImage cannot read,
// or a failed load. The caller owns the bitmap and returns it through unload.
FIBITMAP* FreeImageAdapter::loadWithFlags(const std::string& path, int flags) const
{
    if (!isLoaded()) {
        return nullptr;
    }
    const auto format = static_cast<FREE_IMAGE_FORMAT>(getFileFormat(path));
    if (format == FIF_UNKNOWN || !m_pFunctions->pFIFSupportsReading(format)) {
        return nullptr;
    }
    return m_pFunctions->pLoad(format, path.c_str(), flags);
}

void FreeImageAdapter::unload(FIBITMAP* pBitmap) const
{
    // Null is accepted. Without a loaded library nothing is freed, so bitmaps must be returned
    // before destroyInstance.
    if (isLoaded() && pBitmap) {
        m_pFunctions->pUnload(pBitmap);
    }
}

unsigned FreeImageAdapter::getBPP(FIBITMAP* pBitmap) const
{
    return isLoaded() ? m_pFunctions->pGetBPP(pBitmap) : 0;
}

int FreeImageAdapter::getImageType(FIBITMAP* pBitmap) const
{
    return isLoaded() && pBitmap ? static_cast<int>(m_pFunctions->pGetImageType(pBitmap)) : FIT_UNKNOWN;
}

unsigned FreeImageAdapter::getWidth(FIBITMAP* pBitmap) const
{
    return isLoaded() ? m_pFunctions->pGetWidth(pBitmap) : 0;
}

unsigned FreeImageAdapter::getHeight(FIBITMAP* pBitmap) const
{
    return isLoaded() ? m_pFunctions->pGetHeight(pBitmap) : 0;
}

// The palette's four-byte entries are seen as bytes, so entry 3 starts at byte 12. The memory
// belongs to the bitmap and ends with it.
const uint8_t* FreeImageAdapter::getPalette(FIBITMAP* pBitmap) const
{
    return isLoaded() ? reinterpret_cast<const uint8_t*>(m_pFunctions->pGetPalette(pBitmap)) : nullptr;
}

uint8_t* FreeImageAdapter::getScanLine(FIBITMAP* pBitmap, int line) const
{
    return isLoaded() ? m_pFunctions->pGetScanLine(pBitmap, line) : nullptr;
}

FIBITMAP* FreeImageAdapter::allocate(int type, int width, int height, int bitsPerPixel) const
{
    if (!isLoaded()) {
        return nullptr;
    }
    // The three zeros are the red, green and blue masks, left at the library's default.
    return m_pFunctions->pAllocateT(static_cast<FREE_IMAGE_TYPE>(type), width, height, bitsPerPixel, 0, 0, 0);
}

// Looks at the name alone, so the file need not exist yet; save relies on this.
int FreeImageAdapter::getFormatFromFileName(const std::string& path) const
{
    return isLoaded() ? static_cast<int>(m_pFunctions->pGetFIFFromFilename(path.c_str())) : kUnknownFormat;
}

bool FreeImageAdapter::save(FIBITMAP* pBitmap, const std::string& path, int format) const
{
    if (!isLoaded()) {
        return false;
    }
    // kUnknownFormat asks for the format that fits the file name, so "x.png" is written as PNG. If
    // the name gives none either, the check below returns false.
    if (format == kUnknownFormat) {
        format = getFormatFromFileName(path);
    }
    const auto fif = static_cast<FREE_IMAGE_FORMAT>(format);
    if (format == kUnknownFormat || !m_pFunctions->pFIFSupportsWriting(fif)) {
        return false;
    }
    return m_pFunctions->pSave(fif, pBitmap, path.c_str(), 0) != 0;
}

void FreeImageAdapter::tiffMessageHandler(const char* pModule, const char* pFormat, va_list arguments)
{
    // libtiff passes no context of the caller, so the writer is found through the shared adapter.
    const ILogMsgWriter* pLogWriter = instance().m_pLogWriter.load(std::memory_order_acquire);
    if (pLogWriter == nullptr || pFormat == nullptr) {
        return;
    }
    char text[1024];
    va_list copy;
    // The copy is consumed in place of arguments, which stays unread for the caller.
    va_copy(copy, arguments);
    std::vsnprintf(text, sizeof(text), pFormat, copy);
    va_end(copy);
    const size_t length = std::strlen(text);
    // The log format adds its own line end, so one at the end of the text is dropped: "abc\n" has
    // length 4, and index 3 becomes the terminator. The length test keeps an empty text from
    // indexing before the buffer.
    if (length != 0 && text[length - 1] == '\n') {
        text[length - 1] = '\0';
    }
    pLogWriter->writeDebug("%s: %s: %s\n", "tiffMessageHandler", pModule != nullptr ? pModule : "", text);
}

// Called for FreeImage's messages through onFreeImageMessage. Unlike libtiff's, which go out at
// debug level, these are written as errors.
void FreeImageAdapter::errorHandler(int format, const char* pMessage)
{
    const FreeImageAdapter& adapter = instance();
    const ILogMsgWriter* pLogWriter = adapter.m_pLogWriter.load(std::memory_order_acquire);
    if (pLogWriter == nullptr) {
        return;
    }
    const char* pFormat = "UNKNOWN";
    if (format != kUnknownFormat) {
        // The name comes from FreeImage itself, so it can be asked for only while the table is
        // there; a null name becomes "UNKNOWN".
        const char* pName = adapter.isLoaded()
                                ? adapter.m_pFunctions->pGetFormatFromFIF(static_cast<FREE_IMAGE_FORMAT>(format))
                                : "UNBOUND FUNCTION POINTER 'pFreeImage_GetFormatFromFIF_'";
        pFormat = pName != nullptr ? pName : "UNKNOWN";
    }
    pLogWriter->writeError("%s: Format: '%s', Message: '%s'.\n", "errorHandler", pFormat,
                           pMessage != nullptr ? pMessage : "");
}

} // namespace zv
