// Data a producer hands over at a size it tells itself: texts, URL lists, event data.
#include "gentlconsumer/producerData.h"

#include "base/textHelpers.h"
#include "gentlcommon/GenTL.h"
#include "gentlcommon/genTLTexts.h"

#include <cstring>

namespace zv {

std::string TextUpToFirstZero(const char* pBuffer, size_t bufferSize)
{
    if (pBuffer == nullptr)
        return {};
    const void* pZero = std::memchr(pBuffer, '\0', bufferSize);
    return std::string(pBuffer, pZero != nullptr ? static_cast<const char*>(pZero) - pBuffer : bufferSize);
}

std::string ProducerSizeRefusalText(size_t announcedSize)
{
    return zv::sprintf("%s(announced size %zu above the limit of %zu bytes)",
                       GCErrorToString(GC_ERR_RESOURCE_EXHAUSTED), announcedSize, kMaxProducerDataBytes);
}

} // namespace zv
