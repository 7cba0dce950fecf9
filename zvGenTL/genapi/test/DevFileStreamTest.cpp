// Device files written and read through the file access features of a fake device's file store.
#include <genapi/CNodeMapRef.h>
#include <genapi/DevFileStream.h>

#include <genapitest/CDescriptionBuilder.h>
#include <genapitest/CFileAccessPort.h>

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <string>
#include <vector>

using namespace zv::GenApi;
using zv::GenApi::test::CDescriptionBuilder;
using zv::GenApi::test::CFileAccessPort;
using Operation = CFileAccessPort::Operation;

namespace {

// The transfer size given to the fake device. Streams have to split longer data into pieces of at
// most this many bytes.
constexpr int64_t kBufferBytes = 1024;

// The fake device describes its own file access features into the builder, so the loaded map and
// the port behind it agree on names and addresses. Each test starts with a fresh device.
class DevFileStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CDescriptionBuilder builder;
        m_port.describe(builder);
        m_nodeMap._LoadXMLFromString(builder.xml());
        // A failed assertion in SetUp keeps the test body from running on an unconnected map.
        ASSERT_TRUE(m_nodeMap._Connect(&m_port));
    }

    // index * 31 alone repeats every 256 bytes, which would make all 1024-byte pieces equal and
    // hide a swapped or repeated one. The added index / 256 shifts each block: piece 0 starts with
    // 0, piece 1 with 4, piece 2 with 8.
    static std::string pattern(size_t size)
    {
        std::string data(size, '\0');
        for (size_t index = 0; index < size; ++index)
            data[index] = static_cast<char>(index * 31 + index / 256);
        return data;
    }

    std::string stored(const std::string& file)
    {
        const std::vector<uint8_t>& data = m_port.files()[file];
        return std::string(data.begin(), data.end());
    }

    // Declared before the node map, which is connected to it by pointer, and so destroyed after
    // it.
    CFileAccessPort m_port{{"DeviceFirmware", "UserData"}, kBufferBytes};
    CNodeMapRef m_nodeMap;
};

TEST_F(DevFileStreamTest, WritesTruncatedInBufferPiecesAndCloses)
{
    // The old content is longer than the new and made of other bytes, so anything left over after
    // 10000 bytes would show that the file was not truncated.
    m_port.files()["DeviceFirmware"] = std::vector<uint8_t>(20000, 0xEE);
    const std::string data = pattern(10000);
    {
        ODevFileStream out(m_nodeMap._GetNodeMap(), "DeviceFirmware");
        ASSERT_TRUE(out.is_open());
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        out.close();
        EXPECT_FALSE(out.fail());
    }
    std::vector<Operation> expected{{"Open Write", "DeviceFirmware", 0, 0}};
    // Ten writes are expected: nine full ones at offsets 0 to 8192 and a last one at 9216 with the
    // remaining 784 bytes.
    for (int64_t offset = 0; offset < 10000; offset += kBufferBytes)
        expected.push_back({"Write", "DeviceFirmware", offset, std::min<int64_t>(kBufferBytes, 10000 - offset)});
    expected.push_back({"Close", "DeviceFirmware", 0, 0});
    EXPECT_EQ(m_port.operations(), expected);
    EXPECT_EQ(stored("DeviceFirmware"), data);
}

TEST_F(DevFileStreamTest, ReadsBackWhatWasWritten)
{
    const std::string data = pattern(3000);
    m_port.files()["UserData"].assign(data.begin(), data.end());
    IDevFileStream in(m_nodeMap._GetNodeMap(), "UserData");
    ASSERT_TRUE(in.is_open());
    const std::string read((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(read, data);
    in.close();
    EXPECT_FALSE(in.bad());
    // At least an open, three reads and a close for 3000 bytes. The count is a minimum, as one
    // more read may be needed to notice the end of the file.
    ASSERT_GE(m_port.operations().size(), 5u);
    EXPECT_EQ(m_port.operations().front(), (Operation{"Open Read", "UserData", 0, 0}));
    // Index 3 is the third read, after the open at 0. It asks for a full buffer although only 952
    // bytes are left: the device decides how much it returns.
    EXPECT_EQ(m_port.operations()[3], (Operation{"Read", "UserData", 2048, kBufferBytes}));
    EXPECT_EQ(m_port.operations().back(), (Operation{"Close", "UserData", 0, 0}));
}

// What goes wrong on the device, and which stream state it must leave.
struct FailureCase
{
    const char* name;
    // Null when no operation is made to fail and only the claimed result is wrong.
    const char* failedOperation;
    // Counts from 0 among the operations of that name, so 2 is the third write.
    size_t failedIndex;
    // Bytes the device claims for every transfer; negative: it tells the truth.
    int64_t claimedResult;
    bool isReading;
};

class DevFileStreamFailure : public DevFileStreamTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(DevFileStreamFailure, FailsTheStreamAndStillCloses)
{
    const FailureCase& failure = GetParam();
    if (failure.failedOperation != nullptr)
        m_port.failOperation(failure.failedOperation, failure.failedIndex);
    if (failure.claimedResult >= 0)
        m_port.overrideResult(failure.claimedResult);
    // 5000 bytes make five transfers, the last with 904 bytes, so index 4 is the final write.
    const std::string data = pattern(5000);
    if (failure.isReading) {
        m_port.files()["UserData"].assign(data.begin(), data.end());
        IDevFileStream in(m_nodeMap._GetNodeMap(), "UserData");
        ASSERT_TRUE(in.is_open());
        std::vector<char> read(data.size());
        in.read(read.data(), static_cast<std::streamsize>(read.size()));
        // bad() instead of fail(), because a read that merely meets the end of the file also sets
        // the fail state.
        EXPECT_TRUE(in.bad());
        in.close();
    } else {
        ODevFileStream out(m_nodeMap._GetNodeMap(), "UserData");
        ASSERT_TRUE(out.is_open());
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        out.close();
        // Checked after close(), as the last piece may still be buffered until then and its error
        // would not show earlier.
        EXPECT_TRUE(out.fail());
    }
    // An error in a transfer must not leave the file open on the device.
    EXPECT_EQ(m_port.operations().back().name, "Close");
}

// A claim of 1025 bytes is more than any request and must not be believed. A claim of 0 for a
// write means no progress, which must end as an error and not as endless repetition. -1 leaves the
// device's own results in place.
INSTANTIATE_TEST_SUITE_P(Cases, DevFileStreamFailure,
                         ::testing::Values(FailureCase{"ThirdWriteFails", "Write", 2, -1, false},
                                           FailureCase{"LastWriteFails", "Write", 4, -1, false},
                                           FailureCase{"DeviceClaimsMoreWritten", nullptr, 0, kBufferBytes + 1, false},
                                           FailureCase{"DeviceWritesNothing", nullptr, 0, 0, false},
                                           FailureCase{"SecondReadFails", "Read", 1, -1, true},
                                           FailureCase{"DeviceClaimsMoreRead", nullptr, 0, kBufferBytes + 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DevFileStreamTest, FailedCloseFailsTheStream)
{
    // The data itself arrives and only the close fails, so the stream's state is the one sign of
    // the error.
    m_port.failOperation("Close", 0);
    ODevFileStream out(m_nodeMap._GetNodeMap(), "UserData");
    out << "settings";
    out.close();
    EXPECT_TRUE(out.fail());
    EXPECT_EQ(stored("UserData"), "settings");
}

TEST_F(DevFileStreamTest, RefusesUnknownFilesAndModesWithoutTouchingTheDevice)
{
    ODevFileStream unknown(m_nodeMap._GetNodeMap(), "../../etc/passwd");
    EXPECT_FALSE(unknown.is_open());
    EXPECT_TRUE(unknown.fail());
    ODevFileStream appending(m_nodeMap._GetNodeMap(), "UserData", std::ios::out | std::ios::app);
    EXPECT_FALSE(appending.is_open());
    // The device knows the name UserData, but nothing has been stored under it yet, so this open
    // is sent and fails there. The two before it are refused earlier: one for its name, the other
    // for its append mode.
    IDevFileStream missing(m_nodeMap._GetNodeMap(), "UserData");
    EXPECT_FALSE(missing.is_open());
    // Only the open of a file that does not exist reached the device.
    EXPECT_EQ(m_port.operations(), (std::vector<Operation>{{"Open Read", "UserData", 0, 0}}));

    CNodeMapRef bare;
    // A map without file access features can't be attached, and opening through the unattached
    // adapter returns false.
    bare._LoadXMLFromString(CDescriptionBuilder().intReg("R", 0, 4).xml());
    FileProtocolAdapter adapter;
    EXPECT_FALSE(adapter.attach(bare._GetNodeMap()));
    EXPECT_FALSE(adapter.openFile("UserData", std::ios::in));
}

TEST_F(DevFileStreamTest, AdapterMovesPiecesAtAnyOffset)
{
    FileProtocolAdapter adapter;
    ASSERT_TRUE(adapter.attach(m_nodeMap._GetNodeMap()));
    EXPECT_EQ(adapter.getBufSize("UserData", std::ios::out), kBufferBytes);
    ASSERT_TRUE(adapter.openFile("UserData", std::ios::out));
    const std::string data = pattern(1500);
    // One call moves 1500 bytes from offset 100, more than one 1024-byte buffer, so the adapter
    // has to split it and add up the results.
    EXPECT_EQ(adapter.write(data.data(), 100, static_cast<std::streamsize>(data.size()), "UserData"), 1500);
    EXPECT_TRUE(adapter.closeFile("UserData"));
    ASSERT_TRUE(adapter.openFile("UserData", std::ios::in));
    std::string read(2000, '\0');
    // Asks for 2000 bytes, but the file ends at 1600, so 1500 are returned: a short read is no
    // error.
    EXPECT_EQ(adapter.read(read.data(), 100, 2000, "UserData"), 1500);
    EXPECT_EQ(read.substr(0, 1500), data);
    // Offset plus size would exceed the range of int64_t, which must give -1 instead of a wrapped,
    // negative end.
    EXPECT_EQ(adapter.read(read.data(), std::numeric_limits<int64_t>::max() - 10, 100, "UserData"), -1);
    EXPECT_TRUE(adapter.closeFile("UserData"));
}

} // namespace
