// Processor feature and cache queries, and aligned memory.
#include "cacheSizes.h"
#include "primitiveSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

using namespace falcrum;

namespace {

constexpr std::size_t kAlignmentBytes = 64;

struct FeatureProbe
{
    Ipp64u bit;
    bool (*isPresent)();
};

#if defined(__x86_64__) || defined(__i386__)
#if defined(__clang__)
// clang 14 has no __builtin_cpu_supports name for MOVBE, RDRAND, F16C, ADX, RDSEED and SHA: their
// probes read CPUID as GCC's runtime does, F16C only where the system saves the AVX registers.
bool hasLeaf1EcxBit(unsigned bit)
{
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit) != 0;
}

bool hasLeaf7EbxBit(unsigned bit)
{
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    return __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0 && (ebx & bit) != 0;
}

// XCR0 bits 1 and 2: the system saves the SSE and AVX registers.
bool isAvxStateSaved()
{
    if (!hasLeaf1EcxBit(bit_OSXSAVE)) {
        return false;
    }
    unsigned low = 0;
    unsigned high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (low & 0x6u) == 0x6u;
}

#define FALCRUM_CPUID_PROBE(name, test) [] { return test; }
#else
#define FALCRUM_CPUID_PROBE(name, test) FALCRUM_PROBE(name)
#endif

// __builtin_cpu_supports takes only literal names, hence one probe per feature. The order is the
// one of FALCRUM_CPU_FEATURE_TABLE.
#define FALCRUM_PROBE(name) [] { return __builtin_cpu_supports(name) != 0; }
const FeatureProbe kProbes[] = {
    {0x00000001ULL, FALCRUM_PROBE("mmx")},
    {0x00000002ULL, FALCRUM_PROBE("sse")},
    {0x00000004ULL, FALCRUM_PROBE("sse2")},
    {0x00000008ULL, FALCRUM_PROBE("sse3")},
    {0x00000010ULL, FALCRUM_PROBE("ssse3")},
    {0x00000020ULL, FALCRUM_CPUID_PROBE("movbe", hasLeaf1EcxBit(bit_MOVBE))},
    {0x00000040ULL, FALCRUM_PROBE("sse4.1")},
    {0x00000080ULL, FALCRUM_PROBE("sse4.2")},
    {0x00000100ULL, FALCRUM_PROBE("avx")},
    {0x00000200ULL, FALCRUM_PROBE("aes")},
    {0x00000400ULL, FALCRUM_PROBE("pclmul")},
    {0x00000800ULL, FALCRUM_CPUID_PROBE("rdrnd", hasLeaf1EcxBit(bit_RDRND))},
    {0x00001000ULL, FALCRUM_CPUID_PROBE("f16c", hasLeaf1EcxBit(bit_F16C) && isAvxStateSaved())},
    {0x00002000ULL, FALCRUM_PROBE("avx2")},
    {0x00004000ULL, FALCRUM_PROBE("fma")},
    {0x00008000ULL, FALCRUM_PROBE("bmi")},
    {0x00010000ULL, FALCRUM_PROBE("bmi2")},
    {0x00020000ULL, FALCRUM_CPUID_PROBE("adx", hasLeaf7EbxBit(bit_ADX))},
    {0x00040000ULL, FALCRUM_CPUID_PROBE("rdseed", hasLeaf7EbxBit(bit_RDSEED))},
    {0x00080000ULL, FALCRUM_CPUID_PROBE("sha", hasLeaf7EbxBit(bit_SHA))},
    {0x00100000ULL, FALCRUM_PROBE("popcnt")},
    {0x00200000ULL, FALCRUM_PROBE("avx512f")},
    {0x00400000ULL, FALCRUM_PROBE("avx512cd")},
    {0x00800000ULL, FALCRUM_PROBE("avx512dq")},
    {0x01000000ULL, FALCRUM_PROBE("avx512bw")},
    {0x02000000ULL, FALCRUM_PROBE("avx512vl")},
};
#undef FALCRUM_PROBE
#undef FALCRUM_CPUID_PROBE
#endif

// Every probe bit is a bit of the public table, and the other way round.
constexpr Ipp64u kTableMask = 0
#define FALCRUM_TABLE_BIT(bit, name) | (bit)
    FALCRUM_CPU_FEATURE_TABLE(FALCRUM_TABLE_BIT)
#undef FALCRUM_TABLE_BIT
    ;

Ipp64u probedMask()
{
    Ipp64u mask = 0;
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    for (const FeatureProbe& probe : kProbes) {
        if (probe.isPresent()) {
            mask |= probe.bit;
        }
    }
#endif
    return mask & kTableMask;
}

KernelLevel probedLevel()
{
    const Ipp64u mask = probedMask();
    constexpr Ipp64u kV3 = 0x00002000ULL | 0x00004000ULL | 0x00008000ULL | 0x00010000ULL; // AVX2 FMA BMI1 BMI2
    constexpr Ipp64u kV4 = kV3 | 0x00200000ULL | 0x00800000ULL | 0x01000000ULL | 0x02000000ULL; // F DQ BW VL
    if ((mask & kV4) == kV4) {
        return KernelLevel::V4;
    }
    return (mask & kV3) == kV3 ? KernelLevel::V3 : KernelLevel::Portable;
}

KernelLevel requestedLevel(KernelLevel probed)
{
    const char* const text = std::getenv("FALCRUM_KERNEL_LEVEL");
    KernelLevel wanted = probed;
    if (text == nullptr) {
        return probed;
    }
    if (std::strcmp(text, "portable") == 0) {
        wanted = KernelLevel::Portable;
    } else if (std::strcmp(text, "v3") == 0) {
        wanted = KernelLevel::V3;
    }
    return wanted < probed ? wanted : probed;
}

} // namespace

long long falcrum::coreCacheBytes()
{
    static const long long bytes = chooseCoreCacheBytes(kernelLevel2CacheBytes("/sys/devices/system/cpu/cpu0/cache"),
                                                        sysconf(_SC_LEVEL2_CACHE_SIZE));
    return bytes;
}

long long falcrum::lastLevelCacheBytes()
{
    static const long long bytes = chooseLastLevelCacheBytes(
        kernelLastLevelCacheBytes("/sys/devices/system/cpu/cpu0/cache"), sysconf(_SC_LEVEL3_CACHE_SIZE));
    return bytes;
}

KernelLevel falcrum::kernelLevel()
{
    static const KernelLevel level = requestedLevel(probedLevel());
    return level;
}

extern "C" {

FALCRUM_API IppStatus ippGetCpuFeatures(Ipp64u* pFeaturesMask, Ipp32u pCpuidInfoRegs[4])
{
    if (pFeaturesMask == nullptr) {
        return ippStsNullPtrErr;
    }
    if (pCpuidInfoRegs != nullptr) {
        unsigned regs[4] = {0, 0, 0, 0};
#if defined(__x86_64__) || defined(__i386__)
        if (__get_cpuid(1, &regs[0], &regs[1], &regs[2], &regs[3]) == 0) {
            regs[0] = regs[1] = regs[2] = regs[3] = 0;
        }
#endif
        for (int k = 0; k < 4; ++k) {
            pCpuidInfoRegs[k] = regs[k];
        }
    }
    *pFeaturesMask = probedMask();
    return ippStsNoErr;
}

FALCRUM_API void* ippMalloc(int length)
{
    if (length < 1) {
        return nullptr;
    }
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t rounded =
        (static_cast<std::size_t>(length) + kAlignmentBytes - 1) / kAlignmentBytes * kAlignmentBytes;
    return std::aligned_alloc(kAlignmentBytes, rounded);
}

FALCRUM_API void ippFree(void* ptr)
{
    std::free(ptr);
}

} // extern "C"
