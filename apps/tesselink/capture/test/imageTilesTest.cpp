#include "imageTiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// A one-channel image record over bytes of its own: width x height, lines pitch bytes apart.
struct TilePlane
{
    TilePlane(int width, int height, int pitch, char fill) : bytes(static_cast<size_t>(pitch) * height, fill)
    {
        channel.iLinePitch = pitch;
        channel.iPixelPitch = 1;
        record.iWidth = width;
        record.iHeight = height;
        record.iBytesPerPixel = 1;
        record.pixelFormat = ibpfMono8;
        record.iSize = static_cast<int32_t>(bytes.size());
        record.vpData = bytes.data();
        record.iChannelCount = 1;
        record.pChannels = &channel;
    }
    std::string line(int row, int length) const
    {
        return std::string(bytes.data() + static_cast<size_t>(row) * channel.iLinePitch, static_cast<size_t>(length));
    }

    std::vector<char> bytes;
    ChannelData channel{};
    ImageBuffer record{};
};

// The camera pads its lines (PaddingX); the display buffer has none: line by line, the padding left out.
TEST(CopyTile, PaddedImageGoesLineByLine)
{
    TilePlane tiles(8, 6, 8, '.');
    TilePlane image(8, 3, 12, 'a');
    for (int row = 0; row < 3; ++row)
        image.bytes[static_cast<size_t>(row) * 12] = static_cast<char>('0' + row);
    EXPECT_EQ(copyTile(tiles.record, 3, image.record), 6);
    EXPECT_EQ(tiles.line(2, 8), "........");
    EXPECT_EQ(tiles.line(3, 8), "0aaaaaaa");
    EXPECT_EQ(tiles.line(5, 8), "2aaaaaaa");
}

TEST(CopyTile, ImageThatDoesNotFitBelowTheRowStartsAtTheTop)
{
    TilePlane tiles(4, 6, 4, '.');
    TilePlane image(4, 3, 4, 'x');
    EXPECT_EQ(copyTile(tiles.record, 4, image.record), 3);
    EXPECT_EQ(tiles.line(0, 4), "xxxx");
    EXPECT_EQ(tiles.line(3, 4), "....");
}

// A layout whose block lies beyond its own bytes is not copied: nothing is read or written past a buffer.
TEST(CopyTile, ChannelOutsideItsBufferIsLeftOut)
{
    TilePlane tiles(4, 6, 4, '.');
    TilePlane image(4, 3, 4, 'x');
    image.channel.iChannelOffset = 8;
    copyTile(tiles.record, 0, image.record);
    EXPECT_EQ(std::string(tiles.bytes.begin(), tiles.bytes.end()), std::string(24, '.'));
}

TEST(CanTileInto, NeedsPixelsOfTheSameFormatWidthAndAtLeastTheHeight)
{
    TilePlane tiles(4, 6, 4, '.');
    TilePlane image(4, 6, 4, 'x');
    EXPECT_TRUE(canTileInto(&tiles.record, image.record));
    EXPECT_FALSE(canTileInto(nullptr, image.record));
    image.record.iHeight = 7;
    EXPECT_FALSE(canTileInto(&tiles.record, image.record));
    image.record.iHeight = 6;
    image.record.iWidth = 5;
    EXPECT_FALSE(canTileInto(&tiles.record, image.record));
    image.record.iWidth = 4;
    image.record.pixelFormat = ibpfMono16;
    EXPECT_FALSE(canTileInto(&tiles.record, image.record));
    tiles.record.vpData = nullptr;
    image.record.pixelFormat = ibpfMono8;
    EXPECT_FALSE(canTileInto(&tiles.record, image.record));
}

} // namespace
