// The "GenICam" layout's request snapshot (SnapshotRequestSetting) on the scripted producer: unlocked, where it reads
// the image-layout nodes from the node map's cache, the adapter's last gain and exposure time and the request's
// time-out property, and locked, where it copies the layout snapshot. aravis reads the same features of the same
// description from its register cache: OffsetX, OffsetY, Width, Height, PixelFormat and Gain ("aravis"), and the
// five image-layout features alone ("aravisLayout"). Ends with unlocked over aravis and locked over unlocked.
#include "genICamFuncFixture.h"

#include <arv.h>
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {
namespace {

using namespace treecalls;

constexpr int64_t kWidth = 64;
constexpr int64_t kHeight = 48;
constexpr int64_t kOffsetX = 8;
constexpr int64_t kOffsetY = 4;
constexpr double kGain = 3.5;

// The camera description the layout's device gets, also given to aravis.
std::string cameraXml()
{
    const CameraOptions options;
    return describe(options.omitted, layoutCameraXml(options), {"AcquisitionControl"});
}

// aravis's node map of the description on its in-process fake camera, register cache on, with the values ours has.
class CAravisNodes
{
public:
    CAravisNodes()
    {
        GError* pError = nullptr;
        m_pDevice = arv_fake_device_new("SNAPSHOT0", &pError);
        g_clear_error(&pError);
        if (m_pDevice == nullptr)
            return;
        const std::string xml = cameraXml();
        m_pGc = arv_gc_new(m_pDevice, xml.data(), xml.size());
        arv_gc_set_register_cache_policy(m_pGc, ARV_REGISTER_CACHE_POLICY_ENABLE);
        pOffsetX = integer("OffsetX");
        pOffsetY = integer("OffsetY");
        pWidth = integer("Width");
        pHeight = integer("Height");
        pPixelFormat = ARV_GC_ENUMERATION(arv_gc_get_node(m_pGc, "PixelFormat"));
        pGain = ARV_GC_FLOAT(arv_gc_get_node(m_pGc, "Gain"));
        arv_gc_integer_set_value(pOffsetX, kOffsetX, &pError);
        arv_gc_integer_set_value(pOffsetY, kOffsetY, &pError);
        arv_gc_integer_set_value(pWidth, kWidth, &pError);
        arv_gc_integer_set_value(pHeight, kHeight, &pError);
        arv_gc_enumeration_set_int_value(pPixelFormat, kMono8, &pError);
        arv_gc_float_set_value(pGain, kGain, &pError);
        if (pError != nullptr) {
            m_error = pError->message;
            g_clear_error(&pError);
        }
    }
    ~CAravisNodes()
    {
        if (m_pGc != nullptr)
            g_object_unref(m_pGc);
        if (m_pDevice != nullptr)
            g_object_unref(m_pDevice);
    }
    CAravisNodes(const CAravisNodes&) = delete;
    CAravisNodes& operator=(const CAravisNodes&) = delete;

    // Empty when every node was found and set.
    std::string error() const
    {
        if (m_pGc == nullptr)
            return "aravis cannot create its fake device";
        if (!pOffsetX || !pOffsetY || !pWidth || !pHeight || !pPixelFormat || !pGain)
            return "aravis lacks a node of the description";
        return m_error;
    }

    ArvGcInteger* pOffsetX = nullptr;
    ArvGcInteger* pOffsetY = nullptr;
    ArvGcInteger* pWidth = nullptr;
    ArvGcInteger* pHeight = nullptr;
    ArvGcEnumeration* pPixelFormat = nullptr;
    ArvGcFloat* pGain = nullptr;

private:
    ArvGcInteger* integer(const char* pName) { return ARV_GC_INTEGER(arv_gc_get_node(m_pGc, pName)); }

    ArvDevice* m_pDevice = nullptr;
    ArvGc* m_pGc = nullptr;
    std::string m_error;
};

// Prints unlocked over aravis and locked over unlocked with their goals, from the medians of the repetitions (else
// the single runs), in wall-clock and in CPU time: on a loaded machine the wall-clock times carry the waits for a
// core.
class CSnapshotRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& reports) override
    {
        for (const Run& run : reports) {
            const bool isMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || (run.run_type != Run::RT_Iteration && !isMedian))
                continue;
            const std::string name = run.run_name.str();
            if (isMedian || m_medians.count(name) == 0)
                m_times[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
            if (isMedian)
                m_medians.insert(name);
        }
        ConsoleReporter::ReportRuns(reports);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-56s %8s %8s\n", "GenICam layout request snapshot", "wall", "CPU");
        ratio("unlocked / aravis (six features)", "unlocked", "aravis", 1.5);
        ratio("unlocked / aravis (five layout features)", "unlocked", "aravisLayout", 1.5);
        ratio("locked / unlocked", "locked", "unlocked", 0.2);
    }

private:
    void ratio(const char* pTitle, const std::string& ours, const std::string& other, double goal) const
    {
        const auto o = m_times.find("requestSnapshot/1/1/" + ours);
        const auto t = m_times.find("requestSnapshot/1/1/" + other);
        if (o == m_times.end() || t == m_times.end()) {
            std::printf("%-42s (goal <= %.1f) %8s %8s\n", pTitle, goal, "-", "-");
            return;
        }
        const double wall = o->second.first / t->second.first;
        const double cpu = o->second.second / t->second.second;
        std::printf("%-42s (goal <= %.1f) %8.3f %8.3f\n", pTitle, goal, wall, cpu);
    }

    std::map<std::string, std::pair<double, double>> m_times;
    std::set<std::string> m_medians;
};

class GenICamRequestSnapshotBench : public GenICamFuncTest
{
protected:
    // The layout on a device without streams, its feature lists made, one request head with its time-out set.
    ProcHeadGenTLConsumer& prepare()
    {
        build({}, 0);
        func().CreateFeatureLists(func().GetCameraList());
        setRegister32(kOffsetXAddress, kOffsetX);
        setRegister32(kOffsetYAddress, kOffsetY);
        func().GetGenICamAdapter()->InvalidateNodes();
        const HOBJ hControl = child(child(func().GetCameraList(), "GenICam"), "AcquisitionControl");
        writeDouble(child(hControl, "Gain"), kGain);
        ProcHeadGenTLConsumer& head = makeHead();
        writeInt32(timeoutOf(head), 2000);
        // The first snapshot fills the node map's cache and the pixel format table.
        func().SnapshotRequestSetting(head);
        return head;
    }

    // Runs the snapshot; reports the port reads it made per snapshot (0: all from the cache).
    void runSnapshots(benchmark::State& state, ProcHeadGenTLConsumer& head)
    {
        constexpr int kCheckRounds = 100;
        const size_t readsBefore = client().callCount("GCReadPort");
        for (int i = 0; i < kCheckRounds; ++i)
            func().SnapshotRequestSetting(head);
        state.counters["portReadsPerSnapshot"] =
            static_cast<double>(client().callCount("GCReadPort") - readsBefore) / kCheckRounds;
        client().setCallLogging(false);
        for (auto _ : state) {
            func().SnapshotRequestSetting(head);
            benchmark::ClobberMemory();
        }
        client().setCallLogging(true);
        auto* pData = dynamic_cast<CGenICamFunc::CDataGenICam*>(func().GetData(head.GetRequestNr()));
        if (pData == nullptr || pData->m_width != kWidth || pData->m_imageOffsetX != kOffsetX ||
            pData->m_imageRequestTimeout_ms != 2000 || pData->m_gain != kGain)
            state.SkipWithError("the snapshot does not hold the device's values");
    }
};

void aravisSix(benchmark::State& state, CAravisNodes& nodes)
{
    GError* pError = nullptr;
    for (auto _ : state) {
        benchmark::DoNotOptimize(arv_gc_integer_get_value(nodes.pOffsetX, &pError));
        benchmark::DoNotOptimize(arv_gc_integer_get_value(nodes.pOffsetY, &pError));
        benchmark::DoNotOptimize(arv_gc_integer_get_value(nodes.pWidth, &pError));
        benchmark::DoNotOptimize(arv_gc_integer_get_value(nodes.pHeight, &pError));
        benchmark::DoNotOptimize(arv_gc_enumeration_get_int_value(nodes.pPixelFormat, &pError));
        benchmark::DoNotOptimize(arv_gc_float_get_value(nodes.pGain, &pError));
    }
    if (pError != nullptr) {
        state.SkipWithError(pError->message);
        g_clear_error(&pError);
    }
}

void aravisLayout(benchmark::State& state, CAravisNodes& nodes)
{
    GError* pError = nullptr;
    for (auto _ : state) {
        benchmark::DoNotOptimize(arv_gc_integer_get_value(nodes.pOffsetX, &pError));
        benchmark::DoNotOptimize(arv_gc_integer_get_value(nodes.pOffsetY, &pError));
        benchmark::DoNotOptimize(arv_gc_integer_get_value(nodes.pWidth, &pError));
        benchmark::DoNotOptimize(arv_gc_integer_get_value(nodes.pHeight, &pError));
        benchmark::DoNotOptimize(arv_gc_enumeration_get_int_value(nodes.pPixelFormat, &pError));
    }
    if (pError != nullptr) {
        state.SkipWithError(pError->message);
        g_clear_error(&pError);
    }
}

// One test holds the device for all runs; the runs use the command line's benchmark options.
TEST_F(GenICamRequestSnapshotBench, Runs)
{
    CAravisNodes aravis;
    ASSERT_EQ(aravis.error(), "");
    ProcHeadGenTLConsumer& head = prepare();
    benchmark::RegisterBenchmark("requestSnapshot/1/1/unlocked",
                                 [&](benchmark::State& state) { runSnapshots(state, head); });
    benchmark::RegisterBenchmark("requestSnapshot/1/1/locked", [&](benchmark::State& state) {
        if (func().SetTLParamsLocked(true) != 1 || !func().IsTLParamsLocked()) {
            state.SkipWithError("the layout does not lock");
            return;
        }
        runSnapshots(state, head);
        func().SetTLParamsLocked(false);
    });
    benchmark::RegisterBenchmark("requestSnapshot/1/1/aravis",
                                 [&](benchmark::State& state) { aravisSix(state, aravis); });
    benchmark::RegisterBenchmark("requestSnapshot/1/1/aravisLayout",
                                 [&](benchmark::State& state) { aravisLayout(state, aravis); });
    CSnapshotRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::ClearRegisteredBenchmarks();
}

} // namespace
} // namespace zv::test

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    benchmark::Shutdown();
    return result;
}
