#pragma once

#include <cstdint>
#include <string>

namespace zv {

// The documentation of the per-channel list of index for the gain/offset/knee and mirror stages: "Parameters in this
// list will be applied to the " and the channel's role in mono, RGB and YUV images, with withBayerWording its role in
// Bayer images too. Index 3 without the Bayer wording has no text; an index above 3 gives the prefix alone.
std::string BuildChannelDocumentation(uint32_t index, bool withBayerWording);

} // namespace zv
