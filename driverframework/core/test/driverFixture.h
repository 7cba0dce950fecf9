#pragma once

#include "DriverTestDoubles.h"
#include "TestDriver.h"
#include "capturingLogger.h"
#include "driverframework/CBuffer.h"
#include "driverframework/CFuncObj.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/CProcHead.h"
#include "driverframework/imageProcessingLists.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

// The driver fixtures of the stage and filter tests: a test driver on the test device "S1" with its messages
// captured, one stage of its chain, and images with memory of the driver.
namespace zv::test {

// The device and driver are made by openDriver(); tests that need their own configuration call it themselves.
template <typename TDriver = TestDriver> class TestDriverFixture : public CDeviceListTest
{
protected:
    void TearDown() override
    {
        m_pDriver.reset();
        m_pDevice.reset();
        CDeviceListTest::TearDown();
    }

    // Makes the test device and a driver on it; the driver's messages go to m_logger.
    TDriver& openDriver(TestDriverConfig config = {})
    {
        m_pDevice = makeTestDevice(m_hDeviceList);
        config.pLogWriter = &m_logger;
        m_pDriver = std::make_unique<TDriver>(*m_pDevice, config);
        return *m_pDriver;
    }

    static HOBJ entry(HOBJ hListComponent, uint32_t index) { return TestDriver::entryOfList(hListComponent, index); }

    // Binds the request head to the setting "Base" through the first request control.
    void bindToBaseSetting(CProcHead& head) const
    {
        const HOBJ hControl = entry(m_pDriver->GetRequestControlsList(), 0);
        writeInt(entry(hControl, CDriver::kRequestCtrlSetting), static_cast<int32_t>(m_pDriver->GetBaseSetting()));
        head.BindRequestControl(hControl);
        head.UpdateRequestControlBinding();
    }
    // Entry index of the stage list at listIndex of "ImageProcessing" of the setting "Base".
    HOBJ baseFeature(uint32_t listIndex, uint32_t index) const
    {
        return entry(entry(entry(m_pDriver->GetBaseSetting(), kSettingImageProcessingIndex), listIndex), index);
    }

    // Gives layout a locked, auto-deleting buffer of the driver for a format x width x height image.
    void installImage(CImageLayout2D& layout, TImageBufferPixelFormat format, uint32_t width, uint32_t height)
    {
        m_pDriver->InstallBuffer_Prologue(&layout, format, static_cast<int32_t>(width), static_cast<int32_t>(height),
                                          true, 0, 0, 0, true, nullptr);
        ASSERT_NE(layout.GetBuffer(), nullptr);
        ASSERT_NE(layout.GetBuffer()->GetBufferPointer(), nullptr);
    }

    CCapturingLogger m_logger;
    std::unique_ptr<DeviceBase> m_pDevice;
    std::unique_ptr<TDriver> m_pDriver;
};

// The driver is opened in SetUp, with the configuration configure() adjusts.
template <typename TDriver = TestDriver> class OpenDriverFixture : public TestDriverFixture<TDriver>
{
protected:
    void SetUp() override
    {
        CDeviceListTest::SetUp();
        TestDriverConfig config;
        configure(config);
        this->openDriver(config);
    }
    virtual void configure(TestDriverConfig& /*config*/) {}
};

// The stage of chain key kKey of the driver opened in SetUp.
template <typename TStage, int32_t kKey> class ChainStageFixture : public OpenDriverFixture<>
{
protected:
    void SetUp() override
    {
        OpenDriverFixture::SetUp();
        m_pStage = dynamic_cast<TStage*>(m_pDriver->GetFuncObjChain().Find(kKey));
        ASSERT_NE(m_pStage, nullptr);
    }

    // Entry index of the stage's list in the setting template.
    HOBJ feature(uint32_t index) const { return entry(m_pStage->GetFeatureList(), index); }
    // Binds the request head to the setting "Base"; the handle of entry index of the stage's list there.
    HOBJ bindRequestToBase(CProcHead& head, uint32_t index = 0) const
    {
        bindToBaseSetting(head);
        return baseFeature(TStage::kListIndex, index);
    }
    // Prepares head with a stage in front of the stage that refuses it with code; the stage's answer.
    int prepareBehindRefusingStage(CProcHead& head, int code)
    {
        struct CRefusingStage : public CFuncObj
        {
            explicit CRefusingStage(int refusal) : CFuncObj(nullptr, "Refusing"), m_code(refusal) {}
            int Prepare(CProcHead&) override { return m_code; }
            int Execute(CProcHead&) override { return 0; }
            std::unique_ptr<CFuncObjData> CreateData() override { return nullptr; }
            int m_code;
        } refusing(code);
        CFuncObj* const pPredecessor = m_pStage->GetPredecessor();
        m_pStage->SetPredecessor(&refusing);
        const int result = m_pStage->Prepare(head);
        m_pStage->SetPredecessor(pPredecessor);
        return result;
    }

    TStage* m_pStage = nullptr;
};

// A filter run straight on m_image, whose memory comes from the driver opened in SetUp.
class FilterImageFixture : public OpenDriverFixture<>
{
protected:
    void TearDown() override
    {
        m_image.ReleaseBuffer();
        OpenDriverFixture::TearDown();
    }

    using TestDriverFixture<>::installImage;
    void installImage(TImageBufferPixelFormat format, uint32_t width, uint32_t height)
    {
        installImage(m_image, format, width, height);
    }
    uint8_t* data() { return m_image.GetBuffer()->GetBufferPointer(); }
    std::vector<uint8_t> bytes() { return std::vector<uint8_t>(data(), data() + m_image.GetImageSize()); }
    // Runs filter on m_image in place; the filter's result code.
    template <typename TFilter> int32_t execute(TFilter& filter)
    {
        int32_t result = -1;
        EXPECT_EQ(filter.Execute(m_pDriver.get(), nullptr, &m_image, result), &m_image);
        return result;
    }

    CImageLayout2D m_image;
};

} // namespace zv::test
