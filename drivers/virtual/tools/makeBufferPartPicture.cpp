// makeBufferPartPicture <output.jpg>: draws the 1024 x 1024 picture of the simulated camera's JPEG buffer part
// (a hue circle over a grey ramp with a grid) and writes it as a baseline JPEG of quality 90. Run by hand; its output
// is checked in as data/bufferPartPicture.jpg.
#include <cmath>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace {

// Renders a test picture in memory and compresses it to a JPEG file. drawPicture fills an
// interleaved RGB buffer, taking the circle's colours from hueToRgb; main then hands that buffer
// to libjpeg row by row. The output file is opened only after drawing.
constexpr int kSize = 1024;
constexpr int kGridStep = 128;
constexpr int kQuality = 90;
constexpr double kPi = 3.14159265358979323846;

// Hue in turns (0 .. 1) at full saturation and value, each channel 0 .. 255.
void hueToRgb(double hue, unsigned char* pRgb)
{
    for (int channel = 0; channel < 3; ++channel) {
        // Channels sit a third of a turn apart: hue 0.5 gives red 0, green 191 and blue 191.
        const double phase = hue + static_cast<double>(channel) / 3.0;
        const double value = 0.5 + 0.5 * std::cos(2.0 * kPi * phase);
        pRgb[channel] = static_cast<unsigned char>(value * 255.0);
    }
}

void drawPicture(std::vector<unsigned char>& pixels)
{
    // 511.5 lies between pixels, so dx and dy are never 0 and atan2 always has a defined
    // direction.
    const double centre = (kSize - 1) / 2.0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            unsigned char* pPixel = &pixels[(static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 3];
            const double dx = x - centre;
            const double dy = y - centre;
            const double radius = std::sqrt(dx * dx + dy * dy);
            // Tested first so that the grid also crosses the circle; lines fall on 0, 128 up to
            // 896, none on 1023.
            if (x % kGridStep == 0 || y % kGridStep == 0) {
                pPixel[0] = pPixel[1] = pPixel[2] = 255;
            } else if (radius < kSize * 0.4) {
                hueToRgb(std::atan2(dy, dx) / (2.0 * kPi) + 0.5, pPixel);
                // Brightness falls from nearly 1 at the centre to 0.5 at the rim, radius 409.6.
                const double shade = 1.0 - radius / (kSize * 0.4) * 0.5;
                for (int channel = 0; channel < 3; ++channel)
                    pPixel[channel] = static_cast<unsigned char>(pPixel[channel] * shade);
            } else {
                // The largest sum, 2046, gives exactly 255, and the product 521730 fits an int.
                pPixel[0] = pPixel[1] = pPixel[2] = static_cast<unsigned char>((x + y) * 255 / (2 * (kSize - 1)));
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.jpg>\n", argv[0]);
        return 2;
    }
    std::vector<unsigned char> pixels(static_cast<size_t>(kSize) * kSize * 3);
    drawPicture(pixels);
    FILE* pFile = std::fopen(argv[1], "wb");
    if (pFile == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    jpeg_compress_struct compressor{};
    jpeg_error_mgr errors{};
    // Must precede jpeg_create_compress, which may already report errors; the standard handler
    // ends the process on a fatal one.
    compressor.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compressor);
    jpeg_stdio_dest(&compressor, pFile);
    compressor.image_width = kSize;
    compressor.image_height = kSize;
    compressor.input_components = 3;
    compressor.in_color_space = JCS_RGB;
    // Needs in_color_space set, and resets the quality, so jpeg_set_quality follows.
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, kQuality, TRUE);
    jpeg_start_compress(&compressor, TRUE);
    while (compressor.next_scanline < compressor.image_height) {
        JSAMPROW row = &pixels[static_cast<size_t>(compressor.next_scanline) * kSize * 3];
        // Advances next_scanline, which ends the loop.
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
    return std::fclose(pFile) == 0 ? 0 : 1;
}
