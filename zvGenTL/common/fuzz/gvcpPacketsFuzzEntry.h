#pragma once

#include <cstddef>
#include <cstdint>

// Feeds one received datagram to every GVCP packet check as the client meets it: the first two bytes are the
// request id waited for, the rest is the datagram. Returns 0; aborts when a result breaks its contract.
int fuzzGVCPPackets(const uint8_t* data, size_t size);
