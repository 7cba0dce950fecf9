/*
 * Passes each libFuzzer input to the settings import and returns 0.
 */
#include "settingsImportFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    zv::fuzzSettingsImport(pData, size);
    return 0;
}
