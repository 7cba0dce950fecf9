/*
 * Tests how CGenTLFunc, through the TestPelkanFunc of the fixture, turns the setting of a request
 * into camera register writes and passes requests on in order. A test builds a camera from XML
 * node descriptions, creates requests with makeHead and changes their settings through data. The
 * sensor tests then call UpdateSensor on the test's own thread and check the recorded register
 * writes. The dispatch tests call Execute, wait for the dispatch thread and read what it left in
 * the shared record, which is guarded by its own lock. Build the camera before the first request,
 * because the data objects come from m_pFunc.
 */
#include "pelkanFuncFixture.h"

#include "driverframework/requestTemplate.h"
#include "kelvane/kelvane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zv::test {
// Named: the test program is built as one unit.
namespace layout_dispatch {
namespace {

using namespace treecalls;
using treecalls::entryOf;

// Gain, exposure and black level are read back as doubles, so eight bytes lie between each of them
// and the next address. A new register must not fall inside such a range, for example at 0x514, or
// one write would touch two registers.
constexpr uint64_t kWidthMaxAddress = 0x500;
constexpr uint64_t kHeightMaxAddress = 0x504;
constexpr uint64_t kGainSelectorAddress = 0x508;
constexpr uint64_t kGainAddress = 0x510;
constexpr uint64_t kExposureAddress = 0x518;
constexpr uint64_t kExposureModeAddress = 0x520;
constexpr uint64_t kBlackLevelAddress = 0x528;
constexpr uint64_t kChunkModeAddress = 0x530;
constexpr uint64_t kChunkSelectorAddress = 0x534;
constexpr uint64_t kChunkEnableAddress = 0x538;
constexpr uint64_t kTestImageAddress = 0x53C;
constexpr uint64_t kChunkVideoChannelAddress = 0x540;

// A camera described by these nodes has no offsets, selectors or exposure. Tests add the one node
// they are about and so reach the paths for absent nodes.
std::string sizeNodesForChunk()
{
    return intXml("WidthMax", kWidthMaxAddress, "RO") + intXml("HeightMax", kHeightMaxAddress, "RO");
}

// A stream channel whose buffers in use the test sets.
class IdleTestChannel : public StreamChannelData
{
public:
    IdleTestChannel(GenTLProducerAdapter* pProducer, const ILogMsgWriter* pLog)
        : StreamChannelData(pProducer, pLog, 0, nullptr)
    {
    }
    void ConfigureGEVAutoNegotiation(bool, uint32_t, DEV_HANDLE) override {}
    GC_ERROR DoGetBufferInfo(BUFFER_HANDLE, GenTLBufferMsg&) override { return GC_ERR_SUCCESS; }
    GC_ERROR DoGetMultiPartBufferInfo(BUFFER_HANDLE, uint32_t, GenTLBufferMsg&) override { return GC_ERR_SUCCESS; }
    bool HasBuffersInUse() override { return inUse.load(); }
    GC_ERROR DoQueueBuffer(BUFFER_HANDLE, int32_t) override { return GC_ERR_SUCCESS; }
    // Atomic because the test thread changes it while another thread may be asking
    // HasBuffersInUse.
    std::atomic<bool> inUse{false};
};

// Image 0, Timestamp 1, ExposureTime 2, and a value beyond the 32 flags.
std::string chunkSelectorXml()
{
    // The selector is backed by a plain integer register, so choosing an entry shows up as a write
    // of its value: selecting ExposureTime writes 2 to kChunkSelectorAddress. The tests rely on
    // this to tell which chunk an enable write belongs to.
    return intRegXml("ChunkSelectorReg", kChunkSelectorAddress) +
           "<Enumeration Name=\"ChunkSelector\"><EnumEntry Name=\"Image\"><Value>0</Value></EnumEntry>"
           "<EnumEntry Name=\"Timestamp\"><Value>1</Value></EnumEntry><EnumEntry Name=\"ExposureTime\"><Value>2"
           "</Value></EnumEntry><EnumEntry Name=\"Beyond\"><Value>40</Value></EnumEntry>"
           "<pValue>ChunkSelectorReg</pValue></Enumeration>";
}

// ChunkEnable is one register shared by all selector entries, not one per entry. A write to it
// therefore has a meaning only together with the last selector write before it.
std::string cameraNodes()
{
    return intXml("WidthMax", kWidthMaxAddress, "RO") + intXml("HeightMax", kHeightMaxAddress, "RO") +
           "<Integer Name=\"OffsetX\"><pValue>OffsetXReg</pValue></Integer>" +
           intRegXml("OffsetXReg", kOffsetXAddress) +
           "<Integer Name=\"OffsetY\"><pValue>OffsetYReg</pValue></Integer>" +
           intRegXml("OffsetYReg", kOffsetYAddress) +
           enumXml("GainSelector", kGainSelectorAddress, {"Red", "Green", "Blue"}) + floatXml("Gain", kGainAddress) +
           floatXml("ExposureTime", kExposureAddress) +
           enumXml("ExposureMode", kExposureModeAddress, {"Timed", "TriggerWidth"}) +
           rangedFloatXml("BlackLevel", kBlackLevelAddress, 0.0, 255.0) +
           enumXml("TestImageSelector", kTestImageAddress, {"Off", "Pattern"}) +
           boolXml("ChunkModeActive", kChunkModeAddress) + chunkSelectorXml() +
           intRegXml("ChunkEnableReg", kChunkEnableAddress) +
           "<Boolean Name=\"ChunkEnable\"><pValue>ChunkEnableReg</pValue></Boolean>";
}

// Takes the bytes in the byte order of the host. Fewer than eight bytes leave the rest of the
// value zero, and bytes after the eighth are ignored, so no length reads past the string.
double doubleOf(const std::string& bytes)
{
    double value = 0.0;
    std::memcpy(&value, bytes.data(), std::min(bytes.size(), sizeof(value)));
    return value;
}

class PelkanFuncDispatchTest : public PelkanFuncTest
{
protected:
    void TearDown() override
    {
        // The dispatch thread goes before the requests it may still hold.
        if (m_pFunc)
            m_pFunc->ReleaseInternalBuffers();
        // The requests were built on entries of the list, so they are destroyed before the list is
        // deleted.
        m_heads.clear();
        if (m_hHeads != INVALID_ID)
            CComponentAccessor(m_hHeads).deleteList();
        // Comes last because the steps above still use m_pFunc and the fixture's other objects.
        PelkanFuncTest::TearDown();
    }

    // Width and height start at the sensor's full size of 1280 x 1024, the same size makeHead
    // requests. A test that wants to see a size write has to make the two differ.
    TestPelkanFunc& buildCamera()
    {
        TestPelkanFunc& func = build(cameraNodes());
        setRegister(kWidthMaxAddress, littleEndian(1280));
        setRegister(kHeightMaxAddress, littleEndian(1024));
        setRegister(kWidthAddress, littleEndian(1280));
        setRegister(kHeightAddress, littleEndian(1024));
        // The registers were set behind the back of the node map. Without the invalidation it
        // could go on answering with values cached during build.
        func.GetGenICamAdapter()->GetNodeMap()._InvalidateNodes();
        // Maps the position in m_gain_dB to the selector value: the gain at index 1 is written
        // with selector value 1.
        func.m_gainSelectorValues = {0, 1, 2};
        return func;
    }

    // A request of the driver numbered like its position; its data object filled with a valid setting.
    CProcHead& makeHead()
    {
        // The template and the list are made once per test, with its first request. Later requests
        // derive from the same template and join the same list.
        if (m_hHeads == INVALID_ID)
            m_pDriver->createRequestTemplate();
        // The name of the running test is part of the list's name, so lists of differently named
        // tests don't collide.
        if (m_hHeads == INVALID_ID)
            m_hHeads = CComponentAccessor(0).createList(
                std::string("heads_") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), 0,
                cfReadAccess | cfWriteAccess);
        HOBJ hRequest = INVALID_ID;
        const std::string name = "Entry " + std::to_string(m_heads.size());
        EXPECT_EQ(zvPropListDerive(&hRequest, listOf(m_pDriver->GetRequestTemplate()), name.c_str(), 1), 0);
        // The entry handle is the number of requests made so far, so the first gets 0 and the
        // second 1. It must be taken before the push_back below, which changes that size.
        HOBJ hEntry = static_cast<HOBJ>(m_heads.size());
        EXPECT_EQ(zvPropListRegisterList(listOf(m_hHeads), hRequest, &hEntry, 1), 0);
        m_heads.push_back(std::make_unique<CProcHead>(hEntry, *m_pDriver));
        CProcHead& head = *m_heads.back();
        CGenTLFunc::CData& setting = data(head);
        // Two requests left as they come from here hold equal settings. The dispatch tests use
        // this to expect a single camera update for both.
        setting.m_aoiWidth = 1280;
        setting.m_aoiHeight = 1024;
        setting.m_binningH = 1;
        setting.m_binningV = 1;
        setting.m_expose_us = 10000;
        return head;
    }

    // Finds the data object by the request's number and returns a reference to it, not a copy.
    // Changes made through it are what update hands to UpdateSensor.
    CGenTLFunc::CData& data(CProcHead& head)
    {
        return *dynamic_cast<CGenTLFunc::CData*>(m_pFunc->GetData(head.GetRequestNr()));
    }

    // Addresses written, in order, restricted to those of interest.
    std::vector<uint64_t> writeOrder(const std::set<uint64_t>& addresses) const
    {
        std::vector<uint64_t> order;
        for (const AccessRecord& write : recentWrites())
            if (addresses.count(write.number) != 0)
                order.push_back(write.number);
        return order;
    }

    // Keeps repeated writes and their order, so comparing with a one-element vector also proves
    // that the value was written just once.
    std::vector<double> doubleWritesAt(uint64_t address) const
    {
        std::vector<double> values;
        for (const AccessRecord& write : recentWrites())
            if (write.number == address)
                values.push_back(doubleOf(write.bytes));
        return values;
    }

    // The lock is needed because the dispatch thread may add to the record while the test reads
    // it.
    size_t sensorUpdates()
    {
        std::lock_guard<std::mutex> lock(m_pFunc->record.lock);
        return m_pFunc->record.sensorUpdates.size();
    }

    // Runs the request through UpdateSensor on this thread.
    int update(CProcHead& head) { return m_pFunc->UpdateSensor(data(head), head); }

    // Only the writes after this call count.
    void clearAccesses() { m_writeMark = registerWrites().size(); }
    // Works on a copy of the whole record and drops the part before the mark: with 5 writes at the
    // mark and 8 now, the last 3 remain. The mark is capped at the size, so a record that became
    // shorter gives an empty result instead of an iterator beyond the end.
    std::vector<AccessRecord> recentWrites() const
    {
        std::vector<AccessRecord> writes = registerWrites();
        writes.erase(writes.begin(),
                     writes.begin() + static_cast<std::ptrdiff_t>(std::min(m_writeMark, writes.size())));
        return writes;
    }
    // Reads the first four bytes of each write, so it suits the integer, enumeration and boolean
    // registers. Use doubleWritesAt for the floating-point ones.
    std::vector<uint32_t> intWritesAt(uint64_t address) const
    {
        std::vector<uint32_t> values;
        for (const AccessRecord& write : recentWrites())
            if (write.number == address)
                values.push_back(fromLittleEndian(write.bytes.substr(0, 4)));
        return values;
    }

    // Count of writes to skip; 0 means that the whole record counts, as in a test that never calls
    // clearAccesses.
    size_t m_writeMark = 0;
    HOBJ m_hHeads = INVALID_ID;
    // Held by pointer, so the references that makeHead returns stay valid when the vector grows.
    std::vector<std::unique_ptr<CProcHead>> m_heads;
};

// ---- Sensor update ----

TEST_F(PelkanFuncDispatchTest, WidthIsCutAtTheSensorEdge)
{
    buildCamera();
    CProcHead& head = makeHead();
    data(head).m_aoiOffsetX = 500;
    data(head).m_aoiWidth = 1000;
    clearAccesses();
    ASSERT_EQ(update(head), 0);
    // The sensor is 1280 wide and the offset 500, which leaves 1280 - 500 = 780 of the requested
    // 1000.
    EXPECT_EQ(intWritesAt(kWidthAddress), std::vector<uint32_t>{780});
    EXPECT_EQ(intWritesAt(kOffsetXAddress), (std::vector<uint32_t>{0, 500}));
}

TEST_F(PelkanFuncDispatchTest, OffsetGoesToZeroBeforeTheSizeAndHeightBeforeWidth)
{
    buildCamera();
    // The request asks for a height of 1024. Starting from 512 forces a height write, which the
    // expected order needs.
    setRegister(kHeightAddress, littleEndian(512));
    m_pFunc->GetGenICamAdapter()->GetNodeMap()._InvalidateNodes();
    CProcHead& head = makeHead();
    data(head).m_aoiOffsetX = 640;
    data(head).m_aoiWidth = 640;
    clearAccesses();
    ASSERT_EQ(update(head), 0);
    // With an old offset still in place, a new width could reach past the sensor edge, so the
    // offset is zeroed first and set to its target after the sizes. OffsetY is not among the
    // addresses looked at here.
    EXPECT_EQ(writeOrder({kOffsetXAddress, kWidthAddress, kHeightAddress}),
              (std::vector<uint64_t>{kOffsetXAddress, kHeightAddress, kWidthAddress, kOffsetXAddress}));
    EXPECT_EQ(intWritesAt(kOffsetXAddress), (std::vector<uint32_t>{0, 640}));
    EXPECT_EQ(intWritesAt(kWidthAddress), std::vector<uint32_t>{640});
    EXPECT_EQ(intWritesAt(kHeightAddress), std::vector<uint32_t>{1024});
}

TEST_F(PelkanFuncDispatchTest, ExposureIsWrittenOnlyInStandardMode)
{
    buildCamera();
    CProcHead& head = makeHead();
    // Any exposure write would be a change from the register's state, so an empty result shows
    // that the mode alone held it back.
    data(head).m_exposeMode = 1;
    data(head).m_expose_us = 5000;
    clearAccesses();
    ASSERT_EQ(update(head), 0);
    EXPECT_TRUE(doubleWritesAt(kExposureAddress).empty());

    CProcHead& standard = makeHead();
    data(standard).m_expose_us = 5000;
    ASSERT_EQ(update(standard), 0);
    // The accesses were not cleared between the two updates. The single 5000 therefore covers both
    // and confirms that the first one wrote none.
    EXPECT_EQ(doubleWritesAt(kExposureAddress), std::vector<double>{5000.0});
}

TEST_F(PelkanFuncDispatchTest, OneChangedGainWritesOnceWithItsSelector)
{
    buildCamera();
    CProcHead& first = makeHead();
    data(first).m_gain_dB = {1.0, 2.0, 3.0};
    ASSERT_EQ(update(first), 0);
    CProcHead& second = makeHead();
    // Differs from the first setting only at index 1, so the gains at 0 and 2 must cause no write.
    data(second).m_gain_dB = {1.0, 4.5, 3.0};
    clearAccesses();
    ASSERT_EQ(update(second), 0);
    EXPECT_EQ(doubleWritesAt(kGainAddress), std::vector<double>{4.5});
    // The green selector value is the one selected when the gain is written.
    std::vector<uint32_t> selectedBeforeGain;
    // Stands for no selection seen yet. It would end up in the result if the gain were written
    // without a selector write before it.
    uint32_t selected = 0xFFFF;
    for (const AccessRecord& write : recentWrites()) {
        if (write.number == kGainSelectorAddress)
            selected = fromLittleEndian(write.bytes.substr(0, 4));
        if (write.number == kGainAddress)
            selectedBeforeGain.push_back(selected);
    }
    EXPECT_EQ(selectedBeforeGain, std::vector<uint32_t>{1});
}

TEST_F(PelkanFuncDispatchTest, WithoutASelectorTheOneGainIsWrittenDirectly)
{
    // The camera has no GainSelector, so only the first of the three gains has a node to go to.
    build(sizeNodesForChunk() + floatXml("Gain", kGainAddress));
    CProcHead& head = makeHead();
    data(head).m_gain_dB = {6.0, 0.0, 0.0};
    clearAccesses();
    ASSERT_EQ(update(head), 0);
    EXPECT_EQ(doubleWritesAt(kGainAddress), std::vector<double>{6.0});
    // Applied: the same value again writes nothing.
    CProcHead& again = makeHead();
    data(again).m_gain_dB = {6.0, 0.0, 0.0};
    clearAccesses();
    // UpdateSensor is called directly, without the comparison made on dispatch. The missing write
    // shows that it compares single values with the applied setting itself.
    ASSERT_EQ(update(again), 0);
    EXPECT_TRUE(doubleWritesAt(kGainAddress).empty());
}

TEST_F(PelkanFuncDispatchTest, OffsetPercentMapsOntoTheBlackLevelRange)
{
    TestPelkanFunc& func = buildCamera();
    // -100..100 % over 0..255: 256 steps over 200 %.
    func.m_offsetMin_pc = -100.0;
    func.m_offsetScale = 256.0 / 200.0;
    CProcHead& head = makeHead();
    // Differs from the shadow's 0 after invalidation only when the shadow holds another value.
    func.m_appliedSetting.m_offset_pc = 50.0;
    data(head).m_offset_pc = 0.0;
    clearAccesses();
    ASSERT_EQ(update(head), 0);
    // The percentage is shifted by the minimum and then scaled: (0 - (-100)) * 256 / 200 = 128.
    EXPECT_EQ(doubleWritesAt(kBlackLevelAddress), std::vector<double>{128.0});
}

TEST_F(PelkanFuncDispatchTest, ChunkDisablesComeBeforeEnablesThenTheMode)
{
    buildCamera();
    CProcHead& head = makeHead();
    // Image (0) and ExposureTime (2) on, Timestamp (1) off; a flag beyond the selector's values stays unused and
    // the selector value 40 has no flag: it is never selected.
    data(head).m_chunkEnable[0] = 1;
    data(head).m_chunkEnable[2] = 1;
    data(head).m_chunkEnable[31] = 1;
    data(head).m_chunkModeActive = 1;
    clearAccesses();
    ASSERT_EQ(update(head), 0);
    // Each enable write with the selector value chosen before it, in write order; the mode comes last.
    std::vector<std::pair<uint32_t, uint32_t>> enableWrites;
    uint32_t selected = 0xFFFF;
    bool isModeLast = false;
    for (const AccessRecord& write : recentWrites()) {
        // Taken from every write, also from those to other registers, but used only where the
        // address matches one of the chunk registers.
        const uint32_t value = fromLittleEndian(write.bytes.substr(0, 4));
        if (write.number == kChunkSelectorAddress)
            selected = value;
        if (write.number == kChunkEnableAddress) {
            enableWrites.emplace_back(selected, value);
            // An enable write after the mode write takes the result back, so it ends up true only
            // if a mode write of 1 follows the last enable write.
            isModeLast = false;
        }
        if (write.number == kChunkModeAddress)
            isModeLast = value == 1;
    }
    // The selector's entries come in the camera set's order; only the disable-first rule is fixed.
    ASSERT_EQ(enableWrites.size(), 3u);
    // Selector value 1 with enable 0 is Timestamp being switched off. The size check above makes
    // this access and the range below valid.
    EXPECT_EQ(enableWrites[0], (std::pair<uint32_t, uint32_t>{1, 0}));
    // The set drops the order of the two enables. That 0 and 2 are the only values here also shows
    // that flag 31 caused no write.
    std::set<std::pair<uint32_t, uint32_t>> enables(enableWrites.begin() + 1, enableWrites.end());
    EXPECT_EQ(enables, (std::set<std::pair<uint32_t, uint32_t>>{{0, 1}, {2, 1}}));
    EXPECT_TRUE(isModeLast);
    const std::vector<uint32_t> selections = intWritesAt(kChunkSelectorAddress);
    EXPECT_EQ(std::count(selections.begin(), selections.end(), 40u), 0);
}

TEST_F(PelkanFuncDispatchTest, AnErrorHalfWayLeavesTheShadow)
{
    TestPelkanFunc& func = buildCamera();
    CProcHead& head = makeHead();
    data(head).m_aoiOffsetX = 16;
    func.failSensorUpdate = true;
    EXPECT_EQ(update(head), -2124);
    // The request held an offset of 16 and an exposure of 10000. Neither may reach the shadow, or
    // a later request with the same values would be taken as already applied.
    EXPECT_EQ(func.m_appliedSetting.m_aoiOffsetX, 0);
    EXPECT_EQ(func.m_appliedSetting.m_expose_us, -1);
    EXPECT_EQ(messagesFrom("UpdateSensor"), std::vector<std::string>{"UpdateSensor: ERROR: sensor refused(-2124)\n"});
}

// ---- Dispatch ----

TEST_F(PelkanFuncDispatchTest, OneSettingUpdatesTheCameraOnce)
{
    TestPelkanFunc& func = buildCamera();
    CProcHead& first = makeHead();
    CProcHead& second = makeHead();
    data(first).m_gain_dB = {1.0, 1.0, 1.0};
    data(second).m_gain_dB = {1.0, 1.0, 1.0};
    EXPECT_EQ(func.Execute(first), 0);
    EXPECT_EQ(func.Execute(second), 0);
    // The count runs from the start of the test, which is why the later wait asks for 3 and not
    // for 1.
    ASSERT_TRUE(func.waitForRequests(2));
    // The second request is still handed over like the first; just the camera update is skipped
    // because its setting equals the applied one.
    EXPECT_EQ(sensorUpdates(), 1u);
    EXPECT_EQ(func.record.handedOver, (std::vector<CProcHead*>{&first, &second}));

    // After an invalidation the same setting writes the camera again.
    func.InvalidateAppliedSetting();
    EXPECT_EQ(func.Execute(first), 0);
    ASSERT_TRUE(func.waitForRequests(3));
    EXPECT_EQ(sensorUpdates(), 2u);
}

TEST_F(PelkanFuncDispatchTest, OtherExposureOutsideStandardModeCountsAsUnchanged)
{
    TestPelkanFunc& func = buildCamera();
    CProcHead& first = makeHead();
    CProcHead& second = makeHead();
    data(first).m_exposeMode = 1;
    data(second).m_exposeMode = 1;
    // The settings differ, 10000 against 777, but in expose mode 1 the exposure isn't written to
    // the camera, so the difference needs no update.
    data(second).m_expose_us = 777;
    func.Execute(first);
    func.Execute(second);
    ASSERT_TRUE(func.waitForRequests(2));
    EXPECT_EQ(sensorUpdates(), 1u);

    // The model's own comparison counts too.
    func.modelUnchanged = false;
    func.Execute(first);
    ASSERT_TRUE(func.waitForRequests(3));
    EXPECT_EQ(sensorUpdates(), 2u);
}

TEST_F(PelkanFuncDispatchTest, InformationBitsOnlyOnDifferences)
{
    TestPelkanFunc& func = buildCamera();
    CProcHead& same = makeHead();
    CProcHead& other = makeHead();
    data(other).m_gain_dB = {2.0, 0.0, 0.0};
    data(other).m_expose_us = 12000;
    data(other).m_videoChannel = 1;
    // A request whose information already holds the setting's values.
    same.SetGain_dB(0.0);
    same.SetExposeTime_us(10000);
    same.SetVideoChannel(0);
    same.FlushRequestInfo();
    // Taken after the flush and before Execute, so the comparison below sees just the bits that
    // the dispatch adds.
    const uint32_t sameBefore = same.GetInfoDirtyMask();
    func.Execute(same);
    func.Execute(other);
    ASSERT_TRUE(func.waitForRequests(2));
    EXPECT_EQ(same.GetInfoDirtyMask() & 0xA4u, sameBefore & 0xA4u);
    // 0xA4 is bits 2, 5 and 7, for the three values that were changed: gain, exposure and video
    // channel. All three have to be set, not just one of them.
    EXPECT_EQ(other.GetInfoDirtyMask() & 0xA4u, 0xA4u);
}

TEST_F(PelkanFuncDispatchTest, SingleFrameWaitsUntilNoBufferIsInUse)
{
    TestPelkanFunc& func = buildCamera();
    setRegister(kAcquisitionModeAddress, littleEndian(1));
    func.GetGenICamAdapter()->GetNodeMap()._InvalidateNodes();
    CProcHead& first = makeHead();
    CProcHead& second = makeHead();
    // Runs before any stream channel exists, so nothing can be in use and the request passes
    // without a wait. It also applies the setting that the second request repeats.
    func.Execute(first);
    ASSERT_TRUE(func.waitForRequests(1));
    auto pChannel = std::make_unique<IdleTestChannel>(func.GetProducer(), &m_log);
    // The list takes over ownership below. The reference keeps the channel reachable and is valid
    // until the list is cleared at the end.
    IdleTestChannel& channel = *pChannel;
    {
        std::lock_guard<CCriticalSection> lock(func.GetAcquisitionLock());
        func.GetStreamChannels().Append(std::move(pChannel));
    }
    channel.inUse = true;
    func.Execute(second);
    // The second request has the same setting: it waits for the streams, not for the camera.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    {
        std::lock_guard<std::mutex> lock(func.record.lock);
        EXPECT_EQ(func.record.handedOver.size(), 1u);
    }
    uint32_t idle = 0;
    // A check while the buffer is still in use must not let the request go.
    func.CheckAcquisitionIdleTime(idle);
    {
        std::lock_guard<std::mutex> lock(func.record.lock);
        EXPECT_EQ(func.record.handedOver.size(), 1u);
    }
    channel.inUse = false;
    // The post-processing thread checks after every wait; a few rounds, in case the wait began late.
    bool isHandedOver = false;
    // Waits 40 x 50 ms, about two seconds, at most. The record's lock is taken after the sleep and
    // released at the end of each round, so the dispatch thread can get in to record the
    // hand-over.
    for (int round = 0; round < 40 && !isHandedOver; ++round) {
        func.CheckAcquisitionIdleTime(idle);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::lock_guard<std::mutex> lock(func.record.lock);
        isHandedOver = func.record.handedOver.size() == 2;
    }
    ASSERT_TRUE(isHandedOver);
    EXPECT_EQ(sensorUpdates(), 1u);
    // The dispatch thread has to end before the channels are cleared, because it may still ask
    // them for buffers in use.
    func.ReleaseInternalBuffers();
    std::lock_guard<CCriticalSection> lock(func.GetAcquisitionLock());
    func.GetStreamChannels().Clear();
}

TEST_F(PelkanFuncDispatchTest, ReleasingWaitersEndsAWaitForBuffersInUse)
{
    TestPelkanFunc& func = buildCamera();
    setRegister(kAcquisitionModeAddress, littleEndian(1));
    func.GetGenICamAdapter()->GetNodeMap()._InvalidateNodes();
    CProcHead& first = makeHead();
    CProcHead& second = makeHead();
    func.Execute(first);
    ASSERT_TRUE(func.waitForRequests(1));
    auto pChannel = std::make_unique<IdleTestChannel>(func.GetProducer(), &m_log);
    // Set before the channel joins the list, so no thread can see it idle.
    pChannel->inUse = true;
    {
        std::lock_guard<CCriticalSection> lock(func.GetAcquisitionLock());
        func.GetStreamChannels().Append(std::move(pChannel));
    }
    func.Execute(second);
    // Buffers stay in use until the acquisition is aborted; the abort's wait must not depend on them.
    bool isWaiting = false;
    // Gives the dispatch thread up to 40 x 25 ms, one second, to reach its wait. Releasing earlier
    // would not test the end of a wait that has begun.
    for (int round = 0; round < 40 && !isWaiting; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        std::lock_guard<CCriticalSection> lock(func.GetAcquisitionLock());
        isWaiting = func.m_waitingForStreamsIdle;
    }
    ASSERT_TRUE(isWaiting);
    func.ReleasePendingCommandWaiters();
    {
        std::lock_guard<std::mutex> lock(func.record.lock);
        // The buffers are still in use here, so the second request left because of the release. It
        // is already recorded when the call returns, without another wait.
        EXPECT_EQ(func.record.handedOver, (std::vector<CProcHead*>{&first, &second}));
    }
    func.ReleaseInternalBuffers();
    std::lock_guard<CCriticalSection> lock(func.GetAcquisitionLock());
    func.GetStreamChannels().Clear();
}

TEST_F(PelkanFuncDispatchTest, IdleTimeIsResetOnlyBeyondTheLimit)
{
    TestPelkanFunc& func = buildCamera();
    ASSERT_EQ(func.GetAcquisitionIdleTimeMax_ms(), 150u);
    uint32_t idle = 149;
    func.CheckAcquisitionIdleTime(idle);
    EXPECT_EQ(idle, 149u);
    // Exactly the limit doesn't count as beyond it, so 150 stays while 300 goes to 0.
    idle = 150;
    func.CheckAcquisitionIdleTime(idle);
    EXPECT_EQ(idle, 150u);
    idle = 300;
    func.CheckAcquisitionIdleTime(idle);
    EXPECT_EQ(idle, 0u);
}

TEST_F(PelkanFuncDispatchTest, AFailedUpdateLeavesWithErrorAndTheNextWritesAgain)
{
    TestPelkanFunc& func = buildCamera();
    CProcHead& first = makeHead();
    CProcHead& second = makeHead();
    func.failSensorUpdate = true;
    func.Execute(first);
    ASSERT_TRUE(func.waitForRequests(1));
    // Changed only after the first request has left, so the switch can't affect the update that is
    // meant to fail.
    func.failSensorUpdate = false;
    func.Execute(second);
    ASSERT_TRUE(func.waitForRequests(2));
    EXPECT_EQ(func.record.unprocessed, (std::vector<std::pair<CProcHead*, int32_t>>{{&first, rrError}}));
    EXPECT_EQ(func.record.handedOver, std::vector<CProcHead*>{&second});
    // The failed update isn't counted. The one recorded belongs to the second request, which has
    // the same setting and would have been skipped if the failed one had been taken as applied.
    EXPECT_EQ(sensorUpdates(), 1u);
}

TEST_F(PelkanFuncDispatchTest, ReleasingWaitersReturnsOnceAllAreHandedOver)
{
    TestPelkanFunc& func = buildCamera();
    // Nothing pending: at once.
    func.ReleasePendingCommandWaiters();
    // The elements of a braced list are evaluated from left to right, so the requests are numbered
    // in the order in which they are executed and later compared.
    std::vector<CProcHead*> heads = {&makeHead(), &makeHead(), &makeHead()};
    // While the test holds this gate the dispatch thread can't finish a hand-over, which keeps the
    // requests pending for as long as the test needs.
    std::unique_lock<std::mutex> gate(func.handOverGate);
    for (CProcHead* pHead : heads)
        func.Execute(*pHead);
    std::atomic<bool> isReleased{false};
    std::thread waiter([&] {
        func.ReleasePendingCommandWaiters();
        isReleased = true;
    });
    // Gives the waiter time to return too early. If it starts late the check below still passes,
    // so a slow machine causes no false failure.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(isReleased.load());
    // Must come before the join: the waiter returns after the hand-overs, and those need the gate.
    gate.unlock();
    waiter.join();
    EXPECT_TRUE(isReleased.load());
    std::lock_guard<std::mutex> lock(func.record.lock);
    EXPECT_EQ(func.record.handedOver, heads);
    EXPECT_EQ(func.m_dispatchPendingCount, 0u);
}

TEST_F(PelkanFuncDispatchTest, AStopAbortsEveryQueuedRequest)
{
    TestPelkanFunc& func = buildCamera();
    std::vector<CProcHead*> heads = {&makeHead(), &makeHead(), &makeHead()};
    std::unique_lock<std::mutex> gate(func.handOverGate);
    for (CProcHead* pHead : heads)
        func.Execute(*pHead);
    std::atomic<bool> isReleased{false};
    std::thread waiter([&] {
        func.ReleasePendingCommandWaiters();
        isReleased = true;
    });
    // Runs on a thread of its own because the stop waits for the dispatch thread, which is held at
    // the gate. Called from here it would never reach the unlock.
    std::thread stopper([&] { func.ReleaseInternalBuffers(); });
    // The stop has begun (the thread is told to end) before the first request leaves its hand-over; the rest stay
    // queued until the thread has stopped.
    for (int i = 0; i < 10000 && func.m_dispatchThread.isRunning(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(func.m_dispatchThread.isRunning());
    gate.unlock();
    stopper.join();
    waiter.join();
    EXPECT_TRUE(isReleased.load());
    std::lock_guard<std::mutex> lock(func.record.lock);
    // How many were handed over isn't fixed, since the first request may already be past the
    // queue. What counts is that all three leave, one way or the other, and none is lost.
    EXPECT_EQ(func.record.handedOver.size() + func.record.unprocessed.size(), 3u);
    EXPECT_GE(func.record.unprocessed.size(), 1u);
    for (const auto& [pHead, result] : func.record.unprocessed)
        EXPECT_EQ(result, rrRequestAborted);
    EXPECT_EQ(func.m_dispatchPendingCount, 0u);
    // Without a thread nothing waits.
    func.Execute(*heads[0]);
    // There is no check after this call: the test passes by returning, and a request left pending
    // would make it hang.
    func.ReleasePendingCommandWaiters();
}

TEST_F(PelkanFuncDispatchTest, ChunkVideoChannelReachesTheRequestInformation)
{
    TestPelkanFunc& func = build(sizeNodesForChunk() + intXml("ChunkVideoChannel", kChunkVideoChannelAddress, "RO"));
    setRegister(kChunkVideoChannelAddress, littleEndian(3));
    func.GetGenICamAdapter()->GetNodeMap()._InvalidateNodes();
    CProcHead& head = makeHead();
    // Empties the pending information first, so the bit checked below must come from the update.
    head.FlushRequestInfo();
    func.UpdateVideoChannelFromChunk(head);
    EXPECT_EQ(head.GetInfoDirtyMask() & 0x80u, 0x80u);
    // The value has to be flushed into the request's list before it can be read there. Entry 7
    // matches the dirty bit 0x80, which is 1 shifted left by 7.
    head.FlushRequestInfo();
    EXPECT_EQ(readInt32(entryOf(head.GetInfoFirstEntry(), 7)), 3);
}

TEST_F(PelkanFuncDispatchTest, WithoutChunkVideoChannelTheInformationStays)
{
    // This camera has other chunk nodes but no ChunkVideoChannel, so the update finds no value and
    // must leave bit 7 clear.
    TestPelkanFunc& func = buildCamera();
    CProcHead& head = makeHead();
    head.FlushRequestInfo();
    func.UpdateVideoChannelFromChunk(head);
    EXPECT_EQ(head.GetInfoDirtyMask() & 0x80u, 0u);
}

} // namespace
} // namespace layout_dispatch
} // namespace zv::test
