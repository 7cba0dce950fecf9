#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zv {

// SHA-1 message digest (FIPS 180) over memory blocks or whole files.
// Calling order: construct or reset(), any number of update()/hashFile(), finalize(), then getHash() or a
// report. One object is used by one thread at a time.
class CSHA1
{
public:
    // Bytes a report() destination must hold.
    static constexpr size_t kReportBufferBytes = 80;
    static constexpr size_t kDigestBytes = 20;
    // Report formats.
    static constexpr int kReportHexSpaced = 0; // "DA 39 A3 ..."
    static constexpr int kReportDecimal = 1;   // "218 57 163 ..."
    static constexpr int kReportHexPlain = 2;  // "DA39A3..."

    CSHA1();

    void reset();
    // Adds length bytes; a null data pointer adds nothing.
    void update(const uint8_t* data, size_t length);
    // Adds the whole file. False when path is null or the file cannot be opened (nothing added) or a read
    // fails (the bytes read so far stay added).
    bool hashFile(const char* path);
    // Completes the digest and wipes the message state; a new digest needs reset() first.
    void finalize();

    // Copies the 20 digest bytes; false, copying nothing, when destination is null.
    bool getHash(uint8_t* destination) const;
    // Writes the digest as a zero-terminated text of one of the kReport* formats into a destination of
    // kReportBufferBytes; false for a null destination or an unknown format.
    bool report(char* destination, int format) const;
    // The same text into out; out is unchanged when the report fails.
    bool reportToString(std::string& out, int format) const;

private:
    void transform(const uint8_t* block);

    uint32_t m_state[5];
    uint64_t m_bitCount;
    uint8_t m_block[64];
    uint8_t m_digest[kDigestBytes];
};

} // namespace zv
