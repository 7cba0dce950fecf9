#include "pelkanFuncFixture.h"

#include "base/Exceptions.h"
#include "driverframework/CComponentAccessor.h"
#include "gentlconsumer/pelkanOutputTrampoline.h"
#include "kelvane/kelvane.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zv::test {
// Named: the test program is built as one unit.
namespace layout_output {
namespace {

using namespace treecalls;
using treecalls::entryOf;

constexpr uint64_t kLineSelectorAddress = 0x300;
constexpr uint64_t kLineSourceAddress = 0x304;
constexpr uint64_t kLineInverterAddress = 0x308;
constexpr int32_t kModeExposureActive = 3;

const std::string kOutputLineNodes = enumXml("LineSelector", kLineSelectorAddress, {"Line0", "Line1", "Line2"}) +
                                     enumXml("LineSource", kLineSourceAddress, {"Off", "ExposureActive"}) +
                                     boolXml("LineInverter", kLineInverterAddress);

// Lets a test make the output handler throw before it touches the camera.
class ThrowingOutputFunc : public TestPelkanFunc
{
public:
    using TestPelkanFunc::TestPelkanFunc;
    bool throwFromOutput = false;

protected:
    bool OnDigitalOutputModeCustom(int) override
    {
        if (throwFromOutput)
            throw EInternalError("output refused");
        return false;
    }
};

class PelkanOutputTrampolineTest : public PelkanFuncTest
{
protected:
    void SetUp() override
    {
        PelkanFuncTest::SetUp();
        m_hList = CComponentAccessor(0).createList("TrampolineTest", 0, cfReadAccess | cfWriteAccess);
    }
    void TearDown() override
    {
        CComponentAccessor(m_hList).deleteList();
        PelkanFuncTest::TearDown();
    }

    ThrowingOutputFunc& buildFunc()
    {
        script(describe({}, kOutputLineNodes, {"Width"}));
        DevicePelkan& device = makeDevice(makeInfo());
        device.UpdateDescriptionFileLocations();
        m_pDriver = std::make_unique<LayoutTestDriver>(device, &m_log);
        auto pFunc = std::make_unique<ThrowingOutputFunc>(m_pDriver.get());
        ThrowingOutputFunc& func = *pFunc;
        m_pFunc = std::move(pFunc);
        m_line.selectorValue = 2;
        m_line.sourceOff = 0;
        m_line.sourceExposureActive = 1;
        return func;
    }

    // An output list in mode "ExposureActive" carrying m_line.
    HOBJ outputList()
    {
        const HOBJ hOutput = CComponentAccessor(m_hList).createList("GP-OUT0", 0, cfReadAccess | cfWriteAccess, 0);
        const HOBJ hOwn = listOf(hOutput);
        writeInt32(registerProp(hOwn, "Mode", kTypeInt32, cfReadAccess | cfWriteAccess, 0), kModeExposureActive);
        writeInt32(registerProp(hOwn, "State", kTypeInt32, cfReadAccess, 1), 0);
        writeInt32(registerProp(hOwn, "Inverter", kTypeInt32, cfReadAccess | cfWriteAccess, 2), 1);
        ParamRecord pointer = pointerRecord(&m_line);
        check(hOutput, zvCompSetParam(hOutput, pidSharedUserData, &pointer, 1, kCallerFlag));
        return hOutput;
    }

    ParamRecord funcRecord() { return pointerRecord(static_cast<CPelkanFunc*>(m_pFunc.get())); }

    static ParamRecord handleRecord(HOBJ hObj)
    {
        ParamRecord record{};
        record.type = prtHandle;
        record.value.hObj = hObj;
        return record;
    }

    HOBJ m_hList = INVALID_ID;
    LineRecord m_line;
};

TEST_F(PelkanOutputTrampolineTest, NoCallRecordIsAnInvalidInputParameter)
{
    buildFunc();
    const HOBJ hOutput = outputList();
    ParamRecord user = funcRecord();
    ParamRecord caller = handleRecord(hOutput);
    EXPECT_EQ(ObjectHandlerCall(INVALID_ID, INVALID_ID, &user, 1, nullptr, 0), -2112);
    EXPECT_EQ(ObjectHandlerCall(INVALID_ID, INVALID_ID, &user, 1, &caller, 0), -2112);
    EXPECT_EQ(ObjectHandlerCall(INVALID_ID, INVALID_ID, &user, 1, nullptr, 1), -2112);
    EXPECT_TRUE(writesAt(kLineSelectorAddress).empty());
    EXPECT_TRUE(writesAt(kLineSourceAddress).empty());
}

TEST_F(PelkanOutputTrampolineTest, UserRecordsWithoutTheObjectAreAnInvalidHandle)
{
    buildFunc();
    const HOBJ hOutput = outputList();
    ParamRecord caller = handleRecord(hOutput);
    ParamRecord intRecord{};
    intRecord.type = prtInt;
    intRecord.value.intRep = 7;
    ParamRecord nullPointer = pointerRecord(nullptr);
    ParamRecord good = funcRecord();
    EXPECT_EQ(ObjectHandlerCall(INVALID_ID, INVALID_ID, nullptr, 1, &caller, 1), -2111);
    EXPECT_EQ(ObjectHandlerCall(INVALID_ID, INVALID_ID, &good, 0, &caller, 1), -2111);
    EXPECT_EQ(ObjectHandlerCall(INVALID_ID, INVALID_ID, &intRecord, 1, &caller, 1), -2111);
    EXPECT_EQ(ObjectHandlerCall(INVALID_ID, INVALID_ID, &nullPointer, 1, &caller, 1), -2111);
    EXPECT_TRUE(writesAt(kLineSelectorAddress).empty());
    EXPECT_TRUE(writesAt(kLineSourceAddress).empty());
}

TEST_F(PelkanOutputTrampolineTest, GoodRecordsCarryTheChangedListToTheLine)
{
    buildFunc();
    const HOBJ hOutput = outputList();
    ParamRecord user = funcRecord();
    ParamRecord caller = handleRecord(hOutput);
    EXPECT_EQ(ObjectHandlerCall(INVALID_ID, INVALID_ID, &user, 1, &caller, 1), 0);
    EXPECT_EQ(writesAt(kLineSelectorAddress), std::vector<uint32_t>{2});
    EXPECT_EQ(writesAt(kLineSourceAddress), std::vector<uint32_t>{1});
    EXPECT_EQ(writesAt(kLineInverterAddress), std::vector<uint32_t>{1});
}

// Registered as change method of the output list, a change of an entry inside it reaches the camera.
TEST_F(PelkanOutputTrampolineTest, AChangeBelowTheOutputListReachesTheLineThroughTheTree)
{
    buildFunc();
    const HOBJ hOutput = outputList();
    const HOBJ hMethod = registerMethod(listOf(m_hList), "OutputChanged@i", &ObjectHandlerCall,
                                        static_cast<CPelkanFunc*>(m_pFunc.get()), 0, 5);
    // The registration itself runs the method once, with the list as it is.
    check(hOutput, zvCompRegisterCallback(hOutput, hMethod, ctChanged, kCallerFlag));
    EXPECT_EQ(writesAt(kLineInverterAddress), std::vector<uint32_t>{1});
    writeInt32(entryOf(firstEntryOf(hOutput), 2), 0);
    EXPECT_EQ(writesAt(kLineSelectorAddress), std::vector<uint32_t>{2});
    EXPECT_EQ(writesAt(kLineSourceAddress), (std::vector<uint32_t>{1, 1}));
    EXPECT_EQ(writesAt(kLineInverterAddress), (std::vector<uint32_t>{1, 0}));
}

TEST_F(PelkanOutputTrampolineTest, ADriverErrorIsLoggedStoredAndReturned)
{
    ThrowingOutputFunc& func = buildFunc();
    func.throwFromOutput = true;
    const HOBJ hOutput = outputList();
    ParamRecord user = funcRecord();
    ParamRecord caller = handleRecord(hOutput);
    EXPECT_EQ(ObjectHandlerCall(INVALID_ID, INVALID_ID, &user, 1, &caller, 1), -2124);
    EXPECT_EQ(threadLastError(), (std::pair<int32_t, std::string>{-2124, "output refused"}));
    const std::vector<std::string> lines = messagesFrom("ObjectHandlerCall");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines.front().find("): output refused.\n"), std::string::npos);
    EXPECT_TRUE(writesAt(kLineSelectorAddress).empty());
}

} // namespace
} // namespace layout_output
} // namespace zv::test
