#include "base/CSHA1.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace zv {

namespace {

constexpr size_t kBlockBytes = 64;
constexpr size_t kLengthFieldOffset = 56;
constexpr size_t kHashFileChunkBytes = 524800;
constexpr uint32_t kInitialState[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};

uint32_t rotateLeft(uint32_t value, unsigned bits)
{
    return (value << bits) | (value >> (32 - bits));
}

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

CSHA1::CSHA1() : m_state{}, m_bitCount(0), m_block{}, m_digest{}
{
    reset();
}

void CSHA1::reset()
{
    std::memcpy(m_state, kInitialState, sizeof(m_state));
    m_bitCount = 0;
}

void CSHA1::transform(const uint8_t* block)
{
    uint32_t w[80];
    for (size_t i = 0; i < 16; ++i)
        w[i] = (static_cast<uint32_t>(block[4 * i]) << 24) | (static_cast<uint32_t>(block[4 * i + 1]) << 16) |
               (static_cast<uint32_t>(block[4 * i + 2]) << 8) | static_cast<uint32_t>(block[4 * i + 3]);
    for (size_t i = 16; i < 80; ++i)
        w[i] = rotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3], e = m_state[4];
    for (size_t i = 0; i < 80; ++i) {
        uint32_t f;
        uint32_t k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        const uint32_t temp = rotateLeft(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = rotateLeft(b, 30);
        b = a;
        a = temp;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
    m_state[4] += e;
}

void CSHA1::update(const uint8_t* data, size_t length)
{
    if (data == nullptr || length == 0)
        return;
    size_t filled = static_cast<size_t>((m_bitCount >> 3) % kBlockBytes);
    m_bitCount += static_cast<uint64_t>(length) << 3;
    size_t offset = 0;
    if (filled != 0) {
        const size_t take = std::min(length, kBlockBytes - filled);
        std::memcpy(m_block + filled, data, take);
        offset = take;
        filled += take;
        if (filled < kBlockBytes)
            return;
        transform(m_block);
    }
    for (; offset + kBlockBytes <= length; offset += kBlockBytes)
        transform(data + offset);
    std::memcpy(m_block, data + offset, length - offset);
}

bool CSHA1::hashFile(const char* path)
{
    if (path == nullptr)
        return false;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
    if (!file)
        return false;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kHashFileChunkBytes]);
    for (;;) {
        const size_t read = std::fread(buffer.get(), 1, kHashFileChunkBytes, file.get());
        update(buffer.get(), read);
        if (read < kHashFileChunkBytes)
            break;
    }
    return std::feof(file.get()) != 0 && std::ferror(file.get()) == 0;
}

void CSHA1::finalize()
{
    const uint64_t bitCount = m_bitCount;
    uint8_t lengthField[8];
    for (size_t i = 0; i < 8; ++i)
        lengthField[i] = static_cast<uint8_t>(bitCount >> (56 - 8 * i));

    const uint8_t endMark = 0x80;
    update(&endMark, 1);
    const uint8_t zero = 0;
    while ((m_bitCount >> 3) % kBlockBytes != kLengthFieldOffset)
        update(&zero, 1);
    update(lengthField, sizeof(lengthField));

    for (size_t i = 0; i < kDigestBytes; ++i)
        m_digest[i] = static_cast<uint8_t>(m_state[i / 4] >> (24 - 8 * (i % 4)));

    // No message data stays behind in the object.
    std::memset(m_state, 0, sizeof(m_state));
    m_bitCount = 0;
    std::memset(m_block, 0, sizeof(m_block));
    transform(m_block);
}

bool CSHA1::getHash(uint8_t* destination) const
{
    if (destination == nullptr)
        return false;
    std::memcpy(destination, m_digest, kDigestBytes);
    return true;
}

bool CSHA1::report(char* destination, int format) const
{
    if (destination == nullptr)
        return false;
    if (format != kReportHexSpaced && format != kReportDecimal && format != kReportHexPlain)
        return false;
    size_t used = 0;
    for (size_t i = 0; i < kDigestBytes; ++i) {
        if (i > 0 && format != kReportHexPlain)
            destination[used++] = ' ';
        const unsigned value = m_digest[i];
        const int written = (format == kReportDecimal)
                                ? std::snprintf(destination + used, kReportBufferBytes - used, "%u", value)
                                : std::snprintf(destination + used, kReportBufferBytes - used, "%02X", value);
        if (written < 0)
            return false;
        used += static_cast<size_t>(written);
    }
    destination[used] = '\0';
    return true;
}

bool CSHA1::reportToString(std::string& out, int format) const
{
    char text[kReportBufferBytes];
    if (!report(text, format))
        return false;
    out = text;
    return true;
}

} // namespace zv
