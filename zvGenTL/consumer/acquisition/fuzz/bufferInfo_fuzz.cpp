#include "bufferInfoFuzzing.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {
// Built once: the producer, device, driver and the delivered head outlive every input; torn down at exit, before
// the producer library's own objects go (their threads call into it).
zv::fuzzing::StreamFuzzRig* s_pRig = nullptr;
BUFFER_HANDLE s_hBuf = nullptr;
void tearDownRig()
{
    delete s_pRig;
    s_pRig = nullptr;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    zv::fuzzing::StreamFuzzRig::useTemporaryDataDirectory();
    s_pRig = new zv::fuzzing::StreamFuzzRig(ZV_SCRIPTED_PRODUCER_DIR, "full", zv::fuzzing::kBufferInfoFuzzMemoryBytes);
    s_hBuf = s_pRig->deliverHead();
    if (s_hBuf == nullptr)
        std::abort();
    std::atexit(tearDownRig);
    return 0;
}

// Another maker's answers about one delivered buffer through the channel's buffer information.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    zv::fuzzing::fuzzBufferInfo(*s_pRig, s_hBuf, data, size);
    return 0;
}
