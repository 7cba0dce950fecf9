// pngCheck <file.png> <width> <height> <bits per pixel> [<x> <y> <red> <green> <blue>]: 0 when FreeImage reads the
// file as such an image and, when given, the pixel at column x of line y (from the top) has that colour.
#include <FreeImage.h>

#include <cstdio>
#include <cstdlib>

namespace {

unsigned long argument(char** argv, int index)
{
    return std::strtoul(argv[index], nullptr, 10);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5 && argc != 10) {
        std::fprintf(stderr, "usage: %s <file.png> <width> <height> <bits per pixel> [<x> <y> <red> <green> <blue>]\n",
                     argv[0]);
        return 2;
    }
    FIBITMAP* pBitmap = FreeImage_Load(FIF_PNG, argv[1], PNG_DEFAULT);
    if (pBitmap == nullptr) {
        std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
        return 1;
    }
    const unsigned width = FreeImage_GetWidth(pBitmap);
    const unsigned height = FreeImage_GetHeight(pBitmap);
    const unsigned bpp = FreeImage_GetBPP(pBitmap);
    bool isExpected = width == argument(argv, 2) && height == argument(argv, 3) && bpp == argument(argv, 4);
    if (!isExpected)
        std::fprintf(stderr, "%s: %u x %u at %u bits\n", argv[1], width, height, bpp);
    if (isExpected && argc == 10) {
        const unsigned long x = argument(argv, 5);
        const unsigned long y = argument(argv, 6);
        RGBQUAD colour{};
        // FreeImage keeps the bottom line first.
        const bool isRead = bpp == 24 && x < width && y < height &&
                            FreeImage_GetPixelColor(pBitmap, static_cast<unsigned>(x),
                                                    static_cast<unsigned>(height - 1 - y), &colour) != 0;
        isExpected = isRead && colour.rgbRed == argument(argv, 7) && colour.rgbGreen == argument(argv, 8) &&
                     colour.rgbBlue == argument(argv, 9);
        if (!isExpected)
            std::fprintf(stderr, "%s: pixel (%lu, %lu) is red %u, green %u, blue %u\n", argv[1], x, y, colour.rgbRed,
                         colour.rgbGreen, colour.rgbBlue);
    }
    FreeImage_Unload(pBitmap);
    return isExpected ? 0 : 1;
}
