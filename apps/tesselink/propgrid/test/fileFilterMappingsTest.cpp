// The file formats, pixel formats and codecs behind the entries of the file filter and choice lists.
#include "imageFileFormats.h"

#include <gtest/gtest.h>

namespace fileFilterMappingsTest {
namespace {

namespace va = Vexlor::acquire;

struct ImageFilterIndexCase
{
    int index;
    int format;
};
constexpr ImageFilterIndexCase kImageFilterIndexCases[] = {{0, iffBMP}, {1, iffTIFF}, {2, iffPNG}, {3, iffJPEG}};

TEST(ImageFileFormatFromFilterIndex, MapsTheFourFileFormatsBothWays)
{
    for (const ImageFilterIndexCase& c : kImageFilterIndexCases) {
        EXPECT_EQ(GetImageFileFormatFromFileFilterIndex(c.index), c.format) << c.index;
        EXPECT_EQ(GetImageFileFormatIndexFromFileFormat(static_cast<TImageFileFormat>(c.format)), c.index) << c.format;
    }
}

// The raw entry (index 4) and anything outside the list are raw; raw and unknown formats have no filter entry, so
// that a list showing them selects nothing instead of a wrong format.
TEST(ImageFileFormatFromFilterIndex, GivesRawOutsideTheFileFormats)
{
    for (const int index : {4, 5, -1, -2, 1000})
        EXPECT_EQ(GetImageFileFormatFromFileFilterIndex(index), -1) << index;
    for (const int format : {-1, 0, 3, 12, 14, 17, 19, 1000})
        EXPECT_EQ(GetImageFileFormatIndexFromFileFormat(static_cast<TImageFileFormat>(format)), -1) << format;
}

TEST(VideoStreamFormats, MapsListEntriesToPixelFormatsAndCodecs)
{
    EXPECT_EQ(GetPixelFormatFromFileFilterIndex(0), va::idpfYUV422Packed);
    EXPECT_EQ(GetPixelFormatFromFileFilterIndex(1), va::idpfYUV422Planar);
    // The formats the list names, which the video stream encoder accepts: 13 would be RGB101010Packed.
    EXPECT_EQ(static_cast<int>(GetPixelFormatFromFileFilterIndex(0)), ibpfYUV422Packed);
    EXPECT_EQ(static_cast<int>(GetPixelFormatFromFileFilterIndex(1)), ibpfYUV422Planar);
    EXPECT_EQ(GetVideoCodecFromFileFilterIndex(0), vcH264);
    EXPECT_EQ(GetVideoCodecFromFileFilterIndex(1), vcH265);
    for (const int index : {-1, 2, 99}) {
        EXPECT_EQ(GetPixelFormatFromFileFilterIndex(index), va::idpfYUV422Packed) << index;
        EXPECT_EQ(GetVideoCodecFromFileFilterIndex(index), vcH264) << index;
    }
}

} // namespace
} // namespace fileFilterMappingsTest
