#include "canvasGeometry.h"

double maxZoomFactorFor(int largerDimension, double currentZoom)
{
    // Compared unsigned: a negative dimension counts as a huge one.
    auto dimension = static_cast<unsigned int>(largerDimension);
    double factor = 1.0;
    if (dimension >= 2 && currentZoom < kMaxZoomFactorLimit) {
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
    return {clientWidth + horizontalBarHeight < scaledWidth ? scaledWidth : 0,
            clientHeight + verticalBarWidth < scaledHeight ? scaledHeight : 0};
}
