/*
 * Checks how the line handlers drive a simulated camera and how the wait for a device on the
 * network ends. In the line tests a LineRecord is attached by pointer to a property or list, a
 * handler is called with that handle, and the recorded register writes, property values and log
 * messages are compared. The network tests call WaitForDeviceOnNetwork with options that send
 * discovery to a scripted peer on the loopback address, or that offer no interface at all. Both
 * groups build on PelkanFuncTest, whose SetUp runs before the line tests create their list.
 */
#include "pelkanFuncFixture.h"

#include "kelvane/kelvane.h"
#include "scriptedGVCPPeer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace zv::test {
namespace {

using namespace treecalls;

constexpr uint64_t kLineSelectorAddress = 0x200;
constexpr uint64_t kLineStatusAddress = 0x204;
constexpr uint64_t kLineSourceAddress = 0x208;
constexpr uint64_t kLineInverterAddress = 0x20C;
constexpr uint64_t kUserOutputSelectorAddress = 0x210;
constexpr uint64_t kUserOutputValueAddress = 0x214;
constexpr uint64_t kLineUpdateAddress = 0x218;

// enumXml numbers its entries from 0 in the order given, so LineSource has 0 for Off, 1 for
// UserOutput0, 2 for ExposureActive, 3 for Timer and 4 for Temp. The records and expected writes
// below rely on these positions. LineUpdate is left out; the test that needs the command appends
// it.
const std::string kLineNodes =
    enumXml("LineSelector", kLineSelectorAddress, {"Line0", "Line1", "Line2"}) +
    boolXml("LineStatus", kLineStatusAddress) +
    enumXml("LineSource", kLineSourceAddress, {"Off", "UserOutput0", "ExposureActive", "Timer", "Temp"}) +
    boolXml("LineInverter", kLineInverterAddress) + enumXml("UserOutputSelector", kUserOutputSelectorAddress,
                                                            {"UserOutput0", "UserOutput1"}) +
    boolXml("UserOutputValue", kUserOutputValueAddress);

class PelkanFuncIOTest : public PelkanFuncTest
{
protected:
    void SetUp() override
    {
        PelkanFuncTest::SetUp();
        m_hList = CComponentAccessor(0).createList("IOTest", 0, cfReadAccess | cfWriteAccess);
    }
    void TearDown() override
    {
        // The list is deleted before the base fixture is torn down, the reverse of the order in
        // SetUp.
        CComponentAccessor(m_hList).deleteList();
        PelkanFuncTest::TearDown();
    }

    // The property carries the address of record in pidSharedUserData, which is how the handler
    // learns the line to select. The record therefore has to outlive the handler calls. The index
    // is both the entry in the list and the number in the name, so two inputs need different
    // values.
    HOBJ inputFor(LineRecord& record, uint32_t index)
    {
        const HOBJ hProp = registerProp(listOf(m_hList), ("In" + std::to_string(index)).c_str(), kTypeInt32,
                                        cfReadAccess | cfWriteAccess, index);
        ParamRecord pointer = pointerRecord(&record);
        check(hProp, zvCompSetParam(hProp, pidSharedUserData, &pointer, 1, kCallerFlag));
        return hProp;
    }

    // An output list "Mode", "State", "Inverter" carrying record.
    HOBJ outputFor(LineRecord& record, int32_t mode, int32_t state, int32_t inverter)
    {
        const HOBJ hOutput = CComponentAccessor(m_hList).createList("Out", 0, cfReadAccess | cfWriteAccess, 10);
        const HOBJ hOwn = listOf(hOutput);
        // Positions matter: the output tests look up State as entry 1 and Inverter as entry 2 to
        // see which one is hidden.
        writeInt32(registerProp(hOwn, "Mode", kTypeInt32, cfReadAccess | cfWriteAccess, 0), mode);
        writeInt32(registerProp(hOwn, "State", kTypeInt32, cfReadAccess | cfWriteAccess, 1), state);
        writeInt32(registerProp(hOwn, "Inverter", kTypeInt32, cfReadAccess | cfWriteAccess, 2), inverter);
        ParamRecord pointer = pointerRecord(&record);
        check(hOutput, zvCompSetParam(hOutput, pidSharedUserData, &pointer, 1, kCallerFlag));
        return hOutput;
    }

    HOBJ m_hList = INVALID_ID;
};

TEST_F(PelkanFuncIOTest, InputRefreshRunsLineUpdateSelectsItsLineAndStoresTheStatus)
{
    TestPelkanFunc& func = build(kLineNodes + commandXml("LineUpdate", kLineUpdateAddress));
    // The status register is one address for all lines, so both inputs read the same 1; only the
    // selector writes tell them apart.
    setRegister(kLineStatusAddress, littleEndian(1));
    LineRecord line1;
    line1.selectorValue = 1;
    LineRecord line2;
    line2.selectorValue = 2;
    const HOBJ hIn1 = inputFor(line1, 0);
    const HOBJ hIn2 = inputFor(line2, 1);
    EXPECT_EQ(func.OnDigitalInputsRead(hIn1), 0);
    EXPECT_EQ(func.OnDigitalInputsRead(hIn2), 0);
    // The command is issued again by the second refresh, hence two writes of 1. A writesAt list
    // covers a single address, so it shows the order of the selections but not their order
    // relative to the command.
    EXPECT_EQ(writesAt(kLineUpdateAddress), (std::vector<uint32_t>{1, 1}));
    EXPECT_EQ(writesAt(kLineSelectorAddress), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(readInt32(hIn1), 1);
    EXPECT_EQ(readInt32(hIn2), 1);
}

TEST_F(PelkanFuncIOTest, InputGenApiErrorGivesDeviceInternalError)
{
    TestPelkanFunc& func = build(kLineNodes);
    LineRecord line;
    // LineSelector only has the values 0 to 2, so selecting 7 raises the GenApi error. The caller
    // gets -2124 while the recorded last error is -2122.
    line.selectorValue = 7;
    const HOBJ hIn = inputFor(line, 0);
    EXPECT_EQ(func.OnDigitalInputsRead(hIn), -2124);
    EXPECT_EQ(lastError().first, -2122);
    EXPECT_TRUE(writesAt(kLineUpdateAddress).empty());
}

// One row of the output table. An empty vector means that the register must not be written at all,
// not that its value is ignored.
struct OutputCase
{
    const char* name;
    int32_t mode;
    bool inverterHidden;
    std::vector<uint32_t> sourceWrites;
    std::vector<uint32_t> inverterWrites;
    std::vector<uint32_t> userOutputSelectorWrites;
    std::vector<uint32_t> userOutputValueWrites;
};

class PelkanFuncOutputTest : public PelkanFuncIOTest, public ::testing::WithParamInterface<OutputCase>
{
};

TEST_P(PelkanFuncOutputTest, CarriesTheModeToTheLine)
{
    TestPelkanFunc& func = build(kLineNodes);
    LineRecord line;
    line.selectorValue = 1;
    // These are LineSource values, not names. Exposure-and-acquisition uses 3 although that XML
    // entry is called Timer, since the test compares the number written.
    line.sourceOff = 0;
    line.sourceUserOutput = 1;
    line.sourceExposureActive = 2;
    line.sourceExposureAndAcquisitionActive = 3;
    line.sourceTemperatureOutOfRange = 4;
    line.userOutputSelectorValue = 1;
    const HOBJ hOutput = outputFor(line, GetParam().mode, 1, 1);
    EXPECT_EQ(func.OnDigitalOutputsChanged(static_cast<int>(hOutput)), 0);
    const HOBJ hFirst = firstEntryOf(hOutput);
    // Exactly one of State and Inverter stays visible: manual mode shows State, and the other
    // modes in the table show Inverter, the unhandled one included.
    EXPECT_EQ(hasFlag(treecalls::entryOf(hFirst, 2), cfInvisible), GetParam().inverterHidden);
    EXPECT_EQ(hasFlag(treecalls::entryOf(hFirst, 1), cfInvisible), !GetParam().inverterHidden);
    // The line is selected in all rows, even for the unhandled mode, which returns 0, writes
    // nothing further and leaves a log message.
    EXPECT_EQ(writesAt(kLineSelectorAddress), std::vector<uint32_t>{1});
    EXPECT_EQ(writesAt(kLineSourceAddress), GetParam().sourceWrites);
    EXPECT_EQ(writesAt(kLineInverterAddress), GetParam().inverterWrites);
    EXPECT_EQ(writesAt(kUserOutputSelectorAddress), GetParam().userOutputSelectorWrites);
    EXPECT_EQ(writesAt(kUserOutputValueAddress), GetParam().userOutputValueWrites);
    if (GetParam().mode == 1) {
        EXPECT_EQ(messagesFrom("OnDigitalOutputsChanged"),
                  std::vector<std::string>{"OnDigitalOutputsChanged: Unhandled output pin mode(1).\n"});
    }
}

// State and Inverter are both 1 in all rows, so 1 is the value expected wherever either is
// written. Mode 0 sets source 1 and passes State through the user output registers. Modes 3, 6, 8
// and 9 write sources 2, 3, 3 and 4 plus the inverter, so 6 and 8 share a source.
INSTANTIATE_TEST_SUITE_P(Table, PelkanFuncOutputTest,
                         ::testing::Values(OutputCase{"Manual", 0, true, {1}, {}, {1}, {1}},
                                           OutputCase{"ExposureActive", 3, false, {2}, {1}, {}, {}},
                                           OutputCase{"InternalVD", 6, false, {3}, {1}, {}, {}},
                                           OutputCase{"ExposureAndAcquisitionActive", 8, false, {3}, {1}, {}, {}},
                                           OutputCase{"TemperatureOutOfRange", 9, false, {4}, {1}, {}, {}},
                                           OutputCase{"Unhandled", 1, false, {}, {}, {}, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A line without the mode's source keeps its source; the inverter is still written.
TEST_F(PelkanFuncIOTest, ModeWithoutItsSourceWritesNoSource)
{
    TestPelkanFunc& func = build(kLineNodes);
    LineRecord line;
    line.selectorValue = 0;
    // sourceExposureActive keeps its default here, which mode 3 treats as a source the line lacks.
    const HOBJ hOutput = outputFor(line, 3, 0, 1);
    EXPECT_EQ(func.OnDigitalOutputsChanged(static_cast<int>(hOutput)), 0);
    EXPECT_TRUE(writesAt(kLineSourceAddress).empty());
    EXPECT_EQ(writesAt(kLineInverterAddress), std::vector<uint32_t>{1});
}

TEST_F(PelkanFuncIOTest, InputWithoutRecordFailsWithoutTouchingTheCamera)
{
    TestPelkanFunc& func = build(kLineNodes);
    // No pidSharedUserData is set, so the handler has no line to select and fails before it writes
    // the selector.
    const HOBJ hProp = registerProp(listOf(m_hList), "Bare", kTypeInt32, cfReadAccess | cfWriteAccess, 5);
    EXPECT_EQ(func.OnDigitalInputsRead(hProp), -2124);
    EXPECT_EQ(threadLastError().first, -2136);
    EXPECT_TRUE(writesAt(kLineSelectorAddress).empty());
    ASSERT_EQ(messagesFrom("OnDigitalInputsRead").size(), 1u);
    EXPECT_NE(messagesFrom("OnDigitalInputsRead").front().find("Failed to update input pins("), std::string::npos);
}

TEST_F(PelkanFuncIOTest, ManualWithoutUserOutputSourceUsesOff)
{
    TestPelkanFunc& func = build(kLineNodes);
    // The source starts at 2, so the expected 0 differs from what the register held. With
    // sourceUserOutput and userOutputSelectorValue left at their defaults, manual mode falls back
    // to sourceOff and skips the user output selector, yet still writes State to UserOutputValue.
    setRegister(kLineSourceAddress, littleEndian(2));
    LineRecord line;
    line.selectorValue = 0;
    line.sourceOff = 0;
    const HOBJ hOutput = outputFor(line, 0, 1, 0);
    func.OnDigitalOutputsChanged(static_cast<int>(hOutput));
    EXPECT_EQ(writesAt(kLineSourceAddress), std::vector<uint32_t>{0});
    EXPECT_EQ(writesAt(kUserOutputValueAddress), std::vector<uint32_t>{1});
    EXPECT_TRUE(writesAt(kUserOutputSelectorAddress).empty());
}

// ---- Network wait ----

zvtest::Bytes discoveryAckFor(const zvtest::Datagram& request, const std::string& serial)
{
    // The payload starts as zeros, so a serial shorter than its 16-byte field at offset 216 is
    // zero-terminated without extra work: SN4711 fills bytes 216 to 221. A longer one is cut at 16
    // bytes.
    zvtest::Bytes payload(248, 0);
    GigEVision::putUInt16(payload.data() + 0, 2);
    GigEVision::putUInt16(payload.data() + 2, 1);
    GigEVision::putUInt32(payload.data() + 36, zvtest::kLoopbackAddress);
    std::memcpy(payload.data() + 216, serial.data(), std::min<size_t>(serial.size(), 16));
    // GVCP pairs an acknowledge with its command by the request ID, so the reply has to carry the
    // ID of the request.
    return zvtest::CScriptedGVCPPeer::ack(0, 0x0003, zvtest::CScriptedGVCPPeer::requestIDOf(request), payload);
}

class PelkanFuncNetworkTest : public PelkanFuncTest
{
protected:
    // The interface list is asked for once in a pass, so counting these calls counts passes. The
    // counter is captured by reference and has to outlive the options, as does the fixture that
    // owns the peer.
    DeviceOnNetworkWaitOptions optionsTo(std::atomic<int>& passes, double limit_s)
    {
        DeviceOnNetworkWaitOptions options;
        options.listInterfaces = [&passes](std::vector<NetworkInterfaceInfo>& interfaces) {
            ++passes;
            interfaces.push_back(NetworkInterfaceInfo(0, "127.0.0.1", "0.0.0.0", "255.0.0.0", 0, 0, 1500, 0, 1, "lo",
                                                      "lo"));
        };
        options.destinationHook = [this](uint32_t) { return std::make_pair(zvtest::kLoopbackAddress, m_peer.port()); };
        options.timeLimit_s = limit_s;
        options.acknowledgeTimeout_ms = 100;
        return options;
    }

    zvtest::CScriptedGVCPPeer m_peer;
};

TEST_F(PelkanFuncNetworkTest, AnAcknowledgeWithTheSerialEndsTheWait)
{
    std::atomic<int> passes{0};
    m_peer.setHandler([](zvtest::CScriptedGVCPPeer& peer, const zvtest::Datagram& request) {
        peer.reply(request, discoveryAckFor(request, "SN4711"));
    });
    // One pass is expected although the limit is 300 seconds: a matching acknowledge ends the wait
    // at once.
    EXPECT_EQ(WaitForDeviceOnNetwork("SN4711", &m_log, optionsTo(passes, 300.0)), 0);
    EXPECT_EQ(passes.load(), 1);
}

TEST_F(PelkanFuncNetworkTest, ALongerSerialNeverMatches)
{
    std::atomic<int> passes{0};
    m_peer.setHandler([](zvtest::CScriptedGVCPPeer& peer, const zvtest::Datagram& request) {
        peer.reply(request, discoveryAckFor(request, "SN47110"));
    });
    // SN47110 begins with SN4711, so comparing only as many characters as the wanted serial has
    // would match. With a limit of 0.0 the first pass is also the last.
    EXPECT_EQ(WaitForDeviceOnNetwork("SN4711", &m_log, optionsTo(passes, 0.0)), -2134);
    EXPECT_EQ(passes.load(), 1);
}

// A serial field that fills all 16 bytes has no terminating zero: it is read within the field.
TEST_F(PelkanFuncNetworkTest, AFullLengthSerialFieldIsReadWithinItsBytes)
{
    std::atomic<int> passes{0};
    m_peer.setHandler([](zvtest::CScriptedGVCPPeer& peer, const zvtest::Datagram& request) {
        // Byte 8 + 232 of the acknowledge follows the field directly: 8 header bytes, offset 216
        // and 16 serial bytes. Reading on to the next zero would give ABCDEFGHIJKLMNOPXYZ, which
        // does not match.
        zvtest::Bytes ack = discoveryAckFor(request, "ABCDEFGHIJKLMNOP");
        // The user-defined name right behind the serial field.
        std::memcpy(ack.data() + 8 + 232, "XYZ", 3);
        peer.reply(request, ack);
    });
    EXPECT_EQ(WaitForDeviceOnNetwork("ABCDEFGHIJKLMNOP", &m_log, optionsTo(passes, 0.0)), 0);
}

TEST_F(PelkanFuncNetworkTest, SilenceTimesOutAfterThePassPastTheLimitAndPassesAreSpaced)
{
    std::atomic<int> passes{0};
    std::vector<std::chrono::steady_clock::time_point> starts;
    DeviceOnNetworkWaitOptions options = optionsTo(passes, 0.3);
    // Adapters that fail at once: no interface at all.
    options.listInterfaces = [&](std::vector<NetworkInterfaceInfo>&) {
        ++passes;
        starts.push_back(std::chrono::steady_clock::now());
    };
    EXPECT_EQ(WaitForDeviceOnNetwork("SN4711", &m_log, options), -2134);
    // With passes 200 ms apart and a limit of 300 ms, the passes at 0 and about 200 ms both start
    // within the limit, hence at least two.
    ASSERT_GE(starts.size(), 2u);
    // The passes are 200 ms apart from their own starts; the adapter list is asked a little later in each pass, by
    // as much as the thread was held up in between, so its times may lie a few milliseconds closer.
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_GE(starts[i] - starts[i - 1], std::chrono::milliseconds(180));
}

} // namespace
} // namespace zv::test
