#include "pelkanXFuncFixture.h"

#include "driverframework/CComponentAccessor.h"
#include "kelvane/kelvane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {
// Named: the test program is built as one unit.
namespace layout_xio {
namespace {

using namespace treecalls;
using treecalls::entryOf;

constexpr uint64_t kBase = 0x3800;
constexpr uint64_t kLineSelectorAddress = kBase;
constexpr uint64_t kLineSourceAddress = kBase + 0x4;
constexpr uint64_t kUserOutputSelectorAddress = kBase + 0x8;
constexpr uint64_t kLineInverterAddress = kBase + 0xC;
constexpr uint64_t kLineStatusAddress = kBase + 0x10;

const std::vector<std::string> kAllSources{
    "Off", "ExposureActive", "UserOutput0", "UserOutput1", "zvExposureAndAcquisitionActive", "TemperatureOutOfRange"};

// Line0 an input, Line1 and Line2 outputs, Line3 a trigger line: LineMode follows the selector.
std::string lineNodes(const std::vector<std::string>& sources, bool withInverter)
{
    std::string xml =
        enumXml("LineSelector", kLineSelectorAddress, {"Line0", "Line1", "Line2", "Line3"}) +
        "<IntSwissKnife Name=\"LineModeValue\"><pVariable Name=\"S\">LineSelectorReg</pVariable>"
        "<Formula>(S=1)+(S=2)+2*(S=3)</Formula></IntSwissKnife>"
        "<Enumeration Name=\"LineMode\"><EnumEntry Name=\"Input\"><Value>0</Value></EnumEntry>"
        "<EnumEntry Name=\"Output\"><Value>1</Value></EnumEntry><EnumEntry Name=\"Trigger\"><Value>2</Value>"
        "</EnumEntry><pValue>LineModeValue</pValue></Enumeration>" +
        boolXml("LineStatus", kLineStatusAddress) +
        enumXml("UserOutputSelector", kUserOutputSelectorAddress, {"UserOutput0", "UserOutput1"});
    if (!sources.empty())
        xml += enumXml("LineSource", kLineSourceAddress, sources);
    if (withInverter)
        xml += boolXml("LineInverter", kLineInverterAddress);
    return xml;
}

class PelkanXFuncIOTest : public PelkanXFuncTest
{
protected:
    static std::vector<std::string> namesIn(HOBJ hList)
    {
        std::vector<std::string> names;
        for (HOBJ h = firstEntryOf(hList); h != INVALID_ID && hasComponentAt(h); h = getHandleParam(h, pidNextSibling))
            names.push_back(nameOf(h));
        return names;
    }
    static const LineRecord& recordOf(HOBJ hComponent)
    {
        return *static_cast<const LineRecord*>(getParam(hComponent, pidSharedUserData).value.ptrRep);
    }
    static std::vector<int32_t> modeValues(HOBJ hOutput)
    {
        std::vector<std::pair<std::string, int32_t>> dictionary;
        CComponentAccessor(entryOf(firstEntryOf(hOutput), 0)).getTranslationTable(dictionary);
        std::vector<int32_t> values;
        for (const auto& entry : dictionary)
            values.push_back(entry.second);
        return values;
    }
};

TEST_F(PelkanXFuncIOTest, AnInputAndTwoOutputsInLineOrder)
{
    TestXFunc& func = buildX(lineNodes(kAllSources, true));
    ASSERT_EQ(nameOf(func.m_hDigitalOutputs), "DigitalOutputs");
    ASSERT_EQ(nameOf(func.m_hDigitalInputs), "DigitalInputs");
    EXPECT_EQ(namesIn(func.m_hDigitalInputs), std::vector<std::string>{"GP-IN0"});
    EXPECT_EQ(namesIn(func.m_hDigitalOutputs), (std::vector<std::string>{"GP-OUT0", "GP-OUT1"}));
    // Line3's mode is neither: it has no record.
    EXPECT_EQ(func.m_lineRecords.size(), 3u);

    const HOBJ hInput = firstEntryOf(func.m_hDigitalInputs);
    EXPECT_EQ(recordOf(hInput).lineName, "Line0");
    EXPECT_EQ(recordOf(hInput).kind, LineRecord::kKindInput);
    EXPECT_FALSE(hasFlag(hInput, cfWriteAccess));

    const HOBJ hOut0 = firstEntryOf(func.m_hDigitalOutputs);
    const HOBJ hOut1 = getHandleParam(hOut0, pidNextSibling);
    const LineRecord& out0 = recordOf(hOut0);
    const LineRecord& out1 = recordOf(hOut1);
    EXPECT_EQ(out0.lineName, "Line1");
    EXPECT_EQ(out0.selectorValue, 1);
    EXPECT_EQ(out0.sourceOff, 0);
    EXPECT_EQ(out0.sourceExposureActive, 1);
    EXPECT_EQ(out0.sourceUserOutput, 2);
    EXPECT_EQ(out0.userOutputSelectorValue, 0);
    EXPECT_EQ(out0.sourceExposureAndAcquisitionActive, 4);
    EXPECT_EQ(out0.sourceTemperatureOutOfRange, 5);
    EXPECT_EQ(out1.lineName, "Line2");
    EXPECT_EQ(out1.sourceUserOutput, 3);
    EXPECT_EQ(out1.userOutputSelectorValue, 1);
    EXPECT_EQ(namesIn(hOut0), (std::vector<std::string>{"Mode", "State", "Inverter"}));
    EXPECT_EQ(modeValues(hOut0), (std::vector<int32_t>{0, 3, 8, 9}));
    EXPECT_EQ(getParam(hOut0, pidVisibility).value.uintRep, static_cast<uint32_t>(cvExpert));
}

TEST_F(PelkanXFuncIOTest, WithoutAnInverterTwoEntriesAndWithoutTheSourcesNoModeEightOrNine)
{
    TestXFunc& func = buildX(lineNodes({"Off", "ExposureActive", "UserOutput0", "UserOutput1"}, false));
    const HOBJ hOut0 = firstEntryOf(func.m_hDigitalOutputs);
    EXPECT_EQ(namesIn(hOut0), (std::vector<std::string>{"Mode", "State"}));
    EXPECT_EQ(modeValues(hOut0), (std::vector<int32_t>{0, 3}));
}

TEST_F(PelkanXFuncIOTest, AnOutputWithoutOffOrExposureActiveKeepsMinusOneAndTheDeviceOpens)
{
    TestXFunc& func = buildX(lineNodes({"UserOutput0", "UserOutput1"}, false));
    const LineRecord& out0 = recordOf(firstEntryOf(func.m_hDigitalOutputs));
    EXPECT_EQ(out0.sourceOff, -1);
    EXPECT_EQ(out0.sourceExposureActive, -1);
    EXPECT_EQ(out0.sourceUserOutput, 0);
}

TEST_F(PelkanXFuncIOTest, WithoutALineSourceTheLinesAreStillListed)
{
    TestXFunc& bare = buildX(lineNodes({}, false));
    EXPECT_EQ(namesIn(bare.m_hDigitalOutputs), (std::vector<std::string>{"GP-OUT0", "GP-OUT1"}));
    EXPECT_EQ(recordOf(firstEntryOf(bare.m_hDigitalOutputs)).sourceOff, -1);
}

TEST_F(PelkanXFuncIOTest, ReadingAnInputRefreshesItFromTheLineStatus)
{
    scriptX(lineNodes(kAllSources, true));
    setRegister(kLineStatusAddress, littleEndian(1));
    TestXFunc& func = buildX();
    const HOBJ hInput = firstEntryOf(func.m_hDigitalInputs);
    EXPECT_EQ(readInt32(hInput), 1);
    EXPECT_EQ(writesAt(kLineSelectorAddress).back(), 0u);
}

TEST_F(PelkanXFuncIOTest, AModeChangeReachesTheCameraThroughTheOutputMethod)
{
    TestXFunc& func = buildX(lineNodes(kAllSources, true));
    const HOBJ hOut1 = getHandleParam(firstEntryOf(func.m_hDigitalOutputs), pidNextSibling);
    writeInt32(entryOf(firstEntryOf(hOut1), 0), 3);
    EXPECT_EQ(writesAt(kLineSelectorAddress).back(), 2u);
    EXPECT_EQ(writesAt(kLineSourceAddress).back(), 1u);
    std::vector<std::string> methods;
    for (HOBJ h = firstEntryOf(m_pDriver->GetMethodsList()); h != INVALID_ID && hasComponentAt(h);
         h = getHandleParam(h, pidNextSibling))
        methods.push_back(nameOf(h));
    EXPECT_NE(std::find(methods.begin(), methods.end(), "PelkanXDigitalOutputsChangedStub@i"), methods.end());
}

} // namespace
} // namespace layout_xio
} // namespace zv::test
