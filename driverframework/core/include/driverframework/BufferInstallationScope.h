#pragma once

#include "driverframework/CImageLayout2D.h"
#include "driverframework/pixelFormats.h"

#include <cstdint>

namespace zv {

class CDriver;

// Installs a locked buffer into a layout for the time of a scope and releases it (CImageLayout::ReleaseBuffer) when
// the scope ends, normally or by an exception. The layout must outlive the scope. An installation that throws
// constructs no scope and releases nothing.
class BufferInstallationScope
{
public:
    // The format form of CDriver::InstallBuffer_Prologue with lock and no allocator.
    BufferInstallationScope(CDriver& driver, CImageLayout2D* pLayout, TImageBufferPixelFormat format, int32_t width,
                            int32_t height, bool autoDelete, int32_t memoryMode, int32_t dataOffset,
                            int32_t additionalSize);
    // The byte-count form, without allocator.
    BufferInstallationScope(CDriver& driver, CImageLayout2D* pLayout, uint64_t size, bool autoDelete,
                            int32_t memoryMode, int32_t dataOffset, int32_t additionalSize);
    virtual ~BufferInstallationScope();
    BufferInstallationScope(const BufferInstallationScope&) = delete;
    BufferInstallationScope& operator=(const BufferInstallationScope&) = delete;

    // 1 when the installation (re)allocated memory, else 0.
    int GetResult() const { return m_result; }

private:
    CImageLayout2D* m_pLayout;
    int m_result;
};

} // namespace zv
