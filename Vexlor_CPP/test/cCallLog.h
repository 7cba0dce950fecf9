#pragma once

// The calls the object API makes into some of libquandor's C functions, as the test program sees them: the program
// is linked with -Wl,--wrap for each of them (tests.cmake), and every call passes through a recorder on its way.

#include <cstdint>
#include <string>
#include <vector>

namespace vexlortest {

struct CCall
{
    std::string function;
    int32_t handle;   // the component, driver or callback handle the call names; -1 for none
    std::string text; // a text argument (name, parameters) where the function has one
    int64_t value;    // a number argument (value, index) where the function has one
    double real;      // a floating-point value where the function writes one
};

// Records the calls while it lives; one recording at a time.
class CCallRecording
{
public:
    CCallRecording();
    ~CCallRecording();
    CCallRecording(const CCallRecording&) = delete;
    CCallRecording& operator=(const CCallRecording&) = delete;

    std::vector<CCall> calls() const;
    // The calls of one function, in order.
    std::vector<CCall> callsOf(const std::string& function) const;
};

} // namespace vexlortest
