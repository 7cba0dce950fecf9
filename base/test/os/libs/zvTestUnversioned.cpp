// Loaded by the dynamic-library tests: a library without a version function.
extern "C" int zvTestUnversionedAnswer();

extern "C" int zvTestUnversionedAnswer()
{
    return 7;
}
