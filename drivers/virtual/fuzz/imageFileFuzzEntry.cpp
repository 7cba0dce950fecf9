/*
 * Turns one fuzz input into two image files with the same content, reads each through
 * ReadImageFile and checks that the resulting image fits its buffer. The first five bytes choose
 * the window, the rest becomes the file. The buffers are exactly as large as requested, so an
 * access past the end also shows up in the address sanitizer.
 */
#include "imageFileFuzzEntry.h"

#include "base/LogMsgWriter.h"
#include "driverframework/CBuffer.h"
#include "driverframework/CImageLayout2D.h"
#include "virelo/imageFileReader.h"
#include "virelo/imageFiles.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>

namespace zv {

namespace {

// Memory of exactly the size asked for, so that the address sanitizer sees every byte beyond it.
class CExactHeapBuffer : public CBuffer
{
public:
    CExactHeapBuffer() : CBuffer(0, 0) {}
    // Freed here and not left to the base destructor, where a virtual call would no longer reach
    // this class's Free.
    ~CExactHeapBuffer() override { FreeMemory(); }
    bool CanAutoDelete() const override { return false; }
    bool IsRingPoolBlock() const override { return false; }

protected:
    void* Allocate(uint64_t size, uint64_t& allocatedSize) override
    {
        // Reported without rounding up, because readsWithinBuffer compares the image size with
        // this number.
        allocatedSize = size;
        return ::operator new(static_cast<size_t>(size));
    }
    void Free() override { ::operator delete(GetRawPointer()); }
};

// Installs buffers of its own and drops the messages.
class CFuzzTarget : public IImageFileTarget
{
public:
    void InstallBuffer(CImageLayout2D& layout, TImageBufferPixelFormat format, int32_t width, int32_t height) override
    {
        // A layout that already has a buffer keeps it; only the allocation is repeated.
        if (layout.GetBuffer() == nullptr)
            layout.AttachBuffer(std::make_unique<CExactHeapBuffer>());
        layout.Allocate(format, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    }
    const ILogMsgWriter& GetLogWriter() const override { return m_log; }

private:
    CDropAllLogWriter m_log;
};

// The directory the inputs are written to, removed when the process ends.
class CFuzzDirectory
{
public:
    // In memory where the system has it: two files are written per input.
    CFuzzDirectory()
    {
        for (const char* pRoot : {"/dev/shm", "/tmp"}) {
            std::string pattern = std::string(pRoot) + "/zvImageFileFuzz.XXXXXX";
            // mkdtemp replaces the X characters in place, hence the writable string; where it
            // fails, the next root is tried.
            if (mkdtemp(pattern.data()) != nullptr) {
                m_path = pattern;
                return;
            }
        }
        std::abort();
    }
    ~CFuzzDirectory()
    {
        // rmdir removes only an empty directory, so this list must name each file fuzzImageFile
        // writes.
        for (const char* pName : {"/image.pgm", "/image.bmp"})
            std::remove((m_path + pName).c_str());
        rmdir(m_path.c_str());
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

bool writeFile(const std::string& path, const uint8_t* pData, size_t size)
{
    FILE* pFile = std::fopen(path.c_str(), "wb");
    if (pFile == nullptr)
        return false;
    const bool isWritten = std::fwrite(pData, 1, size, pFile) == size;
    // fclose stands first so that the file is closed even after a short write; its result counts
    // because buffered bytes may fail only then.
    return std::fclose(pFile) == 0 && isWritten;
}

bool readsWithinBuffer(const std::string& path, int32_t offsetX, int32_t offsetY, int32_t width, int32_t height,
                       int32_t aoiMode)
{
    CFuzzTarget target;
    CImageLayout2D layout;
    // A refused file is a valid outcome; only a read that reports success is checked.
    if (!ReadImageFile(target, path, layout, offsetX, offsetY, width, height, aoiMode))
        return true;
    const CBuffer* pBuffer = layout.GetBuffer();
    return pBuffer == nullptr || layout.GetImageSize() <= pBuffer->GetAllocatedSize();
}

} // namespace

bool fuzzImageFile(const uint8_t* pData, size_t size)
{
    if (size < kImageFileFuzzControlBytes || size > kMaxImageFileFuzzInputBytes)
        return true;
    // Created by the first input that passes the size check, then shared by later ones, which
    // overwrite its two files.
    static const CFuzzDirectory s_directory;
    const int32_t aoiMode = (pData[0] & 1) != 0 ? kImageFileAoiModeUser : kImageFileAoiModeFull;
    // The cast gives the offset its sign: 0xFF becomes -1.
    const int32_t offsetX = static_cast<int8_t>(pData[1]);
    const int32_t offsetY = static_cast<int8_t>(pData[2]);
    const int32_t width = pData[3];
    const int32_t height = pData[4];
    bool isSound = true;
    for (const char* pName : {"/image.pgm", "/image.bmp"}) {
        const std::string path = s_directory.path() + pName;
        if (!writeFile(path, pData + kImageFileFuzzControlBytes, size - kImageFileFuzzControlBytes))
            std::abort();
        // The read stands before isSound so that the second file is still read after the first one
        // failed.
        isSound = readsWithinBuffer(path, offsetX, offsetY, width, height, aoiMode) && isSound;
        GetImageFileBitsPerPixel(path);
    }
    return isSound;
}

} // namespace zv
