/*
 * Converts between user data records and the byte image kept in a device's memory. Reading chooses
 * a layout by the leading format word, checks the size and checksum of the record area, and only
 * then walks it with an AreaCursor. Writing produces version 2 alone: UserDataImageWriter appends
 * records behind the space for the header, and seal fills in that header last.
 */
#include "driverframework/userDataImage.h"

#include "base/CCRC32.h"
#include "base/LogMsgWriter.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace zv {

namespace {

uint32_t readLE32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t readLE16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void writeLE32(uint8_t* p, uint32_t value)
{
    // Lowest byte first whatever the host's byte order: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// The bytes up to the first zero byte.
std::string_view textUpToZero(const uint8_t* p, size_t length)
{
    // The view refers to the image itself, so callers copy it into a record.
    const auto* pText = reinterpret_cast<const char*>(p);
    const void* pZero = std::memchr(pText, 0, length);
    return std::string_view(pText, pZero ? static_cast<size_t>(static_cast<const char*>(pZero) - pText) : length);
}

// Reads forward inside [position, end); every take fails without moving once it would cross end.
class AreaCursor
{
public:
    AreaCursor(const uint8_t* pBegin, const uint8_t* pEnd) : m_p(pBegin), m_pEnd(pEnd) {}

    bool atEnd() const { return m_p >= m_pEnd; }
    bool take(size_t length, const uint8_t*& pOut)
    {
        // Compares with the bytes left instead of advancing first, so no pointer beyond the end is
        // ever formed.
        if (static_cast<size_t>(m_pEnd - m_p) < length) {
            return false;
        }
        pOut = m_p;
        m_p += length;
        return true;
    }

private:
    const uint8_t* m_p;
    const uint8_t* m_pEnd;
};

void readVersion2(const uint8_t* pImage, size_t sizeBytes, std::vector<UserDataRecord>& records,
                  const ILogMsgWriter& logWriter)
{
    if (sizeBytes < kUserDataHeaderBytes) {
        return;
    }
    const uint32_t areaBytes = readLE32(pImage + 4);
    const uint32_t storedCRC = readLE32(pImage + 8);
    // The header size was checked above, so this subtraction cannot wrap. Testing the area before
    // the checksum keeps the calculation inside the image.
    if (areaBytes > sizeBytes - kUserDataHeaderBytes) {
        logWriter.writeError("%s: UserData(Ver. 2): ERROR!!! Record area of %u bytes exceeds the image of %zu bytes\n",
                             "InterpretUserData", areaBytes, sizeBytes);
        return;
    }
    uint32_t computedCRC = 0;
    // The checksum covers the record area alone, not the header.
    const int errorCode = CCRC32().calculate(pImage + kUserDataHeaderBytes, areaBytes, &computedCRC);
    if (errorCode != 0 || computedCRC != storedCRC) {
        logWriter.writeError("%s: UserData(Ver. 2): ERROR!!! Checksum result: %d(should be:%d), errorCode: %d\n",
                             "InterpretUserData", static_cast<int>(storedCRC), static_cast<int>(computedCRC),
                             errorCode);
        return;
    }
    AreaCursor cursor(pImage + kUserDataHeaderBytes, pImage + kUserDataHeaderBytes + areaBytes);
    // A record is name length (1 byte), name, data length (2 bytes), data, access (1 byte) and, if
    // the password bit is set, password length (1 byte) and password. A record cut short ends the
    // reading, but those already collected stay.
    while (!cursor.atEnd()) {
        const uint8_t* pField = nullptr;
        const uint8_t* pName = nullptr;
        const uint8_t* pData = nullptr;
        if (!cursor.take(1, pField)) {
            return;
        }
        const size_t nameBytes = *pField;
        if (!cursor.take(nameBytes, pName) || !cursor.take(2, pField)) {
            return;
        }
        const size_t dataBytes = readLE16(pField);
        if (!cursor.take(dataBytes, pData) || !cursor.take(1, pField)) {
            return;
        }
        // Copied out because pField is moved to the password length below.
        const int32_t access = *pField;
        // Zero access marks the end of the records. The zero fill behind the last written record
        // reads as empty name, empty data and access 0, and so stops here.
        if (access == 0) {
            return;
        }
        UserDataRecord record;
        if ((access & kUserDataAccessPassword) != 0) {
            const uint8_t* pPassword = nullptr;
            if (!cursor.take(1, pField) || !cursor.take(*pField, pPassword)) {
                return;
            }
            record.password.assign(textUpToZero(pPassword, *pField));
        }
        // Tested after the password was taken, so that the cursor already stands at the next
        // record.
        if (nameBytes == 0 && dataBytes == 0) {
            continue;
        }
        record.name = textUpToZero(pName, nameBytes);
        record.data = textUpToZero(pData, dataBytes);
        record.access = access;
        record.validated = 1;
        records.push_back(std::move(record));
    }
}

void readOldLayout(const uint8_t* pImage, size_t sizeBytes, std::vector<UserDataRecord>& records,
                   const ILogMsgWriter& logWriter)
{
    if (sizeBytes < kUserDataOldHeaderBytes) {
        return;
    }
    const uint16_t areaBytes = readLE16(pImage + 4);
    const uint16_t storedSum = readLE16(pImage + 6);
    // An empty area holds no records and is valid only with a sum of 0.
    if (areaBytes == 0) {
        if (storedSum != 0) {
            logWriter.writeError("%s: ERROR!!! Userdata wrong Checksumm=%d\n", "InterpretUserData", storedSum);
        }
        return;
    }
    if (areaBytes > sizeBytes - kUserDataOldHeaderBytes) {
        logWriter.writeError("%s: ERROR!!! Userdata area of %u bytes exceeds the image of %zu bytes\n",
                             "InterpretUserData", static_cast<unsigned>(areaBytes), sizeBytes);
        return;
    }
    const uint8_t* pArea = pImage + kUserDataOldHeaderBytes;
    uint16_t sum = 0;
    for (size_t i = 0; i < areaBytes; ++i) {
        // The sum wraps at 16 bits, so a total of 65537 is compared as 1.
        sum = static_cast<uint16_t>(sum + pArea[i]);
    }
    if (sum != storedSum) {
        logWriter.writeError("%s: ERROR!!! Userdata wrong Checksumm=%d\n", "InterpretUserData", storedSum);
        return;
    }
    AreaCursor cursor(pArea, pArea + areaBytes);
    for (unsigned index = 0; !cursor.atEnd(); ++index) {
        const uint8_t* pLength = nullptr;
        const uint8_t* pData = nullptr;
        if (!cursor.take(1, pLength) || !cursor.take(*pLength, pData)) {
            return;
        }
        if (*pLength > 0) {
            UserDataRecord record;
            // The index also counts empty entries, which keeps names tied to positions: lengths 3,
            // 0, 2 give Entry0 and Entry2.
            record.name = "Entry" + std::to_string(index);
            record.data = textUpToZero(pData, *pLength);
            record.access = kUserDataAccessRead | kUserDataAccessWrite;
            record.validated = 1;
            records.push_back(std::move(record));
        }
    }
}

} // namespace

void readUserDataImage(const uint8_t* pImage, size_t sizeBytes, std::vector<UserDataRecord>& records,
                       const ILogMsgWriter& logWriter)
{
    // Cleared before any check, so a refused image leaves an empty list and not the records of an
    // earlier call.
    records.clear();
    if (!pImage || sizeBytes < 4) {
        return;
    }
    switch (readLE32(pImage)) {
    case kUserDataFormatVersion2:
        readVersion2(pImage, sizeBytes, records, logWriter);
        break;
    case kUserDataFormatOld:
        readOldLayout(pImage, sizeBytes, records, logWriter);
        break;
    default:
        break;
    }
}

size_t userDataRecordBytes(const UserDataRecord& record)
{
    const size_t nameBytes = std::min(record.name.size(), kUserDataMaxNameBytes);
    const size_t dataBytes = std::min(record.data.size(), kUserDataMaxDataBytes);
    // The 4 covers the name length, the two bytes of data length and the access. Name 3 and data 5
    // take 12 bytes, and a 4 byte password makes it 17.
    size_t bytes = nameBytes + dataBytes + 4;
    if ((record.access & kUserDataAccessPassword) != 0) {
        bytes += 1 + std::min(record.password.size(), kUserDataMaxPasswordBytes);
    }
    return bytes;
}

UserDataImageWriter::UserDataImageWriter(size_t sizeBytes) : m_image(sizeBytes, 0), m_position(kUserDataHeaderBytes)
{
    if (sizeBytes < kUserDataHeaderBytes) {
        // The caller refuses such memories; an empty area keeps every later step inside the buffer.
        m_image.assign(kUserDataHeaderBytes, 0);
    }
}

bool UserDataImageWriter::append(const UserDataRecord& record)
{
    // The size is computed with the same caps as the copies below, so a record that passes fits
    // completely. Overlong fields are cut, not refused.
    if (userDataRecordBytes(record) > availableBytes()) {
        return false;
    }
    const size_t nameBytes = std::min(record.name.size(), kUserDataMaxNameBytes);
    const size_t dataBytes = std::min(record.data.size(), kUserDataMaxDataBytes);
    uint8_t* p = m_image.data() + m_position;
    *p++ = static_cast<uint8_t>(nameBytes);
    p = std::copy_n(reinterpret_cast<const uint8_t*>(record.name.data()), nameBytes, p);
    *p++ = static_cast<uint8_t>(dataBytes);
    *p++ = static_cast<uint8_t>(dataBytes >> 8);
    // The access value after the data is stored as one byte and must not be 0 there, or reading
    // would stop at this record.
    p = std::copy_n(reinterpret_cast<const uint8_t*>(record.data.data()), dataBytes, p);
    *p++ = static_cast<uint8_t>(record.access);
    if ((record.access & kUserDataAccessPassword) != 0) {
        const size_t passwordBytes = std::min(record.password.size(), kUserDataMaxPasswordBytes);
        *p++ = static_cast<uint8_t>(passwordBytes);
        p = std::copy_n(reinterpret_cast<const uint8_t*>(record.password.data()), passwordBytes, p);
    }
    // Moves on only after a complete record, so a refused one leaves the writer unchanged and a
    // smaller one can still be tried.
    m_position = static_cast<size_t>(p - m_image.data());
    return true;
}

// Call it after the last append, since a later record would no longer match the stored checksum.
// Returns 0 on success, 1 for an area too large for the 32 bit size field, or else the checksum
// error.
int UserDataImageWriter::seal()
{
    // The area is everything behind the header, including the unused zero bytes, so the checksum
    // covers those as well.
    const size_t areaBytes = m_image.size() - kUserDataHeaderBytes;
    if (areaBytes > UINT32_MAX) {
        return 1;
    }
    uint32_t crc = 0;
    const int errorCode =
        CCRC32().calculate(m_image.data() + kUserDataHeaderBytes, static_cast<uint32_t>(areaBytes), &crc);
    if (errorCode != 0) {
        return errorCode;
    }
    // The header is written only once the checksum has succeeded, so a failed call leaves it as it
    // was.
    writeLE32(m_image.data(), kUserDataFormatVersion2);
    writeLE32(m_image.data() + 4, static_cast<uint32_t>(areaBytes));
    writeLE32(m_image.data() + 8, crc);
    return 0;
}

} // namespace zv
