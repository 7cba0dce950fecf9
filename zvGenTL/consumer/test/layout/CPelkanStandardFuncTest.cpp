#include "pelkanFuncFixture.h"

#include "base/Exceptions.h"
#include "driverframework/CComponentAccessor.h"
#include "gentlconsumer/CPelkanStandardFunc.h"
#include "kelvane/kelvane.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace zv::test {
// Named: the test program is built as one unit.
namespace layout_standard {
namespace {

using namespace treecalls;
using treecalls::entryOf;

constexpr uint64_t kBase = 0x800;
constexpr uint64_t kWidthMaxAddress = kBase;
constexpr uint64_t kHeightMaxAddress = kBase + 0x4;
constexpr uint64_t kALCAdjustModeAddress = kBase + 0x8;
constexpr uint64_t kTapCalibrationAddress = kBase + 0xC;
constexpr uint64_t kBinningHAddress = kBase + 0x10;

// The standard layer with bodies for the model's parts; Construct is called by the test.
class TestStandardFunc : public CPelkanStandardFunc
{
public:
    explicit TestStandardFunc(CDriver* pDriver) : CPelkanStandardFunc(pDriver) {}

    std::unique_ptr<CFuncObjData> CreateData() override { return std::make_unique<CData>(); }
    TImageBufferPixelFormat GetTransferFormat(HOBJ) override { return ibpfMono8; }

    using CPelkanFunc::m_bayerParity;
    using CPelkanFunc::m_hCameraPropChangedMethod;
    using CPelkanStandardFunc::Construct;

    std::vector<int> changedComponents;
    int ioSubSystemCount = 0;

protected:
    void CreateBaseCustom(HOBJ) override {}
    int CamPropHandler(int hComponent) override
    {
        changedComponents.push_back(hComponent);
        return 0;
    }
    void UpdateSensorCustom(CData&, CProcHead&) override {}
    void WriteTriggerSource(HOBJ, const LineRecord&) override {}
    void CreateIOSubSystem() override { ++ioSubSystemCount; }
    void PrepareRequestImageFormat(CProcHead&) override {}
    void SetLayoutAcquisitionActive(bool) override {}
};

std::string nameOf(HOBJ hComponent)
{
    return CComponentAccessor(hComponent).getStringParam(pidName);
}

std::string sizeNodes()
{
    return intXml("WidthMax", kWidthMaxAddress, "RO") + intXml("HeightMax", kHeightMaxAddress, "RO");
}

class PelkanStandardFuncTest : public PelkanFuncTest
{
protected:
    void TearDown() override
    {
        if (m_pStandard)
            m_pStandard->ReleaseInternalBuffers();
        m_pStandard.reset();
        PelkanFuncTest::TearDown();
    }

    TestStandardFunc& buildStandard(const std::string& extra, const std::set<std::string>& omitted = {})
    {
        script(describe(omitted, sizeNodes() + extra, {"Width"}));
        setRegister(kWidthMaxAddress, littleEndian(1280));
        setRegister(kHeightMaxAddress, littleEndian(1024));
        DevicePelkan& device = makeDevice(makeInfo());
        device.UpdateDescriptionFileLocations();
        m_pDriver = std::make_unique<LayoutTestDriver>(device, &m_log);
        m_pStandard = std::make_unique<TestStandardFunc>(m_pDriver.get());
        return *m_pStandard;
    }

    void construct(TestStandardFunc& func)
    {
        try {
            func.Construct();
        } catch (const Ezv& e) {
            FAIL() << "Construct: " << e.getErrorString() << "(" << e.getErrorCode() << ")";
        }
    }

    HOBJ settingEntry(uint32_t index) const { return entryOf(firstEntryOf(m_pDriver->GetSettingTemplate()), index); }

    // A setting of the test's own: "Camera" with the transfer format at 1 and "ImageDestination" with its format at
    // 0, each only when asked for.
    HOBJ makeSetting(bool withTransfer, int32_t transfer, bool withDestination, int32_t destination)
    {
        const HOBJ hSetting =
            CComponentAccessor(m_pDriver->GetHiddenList()).createList("RawSetting", 0, cfReadAccess | cfWriteAccess,
                                                                     kFirstFreeIndex);
        if (withTransfer) {
            const HOBJ hCamera = CComponentAccessor(hSetting).createList("Camera", 0, cfReadAccess | cfWriteAccess, 1);
            writeInt32(registerProp(listOf(hCamera), "PixelFormat", kTypeInt32,
                                    cfReadAccess | cfWriteAccess | cfFixedSize, 1, ""),
                       transfer);
        }
        if (withDestination) {
            const HOBJ hDestination =
                CComponentAccessor(hSetting).createList("ImageDestination", 0, cfReadAccess | cfWriteAccess, 4);
            writeInt32(registerProp(listOf(hDestination), "PixelFormat", kTypeInt32,
                                    cfReadAccess | cfWriteAccess | cfFixedSize, 0, ""),
                       destination);
        }
        return hSetting;
    }

    std::unique_ptr<TestStandardFunc> m_pStandard;
};

TEST_F(PelkanStandardFuncTest, ConstructBuildsTheConnectorWithItsThreeEntries)
{
    TestStandardFunc& func = buildStandard("");
    construct(func);

    EXPECT_EQ(nameOf(settingEntry(1)), "Camera");
    const HOBJ hConnector = settingEntry(CPelkanStandardFunc::kSettingConnectorIndex);
    ASSERT_EQ(func.GetConnectorList(), hConnector);
    EXPECT_EQ(nameOf(hConnector), "Connector");
    const HOBJ hChannel = entryOf(firstEntryOf(hConnector), 0);
    const HOBJ hPin = entryOf(firstEntryOf(hConnector), 1);
    const HOBJ hOutput = entryOf(firstEntryOf(hConnector), 2);
    EXPECT_EQ(nameOf(hChannel), "VideoChannel");
    EXPECT_EQ(readInt32(hChannel), 0);
    EXPECT_EQ(readInt32(hChannel, kLimitMaximum), 0);
    EXPECT_EQ(readInt32(hChannel, kLimitMinimum), 0);
    EXPECT_TRUE(hasFlag(hChannel, cfWriteAccess));
    EXPECT_EQ(nameOf(hPin), "PinDescription");
    EXPECT_EQ(CComponentAccessor(hPin).readString(), "SensorHead0");
    EXPECT_FALSE(hasFlag(hPin, cfWriteAccess));
    EXPECT_EQ(nameOf(hOutput), "CameraOutputUsed");
    std::vector<std::pair<std::string, int32_t>> dictionary;
    CComponentAccessor(hOutput).getTranslationTable(dictionary);
    EXPECT_EQ(dictionary, (std::vector<std::pair<std::string, int32_t>>{{"Auto", 0}, {"Digital", 3}}));
    EXPECT_EQ(readInt32(hOutput), 0);
    EXPECT_EQ(func.ioSubSystemCount, 1);
}

TEST_F(PelkanStandardFuncTest, ConstructSwitchesTheAdjustAndCalibrationModesOn)
{
    TestStandardFunc& func = buildStandard(enumXml("ALCAdjustMode", kALCAdjustModeAddress, {"Off", "On"}) +
                                           enumXml("TapCalibrationMode", kTapCalibrationAddress, {"Off", "Auto"}));
    construct(func);
    EXPECT_EQ(writesAt(kALCAdjustModeAddress), std::vector<uint32_t>{1});
    EXPECT_EQ(writesAt(kTapCalibrationAddress), std::vector<uint32_t>{1});
}

TEST_F(PelkanStandardFuncTest, AWatchedCameraEntryReachesTheHandler)
{
    TestStandardFunc& func = buildStandard(
        "<Integer Name=\"BinningHorizontal\"><pValue>BinningHReg</pValue><Min>1</Min><Max>4</Max></Integer>" +
        intRegXml("BinningHReg", kBinningHAddress));
    construct(func);
    const HOBJ hBinning = entryOf(firstEntryOf(settingEntry(1)), 14);
    ASSERT_EQ(nameOf(hBinning), "BinningMode");
    func.changedComponents.clear();
    writeInt32(hBinning, 1);
    EXPECT_EQ(func.changedComponents, std::vector<int>{static_cast<int>(hBinning)});
    // An entry that is not watched.
    func.changedComponents.clear();
    writeInt32(entryOf(firstEntryOf(settingEntry(1)), 23), 1234);
    EXPECT_TRUE(func.changedComponents.empty());
}

// (Bayer parity, transfer format or none, destination format or none) and the raw class.
struct RawFormatCase
{
    int32_t parity;
    bool withTransfer;
    int32_t transfer;
    bool withDestination;
    int32_t destination;
    uint32_t expected;
};

class PelkanStandardRawFormatTest : public PelkanStandardFuncTest, public ::testing::WithParamInterface<RawFormatCase>
{
};

TEST_P(PelkanStandardRawFormatTest, ClassOfTheTransferredData)
{
    const RawFormatCase& c = GetParam();
    TestStandardFunc& func = buildStandard("");
    func.m_bayerParity = c.parity;
    const HOBJ hSetting = makeSetting(c.withTransfer, c.transfer, c.withDestination, c.destination);
    EXPECT_EQ(func.GetRawFormat(hSetting), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PelkanStandardRawFormatTest,
    ::testing::Values(RawFormatCase{1, true, -1, true, 0, 2},   // Auto and Auto on a colour sensor
                      RawFormatCase{-1, true, 9, true, 0, 1},   // no colour filter: mono whatever the formats
                      RawFormatCase{1, true, 9, true, 0, 4},    // RGB888Packed
                      RawFormatCase{1, true, 22, true, 0, 4},   // BGR888Packed
                      RawFormatCase{1, true, 4, true, 0, 5},    // YUV422Packed
                      RawFormatCase{1, true, 17, true, 0, 5},   // YUV422_UYVYPacked
                      RawFormatCase{1, true, 3, true, 0, 2},    // RGBx888Packed
                      RawFormatCase{1, false, 0, true, 0, 2},   // no transfer format
                      RawFormatCase{1, true, 9, false, 0, 0},   // no destination
                      RawFormatCase{-1, true, 9, false, 0, 0}));

TEST_F(PelkanStandardFuncTest, AReadOnlyPixelFormatFollowsTheCamera)
{
    const std::string pixelFormat =
        intRegXml("PixelFormatReg", kPixelFormatAddress, "RO") +
        "<Enumeration Name=\"PixelFormat\"><EnumEntry Name=\"Mono8\" NameSpace=\"Standard\"><Value>17301505</Value>"
        "</EnumEntry><EnumEntry Name=\"BayerRG8\" NameSpace=\"Standard\"><Value>17301513</Value></EnumEntry>"
        "<pValue>PixelFormatReg</pValue></Enumeration>";
    TestStandardFunc& func = buildStandard(pixelFormat, {"PixelFormat"});
    func.m_bayerParity = -1;
    const HOBJ hSetting = makeSetting(true, 9, true, 0);
    EXPECT_EQ(func.GetRawFormat(hSetting), 1U);
    setRegister(kPixelFormatAddress, littleEndian(17301513));
    func.GetGenICamAdapter()->GetNodeMap()._InvalidateNodes();
    EXPECT_EQ(func.GetRawFormat(hSetting), 2U);
}

TEST(PelkanStandardBinningTest, ModesGiveTheirFactors)
{
    using Pair = std::pair<int32_t, int32_t>;
    EXPECT_EQ(CPelkanStandardFunc::BinningFactorsFromMode(0), (Pair{1, 1}));
    EXPECT_EQ(CPelkanStandardFunc::BinningFactorsFromMode(1), (Pair{2, 1}));
    EXPECT_EQ(CPelkanStandardFunc::BinningFactorsFromMode(2), (Pair{1, 2}));
    EXPECT_EQ(CPelkanStandardFunc::BinningFactorsFromMode(3), (Pair{2, 2}));
    EXPECT_EQ(CPelkanStandardFunc::BinningFactorsFromMode(16), (Pair{4, 1}));
    EXPECT_EQ(CPelkanStandardFunc::BinningFactorsFromMode(32), (Pair{1, 4}));
    EXPECT_EQ(CPelkanStandardFunc::BinningFactorsFromMode(48), (Pair{4, 4}));
    EXPECT_EQ(CPelkanStandardFunc::BinningFactorsFromMode(17), (Pair{1, 1}));
}

} // namespace
} // namespace layout_standard
} // namespace zv::test
