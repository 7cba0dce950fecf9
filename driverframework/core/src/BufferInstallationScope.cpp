/*
 * Ties a buffer installed in an image layout to a C++ scope: either constructor runs the driver's
 * InstallBuffer_Prologue and keeps its result in m_result, and the destructor releases the buffer
 * of the same layout.
 */
#include "driverframework/BufferInstallationScope.h"

#include "driverframework/CDriver.h"

namespace zv {

BufferInstallationScope::BufferInstallationScope(CDriver& driver, CImageLayout2D* pLayout,
                                                 TImageBufferPixelFormat format, int32_t width, int32_t height,
                                                 bool autoDelete, int32_t memoryMode, int32_t dataOffset,
                                                 int32_t additionalSize)
    : m_pLayout(pLayout), m_result(driver.InstallBuffer_Prologue(pLayout, format, width, height, autoDelete, memoryMode,
                                                                 dataOffset, additionalSize, true, nullptr))
{
}

BufferInstallationScope::BufferInstallationScope(CDriver& driver, CImageLayout2D* pLayout, uint64_t size,
                                                 bool autoDelete, int32_t memoryMode, int32_t dataOffset,
                                                 int32_t additionalSize)
    : m_pLayout(pLayout), m_result(driver.InstallBuffer_Prologue(pLayout, size, autoDelete, memoryMode, dataOffset,
                                                                 additionalSize, nullptr))
{
}

BufferInstallationScope::~BufferInstallationScope()
{
    // The release does not depend on m_result; a null layout alone skips it. If the prologue
    // throws, the constructor has not finished, so this destructor does not run and nothing is
    // released here.
    if (m_pLayout) {
        m_pLayout->ReleaseBuffer();
    }
}

} // namespace zv
