#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zv {

// A zip archive opened read-only from a file or a memory block, with its entry names listed at opening.
// No operation throws for archive problems: a failed opening leaves isOpen() false and every read fails.
// Only allocation failures escape. One object is used by one thread at a time.
class CZipFile
{
public:
    // Largest entry readEntryToNewArray and the std::string readEntry accept, in bytes: the size an archive declares is
    // outside input and is not allocated blindly.
    static constexpr uint64_t kMaxEntrySizeBytes = 256ull * 1024 * 1024;

    // An empty path opens nothing.
    explicit CZipFile(const std::string& path);
    // Null data or length 0 opens nothing. The memory stays the caller's and must stay valid and unchanged
    // while the object lives.
    CZipFile(const void* data, size_t length);
    ~CZipFile();
    CZipFile(const CZipFile&) = delete;
    CZipFile& operator=(const CZipFile&) = delete;

    bool isOpen() const;
    // All entry names, in the archive's index order.
    const std::vector<std::string>& getEntryNames() const;
    // The uncompressed size the archive declares for the entry; 0 without an archive or such an entry.
    uint64_t getEntrySize(const std::string& name) const;

    // Every read runs to the end of the entry and fails when its CRC or its length does not match what the archive
    // declares.
    // Copies at most *size bytes of the entry into the caller's buffer; on success *size = the bytes copied.
    // False, leaving *size alone, without an archive, for a missing entry, null arguments or a failed read.
    bool readEntry(const std::string& name, uint8_t* buffer, uint64_t* size) const;
    // Hands ownership of a new array to the caller: replaces buffer (deleting the caller's array, if any) by
    // a new array of the entry size and reads the entry into it; the caller deletes it (delete[]). *size (when given)
    // receives the bytes read, or the array's size when the read failed. An entry declaring more than
    // kMaxEntrySizeBytes is refused: buffer gets a zero-length array, *size 0, and the result is false.
    bool readEntryToNewArray(const std::string& name, uint8_t*& buffer, uint64_t* size) const;
    // Resizes content to the entry size, reads the entry and shrinks content to the bytes read. An entry
    // declaring more than kMaxEntrySizeBytes is refused (false, content cleared).
    bool readEntry(const std::string& name, std::string& content) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Zip kinds by the first four bytes "PK" x y.
constexpr int kZipSignatureNone = 0;
constexpr int kZipSignatureLocalFileHeader = 1; // "PK\3\4"
constexpr int kZipSignatureEmptyArchive = 2;    // "PK\5\6", the end record of an empty archive
constexpr int kZipSignatureSpanned = 3;         // "PK\7\8", the marker of a spanned archive

// True when the data holds at least 4 bytes and begins with a zip signature. *kind (when given) is set to
// kZipSignatureNone first and then to the kind found.
bool isZipArchiveSignature(const std::string& text, int* kind = nullptr);
bool isZipArchiveSignature(const uint8_t* data, size_t length, int* kind = nullptr);

} // namespace zv
