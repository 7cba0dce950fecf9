/*
 * Times four operations of the component tree: a name lookup in one list, a search from the global
 * root, a change notification that has a handler, and a direct method call. The first three build
 * a new registry with 200 leaves through makeList, so nothing carries over between them; the
 * method call needs no tree. Setup stays outside the timed loops.
 */
#include "CCompAccessLock.h"
#include "CMethod.h"
#include "CPropList.h"
#include "CPropListRegistry.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// An empty body, so the method benchmarks time the dispatch around the call.
int doNothing(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t)
{
    return 0;
}

class CBenchLeaf : public zv::CComponent
{
public:
    explicit CBenchLeaf(std::string name) : CComponent(std::move(name), nullptr)
    {
        setSharedData(std::make_shared<zv::CComponentSharedData>(ctPropInt, cfReadAccess | cfWriteAccess, this));
    }
    std::unique_ptr<zv::CComponent> clone(zv::CPropList*, const std::string*, bool) const override { return nullptr; }
};

// A list of 200 leaves in root; the registry is fresh for every benchmark.
zv::CPropList& makeList()
{
    // Destroying the registry comes first, so a list returned by an earlier call must not be used
    // after this one.
    zv::CPropListRegistry::destroy();
    auto& root = *zv::CPropListRegistry::instance().root();
    auto* pList = new zv::CPropList("Setting", &root, 0, cfReadAccess | cfWriteAccess);
    root.registerComponent(pList);
    for (int i = 0; i < 200; ++i)
        pList->registerComponent(new CBenchLeaf("Feature" + std::to_string(i)));
    return *pList;
}

void BM_ComponentHandleByName(benchmark::State& state)
{
    zv::CPropList& list = makeList();
    for (auto _ : state)
        benchmark::DoNotOptimize(list.componentHandle("Feature150", false));
}
BENCHMARK(BM_ComponentHandleByName);

void BM_FindComponentThroughTree(benchmark::State& state)
{
    makeList();
    const zv::CPropList& globalRoot = *zv::CPropListRegistry::instance().globalRoot();
    // Feature199 is the leaf registered last, so a search in registration order has all the others
    // before it.
    for (auto _ : state)
        benchmark::DoNotOptimize(globalRoot.findComponent("Feature199", 0, 0xFFFFFFFF));
}
BENCHMARK(BM_FindComponentThroughTree);

void BM_NotifyWithChangeHandler(benchmark::State& state)
{
    zv::CPropList& list = makeList();
    auto* pHandler = new zv::CMethod("OnChange@i", nullptr, doNothing, nullptr, 0, cfReadAccess);
    list.registerComponent(pHandler);
    zv::CComponent* pLeaf = list.componentAt(10);
    pLeaf->setChangeHandler(pHandler, ctChanged);
    // Made once outside the loop, so its own cost is not part of the time per notification.
    zv::CCompAccessGuard guard;
    for (auto _ : state)
        benchmark::DoNotOptimize(pLeaf->notifyChange(1, 0));
}
BENCHMARK(BM_NotifyWithChangeHandler);

void BM_MethodCall(benchmark::State& state)
{
    // Handed over as a pointer with a count of 2, so the array is declared before the method and
    // outlives it.
    ParamRecord user[2]{};
    zv::CMethod method("Do@ii", nullptr, doNothing, user, 2, cfReadAccess);
    ParamRecord caller[1]{};
    zv::CCompAccessGuard guard;
    for (auto _ : state) {
        int64_t result = 0;
        method.call(0, caller, 1, &result);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_MethodCall);

} // namespace

BENCHMARK_MAIN();
