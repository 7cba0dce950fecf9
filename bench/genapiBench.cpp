// The node map next to aravis's on the same descriptions: loading a generated 2,000-node description (plain, and
// ours zipped beside it) against arv_gc_new, and GetValue and verified SetValue of a write-through integer against
// arv_gc_integer_get_value / set_value with aravis's register cache and range check on; uncached reads beside.
// Ends with our time over aravis's.
#include <genapi/GenApi.h>

#include <genapitest/CDescriptionBuilder.h>
#include <genapitest/CMemoryPort.h>

#include <arv.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "../zvGenTL/genapi/test/aravisPeer.h"
#include "ratioReporter.h"

namespace {

using namespace zv::GenApi;

constexpr int kGroups = 500;

// Groups of an IntReg, an Integer over it, an Enumeration of two entries and an IntSwissKnife: 2,000 nodes.
std::string generatedDescription()
{
    zv::GenApi::test::CDescriptionBuilder builder;
    for (int index = 0; index < kGroups; ++index) {
        const std::string n = std::to_string(index);
        builder.intReg("R" + n, 0x1000 + 4 * static_cast<uint64_t>(index), 4, "RW", false, true)
            .integer("I" + n, "R" + n, "<Min>0</Min><Max>100000</Max><Inc>1</Inc>")
            .add("<Enumeration Name=\"E" + n +
                 "\"><EnumEntry Name=\"Off\"><Value>0</Value></EnumEntry>"
                 "<EnumEntry Name=\"On\"><Value>1</Value></EnumEntry><pValue>R" +
                 n + "</pValue></Enumeration>")
            .add("<IntSwissKnife Name=\"K" + n + "\"><pVariable Name=\"A\">I" + n +
                 "</pVariable>"
                 "<Formula>(A*3+7)&amp;0xFFFF</Formula></IntSwissKnife>");
    }
    return builder.xml();
}

// The integer "Value" over a write-through register, with limits.
std::string accessDescription(const char* cachable)
{
    return zv::GenApi::test::CDescriptionBuilder()
        .intReg("ValueRegister", 0x8000, 4, "RW", false, false, std::string("<Cachable>") + cachable + "</Cachable>")
        .integer("Value", "ValueRegister", "<Min>0</Min><Max>1000000</Max><Inc>1</Inc>")
        .xml();
}

zv::GenApi::test::CFakeDevice& fakeDevice()
{
    static zv::GenApi::test::CFakeDevice device;
    return device;
}

void loadOurs(benchmark::State& state, bool isZipped)
{
    const std::string xml = generatedDescription();
    const std::string data = isZipped ? zv::GenApi::test::CDescriptionBuilder::zip("bench.xml", xml) : xml;
    for (auto _ : state) {
        CNodeMapFactory factory(isZipped ? ContentType_ZippedXml : ContentType_Xml, data.data(), data.size());
        auto nodeMap = factory.CreateNodeMap();
        benchmark::DoNotOptimize(nodeMap->GetNumNodes());
    }
}

void loadAravis(benchmark::State& state)
{
    const std::string xml = generatedDescription();
    for (auto _ : state) {
        ArvGc* pGc = arv_gc_new(fakeDevice().device(), xml.data(), xml.size());
        benchmark::DoNotOptimize(arv_gc_get_node(pGc, "K499"));
        g_object_unref(pGc);
    }
}

enum class Access
{
    Get,
    Set,
    GetUncached
};

void accessOurs(benchmark::State& state, Access access)
{
    zv::GenApi::test::CMemoryPort port(0x10000);
    CNodeMapRef nodeMap;
    nodeMap._LoadXMLFromString(accessDescription(access == Access::GetUncached ? "NoCache" : "WriteThrough"));
    nodeMap._Connect(&port);
    CIntegerPtr value(nodeMap._GetNode("Value"));
    value->SetValue(1);
    int64_t next = 0;
    for (auto _ : state) {
        if (access == Access::Set)
            value->SetValue(++next % 1000000, true);
        else
            benchmark::DoNotOptimize(value->GetValue());
    }
}

void accessAravis(benchmark::State& state, Access access)
{
    const std::string xml = accessDescription(access == Access::GetUncached ? "NoCache" : "WriteThrough");
    ArvGc* pGc = arv_gc_new(fakeDevice().device(), xml.data(), xml.size());
    arv_gc_set_register_cache_policy(pGc, access == Access::GetUncached ? ARV_REGISTER_CACHE_POLICY_DISABLE
                                                                        : ARV_REGISTER_CACHE_POLICY_ENABLE);
    arv_gc_set_range_check_policy(pGc, ARV_RANGE_CHECK_POLICY_ENABLE);
    ArvGcInteger* pValue = ARV_GC_INTEGER(arv_gc_get_node(pGc, "Value"));
    GError* pError = nullptr;
    arv_gc_integer_set_value(pValue, 1, &pError);
    int64_t next = 0;
    for (auto _ : state) {
        if (access == Access::Set)
            arv_gc_integer_set_value(pValue, ++next % 1000000, &pError);
        else
            benchmark::DoNotOptimize(arv_gc_integer_get_value(pValue, &pError));
    }
    if (pError != nullptr) {
        state.SkipWithError(pError->message);
        g_clear_error(&pError);
    }
    g_object_unref(pGc);
}

} // namespace

int main(int argc, char** argv)
{
    if (fakeDevice().device() == nullptr) {
        std::fprintf(stderr, "genapi_bench: aravis cannot create its fake device\n");
        return 1;
    }
    const std::string size = "/" + std::to_string(kGroups * 4) + "/1/";
    benchmark::RegisterBenchmark(("load" + size + "ours").c_str(), loadOurs, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("load" + size + "aravis").c_str(), loadAravis)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("loadZipped" + size + "ours").c_str(), loadOurs, true)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("loadZipped" + size + "aravis").c_str(), loadAravis)->Unit(benchmark::kMillisecond);
    const std::pair<const char*, Access> accesses[] = {
        {"GetValue", Access::Get}, {"SetValueVerified", Access::Set}, {"GetValueUncached", Access::GetUncached}};
    for (const auto& [name, access] : accesses) {
        benchmark::RegisterBenchmark((std::string(name) + "/1/1/ours").c_str(), accessOurs, access);
        benchmark::RegisterBenchmark((std::string(name) + "/1/1/aravis").c_str(), accessAravis, access);
    }
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter("Node map: our time over aravis's", "operation", "ours", {{"aravis", "aravis"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
