#pragma once

#include "base/Exceptions.h"
#include "base/textHelpers.h"

#include <cstddef>
#include <cstring>

namespace zv {

// A number answer of an information query: a null pBuffer is a size query; a buffer must hold sizeof(T) bytes,
// else ETLBufferTooSmall "Buffer too small. Got <*piSize> while <sizeof(T)> where needed" and nothing is written.
// *piSize = sizeof(T) on success.
template <typename T> void CopyValueToUserBuffer(T value, void* pBuffer, size_t* piSize)
{
    if (pBuffer != nullptr) {
        if (*piSize < sizeof(T))
            throw ETLBufferTooSmall(sprintf("Buffer too small. Got %u while %u where needed",
                                            static_cast<unsigned>(*piSize), static_cast<unsigned>(sizeof(T))));
        std::memcpy(pBuffer, &value, sizeof(T));
    }
    *piSize = sizeof(T);
}

} // namespace zv
