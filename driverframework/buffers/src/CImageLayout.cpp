#include "driverframework/CImageLayout.h"

namespace zv {

void CImageLayout::ReleaseBuffer()
{
    if (!m_pBuffer || m_pBuffer->GetLockCount() < 1)
        return;
    if (m_pBuffer->Release())
        static_cast<void>(m_pBuffer.release());
}

} // namespace zv
