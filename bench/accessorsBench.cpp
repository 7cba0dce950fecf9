/*
 * Times four reads through the component accessor (a string, an integer as text, a name, a list
 * entry) and reports heap allocations per iteration beside the time. Each benchmark builds its own
 * tree, binds an accessor to one of its handles and passes the read to runCounted, which owns the
 * timed loop. Tree and accessor exist before the counter is first read, so building them is
 * neither timed nor counted.
 */
#include "driverframework/CComponentAccessor.h"

#include <benchmark/benchmark.h>

#include "allocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

// Allocations of this program's own code are counted (the tree's live in its shared library), so each benchmark
// reports what the accessor itself allocates per iteration.

namespace {

constexpr uint32_t kReadWrite = cfReadAccess | cfWriteAccess;

// A list in "root" with a string property (a 40-character value) and an integer property.
struct CBenchTree
{
    CBenchTree()
    {
        hList = zv::CComponentAccessor(0).createList("AccessorBench", 0, kReadWrite);
        ParamRecord out{};
        zvCompGetParam(hList, pidListHandle, nullptr, 0, &out, 1, 1);
        HOBJ cell = 0xFFFF;
        zvPropListRegisterProp(out.value.hObj, "Text", 4, 1, kReadWrite, nullptr, &cell, 1);
        hText = cell;
        // The first registration left a handle in cell, so the start value is set again before the
        // second.
        cell = 0xFFFF;
        zvPropListRegisterProp(out.value.hObj, "Number", 1, 1, kReadWrite, nullptr, &cell, 1);
        hNumber = cell;
        ZvValSlot slot{};
        slot.textVal = "a text of forty characters, more or less";
        ZvValBufferView view{4, 1, &slot};
        zvPropSetVal(hText, &view, 0, 1, nullptr, 0, 1);
    }
    // The library may call a benchmark function several times while it settles the iteration
    // count, so each call removes its list before the next creates one of that name.
    ~CBenchTree() { zv::CComponentAccessor(hList).deleteList(); }

    HOBJ hList = INVALID_ID;
    HOBJ hText = INVALID_ID;
    HOBJ hNumber = INVALID_ID;
};

template <typename TBody> void runCounted(benchmark::State& state, TBody body)
{
    const uint64_t before = g_allocations.load();
    for (auto _ : state) {
        body();
    }
    // Read after the loop: 3000 allocations in 1000 iterations give 3.
    state.counters["allocs/iter"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
}

void BM_ReadString(benchmark::State& state)
{
    CBenchTree tree;
    const zv::CComponentAccessor text(tree.hText);
    runCounted(state, [&] { benchmark::DoNotOptimize(text.readString()); });
}
BENCHMARK(BM_ReadString);

void BM_ReadValueAsString(benchmark::State& state)
{
    CBenchTree tree;
    const zv::CComponentAccessor number(tree.hNumber);
    runCounted(state, [&] { benchmark::DoNotOptimize(number.readValueAsString()); });
}
BENCHMARK(BM_ReadValueAsString);

void BM_GetName(benchmark::State& state)
{
    CBenchTree tree;
    const zv::CComponentAccessor number(tree.hNumber);
    runCounted(state, [&] { benchmark::DoNotOptimize(number.getStringParam(pidName)); });
}
BENCHMARK(BM_GetName);

void BM_GetListEntry(benchmark::State& state)
{
    CBenchTree tree;
    const zv::CComponentAccessor number(tree.hNumber);
    runCounted(state, [&] { benchmark::DoNotOptimize(number.getListEntry(1)); });
}
BENCHMARK(BM_GetListEntry);

} // namespace

BENCHMARK_MAIN();
