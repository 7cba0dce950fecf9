#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ILogMsgWriter;

// Reading, writing, naming and checking GenICam description files (XML or zipped XML) of devices and of the
// per-device cache directory. pLogWriter may be null (then nothing is logged).
namespace zv {

// The largest description file read or written.
constexpr size_t kMaxDescriptionFileBytes = 64u * 1024u * 1024u;
constexpr size_t kSHA1DigestBytes = 20;

// Reads the regular file fileName whole into data (replacing what it held): true on success. A file that cannot
// be opened, is no regular file or holds more than kMaxDescriptionFileBytes is refused with a message and leaves
// data untouched; a short read empties data. With followLinks false a symbolic link is not opened.
bool ReadDescriptionDataFromFile(const std::string& fileName, std::vector<char>& data, const ILogMsgWriter* pLogWriter,
                                 bool followLinks = true);

// The cache file name of a description file name: every character a file name cannot hold (< > : " / \ | ? *)
// becomes '@'. Empty for a name that is empty or made of dots only, which names no file.
std::string CleanDescriptionFileName(const std::string& fileName);
// directory, one separator and the cleaned file name; empty when the name is refused.
std::string DescriptionCachePath(const std::string& directory, const std::string& fileName);

// Writes size bytes to the file of the cleaned fileName in directory, created or truncated (a symbolic link there
// is not followed): true when all were written. False without a message for an empty directory, a refused name,
// nothing to write or a failing file.
bool WriteDescriptionDataToFile(const std::string& directory, const std::string& fileName, const void* pData,
                                size_t size);
// Writes size bytes to path, created or truncated without following a symbolic link: true when all were written.
bool WriteWholeFile(const std::string& path, const void* pData, size_t size);

// Whether fileName has an extension (a '.'); isZipped becomes whether it is "zip" in any letter case. A name
// without '.' is logged and refused.
bool ValidateFilename(const std::string& fileName, bool& isZipped, const ILogMsgWriter* pLogWriter);

// Whether the SHA-1 digest of size bytes at pData equals the expectedLength bytes at pExpected; false unless
// expectedLength is kSHA1DigestBytes.
bool IsSHA1HashEqual(const void* pData, size_t size, const uint8_t* pExpected, size_t expectedLength);

// The digest a file name "<model>.<40 hexadecimal digits>.<extension>" carries (at least three '.'-separated parts,
// the second to last of exactly 40 characters), as 20 bytes; each pair counts up to its first character that is no
// hexadecimal digit. Empty for any other name.
std::string HashFromDescriptionFileName(const std::string& fileName);

} // namespace zv
