/*
 * Exercises the USB3 Vision device module against a fake libusb camera, from single GenCP packets
 * up to opening, access locks, descriptors, identity texts, manifest URLs and debug messages. A
 * typical test puts registers into the fake, creates the device from a discovery record, opens it,
 * clears the fake's records and then compares packets, libusb calls, timeouts and log lines with
 * exact values. Locks of other processes are played by a LockHolder that must be ready before the
 * device is touched. Faults are injected by queueing answers, which the fake uses up as commands
 * arrive. Most lookups go to fake device 0, so the camera under test has to be the first one
 * added.
 */
#include "u3vDeviceTestSupport.h"

#include "praxen/DevicePort.h"
#include "u3v/genCPPackets.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "base/Exceptions.h"
#include "threadTestHelpers.h"

namespace {

using namespace u3vtest;

// The code of the exception body throws; 0 when it throws none.
int32_t codeOf(const std::function<void()>& body, std::string* pText = nullptr)
{
    // Just zv::Ezv is caught. Any other exception leaves this function and fails the running test,
    // so an unexpected exception type cannot pass for an error code.
    try {
        body();
        return 0;
    } catch (const zv::Ezv& e) {
        // The text is written on a throw alone; after a body that succeeds, the caller's string
        // keeps what it held. Tests that reuse one string for several calls depend on each of
        // those calls throwing.
        if (pText != nullptr) {
            *pText = e.getErrorString();
        }
        return e.getErrorCode();
    }
}

// Builds an answer in a single expression, so that the parameter tables can list them. Fields the
// edit doesn't touch keep their defaults, which stand for a normal acknowledge.
fakeusb::GenCPAnswer answerWith(const std::function<void(fakeusb::GenCPAnswer&)>& edit)
{
    fakeusb::GenCPAnswer answer;
    edit(answer);
    return answer;
}

// Filters the record of device 0 and keeps the order of sending, so an index into the result is
// the position among commands of that one kind.
std::vector<fakeusb::GenCPCommandRecord> commandsOf(uint16_t commandId)
{
    std::vector<fakeusb::GenCPCommandRecord> found;
    for (const fakeusb::GenCPCommandRecord& command : fakeusb::genCPCommands(0)) {
        if (command.commandId == commandId) {
            found.push_back(command);
        }
    }
    return found;
}

// The timeouts of the bulk transfers on endpoint since the fake was reset, from the index-th on.
std::vector<unsigned> timeoutsOn(uint8_t endpoint, size_t from = 0)
{
    std::vector<unsigned> timeouts;
    const std::vector<fakeusb::BulkTransferRecord> transfers = fakeusb::bulkTransfers();
    // The start index counts transfers on all endpoints, not those of the given one. Callers take
    // bulkTransfers().size() just before the action and pass it here, which skips the traffic of
    // Open.
    for (size_t i = from; i < transfers.size(); ++i) {
        if (transfers[i].endpoint == endpoint) {
            timeouts.push_back(transfers[i].timeout);
        }
    }
    return timeouts;
}

// Reads a camera register over the control channel and converts it from little-endian, whatever
// the host's byte order. A failing read throws out of ReadRemote, so a returned value did come
// from an answer.
uint32_t readUInt32(DeviceModuleU3V& device, uint64_t address)
{
    uint8_t bytes[4] = {};
    size_t size = sizeof(bytes);
    device.ReadRemote(address, bytes, &size);
    return genCP::getUInt32LE(bytes);
}

// Reads a register of the module itself through Read, where readUInt32 asks the camera through
// ReadRemote. The four bytes land directly in the value, without a byte order conversion.
uint32_t moduleRegister32(DeviceModule& device, uint64_t address)
{
    uint32_t value = 0;
    size_t size = sizeof(value);
    device.Read(address, &value, &size);
    return value;
}

std::string infoText(DeviceModule& device, DEVICE_INFO_CMD command)
{
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    size_t size = 0;
    // The first call passes no buffer and yields the needed size, the second fills the text. The
    // size may include the terminator, so the result is rebuilt from c_str() and compares equal to
    // a plain literal.
    device.GetInfo(command, &type, nullptr, &size);
    std::string text(size, '\0');
    device.GetInfo(command, &type, text.data(), &size);
    return std::string(text.c_str());
}

using DeviceModuleU3VWire = U3VDeviceTest;

// Pins the packet byte by byte: 4 bytes prefix, 2 flags (0x4000 asks for an acknowledge), 2
// command id 0x0800, 2 length, 2 request id, then 8 address, 2 reserved and 2 count. The length
// field holds 12, the bytes after the 12-byte header, which makes 24 in total. All fields are
// little-endian, so the address 0x01CC starts with 0xCC.
TEST_F(DeviceModuleU3VWire, FourByteReadSendsAReadMemCommandOfTwentyFourBytes)
{
    TestDevice& device = openCamera(DEVICE_ACCESS_READONLY);
    fakeusb::clearGenCPCommands(0);
    // GetRequestId gives the id the next command will carry, so it has to be taken before the
    // read; afterwards it is one higher.
    const uint16_t id = device.GetRequestId();
    EXPECT_EQ(readUInt32(device, 0x01CC), kResponseTime_ms);
    const std::vector<fakeusb::GenCPCommandRecord> commands = fakeusb::genCPCommands(0);
    ASSERT_EQ(commands.size(), 1u);
    const std::vector<uint8_t> expected = {0x55,
                                           0x33,
                                           0x56,
                                           0x43,
                                           0x00,
                                           0x40,
                                           0x00,
                                           0x08,
                                           0x0C,
                                           0x00,
                                           static_cast<uint8_t>(id),
                                           static_cast<uint8_t>(id >> 8),
                                           0xCC,
                                           0x01,
                                           0,
                                           0,
                                           0,
                                           0,
                                           0,
                                           0,
                                           0x00,
                                           0x00,
                                           0x04,
                                           0x00};
    EXPECT_EQ(commands[0].packet, expected);
    EXPECT_EQ(device.GetRequestId(), id + 1);
}

// An acknowledge carries a 12-byte header, so a buffer of 1036 bytes leaves 1024 for data. 4096
// bytes therefore take four commands, each 1024 bytes further on.
TEST_F(DeviceModuleU3VWire, ReadsAreSplitIntoChunksTheAcknowledgeBufferHolds)
{
    TestDevice& device = openCamera();
    ASSERT_EQ(device.ControlInPipe()->getBufferSize(), 1036u);
    fakeusb::clearGenCPCommands(0);
    std::vector<uint8_t> data(4096);
    size_t size = data.size();
    device.ReadMemoryChunked(kDataBlock, data.data(), size);
    EXPECT_EQ(size, 4096u);
    EXPECT_EQ(data, fakeusb::memoryAt(0, kDataBlock, 4096));
    const std::vector<fakeusb::GenCPCommandRecord> commands = commandsOf(genCP::kReadMemCommand);
    ASSERT_EQ(commands.size(), 4u);
    for (size_t i = 0; i < commands.size(); ++i) {
        EXPECT_EQ(commands[i].address, kDataBlock + 1024 * i);
        EXPECT_EQ(commands[i].count, 1024u);
    }
}

// 600 bytes fit one acknowledge, but the queued answer delivers 100. The loop must go on by the
// bytes received and not by the bytes requested: the next command asks for 500 at offset 100.
TEST_F(DeviceModuleU3VWire, AShortAnswerIsFollowedByARequestForTheRest)
{
    TestDevice& device = openCamera();
    fakeusb::clearGenCPCommands(0);
    fakeusb::queueGenCPAnswer(0, answerWith([](auto& a) { a.dataBytes = 100; }));
    std::vector<uint8_t> data(600);
    size_t size = data.size();
    device.ReadMemoryChunked(kDataBlock, data.data(), size);
    EXPECT_EQ(data, fakeusb::memoryAt(0, kDataBlock, 600));
    const std::vector<fakeusb::GenCPCommandRecord> commands = commandsOf(genCP::kReadMemCommand);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[1].address, kDataBlock + 100);
    EXPECT_EQ(commands[1].count, 500u);
}

// A WriteMem command spends 12 bytes on the header and 8 on the address. 1004 data bytes plus
// these 20 fill a buffer of 1024, and 3000 splits into 1004 + 1004 + 992.
TEST_F(DeviceModuleU3VWire, WritesAreSplitIntoChunksTheCommandBufferHolds)
{
    TestDevice& device = openCamera();
    fakeusb::clearGenCPCommands(0);
    std::vector<uint8_t> data(3000);
    for (size_t i = 0; i < data.size(); ++i) {
        // The pattern repeats after 256 bytes while a chunk has 1004, which is no multiple of 256.
        // A chunk written from a wrong chunk's data would therefore show in the memory compare.
        data[i] = static_cast<uint8_t>(i ^ 0x5A);
    }
    size_t size = data.size();
    device.WriteMemoryChunked(kDataBlock + 8, data.data(), size);
    EXPECT_EQ(size, 3000u);
    EXPECT_EQ(fakeusb::memoryAt(0, kDataBlock + 8, 3000), data);
    const std::vector<fakeusb::GenCPCommandRecord> commands = commandsOf(genCP::kWriteMemCommand);
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].count, 1004u);
    EXPECT_EQ(commands[1].address, kDataBlock + 8 + 1004);
    EXPECT_EQ(commands[2].count, 992u);
}

// Without this rule a request for zero bytes could reach the camera as a command with a count of
// 0. Both directions return normally and send nothing.
TEST_F(DeviceModuleU3VWire, NothingIsSentForZeroBytes)
{
    TestDevice& device = openCamera();
    fakeusb::clearGenCPCommands(0);
    uint8_t byte = 0;
    size_t size = 0;
    device.ReadMemoryChunked(kDataBlock, &byte, size);
    EXPECT_EQ(size, 0u);
    device.WriteMemoryChunked(kDataBlock, &byte, size);
    EXPECT_TRUE(fakeusb::genCPCommands(0).empty());
}

// The id is 16 bits wide and skips 0 when it wraps: 0xFFFF is followed by 1.
TEST_F(DeviceModuleU3VWire, RequestIdContinuesWithOneAfterFFFF)
{
    TestDevice& device = openCamera();
    device.SetRequestId(0xFFFF);
    fakeusb::clearGenCPCommands(0);
    readUInt32(device, 0x01CC);
    readUInt32(device, 0x01CC);
    const std::vector<fakeusb::GenCPCommandRecord> commands = fakeusb::genCPCommands(0);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].requestId, 0xFFFF);
    EXPECT_EQ(commands[1].requestId, 1);
}

// One exchange: the answers the fake gives, in order, and the state the channel must be in
// afterwards. Commands beyond the queued answers are answered normally, which is how a retry can
// succeed.
struct ExchangeCase
{
    const char* name;
    // A write goes to kSIRM, a read to the response time register at 0x01CC; both move 4 bytes.
    bool isWrite;
    std::vector<fakeusb::GenCPAnswer> answers;
    // The error code of the exception, or 0 when the exchange must end without one.
    int32_t code;
    // A captured line or exception text that names the failure; empty for none.
    std::string text;
    // The pipe reset after the failure; 0 for none.
    uint8_t resetEndpoint;
    // How far the request id moves.
    uint16_t idAdvance;
};

class GenCPExchange : public U3VDeviceTest, public ::testing::WithParamInterface<ExchangeCase>
{
};

TEST_P(GenCPExchange, EndsAsTheAcknowledgesSay)
{
    const ExchangeCase& exchange = GetParam();
    TestDevice& device = openCamera();
    // Taken after Open, whose own commands have already moved the id. The expected ids below are
    // relative to this value.
    const uint16_t id = device.GetRequestId();
    for (const fakeusb::GenCPAnswer& answer : exchange.answers) {
        fakeusb::queueGenCPAnswer(0, answer);
    }
    // The records must be emptied after Open, because the checks below expect the pipe reset to
    // start at calls[0], and a captured line has to appear exactly once.
    fakeusb::clearCalls();
    clearSystemLog();
    std::string text;
    const int32_t code = codeOf(
        [&] {
            uint8_t bytes[4] = {1, 2, 3, 4};
            size_t size = sizeof(bytes);
            if (exchange.isWrite) {
                device.WriteRemote(kSIRM, bytes, &size);
            } else {
                device.ReadRemote(0x01CC, bytes, &size);
            }
        },
        &text);
    EXPECT_EQ(code, exchange.code) << text;
    if (!exchange.text.empty()) {
        // A failure may be named in the exception or in the log. A wrong prefix, for example,
        // throws nothing and leaves its text in the log alone, so either place is accepted.
        EXPECT_TRUE(text.find(exchange.text) != std::string::npos || linesWith(exchange.text) == 1)
            << exchange.text << " in " << text;
    }
    if (exchange.resetEndpoint != 0) {
        // Halt, clear halt, then the interface claimed again.
        char halt[64];
        // This is the standard SET_FEATURE request (3) with ENDPOINT_HALT (0), sent to an endpoint
        // (0x02). It halts the camera's side of the pipe before the host clears the halt, and it
        // is bounded by the camera's response time.
        snprintf(halt, sizeof(halt), "libusb_control_transfer(0x02, 3, 0, 0x%02x, 0, %u)", exchange.resetEndpoint,
                 kResponseTime_ms);
        char clear[32];
        snprintf(clear, sizeof(clear), "libusb_clear_halt(0x%02x)", exchange.resetEndpoint);
        const std::vector<std::string> calls = fakeusb::calls();
        // ASSERT stops the test here when calls are missing; the indexed accesses that follow
        // would otherwise read past the end of the vector.
        ASSERT_GE(calls.size(), 4u);
        EXPECT_EQ(calls[0], halt);
        EXPECT_EQ(calls[1], clear);
        EXPECT_EQ(calls[2], "libusb_release_interface(0)");
        EXPECT_EQ(callsWith("libusb_claim_interface(0)"), 1u);
    } else {
        EXPECT_EQ(callsWith("libusb_clear_halt"), 0u);
    }
    // The sum is computed as int, so the cast brings it back to 16 bits.
    EXPECT_EQ(device.GetRequestId(), static_cast<uint16_t>(id + exchange.idAdvance));
    // The channel works again.
    fakeusb::clearGenCPCommands(0);
    // A leftover acknowledge of the failed exchange would be taken for the answer to this read.
    // The right value from a single command shows that nothing stale is left, and the id proves
    // that no hidden retry took place.
    EXPECT_EQ(readUInt32(device, 0x01CC), kResponseTime_ms);
    ASSERT_EQ(fakeusb::genCPCommands(0).size(), 1u);
    EXPECT_EQ(fakeusb::genCPCommands(0)[0].requestId, static_cast<uint16_t>(id + exchange.idAdvance));
}

// A retry is a new command and uses up an answer of its own, so a fault that should last for
// several attempts has to be queued as often.
std::vector<fakeusb::GenCPAnswer> repeated(const fakeusb::GenCPAnswer& answer, size_t count)
{
    return std::vector<fakeusb::GenCPAnswer>(count, answer);
}

// Codes are 0, -1005 access denied, -1010 I/O error and -1011 timeout. A missing, malformed or
// foreign acknowledge resets the in pipe, a failed send resets the out pipe, and a well-formed
// acknowledge that reports an error or a wrong length resets none. 16 pending acknowledges are
// accepted, 17 are not. The id stays when the command was never sent. Each retry takes a new id:
// two empty answers and a good one move it by 3, as do three empty answers, which fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, GenCPExchange,
    ::testing::Values(
        ExchangeCase{"PendingAcknowledgesAreWaitedFor",
                     false,
                     {answerWith([](auto& a) { a.pendings = 16, a.pendingTimeoutMs = 5000; })},
                     0,
                     "",
                     0,
                     1},
        ExchangeCase{"SeventeenPendingAcknowledgesTimeOut",
                     false,
                     {answerWith([](auto& a) { a.pendings = 17, a.pendingTimeoutMs = 10; })},
                     -1011,
                     "more than 16 pending acknowledges",
                     kControlIn,
                     1},
        ExchangeCase{"WrongRequestIdFails",
                     false,
                     {answerWith([](auto& a) { a.requestId = 0x7777; })},
                     -1010,
                     "Incorrect ACK id: 0x7777",
                     kControlIn,
                     1},
        ExchangeCase{"UnexpectedCommandIdFails",
                     false,
                     {answerWith([](auto& a) { a.commandId = 0x0803; })},
                     -1010,
                     "Unexpected response: 0x0803 while 0x0801 was expected",
                     kControlIn,
                     1},
        ExchangeCase{"ShortPacketFails",
                     false,
                     {answerWith([](auto& a) { a.packet = std::vector<uint8_t>{0x55, 0x33, 0x56, 0x43, 0, 0}; })},
                     -1010,
                     "got 6 bytes while at least 12",
                     kControlIn,
                     1},
        ExchangeCase{"MissingAcknowledgeFails",
                     false,
                     {answerWith([](auto& a) { a.noAnswer = true; })},
                     -1010,
                     "Failed to read from control channel. LIBUSB_ERROR_TIMEOUT",
                     kControlIn,
                     1},
        ExchangeCase{"FailingOutTransferKeepsTheRequestId",
                     false,
                     {answerWith([](auto& a) { a.outResult = LIBUSB_ERROR_IO; })},
                     -1010,
                     "Failed to write to control channel. LIBUSB_ERROR_IO",
                     kControlOut,
                     0},
        ExchangeCase{"WrongPrefixIsOnlyLogged",
                     false,
                     {answerWith([](auto& a) { a.prefix = 0x12345678; })},
                     0,
                     "Invalid packet prefix magic(got 0x12345678",
                     0,
                     1},
        ExchangeCase{"WriteProtectIsAccessDenied",
                     false,
                     {answerWith([](auto& a) { a.status = 0x8004; })},
                     -1005,
                     "Device status: 0x8004(GENCP_WRITE_PROTECT)",
                     0,
                     1},
        ExchangeCase{"MessageTimeoutIsTimeout",
                     false,
                     {answerWith([](auto& a) { a.status = 0x800B; })},
                     -1011,
                     "GENCP_MSG_TIMEOUT",
                     0,
                     1},
        ExchangeCase{"OtherStatusIsIOError",
                     false,
                     {answerWith([](auto& a) { a.status = 0x8008; })},
                     -1010,
                     "Device status: 0x8008",
                     0,
                     1},
        ExchangeCase{"LengthFieldBeyondTheBytesReceivedFails",
                     false,
                     {answerWith([](auto& a) { a.lengthField = 8; })},
                     -1010,
                     "only 4 bytes of data were received",
                     0,
                     1},
        ExchangeCase{"ThreeAnswersWithoutDataFail", false, repeated(answerWith([](auto& a) { a.dataBytes = 0; }), 3),
                     -1010, "3 times in a row without data", 0, 3},
        ExchangeCase{"TwoAnswersWithoutDataAreRetried", false,
                     repeated(answerWith([](auto& a) { a.dataBytes = 0; }), 2), 0, "", 0, 3},
        ExchangeCase{"WrittenCountOtherThanTheChunkFails",
                     true,
                     {answerWith([](auto& a) { a.bytesWritten = 2; })},
                     -1010,
                     "Device status: 0x0000(GENCP_SUCCESS), bytes received: 2",
                     0,
                     1},
        ExchangeCase{"WriteAcknowledgeOfTwoBytesFails",
                     true,
                     {answerWith([](auto& a) { a.lengthField = 2; })},
                     -1010,
                     "'messageLength' field of acknowledge packet reports 2 bytes instead of the expected 4",
                     0,
                     1}),
    [](const auto& info) { return std::string(info.param.name); });

// Three pending acknowledges and the final one make four waits. The first uses the response time,
// the others the 5000 ms that the pending acknowledge before them announced. The command is sent
// once; a pending acknowledge must not cause a resend.
TEST_F(DeviceModuleU3VWire, PendingAcknowledgesSetTheTimeoutOfTheNextWait)
{
    TestDevice& device = openCamera();
    fakeusb::queueGenCPAnswer(0, answerWith([](auto& a) { a.pendings = 3, a.pendingTimeoutMs = 5000; }));
    const size_t from = fakeusb::bulkTransfers().size();
    EXPECT_EQ(readUInt32(device, 0x01CC), kResponseTime_ms);
    EXPECT_EQ(timeoutsOn(kControlIn, from), (std::vector<unsigned>{kResponseTime_ms, 5000, 5000, 5000}));
    EXPECT_EQ(timeoutsOn(kControlOut, from), (std::vector<unsigned>{kResponseTime_ms}));
}

TEST_F(DeviceModuleU3VWire, APendingAcknowledgeWithoutTimeoutKeepsTheResponseTime)
{
    TestDevice& device = openCamera();
    // libusb would wait without limit for a timeout of 0.
    fakeusb::queueGenCPAnswer(0, answerWith([](auto& a) { a.pendings = 1, a.pendingTimeoutMs = 0; }));
    const size_t from = fakeusb::bulkTransfers().size();
    EXPECT_EQ(readUInt32(device, 0x01CC), kResponseTime_ms);
    EXPECT_EQ(timeoutsOn(kControlIn, from), (std::vector<unsigned>{kResponseTime_ms, kResponseTime_ms}));
}

// The control channel is shared between processes through a lock file. A command sent while
// another process waits for its acknowledge could mix up the two exchanges, so the reader has to
// block before it sends anything.
TEST_F(DeviceModuleU3VWire, AReadWaitsWhileAnotherProcessHoldsTheControlChannel)
{
    TestDevice& device = openCamera();
    LockHolder holder({std::string(kDeviceID) + GenCPControlChannel::kControlChannelLockSuffix}, true);
    ASSERT_TRUE(holder.isReady());
    fakeusb::clearGenCPCommands(0);
    // Written by the reader thread and read here while that thread may still run, hence atomic.
    std::atomic<bool> isDone{false};
    std::thread reader([&] {
        readUInt32(device, 0x01CC);
        isDone = true;
    });
    // The reader sleeps on the lock file the other process holds, and nothing reached the device.
    const bool isWaiting = zv::test::waitUntil([] { return zv::test::isWaitingForFileLock(getpid()); });
    // EXPECT is used until the thread is joined. An ASSERT would leave the test early and destroy
    // a joinable std::thread, which terminates the whole test program.
    EXPECT_TRUE(isWaiting);
    EXPECT_TRUE(fakeusb::genCPCommands(0).empty());
    EXPECT_FALSE(isDone);
    // The release must come before the join, since the reader cannot finish while the lock is
    // held.
    EXPECT_TRUE(holder.release());
    reader.join();
    EXPECT_EQ(fakeusb::genCPCommands(0).size(), 1u);
}

// The locks another process holds, the mode this process asks for, and how Open answers.
struct LockCheckCase
{
    const char* name;
    std::vector<const char*> heldLocks;
    uint32_t mode;
    GC_ERROR result;
};

class DeviceModuleU3VOpenRefusal : public U3VDeviceTest, public ::testing::WithParamInterface<LockCheckCase>
{
};

// The decision rests on the lock files and the requested mode alone. A refused Open must not make
// a single libusb call, because another process may be talking to the camera. The refusal comes
// back as a return value, not as an exception.
TEST_P(DeviceModuleU3VOpenRefusal, RefusesWithoutTouchingTheDevice)
{
    LockHolder holder(accessLockNames(GetParam().heldLocks), false);
    ASSERT_TRUE(holder.isReady());
    addCamera();
    TestDevice& device = createDevice();
    // Adding the camera and creating the device may have called libusb; clearing here leaves just
    // the calls of Open to be checked.
    fakeusb::clearCalls();
    EXPECT_EQ(device.Open(GetParam().mode), GetParam().result);
    EXPECT_TRUE(fakeusb::calls().empty());
    EXPECT_FALSE(device.IsOpen());
}

// A process with exclusive access is shown holding both _Exclusive and _Control, and that shuts
// out even a read-only open. _InUse alone blocks an exclusive open, while _Control blocks control
// and exclusive opens. DEVICE_ACCESS_NONE is a bad parameter whatever the locks say.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceModuleU3VOpenRefusal,
    ::testing::Values(
        LockCheckCase{"ExclusiveElsewhere", {"_Exclusive", "_Control"}, DEVICE_ACCESS_READONLY, GC_ERR_ACCESS_DENIED},
        LockCheckCase{"NoAccess", {}, DEVICE_ACCESS_NONE, GC_ERR_INVALID_PARAMETER},
        LockCheckCase{"ExclusiveWhileInUse", {"_InUse"}, DEVICE_ACCESS_EXCLUSIVE, GC_ERR_ACCESS_DENIED},
        LockCheckCase{"ControlWhileControlled", {"_Control"}, DEVICE_ACCESS_CONTROL, GC_ERR_ACCESS_DENIED},
        LockCheckCase{"ExclusiveWhileControlled", {"_Control"}, DEVICE_ACCESS_EXCLUSIVE, GC_ERR_ACCESS_DENIED}),
    [](const auto& info) { return std::string(info.param.name); });

using DeviceModuleU3VOpen = U3VDeviceTest;

// A reported 0 cannot be used as it is, since libusb takes a timeout of 0 as no limit. The
// replacement has to reach the transfers too, so the timeout of a later command is checked besides
// the log line.
TEST_F(DeviceModuleU3VOpen, ResponseTimeZeroIsReplacedByOneSecond)
{
    const size_t index = addCamera();
    fakeusb::setRegister32(index, 0x01CC, 0);
    TestDevice& device = createDevice();
    ASSERT_EQ(device.Open(DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    EXPECT_EQ(linesWith("did report an invalid value (0) for the GenCP MaxDeviceResponseTime register. Assuming "
                        "1000 ms for now."),
              1u);
    const size_t from = fakeusb::bulkTransfers().size();
    readUInt32(device, 0x01CC);
    EXPECT_EQ(timeoutsOn(kControlOut, from), (std::vector<unsigned>{1000}));
}

// A device's response time bounds every wait for its answers, which hold the control channel lock meanwhile: one of
// 0xFFFFFFFF ms once made an unanswered command wait about 49 days.
struct ResponseTimeCase
{
    const char* name;
    // What the camera's register holds, in ms; the next field is the value the module must work
    // with after Open.
    uint32_t reported;
    uint32_t used;
    // How often the line about the cut value must appear: 1 when the reported time was reduced, 0
    // when it was taken over.
    size_t lines;
};

class DeviceModuleU3VResponseTime : public U3VDeviceTest, public ::testing::WithParamInterface<ResponseTimeCase>
{
};

TEST_P(DeviceModuleU3VResponseTime, BoundsTheWaitForAnAnswer)
{
    const ResponseTimeCase& c = GetParam();
    const size_t index = addCamera();
    fakeusb::setRegister32(index, 0x01CC, c.reported);
    TestDevice& device = createDevice();
    ASSERT_EQ(device.Open(DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    EXPECT_EQ(device.ResponseTime(), c.used);
    EXPECT_EQ(linesWith("Device 'VID2BAD_PID0042_S1234' did report " + std::to_string(c.reported) +
                        " ms for the GenCP MaxDeviceResponseTime register. Waiting at most 10000 ms for an answer."),
              c.lines);
    const size_t from = fakeusb::bulkTransfers().size();
    // Queued after Open, so that it hits the one read below. Without an answer that read runs into
    // the timeout of the in pipe, which is the wait being measured.
    fakeusb::queueGenCPAnswer(index, answerWith([](fakeusb::GenCPAnswer& answer) { answer.noAnswer = true; }));
    uint8_t bytes[4] = {};
    size_t size = sizeof(bytes);
    // ReadRegister reports the failure as false and logs the cause, where ReadRemote would throw.
    EXPECT_FALSE(device.ReadRegister(u3vBootstrap::kMaximumDeviceResponseTime, bytes, &size));
    EXPECT_EQ(timeoutsOn(kControlOut, from), (std::vector<unsigned>{c.used}));
    EXPECT_EQ(timeoutsOn(kControlIn, from), (std::vector<unsigned>{c.used}));
    EXPECT_EQ(linesWith("Failed to read from control channel. LIBUSB_ERROR_TIMEOUT."), 1u);
}

// The limit itself is still accepted: 10000 stays as it is without a line, 10001 becomes 10000
// with one line. 0xFFFFFFFF covers the largest value the 32-bit register can hold.
INSTANTIATE_TEST_SUITE_P(Cases, DeviceModuleU3VResponseTime,
                         ::testing::Values(ResponseTimeCase{"Usual", 200, 200, 0},
                                           ResponseTimeCase{"AtTheLimit", 10000, 10000, 0},
                                           ResponseTimeCase{"AboveTheLimit", 10001, 10000, 1},
                                           ResponseTimeCase{"Largest", 0xFFFFFFFF, 10000, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// 0x8000 is 32768, an address inside the range below 0x10000 that an SBRM must not use. The value
// is found after the interface was claimed and the handle opened, so the failing Open has to undo
// both.
TEST_F(DeviceModuleU3VOpen, SBRMBelowFFFFFailsAfterTheDeviceWasReleasedAndClosed)
{
    const size_t index = addCamera();
    fakeusb::setRegister64(index, 0x01D8, 0x8000);
    TestDevice& device = createDevice();
    std::string text;
    EXPECT_EQ(codeOf([&] { device.Open(DEVICE_ACCESS_CONTROL); }, &text), GC_ERR_ACCESS_DENIED);
    EXPECT_NE(text.find("did report an invalid value (32768) for the GenCP SBRM address"), std::string::npos);
    // One clean-up ran, and it found a claimed interface to release.
    EXPECT_EQ(device.cleanUpResults, std::vector<bool>{true});
    const std::vector<std::string> calls = fakeusb::calls();
    ASSERT_GE(calls.size(), 2u);
    // The interface has to be released while the handle is still valid, so the release comes
    // before libusb_close.
    EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
              (std::vector<std::string>{"libusb_release_interface(0)", "libusb_close"}));
    EXPECT_EQ(fakeusb::counters().liveHandles, 0);
    EXPECT_FALSE(device.IsOpen());
    // After the failure the object must look as if it had never been opened: no access mode and no
    // pipe that points to a closed handle.
    EXPECT_EQ(device.GetAccessMode(), static_cast<uint32_t>(DEVICE_ACCESS_NONE));
    EXPECT_EQ(device.ControlInPipe(), nullptr);
}

// The two maximum transfer lengths the camera reports, at SBRM offsets 0x14 and 0x18, and how Open
// must take them.
struct TransferLengthCase
{
    const char* name;
    uint32_t commandLength;
    uint32_t acknowledgeLength;
    GC_ERROR result;
    // Violation or refusal lines naming the register.
    std::vector<std::string> texts;
};

class DeviceModuleU3VTransferLengths : public U3VDeviceTest, public ::testing::WithParamInterface<TransferLengthCase>
{
};

TEST_P(DeviceModuleU3VTransferLengths, SizeThePipeBuffers)
{
    const TransferLengthCase& lengths = GetParam();
    const size_t index = addCamera();
    fakeusb::setRegister32(index, kSBRM + 0x14, lengths.commandLength);
    fakeusb::setRegister32(index, kSBRM + 0x18, lengths.acknowledgeLength);
    TestDevice& device = createDevice();
    std::string text;
    // The inner check applies to an Open that returns; one that throws skips it and gives its code
    // to the outer check. A success thus needs both, since codeOf yields 0, the value of
    // GC_ERR_SUCCESS.
    EXPECT_EQ(codeOf([&] { EXPECT_EQ(device.Open(DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS); }, &text), lengths.result);
    for (const std::string& expected : lengths.texts) {
        EXPECT_TRUE(text.find(expected) != std::string::npos || linesWith(expected) == 1) << expected;
    }
    if (lengths.result != GC_ERR_SUCCESS) {
        EXPECT_EQ(fakeusb::counters().liveHandles, 0);
        return;
    }
    EXPECT_EQ(device.ControlOutPipe()->getBufferSize(), lengths.commandLength);
    EXPECT_EQ(device.ControlInPipe()->getBufferSize(), lengths.acknowledgeLength);
    fakeusb::clearGenCPCommands(0);
    std::vector<uint8_t> data(4096);
    size_t size = data.size();
    device.ReadMemoryChunked(kDataBlock, data.data(), size);
    // The data per read is the acknowledge length minus the 12-byte header, capped by the 4096
    // bytes requested: 600 gives 588, and 0x10000 gives 4096.
    EXPECT_EQ(commandsOf(genCP::kReadMemCommand).at(0).count, std::min<uint32_t>(lengths.acknowledgeLength - 12, 4096));
    EXPECT_EQ(data, fakeusb::memoryAt(0, kDataBlock, 4096));
}

// The lower limits are 24, the size of a whole ReadMem command, and 13, a header with one data
// byte; with 13 the 4096 bytes are read one at a time. The cases at 23, 12 and 0x100001 lie just
// outside the accepted range, the last one byte above 1 MiB. Lengths below wMaxPacketSize are
// logged as a violation but still used.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceModuleU3VTransferLengths,
    ::testing::Values(
        TransferLengthCase{"Larger", 4096, 0x10000, GC_ERR_SUCCESS, {}},
        TransferLengthCase{"SmallerThanMaxPacketSize",
                           512,
                           600,
                           GC_ERR_SUCCESS,
                           {"maximum transfer length of 512 at address 0x10014 for endpoint 0x01, which is smaller "
                            "than 'wMaxPacketSize'(1024). This is a VIOLATION",
                            "maximum transfer length of 600 at address 0x10018 for endpoint 0x81, which is smaller "
                            "than 'wMaxPacketSize'(1024)"}},
        TransferLengthCase{"SmallestBuffers", 24, 13, GC_ERR_SUCCESS, {}},
        TransferLengthCase{"AcknowledgeWithoutData",
                           1024,
                           12,
                           GC_ERR_ACCESS_DENIED,
                           {"maximum transfer length of 12 at address 0x10018 for endpoint 0x81, which is outside"}},
        TransferLengthCase{"CommandShorterThanAReadMem",
                           23,
                           1036,
                           GC_ERR_ACCESS_DENIED,
                           {"maximum transfer length of 23 at address 0x10014"}},
        TransferLengthCase{"AcknowledgeAboveOneMiB",
                           1024,
                           0x100001,
                           GC_ERR_ACCESS_DENIED,
                           {"maximum transfer length of 1048577 at address 0x10018"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A read-only open must leave the camera unchanged: no WriteMem command is sent and the event
// interface stays unclaimed. The lack of exclusive access is logged but doesn't fail the open.
TEST_F(DeviceModuleU3VOpen, ReadOnlyWritesNothingAndWarnsThatExclusiveAccessIsNotEstablished)
{
    TestDevice& device = openCamera(DEVICE_ACCESS_READONLY);
    EXPECT_TRUE(commandsOf(genCP::kWriteMemCommand).empty());
    EXPECT_EQ(callsWith("libusb_claim_interface(1)"), 0u);
    EXPECT_EQ(linesWith("Open: Device Access Control (Exclusive) for VID2BAD_PID0042_S1234 could not be "
                        "established!"),
              1u);
    EXPECT_EQ(device.GetAccessMode(), static_cast<uint32_t>(DEVICE_ACCESS_READONLY));
    // The _InUse lock makes this reader visible to others; a process that wants exclusive access
    // is refused because of it.
    EXPECT_TRUE(zv::CMutex::isLockedByOtherProcess(accessLockName("_InUse").c_str()));
    uint8_t byte = 0;
    size_t size = 1;
    // The missing right to write is reported as an exception here, with the code for denied
    // access.
    EXPECT_EQ(codeOf([&] { device.WriteRemote(kSIRM, &byte, &size); }), GC_ERR_ACCESS_DENIED);
}

// Control access allows writing, so Open sets the value 2 in the register at 0x01E0 and starts the
// event channel. Close must give back the control lock and the libusb handle.
TEST_F(DeviceModuleU3VOpen, ControlEnablesMultipleEventsAndClaimsTheEventInterface)
{
    TestDevice& device = openCamera(DEVICE_ACCESS_CONTROL);
    EXPECT_EQ(fakeusb::memoryAt(0, 0x01E0, 4), (std::vector<uint8_t>{0x02, 0, 0, 0}));
    // Claimed by the event channel, claimed again by the event pipe's reset before the event thread starts.
    EXPECT_EQ(callsWith("libusb_claim_interface(1)"), 2u);
    EXPECT_EQ(linesWith("could not be established"), 0u);
    EXPECT_TRUE(device.SupportsMessageChannel());
    EXPECT_EQ(device.EventPipe()->getEndpointAddress(), 0x82);
    ASSERT_TRUE(device.Close());
    EXPECT_FALSE(zv::CMutex::isLockedByOtherProcess(accessLockName("_Control").c_str()));
    EXPECT_EQ(fakeusb::counters().liveHandles, 0);
}

TEST_F(DeviceModuleU3VOpen, GenCPVersionOneZeroLeavesMultipleEventsDisabled)
{
    addCamera();
    zv::USBDeviceRecord record = cameraRecord();
    // The version is stored as decimal text of a 32-bit number with the major part in the upper 16
    // bits: 65536 is 0x00010000, version 1.0.
    record.strings[zv::usGenCPVersion] = "65536";
    TestDevice& device = createDevice(record);
    ASSERT_EQ(device.Open(DEVICE_ACCESS_EXCLUSIVE), GC_ERR_SUCCESS);
    // Multiple events belong to GenCP 1.1, so the register keeps its 0 although exclusive access
    // would allow the write.
    EXPECT_EQ(fakeusb::memoryAt(0, 0x01E0, 4), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_TRUE(device.IsGenCPVersionAtLeast(1, 0));
    EXPECT_FALSE(device.IsGenCPVersionAtLeast(1, 1));
    // The major number decides before the minor: 1.0 is at least 0.9 although 0 is less than 9.
    // The checks below show the reverse, where 2.0 is not reached by 1.0.
    EXPECT_TRUE(device.IsGenCPVersionAtLeast(0, 9));
    EXPECT_TRUE(device.IsU3VVersionAtLeast(1, 0));
    EXPECT_FALSE(device.IsU3VVersionAtLeast(1, 1));
    EXPECT_FALSE(device.IsU3VVersionAtLeast(2, 0));
}

// None of these violations stops the open; each is logged once and the module goes on with a value
// it can use.
TEST_F(DeviceModuleU3VOpen, ReportsRegistersThatViolateTheStandard)
{
    const size_t index = addCamera();
    fakeusb::setRegister64(index, 0x01C4, 0);
    // The value 2 has bit 0 clear, so the camera denies having an SIRM while its SIRM address and
    // length are still non-zero.
    fakeusb::setRegister64(index, kSBRM + 0x04, 0x2);
    fakeusb::setRegister32(index, kSBRM + 0x1C, 2);
    TestDevice& device = createDevice();
    ASSERT_EQ(device.Open(DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    EXPECT_EQ(linesWith("GenCP Timestamp Increment register is reported as 'not supported' by device "
                        "'VID2BAD_PID0042_S1234'. This is a VIOLATION"),
              1u);
    EXPECT_EQ(linesWith("reports the 'SIRM Available' bit as NOT set, but at least one of the following registers is "
                        "reported as non-zero which is a VIOLATION of the spec.: SIRMAddress: 0x20000, SIRMLength: 64 "
                        "bytes."),
              1u);
    EXPECT_EQ(linesWith("reported 2 stream channels but during USB interface enumeration 1 streaming interface has "
                        "been detected."),
              1u);
    // The count the camera reports wins over the one streaming interface found in the descriptors.
    EXPECT_EQ(device.GetNumDataStreams(), 2u);
    // Without a usable increment the module assumes ticks of 1 ns, which is 1000000000 per second.
    EXPECT_EQ(moduleRegister32(device, deviceRegisters::kDeviceTimestampFrequency), 1000000000u);
}

// The 'SIRM Available' bit is clear as in the test before, but the address and the length are now
// 0 too. The registers agree with each other, so nothing may be logged about them.
TEST_F(DeviceModuleU3VOpen, ConsistentSIRMAndCoarseTimestampsAreOnlyInformation)
{
    const size_t index = addCamera();
    fakeusb::setRegister64(index, kSBRM + 0x04, 0x2);
    fakeusb::setRegister64(index, kSBRM + 0x20, 0);
    fakeusb::setRegister32(index, kSBRM + 0x28, 0);
    fakeusb::setRegister64(index, 0x01FC, 8);
    TestDevice& device = createDevice();
    ASSERT_EQ(device.Open(DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    EXPECT_EQ(linesWith("SIRM Available"), 0u);
    EXPECT_EQ(linesWith("With each device tick the time stamp will increment by 8 ns."), 1u);
}

// A single refused read is enough to fail the open, unlike a response time of 0, which is
// replaced. The handle opened before the read must not stay behind.
TEST_F(DeviceModuleU3VOpen, AFailingResponseTimeReadFailsTheOpen)
{
    addCamera();
    fakeusb::queueGenCPAnswer(0, answerWith([](auto& a) {
                                  // The match ties the refusal to the response time register, so
                                  // it doesn't hit another command that Open happens to send
                                  // earlier.
                                  a.matchAddress = 0x01CC;
                                  a.status = 0x8003;
                              }));
    TestDevice& device = createDevice();
    std::string text;
    EXPECT_EQ(codeOf([&] { device.Open(DEVICE_ACCESS_CONTROL); }, &text), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(text, "Open: Failed to read GenCP MaxDeviceResponseTime register from device 'VID2BAD_PID0042_S1234'.\n");
    EXPECT_EQ(fakeusb::counters().liveHandles, 0);
}

// No camera is added to the fake, so the discovery record names a device libusb doesn't list.
// Creating the module still works and logs the problem; the open is what fails.
TEST_F(DeviceModuleU3VOpen, ADeviceLeftByLibusbCannotBeOpened)
{
    TestDevice& device = createDevice();
    std::string text;
    EXPECT_EQ(codeOf([&] { device.Open(DEVICE_ACCESS_CONTROL); }, &text), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(text, "Cannot open device 'VID2BAD_PID0042_S1234'. Internal 'libusb_device' pointer is ZERO!.");
    EXPECT_EQ(linesWith("SetDeviceInfoFromEnumerator: Could not obtain device info for identifier "
                        "'VID2BAD_PID0042_S1234'."),
              1u);
}

TEST_F(DeviceModuleU3VOpen, ALibusbOpenThatFailsTwiceFailsTheOpen)
{
    addCamera();
    TestDevice& device = createDevice();
    // The results are used up one per libusb_open: the first attempt fails, the rescan's open
    // succeeds, the second attempt fails. They are set after the device was created so that the
    // creation cannot use one up.
    fakeusb::device(0).openResultSequence = {LIBUSB_ERROR_ACCESS, LIBUSB_SUCCESS, LIBUSB_ERROR_ACCESS};
    fakeusb::clearCalls();
    std::string text;
    EXPECT_EQ(codeOf([&] { device.Open(DEVICE_ACCESS_CONTROL); }, &text), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(text, "Failed to open device 'VID2BAD_PID0042_S1234'. Calling 'libusb_open' failed "
                    "(LIBUSB_ERROR_ACCESS).");
    // The first attempt, the rescan's serial read and the second attempt.
    EXPECT_EQ(callsWith("libusb_open"), 3u);
}

using DeviceModuleU3VDescriptors = U3VDeviceTest;

// The second configuration is a copy of the first with the value 2 and is the active one. Open has
// to select configuration 1 once.
TEST_F(DeviceModuleU3VDescriptors, ADeviceInAnotherConfigurationIsSwitchedToTheFirst)
{
    fakeusb::Device camera = u3vCamera();
    fakeusb::Configuration second = camera.configurations[0];
    second.value = 2;
    camera.configurations.push_back(second);
    camera.activeConfiguration = 2;
    addCamera(camera);
    TestDevice& device = createDevice();
    fakeusb::clearCalls();
    ASSERT_EQ(device.Open(DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    EXPECT_EQ(callsWith("libusb_set_configuration(1)"), 1u);
    EXPECT_EQ(fakeusb::device(0).activeConfiguration, 1);
}

// The added interface gets index 3 and offers working bulk endpoints 0x04 and 0x84. It must still
// be left alone: the pipes keep the first interface's endpoints and interface 3 is never claimed.
TEST_F(DeviceModuleU3VDescriptors, TheFirstControlInterfaceIsUsed)
{
    fakeusb::Device camera = u3vCamera();
    camera.configurations[0].interfaces.push_back(u3vInterface(0, {bulkEndpoint(0x04), bulkEndpoint(0x84)}));
    addCamera(camera);
    TestDevice& device = createDevice();
    ASSERT_EQ(device.Open(DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    EXPECT_EQ(linesWith("ParseDescriptor: Additional control interface detected at index 3 while another one has "
                        "already been reported at index 0. Skipped."),
              1u);
    EXPECT_EQ(device.ControlOutPipe()->getEndpointAddress(), kControlOut);
    EXPECT_EQ(device.ControlInPipe()->getEndpointAddress(), kControlIn);
    EXPECT_EQ(callsWith("libusb_claim_interface(3)"), 0u);
}

// The four endpoints cover the choices in order: 0x85 is of interrupt type (0x03) and skipped,
// 0x03 lacks the direction bit 0x80 and is an out endpoint, 0x83 is the first bulk in endpoint and
// is taken, 0x86 comes after it.
TEST_F(DeviceModuleU3VDescriptors, AStreamingInterfaceTakesItsFirstBulkInEndpoint)
{
    fakeusb::Device camera = u3vCamera();
    fakeusb::Endpoint interrupt = bulkEndpoint(0x85);
    interrupt.attributes = 0x03;
    camera.configurations[0].interfaces[2] =
        u3vInterface(2, {interrupt, bulkEndpoint(0x03), bulkEndpoint(0x83), bulkEndpoint(0x86)});
    addCamera(camera);
    TestDevice& device = createDevice();
    ASSERT_EQ(device.Open(DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    ASSERT_EQ(device.GetStreamPipes().size(), 1u);
    EXPECT_EQ(device.GetStreamPipes()[0]->getEndpointAddress(), 0x83);
    EXPECT_EQ(device.GetStreamPipes()[0]->getInterfaceNumber(), 2);
    EXPECT_EQ(linesWith("Unexpected transfer type (0x03) detected at streaming interface(index 2) endpoint 0."), 1u);
    EXPECT_EQ(linesWith("Unexpected endpoint address(0x03) detected at streaming interface(index 2) endpoint 1."), 1u);
    // The shorter text would also match a complaint about 0x86. A count of 1 shows that the
    // endpoint after the chosen one is passed over without a line.
    EXPECT_EQ(linesWith("Unexpected endpoint address"), 1u);
}

// The streaming interface has just an out endpoint. The open succeeds, but no stream pipe exists,
// so even index 0 is out of range, and it is refused before the camera or libusb is asked.
TEST_F(DeviceModuleU3VDescriptors, AStreamWithoutBulkInEndpointDoesNotExist)
{
    fakeusb::Device camera = u3vCamera();
    camera.configurations[0].interfaces[2] = u3vInterface(2, {bulkEndpoint(0x03)});
    addCamera(camera);
    TestDevice& device = createDevice();
    ASSERT_EQ(device.Open(DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    EXPECT_TRUE(device.GetStreamPipes().empty());
    fakeusb::clearCalls();
    fakeusb::clearGenCPCommands(0);
    std::string text;
    EXPECT_EQ(codeOf([&] { device.CreateStream(0); }, &text), GC_ERR_INVALID_INDEX);
    EXPECT_EQ(text, "Invalid index(0) for stream channel creation");
    EXPECT_TRUE(fakeusb::calls().empty());
    EXPECT_TRUE(fakeusb::genCPCommands(0).empty());
}

TEST_F(DeviceModuleU3VDescriptors, StreamsNeedControlAccess)
{
    TestDevice& device = openCamera(DEVICE_ACCESS_READONLY);
    fakeusb::clearCalls();
    std::string text;
    EXPECT_EQ(codeOf([&] { device.CreateStream(0); }, &text), GC_ERR_ERROR);
    // rfind with position 0 tests for a prefix; the part after 'Last error: ' is left unchecked.
    EXPECT_EQ(text.rfind("Could not create stream 0 for device VID2BAD_PID0042_S1234. Last error: ", 0), 0u);
    EXPECT_TRUE(fakeusb::calls().empty());
}

// _InUse doesn't forbid a read-only open by itself, so Open gets as far as the descriptors. There
// it declines to claim the interfaces the other process uses, finds no control endpoints as a
// result, and fails by exception.
TEST_F(DeviceModuleU3VDescriptors, ADeviceInUseByAnotherProcessIsNotClaimed)
{
    LockHolder holder({accessLockName("_InUse")}, false);
    ASSERT_TRUE(holder.isReady());
    addCamera();
    TestDevice& device = createDevice();
    fakeusb::clearCalls();
    std::string text;
    EXPECT_EQ(codeOf([&] { device.Open(DEVICE_ACCESS_READONLY); }, &text), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(linesWith("EnumerateDescriptors: Will not try to claim interfaces for device 'VID2BAD_PID0042_S1234' "
                        "because it is already in use by another process."),
              1u);
    EXPECT_NE(text.find("Could not locate control endpoints"), std::string::npos);
    EXPECT_EQ(callsWith("libusb_claim_interface"), 0u);
    EXPECT_TRUE(fakeusb::genCPCommands(0).empty());
    // Nothing was claimed, so the release finds nothing: no line, and false.
    EXPECT_EQ(device.cleanUpResults, std::vector<bool>{false});
    EXPECT_EQ(linesWith("plibusb_release_interface_"), 0u);
    EXPECT_EQ(fakeusb::counters().liveHandles, 0);
}

// The first event interface wins, as with control interfaces: the one added at index 3 is logged,
// and the event pipe stays on endpoint 0x82.
TEST_F(DeviceModuleU3VDescriptors, ASecondEventInterfaceIsSkipped)
{
    fakeusb::Device camera = u3vCamera();
    camera.configurations[0].interfaces.push_back(u3vInterface(1, {bulkEndpoint(0x87)}));
    addCamera(camera);
    TestDevice& device = createDevice();
    ASSERT_EQ(device.Open(DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    EXPECT_EQ(linesWith("HandleInterfaceDescriptor: Additional 'event' interface detected at index 3 while another "
                        "one has already been reported at index 1. Skipped."),
              1u);
    EXPECT_EQ(device.EventPipe()->getEndpointAddress(), 0x82);
}

// The access mode of an open device and the status it must report to a caller.
struct OpenStatusCase
{
    const char* name;
    uint32_t mode;
    int32_t status;
};

class DeviceModuleU3VOpenStatus : public U3VDeviceTest, public ::testing::WithParamInterface<OpenStatusCase>
{
};

TEST_P(DeviceModuleU3VOpenStatus, FollowsTheAccessMode)
{
    // A device cannot be opened with DEVICE_ACCESS_NONE, so that case opens with control access
    // and has the mode taken away afterwards.
    const uint32_t openMode =
        GetParam().mode == DEVICE_ACCESS_NONE ? static_cast<uint32_t>(DEVICE_ACCESS_CONTROL) : GetParam().mode;
    TestDevice& device = openCamera(openMode);
    // An unplugged device stays open without access.
    device.SetAccessModeForTesting(GetParam().mode);
    EXPECT_EQ(device.GetCurrentAccessStatus(), GetParam().status);
}

// Control and exclusive access give the same status, open for reading and writing; the status
// doesn't tell a caller which of the two it has.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceModuleU3VOpenStatus,
    ::testing::Values(OpenStatusCase{"Unplugged", DEVICE_ACCESS_NONE, DEVICE_ACCESS_STATUS_NOACCESS},
                      OpenStatusCase{"ReadOnly", DEVICE_ACCESS_READONLY, DEVICE_ACCESS_STATUS_OPEN_READONLY},
                      OpenStatusCase{"Control", DEVICE_ACCESS_CONTROL, DEVICE_ACCESS_STATUS_OPEN_READWRITE},
                      OpenStatusCase{"Exclusive", DEVICE_ACCESS_EXCLUSIVE, DEVICE_ACCESS_STATUS_OPEN_READWRITE}),
    [](const auto& info) { return std::string(info.param.name); });

// The locks other processes hold on a closed device and the status this process must see.
struct ClosedStatusCase
{
    const char* name;
    std::vector<const char*> heldLocks;
    int32_t status;
};

class DeviceModuleU3VClosedStatus : public U3VDeviceTest, public ::testing::WithParamInterface<ClosedStatusCase>
{
};

TEST_P(DeviceModuleU3VClosedStatus, FollowsTheLocksOfOtherProcesses)
{
    LockHolder holder(accessLockNames(GetParam().heldLocks), false);
    ASSERT_TRUE(holder.isReady());
    addCamera();
    EXPECT_EQ(createDevice().GetCurrentAccessStatus(), GetParam().status);
}

// The status tells what an open could still get. _InUse alone leaves control possible and
// therefore reads as READWRITE, _Control leaves read-only, and _Exclusive leaves nothing. This
// matches the refusals in DeviceModuleU3VOpenRefusal.
INSTANTIATE_TEST_SUITE_P(Cases, DeviceModuleU3VClosedStatus,
                         ::testing::Values(ClosedStatusCase{"Free", {}, DEVICE_ACCESS_STATUS_READWRITE},
                                           ClosedStatusCase{"InUse", {"_InUse"}, DEVICE_ACCESS_STATUS_READWRITE},
                                           ClosedStatusCase{"Controlled", {"_Control"}, DEVICE_ACCESS_STATUS_READONLY},
                                           ClosedStatusCase{
                                               "Exclusive", {"_Exclusive", "_Control"}, DEVICE_ACCESS_STATUS_BUSY}),
                         [](const auto& info) { return std::string(info.param.name); });

using DeviceModuleU3VIdentity = U3VDeviceTest;

// The status of a closed device is worked out from the lock files. Without the access lock object
// there is nothing to ask, so the answer must be unknown and not a guess.
TEST_F(DeviceModuleU3VIdentity, ClosedWithoutAccessLockIsUnknown)
{
    addCamera();
    TestDevice& device = createDevice();
    device.DropAccessLock();
    EXPECT_EQ(device.GetCurrentAccessStatus(), DEVICE_ACCESS_STATUS_UNKNOWN);
}

// The device is never opened here, so the texts, the port name and the module registers must be
// available from the discovery record alone.
TEST_F(DeviceModuleU3VIdentity, TakesItsTextsFromTheDiscoveryRecord)
{
    addCamera();
    TestDevice& device = createDevice();
    EXPECT_EQ(device.GetDeviceID(), kDeviceID);
    EXPECT_EQ(infoText(device, DEVICE_INFO_VENDOR), "Vendor");
    EXPECT_EQ(infoText(device, DEVICE_INFO_MODEL), "Model");
    EXPECT_EQ(device.GetModelName(), "Model");
    EXPECT_EQ(infoText(device, DEVICE_INFO_TLTYPE), "U3V");
    EXPECT_EQ(infoText(device, DEVICE_INFO_USER_DEFINED_NAME), "Left");
    EXPECT_EQ(infoText(device, DEVICE_INFO_SERIAL_NUMBER), kSerial);
    EXPECT_EQ(infoText(device, DEVICE_INFO_VERSION), "2.0");
    EXPECT_EQ(infoText(device, DEVICE_INFO_MANUFACTURER_SPECIFIC_INFO), "FV=0.54.3650.2");
    EXPECT_EQ(infoText(device, DEVICE_INFO_ADAPTERNAME), "xhci_hcd");
    // The display name is built from the vendor text and the device ID, so it changes with the
    // vendor.
    EXPECT_EQ(infoText(device, DEVICE_INFO_DISPLAYNAME), "Vendor VID2BAD_PID0042_S1234");
    EXPECT_EQ(infoText(device, kDeviceInfoLogWriterName), "USB3VisionDevice0");
    EXPECT_EQ(device.GetRemotePortID(), "Kestrow_Device_VID2BAD_PID0042_S1234_Control_Port");
    EXPECT_EQ(device.GetRemotePort()->GetPortID(), "Kestrow_Device_VID2BAD_PID0042_S1234_Control_Port");
    // The remote port is little-endian, in line with the packets and registers of the wire tests.
    EXPECT_FALSE(device.GetRemotePort()->IsBigEndian());
    EXPECT_EQ(moduleRegister32(device, u3vDeviceRegisters::kFeaturesImplemented), 0x7803Fu);
    EXPECT_EQ(moduleRegister32(device, deviceRegisters::kDeviceType), 8u);
    EXPECT_EQ(moduleRegister32(device, u3vDeviceRegisters::kGenCPVersionMajor), 1u);
    EXPECT_EQ(moduleRegister32(device, u3vDeviceRegisters::kGenCPVersionMinor), 1u);
    EXPECT_EQ(moduleRegister32(device, u3vDeviceRegisters::kU3vVersionMinor), 0u);
    EXPECT_EQ(linesWith("DeviceModuleU3V: Device VID2BAD_PID0042_S1234 created at xhci_hcd@01000000. This device "
                        "claims to be compliant with version 1.1 of the GenCP spec. and with version 1.0 of the USB3 "
                        "Vision spec."),
              1u);
}

TEST_F(DeviceModuleU3VIdentity, OwnCamerasGetTheirFamilyLogWriter)
{
    zv::USBDeviceRecord record = cameraRecord();
    // The vendor and product ID pick the log writer. With these two the name is that of a camera
    // family instead of the general USB3VisionDevice0 seen in the test above.
    record.vendorID = 0x1AB3;
    record.productID = 0x0301;
    TestDevice& device = createDevice(record);
    EXPECT_EQ(infoText(device, kDeviceInfoLogWriterName), "zvArdex30");
}

// Both serial number sources have to go, since one replaces the other. The ID keeps its shape of
// vendor, product and serial, with nothing after the last underscore, and creating the device
// still succeeds.
TEST_F(DeviceModuleU3VIdentity, ADeviceWithoutSerialNumberKeepsAnIDEndingInAnUnderscore)
{
    zv::USBDeviceRecord record = cameraRecord();
    record.strings.erase(zv::usU3VSerialNumber);
    record.strings.erase(zv::usSerialNumber);
    TestDevice& device = createDevice(record);
    EXPECT_EQ(device.GetDeviceID(), "VID2BAD_PID0042_");
    EXPECT_EQ(linesWith("Failed to read serial number from device."), 1u);
}

// The serial number from the USB descriptor is the second choice. It must appear in the ID and in
// the info text alike, or the two would name different devices.
TEST_F(DeviceModuleU3VIdentity, TheUSBSerialNumberStandsInForTheDevicesOwn)
{
    zv::USBDeviceRecord record = cameraRecord();
    record.strings.erase(zv::usU3VSerialNumber);
    record.strings[zv::usSerialNumber] = "USB7";
    TestDevice& device = createDevice(record);
    EXPECT_EQ(device.GetDeviceID(), "VID2BAD_PID0042_USB7");
    EXPECT_EQ(infoText(device, DEVICE_INFO_SERIAL_NUMBER), "USB7");
}

struct VendorCase
{
    const char* name;
    // String keys taken out of the record, so that the names have to come from the next source.
    std::vector<uint32_t> removedKeys;
    const char* vendor;
    const char* model;
};

class DeviceModuleU3VNames : public U3VDeviceTest, public ::testing::WithParamInterface<VendorCase>
{
};

TEST_P(DeviceModuleU3VNames, FallBackToTheUSBStrings)
{
    zv::USBDeviceRecord record = cameraRecord();
    for (const uint32_t key : GetParam().removedKeys) {
        record.strings.erase(key);
    }
    TestDevice& device = createDevice(record);
    EXPECT_EQ(infoText(device, DEVICE_INFO_VENDOR), GetParam().vendor);
    EXPECT_EQ(infoText(device, DEVICE_INFO_MODEL), GetParam().model);
}

// The order is the device's own strings, then the USB manufacturer and product strings, then the
// text UNKNOWN. Vendor and model follow the same order.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceModuleU3VNames,
    ::testing::Values(VendorCase{"DeviceStrings", {}, "Vendor", "Model"},
                      VendorCase{"USBStrings", {zv::usVendorName, zv::usModelName}, "Maker", "Camera"},
                      VendorCase{"None",
                                 {zv::usVendorName, zv::usModelName, zv::usManufacturer, zv::usProduct},
                                 "UNKNOWN",
                                 "UNKNOWN"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BooleanCase
{
    const char* name;
    DEVICE_INFO_CMD command;
    uint8_t value;
};

class DeviceModuleU3VBooleans : public U3VDeviceTest, public ::testing::WithParamInterface<BooleanCase>
{
};

TEST_P(DeviceModuleU3VBooleans, AreOneByte)
{
    TestDevice& device = createDevice();
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    // The usual first call without a buffer: it must deliver the type and the size 1 without an
    // error.
    size_t size = 0;
    device.GetInfo(GetParam().command, &type, nullptr, &size);
    EXPECT_EQ(type, INFO_DATATYPE_BOOL8);
    EXPECT_EQ(size, 1u);
    uint8_t value = 0xFF;
    // A size of 0 with a real buffer is an error, not a query. The marker 0xFF must survive,
    // because nothing may be written into a buffer that is too small.
    size = 0;
    std::string text;
    EXPECT_EQ(codeOf([&] { device.GetInfo(GetParam().command, &type, &value, &size); }, &text),
              GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(text, "Buffer too small. Got 0 while 1 where needed");
    EXPECT_EQ(value, 0xFF);
    // A larger buffer is accepted, and the size is set to the 1 byte really used.
    size = 4;
    device.GetInfo(GetParam().command, &type, &value, &size);
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(value, GetParam().value);
}

// Just the user defined name is supported; the other flags must be readable and 0, not refused as
// unknown commands.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceModuleU3VBooleans,
    ::testing::Values(BooleanCase{"SupportsUserDefinedName", DEVICE_INFO_SUPPORTS_USER_DEFINED_NAME, 1},
                      BooleanCase{"PrimaryAppSwitchover", DEVICE_INFO_PRIMARY_APP_SWITCHOVER_SUPPORTED, 0},
                      BooleanCase{"BootProgrammerOutdated", DEVICE_INFO_FIRMWARE_BOOT_PROGRAMMER_OUTDATED, 0},
                      BooleanCase{"UpdateBootProgrammer", DEVICE_INFO_DO_UPDATE_BOOT_PROGRAMMER, 0},
                      BooleanCase{"WriteBootLoader", DEVICE_INFO_DO_WRITE_BOOT_LOADER_AND_BOOT_PROGRAMMER, 0}),
    [](const auto& info) { return std::string(info.param.name); });

class DeviceModuleU3VLinkSpeed : public U3VDeviceTest,
                                 public ::testing::WithParamInterface<std::pair<uint32_t, uint64_t>>
{
};

// Each pair holds the speed index of the discovery record and the link speed expected for it. No
// open is needed.
TEST_P(DeviceModuleU3VLinkSpeed, FollowsTheSpeedIndex)
{
    zv::USBDeviceRecord record = cameraRecord();
    record.speedIndex = GetParam().first;
    EXPECT_EQ(createDevice(record).GetLinkSpeed(), GetParam().second);
}

// The speeds are in bytes per second, for example 480 Mbit/s / 8 = 60000000 for index 2 and 5
// Gbit/s / 8 = 625000000 for index 3. Index 6 lies beyond the known speeds and gives 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceModuleU3VLinkSpeed,
    ::testing::Values(std::pair<uint32_t, uint64_t>{0, 192000}, std::pair<uint32_t, uint64_t>{1, 1500000},
                      std::pair<uint32_t, uint64_t>{2, 60000000}, std::pair<uint32_t, uint64_t>{3, 625000000},
                      std::pair<uint32_t, uint64_t>{4, 1250000000}, std::pair<uint32_t, uint64_t>{5, 2500000000},
                      std::pair<uint32_t, uint64_t>{6, 0}));

using DeviceModuleU3VURLs = U3VDeviceTest;

TEST_F(DeviceModuleU3VURLs, EachManifestEntryBecomesALocalURL)
{
    TestDevice& device = openCamera(DEVICE_ACCESS_READONLY);
    // The table starts with an 8-byte count, followed by entries of 64 bytes. The second entry
    // therefore begins at 8 + 64 = 72.
    std::vector<uint8_t> manifest(8 + 2 * 64, 0);
    putLE(manifest, 0, 2, 8);
    const std::vector<uint8_t> first = manifestEntry(1, 2, 3, true, 1, 1, 0x80000, 0x1234);
    const std::vector<uint8_t> second = manifestEntry(4, 0, 513, false, 1, 0, 0x90000, 0xABCDEF);
    std::copy(first.begin(), first.end(), manifest.begin() + 8);
    std::copy(second.begin(), second.end(), manifest.begin() + 72);
    fakeusb::setMemory(0, kManifestTable, manifest);
    // The list goes in with three elements and must come back with two: old content is replaced,
    // not added to.
    std::vector<zv::PortURLInfo> urls(3);
    device.DeviceGetURLs(urls);
    ASSERT_EQ(urls.size(), 2u);
    // Address and size are written in hexadecimal without a prefix, the versions in decimal. The
    // zip flag of the entry picks the extension, so the second one ends in .xml.
    EXPECT_EQ(urls[0].url, "local:VID2BAD_PID0042_S1234@XMLVersion_1_2_3@SchemaVersion_1_1.zip;80000;1234"
                           "?SchemaVersion=1.1.0");
    EXPECT_EQ(urls[0].fileName, "VID2BAD_PID0042_S1234@XMLVersion_1_2_3@SchemaVersion_1_1");
    EXPECT_EQ(urls[0].registerAddress, 0x80000u);
    EXPECT_EQ(urls[0].fileSize, 0x1234u);
    EXPECT_EQ(urls[0].sha1Hash.size(), 20u);
    // The hash is kept as characters; without the cast a byte above 0x7F would be negative where
    // char is signed.
    EXPECT_EQ(static_cast<uint8_t>(urls[0].sha1Hash[19]), 0xB3);
    EXPECT_TRUE(urls[0].fileVersionPresent);
    EXPECT_TRUE(urls[0].schemaVersionPresent);
    EXPECT_EQ(urls[1].url, "local:VID2BAD_PID0042_S1234@XMLVersion_4_0_513@SchemaVersion_1_0.xml;90000;ABCDEF"
                           "?SchemaVersion=1.0.0");
    EXPECT_EQ(urls[1].fileVersionSubminor, 513u);
}

// The count is raised to 2 while the table holds one readable entry. The failure of the second
// must not cost the caller the first.
TEST_F(DeviceModuleU3VURLs, AnUnreadableEntryIsSkipped)
{
    TestDevice& device = openCamera(DEVICE_ACCESS_READONLY);
    fakeusb::setRegister64(0, kManifestTable, 2);
    std::vector<zv::PortURLInfo> urls;
    device.DeviceGetURLs(urls);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_NE(urls[0].url.find("SchemaVersion_1_1.zip"), std::string::npos);
}

TEST_F(DeviceModuleU3VURLs, AtMostSixtyFourEntriesAreRead)
{
    TestDevice& device = openCamera(DEVICE_ACCESS_READONLY);
    std::vector<uint8_t> manifest(8 + 70 * 64, 0);
    // The largest 64-bit count would make a loop that trusts it run practically without end. 70
    // entries are really present, so it is the limit of 64 that ends the reading and not a failing
    // read.
    putLE(manifest, 0, 0xFFFFFFFFFFFFFFFF, 8);
    fakeusb::setMemory(0, kManifestTable, manifest);
    fakeusb::clearGenCPCommands(0);
    std::vector<zv::PortURLInfo> urls;
    device.DeviceGetURLs(urls);
    EXPECT_EQ(urls.size(), 64u);
    // The table address, the count and 64 entries.
    EXPECT_EQ(commandsOf(genCP::kReadMemCommand).size(), 66u);
    EXPECT_EQ(linesWith("reports 18446744073709551615 manifest entries; only the first 64 are read."), 1u);
}

// A closed device cannot be asked, so the list is emptied and nothing is sent. Leaving the old
// element in would pass off a stale URL as a current one.
TEST_F(DeviceModuleU3VURLs, AClosedDeviceHasNone)
{
    addCamera();
    TestDevice& device = createDevice();
    std::vector<zv::PortURLInfo> urls(1);
    device.DeviceGetURLs(urls);
    EXPECT_TRUE(urls.empty());
    EXPECT_TRUE(fakeusb::genCPCommands(0).empty());
}

// Texts derived from the record have to be built anew, not just copied: with the vendor name gone,
// the USB manufacturer string takes over, and the display name follows it.
TEST_F(DeviceModuleU3VIdentity, AnUpdatedRecordRenewsTheTexts)
{
    addCamera();
    TestDevice& device = createDevice();
    zv::USBDeviceRecord record = cameraRecord();
    record.strings[zv::usUserDefinedName] = "Right";
    record.strings.erase(zv::usVendorName);
    record.speedIndex = 4;
    device.UpdateDiscoveryInfo(record);
    EXPECT_EQ(infoText(device, DEVICE_INFO_USER_DEFINED_NAME), "Right");
    EXPECT_EQ(infoText(device, DEVICE_INFO_VENDOR), "Maker");
    EXPECT_EQ(infoText(device, DEVICE_INFO_DISPLAYNAME), "Maker VID2BAD_PID0042_S1234");
    EXPECT_EQ(device.GetLinkSpeed(), 1250000000u);
}

// A second open is an error and must not disturb the first, which the successful Close shows. A
// second close is an error as well.
TEST_F(DeviceModuleU3VOpen, OpensOnceAndClosesOnce)
{
    TestDevice& device = openCamera();
    EXPECT_EQ(codeOf([&] { device.Open(DEVICE_ACCESS_CONTROL); }), GC_ERR_RESOURCE_IN_USE);
    EXPECT_TRUE(device.Close());
    std::string text;
    EXPECT_EQ(codeOf([&] { device.Close(); }, &text), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(text, "Device 'VID2BAD_PID0042_S1234' is not open");
    // The device opens again after a close.
    EXPECT_EQ(device.Open(DEVICE_ACCESS_READONLY), GC_ERR_SUCCESS);
    // A read that works after reopening shows that the pipes and locks were built up again.
    EXPECT_EQ(readUInt32(device, 0x01CC), kResponseTime_ms);
}

// The length is an upper bound: 6 bytes with a zero at index 3 give 'abc', and 2 bytes without a
// zero give both characters. An address that cannot be read gives an empty text instead of an
// exception.
TEST_F(DeviceModuleU3VWire, StringRegistersEndAtTheirFirstZero)
{
    TestDevice& device = openCamera();
    fakeusb::setMemory(0, kDataBlock, {'a', 'b', 'c', 0, 'd', 'e'});
    EXPECT_EQ(device.ReadStringRegister(kDataBlock, 6), "abc");
    EXPECT_EQ(device.ReadStringRegister(kDataBlock + 4, 2), "de");
    EXPECT_EQ(device.ReadStringRegister(0xDEAD0000, 8), "");
    EXPECT_EQ(device.ReadStreamChannelCount(), 1u);
}

// A debug record's reported length and the line that must come of it.
struct DebugMessageCase
{
    const char* name;
    uint32_t length;
    // The text the line shows, and whether the record was cut.
    const char* shown;
    bool isTruncated;
};

class DeviceModuleU3VDebugMessage : public U3VDeviceTest, public ::testing::WithParamInterface<DebugMessageCase>
{
};

// The record's text is 56 bytes without terminator: the line shows the reported length of it, at most 55 bytes.
TEST_P(DeviceModuleU3VDebugMessage, IsLoggedUpToItsLength)
{
    const DebugMessageCase& c = GetParam();
    addCamera();
    TestDevice& device = createDevice();
    DeviceModuleU3V::Ardex3DebugMessage message;
    message.p = 0x12;
    message.t = 0x3;
    message.m = 0xBEEF;
    message.length = c.length;
    // Every byte of the text is filled, so the record has no terminator and a missing length check
    // would show up as extra letters.
    for (size_t i = 0; i < sizeof(message.text); ++i) {
        message.text[i] = static_cast<char>('A' + i % 26);
    }
    device.WriteArdex3DebugMessage(message);
    // A cut message logs a warning line before the message itself, hence two lines.
    EXPECT_EQ(linesWith(std::string("WriteArdex3DebugMessage(")), 1u + (c.isTruncated ? 1u : 0u));
    EXPECT_EQ(linesWith("(VID2BAD_PID0042_S1234): The next debug message will be truncated. Max. supported length: 56, "
                        "reported length: " +
                        std::to_string(c.length) + "."),
              c.isTruncated ? 1u : 0u);
    EXPECT_EQ(linesWith("(VID2BAD_PID0042_S1234): Debug message(P:0x12, T:0x03, M:0xbeef): '" + std::string(c.shown) +
                        "'" + (c.isTruncated ? "(truncated!!!)" : "") + "."),
              1u);
    // The message is changed in place: a terminator is set at the end of the shown text. This
    // construction relies on it, since it reads up to the first zero.
    EXPECT_EQ(std::string(message.text), c.shown);
}

// 54 is the longest length shown without a mark, 26 + 26 + 2 letters. From 55 on, 55 letters are
// shown and the line is marked as truncated, and 4000 must give the same text as 55.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceModuleU3VDebugMessage,
    ::testing::Values(
        DebugMessageCase{"Empty", 0, "", false}, DebugMessageCase{"Short", 5, "ABCDE", false},
        DebugMessageCase{"LongestWhole", 54, "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZAB", false},
        DebugMessageCase{"FillingTheRecord", 55, "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABC", true},
        DebugMessageCase{"LongerThanTheRecord", 4000, "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZABC", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Three layers refuse in their own way: ReadRegister returns false, ReadRemote throws access
// denied with the current status, and the chunked read throws an I/O error. None of them sends a
// command.
TEST_F(DeviceModuleU3VWire, AClosedDeviceReadsNothing)
{
    addCamera();
    TestDevice& device = createDevice();
    uint8_t bytes[4] = {};
    size_t size = sizeof(bytes);
    EXPECT_FALSE(device.ReadRegister(0x01CC, bytes, &size));
    std::string text;
    EXPECT_EQ(codeOf([&] { device.ReadRemote(0x01CC, bytes, &size); }, &text), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(text, "No read access to device VID2BAD_PID0042_S1234(current access DEVICE_ACCESS_STATUS_READWRITE)");
    // The channel itself refuses a device without access.
    EXPECT_EQ(codeOf([&] { device.ReadMemoryChunked(0x01CC, bytes, size); }, &text), GC_ERR_IO);
    EXPECT_EQ(text, "Lost access for device (VID2BAD_PID0042_S1234).");
    EXPECT_TRUE(fakeusb::genCPCommands(0).empty());
}

} // namespace
