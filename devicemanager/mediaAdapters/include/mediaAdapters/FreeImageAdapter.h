#pragma once

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

class ILogMsgWriter;
// A FreeImage bitmap; only FreeImage looks inside.
struct FIBITMAP;

namespace zv {

class CLibrary;

// FreeImage 3.18, loaded by soname ("libfreeimage.so.3") when resolveFunctions runs. The library stays loaded until
// the instance is destroyed, and for the rest of the process when it reaches libtiff; bitmaps must be unloaded before
// the instance is destroyed. FreeImage's diagnostics go to the logger given to resolveFunctions (errorHandler), and so
// do those of the libtiff FreeImage uses, which would write to the process's standard error (tiffMessageHandler).
class FreeImageAdapter
{
public:
    // The name the loader is given unless a test replaces it.
    static constexpr const char* kLibraryName = "libfreeimage.so.3";
    // Functions that must all resolve before the adapter counts as loaded.
    static constexpr size_t kFunctionCount = 17;
    // FreeImage's FREE_IMAGE_FORMAT for "none" and its FREE_IMAGE_TYPE values used by the image files.
    static constexpr int kUnknownFormat = -1;
    static constexpr int kTypeBitmap = 1;
    static constexpr int kTypeUInt16 = 2;
    static constexpr int kTypeRGB16 = 9;

    FreeImageAdapter();
    ~FreeImageAdapter();
    FreeImageAdapter(const FreeImageAdapter&) = delete;
    FreeImageAdapter& operator=(const FreeImageAdapter&) = delete;

    // Created empty (not loaded) on first use. The reference is valid until destroyInstance.
    static FreeImageAdapter& instance();
    // Destroys the instance, unloading the library; a later instance() creates a new, empty one. No other thread may
    // still use the old instance.
    static void destroyInstance();
    // The same as destroyInstance, as the last DMR_Close calls it.
    static void release();
    // Test seam: the library name that later resolveFunctions calls load; empty restores kLibraryName.
    static void setLibraryNameForTesting(const std::string& name);

    // Loads the library and resolves its functions; nothing when loaded already. A library that does not load throws
    // ELibraryNotFound, a missing function EExportedSymbolNotFound; the adapter then stays unloaded and the library is
    // released again. Success is written to pLogWriter (not owned, may be null, kept for errorHandler) at debug level.
    // FreeImage holds one message handler per process: the adapter that resolved last receives the messages, and a
    // destroyed adapter takes its handler back.
    void resolveFunctions(const ILogMsgWriter* pLogWriter);
    bool isLoaded() const { return m_isLoaded.load(std::memory_order_acquire); }

    // FreeImage's FREE_IMAGE_FORMAT values of the formats the image files are written in.
    static constexpr int kFormatBMP = 0;
    static constexpr int kFormatJPEG = 2;
    static constexpr int kFormatPNG = 13;
    static constexpr int kFormatTIFF = 18;

    // The FREE_IMAGE_FORMAT of the file, taken from its content, else from its name; kUnknownFormat when neither
    // tells, or while the library is not loaded.
    int getFileFormat(const std::string& path) const;
    // The file's image, its type taken from the content, else from the name; null when the type cannot be determined
    // or read, when loading fails or while the library is not loaded. The caller unloads the bitmap.
    FIBITMAP* load(const std::string& path) const;
    // As load, but only the header where the format's plug-in can (FreeImage's FIF_LOAD_NOPIXELS): the bitmap tells
    // its type, size and bits per pixel without its pixels being decoded. Other formats are loaded whole.
    FIBITMAP* loadHeader(const std::string& path) const;
    // Frees a bitmap of load; nothing for null or while the library is not loaded.
    void unload(FIBITMAP* pBitmap) const;
    // Properties of a bitmap of load; 0 or null while the library is not loaded.
    unsigned getBPP(FIBITMAP* pBitmap) const;
    // FreeImage's FREE_IMAGE_TYPE: FIT_BITMAP (1) for the standard bitmaps of 1 to 32 bits (16 bits: RGB555 or
    // RGB565), FIT_UINT16 (2) for 16-bit grey, FIT_RGB16 (9) for 48-bit RGB, ...; 0 (FIT_UNKNOWN) for null.
    int getImageType(FIBITMAP* pBitmap) const;
    unsigned getWidth(FIBITMAP* pBitmap) const;
    unsigned getHeight(FIBITMAP* pBitmap) const;
    // The palette: 4 bytes per entry (blue, green, red, reserved); null for images without one.
    const uint8_t* getPalette(FIBITMAP* pBitmap) const;
    // Line line of the image, counted from the bottom.
    uint8_t* getScanLine(FIBITMAP* pBitmap, int line) const;

    // A bitmap of FREE_IMAGE_TYPE type, width x height pixels of bitsPerPixel, without colour masks (8-bit bitmaps get
    // FreeImage's grey palette); null when FreeImage refuses or while the library is not loaded. The caller unloads it.
    FIBITMAP* allocate(int type, int width, int height, int bitsPerPixel) const;
    // The FREE_IMAGE_FORMAT that the file name's extension names; kUnknownFormat when none, or not loaded.
    int getFormatFromFileName(const std::string& path) const;
    // Writes the bitmap as format (kUnknownFormat: the one the file name names); false when no format applies, the
    // format cannot be written or FreeImage fails, or while the library is not loaded.
    bool save(FIBITMAP* pBitmap, const std::string& path, int format) const;
    // FreeImage's output-message handler: "errorHandler: Format: '<format>', Message: '<message>'." at error level to
    // the logger of the current instance; nothing without one.
    static void errorHandler(int format, const char* pMessage);
    // libtiff's warning and error handler while an instance is loaded: "tiffMessageHandler: <module>: <message>" at
    // debug level (FreeImage reports the failures that matter itself) to the logger of the current instance.
    static void tiffMessageHandler(const char* pModule, const char* pFormat, va_list arguments)
        __attribute__((format(printf, 2, 0)));

private:
    struct Functions;

    FIBITMAP* loadWithFlags(const std::string& path, int flags) const;

    // Guards m_pLibrary and m_pFunctions while resolveFunctions fills them; readers go by m_isLoaded, which is set
    // only after both are complete.
    std::mutex m_mutex;
    std::unique_ptr<CLibrary> m_pLibrary;
    std::unique_ptr<Functions> m_pFunctions;
    std::atomic<bool> m_isLoaded{false};
    // Set by resolveFunctions, read by errorHandler.
    std::atomic<const ILogMsgWriter*> m_pLogWriter{nullptr};
    // libtiff's TIFFSetWarningHandler and TIFFSetErrorHandler, found through FreeImage's dependencies (null when
    // FreeImage has none of its own), and the handlers they replaced, given back when the instance goes.
    using TIFFHandler = void (*)(const char*, const char*, va_list);
    using SetTIFFHandler = TIFFHandler (*)(TIFFHandler);
    SetTIFFHandler m_pSetTIFFWarningHandler = nullptr;
    SetTIFFHandler m_pSetTIFFErrorHandler = nullptr;
    TIFFHandler m_pPreviousTIFFWarningHandler = nullptr;
    TIFFHandler m_pPreviousTIFFErrorHandler = nullptr;
};

// Owner of one bitmap of the adapter, unloaded with it.
class FreeImageBitmapPtr
{
public:
    FreeImageBitmapPtr(const FreeImageAdapter& adapter, FIBITMAP* pBitmap) : m_adapter(adapter), m_pBitmap(pBitmap) {}
    ~FreeImageBitmapPtr() { m_adapter.unload(m_pBitmap); }
    FreeImageBitmapPtr(const FreeImageBitmapPtr&) = delete;
    FreeImageBitmapPtr& operator=(const FreeImageBitmapPtr&) = delete;

    FIBITMAP* get() const { return m_pBitmap; }
    const FreeImageAdapter& adapter() const { return m_adapter; }
    // Hands the bitmap to the caller, who unloads it.
    FIBITMAP* release() { return std::exchange(m_pBitmap, nullptr); }

private:
    const FreeImageAdapter& m_adapter;
    FIBITMAP* m_pBitmap;
};

} // namespace zv
