#pragma once
// The instruction set of the filters' vector kernels, chosen once per process.

namespace zv {

enum class KernelLevel
{
    Portable,
    // AVX2, FMA and BMI2 (x86-64-v3).
    AVX2,
    // AVX-512 F, BW, DQ, VL with VBMI and VNNI.
    AVX512
};

// The widest level the processor has, lowered by the environment variable FALCRUM_KERNEL_LEVEL ("portable", "v3"),
// read once, as libfalcrum's kernels are: one setting lets the tests run every variant of both on one processor.
KernelLevel GetKernelLevel();

// The widest level the processor has.
KernelLevel GetProcessorKernelLevel();

// Whether the AVX2 kernels (or wider ones) run at the process's level.
inline bool HasAVX2Kernels()
{
    return GetKernelLevel() != KernelLevel::Portable;
}

// The kernel of the process's level; kernels of a level the build or the processor lacks are never picked.
template <typename F> F PickKernel(F portable, F avx2, F avx512)
{
    switch (GetKernelLevel()) {
    case KernelLevel::AVX512:
        return avx512;
    case KernelLevel::AVX2:
        return avx2;
    case KernelLevel::Portable:
        break;
    }
    return portable;
}

} // namespace zv

// Target attributes of the kernels of each level; elsewhere than on x86-64 only the portable kernels exist.
#if defined(__x86_64__)
#define ZV_TARGET_AVX2 __attribute__((target("avx2,fma,bmi,bmi2")))
#define ZV_TARGET_AVX512                                                                                               \
    __attribute__((target("avx2,fma,bmi,bmi2,avx512f,avx512bw,avx512dq,avx512vl,avx512vbmi,avx512vnni")))
#endif
