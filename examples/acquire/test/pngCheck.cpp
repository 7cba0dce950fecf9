// pngCheck <file.png> <width> <height> <bits per pixel>: 0 when FreeImage reads the file as such an image.
#include <FreeImage.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <file.png> <width> <height> <bits per pixel>\n", argv[0]);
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
    FreeImage_Unload(pBitmap);
    const bool isExpected = width == std::strtoul(argv[2], nullptr, 10) &&
                            height == std::strtoul(argv[3], nullptr, 10) && bpp == std::strtoul(argv[4], nullptr, 10);
    if (!isExpected)
        std::fprintf(stderr, "%s: %u x %u at %u bits\n", argv[1], width, height, bpp);
    return isExpected ? 0 : 1;
}
