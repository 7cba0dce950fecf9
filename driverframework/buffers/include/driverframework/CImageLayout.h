#pragma once

#include "driverframework/CBuffer.h"

#include <cstdint>
#include <memory>

namespace zv {

// Couples a memory buffer with the size of the image held in it. The layout owns its buffer and deletes it
// with itself unless it was detached first. Used by one thread at a time; its owner serialises access.
class CImageLayout
{
public:
    CImageLayout() = default;
    virtual ~CImageLayout() = default;
    CImageLayout(const CImageLayout&) = delete;
    CImageLayout& operator=(const CImageLayout&) = delete;

    CBuffer* GetBuffer() const { return m_pBuffer.get(); }
    // Takes the buffer over; a buffer attached before is deleted.
    void AttachBuffer(std::unique_ptr<CBuffer> pBuffer) { m_pBuffer = std::move(pBuffer); }
    // Hands the buffer to the caller without releasing or deleting it; null when none is attached.
    std::unique_ptr<CBuffer> DetachBuffer() { return std::move(m_pBuffer); }
    // Releases one lock of the buffer when it holds at least one; when that deleted the buffer, the layout
    // forgets it. A buffer without locks stays attached untouched.
    void ReleaseBuffer();

    // Bytes the image occupies, as the last Allocate of the derived layout computed them or SetImageSize set them.
    uint64_t GetImageSize() const { return m_imageSize; }
    // For an image of a plain byte count; an attached buffer is not sized.
    void SetImageSize(uint64_t imageSize) { m_imageSize = imageSize; }
    // Bytes reserved behind the image for an image footer; added when the buffer is sized.
    uint64_t GetFooterSize() const { return m_footerSize; }
    void SetFooterSize(uint64_t footerSize) { m_footerSize = footerSize; }
    // Image size + footer size: the bytes a buffer must hold for this layout. EMaxBufferSizeExceeded when the sum
    // does not fit into 64 bits.
    uint64_t GetSizeWithFooter() const { return addToBufferSize(m_imageSize, m_footerSize); }

private:
    std::unique_ptr<CBuffer> m_pBuffer;
    uint64_t m_imageSize = 0;
    uint64_t m_footerSize = 0;
};

} // namespace zv
