// The function interface's settings: the stack of settings in the in-memory store, setting creation and names, the
// capture buffer layout; and image buffer descriptors of their own.
#include "vexlorTestEnvironment.h"

#include "cCallLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vexlortest {
namespace {

constexpr int kCameraBufferAlignment = 4096;

bool contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool isInRAMStore(const std::string& name)
{
    return DMR_IsSettingAvailable(name.c_str(), va::sfRAM, va::sUser) == 0;
}

class FunctionInterfaceTest : public VexlorTest
{
protected:
    void SetUp() override
    {
        VexlorTest::SetUp();
        m_pDev = &camera();
    }

    va::Device* m_pDev = nullptr;
};

TEST_F(FunctionInterfaceTest, DeletingFromAnEmptyStackAnswersCantAccessDataAndCallsNothing)
{
    const va::FunctionInterface fi(m_pDev);
    const CCallRecording recording;
    EXPECT_EQ(fi.deleteSettingFromStack(), -2025);
    EXPECT_TRUE(recording.callsOf("DMR_DeleteSetting").empty());
}

TEST_F(FunctionInterfaceTest, StackedSettingsLieInTheRAMStoreUntilTheInterfaceEndsNewestFirst)
{
    auto pFunctions = std::make_unique<va::FunctionInterface>(m_pDev);
    ASSERT_EQ(pFunctions->saveCurrentSettingOnStack(va::sfFile), 0) << quandortest::lastErrorText();
    ASSERT_EQ(pFunctions->saveCurrentSettingOnStack(), 0) << quandortest::lastErrorText();
    const std::vector<std::string> names = pFunctions->getSettingStack();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].rfind(std::string(kCameraSerial) + "_", 0), 0u) << names[0];
    EXPECT_EQ(names[0].substr(names[0].size() - 2), "_0");
    EXPECT_EQ(names[1].substr(names[1].size() - 2), "_1");
    EXPECT_TRUE(isInRAMStore(names[0]));
    EXPECT_TRUE(isInRAMStore(names[1]));
    {
        const CCallRecording recording;
        pFunctions.reset();
        const std::vector<CCall> deletions = recording.callsOf("DMR_DeleteSetting");
        ASSERT_EQ(deletions.size(), 2u);
        EXPECT_EQ(deletions[0].text, names[1]);
        EXPECT_EQ(deletions[1].text, names[0]);
        EXPECT_EQ(deletions[0].value, int64_t{va::sfRAM} << 8 | va::sUser);
    }
    EXPECT_FALSE(isInRAMStore(names[0]));
    EXPECT_FALSE(isInRAMStore(names[1]));
}

TEST_F(FunctionInterfaceTest, CreatedSettingIsNamedAndTheNamesAreReadAlsoAfterAFailure)
{
    const va::FunctionInterface fi(m_pDev);
    EXPECT_EQ(fi.getAvailableSettings(), std::vector<std::string>{"Base"});
    va::ComponentList created;
    EXPECT_EQ(fi.createSetting("S1", "Base", &created), 0) << quandortest::lastErrorText();
    EXPECT_EQ(created.name(), "S1");
    EXPECT_TRUE(contains(fi.getAvailableSettings(), "S1"));
    int32_t hList = -1;
    ASSERT_EQ(DMR_CreateSetting(m_pDev->hDrv(), "BehindTheBack", "Base", &hList), 0);
    EXPECT_NE(fi.createSetting("S2", "NoSuchParent"), 0);
    EXPECT_TRUE(contains(fi.getAvailableSettings(), "BehindTheBack"));
    EXPECT_FALSE(contains(fi.getAvailableSettings(), "S2"));
}

TEST_F(FunctionInterfaceTest, AlignmentAloneQueuesNothing)
{
    const va::FunctionInterface fi(m_pDev);
    const va::ImageRequestControl control(m_pDev);
    int alignment = -1;
    const CCallRecording recording;
    EXPECT_EQ(fi.getCurrentCaptureBufferLayout(control, nullptr, &alignment), 0);
    EXPECT_EQ(alignment, kCameraBufferAlignment);
    EXPECT_TRUE(recording.callsOf("DMR_ImageRequestSingle").empty());
}

TEST_F(FunctionInterfaceTest, LayoutRequestIsQueuedInTheLayoutModeWhichIsRestoredAfterwards)
{
    const va::FunctionInterface fi(m_pDev);
    const va::ImageRequestControl control(m_pDev);
    ASSERT_EQ(control.mode.read(), va::ircmManual);
    va::Request* pLayout = nullptr;
    int alignment = -1;
    EXPECT_EQ(fi.getCurrentCaptureBufferLayout(control, &pLayout, &alignment), 0) << quandortest::lastErrorText();
    ASSERT_NE(pLayout, nullptr);
    EXPECT_EQ(pLayout->getNumber(), -1);
    EXPECT_EQ(control.mode.read(), va::ircmManual);
    EXPECT_EQ(alignment, kCameraBufferAlignment);
}

TEST_F(FunctionInterfaceTest, WithoutLayoutRequestTheLayoutIsRefusedAndNothingChanges)
{
    m_pDev->open();
    removeComponent(zv::CComponentAccessor(driverList(*m_pDev, dltInfo)).findComponent("CurrentRequestLayout"));
    const va::FunctionInterface fi(m_pDev);
    const va::ImageRequestControl control(m_pDev);
    va::Request* pLayout = nullptr;
    int alignment = -1;
    const CCallRecording recording;
    EXPECT_EQ(fi.getCurrentCaptureBufferLayout(control, &pLayout, &alignment), DMR_NEWER_LIBRARY_REQUIRED);
    EXPECT_EQ(pLayout, nullptr);
    EXPECT_EQ(alignment, -1);
    EXPECT_EQ(control.mode.read(), va::ircmManual);
    EXPECT_TRUE(recording.callsOf("DMR_ImageRequestSingle").empty());
}

TEST_F(FunctionInterfaceTest, SavedSettingIsStoredUnderItsName)
{
    const va::FunctionInterface fi(m_pDev);
    EXPECT_EQ(fi.saveSetting("SavedByTest", va::sfRAM, va::sUser), 0) << quandortest::lastErrorText();
    EXPECT_TRUE(isInRAMStore("SavedByTest"));
    EXPECT_EQ(DMR_DeleteSetting("SavedByTest", va::sfRAM, va::sUser), 0);
}

TEST_F(VexlorTest, ImageBufferDescOfItsOwnHasPixelsAndMoveAssignmentReleasesTheOldOne)
{
    init();
    va::ImageBufferDesc desc(ibpfMono8, 64, 48);
    const ImageBuffer* pImage = desc.getBuffer();
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->iWidth, 64);
    EXPECT_EQ(pImage->iHeight, 48);
    EXPECT_EQ(pImage->pixelFormat, ibpfMono8);
    const void* const pData = pImage->vpData;
    EXPECT_NE(pData, nullptr);
    EXPECT_GE(pImage->iSize, 64 * 48);
    // The leak check of the sanitizer build sees a buffer released the wrong way or not at all.
    va::ImageBufferDesc other(ibpfRGB888Packed, 8, 8);
    const ImageBuffer* pOther = other.getBuffer();
    desc = std::move(other);
    EXPECT_EQ(desc.getBuffer(), pOther);
    EXPECT_EQ(other.getBuffer(), nullptr);
    const va::ImageBufferDesc copy = desc;
    EXPECT_EQ(copy.getBuffer(), pOther);
}

TEST_F(VexlorTest, ImageBufferDescOfAnInvalidSizeRaisesFromItsConstructor)
{
    init();
    const auto e = raised<va::EDeviceManager>([] { va::ImageBufferDesc(ibpfMono8, 0, 48); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getErrorCode(), DMR_INVALID_PARAMETER);
    EXPECT_GT(originLine(e->getErrorOrigin(), "ImageBufferDesc"), 0) << e->getErrorOrigin();
}

} // namespace
} // namespace vexlortest
