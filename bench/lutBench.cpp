// The LUT filter, timed through DoExecute on an image it maps in place, beside cv::LUT on 8-bit images and
// cv::Mat::copyTo for 16-bit ones (OpenCV's LUT has no 16-bit tables), on full-HD and 12-megapixel images, on one
// thread and on all cores. Ends with ours over the peer per case, size and thread count; the goal is at most 1.0
// against cv::LUT and at most 2.0 against the copy.
#include "driverframework/CFltLUT.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/CProcHead.h"
#include "driverframework/lutTables.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

#include "benchOpenMP.h"
#include "benchRows.h"
#include "benchThreads.h"
#include "filterBenchSupport.h"
#include "ratioReporter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using CBenchSetup = zvbench::CReusingBenchSetup;

CBenchSetup& setup()
{
    static CBenchSetup instance("LUTBenchDevices", "LUT1", 1);
    return instance;
}

using CBenchLUT = zvbench::CExposedFilter<zv::CFltLUT>;

struct CaseEntry
{
    const char* name;
    zv::TImageBufferPixelFormat format;
    int32_t mode;
    // 8-bit cases compare with cv::LUT, the others with a copy of the image.
    bool isLUTPeer;
};

// A static table, so the addresses of its entries, which main hands to the registered rows, stay
// valid until those have run.
const std::vector<CaseEntry>& cases()
{
    static const std::vector<CaseEntry> table = {
        {"Mono8Gamma", zv::ibpfMono8, zv::CFltLUT::lmGamma, true},
        {"Mono8Direct", zv::ibpfMono8, zv::CFltLUT::lmDirect, true},
        {"RGB888PackedGamma", zv::ibpfRGB888Packed, zv::CFltLUT::lmGamma, true},
        {"RGB888PackedDirect", zv::ibpfRGB888Packed, zv::CFltLUT::lmDirect, true},
        {"Mono16Gamma", zv::ibpfMono16, zv::CFltLUT::lmGamma, false},
        {"Mono16Direct", zv::ibpfMono16, zv::CFltLUT::lmDirect, false},
    };
    return table;
}

// Builds table n of a case at the pixel's depth, 8 or 16 bits in and out. Filter and cv::LUT both
// get their tables from here, so they map with curves of the same kind.
std::vector<int32_t> tableFor(const CaseEntry& entry, int n)
{
    const uint32_t bits = entry.format == zv::ibpfMono16 ? 16 : 8;
    zv::LUTMapping mapping;
    mapping.inputBits = bits;
    mapping.outputBits = bits;
    std::vector<int32_t> table;
    if (entry.mode == zv::CFltLUT::lmGamma) {
        zv::GammaParameters parameters;
        // Gamma differs by table: 1.8 for n = 0, 2.0 for n = 2.
        parameters.gamma = 1.8 + 0.1 * n;
        zv::CalculateGammaTable(table, mapping, parameters);
    } else {
        table.resize(mapping.GetTableSize());
        for (size_t v = 0; v < table.size(); ++v) {
            // Inverts the values: with a maximum of 255, entry 0 holds 255 and entry 10 holds 245.
            table[v] = static_cast<int32_t>(mapping.GetMaxOutput() - v);
        }
        table.push_back(static_cast<int32_t>(mapping.GetMaxOutput() + 1));
    }
    return table;
}

void runFilter(benchmark::State& state, const CaseEntry* pCase, int width, int height, int threads)
{
    zvbench::PrepareBenchThreads(threads);
    zvbench::CReusingBenchDriver& driver = setup().driver;
    zv::CProcHead& request = *driver.GetRequest(0);
    // The request belongs to the driver shared by the rows, so tables of an earlier row may still
    // be in it; each one is replaced.
    for (int n = 0; n < zv::CProcHead::kLUTCount; ++n) {
        request.GetLUTData().tables[n] = tableFor(*pCase, n);
    }
    CBenchLUT filter;
    filter.SetLUTMode(pCase->mode);
    zv::CImageLayout2D image(pCase->format);
    zvbench::InstallNoiseImage(driver, image, pCase->format, width, height);
    // Works in place: a run maps what the run before left in the image, not the first noise again.
    const auto once = [&] { benchmark::DoNotOptimize(filter.DoExecute(&driver, &request, &image)); };
    zvbench::TimeRuns(state, 2, once);
    image.ReleaseBuffer();
}

void runPeer(benchmark::State& state, const CaseEntry* pCase, int width, int height, int threads)
{
    zvbench::PrepareBenchThreads(threads);
    const bool isRGB = pCase->format == zv::ibpfRGB888Packed;
    const int type = pCase->format == zv::ibpfMono16 ? CV_16UC1 : (isRGB ? CV_8UC3 : CV_8UC1);
    cv::Mat source(height, width, type);
    zvbench::FillNoise(source.data, source.total() * source.elemSize());
    // Allocated ahead with the matching size and type, so neither cv::LUT nor copyTo has to
    // allocate it in the timed part.
    cv::Mat destination(height, width, type);
    cv::Mat lut(1, 256, isRGB ? CV_8UC3 : CV_8UC1);
    for (int v = 0; v < 256; ++v) {
        for (int channel = 0; channel < lut.channels(); ++channel) {
            // Entries are interleaved by channel: value 10 of channel 2 lies at byte 10 * 3 + 2 =
            // 32. Channel 0 takes table 3 and channel 2 takes table 1; table 0 is not read here.
            // Building the table anew for each entry costs no measured time.
            lut.data[v * lut.channels() + channel] =
                static_cast<uint8_t>(tableFor(*pCase, 3 - channel)[static_cast<size_t>(v)]);
        }
    }
    const auto once = [&] {
        // With a 3-channel table, cv::LUT maps each channel by its own column.
        if (pCase->isLUTPeer) {
            cv::LUT(source, lut, destination);
        } else {
            source.copyTo(destination);
        }
    };
    zvbench::TimeRuns(state, 2, once);
}

} // namespace

int main(int argc, char** argv)
{
    zvbench::RestartWithPassiveWaitPolicy(argv);
    for (const CaseEntry& entry : cases()) {
        zvbench::ForEachSizeAndThreads(entry.name, [&](const std::string& base, int width, int height, int threads) {
            zvbench::AddRow(base + "/ours", runFilter, &entry, width, height, threads);
            // A case has one peer, so its rows end in ours and either lut or copy; the reporter
            // below is given the same three words.
            zvbench::AddRow(base + (entry.isLUTPeer ? "/lut" : "/copy"), runPeer, &entry, width, height, threads);
        });
    }
    CRatioReporter reporter("The LUT filter over OpenCV (goal: at most 1.0 against cv::LUT, 2.0 against the copy)",
                            "case", "ours", {{"lut", "ours/cv::LUT"}, {"copy", "ours/copyTo"}});
    zvbench::RunRows(argc, argv, reporter);
    return 0;
}
