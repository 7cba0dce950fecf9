#pragma once

#include "base/CSHA1.h"

#include <cstdint>
#include <string>

namespace zv::test {

// The 20-byte SHA-1 digest of bytes.
inline std::string sha1Digest(const std::string& bytes)
{
    CSHA1 sha1;
    sha1.update(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    sha1.finalize();
    uint8_t digest[CSHA1::kDigestBytes] = {};
    sha1.getHash(digest);
    return std::string(reinterpret_cast<const char*>(digest), sizeof(digest));
}

} // namespace zv::test
