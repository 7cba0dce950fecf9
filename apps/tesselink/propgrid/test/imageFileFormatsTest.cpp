// The mappings between the file dialogs' filter indices or the recording dialogs' choices and the object API's
// image file formats, pixel formats and codecs.
#include "imageFileFormats.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct FileFilterCase
{
    const char* name;
    int index;
    int format;
};

class ImageFileFormatFromFilter : public ::testing::TestWithParam<FileFilterCase>
{
};

TEST_P(ImageFileFormatFromFilter, FollowsTheFiltersOrder)
{
    EXPECT_EQ(GetImageFileFormatFromFileFilterIndex(GetParam().index), GetParam().format);
    if (GetParam().format != -1) {
        EXPECT_EQ(GetImageFileFormatIndexFromFileFormat(static_cast<TImageFileFormat>(GetParam().format)),
                  GetParam().index);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ImageFileFormatFromFilter,
                         ::testing::Values(FileFilterCase{"Bmp", 0, 1}, FileFilterCase{"Tiff", 1, 18},
                                           FileFilterCase{"Png", 2, 13}, FileFilterCase{"Jpeg", 3, 2},
                                           FileFilterCase{"RawFilter", 4, -1}, FileFilterCase{"NoFilter", -1, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageFileFormatIndex, IsMinusOneForFormatsWithoutFilter)
{
    for (const int format : {-1, 0, 3, 17, 19})
        EXPECT_EQ(GetImageFileFormatIndexFromFileFormat(static_cast<TImageFileFormat>(format)), -1) << format;
}

TEST(ImageFileFormatText, NamesEachFormatsExtension)
{
    EXPECT_EQ(GetStringRepresentationFromImageFileFormat(iffBMP), "bmp");
    EXPECT_EQ(GetStringRepresentationFromImageFileFormat(iffJPEG), "jpg");
    EXPECT_EQ(GetStringRepresentationFromImageFileFormat(iffPNG), "png");
    EXPECT_EQ(GetStringRepresentationFromImageFileFormat(iffTIFF), "tif");
    EXPECT_EQ(GetStringRepresentationFromImageFileFormat(static_cast<TImageFileFormat>(-1)), "raw");
    EXPECT_EQ(GetStringRepresentationFromImageFileFormat(static_cast<TImageFileFormat>(7)),
              "UNKNOWN image file format");
}

// The choice "YUV422Planar" gives the object API's planar format (12), not 13, which names RGB101010Packed there.
TEST(RecordingChoices, SecondChoiceIsPlanarOrH265AndEveryOtherThePackedH264)
{
    EXPECT_EQ(GetPixelFormatFromFileFilterIndex(1), Vexlor::acquire::idpfYUV422Planar);
    EXPECT_EQ(GetVideoCodecFromFileFilterIndex(1), 173);
    for (const int index : {-1, 0, 2, 5}) {
        EXPECT_EQ(GetPixelFormatFromFileFilterIndex(index), Vexlor::acquire::idpfYUV422Packed) << index;
        EXPECT_EQ(GetVideoCodecFromFileFilterIndex(index), 27) << index;
    }
}

} // namespace
