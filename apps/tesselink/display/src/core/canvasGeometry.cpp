/*
 * Computes how far an image canvas may zoom, how large its scrolled area is and where a paint puts
 * the image. placementOf picks the scale first and derives the scaled size, margins, background
 * bars, origin and visible part from it. imagePixelAt reverses that mapping, so its scale and
 * origin must come from the same placement. Results computed with the scale become int through
 * saturatedInt, so extreme zooms saturate instead of overflowing.
 */
#include "canvasGeometry.h"

#include <algorithm>

double maxZoomFactorFor(int largerDimension, double currentZoom)
{
    // Compared unsigned: a negative dimension counts as a huge one.
    auto dimension = static_cast<unsigned int>(largerDimension);
    double factor = 1.0;
    if (dimension >= 2 && currentZoom < kMaxZoomFactorLimit) {
        // Doubles the factor once for each halving that leaves at least 2: dimension 10 goes 10,
        // 5, 2 and gives 8. Dimensions 0 and 1 skip the loop and give 1.
        do {
            factor *= 2.0;
            if (dimension < 4)
                break;
            dimension /= 2;
        } while (factor < kMaxZoomFactorLimit);
    }
    return factor;
}

double steppedZoomFactor(double zoom, double maxZoom, int mode, double factor)
{
    // The limits are tested before the step, so one step can pass them: zoom 7 with maximum 8 and
    // factor 1.25 gives 8.75, and the next zimMultiply leaves that unchanged.
    switch (mode) {
    case zimMultiply:
        return zoom >= maxZoom ? zoom : zoom * factor;
    case zimDivide:
        return zoom <= kMinZoomFactor ? zoom : zoom / factor;
    case zimReset:
        return 1.0;
    default:
        return zoom;
    }
}

VirtualSize scrolledVirtualSize(int imageWidth, int imageHeight, double zoom, int clientWidth, int clientHeight,
                                int horizontalBarHeight, int verticalBarWidth)
{
    const int scaledWidth = saturatedInt(zoom * imageWidth);
    const int scaledHeight = saturatedInt(zoom * imageHeight);
    // The comparison is strict: with a client width of 800 and a bar of 17, a scaled width of 817
    // still gives 0 and 818 gives 818.
    return {clientWidth + horizontalBarHeight < scaledWidth ? scaledWidth : 0,
            clientHeight + verticalBarWidth < scaledHeight ? scaledHeight : 0};
}

CanvasPlacement placementOf(int clientWidth, int clientHeight, int imageWidth, int imageHeight, bool isFitToWindow,
                            double zoom, int scrollX, int scrollY)
{
    CanvasPlacement placement{};
    // The smaller ratio lets the whole image fit: a 400 x 200 image in an 800 x 600 client area
    // gets min(2, 3) = 2. Both image dimensions are divisors here and must not be 0.
    const double scale = isFitToWindow ? std::min(static_cast<double>(clientWidth) / imageWidth,
                                                  static_cast<double>(clientHeight) / imageHeight)
                                       : zoom;
    placement.scale = scale;
    placement.scaledWidth = saturatedInt(scale * imageWidth);
    placement.scaledHeight = saturatedInt(scale * imageHeight);
    const long long spareWidth = static_cast<long long>(clientWidth) - placement.scaledWidth;
    if (spareWidth > 0) {
        const int spare = static_cast<int>(spareWidth);
        placement.offsetX = spare / 2;
        // The bars span what the client area shows of a vertically scrolled image.
        placement.backgroundRects.push_back({0, scrollY, placement.offsetX, clientHeight});
        // Takes the rest of the spare width rather than a second half, so an odd pixel is covered
        // too: spare 5 gives bars of 2 and 3.
        placement.backgroundRects.push_back(
            {placement.offsetX + placement.scaledWidth, scrollY, spare - placement.offsetX, clientHeight});
        placement.bitmapX = saturatedInt(spare / (2 * scale));
    }
    const long long spareHeight = static_cast<long long>(clientHeight) - placement.scaledHeight;
    if (spareHeight > 0) {
        const int spare = static_cast<int>(spareHeight);
        placement.offsetY = spare / 2;
        // These bars span only the image's width, because the side bars already cover the full
        // client height.
        placement.backgroundRects.push_back({placement.offsetX, 0, placement.scaledWidth, placement.offsetY});
        placement.backgroundRects.push_back({placement.offsetX, placement.offsetY + placement.scaledHeight,
                                             placement.scaledWidth, spare - placement.offsetY});
        // Divided by the scale because the DC multiplies it again: spare 200 at scale 2 gives 50,
        // which is drawn at window row 100.
        placement.bitmapY = saturatedInt(spare / (2 * scale));
    }
    // A margin moves the origin right, scrolling moves it left: scrolled to 100 at scale 2, the
    // origin is -50, and imagePixelAt maps window x 10 to 5 + 50 = 55.
    placement.originX = saturatedInt((placement.offsetX > 0 ? placement.offsetX : -scrollX) / scale);
    placement.originY = saturatedInt((placement.offsetY > 0 ? placement.offsetY : -scrollY) / scale);
    const bool isCutX = clientWidth < placement.scaledWidth;
    const bool isCutY = clientHeight < placement.scaledHeight;
    // A direction that is not cut reports the full image extent. A cut one converts window pixels:
    // client width 400, scroll 100 and scale 2 show 200 columns from column 50.
    placement.visibleImage = {isCutX ? saturatedInt(scrollX / scale) : 0, isCutY ? saturatedInt(scrollY / scale) : 0,
                              isCutX ? saturatedInt(clientWidth / scale) : imageWidth,
                              isCutY ? saturatedInt(clientHeight / scale) : imageHeight};
    return placement;
}

CanvasPoint imagePixelAt(int x, int y, double scale, int originX, int originY)
{
    // The difference is formed in double, since two ints near their limits could overflow.
    return {saturatedInt(static_cast<double>(saturatedInt(x / scale)) - originX),
            saturatedInt(static_cast<double>(saturatedInt(y / scale)) - originY)};
}

CanvasRect aoiOutline(const CanvasRect& aoi, double scale, int x0, int y0, int imageWidth, int imageHeight)
{
    const long long width =
        static_cast<long long>(aoi.x) + aoi.width > imageWidth ? static_cast<long long>(imageWidth) - aoi.x : aoi.width;
    const long long height = static_cast<long long>(aoi.y) + aoi.height > imageHeight
                                 ? static_cast<long long>(imageHeight) - aoi.y
                                 : aoi.height;
    // The position includes the offset, the size does not: x 90, width 30, image width 100, scale
    // 2 and x0 5 give x 185 and width 20.
    return {saturatedInt(aoi.x * scale + x0), saturatedInt(aoi.y * scale + y0),
            saturatedInt(static_cast<double>(width) * scale), saturatedInt(static_cast<double>(height) * scale)};
}

CanvasPoint labelLinePosition(const CanvasRect& rect, int textWidth, int textHeight, int lineIndex, int lineCount)
{
    const long long x = rect.x + (static_cast<long long>(rect.width) - textWidth) / 2;
    const long long y = rect.y +
                        (static_cast<long long>(rect.height) - static_cast<long long>(textHeight) * lineCount) / 2 +
                        static_cast<long long>(textHeight) * lineIndex;
    return {saturatedInt(static_cast<double>(x)), saturatedInt(static_cast<double>(y))};
}
