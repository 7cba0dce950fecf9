// The host-side defective-pixel stage reaching a GenTL device's list through the device end's defective-pixel
// slots, which forward to the list operations as the GenTL device function object's do.
#include "gentlconsumer/defectivePixelData.h"

#include "TestDeviceHead.h"
#include "defectivePixelDevice.h"
#include "detachedStageFixture.h"
#include "driverframework/CDefectivePixelsFunc.h"
#include "driverframework/CFuncObjChain.h"
#include "driverframework/chainStages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace zv::test::devicePixelStage {
namespace {

// A device end whose defective-pixel slots only forward, paired as the driver core pairs them.
class CForwardingDeviceHead : public TestDeviceHead
{
public:
    CForwardingDeviceHead(CDriver* pDriver, const DefectivePixelFeatureSet* pFeatures)
        : TestDeviceHead(pDriver), m_pFeatures(pFeatures)
    {
    }
    bool IsDefectivePixelDataSupported(bool* pIsWritable) override
    {
        return zv::IsDefectivePixelDataSupported(m_pFeatures, pIsWritable);
    }
    // 1 while the device's own correction is on.
    int ExecuteDefectivePixelDataCommand() override
    {
        return IsDefectivePixelDataWritable() &&
                       zv::IsDefectivePixelCorrectionEnabledOnDevice(m_pFeatures, GetLogWriter())
                   ? 1
                   : 0;
    }
    bool IsDefectivePixelDataWritable() override
    {
        return zv::IsDefectivePixelCorrectionStateReadable(m_pFeatures, GetLogWriter());
    }
    int ReadDefectivePixelDataFromDevice(std::vector<int32_t>& x, std::vector<int32_t>& y) override
    {
        return zv::ReadDefectivePixelDataFromDevice(m_pFeatures, x, y, GetLogWriter());
    }
    int WriteDefectivePixelDataToDevice(const std::vector<int32_t>& x, const std::vector<int32_t>& y) override
    {
        return zv::WriteDefectivePixelDataToDevice(m_pFeatures, x, y, GetLogWriter());
    }
    int GetDefectivePixelMaxCount(uint32_t& count) override
    {
        return zv::GetDefectivePixelMaxCount(m_pFeatures, count, GetLogWriter());
    }
    int GetDeviceSpecificDefectivePixelCount(uint32_t& count) override
    {
        return zv::GetDeviceSpecificDefectivePixelCount(m_pFeatures, count, GetLogWriter());
    }

private:
    const DefectivePixelFeatureSet* m_pFeatures;
};

using Entry = CDefectivePixelsFunc::TEntry;

DefectivePixelPairs pixelList(size_t count)
{
    DefectivePixelPairs pairs;
    for (size_t i = 0; i < count; ++i)
        pairs.emplace_back(static_cast<int32_t>((i * 37) % 1280), static_cast<int32_t>(i % 960));
    return pairs;
}

DefectivePixelPairs sorted(DefectivePixelPairs pairs)
{
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

class DefectivePixelStageFixture : public DetachedStageFixture<CDefectivePixelsFunc>
{
protected:
    CDefectivePixelsFunc& open(const DefectivePixelFeatureSet* pFeatures)
    {
        TestDriverConfig config;
        config.makeDeviceHead = [pFeatures](CDriver* pDriver) {
            return std::make_unique<CForwardingDeviceHead>(pDriver, pFeatures);
        };
        // The program's other tests run on pass-through stages; this one needs the real stage.
        config.createStage = CreateChainStage;
        return openStage(ckDefectivePixels, config, 1, false);
    }
    DefectivePixelPairs stageList() const
    {
        DefectivePixelPairs pairs;
        const std::vector<int32_t> x = m_pStage->GetPixelListX();
        const std::vector<int32_t> y = m_pStage->GetPixelListY();
        for (size_t i = 0; i < x.size() && i < y.size(); ++i)
            pairs.emplace_back(x[i], y[i]);
        return pairs;
    }
};

class DefectivePixelStageOnDevice : public DefectivePixelStageFixture, public ::testing::WithParamInterface<bool>
{
};

// The device's 300 pairs come in through the blocks, the device's correction state is answered as the stage asks
// for it, and the stage's write stores its list unchanged.
TEST_P(DefectivePixelStageOnDevice, TakesTheDevicesListAndStoresItUnchanged)
{
    const bool isDeviceCorrectionOn = GetParam();
    DefectivePixelDeviceShape shape;
    shape.isBigEndian = true;
    DefectivePixelDevice device(shape);
    device.store(pixelList(300));
    device.setEnable(isDeviceCorrectionOn);
    DefectivePixelFeatureSet features;
    features.Bind(device.nodeMap());
    CDefectivePixelsFunc& stage = open(&features);

    stage.Update();
    EXPECT_TRUE(device.wasBlockRead());
    EXPECT_EQ(sorted(stageList()), sorted(pixelList(300)));
    // What the stage asks before it switches the host correction on.
    EXPECT_TRUE(m_pDriver->IsDefectivePixelDataWritable());
    EXPECT_EQ(m_pDriver->ExecuteDefectivePixelDataCommand(), isDeviceCorrectionOn ? 1 : 0);

    device.store({});
    ASSERT_EQ(stage.WriteToDevice(static_cast<int>(feature(Entry::eWriteToDevice))), 0);
    EXPECT_EQ(device.stored(), stageList());
    EXPECT_TRUE(m_logger.messagesOfLevel('E').empty());
}

INSTANTIATE_TEST_SUITE_P(DeviceCorrection, DefectivePixelStageOnDevice, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "On" : "Off"); });

class DefectivePixelStageWithoutSet : public DefectivePixelStageFixture
{
};

TEST_F(DefectivePixelStageWithoutSet, WithoutTheSetTheDriverGivesTheBaseAnswers)
{
    open(nullptr);
    uint32_t maximum = 0;
    uint32_t count = 7;
    EXPECT_FALSE(m_pDriver->IsDefectivePixelDataSupported(nullptr));
    EXPECT_EQ(m_pDriver->GetDefectivePixelMaxCount(maximum), 0);
    EXPECT_EQ(m_pDriver->GetDeviceSpecificDefectivePixelCount(count), 0);
    EXPECT_EQ(maximum, 1024u);
    EXPECT_EQ(count, 0u);
    uint32_t baseMaximum = 0;
    TestDeviceHead base(nullptr);
    base.CDeviceFuncObj::GetDefectivePixelMaxCount(baseMaximum);
    EXPECT_EQ(maximum, baseMaximum);
    EXPECT_EQ(m_pDriver->ExecuteDefectivePixelDataCommand(), 0);
    EXPECT_FALSE(m_pDriver->IsDefectivePixelDataWritable());
}

} // namespace
} // namespace zv::test::devicePixelStage
