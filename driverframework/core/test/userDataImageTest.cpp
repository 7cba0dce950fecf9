/*
 * Checks reading and writing of user data images in the version 2 layout and in the old one. The
 * parameterised cases feed hand-built images to readUserDataImage and compare the records and the
 * error message; the writer tests append records, seal the image and mostly read it back through
 * the same function. Layout arithmetic is spelled out in the expectations: a version 2 image has a
 * 12-byte header of format, area length and CRC, an old one an 8-byte header of format, length and
 * sum.
 */
#include "driverframework/userDataImage.h"

#include "memMGRTestLog.h"
#include "userDataTestImages.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zv::test {
namespace {

uint32_t getLE32(const UserDataImageBytes& image, size_t offset)
{
    return static_cast<uint32_t>(image[offset]) | (static_cast<uint32_t>(image[offset + 1]) << 8) |
           (static_cast<uint32_t>(image[offset + 2]) << 16) | (static_cast<uint32_t>(image[offset + 3]) << 24);
}

// An old record is one length byte and its text, without name or access. The sum adds up all area
// bytes, length bytes included, modulo 65536: for "ab" it is 2 + 97 + 98 = 197. An override of 0
// or more replaces the sum, so 0 can be forced too and only negative values mean the computed one.
Bytes oldImage(const std::vector<std::string>& records, int32_t sumOverride = -1)
{
    Bytes area;
    for (const std::string& record : records) {
        area.push_back(static_cast<uint8_t>(record.size()));
        appendText(area, record);
    }
    // The 16 zero bytes behind the area are covered by neither the length nor the sum, so a case
    // can turn them into a further record.
    Bytes image(8 + area.size() + 16, 0);
    std::copy(area.begin(), area.end(), image.begin() + 8);
    uint16_t sum = 0;
    for (const uint8_t byte : area) {
        sum = static_cast<uint16_t>(sum + byte);
    }
    if (sumOverride >= 0) {
        sum = static_cast<uint16_t>(sumOverride);
    }
    putLE32(image, 0, kUserDataFormatOld);
    image[4] = static_cast<uint8_t>(area.size());
    image[5] = static_cast<uint8_t>(area.size() >> 8);
    image[6] = static_cast<uint8_t>(sum);
    image[7] = static_cast<uint8_t>(sum >> 8);
    return image;
}

struct ExpectedRecord
{
    std::string name;
    std::string data;
    std::string password;
    int32_t access;
};

struct ReadCase
{
    const char* name;
    Bytes image;
    std::vector<ExpectedRecord> records;
    // Text that the one expected error message contains; null: no message.
    const char* pError = nullptr;
};

class readUserDataImageCases : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(readUserDataImageCases, GivesRecordsInImageOrder)
{
    const ReadCase& c = GetParam();
    CRecordingLogWriter log;
    // The list starts with one stale record, so the size check also shows that the reader replaces
    // earlier content, even when it finds no record.
    std::vector<UserDataRecord> records(1);
    readUserDataImage(c.image.data(), c.image.size(), records, log);
    // Has to stop the test on a mismatch, since the loop indexes both lists with the same counter.
    ASSERT_EQ(records.size(), c.records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].name, c.records[i].name) << i;
        EXPECT_EQ(records[i].data, c.records[i].data) << i;
        EXPECT_EQ(records[i].password.view(), c.records[i].password) << i;
        EXPECT_EQ(records[i].access, c.records[i].access) << i;
        EXPECT_EQ(records[i].validated, 1) << i;
    }
    if (c.pError) {
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_NE(log.errors[0].find(c.pError), std::string::npos) << log.errors[0];
    } else {
        // The message operand is evaluated only when the check fails, and then there is at least
        // one error to index.
        EXPECT_TRUE(log.errors.empty()) << log.errors[0];
    }
}

Bytes corruptedCRC()
{
    Bytes image = v2Image(v2Record("a", "b", 3));
    // Byte 8 is the lowest byte of the stored CRC. The area itself stays intact, so only the
    // checksum can cause the rejection.
    image[8] ^= 0x01;
    return image;
}

Bytes recordCrossingArea()
{
    // The second record claims 200 data bytes in an area that ends after 10.
    const Bytes first = v2Record("k", "v", 3);
    Bytes second{1, 'x', 200, 0, 'y'};
    const Bytes area = concat({first, second});
    // The length field covers the 6 bytes of the first record and the 5 of the second, 11 in all.
    // The CRC is computed over just these bytes and matches, so the reader gets as far as the bad
    // record.
    return v2Image(area, 512, static_cast<int64_t>(first.size() + 5));
}

// The sizes sit on the limits. A 64-byte image has room for an area of 52, so a length of 53 is
// one too many. The record "abc", "de" takes 1 + 3 + 2 + 2 + 1 = 9 bytes, which with the header
// makes exactly 21. Eleven bytes are one short of a header and give neither record nor message. In
// the old layout an empty record is skipped but still counted, so the text after it is Entry2 and
// not Entry1.
INSTANTIATE_TEST_SUITE_P(
    Cases, readUserDataImageCases,
    ::testing::Values(
        ReadCase{"Zeros", Bytes(512, 0), {}},
        ReadCase{"FirstAccessByteZero", v2Image(v2Record("name", "data", 0)), {}},
        ReadCase{"TwoRecords",
                 v2Image(concat({v2Record("n1", "d1", 3), v2Record("n2", "d2", 7, "pw")})),
                 {{"n1", "d1", "", 3}, {"n2", "d2", "pw", 7}}},
        ReadCase{"EmptyRecordIsSkipped",
                 v2Image(concat({v2Record("", "", 3), v2Record("later", "x", 1)})),
                 {{"later", "x", "", 1}}},
        ReadCase{"ZeroByteCutsNameAndData",
                 v2Image(v2Record(std::string("ab\0cd", 5), std::string("x\0y", 3), 5, std::string("p\0q", 3))),
                 {{"ab", "x", "p", 5}}},
        ReadCase{"CRCMismatchGivesNoRecord", corruptedCRC(), {}, "Checksum result:"},
        ReadCase{"AreaLongerThanImage", v2Image(v2Record("a", "b", 3), 64, 53), {}, "exceeds the image"},
        ReadCase{"RecordCrossingAreaKeepsEarlierRecords", recordCrossingArea(), {{"k", "v", "", 3}}},
        ReadCase{"AreaFilledToLastByte", v2Image(v2Record("abc", "de", 3), 21), {{"abc", "de", "", 3}}},
        ReadCase{"ImageOfElevenBytes", Bytes{0x02, 0x00, 0x9A, 0x02, 0, 0, 0, 0, 0, 0, 0}, {}},
        ReadCase{"OldLayoutEmptyWithSumZero", oldImage({}), {}},
        ReadCase{"OldLayoutEmptyWithSum", oldImage({}, 5), {}, "Userdata wrong Checksumm=5"},
        ReadCase{"OldLayoutLengths302",
                 oldImage({"abc", "", "de"}),
                 {{"Entry0", "abc", "", 3}, {"Entry2", "de", "", 3}}},
        ReadCase{"OldLayoutWrongSum", oldImage({"abc"}, 1), {}, "Userdata wrong Checksumm=1"},
        ReadCase{"OldLayoutAreaLongerThanImage",
                 Bytes{0x42, 0x42, 0x32, 0xC2, 0x10, 0x00, 0x00, 0x00, 1, 2},
                 {},
                 "exceeds the image"},
        ReadCase{"OldLayoutRecordCrossingArea",
                 [] {
                     Bytes image = oldImage({"ab"});
                     // One more length byte that claims 9 bytes in an area that ends behind it.
                     image[4] = 4;
                     // The area of "ab" takes 3 bytes, so this is the first byte behind it, which
                     // the length of 4 now takes in.
                     image[8 + 3] = 9;
                     // The sum has to include the added byte, or the image would be refused as a
                     // whole and Entry0 lost. 2 + 97 + 98 + 9 = 206 fits in one byte, so the high
                     // byte is 0.
                     image[6] = static_cast<uint8_t>(2 + 'a' + 'b' + 9);
                     image[7] = 0;
                     return image;
                 }(),
                 {{"Entry0", "ab", "", 3}}}),
    [](const auto& info) { return std::string(info.param.name); });

UserDataRecord makeRecord(const std::string& name, const std::string& data, int32_t access,
                          const std::string& password = "")
{
    UserDataRecord record;
    record.name = name;
    record.data = data;
    record.access = access;
    record.password.assign(password);
    return record;
}

TEST(UserDataImageWriter, SealsWholeAreaWithZlibCRC)
{
    UserDataImageWriter writer(512);
    ASSERT_TRUE(writer.append(makeRecord("n", "d", 7, "secret")));
    ASSERT_EQ(writer.seal(), 0);
    const UserDataImageBytes& image = writer.image();
    ASSERT_EQ(image.size(), 512u);
    EXPECT_EQ(getLE32(image, 0), kUserDataFormatVersion2);
    EXPECT_EQ(getLE32(image, 4), 500u);
    // The CRC runs over all 500 area bytes and not just over the record, so the unused rest of the
    // area is protected as well.
    EXPECT_EQ(getLE32(image, 8), static_cast<uint32_t>(crc32(0, image.data() + 12, 500)));

    CRecordingLogWriter log;
    std::vector<UserDataRecord> records;
    readUserDataImage(image.data(), image.size(), records, log);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].password.view(), "secret");
}

TEST(UserDataImageWriter, CutsNameAndPasswordTo255Bytes)
{
    const UserDataRecord record = makeRecord(std::string(300, 'n'), "d", 7, std::string(300, 'p'));
    // The 260 are the length byte of the name, two for the data length, the access byte, the
    // length byte of the password and its 255 bytes. One length byte cannot express more than 255,
    // hence the cut.
    EXPECT_EQ(userDataRecordBytes(record), 255u + 1u + 260u);
    UserDataImageWriter writer(1024);
    ASSERT_TRUE(writer.append(record));
    EXPECT_EQ(writer.availableBytes(), 1024u - 12u - 516u);
    ASSERT_EQ(writer.seal(), 0);
    CRecordingLogWriter log;
    std::vector<UserDataRecord> records;
    readUserDataImage(writer.image().data(), writer.image().size(), records, log);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, std::string(255, 'n'));
    EXPECT_EQ(records[0].password.view(), std::string(255, 'p'));
}

TEST(UserDataImageWriter, EmptyPasswordWritesZeroLengthByte)
{
    UserDataImageWriter writer(64);
    const UserDataRecord record = makeRecord("ab", "c", 5);
    EXPECT_EQ(userDataRecordBytes(record), 2u + 1u + 5u);
    ASSERT_TRUE(writer.append(record));
    const UserDataImageBytes& image = writer.image();
    // Access 5 has the password bit set, so the length byte follows even for an empty password.
    // Without it a reader would take the next record's first byte for that length.
    const UserDataImageBytes expected{2, 'a', 'b', 1, 0, 'c', 5, 0};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), image.begin() + 12));
    EXPECT_EQ(writer.availableBytes(), 64u - 12u - 8u);
}

TEST(UserDataImageWriter, RecordsOfExactlyTheAreaFitAndOneByteMoreDoesNot)
{
    // Area of 20 bytes: 4 + 16 data bytes fill it.
    UserDataImageWriter exact(32);
    EXPECT_TRUE(exact.append(makeRecord("", std::string(16, 'x'), 3)));
    EXPECT_EQ(exact.availableBytes(), 0u);
    ASSERT_EQ(exact.seal(), 0);
    CRecordingLogWriter log;
    std::vector<UserDataRecord> records;
    readUserDataImage(exact.image().data(), exact.image().size(), records, log);
    // A record with an empty name still counts when it has data; the reader skips one where both
    // are empty. No end mark is needed when the records fill the area.
    ASSERT_EQ(records.size(), 1u);

    UserDataImageWriter tooSmall(32);
    EXPECT_TRUE(tooSmall.append(makeRecord("a", "b", 3)));
    // The first record takes 6 of the 20 bytes and leaves 14, while this one needs 4 + 15 = 19.
    // The refused append must leave the free space as it was.
    EXPECT_FALSE(tooSmall.append(makeRecord("", std::string(15, 'x'), 3)));
    EXPECT_EQ(tooSmall.availableBytes(), 20u - 6u);
}

TEST(SecretString, ComparesLengthAndBytes)
{
    EXPECT_TRUE(SecretString("abc").equals(SecretString("abc")));
    EXPECT_FALSE(SecretString("abc").equals(SecretString("abd")));
    EXPECT_FALSE(SecretString("abc").equals(SecretString("ab")));
    EXPECT_FALSE(SecretString("").equals(SecretString("a")));
    // An empty text and a default-constructed secret count as the same value.
    EXPECT_TRUE(SecretString("").equals(SecretString()));
    SecretString secret("xyz");
    secret.clear();
    EXPECT_TRUE(secret.empty());
}

} // namespace
} // namespace zv::test
