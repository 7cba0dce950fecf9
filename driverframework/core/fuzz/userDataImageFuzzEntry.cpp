/*
 * Drives the user data image reader and writer with arbitrary bytes in one pass: copy, patch the
 * header, read, pack, read again, compare. Shaping has to come before the first read, because it
 * can give random bytes a matching format word and checksum. The records of the first read are the
 * reference for the second, and no state is kept between calls.
 */
#include "userDataImageFuzzEntry.h"

#include "base/CCRC32.h"
#include "base/LogMsgWriter.h"
#include "driverframework/userDataImage.h"

#include <vector>

namespace zv {

namespace {

constexpr uint8_t kSelectFormatWord = 0x1;
constexpr uint8_t kSelectOldLayout = 0x2;
constexpr uint8_t kSelectSeal = 0x4;

// Stores the lowest byte first: 0x1234 in 2 bytes becomes 34 12. The caller must make sure that
// offset + bytes lies inside the image, as nothing is checked here.
void putLE(std::vector<uint8_t>& image, size_t offset, uint32_t value, size_t bytes)
{
    for (size_t i = 0; i < bytes; ++i) {
        image[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// Counterpart of putLE with the same precondition; bytes may be at most 4, since a larger shift
// would exceed the 32-bit value.
uint32_t getLE(const std::vector<uint8_t>& image, size_t offset, size_t bytes)
{
    uint32_t value = 0;
    for (size_t i = 0; i < bytes; ++i) {
        value |= static_cast<uint32_t>(image[offset + i]) << (8 * i);
    }
    return value;
}

// Overwrites bytes in place and never resizes the image; a field is written only after the size
// has been tested for it.
void shapeImage(std::vector<uint8_t>& image, uint8_t selector)
{
    if ((selector & kSelectFormatWord) == 0 || image.size() < 4) {
        return;
    }
    const bool old = (selector & kSelectOldLayout) != 0;
    putLE(image, 0, old ? kUserDataFormatOld : kUserDataFormatVersion2, 4);
    if ((selector & kSelectSeal) == 0) {
        return;
    }
    if (old && image.size() >= kUserDataOldHeaderBytes) {
        const uint32_t area = getLE(image, 4, 2);
        // The size test above keeps this subtraction from wrapping. A claimed area that runs past
        // the image is left without a checksum.
        if (area <= image.size() - kUserDataOldHeaderBytes) {
            uint16_t sum = 0;
            for (size_t i = 0; i < area; ++i) {
                // The sum wraps at 16 bits: 0xFFFF + 2 gives 1.
                sum = static_cast<uint16_t>(sum + image[kUserDataOldHeaderBytes + i]);
            }
            putLE(image, 6, sum, 2);
        }
    } else if (!old && image.size() >= kUserDataHeaderBytes) {
        const uint32_t area = getLE(image, 4, 4);
        uint32_t crc = 0;
        // The area is compared first, so the CRC is never calculated over bytes beyond the image.
        if (area <= image.size() - kUserDataHeaderBytes &&
            CCRC32().calculate(image.data() + kUserDataHeaderBytes, area, &crc) == 0) {
            putLE(image, 8, crc, 4);
        }
    }
}

// b read back from the packed a. A record whose name and data are both empty (a zero byte can cut them so) is
// packed with lengths 0 and skipped by the reader, as an empty record always is.
bool sameRecords(const std::vector<UserDataRecord>& read, const std::vector<UserDataRecord>& b)
{
    // Points into read, which stays unchanged while the pointers are in use.
    std::vector<const UserDataRecord*> kept;
    for (const UserDataRecord& record : read) {
        if (!record.name.empty() || !record.data.empty()) {
            kept.push_back(&record);
        }
    }
    // Must precede the loop, which indexes kept by positions of b. Three records read, one of them
    // empty, match two read back.
    if (kept.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < b.size(); ++i) {
        const UserDataRecord* const pA = kept[i];
        const UserDataRecord* const pB = &b[i];
        if (pA->name != pB->name || pA->data != pB->data || !pA->password.equals(pB->password) ||
            pA->access != pB->access || pA->validated != pB->validated) {
            return false;
        }
    }
    return true;
}

} // namespace

bool fuzzUserDataImage(const uint8_t* pData, size_t size)
{
    // An empty input has no selector byte, so it has to be turned away before pData[0] is used.
    if (size < 1 || size > kMaxUserDataFuzzInputBytes) {
        return true;
    }
    // A copy is needed because shaping modifies the bytes; an input of one byte gives an empty
    // image.
    std::vector<uint8_t> image(pData + 1, pData + size);
    shapeImage(image, pData[0]);

    const CDropAllLogWriter log;
    std::vector<UserDataRecord> records;
    readUserDataImage(image.data(), image.size(), records, log);
    // Every output byte is touched, so that a record pointing outside its storage is seen.
    volatile unsigned checksum = 0;
    for (const UserDataRecord& record : records) {
        for (const char c : record.name) {
            checksum = checksum + static_cast<unsigned char>(c);
        }
        for (const char c : record.data) {
            checksum = checksum + static_cast<unsigned char>(c);
        }
        for (const char c : record.password.view()) {
            checksum = checksum + static_cast<unsigned char>(c);
        }
        checksum = checksum + static_cast<unsigned>(record.access) + record.validated;
    }

    // The writer gets the size of this image, so one without room for the header is not packed.
    if (image.size() < kUserDataHeaderBytes) {
        return true;
    }
    UserDataImageWriter writer(image.size());
    for (const UserDataRecord& record : records) {
        // Records that do not fit the same size are no mismatch, so the run ends as a success.
        if (!writer.append(record)) {
            return true;
        }
    }
    if (writer.seal() != 0) {
        return false;
    }
    std::vector<UserDataRecord> again;
    readUserDataImage(writer.image().data(), writer.image().size(), again, log);
    // The order of the arguments matters: empty records are dropped from the first list only.
    return sameRecords(records, again);
}

} // namespace zv
