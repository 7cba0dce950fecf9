#pragma once

#include "gentlconsumer/DefectivePixelFeatureSet.h"

#include <cstdint>
#include <vector>

class ILogMsgWriter;

// The defective-pixel list in a device's non-volatile memory, through its bound DefectivePixelFeatureSet: the
// operations behind the defective-pixel slots of the GenTL device function object, which forward to them. A null
// feature set gives the answers of a device end without such a list. The list features are the selector, the two
// offsets and the count; bulk access needs both register blocks as well.
//
// The four list operations answer 0, -2127 (DMR_FEATURE_NOT_AVAILABLE, silently) when a list feature is missing, or
// -2122 (DMR_INTERNAL_ERROR) after a GenICam exception, which is logged as "<operation>(<line>): <description>."
// and becomes the calling thread's last error with that text; other exceptions pass. Outputs are written only on
// success, but pairs a failing read appended stay appended, and a failing write may have changed the count and part
// of the list. No lock of their own: the node map serialises itself.
namespace zv {

// The capacity a device end without a list reports.
constexpr uint32_t kDefaultDefectivePixelMaxCount = 1024;

// True when all list features are present; *pBulk (when given) receives whether bulk access is, whatever the result.
bool IsDefectivePixelDataSupported(const DefectivePixelFeatureSet* pFeatures, bool* pBulk);
// zvDefectivePixelEnable is present and readable. A GenICam exception is logged and answers false.
bool IsDefectivePixelCorrectionStateReadable(const DefectivePixelFeatureSet* pFeatures, const ILogMsgWriter& logWriter);
// The device's own correction is on; false without reading when its state is not readable. A GenICam exception
// is logged and answers false.
bool IsDefectivePixelCorrectionEnabledOnDevice(const DefectivePixelFeatureSet* pFeatures,
                                               const ILogMsgWriter& logWriter);

// Appends the device's valid entries (both coordinates >= 0) to x and y: at most the count's maximum, through the
// register blocks when there are two entries or more and both blocks hold them all, else entry by entry.
int ReadDefectivePixelDataFromDevice(const DefectivePixelFeatureSet* pFeatures, std::vector<int32_t>& x,
                                     std::vector<int32_t>& y, const ILogMsgWriter& logWriter);
// Stores the first min(|x|, |y|) pairs, at most the count's maximum, sets the count and puts the selector back.
// -2147 (DMR_OUT_OF_MEMORY) with an information line when the device took fewer than were passed.
int WriteDefectivePixelDataToDevice(const DefectivePixelFeatureSet* pFeatures, const std::vector<int32_t>& x,
                                    const std::vector<int32_t>& y, const ILogMsgWriter& logWriter);
// The count's maximum, limited to 0 .. UINT32_MAX.
int GetDefectivePixelMaxCount(const DefectivePixelFeatureSet* pFeatures, uint32_t& maxCount,
                              const ILogMsgWriter& logWriter);
// The count's current value, limited to 0 .. UINT32_MAX.
int GetDeviceSpecificDefectivePixelCount(const DefectivePixelFeatureSet* pFeatures, uint32_t& count,
                                         const ILogMsgWriter& logWriter);

// Entry-by-entry access to entries 0 .. n-1 through the selector, which is put back afterwards (by the write only
// while it lies within the selector's limits). The read appends the pairs whose coordinates are both >= 0; the
// write takes at most min(|x|, |y|) pairs. GenICam exceptions pass; the read puts the selector back first, the
// write leaves it where it is.
void ReadDefectivePixelsIndividually(const DefectivePixelFeatureSet& features, std::vector<int32_t>& x,
                                     std::vector<int32_t>& y, uint64_t n);
void WriteDefectivePixelsIndividually(const DefectivePixelFeatureSet& features, const std::vector<int32_t>& x,
                                      const std::vector<int32_t>& y, uint64_t n);

} // namespace zv
