// Loaded by the dynamic-library tests: its version text is whatever ZV_TEST_LIBRARY_VERSION holds (null when
// unset), so one library serves every version case.
#include <cstdlib>

extern "C" const char* GetVersion();
extern "C" int zvTestVersionedAnswer();

extern "C" const char* GetVersion()
{
    return std::getenv("ZV_TEST_LIBRARY_VERSION");
}

extern "C" int zvTestVersionedAnswer()
{
    return 42;
}
