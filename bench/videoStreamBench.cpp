// 100 frames of 1920x1080 YUV422Packed into an H.264 MP4 file at quality 50 (CRF 26) through
// DMR_SaveImageBufferToVideoStream, from DMR_OpenVideoStream to DMR_CloseVideoStream, beside the ffmpeg tool
// encoding the same frames from a raw file with the same settings (yuyv422 in, libx264, preset fast, CRF 26, GOP
// 10, one B-frame, yuv422p), started with its argument vector. Goal: at most 1.1 times the tool's wall time.
#include "quandor/quandor.h"

#include <benchmark/benchmark.h>

#include "ratioReporter.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Passed to posix_spawn so that the tool runs with this process's environment.
extern char** environ;

namespace {

// Has to be even, because two neighbouring pixels share one U and one V.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFrames = 100;
// Frames repeat after this many; the encoder sees motion throughout.
constexpr int kDistinctFrames = 10;
// Two bytes per pixel: 4,147,200 a frame, so the raw file of 100 frames takes 414,720,000 bytes.
constexpr size_t kFrameBytes = 2 * kWidth * kHeight;
// 1,000,000 / 40,000 = 25 frames per second, the rate given to the tool with -r; change both
// together.
constexpr int64_t kFramePeriod_us = 40000;

// The frames in YUV422Packed (Y0 U Y1 V), a raw file of all of them for the tool, and a folder for the output.
class CFrames
{
public:
    // A failed allocation leaves the constructor early, with fewer images and no raw file; isReady
    // then returns false. The object still counts as constructed, so the destructor releases the
    // images made so far. The process ID in the folder name keeps simultaneous runs apart.
    CFrames()
    {
        m_folder = std::filesystem::temp_directory_path() / ("zvVideoStreamBench." + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder);
        for (int frame = 0; frame < kDistinctFrames; ++frame) {
            ImageBuffer* pImage = nullptr;
            if (DMR_AllocImageBuffer(&pImage, ibpfYUV422Packed, kWidth, kHeight) != 0)
                return;
            auto* pData = static_cast<uint8_t*>(pImage->vpData);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; x += 2) {
                    // Four bytes hold two pixels, and lines follow each other without padding: x =
                    // 2, y = 1 starts at byte 3840 + 4 = 3844.
                    uint8_t* p = pData + static_cast<size_t>(y) * 2 * kWidth + 2 * x;
                    // Shifts the pattern by 7 pixels per frame, while the small (x * y) & 7 term
                    // stays in place.
                    const int moving = x + 7 * frame;
                    // Stays within 16 to 16 + 199 + 7 = 222, so the cast does not wrap; U and V
                    // stay within 96 to 159. For x = 10, y = 5, frame = 2, moving is 24 and Y0 is
                    // 16 + 77 + 2 = 95.
                    p[0] = static_cast<uint8_t>(16 + (moving * 3 + y) % 200 + ((x * y) & 7));
                    p[1] = static_cast<uint8_t>(128 + ((moving / 8 + y / 16) % 64) - 32);
                    p[2] = static_cast<uint8_t>(16 + ((moving + 1) * 3 + y) % 200 + (((x + 1) * y) & 7));
                    p[3] = static_cast<uint8_t>(128 + ((y / 8 + frame) % 64) - 32);
                }
            m_images.push_back(pImage);
        }
        std::ofstream raw(rawFile(), std::ios::binary);
        for (int frame = 0; frame < kFrames; ++frame)
            raw.write(static_cast<const char*>(image(frame).vpData), static_cast<std::streamsize>(kFrameBytes));
    }
    ~CFrames()
    {
        for (ImageBuffer* pImage : m_images)
            DMR_ReleaseImageBuffer(&pImage);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    // A copy would release the same images and remove the same folder a second time.
    CFrames(const CFrames&) = delete;
    CFrames& operator=(const CFrames&) = delete;

    bool isReady() const { return m_images.size() == kDistinctFrames; }
    // Any frame number from 0 up works once isReady holds: frame 13 is image 3. With no images the
    // modulo would still index an empty vector.
    const ImageBuffer& image(int frame) const { return *m_images[static_cast<size_t>(frame % kDistinctFrames)]; }
    std::string rawFile() const { return (m_folder / "frames.yuyv").string(); }
    std::string output(const char* name) const { return (m_folder / name).string(); }

private:
    std::filesystem::path m_folder;
    std::vector<ImageBuffer*> m_images;
};

// Built on first use and shared by both benchmarks, ahead of their timed loops, so generating the
// frames and writing the raw file is not measured.
CFrames& frames()
{
    static CFrames instance;
    return instance;
}

// Each iteration encodes a whole stream. Closing belongs to the timed part, so work left until
// then is counted, as it is for the tool, which is timed until it exits.
void BM_VideoStreamQuandor(benchmark::State& state)
{
    CFrames& input = frames();
    if (!input.isReady() || DMR_InitVideoStreamAPI(nullptr, 0) != 0) {
        state.SkipWithError("FFmpeg could not be loaded");
        return;
    }
    const std::string file = input.output("quandor");
    for (auto _ : state) {
        HDMR_VIDEO_STREAM hStream = nullptr;
        if (DMR_OpenVideoStream(file.c_str(), kWidth, kHeight, vcH264, 50, 0, &hStream) != 0) {
            state.SkipWithError("DMR_OpenVideoStream failed");
            return;
        }
        // Timestamps are in microseconds and start at 0 for each stream; the last one is 99 *
        // 40,000 = 3,960,000.
        for (int frame = 0; frame < kFrames; ++frame)
            DMR_SaveImageBufferToVideoStream(hStream, &input.image(frame), frame * kFramePeriod_us);
        DMR_CloseVideoStream(hStream);
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void BM_VideoStreamFFmpegTool(benchmark::State& state)
{
    CFrames& input = frames();
    if (!input.isReady()) {
        state.SkipWithError("no frames");
        return;
    }
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    const std::string output = input.output("tool.mp4");
    // Options before -i describe the raw input, which has no header to tell its size, format or
    // rate; those after it apply to the output. -y lets each iteration overwrite the file of the
    // one before.
    const std::vector<std::string> arguments = {
        ZV_FFMPEG_TOOL, "-v",      "error",   "-y",       "-f",      "rawvideo", "-pix_fmt",
        "yuyv422",      "-s",      size,      "-r",       "25",      "-i",       input.rawFile(),
        "-c:v",         "libx264", "-preset", "fast",     "-crf",    "26",       "-g",
        "10",           "-bf",     "1",       "-pix_fmt", "yuv422p", output};
    // Points into the strings of arguments, which must therefore outlive it and stay unchanged.
    // posix_spawn finds the end of the list by the null pointer.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t child = 0;
        int status = 0;
        // waitpid blocks until the tool has ended, so an iteration covers process start, reading
        // the raw file and encoding. Death by a signal counts as failure just like a nonzero exit
        // code.
        if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
            waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the ffmpeg tool failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

// Real time, because the CPU time of this process would leave out the tool's child process. The
// last name parts, "quandor" and "ffmpeg", are the keys main gives to the reporter.
BENCHMARK(BM_VideoStreamQuandor)->Name("H264/1920x1080/auto/quandor")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_VideoStreamFFmpegTool)->Name("H264/1920x1080/auto/ffmpeg")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter("Video stream of 100 frames: quandor time / ffmpeg tool time (goal: at most 1.1)", "codec",
                            "quandor", {{"ffmpeg", "ffmpeg tool"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
