// A run forced to a kernel level the processor does not exceed repeats the default run: its cases are skipped.
#include "kernelLevel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

class ForcedKernelLevel : public testing::Environment
{
public:
    void SetUp() override
    {
        const char* const pForced = std::getenv("FALCRUM_KERNEL_LEVEL");
        if (pForced != nullptr && zv::GetKernelLevel() == zv::GetProcessorKernelLevel()) {
            GTEST_SKIP() << "FALCRUM_KERNEL_LEVEL=" << pForced
                         << " is this processor's own level: the run without it takes these kernels";
        }
    }
};

[[maybe_unused]] testing::Environment* const kForcedKernelLevel =
    testing::AddGlobalTestEnvironment(new ForcedKernelLevel);

} // namespace
