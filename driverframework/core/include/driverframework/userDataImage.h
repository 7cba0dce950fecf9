#pragma once

#include "driverframework/SecretString.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ILogMsgWriter;

namespace zv {

// One record of a device's non-volatile user data image.
struct UserDataRecord
{
    std::string name;
    std::string data;
    // Empty unless access has kUserDataAccessPassword.
    SecretString password;
    int32_t access = 0;
    // 1 for every record read from an image.
    uint8_t validated = 0;
};

constexpr int32_t kUserDataAccessRead = 0x1;
constexpr int32_t kUserDataAccessWrite = 0x2;
constexpr int32_t kUserDataAccessPassword = 0x4;

constexpr uint32_t kUserDataFormatVersion2 = 0x029A0002u;
constexpr uint32_t kUserDataFormatOld = 0xC2324242u;
// Format word, record area length and CRC-32 of a version 2 image.
constexpr size_t kUserDataHeaderBytes = 12;
// Format word, record area length and byte sum of the older layout.
constexpr size_t kUserDataOldHeaderBytes = 8;
constexpr size_t kUserDataMaxNameBytes = 255;
constexpr size_t kUserDataMaxDataBytes = 65535;
constexpr size_t kUserDataMaxPasswordBytes = 255;

// Replaces records with the records of the image of sizeBytes bytes (version 2 or the older layout), in image
// order. Nothing outside the image is read: a record area longer than the image gives no record, a record that
// would cross the end of its area ends the reading with the records read so far. Checksum errors are written to
// logWriter; any other format word gives no record and no message. Texts end at their first zero byte.
void readUserDataImage(const uint8_t* pImage, size_t sizeBytes, std::vector<UserDataRecord>& records,
                       const ILogMsgWriter& logWriter);

// Bytes the record takes in a version 2 image, with the name, data and password cut to their limits.
size_t userDataRecordBytes(const UserDataRecord& record);

// Image bytes; they hold passwords, so the buffer is overwritten before it is freed.
using UserDataImageBytes = std::vector<uint8_t, ZeroingAllocator<uint8_t>>;

// Version 2 image of a memory of sizeBytes bytes, filled record by record and sealed once all are placed.
// sizeBytes must be at least kUserDataHeaderBytes.
class UserDataImageWriter
{
public:
    explicit UserDataImageWriter(size_t sizeBytes);

    // Places the record behind the previous ones, its name, data and password cut to their limits. False, and
    // nothing placed, when it needs more than availableBytes().
    bool append(const UserDataRecord& record);
    size_t availableBytes() const { return m_image.size() - m_position; }
    // Writes the header with the CRC-32 of the whole record area: 0, or the checksum's error code.
    int seal();
    const UserDataImageBytes& image() const { return m_image; }

private:
    UserDataImageBytes m_image;
    size_t m_position;
};

} // namespace zv
