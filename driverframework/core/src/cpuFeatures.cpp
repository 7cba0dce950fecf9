/*
 * Queries the CPU feature bits through the library and turns them into a readable report.
 * QueryCPUFeatures passes status and bits to FormatCPUFeatureReport, which names the set bits by a
 * static table.
 */
#include "driverframework/cpuFeatures.h"

#include <ostream>

#include "base/textHelpers.h"
#include "falcrum/falcrum.h"

namespace zv {

namespace {

struct CPUFeatureName
{
    uint64_t bit;
    const char* pName;
};

// The library's table macro expands to one row per feature, and the row order sets the order of
// names in the report.
constexpr CPUFeatureName kCPUFeatureNames[] = {
#define ZV_CPU_FEATURE_NAME(bit, name) {bit, name},
    FALCRUM_CPU_FEATURE_TABLE(ZV_CPU_FEATURE_NAME)
#undef ZV_CPU_FEATURE_NAME
};

} // namespace

std::string FormatCPUFeatureReport(int status, uint64_t features)
{
    if (status != ippStsNoErr) {
        return sprintf("Failed to query CPU features (error code: %d)", status);
    }
    std::string names;
    for (const CPUFeatureName& feature : kCPUFeatureNames) {
        if ((features & feature.bit) == 0) {
            continue;
        }
        if (!names.empty()) {
            names += ", ";
        }
        names += feature.pName;
    }
    return "Detected CPU features = " + (names.empty() ? std::string("None") : names);
}

// Both pointers may be null. A failed query is still reported, but leaves *pFeatures untouched.
bool QueryCPUFeatures(uint64_t* pFeatures, std::ostream* pReport)
{
    Ipp64u features = 0;
    const IppStatus status = ippGetCpuFeatures(&features, nullptr);
    if (pReport) {
        *pReport << FormatCPUFeatureReport(status, features);
    }
    if (status != ippStsNoErr) {
        return false;
    }
    if (pFeatures) {
        *pFeatures = features;
    }
    return true;
}

} // namespace zv
