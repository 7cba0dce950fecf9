/*
 * Checks the request-related side of the function object: chunk data offered as request
 * information, the software trigger, reading a setting back from the camera, and the capability
 * query. The chunk tests run in two stages, as RegisterAdditionalRequestProperties first attaches
 * ChunkNodePair pointers to the items and CollectChunkEnableFlags later turns switches carrying
 * such pointers into enable flags. The trigger tests use a second thread in the role of the engine
 * that queues a request. The fixture keeps its component lists under one root, which is deleted
 * before the base fixture is torn down.
 */
#include "pelkanFuncFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace zv::test {
namespace {

using namespace treecalls;
using treecalls::entryOf;

constexpr uint64_t kChunkModeAddress = 0x400;
constexpr uint64_t kChunkSelectorAddress = 0x404;
constexpr uint64_t kChunkEnableAddress = 0x408;
constexpr uint64_t kTriggerSelectorAddress = 0x410;
constexpr uint64_t kTriggerSoftwareAddress = 0x414;
constexpr uint64_t kGainSelectorAddress = 0x420;
// Gain and exposure hold eight-byte doubles, so the addresses from here on are 8 apart: 0x428,
// 0x430 and 0x438. Closer spacing would let one value overwrite part of the next.
constexpr uint64_t kGainAddress = 0x428;
constexpr uint64_t kExposureAddress = 0x430;
constexpr uint64_t kOffsetXRegAddress = 0x438;

std::string chunkNodes(const std::vector<std::string>& chunks, const std::string& enableAccess = "RW")
{
    // ChunkEnable reads and writes through ChunkEnableReg, so enableAccess on the register decides
    // whether the flag is writable. There is a single register for all selector positions, so the
    // chunks of a test share one enable value.
    return boolXml("ChunkModeActive", kChunkModeAddress) + enumXml("ChunkSelector", kChunkSelectorAddress, chunks) +
           intRegXml("ChunkEnableReg", kChunkEnableAddress, enableAccess) +
           "<Boolean Name=\"ChunkEnable\"><pValue>ChunkEnableReg</pValue></Boolean>";
}

HOBJ addInt(HOBJ hListEntry, const char* pName, uint32_t index, int32_t value = 0)
{
    // Takes the handle of the list's entry and not of the list itself; listOf makes the conversion
    // that registerProp needs.
    const HOBJ hProp = registerProp(listOf(hListEntry), pName, kTypeInt32, cfReadAccess | cfWriteAccess, index);
    writeInt32(hProp, value);
    return hProp;
}

class PelkanFuncRequestTest : public PelkanFuncTest
{
protected:
    void SetUp() override
    {
        PelkanFuncTest::SetUp();
        m_hRoot = CComponentAccessor(0).createList("RequestTest", 0, cfReadAccess | cfWriteAccess);
    }
    void TearDown() override
    {
        CComponentAccessor(m_hRoot).deleteList();
        PelkanFuncTest::TearDown();
    }

    // A request list with its "Info" at entry 6 holding entries 1 and 7, and the driver's items for them.
    HOBJ requestList(RequestInfoItems& items)
    {
        const HOBJ hRequest = CComponentAccessor(m_hRoot).createList("Request", 0, cfReadAccess, 0);
        const HOBJ hInfo = CComponentAccessor(hRequest).createList("Info", 0, cfReadAccess, 6);
        addInt(hInfo, "TimeStamp_us", 1);
        addInt(hInfo, "VideoChannel", 7);
        // The keys equal the entry numbers in the Info list, so an item and its property can be
        // matched by number.
        items[1] = RequestInfoItem{"TimeStamp_us", 5, 1, 0};
        items[7] = RequestInfoItem{"VideoChannel", 5, 0, 0};
        return hRequest;
    }

    HOBJ m_hRoot = INVALID_ID;
};

TEST_F(PelkanFuncRequestTest, WithoutChunkSelectorNothingIsAdded)
{
    TestPelkanFunc& func = build("");
    RequestInfoItems items;
    const HOBJ hRequest = requestList(items);
    func.RegisterAdditionalRequestProperties(hRequest, items);
    EXPECT_EQ(items.size(), 2u);
    EXPECT_TRUE(func.m_chunkNodes.empty());
    CGenTLFunc::CData data;
    // The preset 1 would reveal a call that clears or rewrites the flags; without a ChunkSelector
    // the data has to come back untouched.
    data.m_chunkEnable[3] = 1;
    func.CollectChunkEnableFlags(m_hRoot, data);
    EXPECT_EQ(data.m_chunkEnable[3], 1u);
    EXPECT_EQ(data.m_chunkModeActive, 0);
}

// One row gives the access and content of the enable register and the flags and default value that
// the chunk items should get from them. A writable register adds 2 to the flags, 7 against 5, and
// the default repeats the register's content.
struct ChunkCase
{
    const char* name;
    const char* enableAccess;
    uint32_t enableValue;
    uint32_t flags;
    int32_t defaultValue;
};

class PelkanFuncChunkTest : public PelkanFuncRequestTest, public ::testing::WithParamInterface<ChunkCase>
{
};

TEST_P(PelkanFuncChunkTest, ChunksBecomeRequestInformation)
{
    setRegister(kChunkModeAddress, littleEndian(1));
    setRegister(kChunkEnableAddress, littleEndian(GetParam().enableValue));
    TestPelkanFunc& func = build(chunkNodes({"Image", "Timestamp", "ExposureTime"}, GetParam().enableAccess) +
                                 intXml("ChunkExposureTime", 0x440) +
                                 "<Category Name=\"ChunkDataControl\"><pFeature>ChunkModeActive</pFeature>"
                                 "<pFeature>ChunkSelector</pFeature><pFeature>ChunkEnable</pFeature>"
                                 "<pFeature>ChunkExposureTime</pFeature></Category>");
    RequestInfoItems items;
    const HOBJ hRequest = requestList(items);
    func.RegisterAdditionalRequestProperties(hRequest, items);
    // The chunk data features, without the ones that control chunks, at entry 10 of the information list.
    const HOBJ hChunkData = entryOf(firstEntryOf(entryOf(firstEntryOf(hRequest), 6)), 10);
    EXPECT_EQ(nameOf(hChunkData), "ChunkData");
    std::vector<std::string> chunkData;
    for (HOBJ hEntry = firstEntryOf(hChunkData); hEntry != INVALID_ID && hasComponentAt(hEntry);
         hEntry = getHandleParam(hEntry, pidNextSibling))
        chunkData.push_back(nameOf(hEntry));
    EXPECT_EQ(chunkData, std::vector<std::string>{"ChunkExposureTime"});
    // A chunk gets key 11 plus its position in the selector: Image is 11 and ExposureTime 13.
    // Timestamp would be 12 but is merged into the existing TimeStamp_us item at key 1, so two
    // items grow to four and not five.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items.count(12), 0u);
    EXPECT_EQ(items.at(11).name, "Image");
    EXPECT_EQ(items.at(13).name, "ExposureTime");
    EXPECT_EQ(items.at(1).name, "TimeStamp_us");
    for (uint16_t key : {1, 11, 13}) {
        EXPECT_EQ(items.at(key).flags, GetParam().flags) << key;
        EXPECT_EQ(items.at(key).defaultValue, GetParam().defaultValue) << key;
    }
    // userData keeps the pair's address as an integer, so the pair has to stay at the same place
    // for as long as the items are in use. The selector value 1 is the position of Timestamp.
    const auto* pTimestamp = reinterpret_cast<const ChunkNodePair*>(items.at(1).userData);
    ASSERT_NE(pTimestamp, nullptr);
    EXPECT_EQ(pTimestamp->selectorValue, 1);
    const HOBJ hInfoTimestamp = entryOf(firstEntryOf(entryOf(firstEntryOf(hRequest), 6)), 1);
    EXPECT_EQ(getParam(hInfoTimestamp, pidSharedUserData).value.ptrRep, pTimestamp);
    const auto* pExposure = reinterpret_cast<const ChunkNodePair*>(items.at(13).userData);
    ASSERT_NE(pExposure, nullptr);
    EXPECT_NE(pExposure->pNode, nullptr);
    // There are three pairs for three chunks: Timestamp keeps a pair although it gained no item of
    // its own.
    EXPECT_EQ(func.m_chunkNodes.size(), 3u);

    // Without a "PixelFormat" chunk its selector value stays -1: skipped with one warning.
    const HOBJ hSwitches = CComponentAccessor(m_hRoot).createList("RequestInfo", 0, cfReadAccess | cfWriteAccess, 5);
    const HOBJ hSwitch = addInt(hSwitches, "ExposureTime", 0, 1);
    ParamRecord pointer = pointerRecord(const_cast<ChunkNodePair*>(pExposure));
    check(hSwitch, zvCompSetParam(hSwitch, pidSharedUserData, &pointer, 1, kCallerFlag));
    CGenTLFunc::CData data;
    // Only ExposureTime is switched on, which sets flag 2. Flag 0 follows because one enabled
    // chunk brings Image along, and flag 1 stays 0 since Timestamp has no switch here.
    func.CollectChunkEnableFlags(hSwitches, data);
    EXPECT_EQ(data.m_chunkModeActive, 1);
    EXPECT_EQ(data.m_chunkEnable[0], 1u);
    EXPECT_EQ(data.m_chunkEnable[1], 0u);
    EXPECT_EQ(data.m_chunkEnable[2], 1u);
    EXPECT_EQ(messagesFrom("CollectChunkEnableFlags"),
              std::vector<std::string>{
                  "CollectChunkEnableFlags: WARNING: chunk selector value -1 has no enable flag; skipped.\n"});
}

// The flags value 7 is 5 with bit 1 set in addition, so the read-only row differs in just that
// bit.
INSTANTIATE_TEST_SUITE_P(Table, PelkanFuncChunkTest,
                         ::testing::Values(ChunkCase{"Writable", "RW", 1, 7, 1}, ChunkCase{"ReadOnly", "RO", 0, 5, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PelkanFuncRequestTest, AnEnabledChunkEnablesImageAndPixelFormatAndOutOfRangeValuesAreSkipped)
{
    TestPelkanFunc& func =
        build(chunkNodes({"Image", "PixelFormat", "ExposureTime"}) + intXml("ChunkExposureTime", 0x440));
    RequestInfoItems items;
    // items is passed by reference, so the entries that requestList fills in while the arguments
    // are evaluated are there when the call starts.
    func.RegisterAdditionalRequestProperties(requestList(items), items);
    const HOBJ hSwitches = CComponentAccessor(m_hRoot).createList("RequestInfo", 0, cfReadAccess | cfWriteAccess, 5);
    const auto attach = [&](uint32_t index, int32_t value, const void* pPair) {
        const HOBJ hSwitch = addInt(hSwitches, ("S" + std::to_string(index)).c_str(), index, value);
        ParamRecord pointer = pointerRecord(const_cast<void*>(pPair));
        check(hSwitch, zvCompSetParam(hSwitch, pidSharedUserData, &pointer, 1, kCallerFlag));
    };
    // Switch 0 is on but has no pair, so it names no chunk. Switch 1 carries Image and is off, and
    // switch 2 carries ExposureTime and is on.
    attach(0, 1, nullptr);
    attach(1, 0, reinterpret_cast<const void*>(items.at(11).userData));
    attach(2, 1, reinterpret_cast<const void*>(items.at(13).userData));
    CGenTLFunc::CData data;
    func.CollectChunkEnableFlags(hSwitches, data);
    EXPECT_EQ(data.m_chunkModeActive, 1);
    std::vector<uint32_t> expected(32, 0);
    // Flag 2 comes from the switch itself; flags 0 and 1 are set along with it for Image and
    // PixelFormat. Image ends up enabled even though its own switch is off.
    expected[0] = expected[1] = expected[2] = 1;
    EXPECT_EQ(std::vector<uint32_t>(data.m_chunkEnable.begin(), data.m_chunkEnable.end()), expected);

    // A camera selector value beyond the flags, and a missing "PixelFormat" chunk, write nothing.
    const ChunkNodePair farOut{40, nullptr};
    const HOBJ hOther = CComponentAccessor(m_hRoot).createList("Other", 0, cfReadAccess | cfWriteAccess, 6);
    const HOBJ hSwitch = addInt(hOther, "Far", 0, 1);
    ParamRecord pointer = pointerRecord(const_cast<ChunkNodePair*>(&farOut));
    check(hSwitch, zvCompSetParam(hSwitch, pidSharedUserData, &pointer, 1, kCallerFlag));
    CGenTLFunc::CData other;
    func.CollectChunkEnableFlags(hOther, other);
    // There are 32 flags, so the last valid selector value is 31 and 40 is skipped with a warning.
    // The switch still counts as an enabled chunk, which is why flags 0 and 1 are set.
    EXPECT_EQ(std::vector<uint32_t>(other.m_chunkEnable.begin(), other.m_chunkEnable.end()),
              (std::vector<uint32_t>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(messagesFrom("CollectChunkEnableFlags").size(), 1u);
}

// ---- Software trigger ----

class PelkanFuncTriggerTest : public PelkanFuncRequestTest
{
protected:
    // The list carries the trigger record in pidSharedUserData. The record is a local of the
    // calling test and has to stay alive until the trigger call has returned.
    HOBJ triggerList(TriggerSelectorRecord& record)
    {
        const HOBJ hList = CComponentAccessor(m_hRoot).createList("FrameStart", 0, cfReadAccess | cfWriteAccess, 3);
        ParamRecord pointer = pointerRecord(&record);
        check(hList, zvCompSetParam(hList, pidSharedUserData, &pointer, 1, kCallerFlag));
        return hList;
    }
};

TEST_F(PelkanFuncTriggerTest, WithoutTheCommandNotAvailable)
{
    TestPelkanFunc& func = build("");
    TriggerSelectorRecord record;
    // With no TriggerSoftware node in the camera the call ends with -2127, whatever the record
    // holds.
    EXPECT_EQ(func.OnTriggerSoftware(static_cast<int>(triggerList(record))), -2127);
}

TEST_F(PelkanFuncTriggerTest, WithoutAPendingRequestNothingIsSent)
{
    TestPelkanFunc& func =
        build(enumXml("TriggerSelector", kTriggerSelectorAddress, {"AcquisitionStart", "FrameStart"}) +
              commandXml("TriggerSoftware", kTriggerSoftwareAddress));
    TriggerSelectorRecord record;
    record.selectorValue = 1;
    // No request has been counted, so the call returns -2106. The empty lists show that the check
    // comes before the selector is touched, so a refused trigger leaves the camera as it was.
    EXPECT_EQ(func.OnTriggerSoftware(static_cast<int>(triggerList(record))), -2106);
    EXPECT_TRUE(writesAt(kTriggerSoftwareAddress).empty());
    EXPECT_TRUE(writesAt(kTriggerSelectorAddress).empty());
}

// The access mode of the command register steers the outcome: it decides whether the camera can be
// asked if the command has finished.
struct TriggerCase
{
    const char* name;
    const char* commandAccess;
    int expected;
};

class PelkanFuncTriggerSendTest : public PelkanFuncTriggerTest, public ::testing::WithParamInterface<TriggerCase>
{
};

TEST_P(PelkanFuncTriggerSendTest, SelectsTheListsTriggerThenFires)
{
    TestPelkanFunc& func =
        build(enumXml("TriggerSelector", kTriggerSelectorAddress, {"AcquisitionStart", "FrameStart"}) +
              commandXml("TriggerSoftware", kTriggerSoftwareAddress, GetParam().commandAccess));
    TriggerSelectorRecord record;
    record.selectorValue = 1;
    // A request prepared and, once the trigger waits for it, queued.
    PendingRequests& pending = func.GetPendingRequests();
    // The request is counted before the thread starts, so the trigger finds something pending
    // however the two threads are scheduled.
    ASSERT_TRUE(pending.Count(0));
    std::thread engine([&pending] {
        // The deadline keeps a failing test from hanging: if no waiter shows up within 30 seconds,
        // the request is uncounted anyway and the thread ends.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!pending.HasWaiter() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
        // Uncounting once a waiter exists is what lets the trigger continue. Doing it earlier
        // could leave nothing pending when the trigger looks, which is the -2106 case above.
        pending.Uncount(0);
    });
    // Through the method stub, with the list that holds the method.
    ParamRecord self = pointerRecord(&func);
    EXPECT_EQ(CPelkanFunc::TriggerSoftwareCall(INVALID_ID, triggerList(record), &self, 1, nullptr, 0),
              GetParam().expected);
    // The thread uses pending by reference, and destroying a std::thread that is still joinable
    // ends the program, so it is joined before the checks.
    engine.join();
    std::vector<uint64_t> order;
    for (const AccessRecord& write : registerWrites())
        if (write.number == kTriggerSelectorAddress || write.number == kTriggerSoftwareAddress)
            order.push_back(write.number);
    // The selector has to be written first, since the command acts on the trigger selected at that
    // moment. The order is the same in both rows: the failing one also sends its command and
    // reports the error afterwards.
    EXPECT_EQ(order, (std::vector<uint64_t>{kTriggerSelectorAddress, kTriggerSoftwareAddress}));
    EXPECT_EQ(writesAt(kTriggerSelectorAddress), std::vector<uint32_t>{1});
}

// A write-only command cannot be polled and counts as done. A readable register here keeps the
// value written to it, so the command still looks busy when polled and the call ends with -2136.
INSTANTIATE_TEST_SUITE_P(Table, PelkanFuncTriggerSendTest,
                         ::testing::Values(TriggerCase{"Done", "WO", 0}, TriggerCase{"NeverDone", "RW", -2136}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Setting from the device ----

TEST_F(PelkanFuncRequestTest, ReadSettingFromDeviceCopiesClampedValuesAndWritesOnlyChanges)
{
    setRegister(kWidthAddress, littleEndian(1000));
    setRegister(kHeightAddress, littleEndian(600));
    setRegister(kOffsetXRegAddress, littleEndian(5));
    setRegister(kGainAddress, littleEndianDouble(6.5));
    setRegister(kExposureAddress, littleEndianDouble(20000.9));
    TestPelkanFunc& func =
        build(enumXml("GainSelector", kGainSelectorAddress, {"All", "Red", "Blue"}) + floatXml("Gain", kGainAddress) +
              floatXml("ExposureTime", kExposureAddress) + intXml("OffsetX", kOffsetXRegAddress));
    // Gain value 0 belongs to selector value 2 and gain value 1 to selector value 1, so the
    // expected selector writes are 2 and then 1. There is one gain register, so both read 6.5.
    func.m_gainSelectorValues = {2, 1};

    const HOBJ hSetting = CComponentAccessor(m_hRoot).createList("Setting", 0, cfReadAccess | cfWriteAccess, 0);
    const HOBJ hCamera = CComponentAccessor(hSetting).createList("Camera", 0, cfReadAccess | cfWriteAccess, 1);
    const HOBJ hAoi = CComponentAccessor(hCamera).createList("Aoi", 0, cfReadAccess | cfWriteAccess, 0);
    const HOBJ hX = addInt(hAoi, "X", 0);
    addInt(hAoi, "Y", 1, 3);
    const HOBJ hW = addInt(hAoi, "W", 2);
    // The maximum lies below the camera's width, so 1000 has to arrive as 800. Expose_us is
    // limited in the same way, which turns 20000.9 into 10000.
    writeInt32(hW, 800, kLimitMaximum);
    const HOBJ hH = addInt(hAoi, "H", 3, 600);
    const HOBJ hGain = registerProp(listOf(hCamera), "Gain_dB", 2, cfReadAccess | cfWriteAccess, 6);
    // One value for each of the two gain selector values.
    setValueCount(hGain, 2);
    const HOBJ hExpose = addInt(hCamera, "Expose_us", 12);
    writeInt32(hExpose, 10000, kLimitMaximum);
    // Taken after H was given its 600, so a later difference could only come from the call under
    // test. The camera's height is also 600, so the counter must not move.
    const uint32_t hCounterBefore = getParam(hH, pidChangeCounter).value.uintRep;

    EXPECT_EQ(func.ReadSettingFromDevice(hSetting), 42);
    EXPECT_EQ(func.syncedSettings, std::vector<HOBJ>{hSetting});
    EXPECT_EQ(readInt32(hW), 800);
    EXPECT_EQ(readInt32(hX), 5);
    EXPECT_EQ(readInt32(entryOf(firstEntryOf(hAoi), 1)), 3);
    EXPECT_EQ(getParam(hH, pidChangeCounter).value.uintRep, hCounterBefore);
    EXPECT_EQ(writesAt(kGainSelectorAddress), (std::vector<uint32_t>{2, 1}));
    EXPECT_EQ(readDouble(hGain, 0), 6.5);
    EXPECT_EQ(readDouble(hGain, 1), 6.5);
    // m_appliedSetting receives the same values as the properties, after clamping and truncation,
    // so both have to be checked together.
    EXPECT_EQ(func.m_appliedSetting.m_gain_dB[0], 6.5);
    EXPECT_EQ(func.m_appliedSetting.m_gain_dB[1], 6.5);
    EXPECT_EQ(readInt32(hExpose), 10000);
    EXPECT_EQ(func.m_appliedSetting.m_expose_us, 10000);

    // Truncated towards zero; a value beyond the int32 range is clamped, never converted undefined.
    for (const auto& [exposure, expected] :
         std::vector<std::pair<double, int32_t>>{{1234.9, 1234}, {1e12, 10000}, {-5.5, -5}}) {
        setRegister(kExposureAddress, littleEndianDouble(exposure));
        // The register was changed behind the node map, which may still hold the value read
        // earlier. Without the invalidation the next read could return the old exposure.
        func.GetGenICamAdapter()->InvalidateNodes();
        func.ReadSettingFromDevice(hSetting);
        EXPECT_EQ(readInt32(hExpose), expected) << exposure;
        EXPECT_EQ(func.m_appliedSetting.m_expose_us, expected) << exposure;
    }
}

TEST_F(PelkanFuncRequestTest, PayloadSizeOfTheCamera)
{
    setRegister(kWidthAddress, littleEndian(1000));
    setRegister(kHeightAddress, littleEndian(600));
    TestPelkanFunc& func = build("");
    // The expected size is 1000 times 600, one byte for each pixel, and both stream indices give
    // the same result.
    EXPECT_EQ(func.GetStreamPayloadSize(0), 600000u);
    EXPECT_EQ(func.GetStreamPayloadSize(1), 600000u);
}

// ---- Capability query ----

TEST_F(PelkanFuncRequestTest, RequestInformationOfTheDriver)
{
    TestPelkanFunc& func = build("");
    for (int code = 0; code <= 9; ++code) {
        // The codes 3, 5, 6, 7 and 8 are supported, and the remaining ones from 0 to 9 are not.
        const bool expected = code == 3 || code == 5 || code == 6 || code == 8 || code == 7;
        EXPECT_EQ(IsPelkanRequestInfoPropertySupported(code, &func), expected) << code;
    }
    // Code 7 depends on the function object and is refused without one, while code 3 is supported
    // even with a null pointer.
    EXPECT_FALSE(IsPelkanRequestInfoPropertySupported(7, nullptr));
    EXPECT_TRUE(IsPelkanRequestInfoPropertySupported(3, nullptr));
}

} // namespace
} // namespace zv::test
