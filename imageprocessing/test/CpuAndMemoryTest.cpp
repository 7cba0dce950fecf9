// Processor features and aligned memory.
#include "falcrum/falcrum.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <set>
#include <string>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

// Turns a row of the feature table into an operator and its bit, dropping the name, so the next
// line becomes 0 | (first) | (second) and so on; the leading 0 is the first operator's left
// operand.
#define FALCRUM_TEST_BIT(bit, name) | (bit)
constexpr Ipp64u kAllTableBits = 0 FALCRUM_CPU_FEATURE_TABLE(FALCRUM_TEST_BIT);
#undef FALCRUM_TEST_BIT

TEST(ippGetCpuFeatures, ReportsOnlyBitsOfTheNameTable)
{
    // Starts with all bits set, so the call has to overwrite the mask: if it only added bits,
    // those outside the table would stay set.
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
    // Both sides are reduced to bool before they are compared: the builtin returns some nonzero
    // int for a present feature, not necessarily 1, and the mask gives 0x2000.
    EXPECT_EQ((mask & 0x2000u) != 0, __builtin_cpu_supports("avx2") != 0);
    EXPECT_EQ((mask & 0x80u) != 0, __builtin_cpu_supports("sse4.2") != 0);
#else
    GTEST_SKIP() << "x86 only";
#endif
}

#if defined(__x86_64__)
// A feature bit as CPUID reports it, and the register state (XCR0 bits) the system must save before
// it counts as present.
enum class CpuidRegister
{
    Leaf1Ecx,
    Leaf1Edx,
    Leaf7Ebx,
};

// Ties one bit of the library's mask to the CPUID bit that must decide it. savedState holds the
// XCR0 bits needed as well; 0 means that the feature needs none.
struct CpuidCase
{
    const char* name;
    Ipp64u bit;
    CpuidRegister where;
    unsigned cpuidBit;
    unsigned savedState;
};

constexpr unsigned kAvxState = 0x06u;    // SSE, AVX
constexpr unsigned kAvx512State = 0xE6u; // SSE, AVX, opmask, both halves of ZMM

// Both cpuid.h helpers return 0 when the processor lacks the leaf, and the bit then counts as
// absent. Leaf 7 has subleaves and needs the counted form, here with subleaf 0.
bool isInCpuid(CpuidRegister where, unsigned bit)
{
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (where == CpuidRegister::Leaf7Ebx) {
        return __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0 && (ebx & bit) != 0;
    }
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) {
        return false;
    }
    return ((where == CpuidRegister::Leaf1Ecx ? ecx : edx) & bit) != 0;
}

// The low half of XCR0, or 0 where the system has not enabled XSAVE. That check must come first,
// as xgetbv raises an invalid-opcode fault without OSXSAVE.
unsigned savedRegisterState()
{
    if (!isInCpuid(CpuidRegister::Leaf1Ecx, bit_OSXSAVE)) {
        return 0;
    }
    unsigned low = 0;
    unsigned high = 0;
    // ECX 0 selects XCR0, returned in EDX:EAX. high is not read, but has to be an output so that
    // the compiler knows EDX is overwritten.
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return low;
}

void PrintTo(const CpuidCase& c, std::ostream* os)
{
    *os << c.name;
}

class CpuFeatureBit : public ::testing::TestWithParam<CpuidCase>
{
};

// Each compiler asks for some features by its own means (clang names fewer of them than GCC).
TEST_P(CpuFeatureBit, IsSetExactlyWhereCpuidAndTheSystemHaveIt)
{
    const CpuidCase& c = GetParam();
    // All the needed state bits must be there: with XCR0 at 0x07, masking with 0x06 gives 0x06 and
    // the AVX state is complete, while masking with 0xE6 also gives 0x06 and the AVX-512 state is
    // not. A savedState of 0 passes even without XSAVE.
    const bool expected = isInCpuid(c.where, c.cpuidBit) && (savedRegisterState() & c.savedState) == c.savedState;
    Ipp64u mask = 0;
    ASSERT_EQ(ippGetCpuFeatures(&mask, nullptr), ippStsNoErr);
    EXPECT_EQ((mask & c.bit) != 0, expected);
}

// The case names become part of the test names, where GoogleTest accepts letters, digits and
// underscores, hence SSE4_1.
INSTANTIATE_TEST_SUITE_P(
    Features, CpuFeatureBit,
    ::testing::Values(CpuidCase{"MMX", 0x00000001ULL, CpuidRegister::Leaf1Edx, bit_MMX, 0},
                      CpuidCase{"SSE", 0x00000002ULL, CpuidRegister::Leaf1Edx, bit_SSE, 0},
                      CpuidCase{"SSE2", 0x00000004ULL, CpuidRegister::Leaf1Edx, bit_SSE2, 0},
                      CpuidCase{"SSE3", 0x00000008ULL, CpuidRegister::Leaf1Ecx, bit_SSE3, 0},
                      CpuidCase{"SSSE3", 0x00000010ULL, CpuidRegister::Leaf1Ecx, bit_SSSE3, 0},
                      CpuidCase{"MOVBE", 0x00000020ULL, CpuidRegister::Leaf1Ecx, bit_MOVBE, 0},
                      CpuidCase{"SSE4_1", 0x00000040ULL, CpuidRegister::Leaf1Ecx, bit_SSE4_1, 0},
                      CpuidCase{"SSE4_2", 0x00000080ULL, CpuidRegister::Leaf1Ecx, bit_SSE4_2, 0},
                      CpuidCase{"AVX", 0x00000100ULL, CpuidRegister::Leaf1Ecx, bit_AVX, kAvxState},
                      CpuidCase{"AES", 0x00000200ULL, CpuidRegister::Leaf1Ecx, bit_AES, 0},
                      CpuidCase{"CLMUL", 0x00000400ULL, CpuidRegister::Leaf1Ecx, bit_PCLMUL, 0},
                      CpuidCase{"RDRAND", 0x00000800ULL, CpuidRegister::Leaf1Ecx, bit_RDRND, 0},
                      CpuidCase{"F16C", 0x00001000ULL, CpuidRegister::Leaf1Ecx, bit_F16C, kAvxState},
                      CpuidCase{"AVX2", 0x00002000ULL, CpuidRegister::Leaf7Ebx, bit_AVX2, kAvxState},
                      CpuidCase{"FMA", 0x00004000ULL, CpuidRegister::Leaf1Ecx, bit_FMA, kAvxState},
                      CpuidCase{"BMI1", 0x00008000ULL, CpuidRegister::Leaf7Ebx, bit_BMI, 0},
                      CpuidCase{"BMI2", 0x00010000ULL, CpuidRegister::Leaf7Ebx, bit_BMI2, 0},
                      CpuidCase{"ADX", 0x00020000ULL, CpuidRegister::Leaf7Ebx, bit_ADX, 0},
                      CpuidCase{"RDSEED", 0x00040000ULL, CpuidRegister::Leaf7Ebx, bit_RDSEED, 0},
                      CpuidCase{"SHA", 0x00080000ULL, CpuidRegister::Leaf7Ebx, bit_SHA, 0},
                      CpuidCase{"POPCNT", 0x00100000ULL, CpuidRegister::Leaf1Ecx, bit_POPCNT, 0},
                      CpuidCase{"AVX512F", 0x00200000ULL, CpuidRegister::Leaf7Ebx, bit_AVX512F, kAvx512State},
                      CpuidCase{"AVX512CD", 0x00400000ULL, CpuidRegister::Leaf7Ebx, bit_AVX512CD, kAvx512State},
                      CpuidCase{"AVX512DQ", 0x00800000ULL, CpuidRegister::Leaf7Ebx, bit_AVX512DQ, kAvx512State},
                      CpuidCase{"AVX512BW", 0x01000000ULL, CpuidRegister::Leaf7Ebx, bit_AVX512BW, kAvx512State},
                      CpuidCase{"AVX512VL", 0x02000000ULL, CpuidRegister::Leaf7Ebx, bit_AVX512VL, kAvx512State}),
    [](const auto& info) { return std::string(info.param.name); });
#endif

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
    // The mask is required even when registers are asked for, while the tests above pass null
    // registers and expect success.
    EXPECT_EQ(ippGetCpuFeatures(nullptr, regs), ippStsNullPtrErr);
}

TEST(ippGetCpuFeatures, NameTableHasDistinctSingleBitsAndNames)
{
    // A set drops duplicates, so a repeated bit or name leaves it smaller than the number of rows.
    std::set<Ipp64u> bits;
    std::set<std::string> names;
    int rows = 0;
// Expands to statements in the test body, one group a row. x & (x - 1) clears the lowest set bit:
// 0x80 & 0x7F is 0, but a two-bit 0x3 & 0x2 leaves 2.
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
    // The lengths 63, 64 and 65 lie around the alignment itself, and 1 and 3 show that a block
    // much smaller than 64 bytes is aligned as well.
    for (const int length : {1, 3, 63, 64, 65, 1000, 1 << 20}) {
        void* p = ippMalloc(length);
        // Has to end the test on null, since the memset below would write through the pointer.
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
    // There is no expectation here: the call only has to return, so that the null ippMalloc gives
    // for a bad length can be passed to ippFree like a block.
    ippFree(nullptr);
}

} // namespace
