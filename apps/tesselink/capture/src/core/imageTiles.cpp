/*
 * Stacks images in a shared display buffer by copying channel blocks at a row offset. A caller
 * asks canTileInto first, because copyTile tests neither the pixel pointers nor the formats, and
 * then passes the row returned by one copyTile as the start of the next. No position is kept here
 * between calls.
 */
#include "imageTiles.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Copies rows from one plane to another; of planes with different pitches only what both lines hold.
void copyRows(uint8_t* pTarget, int64_t targetPitch, const uint8_t* pSource, int64_t sourcePitch, int64_t rows)
{
    // Equal pitches make the rows contiguous in both planes, so one copy does, line padding
    // included.
    if (targetPitch == sourcePitch) {
        std::memcpy(pTarget, pSource, static_cast<size_t>(sourcePitch * rows));
        return;
    }
    const auto bytesPerRow = static_cast<size_t>(std::min(targetPitch, sourcePitch));
    for (int64_t line = 0; line < rows; ++line)
        std::memcpy(pTarget + line * targetPitch, pSource + line * sourcePitch, bytesPerRow);
}

// Whether an earlier channel has the channel's offsets and pitches in both buffers.
bool isSameBlockAsAnEarlierChannel(const ImageBuffer& image, const ImageBuffer& tiles, int channel)
{
    const ChannelData& source = image.pChannels[channel];
    const ChannelData& target = tiles.pChannels[channel];
    for (int earlier = 0; earlier < channel; ++earlier) {
        const ChannelData& earlierSource = image.pChannels[earlier];
        const ChannelData& earlierTarget = tiles.pChannels[earlier];
        // Both buffers have to match: with a different place in the target, the earlier copy would
        // not have filled this channel's rows.
        if (earlierSource.iChannelOffset == source.iChannelOffset && earlierSource.iLinePitch == source.iLinePitch &&
            earlierTarget.iChannelOffset == target.iChannelOffset && earlierTarget.iLinePitch == target.iLinePitch)
            return true;
    }
    return false;
}

} // namespace

bool canTileInto(const ImageBuffer* pTiles, const ImageBuffer& image)
{
    // Pitches, offsets and sizes are not compared here; copyTile handles them per channel.
    return pTiles != nullptr && pTiles->vpData != nullptr && pTiles->pixelFormat == image.pixelFormat &&
           pTiles->iWidth == image.iWidth && pTiles->iHeight >= image.iHeight &&
           pTiles->iChannelCount == image.iChannelCount;
}

int copyTile(ImageBuffer& tiles, int row, const ImageBuffer& image)
{
    // In tiles 1000 rows high, images of 400 rows land at 0 and 400; the third would need 800 +
    // 400 = 1200 rows and starts again at 0. The sum is taken in 64 bits so that a large row
    // cannot overflow it.
    if (row < 0 || static_cast<int64_t>(row) + image.iHeight > tiles.iHeight)
        row = 0;
    const int64_t rows = image.iHeight;
    const int channels = std::min(image.iChannelCount, tiles.iChannelCount);
    for (int channel = 0; channel < channels && image.pChannels != nullptr && tiles.pChannels != nullptr; ++channel) {
        const ChannelData& source = image.pChannels[channel];
        const ChannelData& target = tiles.pChannels[channel];
        const int64_t sourceStart = source.iChannelOffset;
        const int64_t targetStart = target.iChannelOffset + static_cast<int64_t>(target.iLinePitch) * row;
        // Whole pitches are counted, the last row's padding included, since copyRows may copy it.
        if (source.iLinePitch <= 0 || target.iLinePitch <= 0 || sourceStart < 0 || targetStart < 0 ||
            sourceStart + source.iLinePitch * rows > image.iSize ||
            targetStart + target.iLinePitch * rows > tiles.iSize)
            continue;
        // The channels of a packed format share one block: it is copied once.
        if (isSameBlockAsAnEarlierChannel(image, tiles, channel))
            continue;
        copyRows(static_cast<uint8_t*>(tiles.vpData) + targetStart, target.iLinePitch,
                 static_cast<const uint8_t*>(image.vpData) + sourceStart, source.iLinePitch, rows);
    }
    // Advances even when channels were left out. The result may equal the height of tiles; the
    // next call then wraps.
    return row + image.iHeight;
}
