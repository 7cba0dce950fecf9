// Value tests before a write and the conditional writes, on properties the tests add and on the simulated camera.
#include "vexlorTestEnvironment.h"

#include "Vexlor_CPP/Vexlor_riruvur_helper.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vexlortest {
namespace {

struct SupportsCase
{
    const char* name;
    std::vector<int> dictionary;
    std::optional<int> minimum;
    std::optional<int> maximum;
    int value;
    bool isSupported;
};

class SupportsValue : public VexlorTest, public ::testing::WithParamInterface<SupportsCase>
{
};

TEST_P(SupportsValue, AcceptsTheDictionarysValuesElseWhatLiesWithinTheLimits)
{
    const SupportsCase& row = GetParam();
    const HOBJ hProp = addProperty(fixtureList(testDevice()), "Tested", tc::kTypeInt32);
    for (const int value : row.dictionary)
        tc::addTranslation(hProp, ("entry" + std::to_string(value)).c_str(), value);
    if (row.minimum)
        tc::writeInt32(hProp, *row.minimum, tc::kLimitMinimum);
    if (row.maximum)
        tc::writeInt32(hProp, *row.maximum, tc::kLimitMaximum);
    EXPECT_EQ(supportsValue(va::PropertyI(static_cast<int>(hProp)), row.value), row.isSupported);
}

INSTANTIATE_TEST_SUITE_P(Properties, SupportsValue,
                         ::testing::Values(SupportsCase{"DictionaryValue", {1, 3}, {}, {}, 3, true},
                                           SupportsCase{"ValueMissingFromTheDictionary", {1, 3}, {}, {}, 2, false},
                                           SupportsCase{"DictionaryBeforeLimits", {1, 3}, 0, 2, 3, true},
                                           SupportsCase{"AtTheMinimum", {}, 5, {}, 5, true},
                                           SupportsCase{"BelowTheMinimum", {}, 5, {}, 4, false},
                                           SupportsCase{"AtTheMaximum", {}, {}, 5, 5, true},
                                           SupportsCase{"AboveTheMaximum", {}, {}, 5, 6, false},
                                           SupportsCase{"NeitherDictionaryNorLimits", {}, {}, {}, -123456, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VexlorTest, SupportsEnumStringValueNeedsADictionary)
{
    const HOBJ hFixture = fixtureList(testDevice());
    const HOBJ hPlain = addProperty(hFixture, "Plain", tc::kTypeInt32);
    tc::writeInt32(hPlain, 7);
    const va::PropertyI plain(static_cast<int>(hPlain));
    ASSERT_EQ(plain.readS(), "7");
    EXPECT_FALSE(supportsEnumStringValue(plain, "7"));
    const HOBJ hNamed = addProperty(hFixture, "Named", tc::kTypeInt64);
    tc::addTranslation(hNamed, "On", 1);
    const va::PropertyI64 named(static_cast<int>(hNamed));
    EXPECT_TRUE(supportsEnumStringValue(named, "On"));
    EXPECT_FALSE(supportsEnumStringValue(named, "on"));
    EXPECT_FALSE(supportsEnumStringValue(named, "On "));
}

class ConditionalSetProperty : public VexlorTest
{
protected:
    // What call printed on standard output.
    static std::string printed(const std::function<void()>& call)
    {
        ::testing::internal::CaptureStdout();
        call();
        return ::testing::internal::GetCapturedStdout();
    }
    va::EnumPropertyI<int> cameraFeature(const char* name)
    {
        va::EnumPropertyI<int> feature;
        va::DeviceComponentLocator(&camera(), va::dmltSetting, "Base").bindComponent(feature, name);
        return feature;
    }
};

TEST_F(ConditionalSetProperty, WritesAndReportsAWritableProperty)
{
    const va::EnumPropertyI<int> frameDelay = cameraFeature("FrameDelay_us");
    EXPECT_EQ(printed([&] { conditionalSetProperty(frameDelay, 20); }), "Property 'FrameDelay_us' set to '20'.\n");
    EXPECT_EQ(frameDelay.read(), 20);
    EXPECT_EQ(printed([&] { conditionalSetProperty(frameDelay, 30, true); }), "");
    EXPECT_EQ(frameDelay.read(), 30);
}

TEST_F(ConditionalSetProperty, LeavesAReadOnlyUnboundOrRefusingPropertyAlone)
{
    const va::EnumPropertyI<int> frameDelay = cameraFeature("FrameDelay_us");
    const int before = frameDelay.read();
    setFlag(static_cast<HOBJ>(frameDelay.hObj()), cfWriteAccess, false);
    EXPECT_EQ(printed([&] { conditionalSetProperty(frameDelay, before + 1); }), "");
    EXPECT_EQ(frameDelay.read(), before);
    EXPECT_EQ(printed([] { conditionalSetProperty(va::EnumPropertyI<int>(), 1); }), "");
    const HOBJ hLimited = addProperty(fixtureList(testDevice()), "Limited", tc::kTypeInt32);
    tc::writeInt32(hLimited, 10, tc::kLimitMinimum);
    tc::writeInt32(hLimited, 10);
    const va::PropertyI limited(static_cast<int>(hLimited));
    EXPECT_EQ(printed([&] { conditionalSetProperty(limited, 9); }), "");
    EXPECT_EQ(limited.read(), 10);
}

TEST_F(ConditionalSetProperty, ByStringWritesADictionaryEntryOnly)
{
    va::EnumPropertyI<TImageBufferPixelFormat> pixelFormat;
    va::DeviceComponentLocator(&camera(), va::dmltSetting, "Base").bindComponent(pixelFormat, "Camera/PixelFormat");
    EXPECT_EQ(printed([&] { conditionalSetEnumPropertyByString(pixelFormat, "Mono8"); }),
              "Property 'PixelFormat' set to 'Mono8'.\n");
    EXPECT_EQ(pixelFormat.read(), ibpfMono8);
    EXPECT_EQ(printed([&] { conditionalSetEnumPropertyByString(pixelFormat, "NoSuchFormat"); }), "");
    EXPECT_EQ(pixelFormat.read(), ibpfMono8);
}

TEST_F(VexlorTest, CameraFeaturesWrittenByTextAndValueReadBack)
{
    const va::DeviceComponentLocator base(&camera(), va::dmltSetting, "Base");
    va::EnumPropertyI<TImageBufferPixelFormat> pixelFormat;
    va::PropertyI width;
    base.bindComponent(pixelFormat, "Camera/PixelFormat");
    base.bindComponent(width, "Camera/Aoi/W");
    pixelFormat.writeS("Mono8");
    EXPECT_EQ(pixelFormat.read(), ibpfMono8);
    EXPECT_EQ(pixelFormat.readS(), "Mono8");
    width.write(320);
    EXPECT_EQ(width.read(), 320);
    EXPECT_EQ(width.readS(), "320");
}

} // namespace
} // namespace vexlortest
