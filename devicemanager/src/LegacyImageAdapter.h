#pragma once

#include "quandor/quandor.h"

#include "osAbstraction/CCriticalSection.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zv {

class CLibrary;

// The calls of the legacy imaging library dolvent (closed, outside the system), as this library makes them. Results
// are non-zero on success; after a failure DLV_GetErrorCode gives the library's code. Buffers have bands planes of
// width x height samples of a data type (kDolvent8Bit, kDolvent16Bit, kDolvent32Bit); line pitches are in bytes.
// A buffer allocated with an attach record, or given a data pointer (kDolventControlDataPointer), lies in that
// memory, plane k at k x width x height samples.
using DLV_BufAllocFunction = int (*)(int64_t* phBuffer, int32_t width, int32_t height, int32_t bands, int32_t, int32_t,
                                     int32_t dataType, int32_t, void* pUserData);
using DLV_BufAlloc2DFunction = int (*)(int64_t* phBuffer, int32_t width, int32_t height, int32_t dataType,
                                       int32_t usage, void* pUserData);
using DLV_BufControlFunction = int (*)(int64_t hBuffer, int32_t control, void* pValue);
using DLV_BufInquireFunction = int (*)(int64_t hBuffer, int32_t query, int32_t* pValue);
using DLV_PutBufDataExFunction = int (*)(int64_t hBuffer, int32_t, int32_t, int32_t plane, int32_t, int32_t,
                                         int32_t width, int32_t height, int32_t, int32_t sourceLinePitch,
                                         const void* pSource, int32_t dataType);
using DLV_BufFreeFunction = void (*)(int64_t hBuffer);
using DLV_GetErrorCodeFunction = int32_t (*)();
using DLV_GetPtrExFunction = int (*)(int64_t hBuffer, int32_t, int32_t, int32_t, int32_t plane, int32_t, int32_t,
                                     int32_t width, int32_t height, void** ppPlane, int32_t* pLinePitch);
using DLV_ReleasePtrExFunction = void (*)(int64_t hBuffer, int32_t, int32_t, int32_t, int32_t plane, int32_t, int32_t,
                                          int32_t width, int32_t height, void* pPlane);

// The user data of an allocation in attach mode.
struct DolventAttachRecord
{
    int64_t reserved = -1;
    int64_t flags = 0x200000;
    void* pData = nullptr;
};

// Hands image buffers to programs of dolvent: a buffer of the image's size and kind, filled by copying, splitting
// interleaved channels into planes or converting (YUV 4:2:2 and 4:1:1 to full-resolution planes, 12-bit packed mono
// to 16 bit). One instance per process, created on first use (under a lock) and destroyed by the device manager's
// close; a library that did not load is not tried again before that. Conversions of one image may run on several
// threads at once: each scratch plane set has its own lock.
class LegacyImageAdapter
{
public:
    // Mode flags of buildImage.
    static constexpr uint32_t kModeAttach = DMR_VEXLOR_MODE_ATTACH;
    static constexpr uint32_t kModeReuse = DMR_VEXLOR_MODE_REUSE;
    static constexpr int64_t kNoBuffer = -1;

    // Loads name undecorated, or "dolvent" decorated when name is empty.
    explicit LegacyImageAdapter(const std::string& name);
    ~LegacyImageAdapter();
    LegacyImageAdapter(const LegacyImageAdapter&) = delete;
    LegacyImageAdapter& operator=(const LegacyImageAdapter&) = delete;

    // The adapter, loading dolvent ("libdolvent.so" on the loader's search path) the first time: a library that does
    // not load sets the last error -2125 once, a missing function -2109, and every later call answers that code.
    static LegacyImageAdapter& instance();
    static void destroyInstance();
    // Test seam: the name the next instance loads, undecorated; empty restores "dolvent".
    static void setLibraryNameForTesting(const std::string& name);

    // *phBuffer becomes a dolvent buffer holding pBuffer's image (a Bayer mono image with usage 15 and parity, -1
    // none); see DMR_BuildVexlorImage for mode. Returns 0 or a device-manager code with the last error set.
    int buildImage(const ImageBuffer* pBuffer, int32_t bayerParity, int64_t* phBuffer, uint32_t mode);

private:
    // Planes of one sample size, kept between calls and grown on demand.
    struct ScratchPlanes
    {
        // Guards planes and planeSize.
        CCriticalSection mutex;
        std::vector<std::vector<uint8_t>> planes;
        size_t planeSize = 0;

        // count planes of at least size bytes each; under mutex.
        void prepare(size_t count, size_t size);
    };

    int allocateVEXLORBuffer(const ImageBuffer& buffer, int32_t bayerParity, int64_t* phBuffer, bool isAttachWanted,
                             DolventAttachRecord* pAttachRecord);
    int validateVEXLORDestinationBuffer(const ImageBuffer& buffer, int32_t bayerParity, int64_t hBuffer);
    int fill(const ImageBuffer& buffer, int64_t hBuffer, bool isAttached);
    // Channel c of the image into plane c (planar formats, and the one channel of mono formats) at its line pitch;
    // false when dolvent refuses.
    bool copyPlane(const ImageBuffer& buffer, int64_t hBuffer, int c, int32_t dataType);
    int processInterleaved(const ImageBuffer& buffer, int64_t hBuffer, bool isAttached);
    int convertYUVBuffer(const ImageBuffer& buffer, int64_t hBuffer);
    int convertYUV422PlanarBuffer(const ImageBuffer& buffer, int64_t hBuffer);
    int processMono12PackedData(const ImageBuffer& buffer, int64_t hBuffer);
    int processBGR101010PackedV2Data(const ImageBuffer& buffer, int64_t hBuffer);
    // Copies planes of scratch into the buffer's planes 0 to count - 1 from line pitch width x sampleSize.
    int putScratchPlanes(const ImageBuffer& buffer, int64_t hBuffer, const ScratchPlanes& scratch, int count,
                         int32_t dataType, const char* function);
    // "<function>(<line>): <text>." at error level, last error code and text; returns code.
    int fail(const char* function, int line, int code, const std::string& text) const;

    std::unique_ptr<CLibrary> m_pLibrary;
    // 0 when dolvent is usable, else what every call returns.
    int initError_ = 0;
    DLV_BufAllocFunction pDLV_BufAlloc_ = nullptr;
    DLV_BufAlloc2DFunction pDLV_BufAlloc2D_ = nullptr;
    DLV_BufControlFunction pDLV_BufControl_ = nullptr;
    DLV_BufInquireFunction pDLV_BufInquire_ = nullptr;
    DLV_PutBufDataExFunction pDLV_PutBufDataEx_ = nullptr;
    DLV_BufFreeFunction pDLV_BufFree_ = nullptr;
    DLV_GetErrorCodeFunction pDLV_GetErrorCode_ = nullptr;
    DLV_GetPtrExFunction pDLV_GetPtrEx_ = nullptr;
    DLV_ReleasePtrExFunction pDLV_ReleasePtrEx_ = nullptr;
    ScratchPlanes m_scratch8;
    ScratchPlanes m_scratch16;
};

// Bits per channel of a format (8 to 32); nothing, with an error message, for 19, ibpfYUV411_UYYVYY_Packed and
// values outside 1 to 30.
std::optional<int> getChannelBitDepth(TImageBufferPixelFormat format);

} // namespace zv
