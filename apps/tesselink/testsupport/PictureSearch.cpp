/*
 * Finds a picture in a screenshot by trying every position in turn. The fully opaque pixels are
 * collected once, and each position is dropped at the first of them that differs too much.
 */
#include "PictureSearch.h"

#include <cstdlib>
#include <vector>

namespace {

struct OpaquePixel
{
    int x;
    int y;
    unsigned char rgb[3];
};

} // namespace

std::optional<wxPoint> findOpaquePicture(const wxImage& screenshot, const wxRect& area, const wxImage& picture,
                                         int tolerance)
{
    std::vector<OpaquePixel> opaque;
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x)
            if (!picture.HasAlpha() || picture.GetAlpha(x, y) == 255)
                opaque.push_back({x, y, {picture.GetRed(x, y), picture.GetGreen(x, y), picture.GetBlue(x, y)}});
    // With nothing to compare, the first position tried would count as a match.
    if (opaque.empty())
        return std::nullopt;
    // Clipping to the screenshot keeps the reads below inside its data.
    const wxRect inside = area.Intersect(wxRect(screenshot.GetSize()));
    const unsigned char* const pData = screenshot.GetData();
    const int width = screenshot.GetWidth();
    // GetBottom() is the last row inside, hence the + 1: rows 10 to 29 and a picture 16 high allow
    // tops 10 to 14.
    for (int top = inside.GetTop(); top + picture.GetHeight() <= inside.GetBottom() + 1; ++top)
        for (int left = inside.GetLeft(); left + picture.GetWidth() <= inside.GetRight() + 1; ++left) {
            bool isMatch = true;
            for (const OpaquePixel& pixel : opaque) {
                const unsigned char* const pPixel = pData + ((top + pixel.y) * width + left + pixel.x) * 3;
                if (std::abs(pPixel[0] - pixel.rgb[0]) > tolerance || std::abs(pPixel[1] - pixel.rgb[1]) > tolerance ||
                    std::abs(pPixel[2] - pixel.rgb[2]) > tolerance) {
                    isMatch = false;
                    break;
                }
            }
            if (isMatch)
                return wxPoint(left, top);
        }
    return std::nullopt;
}
