// The raw format class of a device's pixel format (by name, by code, from PixelColorFilter) and the Bayer parity
// attribute of request layouts.
#include "streamFuncFixture.h"

#include "capturingLogger.h"
#include "gentlcommon/pixelFormatHelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace zv::test {
namespace {

// Both the node description and the scripted register contents in withColorFilter use this
// address, so the enumeration reads back the value the test put there.
constexpr uint64_t kColorFilterAddress = 0x70;

// Pairs a pixel format name with its expected class, kept as a bare number. The tables here use 2
// for Bayer-like mosaics, 1 for single-component data, 4 for RGB-like formats, 5 for YUV, and 0
// when nothing matches.
struct RawFormatCase
{
    const char* name;
    uint32_t rawFormat;
};

class RawFormatByName : public ::testing::TestWithParam<RawFormatCase>
{
};

TEST_P(RawFormatByName, NameAndItsCodeGiveTheClass)
{
    CCapturingLogger log;
    std::string name = GetParam().name;
    EXPECT_EQ(CGenTLFunc::GetRawFormatFromGenICamPixelFormat(name, log), GetParam().rawFormat);
    // A correct class is not enough: a lookup that logs a complaint on the way to the answer fails
    // as well.
    EXPECT_TRUE(log.messages().empty());
}

// The format name doubles as the test name suffix, so an added entry needs a unique name made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, RawFormatByName,
                         ::testing::Values(RawFormatCase{"BayerRG8", 2}, RawFormatCase{"SCF1WBWG8", 2},
                                           RawFormatCase{"Mono12p", 1}, RawFormatCase{"Coord3D_C16", 1},
                                           RawFormatCase{"Confidence8", 1}, RawFormatCase{"RGB8", 4},
                                           RawFormatCase{"BGRa8", 4}, RawFormatCase{"BiColorRGBG8", 4},
                                           RawFormatCase{"YUV422_8_UYVY", 5}, RawFormatCase{"YCbCr601_422_8", 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RawFormatByCode, CodesOfBothKnownNamespacesAreClassified)
{
    CCapturingLogger log;
    // The codes come from the same PixelFormatFromString(4, ...) lookup in both rounds, so the
    // loop shows that one code value gets the same class under namespace 1 and 4. The explicit
    // int64_t braces give the initializer list the parameter's type.
    for (int64_t ns : {int64_t{1}, int64_t{4}}) {
        EXPECT_EQ(CGenTLFunc::RawFormatFromPixelFormatCode(ns, PixelFormatFromString(4, "BayerRG8"), log), 2u);
        EXPECT_EQ(CGenTLFunc::RawFormatFromPixelFormatCode(ns, PixelFormatFromString(4, "Mono12p"), log), 1u);
        EXPECT_EQ(CGenTLFunc::RawFormatFromPixelFormatCode(ns, PixelFormatFromString(4, "RGB8"), log), 4u);
        EXPECT_EQ(CGenTLFunc::RawFormatFromPixelFormatCode(ns, PixelFormatFromString(4, "YUV422_8_UYVY"), log), 5u);
    }
    EXPECT_TRUE(log.messages().empty());
}

TEST(RawFormatByCode, OtherNamespaceAndUnknownCodeGiveZeroWithTheCodeLine)
{
    CCapturingLogger log;
    // The two calls fail for different reasons. Mono8 is a known code refused because of namespace
    // 2, while 0x7FFF1234 comes with the accepted namespace 4 but matches no format.
    EXPECT_EQ(CGenTLFunc::RawFormatFromPixelFormatCode(2, PixelFormatFromString(4, "Mono8"), log), 0u);
    EXPECT_EQ(CGenTLFunc::RawFormatFromPixelFormatCode(4, 0x7FFF1234, log), 0u);
    // One line per call, in call order. The code is printed in hex without leading zeros, so
    // 0x01080001 appears as 0x1080001.
    EXPECT_EQ(log.messagesOfLevel('E'),
              (std::vector<std::string>{"GetRawFormatFromGenICamPixelFormat: Unhandled pixel format detected: 0x1080001.\n",
                                        "GetRawFormatFromGenICamPixelFormat: Unhandled pixel format detected: "
                                        "0x7fff1234.\n"}));
}

// A device whose PixelFormat offers the entries below, or only a PixelColorFilter.
class RawFormatDevice : public GenTLFuncTest
{
protected:
    // Scripts a device whose PixelFormat register holds the given value. The entries are written
    // in decimal, so an argument must equal one of them to have a name: 0x01080001 is 17301505
    // (Mono8), 0x0108000A is 17301514 (BayerGB8) and 0x01080116 is 17301782 (Data8).
    TestGenTLFunc& withPixelFormat(uint32_t value)
    {
        const std::string pixelFormat =
            intRegXml("PixelFormatReg", kPixelFormatAddress) +
            "<Enumeration Name=\"PixelFormat\"><EnumEntry Name=\"Mono8\"><Value>17301505</Value></EnumEntry>"
            "<EnumEntry Name=\"Data8\"><Value>17301782</Value></EnumEntry>"
            "<EnumEntry Name=\"BayerGB8\"><Value>17301514</Value></EnumEntry>"
            "<EnumEntry Name=\"Weird8\"><Value>2147422772</Value></EnumEntry>"
            "<pValue>PixelFormatReg</pValue></Enumeration>";
        script(describe({"PixelFormat"}, pixelFormat));
        client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, kPixelFormatAddress, littleEndian(value));
        return build();
    }

    // Scripts a device without PixelFormat. A null filter leaves out the PixelColorFilter node
    // too, which differs from "None", where the node exists and reads 0.
    TestGenTLFunc& withColorFilter(const char* filter)
    {
        std::string extra;
        if (filter != nullptr)
            extra = intRegXml("ColorFilterReg", kColorFilterAddress) +
                    "<Enumeration Name=\"PixelColorFilter\"><EnumEntry Name=\"None\"><Value>0</Value></EnumEntry>"
                    "<EnumEntry Name=\"BayerGB\"><Value>4</Value></EnumEntry><pValue>ColorFilterReg</pValue>"
                    "</Enumeration>";
        script(describe({"PixelFormat"}, extra));
        // The null check comes before the std::string is built, because constructing one from a
        // null pointer is undefined. With a null filter the register still gets 0, but no node in
        // the description points to it.
        client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, kColorFilterAddress,
                              littleEndian(std::string(filter != nullptr ? filter : "") == "BayerGB" ? 4 : 0));
        return build();
    }
};

TEST_F(RawFormatDevice, NameFirstThenTheCode)
{
    // 0x0108000A selects the BayerGB8 entry, so the name and the code both lead to class 2.
    // Clearing the log afterwards drops whatever building the device wrote, and the final check
    // covers just the two lookups.
    TestGenTLFunc& func = withPixelFormat(0x0108000A);
    m_log.clear();
    EXPECT_EQ(func.GetRawFormatFromGenICamPixelFormat(true), 2u) << ::testing::PrintToString(messages('E'));
    EXPECT_EQ(func.GetRawFormatFromGenICamPixelFormat(false), 2u) << ::testing::PrintToString(messages('E'));
    EXPECT_TRUE(messages('E').empty());
}

TEST_F(RawFormatDevice, UnhandledNameIsLoggedAndTheCodeDecides)
{
    // 0x01080116 has an entry name, Data8, but neither the name nor the code belongs to a class.
    // The two expected lines show the order of the attempts: first the name, logged in lower case,
    // then the code, whose failure makes the result 0.
    TestGenTLFunc& func = withPixelFormat(0x01080116);
    m_log.clear();
    EXPECT_EQ(func.GetRawFormatFromGenICamPixelFormat(true), 0u);
    EXPECT_EQ(messages('E'),
              (std::vector<std::string>{
                  "GetRawFormatFromGenICamPixelFormat: Unhandled pixel format detected: 'data8'.\n",
                  "GetRawFormatFromGenICamPixelFormat: Unhandled pixel format detected: 0x1080116.\n"}));
}

TEST_F(RawFormatDevice, PixelFormatChangeRefreshesTheCachedClass)
{
    TestGenTLFunc& func = withPixelFormat(0x01080001);
    // Building the device leaves the cached class at 0 although Mono8 is already in the register.
    // The change callback is what fills it, here with 1, and it manages with a null argument.
    ASSERT_EQ(func.GetCachedRawFormat(), 0u);
    func.OnPixelFormatChanged(nullptr);
    EXPECT_EQ(func.GetCachedRawFormat(), 1u);
}

// A null filter stands for a device that has no PixelColorFilter node.
struct ColorFilterCase
{
    const char* name;
    const char* filter;
    uint32_t rawFormat;
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would add a second Test base.
class RawFormatColorFilter : public RawFormatDevice, public ::testing::WithParamInterface<ColorFilterCase>
{
};

TEST_P(RawFormatColorFilter, DecidesWithoutPixelFormat)
{
    TestGenTLFunc& func = withColorFilter(GetParam().filter);
    EXPECT_EQ(func.GetRawFormatFromGenICamPixelFormat(true), GetParam().rawFormat);
}

// A filter of "BayerGB" means a mosaic (2), and "None" means a sensor without one (1). Without
// either node there is nothing to decide from, so the class stays 0.
INSTANTIATE_TEST_SUITE_P(Table, RawFormatColorFilter,
                         ::testing::Values(ColorFilterCase{"BayerGB", "BayerGB", 2},
                                           ColorFilterCase{"None", "None", 1},
                                           ColorFilterCase{"Neither", nullptr, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StreamFuncTest, BayerAttributeFollowsTheFormatAndMonoRemovesIt)
{
    buildStreams("full", 1);
    ProcHeadGenTLConsumer& head = makeHead(64);
    CImageLayout2D& layout = head.GetCaptureLayout();
    func().SetBufferBayerAttribute(head, PixelFormatFromString(4, "BayerBG8"));
    // The start value of -1 and the ASSERT on GetAttribute keep a missing attribute from passing
    // as a valid parity.
    int32_t parity = -1;
    ASSERT_TRUE(layout.GetAttribute(ilaBayerMosaicParity, parity));
    EXPECT_EQ(parity, bmpBG);
    // A mono format has to delete the attribute left by the Bayer format. Otherwise a reused
    // layout would go on describing a mosaic that its new image does not have.
    func().SetBufferBayerAttribute(head, PixelFormatFromString(4, "Mono8"));
    EXPECT_FALSE(layout.GetAttribute(ilaBayerMosaicParity, parity));
}

TEST_F(StreamFuncTest, BayerAttributeWithoutLayoutIsLogged)
{
    buildStreams("full", 1);
    ProcHeadGenTLConsumer& head = makeHead(0);
    // The attribute is written through the head's current layout, so clearing that pointer is
    // enough to reach the error path.
    head.SetCurrentLayout(nullptr);
    func().SetBufferBayerAttribute(head, PixelFormatFromString(4, "BayerBG8"));
    EXPECT_EQ(messages('E').back(), "SetBufferBayerAttribute: ERROR! Invalid image layout pointer.\n");
}

} // namespace
} // namespace zv::test
