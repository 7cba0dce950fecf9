// One frame of the simulated camera's GenerateImage (installation into the request's buffer, then the drawing) for
// the mono ramp (mode 3, Mono8), the moving picture in RGB888Packed (1), RGBx888Planar (2) and RGB121212Packed (7)
// at VGA, full HD and 12 megapixels, next to one memcpy of the frame's bytes. The buffer stays with its layout
// ("ImageProcessingOptimization" MaximizeSpeed), so this is the generator's own rate. Ends with a table of
// GenerateImage time over memcpy time (goal: at most 1.5 at full HD and 12 megapixels).
#include "base/LogMsgWriter.h"
#include "driverframework/CDriver.h"
#include "driverframework/CProcHead.h"
#include "driverframework/DeviceBase.h"
#include "driverframework/chainStages.h"
#include "driverframework/propertyTreeCalls.h"
#include "virelo/CVirtualDeviceFunc.h"
#include "virelo/effectiveTestMode.h"

#include <benchmark/benchmark.h>

#include "benchDriverSetup.h"
#include "ratioReporter.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A driver whose chain starts with the simulated camera's device head, as the plug-in builds it.
class CBenchDriver : public zv::CDriver
{
public:
    CBenchDriver(zv::DeviceBase& device, const ILogMsgWriter& logWriter) : CDriver(device, Options{&logWriter, 1})
    {
        CreateImageProcessingLists(std::make_unique<zv::CVirtualDeviceFunc>(this), 0, zv::CreateChainStage);
        CreateDefRequest(m_hSettingTemplate, m_hRequestTemplate);
        CreateImagingSubsystemLists(4, INVALID_ID);
        m_hBaseSetting = CreateSetting("Base", "");
        BindSystemSettingsCallback();
        // MaximizeSpeed: installations keep the buffer of the layout.
        using namespace zv::treecalls;
        writeInt32(entryOf(firstEntryOf(entryOf(firstEntryOf(m_hSystem), kSystemImageProcessingControl)), 0), 0);
    }
    ~CBenchDriver() override
    {
        ReleaseFuncObjBuffers();
        ShutDownRequestWorker();
    }
};

using CBenchSetup = zvbench::CBenchSetup<CBenchDriver>;

CBenchSetup& setup()
{
    static CBenchSetup instance("GenerateImageBenchDevices", "BENCHGI", 1);
    return instance;
}

void runGenerateImage(benchmark::State& state, int32_t testMode, int32_t width, int32_t height)
{
    CBenchDriver& driver = setup().driver;
    auto& head = static_cast<zv::CVirtualDeviceFunc&>(*driver.GetDeviceFuncObj());
    zv::CProcHead& request = *driver.GetRequest(0);
    auto& data = static_cast<zv::CVirtualDeviceFunc::CData&>(*head.GetData(0));
    data.m_testMode = testMode;
    data.m_channelBitDepth = 8;
    data.m_width = width;
    data.m_height = height;
    data.m_gain_dB = 0.0;
    data.m_paddingX = 0;
    data.m_barWidth = 32;
    head.GenerateImage(request);
    data.m_layout.ReleaseBuffer();
    for (auto _ : state) {
        head.GenerateImage(request);
        benchmark::DoNotOptimize(data.m_layout.GetBuffer()->GetBufferPointer());
        benchmark::ClobberMemory();
        data.m_layout.ReleaseBuffer();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.m_layout.GetImageSize()));
}

void runMemcpy(benchmark::State& state, size_t bytes)
{
    std::vector<uint8_t> source(bytes, 0x3C);
    std::vector<uint8_t> destination(bytes, 0);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), bytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

} // namespace

int main(int argc, char** argv)
{
    struct Mode
    {
        const char* name;
        int32_t testMode;
        size_t bytesPerPixel;
    };
    const Mode modes[] = {{"Mono8Ramp", zv::vtmMovingMonoRamp, 1},
                          {"RGB888Packed", zv::vtmMovingRGB888PackedImage, 3},
                          {"RGBx888Planar", zv::vtmMovingRGBx888PlanarImage, 4},
                          {"RGB121212Packed", zv::vtmMovingRGB121212PackedImage, 6}};
    struct Size
    {
        int32_t width;
        int32_t height;
    };
    const Size sizes[] = {{640, 480}, {1920, 1080}, {4096, 3000}};
    for (const Mode& mode : modes) {
        for (const Size size : sizes) {
            const std::string base =
                std::string(mode.name) + "/" + std::to_string(size.width) + "x" + std::to_string(size.height) + "/t1";
            benchmark::RegisterBenchmark((base + "/ours").c_str(), runGenerateImage, mode.testMode, size.width,
                                         size.height)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark((base + "/memcpy").c_str(), runMemcpy,
                                         mode.bytesPerPixel * static_cast<size_t>(size.width) *
                                             static_cast<size_t>(size.height))
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter("GenerateImage time / memcpy time", "mode", "ours", {{"memcpy", "/memcpy"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
