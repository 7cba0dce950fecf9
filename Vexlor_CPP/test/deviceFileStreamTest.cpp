// Device files as C++ streams, over file access features the tests add below "Camera/GenICam" of the GenICam test
// device and a device in memory behind their execute method.
#include "genICamTestEnvironment.h"

#include "Vexlor_CPP/Vexlor_riruvur_GenICam_FileStream.h"
#include "cCallLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ios>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vexlortest {
namespace {

// Runs the C++ device file streams against a device kept in memory. addFileAccess creates the
// feature properties and registers a method that carries a pointer to the MemoryDevice; when a
// stream runs that method, execute reads operation, offset and length from the properties, works
// on one string per file and writes status and result back. Properties are thus the only path
// between stream and device. The tests set limits or refusals on m_device, use a stream, then
// compare the device's log and files with what they expect. Many logs are compared after the
// stream's scope has ended, because its destructor closes the file.
constexpr const char* kUserFile = "UserFile";
constexpr int64_t kUserFileEntry = 0;
// The operation, mode and status values are positions in the entry lists that addFileAccess passes
// to its lambda: "Read" is third in "Open", "Close", "Read", "Write", hence 2. Reordering a list
// there means changing the constants here.
constexpr int64_t kOpen = 0;
constexpr int64_t kClose = 1;
constexpr int64_t kRead = 2;
constexpr int64_t kWrite = 3;
constexpr int64_t kOpenForWriting = 1;
constexpr int64_t kSuccess = 0;
constexpr int64_t kFailure = 1;
constexpr uint32_t kDefaultCapacity = 4096;
// Far above the longest test file of 10001 bytes, so the offset limit matters only where a test
// lowers it.
constexpr int64_t kDefaultOffsetMaximum = 1 << 20;
constexpr std::char_traits<char>::int_type kEof = std::char_traits<char>::eof();

const std::ios_base::openmode kUpload = std::ios_base::out | std::ios_base::trunc;

// The device's side of the file access: one file per file selector entry, the operations it executed as text and
// how it answers reads and writes.
struct MemoryDevice
{
    // A handle stays INVALID_ID when the test leaves its feature out.
    HOBJ hSelector = INVALID_ID;
    HOBJ hOperation = INVALID_ID;
    HOBJ hOpenMode = INVALID_ID;
    HOBJ hBuffer = INVALID_ID;
    HOBJ hOffset = INVALID_ID;
    HOBJ hLength = INVALID_ID;
    HOBJ hStatus = INVALID_ID;
    HOBJ hResult = INVALID_ID;
    HOBJ hExecute = INVALID_ID;
    // Keyed by the value of the file selector. execute looks files up with operator[], so a file
    // no test filled exists as an empty one from the first operation on it.
    std::map<int64_t, std::string> files;
    // "Open <file> Read|Write", "Close <file>", "Read <offset> <length>", "Write <offset> <length> <block size>".
    std::vector<std::string> log;
    // The binary block of the last write.
    std::string lastBlock;
    // The most bytes one read delivers or one write takes, reporting "Success".
    int64_t transferLimit = std::numeric_limits<int64_t>::max();
    // The size a file may grow to; a write beyond it takes what fits and reports "Failure".
    int64_t fileLimit = std::numeric_limits<int64_t>::max();
    // A refusal changes the reported status only: the operation is still logged, and a refused
    // open for writing still empties the file.
    bool refusesOpen = false;
    bool refusesClose = false;

    // Carries out the operation the properties describe at this moment. The status is written for
    // every operation, unknown ones included, while the result is written by reads and writes
    // alone; after an open or close it still holds the earlier value.
    void execute()
    {
        const int64_t file = tc::readInt64(hSelector);
        const std::string name = file == kUserFileEntry ? kUserFile : "Other";
        std::string& content = files[file];
        int64_t status = kSuccess;
        switch (tc::readInt64(hOperation)) {
        case kOpen: {
            const bool isForWriting = tc::readInt64(hOpenMode) == kOpenForWriting;
            log.push_back("Open " + name + (isForWriting ? " Write" : " Read"));
            if (isForWriting)
                content.clear();
            status = refusesOpen ? kFailure : kSuccess;
            break;
        }
        case kClose:
            log.push_back("Close " + name);
            status = refusesClose ? kFailure : kSuccess;
            break;
        case kRead: {
            const int64_t offset = tc::readInt64(hOffset);
            const int64_t length = tc::readInt64(hLength);
            log.push_back("Read " + std::to_string(offset) + " " + std::to_string(length));
            // substr throws for a start beyond the end, so the start is held to the file size. A
            // read at 10001 of a 10001 byte file then gives an empty block and the result 0, which
            // the stream takes as the end.
            const size_t start = std::min(static_cast<size_t>(offset), content.size());
            // Bounded three ways: by the length asked for, by transferLimit and, inside substr, by
            // the end of the file. Asking for 4096 bytes at 8192 of 10001 gives 1809.
            const std::string bytes = content.substr(start, static_cast<size_t>(std::min(length, transferLimit)));
            writeBlock(bytes);
            tc::writeInt64(hResult, static_cast<int64_t>(bytes.size()));
            break;
        }
        case kWrite: {
            const int64_t offset = tc::readInt64(hOffset);
            const int64_t length = tc::readInt64(hLength);
            lastBlock = readBlock();
            log.push_back("Write " + std::to_string(offset) + " " + std::to_string(length) + " " +
                          std::to_string(lastBlock.size()));
            // Counted from the length property, not from the block, so padding at the end of a
            // block never reaches the file: length 1809 with a block of 1812 stores 1809 bytes.
            int64_t taken = std::min(length, transferLimit);
            // With fileLimit 12, a write of 8 bytes at 8 would end at 16, so 12 - 8 = 4 bytes are
            // taken and the status is a failure. An offset already past the limit would give a
            // negative count, which becomes 0.
            if (offset + taken > fileLimit) {
                taken = std::max<int64_t>(fileLimit - offset, 0);
                status = kFailure;
            }
            // Growing first keeps the offset inside the string, as replace throws for a position
            // past the end. Any gap before the offset fills with zero bytes.
            if (content.size() < static_cast<size_t>(offset + taken))
                content.resize(static_cast<size_t>(offset + taken));
            content.replace(static_cast<size_t>(offset), static_cast<size_t>(taken), lastBlock, 0,
                            static_cast<size_t>(taken));
            tc::writeInt64(hResult, taken);
            break;
        }
        default:
            status = kFailure;
        }
        tc::writeInt64(hStatus, status);
    }
    // Fetches the whole binary block, padding included. The string starts at the buffer's full
    // capacity because the size is not known beforehand; the call sets size to the bytes there
    // are, and the string is cut to that.
    std::string readBlock() const
    {
        std::string bytes(tc::getParam(hBuffer, pidMaxBinaryDataSize).value.uintRep, '\0');
        uint32_t size = static_cast<uint32_t>(bytes.size());
        tc::check(hBuffer, zvPropGetValAsBinaryDataEx(hBuffer, bytes.data(), &size, 0, tc::kCallerFlag));
        bytes.resize(size);
        return bytes;
    }
    // A char pointer carries no length and the bytes may contain zeros, so the byte count goes
    // along in a ParamRecord of its own.
    void writeBlock(const std::string& bytes) const
    {
        ZvValSlot slot{};
        slot.textVal = bytes.data();
        const ZvValBufferView view{tc::kTypeString, 1, &slot};
        ParamRecord size{};
        size.type = prtUInt;
        size.value.uintRep = static_cast<uint32_t>(bytes.size());
        tc::check(hBuffer, zvPropSetVal(hBuffer, &view, 0, 2, &size, 1, tc::kCallerFlag));
    }
};

// The first user record holds the MemoryDevice pointer given to addMethod. The return value is 0
// even when the operation fails, since such failures are reported through the status property.
int executeFileOperation(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t, ParamRecord*, size_t)
{
    static_cast<MemoryDevice*>(pUserRecords[0].value.ptrRep)->execute();
    return 0;
}

// Bytes of every value, zero bytes among them.
std::string pattern(size_t size)
{
    std::string bytes(size, '\0');
    // 7 is odd, so 256 neighbouring indexes give 256 different bytes, and i / 256 shifts each
    // following run by one. Byte 0 is 0, byte 256 is 1 and byte 4096 is 16, so a chunk stored at
    // the wrong place does not compare equal.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 256);
    return bytes;
}

class DeviceFileTest : public GenICamTest
{
protected:
    // The file access features but those left out, with an access buffer of that capacity; "FileSize" only when
    // asked for.
    void addFileAccess(uint32_t capacity = kDefaultCapacity, const std::set<std::string>& leftOut = {},
                       bool hasFileSize = false)
    {
        const HOBJ hGenICam = genICamList();
        // Adds one integer feature and numbers its entries by position. A name in leftOut yields
        // INVALID_ID and no property, which is how MissingFeature takes one away.
        const auto feature = [&](const char* name, const std::vector<const char*>& entries) {
            if (leftOut.count(name) != 0)
                return INVALID_ID;
            const HOBJ hProp = addProperty(hGenICam, name, tc::kTypeInt64);
            for (size_t i = 0; i < entries.size(); ++i)
                tc::addTranslation(hProp, entries[i], static_cast<int64_t>(i));
            return hProp;
        };
        m_device.hSelector = feature("FileSelector", {kUserFile, "Other"});
        m_device.hOperation = feature("FileOperationSelector", {"Open", "Close", "Read", "Write"});
        m_device.hOpenMode = feature("FileOpenMode", {"Read", "Write"});
        m_device.hOffset = feature("FileAccessOffset", {});
        // A left-out offset has no property to put a maximum on.
        if (m_device.hOffset != INVALID_ID)
            tc::writeInt64(m_device.hOffset, kDefaultOffsetMaximum, tc::kLimitMaximum);
        m_device.hLength = feature("FileAccessLength", {});
        m_device.hStatus = feature("FileOperationStatus", {"Success", "Failure"});
        m_device.hResult = feature("FileOperationResult", {});
        // The handle is not kept, as the device never uses the size; tests find the property by
        // its name.
        if (hasFileSize)
            feature("FileSize", {});
        if (leftOut.count("FileAccessBuffer") == 0) {
            m_device.hBuffer =
                addProperty(hGenICam, "FileAccessBuffer", tc::kTypeString, kReadWrite | cfContainsBinaryData);
            // The capacity in bytes, from which the stream sizes its chunks and readBlock its
            // string.
            tc::setUIntParam(m_device.hBuffer, pidMaxBinaryDataSize, prtUInt, capacity);
        }
        if (leftOut.count("FileOperationExecute") == 0)
            m_device.hExecute = addMethod(hGenICam, "FileOperationExecute@i", executeFileOperation, &m_device);
    }
    va::Device* dev() { return &genICamDevice(); }
    // Writes the bytes to the user file through an output stream; whether the stream stayed good.
    bool upload(const std::string& bytes)
    {
        // The flush pushes the buffered bytes to the device, so that a failed write shows in the
        // result. The result is taken before the destructor closes the file; a refused close would
        // not show in it, but the close is in the log once upload has returned.
        vg::ODevFileStreamBase<> out;
        out.open(dev(), kUserFile, kUpload);
        EXPECT_TRUE(out.good());
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        return out.good();
    }
    std::string download()
    {
        vg::IDevFileStreamBase<> in;
        in.open(dev(), kUserFile, std::ios_base::in);
        EXPECT_TRUE(in.good());
        // Reads straight from the stream buffer, so whitespace and zero bytes come through
        // unchanged. The iterators simply stop at the end and set no state on the stream.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The registered method keeps this address, so the device has to stay in place as long as a
    // stream can run operations. The streams are locals of the test bodies and end before the
    // fixture does.
    MemoryDevice m_device;
};

TEST_F(DeviceFileTest, UploadGoesInBufferChunksWithTheRemainderPaddedAndReadsBack)
{
    addFileAccess();
    // 10001 = 4096 + 4096 + 1809. The remainder goes out as a block of 1812 bytes, the next
    // multiple of four, while the length property still says 1809.
    const std::string bytes = pattern(10001);
    EXPECT_TRUE(upload(bytes));
    EXPECT_EQ(m_device.log,
              (std::vector<std::string>{"Open UserFile Write", "Write 0 4096 4096", "Write 4096 4096 4096",
                                        "Write 8192 1809 1812", "Close UserFile"}));
    EXPECT_EQ(m_device.lastBlock, bytes.substr(8192) + std::string(3, '\0'));
    EXPECT_EQ(m_device.files[kUserFileEntry], bytes);
    m_device.log.clear();
    EXPECT_EQ(download(), bytes);
    // The third chunk comes short and the rest of it is asked for after the bytes delivered; the next read
    // delivers nothing, the end of the file.
    EXPECT_EQ(m_device.log,
              (std::vector<std::string>{"Open UserFile Read", "Read 0 4096", "Read 4096 4096", "Read 8192 4096",
                                        "Read 10001 2287", "Read 10001 4096", "Close UserFile"}));
}

// close writes what the buffer holds and closes the file before the stream is gone, once; a refused close fails the
// stream.
TEST_F(DeviceFileTest, CloseWritesTheBufferAndClosesTheFileOnce)
{
    addFileAccess();
    {
        vg::ODevFileStreamBase<> out;
        out.open(dev(), kUserFile, kUpload);
        out.write("abcdef", 6);
        // Six bytes fit into the 4096 byte buffer, so nothing but the open has reached the device
        // yet.
        EXPECT_EQ(m_device.log, (std::vector<std::string>{"Open UserFile Write"}));
        out.close();
        EXPECT_TRUE(out.good());
        EXPECT_EQ(m_device.files[kUserFileEntry], "abcdef");
        // The length is 6 and the block is padded to 8, the next multiple of four.
        EXPECT_EQ(m_device.log, (std::vector<std::string>{"Open UserFile Write", "Write 0 6 8", "Close UserFile"}));
    }
    EXPECT_EQ(m_device.log.size(), 3u) << "the destructor closes nothing more";

    m_device.log.clear();
    m_device.refusesClose = true;
    vg::ODevFileStreamBase<> refused;
    refused.open(dev(), kUserFile, kUpload);
    refused.write("x", 1);
    refused.close();
    EXPECT_TRUE(refused.fail());
    // The buffer is written before the close is tried, so the byte is in the file although the
    // stream failed.
    EXPECT_EQ(m_device.files[kUserFileEntry], "x");
    // Closing a stream that is not open fails it too.
    vg::ODevFileStreamBase<> never;
    never.close();
    EXPECT_TRUE(never.fail());
}

TEST_F(DeviceFileTest, TheAdapterReportsFileSizeOrMinusOne)
{
    addFileAccess(kDefaultCapacity, {}, true);
    // 5 << 32 needs more than 32 bits and its lower half is 0, so a size cut to 32 bits on the way
    // would come out as 0.
    tc::writeInt64(static_cast<HOBJ>(handleOf(genICamList(), "FileSize")), int64_t{5} << 32);
    vg::IDevFileStreamBase<> in;
    EXPECT_EQ(in.getFileProtocolAdapter(), nullptr);
    // The file holds 4 bytes while the feature says 5 << 32: the expected size is that of the
    // feature, not of the content.
    m_device.files[kUserFileEntry] = "data";
    in.open(dev(), kUserFile, std::ios_base::in);
    ASSERT_NE(in.getFileProtocolAdapter(), nullptr);
    EXPECT_EQ(in.getFileProtocolAdapter()->getFileSize(), int64_t{5} << 32);
}

TEST_F(DeviceFileTest, WithoutFileSizeTheAdapterReportsMinusOne)
{
    addFileAccess();
    m_device.files[kUserFileEntry] = "data";
    vg::IDevFileStreamBase<> in;
    in.open(dev(), kUserFile, std::ios_base::in);
    ASSERT_NE(in.getFileProtocolAdapter(), nullptr);
    EXPECT_EQ(in.getFileProtocolAdapter()->getFileSize(), -1);
}

struct CapacityCase
{
    const char* name;
    uint32_t capacity;
    std::vector<std::string> log; // of an upload of 20 bytes; empty: the stream fails to open
};

class AccessBufferCapacity : public DeviceFileTest, public ::testing::WithParamInterface<CapacityCase>
{
};

// A chunk is the capacity rounded down to a multiple of four: 10 gives 8, 7 gives 4, and 3 gives
// 0, with which the open fails. The 20 bytes then take three writes with chunks of 8 and five with
// chunks of 4.
TEST_P(AccessBufferCapacity, SizesTheChunksInWholeWords)
{
    addFileAccess(GetParam().capacity);
    const std::string bytes = pattern(20);
    {
        vg::ODevFileStreamBase<> out;
        out.open(dev(), kUserFile, kUpload);
        // The close is already logged while the stream object exists, so it comes from the failed
        // open and not from the destructor.
        if (GetParam().log.empty()) {
            EXPECT_TRUE(out.fail());
            // The file the device opened is closed again.
            EXPECT_EQ(m_device.log, (std::vector<std::string>{"Open UserFile Write", "Close UserFile"}));
            return;
        }
        // Neither flushed nor closed here; leaving the block makes the destructor write the rest
        // and close the file, so the log is complete only after it.
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    EXPECT_EQ(m_device.log, GetParam().log);
    EXPECT_EQ(m_device.files[kUserFileEntry], bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Capacities, AccessBufferCapacity,
    ::testing::Values(CapacityCase{"AWholeFile", 64, {"Open UserFile Write", "Write 0 20 20", "Close UserFile"}},
                      CapacityCase{
                          "TenBytesMoveEight",
                          10,
                          {"Open UserFile Write", "Write 0 8 8", "Write 8 8 8", "Write 16 4 4", "Close UserFile"}},
                      CapacityCase{"SevenBytesMoveFour",
                                   7,
                                   {"Open UserFile Write", "Write 0 4 4", "Write 4 4 4", "Write 8 4 4", "Write 12 4 4",
                                    "Write 16 4 4", "Close UserFile"}},
                      // Chunks of 0 bytes never end a transfer.
                      CapacityCase{"ThreeBytes", 3, {}}, CapacityCase{"None", 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ModeCase
{
    const char* name;
    std::ios_base::openmode mode;
    const char* opened; // the device's log entry; null: the mode is refused
};

class OpenMode : public DeviceFileTest, public ::testing::WithParamInterface<ModeCase>
{
};

// The mode reaches the device as given: even an output stream opens the file for reading when it
// gets in alone, and out wins when both are set. Append or binary alone contains none of the three
// deciding flags and is refused.
TEST_P(OpenMode, OpensForWritingWithOutOrTruncElseForReadingWithIn)
{
    addFileAccess();
    const CCallRecording recording;
    {
        vg::ODevFileStreamBase<> out;
        out.open(dev(), kUserFile, GetParam().mode);
        EXPECT_EQ(out.fail(), GetParam().opened == nullptr);
    }
    if (GetParam().opened == nullptr) {
        EXPECT_TRUE(m_device.log.empty());
        EXPECT_TRUE(recording.callsOf("OBJ_Execute").empty());
        // A refused mode is found out only after the file was selected: the selector is set once
        // to the file's name, yet no method runs. Calls on other handles are filtered out.
        std::vector<std::string> selected;
        for (const CCall& call : recording.callsOf("OBJ_SetS"))
            if (call.handle == static_cast<int>(m_device.hSelector))
                selected.push_back(call.text);
        EXPECT_EQ(selected, std::vector<std::string>{kUserFile});
    } else {
        // Nothing was written, so the close follows the open.
        EXPECT_EQ(m_device.log, (std::vector<std::string>{GetParam().opened, "Close UserFile"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, OpenMode,
                         ::testing::Values(ModeCase{"In", std::ios_base::in, "Open UserFile Read"},
                                           ModeCase{"Out", std::ios_base::out, "Open UserFile Write"},
                                           ModeCase{"Trunc", std::ios_base::trunc, "Open UserFile Write"},
                                           ModeCase{"InAndOut", std::ios_base::in | std::ios_base::out,
                                                    "Open UserFile Write"},
                                           ModeCase{"Append", std::ios_base::app, nullptr},
                                           ModeCase{"Binary", std::ios_base::binary, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

class MissingFeature : public DeviceFileTest, public ::testing::WithParamInterface<const char*>
{
};

// Takes away one feature per run. "FileSize" is not among the values because a stream opens
// without it.
TEST_P(MissingFeature, FailsTheOpenWithoutExecutingAnything)
{
    addFileAccess(kDefaultCapacity, {GetParam()});
    vg::IDevFileStreamBase<> in;
    in.open(dev(), kUserFile, std::ios_base::in);
    EXPECT_TRUE(in.fail());
    EXPECT_TRUE(m_device.log.empty());
}

INSTANTIATE_TEST_SUITE_P(Features, MissingFeature,
                         ::testing::Values("FileSelector", "FileOperationSelector", "FileOperationExecute",
                                           "FileOpenMode", "FileAccessBuffer", "FileAccessOffset", "FileAccessLength",
                                           "FileOperationStatus", "FileOperationResult"));

TEST_F(DeviceFileTest, FileSizeIsBoundWhenThereButNotNeeded)
{
    addFileAccess(kDefaultCapacity, {}, true);
    const vg::FileAccessControl control(dev());
    EXPECT_EQ(control.fileSize.hObj(), handleOf(genICamList(), "FileSize"));
    EXPECT_EQ(control.fileOperationExecute.hObj(), static_cast<int>(m_device.hExecute));
    EXPECT_EQ(control.fileAccessBuffer.hObj(), static_cast<int>(m_device.hBuffer));
    m_device.files[kUserFileEntry] = "abc";
    EXPECT_EQ(download(), "abc");
}

TEST_F(DeviceFileTest, ClosedDeviceIsOpenedByTheStream)
{
    va::Device& device = genICamDevice();
    ASSERT_FALSE(device.isOpen());
    vg::ODevFileStreamBase<> out;
    out.open(&device, kUserFile, kUpload);
    // The two outcomes are separate: the device stays open although the stream failed.
    EXPECT_TRUE(device.isOpen());
    // The opened device has no file access features.
    EXPECT_TRUE(out.fail());
}

TEST_F(DeviceFileTest, DeviceSpecificLayoutRaisesInsteadOfFailing)
{
    va::Device& device = camera();
    vg::ODevFileStreamBase<> out;
    // The exception leaves open without marking the stream, so a caller who looks at fail alone
    // does not learn of the wrong layout.
    const auto e = raised<va::EDeviceManager>([&] { out.open(&device, kUserFile, kUpload); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getErrorCode(), -2108);
    EXPECT_FALSE(out.fail());
}

TEST_F(DeviceFileTest, RefusedOpenFailsTheStream)
{
    addFileAccess();
    m_device.refusesOpen = true;
    {
        vg::IDevFileStreamBase<> in;
        in.open(dev(), kUserFile, std::ios_base::in);
        EXPECT_TRUE(in.fail());
    }
    // Checked after the stream is gone: a file whose open was refused is not closed either, unlike
    // one that opened but has too small a buffer.
    EXPECT_EQ(m_device.log, std::vector<std::string>{"Open UserFile Read"});
}

TEST_F(DeviceFileTest, ShortTransfersContinueAfterTheBytesReported)
{
    addFileAccess(8);
    // Of the first 8 bytes the device takes 5. The other 3 follow at offset 5, not 8, in a block
    // padded to 4, hence "Write 5 3 4".
    m_device.transferLimit = 5;
    const std::string bytes = pattern(20);
    EXPECT_TRUE(upload(bytes));
    EXPECT_EQ(m_device.files[kUserFileEntry], bytes);
    ASSERT_GE(m_device.log.size(), 3u);
    EXPECT_EQ(m_device.log[1], "Write 0 8 8");
    EXPECT_EQ(m_device.log[2], "Write 5 3 4");
    EXPECT_EQ(download(), bytes);
}

// A success that moves 0 bytes would repeat forever if the stream went on asking. A read takes it
// as the end of the file, a write as a failure, and each log shows one attempt, with no further
// one from the destructor.
TEST_F(DeviceFileTest, NothingMovedWithSuccessEndsTheTransfer)
{
    addFileAccess(8);
    m_device.transferLimit = 0;
    m_device.files[kUserFileEntry] = pattern(20);
    EXPECT_EQ(download(), "");
    EXPECT_EQ(m_device.log, (std::vector<std::string>{"Open UserFile Read", "Read 0 8", "Close UserFile"}));
    m_device.log.clear();
    EXPECT_FALSE(upload(pattern(20)));
    EXPECT_EQ(m_device.log, (std::vector<std::string>{"Open UserFile Write", "Write 0 8 8", "Close UserFile"}));
}

TEST_F(DeviceFileTest, FullDeviceKeepsWhatFitAndBreaksTheStream)
{
    addFileAccess(8);
    // The first chunk fits, the second gets 4 of its 8 bytes in and reports a failure. The last 4
    // bytes of the upload are never sent, not even when the destructor closes the file.
    m_device.fileLimit = 12;
    const std::string bytes = pattern(20);
    EXPECT_FALSE(upload(bytes));
    EXPECT_EQ(m_device.files[kUserFileEntry], bytes.substr(0, 12));
    EXPECT_EQ(m_device.log,
              (std::vector<std::string>{"Open UserFile Write", "Write 0 8 8", "Write 8 8 8", "Close UserFile"}));
}

TEST_F(DeviceFileTest, ReadEndsAtTheOffsetMaximum)
{
    addFileAccess(8);
    // The maximum is the last offset that can be set, so 15 lets 16 bytes be read: 0 to 7 and 8 to
    // 15. The next read would start at 16, and the stream ends there although the file has 40
    // bytes.
    tc::writeInt64(m_device.hOffset, 15, tc::kLimitMaximum);
    const std::string bytes = pattern(40);
    m_device.files[kUserFileEntry] = bytes;
    EXPECT_EQ(download(), bytes.substr(0, 16));
    EXPECT_EQ(m_device.log, (std::vector<std::string>{"Open UserFile Read", "Read 0 8", "Read 8 8", "Close UserFile"}));
}

// The put-back of the read side, reached directly.
class PutBackBuffer : public vg::IDevFileStreamBuf<>
{
public:
    using vg::IDevFileStreamBuf<>::pbackfail;
};

TEST_F(DeviceFileTest, PutBackStepsBackInsideTheChunkOnly)
{
    addFileAccess(8);
    m_device.files[kUserFileEntry] = "abcdef";
    PutBackBuffer buffer;
    // A successful open returns the buffer itself, as std::filebuf does.
    ASSERT_EQ(buffer.open(dev(), kUserFile, std::ios_base::in), &buffer);
    // Before the first read there is nothing to step back into.
    EXPECT_EQ(buffer.pbackfail('x'), kEof);
    EXPECT_EQ(buffer.sbumpc(), 'a');
    EXPECT_EQ(buffer.sbumpc(), 'b');
    // Given the end-of-file value, it steps back and leaves the byte as it is, so 'b' is next
    // again.
    EXPECT_NE(buffer.pbackfail(kEof), kEof);
    EXPECT_EQ(buffer.sgetc(), 'b');
    // Given another character, it steps back onto 'a' and puts 'z' in its place. That is the first
    // byte of the chunk, so the next step back fails, and reading on gives 'z', 'b', 'c'.
    EXPECT_EQ(buffer.pbackfail('z'), 'z');
    EXPECT_EQ(buffer.sgetc(), 'z');
    EXPECT_EQ(buffer.pbackfail('y'), kEof);
    EXPECT_EQ(buffer.sbumpc(), 'z');
    EXPECT_EQ(buffer.sbumpc(), 'b');
    EXPECT_EQ(buffer.sbumpc(), 'c');
}

} // namespace
} // namespace vexlortest
