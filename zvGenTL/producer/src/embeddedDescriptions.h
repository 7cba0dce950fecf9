#pragma once

#include <cstddef>
#include <cstdint>

namespace zv {

// The GenICam descriptions of the producer's own modules (descriptions/*.xml, embedded at build time), without a
// terminating NUL.
extern const uint8_t kSystemDescription[];
extern const size_t kSystemDescriptionSize;
extern const uint8_t kInterfaceDescription[];
extern const size_t kInterfaceDescriptionSize;
extern const uint8_t kDeviceDescription[];
extern const size_t kDeviceDescriptionSize;
extern const uint8_t kDataStreamDescription[];
extern const size_t kDataStreamDescriptionSize;
extern const uint8_t kBufferDescription[];
extern const size_t kBufferDescriptionSize;

} // namespace zv
