/*
 * Times reading, writing and formatting of property values. The benchmarks that work on a property
 * get it from makeProperty, which starts from a new registry, then note the allocation count and
 * run the loop; reportAllocations turns the difference into a count per iteration. The note has to
 * be taken after the setup, or the setup's allocations would be counted as well.
 */
#include "CAccessToken.h"
#include "CPropList.h"
#include "CPropListRegistry.h"
#include "CProperty.h"
#include "ValBuffer.h"
#include "valueText.h"

#include <benchmark/benchmark.h>

#include "allocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

// Every allocation of the process is counted (allocationCounter.h), so that each benchmark reports its allocations per iteration.

namespace {

constexpr uint32_t kRW = cfReadAccess | cfWriteAccess;

// The returned reference holds until the next call, which destroys the registry.
zv::CProperty& makeProperty(int32_t type, const char* name, uint32_t flags = kRW)
{
    zv::CPropListRegistry::destroy();
    auto& root = *zv::CPropListRegistry::instance().root();
    auto* pList = new zv::CPropList("Setting", &root, 0, kRW);
    root.registerComponent(pList);
    auto pProperty = zv::createProperty(type, name, pList, 1, flags, "");
    pList->registerComponent(pProperty.get());
    // The list already has the raw pointer. Without release() the unique_ptr would delete the
    // property on return, while the list and the caller still refer to it.
    return *pProperty.release();
}

void reportAllocations(benchmark::State& state, uint64_t before)
{
    // 2000 allocations in 1000 iterations show as 2. The counter covers the whole process, so
    // allocations of other threads during the loop are included.
    state.counters["allocs/iter"] = benchmark::Counter(static_cast<double>(g_allocations.load() - before) /
                                                       static_cast<double>(state.iterations()));
}

// The key picks what is written: the benchmark below passes limitMin, limitMax and limitInc, while
// the timed writes use key 0.
void setInt(zv::CProperty& property, int key, int32_t value)
{
    zv::ValBuffer buffer(zv::vtInt, 1);
    buffer[0] = zv::slotFromInt(value);
    property.setVal(zv::CAccessToken::fullAccess(), buffer.view(), key);
}

void BM_ReadInt(benchmark::State& state)
{
    zv::CProperty& property = makeProperty(zv::vtInt, "Gain");
    const uint64_t before = g_allocations.load();
    for (auto _ : state) {
        // Built inside the loop, so the buffer's time and allocations belong to the result.
        zv::ValBuffer buffer(zv::vtInt, 1);
        property.getVal(buffer.view(), 0);
        benchmark::DoNotOptimize(buffer[0].intVal);
    }
    reportAllocations(state, before);
}
BENCHMARK(BM_ReadInt);

void BM_WriteIntWithLimits(benchmark::State& state)
{
    zv::CProperty& property = makeProperty(zv::vtInt, "Gain");
    setInt(property, zv::limitMin, 0);
    setInt(property, zv::limitMax, 1000);
    setInt(property, zv::limitInc, 4);
    int32_t value = 0;
    const uint64_t before = g_allocations.load();
    for (auto _ : state) {
        zv::ValBuffer buffer(zv::vtInt, 1);
        buffer[0] = zv::slotFromInt(value);
        benchmark::DoNotOptimize(property.setVal(zv::CAccessToken::fullAccess(), buffer.view(), 0));
        // Steps through 0, 7, 14 up to 994, then 1, 8 and so on. Every value from 0 to 999 comes
        // up, inside the limits, but only one in four is a multiple of the increment 4.
        value = (value + 7) % 1000;
    }
    reportAllocations(state, before);
}
BENCHMARK(BM_WriteIntWithLimits);

void BM_WriteUnchangedDouble(benchmark::State& state)
{
    zv::CProperty& property = makeProperty(zv::vtFloat, "Exposure");
    zv::ValBuffer buffer(zv::vtFloat, 1);
    // Filled once: from the second iteration on, each write repeats the same 20000.0.
    buffer[0] = zv::slotFromDouble(20000.0);
    const uint64_t before = g_allocations.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(property.setVal(zv::CAccessToken::fullAccess(), buffer.view(), 0));
    reportAllocations(state, before);
}
BENCHMARK(BM_WriteUnchangedDouble);

void BM_WriteEnumerationValue(benchmark::State& state)
{
    zv::CProperty& property = makeProperty(zv::vtInt, "Mode");
    // Registers Mode0 to Mode7 for the values 0 to 7, the same range the loop cycles through, so
    // each written value has an entry and differs from the one before.
    for (int i = 0; i < 8; ++i)
        property.registerTranslationEntry("Mode" + std::to_string(i), zv::slotFromInt(i));
    int32_t value = 0;
    const uint64_t before = g_allocations.load();
    for (auto _ : state) {
        zv::ValBuffer buffer(zv::vtInt, 1);
        buffer[0] = zv::slotFromInt(value);
        benchmark::DoNotOptimize(property.setVal(zv::CAccessToken::fullAccess(), buffer.view(), 0));
        value = (value + 1) % 8;
    }
    reportAllocations(state, before);
}
BENCHMARK(BM_WriteEnumerationValue);

void BM_ValueToTextWithCallerFormat(benchmark::State& state)
{
    // Works on a bare slot without a property, and reports time only.
    const zv::ValSlot slot = zv::slotFromDouble(3.14159);
    for (auto _ : state)
        benchmark::DoNotOptimize(zv::valueToText(zv::vtFloat, slot, "%.3f ms"));
}
BENCHMARK(BM_ValueToTextWithCallerFormat);

} // namespace

BENCHMARK_MAIN();
