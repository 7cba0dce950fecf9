#pragma once

#include "quandor/quandor.h"
#include "toolProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Pictures for the video streams, and what FFmpeg's own tools read of the files written.
namespace quandortest {

constexpr int kVideoWidth = 320;
constexpr int kVideoHeight = 240;
constexpr int kVideoFrames = 25;
constexpr int64_t kFramePeriod_us = 40000;

struct ImageBufferDeleter
{
    void operator()(ImageBuffer* pBuffer) const { DMR_ReleaseImageBuffer(&pBuffer); }
};
using ImageBufferPtr = std::unique_ptr<ImageBuffer, ImageBufferDeleter>;

// The planar 4:2:2 samples of frame: smooth gradients that move a little with every frame.
struct YUV422Picture
{
    std::vector<uint8_t> y;
    std::vector<uint8_t> u;
    std::vector<uint8_t> v;
};

inline YUV422Picture makePicture(int width, int height, int frame)
{
    YUV422Picture picture;
    const int chromaWidth = (width + 1) / 2;
    for (int line = 0; line < height; ++line) {
        for (int x = 0; x < width; ++x)
            picture.y.push_back(static_cast<uint8_t>(16 + (x * 180) / width + (line * 30) / height + frame));
        for (int x = 0; x < chromaWidth; ++x) {
            picture.u.push_back(static_cast<uint8_t>(128 + (x * 2 * 60) / width - 30));
            picture.v.push_back(static_cast<uint8_t>(128 + (line * 60) / height - 30 + frame / 2));
        }
    }
    return picture;
}

// The picture as an image of DMR_AllocImageBuffer: ibpfYUV422Packed (Y0 U Y1 V) or ibpfYUV422Planar.
inline ImageBufferPtr makeImage(const YUV422Picture& picture, TImageBufferPixelFormat format, int width, int height)
{
    ImageBuffer* pBuffer = nullptr;
    EXPECT_EQ(DMR_AllocImageBuffer(&pBuffer, format, width, height), 0);
    if (pBuffer == nullptr)
        return nullptr;
    auto* pData = static_cast<uint8_t*>(pBuffer->vpData);
    const int chromaWidth = (width + 1) / 2;
    for (int line = 0; line < height; ++line) {
        for (int x = 0; x < width; ++x) {
            const size_t sample = static_cast<size_t>(line * width + x);
            const size_t chroma = static_cast<size_t>(line * chromaWidth + x / 2);
            if (format == ibpfYUV422Packed) {
                uint8_t* pPair = pData + line * pBuffer->pChannels[0].iLinePitch + 4 * (x / 2);
                pPair[2 * (x % 2)] = picture.y[sample];
                pPair[1] = picture.u[chroma];
                pPair[3] = picture.v[chroma];
            } else {
                const ChannelData* pChannels = pBuffer->pChannels;
                pData[pChannels[0].iChannelOffset + line * pChannels[0].iLinePitch + x] = picture.y[sample];
                pData[pChannels[1].iChannelOffset + line * pChannels[1].iLinePitch + x / 2] = picture.u[chroma];
                pData[pChannels[2].iChannelOffset + line * pChannels[2].iLinePitch + x / 2] = picture.v[chroma];
            }
        }
    }
    return ImageBufferPtr(pBuffer);
}

// The bytes of a file; empty when it cannot be read.
inline std::string fileContent(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool hasFFmpegTools()
{
    return hasTool("ffprobe") && hasTool("ffmpeg");
}

// ffprobe's key=value lines of the first video stream: codec_name, width, height, pix_fmt, nb_read_frames.
inline std::map<std::string, std::string> probeVideo(const std::string& file)
{
    const auto output =
        runTool({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                 "stream=codec_name,width,height,pix_fmt,nb_read_frames", "-of", "default=noprint_wrappers=1", file});
    std::map<std::string, std::string> values;
    std::istringstream lines(output.value_or(""));
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

// The presentation times of the decoded frames, in seconds, in decoding order.
inline std::vector<double> frameTimes(const std::string& file)
{
    const auto output = runTool({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "frame=pts_time",
                                 "-of", "csv=p=0", file});
    std::vector<double> times;
    std::istringstream lines(output.value_or(""));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            times.push_back(std::stod(line));
    return times;
}

// Every frame decoded by the ffmpeg tool into planar 4:2:2 samples, frame after frame.
inline std::string decodeToYUV422P(const std::string& file)
{
    return runTool({"ffmpeg", "-v", "error", "-i", file, "-f", "rawvideo", "-pix_fmt", "yuv422p", "-"}).value_or("");
}

// The luma PSNR in dB of a decoded frame against the picture (infinity when equal).
inline double lumaPSNR(const YUV422Picture& picture, const std::string& decoded, size_t frameOffset)
{
    double squares = 0;
    for (size_t i = 0; i < picture.y.size(); ++i) {
        const double difference = static_cast<double>(picture.y[i]) - static_cast<uint8_t>(decoded[frameOffset + i]);
        squares += difference * difference;
    }
    if (squares == 0)
        return INFINITY;
    return 10 * std::log10(255.0 * 255.0 * static_cast<double>(picture.y.size()) / squares);
}

} // namespace quandortest
