#include "layoutFittingFuzzing.h"
#include "streamFuzzRig.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
// Built once: the producer, device, driver and head outlive every input; torn down at exit, before the
// producer library's own objects go (their threads call into it).
zv::fuzzing::StreamFuzzRig* s_pRig = nullptr;
void tearDownRig()
{
    delete s_pRig;
    s_pRig = nullptr;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zv::fuzzing::StreamFuzzRig::useTemporaryDataDirectory();
    s_pRig = new zv::fuzzing::StreamFuzzRig(ZV_SCRIPTED_PRODUCER_DIR, "full", zv::fuzzing::kLayoutFuzzMemoryBytes);
    std::atexit(tearDownRig);
    return 0;
}

// Producer-reported geometry, sizes and parts through the layout fitting of the head.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zv::fuzzing::fuzzLayoutFitting(s_pRig->func(), s_pRig->head(), s_pRig->chunkContext(), data, size);
    return 0;
}
