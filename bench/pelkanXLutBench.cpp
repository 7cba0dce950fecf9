// IsSettingUnchangedCustom of the X layout for a request whose four 16 KiB hardware tables equal those the camera
// has (the standard comparison included), against one memcmp of two 64 KiB blocks. Goal: at most 1.2.
#include "pelkanXFuncFixture.h"

#include "driverframework/CProcHead.h"
#include "ratioReporter.h"

#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The command line, kept by main because the benchmark library is initialized only inside the test
// body, where the fixture exists.
int g_argc = 0;
char** g_argv = nullptr;

constexpr uint64_t kLUTBase = 0x3600;
constexpr uint64_t kValueAllAddress = 0x8000;
// 4096 words of 4 bytes make the 16384 bytes that the LUTValueAll register declares as its length.
constexpr size_t kTableWords = 4096;

std::string lutNodes()
{
    using namespace zv::test;
    // The four single registers follow each other in steps of 4 bytes: 0x3600, 0x3604, 0x3608 and
    // 0x360C. The index limit of 4095 matches the 4096 words of a table.
    return enumXml("LUTSelector", kLUTBase, {"Green", "Red", "GreenBlue", "Blue"}) +
           boolXml("LUTEnable", kLUTBase + 4) + rangedIntXml("LUTIndex", kLUTBase + 8, 0, 4095) +
           intXml("LUTValue", kLUTBase + 12) + "<Register Name=\"LUTValueAll\"><Address>" +
           std::to_string(kValueAllAddress) +
           "</Address><Length>16384</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></Register>";
}

class PelkanXLutBench : public zv::test::PelkanXFuncTest
{
};

// Brings one request into the state where the camera already has its tables, checks that state,
// and only then registers and runs the two timed loops. The ASSERT macros leave the test at once,
// so no figures appear when the set-up fails.
TEST_F(PelkanXLutBench, UnchangedTablesAgainstAMemcmp)
{
    zv::test::TestXFunc& func = buildX(lutNodes());
    m_pDriver->createSystemLists();
    m_pDriver->createRequestTemplate();
    const HOBJ hBase = m_pDriver->CreateSetting("Base", "");
    const HOBJ hHeads = zv::CComponentAccessor(0).createList("benchXLutHeads", 0, cfReadAccess | cfWriteAccess);
    HOBJ hRequest = INVALID_ID;
    ASSERT_EQ(zvPropListDerive(&hRequest, zv::treecalls::listOf(m_pDriver->GetRequestTemplate()), "Entry 0", 1), 0);
    HOBJ hEntry = 0;
    ASSERT_EQ(zvPropListRegisterList(zv::treecalls::listOf(hHeads), hRequest, &hEntry, 1), 0);
    zv::CProcHead head(hEntry, *m_pDriver);
    head.BindRequestControl(
        zv::treecalls::entryOf(zv::treecalls::firstEntryOf(m_pDriver->GetRequestControlsList()), 0));
    // The setting's handle goes into the request control first; the binding is updated afterwards
    // so that it can take the new handle into account.
    zv::treecalls::writeInt32(head.GetRequestControlSetting(), static_cast<int32_t>(hBase));
    head.UpdateRequestControlBinding();
    zv::CProcHead::LUTData& lut = head.GetLUTData();
    lut.isEnabled = true;
    lut.implementation = 0;
    // No value occurs in two tables, so a mix-up of tables would show as a difference. Table 1
    // starts at 7919 and its word 2 is 7925; the largest value is 3 * 7919 + 4095 * 3 = 36042.
    for (size_t t = 0; t < 4; ++t) {
        lut.tables[t].resize(kTableWords);
        for (size_t i = 0; i < kTableWords; ++i)
            lut.tables[t][i] = static_cast<int32_t>(t * 7919 + i * 3);
    }
    // The snapshot comes after the tables are filled, since the data fetched next by request
    // number is what UpdateSensor and the comparisons work on.
    func.SnapshotRequestSetting(head);
    auto* pData = dynamic_cast<zv::CGenTLFunc::CData*>(func.GetData(head.GetRequestNr()));
    ASSERT_NE(pData, nullptr);
    // The camera takes the setting once; afterwards the request is unchanged.
    ASSERT_EQ(func.UpdateSensor(*pData, head), 0);
    // Without equal tables the loop below would time a comparison that may stop early, and the
    // ratio would mean nothing.
    ASSERT_TRUE(func.IsLUTUnchanged(*pData, head));
    // Prints 1 when the standard comparison agrees as well; with 0 the layout row would stand for
    // a request seen as changed.
    std::printf("unchanged as a whole: %d\n", func.IsSettingUnchangedCustom(*pData, head) ? 1 : 0);
    // Keeps the logging of producer calls out of the timed loops.
    client().setCallLogging(false);

    // The lambda refers to locals of this test, so it has to run before the test body ends.
    benchmark::RegisterBenchmark("Tables/64KiB/1/layout", [&](benchmark::State& state) {
        for (auto _ : state) {
            const bool same = func.IsSettingUnchangedCustom(*pData, head);
            benchmark::DoNotOptimize(same);
        }
    });
    benchmark::RegisterBenchmark("Tables/64KiB/1/memcmp", [&](benchmark::State& state) {
        // Two separate blocks with equal contents force memcmp to read all 65536 bytes. Table t
        // lies at t * 16384, so table 2 starts at byte 32768.
        std::vector<uint8_t> a(4 * 16384);
        std::vector<uint8_t> b(4 * 16384);
        for (size_t t = 0; t < 4; ++t) {
            std::memcpy(a.data() + t * 16384, lut.tables[t].data(), 16384);
            std::memcpy(b.data() + t * 16384, lut.tables[t].data(), 16384);
        }
        for (auto _ : state) {
            // Hides the blocks from the optimizer, which could otherwise take the comparison out
            // of the loop as its input never changes.
            benchmark::DoNotOptimize(a.data());
            benchmark::DoNotOptimize(b.data());
            const bool same = std::memcmp(a.data(), b.data(), a.size()) == 0;
            benchmark::DoNotOptimize(same);
        }
    });
    benchmark::Initialize(&g_argc, g_argv);
    CRatioReporter reporter("Four unchanged 16 KiB camera tables through the layout's comparison over a memcmp of "
                            "64 KiB (goal: at most 1.2)",
                            "tables", "layout", {{"memcmp", "layout/memcmp"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Drops the registered lambdas while the objects they refer to still exist.
    benchmark::ClearRegisteredBenchmarks();
    zv::CComponentAccessor(hHeads).deleteList();
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Taken after InitGoogleTest, which removes its own flags, so the benchmark library gets what
    // is left.
    g_argc = argc;
    g_argv = argv;
    return RUN_ALL_TESTS();
}
