/*
 * Drives the file exchange entries of a layout's property tree against a node map whose file
 * access features are plain registers, then checks return codes, the last result text and the
 * register writes. A test builds the layout with buildUpload, fills the source file name or the
 * transfer buffer, and calls the upload or the firmware update through the tree. What the device
 * would have seen is read back from the recorded writes: data pieces at the buffer address,
 * operation values at the selector address, and their order against execute and reset. An update
 * that gets as far as the reset also needs discovery answers, which a scripted peer gives on
 * loopback.
 */
#include "pelkanXFuncFixture.h"

#include "driverframework/CComponentAccessor.h"
#include "gentlcommon/gvcpPackets.h"
#include "gentlconsumer/pollingScopes.h"
#include "kelvane/kelvane.h"
#include "scriptedGVCPPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace zv::test {
// Named: the test program is built as one unit.
namespace layout_xupload {
namespace {

using namespace treecalls;
using treecalls::entryOf;

constexpr uint64_t kBase = 0x3400;
constexpr uint64_t kFileSelectorAddress = kBase;
constexpr uint64_t kOperationAddress = kBase + 0x4;
constexpr uint64_t kOpenModeAddress = kBase + 0x8;
constexpr uint64_t kOffsetAddress = kBase + 0xC;
constexpr uint64_t kLengthAddress = kBase + 0x10;
constexpr uint64_t kStatusAddress = kBase + 0x14;
constexpr uint64_t kExecuteAddress = kBase + 0x18;
constexpr uint64_t kResetAddress = kBase + 0x1C;
constexpr uint64_t kBufferAddress = kBase + 0x100;
// Length of the FileAccessBuffer register, and so the largest piece the tests expect: 10000 bytes
// arrive in 10 writes, 2500 bytes in 3.
constexpr uint32_t kBufferBytes = 1000;
// This value and kFlashWrite are positions, counted from 0, in the FileOperationSelector names
// listed in fileAccessNodes; reordering those names breaks the locks and the checks on written
// operations.
constexpr uint32_t kClose = 1;
constexpr uint32_t kFlashWrite = 4;
// Entry positions count from 0, so -1 can't be mistaken for an operation to lock.
constexpr int kNoLockedOperation = -1;

// File access over registers: every operation succeeds at once and reports the requested length as done, except
// lockedOperation (a FileOperationSelector value), while which the execute command is locked.
std::string fileAccessNodes(bool withReset, int lockedOperation)
{
    std::string execute =
        intRegXml("FileOperationExecuteReg", kExecuteAddress, "WO") + "<Command Name=\"FileOperationExecute\">";
    // With lockedOperation 4 the formula reads "S=4": it is true only while the selector register
    // holds 4, so open, write and close still execute and just the store is locked.
    const bool isLocking = lockedOperation != kNoLockedOperation;
    if (isLocking)
        execute += "<pIsLocked>OperationLocked</pIsLocked>";
    execute += "<pValue>FileOperationExecuteReg</pValue><CommandValue>1</CommandValue></Command>";
    if (isLocking)
        execute += "<IntSwissKnife Name=\"OperationLocked\"><pVariable Name=\"S\">FileOperationSelectorReg</pVariable>"
                   "<Formula>S=" +
                   std::to_string(lockedOperation) + "</Formula></IntSwissKnife>";
    // FileOperationResult reads the very register that FileAccessLength writes, which is how a
    // request for 1000 bytes comes back as 1000 bytes done without any device logic.
    std::string xml =
        enumXml("FileSelector", kFileSelectorAddress, {"DeviceFirmware"}) +
        enumXml("FileOperationSelector", kOperationAddress, {"Open", "Close", "Read", "Write", "ZvFlashWrite"}) +
        enumXml("FileOpenMode", kOpenModeAddress, {"Read", "Write"}) + intXml("FileAccessOffset", kOffsetAddress) +
        intXml("FileAccessLength", kLengthAddress) + "<Register Name=\"FileAccessBuffer\"><Address>" +
        std::to_string(kBufferAddress) + "</Address><Length>" + std::to_string(kBufferBytes) +
        "</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></Register>" +
        enumXml("FileOperationStatus", kStatusAddress, {"Success", "Failure"}) +
        "<Integer Name=\"FileOperationResult\"><pValue>FileAccessLengthReg</pValue></Integer>" + execute;
    if (withReset)
        xml += commandXml("DeviceReset", kResetAddress);
    return xml;
}

// Builds the reply to one discovery request. It carries the request's own ID, so that the sender
// can match the two.
zvtest::Bytes discoveryAckFor(const zvtest::Datagram& request, const std::string& serial)
{
    zvtest::Bytes payload(248, 0);
    GigEVision::putUInt16(payload.data() + 0, 2);
    GigEVision::putUInt16(payload.data() + 2, 1);
    GigEVision::putUInt32(payload.data() + 36, zvtest::kLoopbackAddress);
    // At most 16 bytes of the serial are copied. A shorter one is followed by zeros from the
    // cleared payload, while one of 16 bytes or more fills the field without a terminator.
    std::memcpy(payload.data() + 216, serial.data(), std::min<size_t>(serial.size(), 16));
    return zvtest::CScriptedGVCPPeer::ack(0, 0x0003, zvtest::CScriptedGVCPPeer::requestIDOf(request), payload);
}

class PelkanXFuncUploadTest : public PelkanXFuncTest
{
protected:
    void TearDown() override
    {
        // An empty path means that makeFile never ran and there is no file to delete.
        if (!m_path.empty())
            std::remove(m_path.c_str());
        PelkanXFuncTest::TearDown();
    }

    // Has to run before the other helpers, because they reach the tree through m_hFileExchange,
    // which is set here. withReset decides whether the device has a DeviceReset command at all.
    TestXFunc& buildUpload(bool withReset = true, int lockedOperation = kNoLockedOperation)
    {
        TestXFunc& func = buildX(fileAccessNodes(withReset, lockedOperation));
        // The hook only records the milliseconds, so waits that go through it return at once.
        func.m_commandSleep = [this](uint32_t ms) { m_sleeps.push_back(ms); };
        m_pDriver->createSystemLists();
        m_hFileExchange = firstEntryOf(func.CreateFileExchangeList());
        return func;
    }

    // Two outcomes are kept apart: the return value of zvMethCall says whether the call itself
    // worked and must be 0, while result carries the method's own code, such as -2129.
    int call(uint32_t index)
    {
        int64_t result = 0;
        EXPECT_EQ(zvMethCall(entryOf(m_hFileExchange, index), nullptr, 0, &result, 1), 0);
        return static_cast<int>(result);
    }
    int upload() { return call(CPelkanFunc::kFileExchangeDoFileUpload); }
    int updateFirmware() { return call(CPelkanFunc::kFileExchangeDoFirmwareUpdate); }
    std::string lastResult() const
    {
        return CComponentAccessor(entryOf(m_hFileExchange, CPelkanFunc::kFileExchangeLastResult)).readString();
    }

    // Creates the source file and also enters its path in the tree, so a test needs no further
    // step before upload. The process ID in the name keeps test programs running side by side from
    // sharing a file.
    std::string makeFile(size_t size)
    {
        m_path = ::testing::TempDir() + "xfuncUpload_" + std::to_string(::getpid()) + ".bin";
        std::string content(size, '\0');
        // i * 7 alone would repeat every 256 bytes; the i / 251 term shifts the pattern, so a
        // swapped or repeated piece shows up. The bytes at 0, 1000 and 2000 are 0, 91 and 183.
        for (size_t i = 0; i < size; ++i)
            content[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before any upload reads the file.
        std::ofstream(m_path, std::ios::binary) << content;
        writeString(entryOf(m_hFileExchange, CPelkanFunc::kFileExchangeSourceFileName), m_path);
        return content;
    }

    // The slot points straight at the caller's bytes, which must stay alive during the call. The
    // byte count travels separately as the size parameter, since the content is binary.
    void setTransferBuffer(const std::string& bytes)
    {
        ZvValSlot slot{};
        slot.ptrVal = const_cast<char*>(bytes.data());
        const ZvValBufferView view{kTypeString, 1, &slot};
        ParamRecord size{};
        size.type = prtUInt;
        size.value.uintRep = static_cast<uint32_t>(bytes.size());
        const HOBJ hBuffer = entryOf(m_hFileExchange, CPelkanFunc::kFileExchangeTransferBuffer);
        check(hBuffer, zvPropSetVal(hBuffer, &view, 0, 2, &size, 1, kCallerFlag));
    }

    // What reached the device file buffer, piece after piece.
    std::vector<std::string> bufferPieces() const
    {
        std::vector<std::string> pieces;
        // Only writes that start exactly at the buffer address count as pieces; they stay in the
        // order in which they were made.
        for (const AccessRecord& record : registerWrites())
            if (record.number == kBufferAddress)
                pieces.push_back(record.bytes);
        return pieces;
    }

    // The device answers discoveries with its serial on loopback.
    void answerDiscoveries(TestXFunc& func)
    {
        // The handler holds its own copy of the serial, so it doesn't reach back into the device
        // when a request comes in later.
        const std::string serial = func.GetDevicePelkan()->GetSerial();
        m_peer.setHandler([serial](zvtest::CScriptedGVCPPeer& peer, const zvtest::Datagram& request) {
            peer.reply(request, discoveryAckFor(request, serial));
        });
        func.m_networkWait.listInterfaces = [](std::vector<NetworkInterfaceInfo>& interfaces) {
            interfaces.push_back(
                NetworkInterfaceInfo(0, "127.0.0.1", "0.0.0.0", "255.0.0.0", 0, 0, 1500, 0, 1, "lo", "lo"));
        };
        // Whatever destination is asked for, the traffic goes to the port of the scripted peer, so
        // no real network is touched.
        func.m_networkWait.destinationHook = [this](uint32_t) {
            return std::make_pair(zvtest::kLoopbackAddress, m_peer.port());
        };
        func.m_networkWait.acknowledgeTimeout_ms = 100;
    }

    // Changes the granted access in the device's list entry after the layout has been built, so
    // the refusal comes from the upload calls and not from the construction.
    void denyWriteAccess(TestXFunc& func)
    {
        writeInt32(entryOf(firstEntryOf(func.GetDevicePelkan()->GetDeviceListEntry()), DevicePelkan::eiGrantedAccess),
                   2);
    }

    HOBJ m_hFileExchange = INVALID_ID;
    std::string m_path;
    std::vector<uint32_t> m_sleeps;
    zvtest::CScriptedGVCPPeer m_peer;
};

TEST_F(PelkanXFuncUploadTest, AnEmptySourceFileNameIsRefused)
{
    buildUpload();
    EXPECT_EQ(upload(), -2129);
    EXPECT_EQ(lastResult(), "ERROR: No file selected for uploading");
    EXPECT_TRUE(bufferPieces().empty());
}

TEST_F(PelkanXFuncUploadTest, AnEmptyTransferBufferIsRefused)
{
    buildUpload();
    // The code alone doesn't name the cause: -2143 also stands for an empty file, a failed close
    // and a device without file access. Hence the tests compare the text as well.
    EXPECT_EQ(updateFirmware(), -2143);
    EXPECT_EQ(lastResult(), "ERROR: Transfer buffer is empty");
    EXPECT_TRUE(writesAt(kOperationAddress).empty());
}

TEST_F(PelkanXFuncUploadTest, AFileThatCannotBeOpenedIsRefused)
{
    buildUpload();
    const std::string missing = ::testing::TempDir() + "xfuncNoSuchFile.bin";
    writeString(entryOf(m_hFileExchange, CPelkanFunc::kFileExchangeSourceFileName), missing);
    EXPECT_EQ(upload(), -2129);
    EXPECT_EQ(lastResult(), "ERROR: Can not open file " + missing + ".");
    // A directory is no file to upload either.
    writeString(entryOf(m_hFileExchange, CPelkanFunc::kFileExchangeSourceFileName), ::testing::TempDir());
    EXPECT_EQ(upload(), -2129);
    EXPECT_TRUE(bufferPieces().empty());
}

TEST_F(PelkanXFuncUploadTest, AnEmptyFileIsRefused)
{
    buildUpload();
    // The file exists and opens, so the upload gets past the -2129 cases and fails on the missing
    // content instead.
    makeFile(0);
    EXPECT_EQ(upload(), -2143);
    EXPECT_EQ(lastResult(), "ERROR: File " + m_path + " does not contain any data.");
}

TEST_F(PelkanXFuncUploadTest, AFileGoesIntoTheDeviceFileInPiecesAndIsStoredWithoutReset)
{
    buildUpload();
    const std::string content = makeFile(10000);
    EXPECT_EQ(upload(), 0);
    EXPECT_EQ(lastResult(), "File successfully uploaded to device");
    const std::vector<std::string> pieces = bufferPieces();
    // 10000 bytes divide evenly into 10 full pieces of 1000, so the loop below can demand the full
    // size of every piece.
    ASSERT_EQ(pieces.size(), 10u);
    std::string joined;
    for (const std::string& piece : pieces) {
        EXPECT_EQ(piece.size(), kBufferBytes);
        joined += piece;
    }
    EXPECT_EQ(joined, content);
    EXPECT_EQ(writesAt(kOperationAddress).back(), kFlashWrite);
    // The store command ran after the selection.
    const std::vector<uint64_t> order = writeOrder({kOperationAddress, kExecuteAddress});
    ASSERT_GE(order.size(), 2u);
    // The last two writes must be the selection and then its execute. Any operation selected after
    // the store would break this.
    EXPECT_EQ(order[order.size() - 2], kOperationAddress);
    EXPECT_EQ(order.back(), kExecuteAddress);
    EXPECT_TRUE(writesAt(kResetAddress).empty());
}

TEST_F(PelkanXFuncUploadTest, AFirmwareUpdateResetsAndAwaitsTheDevice)
{
    TestXFunc& func = buildUpload();
    // Must come before the update, which looks for the device on the network once it has been
    // reset.
    answerDiscoveries(func);
    const std::string image(2500, '\x5A');
    setTransferBuffer(image);
    EXPECT_EQ(updateFirmware(), 0);
    EXPECT_EQ(lastResult(), "File successfully uploaded to device");
    // 2500 bytes make two full pieces and one of 500.
    EXPECT_EQ(bufferPieces().size(), 3u);
    EXPECT_EQ(writesAt(kResetAddress), std::vector<uint32_t>{1});
    // The reset has to follow the last operation selection; a reset before the store would lose
    // its place at the end here.
    EXPECT_EQ(writeOrder({kOperationAddress, kResetAddress}).back(), kResetAddress);
}

TEST_F(PelkanXFuncUploadTest, WithoutDeviceResetTheFileIsStoredAndTheUpdateFails)
{
    buildUpload(false);
    setTransferBuffer(std::string(1500, '\x11'));
    EXPECT_EQ(updateFirmware(), -2127);
    EXPECT_EQ(lastResult(), "ERROR: DeviceReset node is invalid. Please disconnect the device from the power supply "
                            "now and close the driver");
    // The missing node is reported only after the store: the flash write was selected and
    // executed, and the data stays stored although the update returns -2127.
    EXPECT_EQ(writesAt(kOperationAddress).back(), kFlashWrite);
    EXPECT_EQ(writeOrder({kOperationAddress, kExecuteAddress}).back(), kExecuteAddress);
}

TEST_F(PelkanXFuncUploadTest, AFailingStoreIsAnExecutionFailure)
{
    // Only the flash write is locked, so the 100 bytes reach the device file normally and the
    // failure is that of the store alone, with its own code -2136.
    buildUpload(true, kFlashWrite);
    makeFile(100);
    EXPECT_EQ(upload(), -2136);
    EXPECT_EQ(lastResult(), "ERROR: Failed to write firmware to non-volatile memory");
    EXPECT_TRUE(writesAt(kResetAddress).empty());
}

// The close writes what the stream still holds: after a failed one the device file may be truncated, so it is not
// stored.
TEST_F(PelkanXFuncUploadTest, AFailedCloseStoresNothing)
{
    TestXFunc& func = buildUpload(true, kClose);
    // Should the update go on to the reset, the device is awaited on loopback only.
    answerDiscoveries(func);
    // Ten bytes don't fill a 1000-byte piece. Both sources are set up front because the loop takes
    // the file first and the buffer second.
    makeFile(10);
    setTransferBuffer(std::string(10, '\x33'));
    for (const bool isFirmware : {false, true}) {
        SCOPED_TRACE(isFirmware);
        EXPECT_EQ(isFirmware ? updateFirmware() : upload(), -2143);
        EXPECT_EQ(lastResult(), "ERROR: Failed to upload file to device");
        // The recorded writes add up over both rounds, so the second round checks the upload and
        // the update together.
        const std::vector<uint32_t> operations = writesAt(kOperationAddress);
        EXPECT_EQ(std::count(operations.begin(), operations.end(), kFlashWrite), 0);
        // The close was selected but its execute was locked, which leaves more selections than
        // executes.
        EXPECT_TRUE(writesAt(kExecuteAddress).size() < operations.size());
        EXPECT_TRUE(writesAt(kResetAddress).empty());
    }
}

TEST_F(PelkanXFuncUploadTest, WithoutWriteAccessNothingIsWritten)
{
    TestXFunc& func = buildUpload();
    // Both sources hold data, so missing access is the only reason left for a refusal.
    makeFile(100);
    setTransferBuffer(std::string(100, '\x22'));
    denyWriteAccess(func);
    // The build may have written registers already, so the count is compared with this starting
    // point and not with zero.
    const size_t before = registerWrites().size();
    EXPECT_EQ(upload(), -2128);
    EXPECT_EQ(updateFirmware(), -2128);
    // Calls the layout directly, past the tree methods, and expects the same refusal there.
    EXPECT_EQ(func.UpdateFirmwareDeviceSpecific(m_hFileExchange, reinterpret_cast<const uint8_t*>("ab"), 2, false),
              -2128);
    EXPECT_EQ(lastResult(), "ERROR: No write access to the device");
    EXPECT_EQ(registerWrites().size(), before);
}

TEST_F(PelkanXFuncUploadTest, ADeviceWithoutFileAccessCannotOpenTheFile)
{
    // buildUpload would add the file access nodes, so its list steps are done by hand on a node
    // map without them.
    TestXFunc& func = buildX("");
    m_pDriver->createSystemLists();
    m_hFileExchange = firstEntryOf(func.CreateFileExchangeList());
    makeFile(100);
    EXPECT_EQ(upload(), -2143);
    EXPECT_EQ(lastResult(), "ERROR: Cannot open file on device");
}

// The polling thread runs at its interval again after the operation, whether it succeeded or not.
class PelkanXFuncPollingTest : public PelkanXFuncUploadTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(PelkanXFuncPollingTest, ThePollingIsBackAfterwards)
{
    const bool fails = GetParam();
    TestXFunc& func = buildUpload(true, fails ? static_cast<int>(kFlashWrite) : kNoLockedOperation);
    PollingThreadControl control(*func.GetGenICamAdapter());
    // An unusual interval, so that finding 777 afterwards shows it was kept.
    control.SetInterval(777);
    // Polling is switched off before the upload and expected to be active after it: the operation
    // ends by starting the polling, whatever the state was on entry.
    control.SetActive(false, "SER1");
    makeFile(300);
    EXPECT_EQ(upload(), fails ? -2136 : 0);
    EXPECT_TRUE(control.IsActive());
    EXPECT_EQ(control.GetInterval(), 777u);
}

INSTANTIATE_TEST_SUITE_P(Outcome, PelkanXFuncPollingTest, ::testing::Values(false, true));

} // namespace
} // namespace layout_xupload
} // namespace zv::test
