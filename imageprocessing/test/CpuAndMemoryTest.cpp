// Processor features and aligned memory.
#include "falcrum/falcrum.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>

namespace {

#define FALCRUM_TEST_BIT(bit, name) | (bit)
constexpr Ipp64u kAllTableBits = 0 FALCRUM_CPU_FEATURE_TABLE(FALCRUM_TEST_BIT);
#undef FALCRUM_TEST_BIT

TEST(ippGetCpuFeatures, ReportsOnlyBitsOfTheNameTable)
{
    Ipp64u mask = ~0ULL;
    ASSERT_EQ(ippGetCpuFeatures(&mask, nullptr), ippStsNoErr);
    EXPECT_EQ(mask & ~kAllTableBits, 0u);
#if defined(__x86_64__)
    // Every x86-64 processor has these.
    EXPECT_NE(mask & 0x1u, 0u) << "MMX";
    EXPECT_NE(mask & 0x2u, 0u) << "SSE";
    EXPECT_NE(mask & 0x4u, 0u) << "SSE2";
#endif
}

TEST(ippGetCpuFeatures, AgreesWithProcessorForAvx2AndSse42)
{
#if defined(__x86_64__)
    Ipp64u mask = 0;
    ASSERT_EQ(ippGetCpuFeatures(&mask, nullptr), ippStsNoErr);
    EXPECT_EQ((mask & 0x2000u) != 0, __builtin_cpu_supports("avx2") != 0);
    EXPECT_EQ((mask & 0x80u) != 0, __builtin_cpu_supports("sse4.2") != 0);
#else
    GTEST_SKIP() << "x86 only";
#endif
}

TEST(ippGetCpuFeatures, FillsCpuidLeafOneAndRejectsNullMask)
{
    Ipp32u regs[4] = {};
    Ipp64u mask = 0;
    ASSERT_EQ(ippGetCpuFeatures(&mask, regs), ippStsNoErr);
#if defined(__x86_64__)
    // EDX bit 23 is MMX, bit 26 SSE2.
    EXPECT_NE(regs[3] & (1u << 23), 0u);
    EXPECT_NE(regs[3] & (1u << 26), 0u);
#endif
    EXPECT_EQ(ippGetCpuFeatures(nullptr, regs), ippStsNullPtrErr);
}

TEST(ippGetCpuFeatures, NameTableHasDistinctSingleBitsAndNames)
{
    std::set<Ipp64u> bits;
    std::set<std::string> names;
    int rows = 0;
#define FALCRUM_TEST_ROW(bit, name)                                                                                    \
    ++rows;                                                                                                            \
    EXPECT_EQ((bit) & ((bit)-1), 0u) << name;                                                                          \
    bits.insert(bit);                                                                                                  \
    names.insert(name);
    FALCRUM_CPU_FEATURE_TABLE(FALCRUM_TEST_ROW)
#undef FALCRUM_TEST_ROW
    EXPECT_EQ(static_cast<int>(bits.size()), rows);
    EXPECT_EQ(static_cast<int>(names.size()), rows);
}

TEST(ippMalloc, ReturnsWritable64ByteAlignedBlocks)
{
    for (const int length : {1, 3, 63, 64, 65, 1000, 1 << 20}) {
        void* p = ippMalloc(length);
        ASSERT_NE(p, nullptr) << length;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 64, 0u) << length;
        std::memset(p, 0x5A, static_cast<std::size_t>(length));
        ippFree(p);
    }
}

TEST(ippMalloc, ReturnsNullForLengthBelowOne)
{
    EXPECT_EQ(ippMalloc(0), nullptr);
    EXPECT_EQ(ippMalloc(-5), nullptr);
    ippFree(nullptr);
}

} // namespace
