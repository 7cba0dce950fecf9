/*
 * Probes the processor's x86-64 features, lets an environment variable lower the resulting level,
 * and keeps the outcome for the life of the process.
 */
#include "kernelLevel.h"

#include <cstdlib>
#include <cstring>

namespace zv {

KernelLevel GetProcessorKernelLevel()
{
#if defined(__x86_64__)
    __builtin_cpu_init();
    const bool hasAVX2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
                         __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
    if (!hasAVX2) {
        return KernelLevel::Portable;
    }
    // A kernel built for ZV_TARGET_AVX512 may use any of these features, so a single missing one
    // drops the level to AVX2.
    const bool hasAVX512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                           __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl") &&
                           __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512vnni");
    return hasAVX512 ? KernelLevel::AVX512 : KernelLevel::AVX2;
#else
    return KernelLevel::Portable;
#endif
}

namespace {

KernelLevel requestedLevel(KernelLevel probed)
{
    const char* const pText = std::getenv("FALCRUM_KERNEL_LEVEL");
    KernelLevel wanted = probed;
    if (pText != nullptr && std::strcmp(pText, "portable") == 0) {
        wanted = KernelLevel::Portable;
    } else if (pText != nullptr && std::strcmp(pText, "v3") == 0) {
        wanted = KernelLevel::AVX2;
    }
    // Levels compare by their order in the enum: "v3" on a processor without AVX2 stays Portable,
    // and unrecognised text leaves the probed level.
    return wanted < probed ? wanted : probed;
}

} // namespace

KernelLevel GetKernelLevel()
{
    // The static is initialised once, even when first calls race.
    static const KernelLevel level = requestedLevel(GetProcessorKernelLevel());
    return level;
}

} // namespace zv
