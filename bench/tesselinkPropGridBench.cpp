// The property grid's refresh tick: DevicePropertyHandler::ValidateTrees on the open simulated camera VD000001 whose
// setting "Base" carries 2,000 fixture properties (20 lists of 100), drawn in the standard view on the page of a
// property grid manager. Three cases: nothing changed, one leaf changed before each tick, every tree redrawn (a
// change of the user level before each tick). Each tick is timed with the window events it leaves (the grid's
// repaint) and reported as a share of one core at one tick per 750 ms. Goals: unchanged at most 0.1 %, one changed
// leaf at most 2 %; forced is reported.
//
// The device manager finds the camera's plug-in through the loader's library path and writes its logs into a data
// directory, so the program restarts itself once with both set; it starts an X server of its own (the window tests'
// fixture script) in that directory, and removes both at the end.
#include "benchSandbox.h"
#include "DevicePropertyHandler.h"
#include "GlobalDataStorage.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/propertyTreeCalls.h"

#include <benchmark/benchmark.h>

#include "ratioReporter.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/propgrid.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace {

namespace va = Vexlor::acquire;
namespace tc = zv::treecalls;

constexpr int kPropGridBenchLists = 20;
constexpr int kPropGridBenchPropertiesPerList = 100;
constexpr double kPropGridBenchTickUs = 750'000.0;
constexpr const char* kPropGridBenchRestartedVariable = "TESSELINK_PROPGRID_BENCH_DATA_DIR";

DevicePropertyHandler* g_pPropGridBenchHandler = nullptr;
// The leaf that the "one changed leaf" case writes.
HOBJ g_hPropGridBenchLeaf = 0;

void runPropGridBenchEvents()
{
    while (wxTheApp->Pending())
        wxTheApp->Dispatch();
    wxTheApp->ProcessIdle();
}

// Adds the fixture lists with their integer properties below the setting of the open device.
void addPropGridBenchFixture(va::Device* pDev)
{
    const auto hBase = static_cast<HOBJ>(va::DeviceComponentLocator(pDev, va::dmltSetting, "Base").searchBase());
    const uint32_t flags = cfReadAccess | cfWriteAccess;
    const HOBJ hFixture = zv::CComponentAccessor(hBase).createList("BenchFixture", 0, flags);
    for (int list = 0; list < kPropGridBenchLists; ++list) {
        const HOBJ hList = zv::CComponentAccessor(hFixture).createList("List" + std::to_string(list), 0, flags);
        for (int i = 0; i < kPropGridBenchPropertiesPerList; ++i) {
            const HOBJ hProp = tc::registerProp(tc::listOf(hList), ("Value" + std::to_string(i)).c_str(),
                                                tc::kTypeInt32, flags, tc::kAppendIndex);
            if (list == kPropGridBenchLists / 2 && i == kPropGridBenchPropertiesPerList / 2)
                g_hPropGridBenchLeaf = hProp;
        }
    }
}

enum class PropGridBenchCase
{
    unchanged,
    oneChangedLeaf,
    forced
};

void validateTrees(benchmark::State& state, PropGridBenchCase which)
{
    GlobalDataStorage* const pStorage = GlobalDataStorage::Instance();
    int step = 0;
    for (auto _ : state) {
        ++step;
        if (which == PropGridBenchCase::oneChangedLeaf)
            va::PropertyI(static_cast<int>(g_hPropGridBenchLeaf)).write(step);
        else if (which == PropGridBenchCase::forced)
            pStorage->userLevel = step % 2;
        const auto start = std::chrono::steady_clock::now();
        g_pPropGridBenchHandler->ValidateTrees(false);
        runPropGridBenchEvents();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    pStorage->userLevel = 0;
    g_pPropGridBenchHandler->ValidateTrees(false);
}

// Prints each case's time per tick as a share of one core at one tick per 750 ms.
class CPropGridBenchReporter : public CMedianReporter
{
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nValidateTrees per tick as a share of one core at one tick per 750 ms\n%-18s %14s %10s %8s\n",
                    "case", "tick (us)", "share (%)", "goal (%)");
        for (const auto& [name, goal] :
             {std::pair{"unchanged", "0.1"}, std::pair{"oneChangedLeaf", "2"}, std::pair{"forced", "-"}}) {
            const auto it = times().find(std::string("ValidateTrees/") + name);
            if (it == times().end())
                continue;
            std::printf("%-18s %14.1f %10.4f %8s\n", name, it->second, 100.0 * it->second / kPropGridBenchTickUs, goal);
        }
    }
};

int runPropGridBenchmarks(int argc, char** argv)
{
    // The benchmark's options first: wxWidgets refuses options it does not know.
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "tesselinkPropGrid_bench: wxWidgets could not start\n");
        return 1;
    }
    int result = 1;
    if (wxTheApp->CallOnInit()) {
        wxGUIEventLoop loop;
        wxEventLoopActivator activator(&loop);
        auto* pFrame = new wxFrame(nullptr, wxID_ANY, "tesselinkPropGrid_bench", wxPoint(10, 10), wxSize(560, 800));
        auto* pManager = new wxPropertyGridManager(pFrame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                                   wxPG_BOLD_MODIFIED | wxPG_SPLITTER_AUTO_CENTER | wxPG_TOOLTIPS |
                                                       wxPG_DESCRIPTION);
        pManager->AddPage("Devices");
        pFrame->Show();
        runPropGridBenchEvents();
        try {
            DevicePropertyHandler handler(pManager->GetPage(0), false, false, false);
            g_pPropGridBenchHandler = &handler;
            handler.SetActiveDevice("VD000001");
            handler.OpenDriver("VD000001", pFrame, 1);
            va::Device* const pDev = handler.GetActiveDevice(nullptr, nullptr, nullptr);
            if (pDev == nullptr) {
                std::fprintf(stderr, "tesselinkPropGrid_bench: no simulated camera\n");
            } else {
                addPropGridBenchFixture(pDev);
                // The fixture's grid items are made by the first tick after it was added.
                handler.ValidateTrees(false);
                runPropGridBenchEvents();
                int items = 0;
                for (auto it = pManager->GetGrid()->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
                    ++items;
                std::printf("tesselinkPropGrid_bench: %d grid items, fixture shown: %s\n", items,
                            pManager->GetGrid()->GetPropertyByLabel("BenchFixture") != nullptr ? "yes" : "no");
                for (const auto& [name, which] : {std::pair{"unchanged", PropGridBenchCase::unchanged},
                                                  std::pair{"oneChangedLeaf", PropGridBenchCase::oneChangedLeaf},
                                                  std::pair{"forced", PropGridBenchCase::forced}})
                    benchmark::RegisterBenchmark((std::string("ValidateTrees/") + name).c_str(), validateTrees, which)
                        ->UseManualTime()
                        ->Unit(benchmark::kMicrosecond);
                CPropGridBenchReporter reporter;
                benchmark::RunSpecifiedBenchmarks(&reporter);
                result = 0;
            }
            handler.CloseDriver("VD000001");
            g_pPropGridBenchHandler = nullptr;
        } catch (const va::VexlorRiruvurException& e) {
            std::fprintf(stderr, "tesselinkPropGrid_bench: %s\n", e.getErrorString().c_str());
            result = 1;
        }
        benchmark::Shutdown();
        delete GlobalDataStorage::Instance();
        pFrame->Destroy();
        runPropGridBenchEvents();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    const char* dataDir = std::getenv(kPropGridBenchRestartedVariable);
    if (dataDir == nullptr) {
        restartInBenchSandbox(argv, "tesselinkPropGridBench", kPropGridBenchRestartedVariable, TESSELINK_PROPGRID_PLUGIN_FOLDER);
        std::fprintf(stderr, "tesselinkPropGrid_bench: could not restart with the plug-in folder\n");
        return 1;
    }
    const std::string xvfbFolder = std::string(dataDir) + "/xvfb";
    int result = 1;
    if (!runXvfbFixture(TESSELINK_XVFB_FIXTURE, "start", xvfbFolder) || !useXvfbDisplayOf(xvfbFolder))
        std::fprintf(stderr, "tesselinkPropGrid_bench: no X server of its own (Xvfb)\n");
    else
        result = runPropGridBenchmarks(argc, argv);
    if (!runXvfbFixture(TESSELINK_XVFB_FIXTURE, "stop", xvfbFolder))
        result = 1;
    std::error_code ignored;
    std::filesystem::remove_all(dataDir, ignored);
    return result;
}
