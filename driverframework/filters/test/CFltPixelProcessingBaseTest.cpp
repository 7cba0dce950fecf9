/*
 * Checks that CFltPixelProcessingBase::GetSingleChannelFormat picks the right one-channel format,
 * using a table in which a row pairs an input format with its expected answer and gives the test
 * its name.
 */
#include "driverframework/CFltPixelProcessingBase.h"

#include <gtest/gtest.h>

#include <string>

namespace zv::test {
namespace {

struct SingleChannelCase
{
    const char* name;
    TImageBufferPixelFormat format;
    TImageBufferPixelFormat expected;
};

class CFltPixelProcessingBaseSingleChannel : public ::testing::TestWithParam<SingleChannelCase>
{
};

TEST_P(CFltPixelProcessingBaseSingleChannel, KeepsMonoAndMapsByChannelBitDepth)
{
    EXPECT_EQ(CFltPixelProcessingBase::GetSingleChannelFormat(GetParam().format), GetParam().expected);
}

// Mono and raw inputs must come back unchanged, even the packed Mono12Packed_V1, which is not
// turned into Mono12. Colour inputs map by the depth of one channel and not by the size of the
// pixel, so RGB121212Packed gives Mono12 and YUV422_10Packed gives Mono10.
INSTANTIATE_TEST_SUITE_P(
    Cases, CFltPixelProcessingBaseSingleChannel,
    ::testing::Values(SingleChannelCase{"Mono12Packed_V1", ibpfMono12Packed_V1, ibpfMono12Packed_V1},
                      SingleChannelCase{"Mono32", ibpfMono32, ibpfMono32}, SingleChannelCase{"Raw", ibpfRaw, ibpfRaw},
                      SingleChannelCase{"RGB888Packed", ibpfRGB888Packed, ibpfMono8},
                      SingleChannelCase{"YUV422Planar", ibpfYUV422Planar, ibpfMono8},
                      SingleChannelCase{"RGB121212Packed", ibpfRGB121212Packed, ibpfMono12},
                      SingleChannelCase{"RGB141414Packed", ibpfRGB141414Packed, ibpfMono14},
                      SingleChannelCase{"RGB161616Packed", ibpfRGB161616Packed, ibpfMono16},
                      SingleChannelCase{"BGR101010Packed_V2", ibpfBGR101010Packed_V2, ibpfMono10},
                      SingleChannelCase{"YUV422_10Packed", ibpfYUV422_10Packed, ibpfMono10}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zv::test
