// The GenICam adapter's handlers next to aravis on the same description and register space (aravis's fake camera):
// the read callback of a mirrored integer whose node value is cached against arv_gc_integer_get_value, and the
// change handler of a float property that holds the node's cached value (the cache check only, nothing written)
// against arv_gc_float_get_value, aravis's register cache on. Ends with our time over aravis's.
#include "base/LogMsgWriter.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/GenICamAdapterTLI.h"

#include <genapitest/CDescriptionBuilder.h>

#include <arv.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "../zvGenTL/genapi/test/aravisPeer.h"
#include "ratioReporter.h"

namespace {

constexpr uint32_t kAppend = 0xFFFF;

// Both node maps are built from this one text, so the two sides resolve the same nodes. The
// registers lie side by side: "Value" takes 4 bytes from 0x8000, and "Ratio" starts at 0x8004.
std::string benchDescription()
{
    return zv::GenApi::test::CDescriptionBuilder()
        .intReg("ValueRegister", 0x8000, 4, "RW")
        .integer("Value", "ValueRegister", "<Min>0</Min><Max>1000000</Max><Inc>1</Inc>")
        .add("<FloatReg Name=\"Ratio\"><Address>0x8004</Address><Length>4</Length><AccessMode>RW</AccessMode>"
             "<pPort>Device</pPort><Endianess>LittleEndian</Endianess></FloatReg>")
        .category("Root", "<pFeature>Value</pFeature><pFeature>Ratio</pFeature>")
        .xml();
}

// One device serves both sides and, being static, outlives each port and node map made on it. Its
// registers are shared too, so both sides set the same values, 17 and 1.5, before they measure.
zv::GenApi::test::CFakeDevice& fakeDevice()
{
    static zv::GenApi::test::CFakeDevice device;
    return device;
}

// The adapter over aravis's fake camera with "Value" and "Ratio" mirrored, their change handler attached.
class CMirroredFeatures
{
public:
    CMirroredFeatures()
        : m_port(fakeDevice().device()), m_adapter(benchDescription(), false, &m_log),
          m_hListEntry(zv::CComponentAccessor(0).createList("GenICamAdapterBench", 0, cfReadAccess | cfWriteAccess)),
          m_hList(zv::treecalls::listOf(m_hListEntry))
    {
        // The port is connected before any property is written, because the writes below need a
        // device behind the nodes.
        m_adapter.GetNodeMap()._Connect(&m_port);
        // Registered before the elements, since each CreateElement call takes the handler's
        // handle.
        const HOBJ hHandler = m_adapter.RegisterMethod(m_hList, "GenICamPropertyChangedStub@ii",
                                                       &zv::GenICamAdapter::PropertyChangedStub, kAppend);
        m_adapter.CreateElement(m_hList, m_adapter.GetNodeMap()._GetNode("Value"), hHandler, kAppend, "", true,
                                &hValue, true);
        m_adapter.CreateElement(m_hList, m_adapter.GetNodeMap()._GetNode("Ratio"), hHandler, kAppend, "", true,
                                &hRatio, true);
        // Written only once the handler is attached, so that the values reach the nodes as well as
        // the properties. 17 lies within the node's limits of 0 to 1000000, and 1.5 is exact in
        // the 4-byte register, so the double read back equals the one written; 0.1 would come back
        // slightly different.
        zv::treecalls::writeInt64(hValue, 17);
        zv::treecalls::writeDouble(hRatio, 1.5);
    }
    // The body runs before the members are destroyed, so the properties go while the adapter their
    // handler belongs to still exists.
    ~CMirroredFeatures() { zv::CComponentAccessor(m_hListEntry).deleteList(); }

    zv::GenICamAdapterTLI& adapter() { return m_adapter; }
    // Both handles are filled in by CreateElement and stay INVALID_ID until then.
    HOBJ hValue = INVALID_ID;
    HOBJ hRatio = INVALID_ID;

private:
    // The order of these members matters. The adapter takes the log's address and is connected to
    // the port, so both are declared before it and destroyed after it; the list is looked up from
    // its entry.
    CDropAllLogWriter m_log;
    zv::GenApi::test::CAravisDevicePort m_port;
    zv::GenICamAdapterTLI m_adapter;
    HOBJ m_hListEntry;
    HOBJ m_hList;
};

// The library may call this function several times with different iteration counts. Each call
// builds its own list and adapter, outside the timed loop.
void readIntegerOurs(benchmark::State& state)
{
    CMirroredFeatures features;
    const int hValue = static_cast<int>(features.hValue);
    for (auto _ : state)
        benchmark::DoNotOptimize(features.adapter().OnPropertyRead(hValue));
    // Checked after the loop, so the check costs no measured time but still shows whether the
    // callbacks left the value intact.
    if (zv::treecalls::readInt64(features.hValue) != 17)
        state.SkipWithError("the property lost its value");
}

// The handler is called directly and the property is not written in the loop, so the property
// tree's own work for a write is not in the time.
void writeUnchangedFloatOurs(benchmark::State& state)
{
    CMirroredFeatures features;
    const int hRatio = static_cast<int>(features.hRatio);
    for (auto _ : state)
        benchmark::DoNotOptimize(features.adapter().OnPropertyChanged(hRatio));
}

// The caller owns the returned node map and must release it with g_object_unref.
ArvGc* aravisNodeMap()
{
    const std::string xml = benchDescription();
    ArvGc* pGc = arv_gc_new(fakeDevice().device(), xml.data(), xml.size());
    // Without the cache, aravis would read the device's register on each get, and the comparison
    // with our cached value would be uneven.
    arv_gc_set_register_cache_policy(pGc, ARV_REGISTER_CACHE_POLICY_ENABLE);
    return pGc;
}

void readIntegerAravis(benchmark::State& state)
{
    ArvGc* pGc = aravisNodeMap();
    ArvGcInteger* pValue = ARV_GC_INTEGER(arv_gc_get_node(pGc, "Value"));
    GError* pError = nullptr;
    arv_gc_integer_set_value(pValue, 17, &pError);
    for (auto _ : state)
        benchmark::DoNotOptimize(arv_gc_integer_get_value(pValue, &pError));
    // One check after the loop covers the set and the gets, which keeps the test out of the
    // measured time. The message belongs to the error, so it is handed over before g_clear_error
    // frees it.
    if (pError != nullptr) {
        state.SkipWithError(pError->message);
        g_clear_error(&pError);
    }
    // The node pointer is borrowed from the node map and must not be used after this.
    g_object_unref(pGc);
}

void readFloatAravis(benchmark::State& state)
{
    ArvGc* pGc = aravisNodeMap();
    ArvGcFloat* pRatio = ARV_GC_FLOAT(arv_gc_get_node(pGc, "Ratio"));
    GError* pError = nullptr;
    arv_gc_float_set_value(pRatio, 1.5, &pError);
    for (auto _ : state)
        benchmark::DoNotOptimize(arv_gc_float_get_value(pRatio, &pError));
    if (pError != nullptr) {
        state.SkipWithError(pError->message);
        g_clear_error(&pError);
    }
    g_object_unref(pGc);
}

} // namespace

int main(int argc, char** argv)
{
    // This first call creates the device. It stands before the registrations because each of the
    // four benchmarks needs the device.
    if (fakeDevice().device() == nullptr) {
        std::fprintf(stderr, "genICamAdapter_bench: aravis cannot create its fake device\n");
        return 1;
    }
    // Two rows are compared when their names agree up to the last part; that part, "ours" or
    // "aravis", is the key given to the reporter below.
    benchmark::RegisterBenchmark("readCachedInteger/1/1/ours", readIntegerOurs);
    benchmark::RegisterBenchmark("readCachedInteger/1/1/aravis", readIntegerAravis);
    benchmark::RegisterBenchmark("writeUnchangedFloat/1/1/ours", writeUnchangedFloatOurs);
    benchmark::RegisterBenchmark("writeUnchangedFloat/1/1/aravis", readFloatAravis);
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter("GenICam adapter: our time over aravis's", "operation", "ours", {{"aravis", "aravis"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
