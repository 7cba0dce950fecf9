#include "CCompAccessLock.h"
#include "CPropList.h"
#include "CPropListRegistry.h"
#include "CSettingXML.h"
#include "base/Exceptions.h"
#include "base64.h"
#include "settingStores.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

constexpr size_t kBytesPerMB = size_t{1} << 20;
constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Properties whose start tags carry 1,000 base64-encoded attributes each (every one with its companion) until the
// document reaches bytes. The attribute names repeat from element to element, as in real files: expat's table of
// names then stays small, and the time shows the reader's own work (one element with millions of distinct names
// makes expat itself slower per byte as its table outgrows the caches).
std::string manyAttributesSetting(size_t bytes)
{
    constexpr int kEncodedPerElement = 1000;
    std::string attributes;
    for (int i = 0; i < kEncodedPerElement; ++i) {
        const std::string name = "a" + std::to_string(i);
        const std::string value = "value " + std::to_string(i);
        const auto pEncoded = zv::base64Encode(reinterpret_cast<const uint8_t*>(value.data()), value.size());
        attributes += " " + name + "=\"" + pEncoded.get() + "\" " + name + "Encoding=\"base64\"";
    }
    const std::string closing = "</PropList>";
    std::string text = kDeclaration;
    text += "<PropList name=\"Setting\" default=\"0\" flags=\"3\" size=\"0\" parent=\"none\">\n";
    for (size_t i = 0; text.size() + closing.size() < bytes; ++i)
        text += "<Property name=\"P" + std::to_string(i) + "\" default=\"0\" flags=\"3\" size=\"1\" valType=\"1\"" +
                attributes + ">\n<Value index=\"0\" val=\"1\"></Value>\n</Property>\n";
    return text + closing;
}

// Lists nested inside each other, each with a few properties, until the document reaches bytes (at 16 MB some
// 25,000 levels, well within the 65,535 lists the registry can hold).
std::string deepNestingSetting(size_t bytes)
{
    constexpr int kPropertiesPerLevel = 4;
    std::string open = "<PropList name=\"L\" default=\"0\" flags=\"3\" size=\"4\" parent=\"none\">\n";
    for (int i = 0; i < kPropertiesPerLevel; ++i)
        open += "<Property name=\"P" + std::to_string(i) +
                "\" default=\"0\" flags=\"3\" size=\"1\" valType=\"1\">\n<Value index=\"0\" val=\"7\"></Value>\n"
                "</Property>\n";
    const std::string close = "</PropList>\n";
    const size_t depth = bytes / (open.size() + close.size());
    std::string text = kDeclaration;
    text.reserve(bytes + sizeof(kDeclaration));
    for (size_t i = 0; i < depth; ++i)
        text += open;
    for (size_t i = 0; i < depth; ++i)
        text += close;
    return text;
}

void importAndDelete(benchmark::State& state, const std::string& text)
{
    zv::CPropListRegistry::destroy();
    zv::CCompAccessGuard guard;
    zv::settingRAMStore()["bench"] = text;
    for (auto _ : state) {
        zv::CPropList* pList = nullptr;
        try {
            pList = zv::importSetting("bench", sfRAM, nullptr, zv::CPropList::kAppendIndex);
        } catch (const zv::Ezv& error) {
            state.SkipWithError(error.getErrorString().c_str());
            break;
        }
        benchmark::DoNotOptimize(pList);
        state.PauseTiming();
        delete pList;
        state.ResumeTiming();
    }
    zv::settingRAMStore().clear();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["s/MB"] = benchmark::Counter(static_cast<double>(text.size()) / kBytesPerMB,
                                                benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
}

// All encoded attributes on one property, the shape of the quadratic decoding of before; sizes in KiB, kept small
// because expat's own table of distinct names grows with them.
std::string oneElementSetting(size_t bytes)
{
    std::string text = kDeclaration;
    text += "<PropList name=\"Setting\" default=\"0\" flags=\"3\" size=\"1\" parent=\"none\">\n"
            "<Property name=\"P\" default=\"0\" flags=\"3\" size=\"1\" valType=\"1\"";
    const std::string closing = ">\n<Value index=\"0\" val=\"1\"></Value>\n</Property>\n</PropList>";
    for (size_t i = 0; text.size() + closing.size() < bytes; ++i) {
        const std::string name = "a" + std::to_string(i);
        const std::string value = "value " + std::to_string(i);
        const auto pEncoded = zv::base64Encode(reinterpret_cast<const uint8_t*>(value.data()), value.size());
        text += " " + name + "=\"" + pEncoded.get() + "\" " + name + "Encoding=\"base64\"";
    }
    return text + closing;
}

void BM_ImportManyAttributes(benchmark::State& state)
{
    importAndDelete(state, manyAttributesSetting(static_cast<size_t>(state.range(0)) * kBytesPerMB));
}
BENCHMARK(BM_ImportManyAttributes)->Arg(1)->Arg(4)->Arg(16)->MinTime(2)->Unit(benchmark::kMillisecond);

void BM_ImportOneElementAttributes(benchmark::State& state)
{
    importAndDelete(state, oneElementSetting(static_cast<size_t>(state.range(0)) << 10));
}
BENCHMARK(BM_ImportOneElementAttributes)->Arg(128)->Arg(512)->MinTime(2)->Unit(benchmark::kMillisecond);

void BM_ImportDeepNesting(benchmark::State& state)
{
    importAndDelete(state, deepNestingSetting(static_cast<size_t>(state.range(0)) * kBytesPerMB));
}
BENCHMARK(BM_ImportDeepNesting)->Arg(1)->Arg(4)->Arg(16)->MinTime(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
