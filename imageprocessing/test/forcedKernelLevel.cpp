// A run forced to a kernel level the processor does not exceed repeats the default run: its cases are skipped.
#include <falcrum/falcrum.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr Ipp64u kV3Features = 0x00002000ULL | 0x00004000ULL | 0x00008000ULL | 0x00010000ULL; // AVX2 FMA BMI1 BMI2
constexpr Ipp64u kV4Features = 0x00200000ULL | 0x00800000ULL | 0x01000000ULL | 0x02000000ULL; // AVX-512 F DQ BW VL

// Whether the processor has a level above the forced one, which the run without the variable takes.
bool hasLevelAbove(const char* pForced)
{
    Ipp64u mask = 0;
    if (ippGetCpuFeatures(&mask, nullptr) != ippStsNoErr) {
        return true;
    }
    const Ipp64u above = std::strcmp(pForced, "portable") == 0 ? kV3Features
                         : std::strcmp(pForced, "v3") == 0     ? kV4Features
                                                               : 0;
    return above != 0 && (mask & above) == above;
}

class ForcedKernelLevel : public testing::Environment
{
public:
    void SetUp() override
    {
        const char* const pForced = std::getenv("FALCRUM_KERNEL_LEVEL");
        if (pForced != nullptr && !hasLevelAbove(pForced)) {
            GTEST_SKIP() << "FALCRUM_KERNEL_LEVEL=" << pForced
                         << " is this processor's own level: the run without it takes these kernels";
        }
    }
};

[[maybe_unused]] testing::Environment* const kForcedKernelLevel =
    testing::AddGlobalTestEnvironment(new ForcedKernelLevel);

} // namespace
