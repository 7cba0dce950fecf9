#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

namespace zv {

// Asks libfalcrum (ippGetCpuFeatures) for the feature bits of the running processor. *pFeatures, when given,
// receives the bits on success; pReport, when given, receives the text of FormatCPUFeatureReport. True when the
// query succeeded.
bool QueryCPUFeatures(uint64_t* pFeatures = nullptr, std::ostream* pReport = nullptr);

// The report of a feature query: for status 0 "Detected CPU features = " and the names of the set bits of libfalcrum's
// feature table joined by ", ", or "None" when no named bit is set; for any other status
// "Failed to query CPU features (error code: <status>)".
std::string FormatCPUFeatureReport(int status, uint64_t features);

} // namespace zv
