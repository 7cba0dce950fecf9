#pragma once

#include <cstdint>

namespace zv {

// SCPSx packet size less these: the payload of a full packet with standard and extended IDs (IP, UDP and GVSP
// headers), and without knowing which.
constexpr uint32_t kPacketOverheadStandardBytes = 36;
constexpr uint32_t kPacketOverheadExtendedBytes = 48;
constexpr uint32_t kPacketOverheadUnknownBytes = 28;

} // namespace zv
