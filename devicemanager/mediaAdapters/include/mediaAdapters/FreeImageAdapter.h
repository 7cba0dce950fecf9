#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class ILogMsgWriter;
// A FreeImage bitmap; only FreeImage looks inside.
struct FIBITMAP;

namespace zv {

class CLibrary;

// FreeImage 3.18, loaded by soname ("libfreeimage.so.3") when resolveFunctions runs. The library stays loaded until
// the instance is destroyed; bitmaps must be unloaded before that.
class FreeImageAdapter
{
public:
    // The name the loader is given unless a test replaces it.
    static constexpr const char* kLibraryName = "libfreeimage.so.3";
    // Functions that must all resolve before the adapter counts as loaded.
    static constexpr size_t kFunctionCount = 15;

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
    // released again. Success is written to pLogWriter (not owned, may be null) at debug level.
    void resolveFunctions(const ILogMsgWriter* pLogWriter);
    bool isLoaded() const { return m_isLoaded.load(std::memory_order_acquire); }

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
    const uint8_t* getScanLine(FIBITMAP* pBitmap, int line) const;

private:
    struct Functions;

    FIBITMAP* loadWithFlags(const std::string& path, int flags) const;

    // Guards m_pLibrary and m_pFunctions while resolveFunctions fills them; readers go by m_isLoaded, which is set
    // only after both are complete.
    std::mutex m_mutex;
    std::unique_ptr<CLibrary> m_pLibrary;
    std::unique_ptr<Functions> m_pFunctions;
    std::atomic<bool> m_isLoaded{false};
};

} // namespace zv
