#include "driverframework/channelDocumentation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace zv::test {
namespace {

struct DocumentationCase
{
    const char* name;
    uint32_t index;
    bool withBayerWording;
    const char* text;
};

class ChannelDocumentation : public ::testing::TestWithParam<DocumentationCase>
{
};

TEST_P(ChannelDocumentation, NamesTheChannelsRoles)
{
    EXPECT_EQ(BuildChannelDocumentation(GetParam().index, GetParam().withBayerWording), GetParam().text);
}

#define ZV_PREFIX "Parameters in this list will be applied to the "

INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelDocumentation,
    ::testing::Values(
        DocumentationCase{"Zero", 0, false,
                          ZV_PREFIX "GREY channel for MONO images, the RED channel for RGB images or the Y channel "
                                    "for YUV images"},
        DocumentationCase{"ZeroBayer", 0, true,
                          ZV_PREFIX "GREY channel for MONO images, the RED channel for RGB or Bayer images or the Y "
                                    "channel for YUV images"},
        DocumentationCase{"One", 1, false, ZV_PREFIX "GREEN channel for RGB images or the U channel for YUV images"},
        DocumentationCase{"OneBayer", 1, true,
                          ZV_PREFIX "GREEN channel for RGB images, the GREEN channel of the RED-GREEN lines for Bayer "
                                    "images or the U channel for YUV images"},
        DocumentationCase{"Two", 2, false, ZV_PREFIX "BLUE channel for RGB images or the V channel for YUV images"},
        DocumentationCase{"TwoBayer", 2, true,
                          ZV_PREFIX "BLUE channel for RGB or Bayer images or the V channel for YUV images"},
        DocumentationCase{"ThreeIsEmpty", 3, false, ""},
        DocumentationCase{"ThreeBayer", 3, true, ZV_PREFIX "GREEN channel of the BLUE-GREEN lines for Bayer images"},
        DocumentationCase{"SevenIsThePrefix", 7, false, ZV_PREFIX},
        DocumentationCase{"SevenBayerIsThePrefix", 7, true, ZV_PREFIX}),
    [](const auto& info) { return std::string(info.param.name); });

#undef ZV_PREFIX

} // namespace
} // namespace zv::test
