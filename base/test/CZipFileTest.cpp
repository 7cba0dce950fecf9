/*
 * Tests zv::CZipFile and isZipArchiveSignature against archives that libzip writes into a
 * temporary directory. The fixture builds an archive from a list of entries; a test then opens it
 * by path, or loads its bytes and opens them from memory, often after damaging them. The entries
 * are read back in three forms: into a string, into a caller's buffer and into a newly allocated
 * array. On failure each form has its own rule for what the caller finds in the output, and the
 * tests pin these rules down.
 */
#include "base/CZipFile.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <zip.h>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Builds 3000 bytes that count from 0 to 250 again and again. The zero bytes at 0, 251, 502 and so
// on would cut the content short wherever it were handled as a C string.
std::string binaryContent()
{
    std::string data;
    for (int i = 0; i < 3000; ++i)
        data += static_cast<char>(i % 251);
    data[0] = '\0';
    return data;
}

// Has the same name as the class under test but lives in the unnamed namespace, so the tests must
// write zv::CZipFile for the real one.
class CZipFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "CZipFile.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Writes an archive with libzip itself; the entries are compressed with its default method.
    std::string makeArchive(const std::string& name, const Entries& entries)
    {
        const std::string path = (m_dir / name).string();
        int error = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(archive, nullptr) << error;
        // ASSERT macros cannot be used in a function that returns a value, so the helper leaves by
        // hand after the failed expectation.
        if (archive == nullptr)
            return path;
        for (const auto& [entryName, content] : entries) {
            // The final 0 tells libzip not to free the data. It keeps only the pointer, so content
            // must stay alive until zip_close, which is why the loop binds references and not
            // copies.
            zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
            EXPECT_GE(zip_file_add(archive, entryName.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << entryName;
        }
        // libzip writes the archive only here; before this call there is no finished file to read.
        EXPECT_EQ(zip_close(archive), 0);
        return path;
    }

    // A file that cannot be opened gives an empty vector, not an error.
    static std::vector<uint8_t> readFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path m_dir;
    // Covers a short text, binary data in a subdirectory and an entry of zero bytes. Tests use the
    // order and the indexes, so new entries belong at the end.
    const Entries m_entries{{"a.txt", "hello zip\n"}, {"dir/b.bin", binaryContent()}, {"empty.txt", ""}};
};

TEST_F(CZipFile, ListsNamesAndReadsExactBytesFromFile)
{
    const zv::CZipFile zip(makeArchive("t.zip", m_entries));
    ASSERT_TRUE(zip.isOpen());
    // The names come in the order in which they were added, with the directory as part of the
    // name.
    EXPECT_EQ(zip.getEntryNames(), (std::vector<std::string>{"a.txt", "dir/b.bin", "empty.txt"}));
    for (const auto& [name, content] : m_entries) {
        EXPECT_EQ(zip.getEntrySize(name), content.size()) << name;
        // The old text must be replaced and not appended to; for "empty.txt" the string has to end
        // up empty.
        std::string read = "stale";
        ASSERT_TRUE(zip.readEntry(name, read)) << name;
        EXPECT_EQ(read, content) << name;
    }
}

TEST_F(CZipFile, ReadsFromMemoryIntoNewArray)
{
    // Declared before zip, so the bytes outlive the object that reads from them.
    const std::vector<uint8_t> bytes = readFile(makeArchive("t.zip", m_entries));
    const zv::CZipFile zip(bytes.data(), bytes.size());
    ASSERT_TRUE(zip.isOpen());
    EXPECT_EQ(zip.getEntryNames().size(), m_entries.size());

    // The call takes over the array it is given and puts another in its place: 4 bytes go in, 3000
    // come back. The test therefore deletes only what buffer points to afterwards.
    uint8_t* buffer = new uint8_t[4];
    uint64_t size = 0;
    ASSERT_TRUE(zip.readEntryToNewArray("dir/b.bin", buffer, &size));
    const std::string& expected = m_entries[1].second;
    // Must hold before the memcmp, which would otherwise read past a shorter array.
    ASSERT_EQ(size, expected.size());
    EXPECT_EQ(std::memcmp(buffer, expected.data(), expected.size()), 0);
    delete[] buffer;
}

TEST_F(CZipFile, ReadsAtMostTheCallersBufferSize)
{
    const zv::CZipFile zip(makeArchive("t.zip", m_entries));
    uint8_t buffer[5] = {};
    // size is input and output: the room in the buffer before the call, the bytes written after
    // it. "a.txt" has 10 bytes, so a buffer of 5 gets "hello" and still succeeds, while one of 64
    // reports 10.
    uint64_t size = sizeof(buffer);
    ASSERT_TRUE(zip.readEntry("a.txt", buffer, &size));
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 5), "hello");

    uint8_t big[64] = {};
    size = sizeof(big);
    ASSERT_TRUE(zip.readEntry("a.txt", big, &size));
    EXPECT_EQ(size, m_entries[0].second.size());
}

TEST_F(CZipFile, MissingEntryFailsCleanly)
{
    const zv::CZipFile zip(makeArchive("t.zip", m_entries));
    // An entry of zero bytes gives 0 as well, so the size alone does not tell whether an entry
    // exists.
    EXPECT_EQ(zip.getEntrySize("nope"), 0u);

    uint8_t fixed[8];
    uint64_t size = 8;
    EXPECT_FALSE(zip.readEntry("nope", fixed, &size));
    EXPECT_EQ(size, 8u) << "size untouched on failure";

    // Unlike the form with a fixed buffer, this one changes its outputs on failure: size becomes 0
    // and buffer points to an array that the caller still has to delete.
    uint8_t* buffer = new uint8_t[16];
    size = 99;
    EXPECT_FALSE(zip.readEntryToNewArray("nope", buffer, &size));
    EXPECT_NE(buffer, nullptr) << "a zero-length array is left";
    EXPECT_EQ(size, 0u);
    delete[] buffer;

    std::string content;
    EXPECT_FALSE(zip.readEntry("nope", content));
}

// A block of memory that must not open as an archive.
struct NotOpenCase
{
    const char* name;
    std::string data;
};

class CZipFileNotOpen : public ::testing::TestWithParam<NotOpenCase>
{
};

TEST_P(CZipFileNotOpen, FromMemoryThatHoldsNoArchive)
{
    // A copy is handed over, so that the last check can compare it with the untouched parameter.
    const std::string data = GetParam().data;
    const zv::CZipFile zip(data.data(), data.size());
    EXPECT_FALSE(zip.isOpen());
    EXPECT_TRUE(zip.getEntryNames().empty());
    std::string content;
    EXPECT_FALSE(zip.readEntry("a.txt", content));
    EXPECT_EQ(data, GetParam().data) << "the block stays the caller's, unchanged";
}

// "SignatureOnly" shows that the four leading bytes are not enough: without the directory at its
// end the block is no archive.
INSTANTIATE_TEST_SUITE_P(Cases, CZipFileNotOpen,
                         ::testing::Values(NotOpenCase{"Text", "this is no zip archive at all, only text"},
                                           NotOpenCase{"SignatureOnly", std::string("PK\3\4", 4)},
                                           NotOpenCase{"OneByte", "P"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CZipFile, NothingOpenedWithoutInput)
{
    // In turn: an empty path, a null pointer with a length, a valid pointer with length 0, and a
    // path where no file exists.
    for (const zv::CZipFile* zip : {new zv::CZipFile(std::string()), new zv::CZipFile(nullptr, 10),
                                    new zv::CZipFile("x", 0), new zv::CZipFile((m_dir / "missing.zip").string())}) {
        EXPECT_FALSE(zip->isOpen());
        EXPECT_TRUE(zip->getEntryNames().empty());
        EXPECT_EQ(zip->getEntrySize("a.txt"), 0u);
        uint8_t* buffer = nullptr;
        uint64_t size = 5;
        EXPECT_FALSE(zip->readEntryToNewArray("a.txt", buffer, &size));
        EXPECT_EQ(size, 0u);
        // The failed call may have left an array here; if it left null, delete[] does nothing.
        delete[] buffer;
        delete zip;
    }
}

TEST_F(CZipFile, TruncatedArchiveIsNotOpen)
{
    std::vector<uint8_t> bytes = readFile(makeArchive("t.zip", m_entries));
    // A ZIP archive is found through the directory records at its end, so cutting off the second
    // half removes them although the first entry is still there.
    bytes.resize(bytes.size() / 2);
    const zv::CZipFile zip(bytes.data(), bytes.size());
    EXPECT_FALSE(zip.isOpen());
}

// Sets the uncompressed size that the archive's headers declare for its only entry.
void declareUncompressedSize(std::vector<uint8_t>& bytes, uint32_t size)
{
    // Finds the first place where the signature stands and writes size there, sizeOffset bytes
    // further on, lowest byte first: 5 becomes 05 00 00 00. The loop bound keeps the four written
    // bytes inside the vector. Returns false if the signature does not occur.
    const auto patch = [&](const char* signature, size_t sizeOffset) {
        for (size_t i = 0; i + sizeOffset + 4 <= bytes.size(); ++i) {
            if (std::memcmp(&bytes[i], signature, 4) == 0) {
                for (int b = 0; b < 4; ++b)
                    bytes[i + sizeOffset + b] = static_cast<uint8_t>(size >> (8 * b));
                return true;
            }
        }
        return false;
    };
    // The size stands in both headers, at offset 24 in the central directory and 22 in the local
    // header, and both are changed so that they agree.
    ASSERT_TRUE(patch("PK\1\2", 24)) << "central directory header";
    ASSERT_TRUE(patch("PK\3\4", 22)) << "local file header";
}

// An archive is outside input: its declared size must not be allocated unchecked.
TEST_F(CZipFile, RefusesEntryDeclaringOversize)
{
    std::vector<uint8_t> bytes = readFile(makeArchive("t.zip", {{"fw.bin", "tiny firmware"}}));
    // 2147483632 bytes, just under 2 GiB, for an entry that really holds 13.
    const uint32_t declared = 0x7FFFFFF0u;
    declareUncompressedSize(bytes, declared);
    const zv::CZipFile zip(bytes.data(), bytes.size());
    ASSERT_TRUE(zip.isOpen());
    // getEntrySize passes on what the header declares, even above the limit; the refusal comes
    // only when the entry is read.
    ASSERT_EQ(zip.getEntrySize("fw.bin"), declared);
    ASSERT_GT(declared, zv::CZipFile::kMaxEntrySizeBytes);

    uint8_t* buffer = nullptr;
    uint64_t size = 1;
    EXPECT_FALSE(zip.readEntryToNewArray("fw.bin", buffer, &size));
    EXPECT_NE(buffer, nullptr);
    EXPECT_EQ(size, 0u) << "the size must match the array handed back";
    delete[] buffer;

    std::string content = "stale";
    EXPECT_FALSE(zip.readEntry("fw.bin", content));
    EXPECT_TRUE(content.empty());
}

// One way to damage an archive that was valid before.
struct CorruptEntryCase
{
    const char* name;
    bool isStored;                                      // else deflated
    std::function<void(std::vector<uint8_t>&)> corrupt; // changes the archive bytes
};

// CZipFile is already a gtest Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class CZipFileCorruptEntry : public CZipFile, public ::testing::WithParamInterface<CorruptEntryCase>
{
protected:
    // An archive with the one entry "fw.bin" (m_firmware).
    std::vector<uint8_t> makeFirmwareArchive(bool isStored)
    {
        const std::string path = (m_dir / "fw.zip").string();
        int error = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(archive, nullptr) << error;
        zip_source_t* source = zip_source_buffer(archive, m_firmware.data(), m_firmware.size(), 0);
        const zip_int64_t index = zip_file_add(archive, "fw.bin", source, 0);
        EXPECT_GE(index, 0);
        if (isStored) {
            // Stored bytes stand in the archive as they are, so a flipped byte changes the content
            // directly. In a deflated entry it hits the compressed stream.
            EXPECT_EQ(zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0), 0);
        }
        EXPECT_EQ(zip_close(archive), 0);
        return readFile(path);
    }

    const std::string m_firmware = binaryContent();
};

// Firmware archives come from outside: an entry whose bytes or declared size do not match its CRC fails to read in
// every form.
TEST_P(CZipFileCorruptEntry, FailsToRead)
{
    std::vector<uint8_t> bytes = makeFirmwareArchive(GetParam().isStored);
    {
        // The undamaged archive must read correctly first; otherwise the failures below could have
        // another cause than the damage.
        const zv::CZipFile intact(bytes.data(), bytes.size());
        std::string content;
        ASSERT_TRUE(intact.readEntry("fw.bin", content));
        ASSERT_EQ(content, m_firmware);
    }
    GetParam().corrupt(bytes);
    const zv::CZipFile zip(bytes.data(), bytes.size());
    // The directory itself is intact, so the archive still opens and the damage shows only on
    // reading.
    ASSERT_TRUE(zip.isOpen());

    std::string content = "stale";
    EXPECT_FALSE(zip.readEntry("fw.bin", content));
    EXPECT_TRUE(content.empty());

    uint8_t* buffer = nullptr;
    uint64_t size = 0;
    EXPECT_FALSE(zip.readEntryToNewArray("fw.bin", buffer, &size));
    delete[] buffer;

    // 3016 bytes, more than the 3000 of the real content, so that a lack of room cannot be the
    // reason for the failure.
    std::vector<uint8_t> fixed(m_firmware.size() + 16);
    size = fixed.size();
    EXPECT_FALSE(zip.readEntry("fw.bin", fixed.data(), &size));
    EXPECT_EQ(size, fixed.size()) << "size untouched on failure";
    // Also a caller who wants only the first bytes gets no unchecked data.
    uint8_t head[8] = {};
    // The flipped byte lies at offset 100 of the data, far behind these 8. The call can notice it
    // only by checking the whole entry before it reports success.
    size = sizeof(head);
    EXPECT_FALSE(zip.readEntry("fw.bin", head, &size));
}

// Flips one byte in the middle of the entry's data (after the local header and name).
void flipDataByte(std::vector<uint8_t>& bytes)
{
    // The local header has 30 bytes before the name. With the 6 of "fw.bin" the data starts at 36,
    // and the byte at 136 is changed. This counts on a header without an extra field.
    constexpr size_t kLocalHeaderBytes = 30;
    const size_t dataStart = kLocalHeaderBytes + std::strlen("fw.bin");
    bytes[dataStart + 100] ^= 0x01;
}

// The real size is 3000: a declared 5 would end the reading early, and 3100 promises 100 bytes
// that the stream does not have. In both cases the bytes themselves are intact and only the
// declared size is wrong.
INSTANTIATE_TEST_SUITE_P(
    Cases, CZipFileCorruptEntry,
    ::testing::Values(CorruptEntryCase{"StoredByteFlipped", true, flipDataByte},
                      CorruptEntryCase{"DeflatedByteFlipped", false, flipDataByte},
                      CorruptEntryCase{"DeclaredSizeCutStored", true,
                                       [](std::vector<uint8_t>& bytes) { declareUncompressedSize(bytes, 5); }},
                      CorruptEntryCase{"DeclaredSizeCutDeflated", false,
                                       [](std::vector<uint8_t>& bytes) { declareUncompressedSize(bytes, 5); }},
                      CorruptEntryCase{"DeclaredSizeLongerDeflated", false,
                                       [](std::vector<uint8_t>& bytes) { declareUncompressedSize(bytes, 3100); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The leading bytes of some data with the expected verdict and kind; kind is 0 where isZip is
// false.
struct SignatureCase
{
    const char* name;
    std::string data;
    bool isZip;
    int kind;
};

class IsZipArchiveSignature : public ::testing::TestWithParam<SignatureCase>
{
};

TEST_P(IsZipArchiveSignature, RecognisesTheFirstFourBytes)
{
    // 77 is no expected kind, so the check also proves that kind is written when the answer is no.
    // It is set again before the second overload, and the last call leaves the pointer out.
    int kind = 77;
    EXPECT_EQ(zv::isZipArchiveSignature(GetParam().data, &kind), GetParam().isZip);
    EXPECT_EQ(kind, GetParam().kind);
    kind = 77;
    const auto* data = reinterpret_cast<const uint8_t*>(GetParam().data.data());
    EXPECT_EQ(zv::isZipArchiveSignature(data, GetParam().data.size(), &kind), GetParam().isZip);
    EXPECT_EQ(kind, GetParam().kind);
    EXPECT_EQ(zv::isZipArchiveSignature(GetParam().data), GetParam().isZip);
}

// "MixedMarker" takes its third byte from one marker and its fourth from another, so the two must
// be checked as a pair. "OtherMarker" is a real ZIP signature, but one of a directory record and
// not of an archive's start.
INSTANTIATE_TEST_SUITE_P(Cases, IsZipArchiveSignature,
                         ::testing::Values(SignatureCase{"LocalFileHeader", std::string("PK\3\4rest", 8), true, 1},
                                           SignatureCase{"EmptyArchive", std::string("PK\5\6", 4), true, 2},
                                           SignatureCase{"Spanned", std::string("PK\7\x08", 4), true, 3},
                                           SignatureCase{"ThreeBytes", std::string("PK\3", 3), false, 0},
                                           SignatureCase{"OtherMarker", std::string("PK\1\2", 4), false, 0},
                                           SignatureCase{"MixedMarker", std::string("PK\3\6", 4), false, 0},
                                           SignatureCase{"Text", "<?xml", false, 0},
                                           SignatureCase{"Empty", "", false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The length of 4 would be enough for a signature, so only a check of the pointer prevents the
// read. kind must still be reset.
TEST(IsZipArchiveSignature, NullDataIsNoZip)
{
    int kind = 5;
    EXPECT_FALSE(zv::isZipArchiveSignature(nullptr, 4, &kind));
    EXPECT_EQ(kind, 0);
}

} // namespace
