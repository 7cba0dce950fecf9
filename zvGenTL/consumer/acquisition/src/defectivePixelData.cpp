// The defective-pixel list in a device's non-volatile memory, through its bound feature set.
#include "gentlconsumer/defectivePixelData.h"

#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/driverResultCodes.h"
#include "gentlconsumer/defectivePixelBlocks.h"
#include "kelvane/kelvane.h"

#include <algorithm>
#include <array>
#include <limits>
#include <string>

namespace zv {

namespace {

// The source named in the line of a write the device did not take whole.
constexpr const char* kWriteSourceName = "zvGenTL/Consumer/GenTLFunc";
// Larger register blocks are not read into memory; the list is then accessed entry by entry.
constexpr int64_t kMaxDefectivePixelBlockBytes = 16 * 1024 * 1024;

// Formats the text once so that the log and the last error say the same, and returns the code for
// the caller to pass on. The callers that answer with a bool drop it and return false.
int reportGenICamException(const GenICam::GenericException& exception, const char* pOperation, int line,
                           const ILogMsgWriter& logWriter)
{
    const std::string text = sprintf("%s(%d): %s.", pOperation, line, exception.GetDescription());
    // The text goes in as an argument, not as the format, since a description may contain percent
    // signs.
    logWriter.writeError("%s\n", text.c_str());
    kelvaneSetLastError(kDmrInternalError, text.c_str());
    return kDmrInternalError;
}

bool hasListFeatures(const DefectivePixelFeatureSet* pFeatures)
{
    return pFeatures != nullptr && pFeatures->HasListFeatures();
}

// Saturates instead of wrapping: 4294967297 becomes 4294967295, not 1.
uint32_t toUInt32(uint64_t value)
{
    return static_cast<uint32_t>(std::min<uint64_t>(value, std::numeric_limits<uint32_t>::max()));
}

// Negative values have to be caught before the cast, which would turn -1 into a huge number and
// then into the upper limit.
uint32_t toUInt32(int64_t value)
{
    return value < 0 ? 0 : toUInt32(static_cast<uint64_t>(value));
}

// Tests the range in 64 bits, before the value is narrowed to int32_t. Zero is a valid coordinate,
// so an entry at (0, 0) passes.
bool isCoordinate(int64_t value)
{
    return value >= 0 && value <= std::numeric_limits<int32_t>::max();
}

// True when both blocks are no longer than kMaxDefectivePixelBlockBytes and hold n words.
bool blocksHold(const DefectivePixelFeatureSet& features, uint64_t n)
{
    for (const GenApi::CRegisterPtr& pBlock : {features.OffsetXAll(), features.OffsetYAll()}) {
        const int64_t length = pBlock->GetLength();
        // The sign is tested first because the cast below would make a negative length look huge.
        // The division drops a trailing partial word, so only whole words count towards n.
        if (length < 0 || length > kMaxDefectivePixelBlockBytes ||
            static_cast<uint64_t>(length) / kDefectivePixelWordBytes < n)
            return false;
    }
    return true;
}

// The whole block: this node map transfers a register only whole. blocksHold has checked its length.
std::vector<uint8_t> readBlock(const GenApi::CRegisterPtr& pBlock)
{
    std::vector<uint8_t> block(static_cast<size_t>(pBlock->GetLength()));
    // Fresh from the device: the selector access may have changed the list behind the block's cache.
    pBlock->Get(block.data(), static_cast<int64_t>(block.size()), false, true);
    return block;
}

// X and Y of entries 0 and 1 through the selector, empty entries included: an empty entry tells the byte order as
// well as any other. The selector is put back.
std::array<int64_t, 4> readReferenceEntries(const DefectivePixelFeatureSet& features)
{
    const GenApi::CIntegerPtr pSelector = features.Selector();
    // Remembered because the loop moves the selector, which is device state that others may rely
    // on.
    const int64_t saved = pSelector->GetValue(false, false);
    std::array<int64_t, 4> reference{};
    for (int64_t i = 0; i < 2; ++i) {
        pSelector->SetValue(i, true);
        // The result is laid out as X0, Y0, X1, Y1, the order in which probeOf takes its
        // coordinates.
        reference[static_cast<size_t>(2 * i)] = features.OffsetX()->GetValue(false, false);
        reference[static_cast<size_t>(2 * i + 1)] = features.OffsetY()->GetValue(false, false);
    }
    pSelector->SetValue(saved, true);
    return reference;
}

// Both blocks must hold at least two words. The callers get here only with n of 2 or more and
// after blocksHold has agreed to that n.
DefectivePixelOrderProbe probeOf(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const std::vector<uint8_t>& xBlock,
                                 const std::vector<uint8_t>& yBlock)
{
    DefectivePixelOrderProbe probe;
    probe.x = {x0, x1};
    probe.y = {y0, y1};
    probe.blockX = {DefectivePixelBlockWord(xBlock, 0), DefectivePixelBlockWord(xBlock, 1)};
    probe.blockY = {DefectivePixelBlockWord(yBlock, 0), DefectivePixelBlockWord(yBlock, 1)};
    return probe;
}

} // namespace

// pBulk is optional. It is written before the list answer is formed, so the caller gets a value in
// it even when the function returns false.
bool IsDefectivePixelDataSupported(const DefectivePixelFeatureSet* pFeatures, bool* pBulk)
{
    if (pBulk != nullptr)
        *pBulk = pFeatures != nullptr && pFeatures->HasBulkFeatures();
    return hasListFeatures(pFeatures);
}

// An exception while asking for the access mode is logged and counts as not readable.
bool IsDefectivePixelCorrectionStateReadable(const DefectivePixelFeatureSet* pFeatures, const ILogMsgWriter& logWriter)
{
    if (pFeatures == nullptr)
        return false;
    try {
        const GenApi::CBooleanPtr pEnable = pFeatures->Enable();
        // The pointer is empty when the device has no such feature, so it is tested before it is
        // used.
        return pEnable && GenApi::IsReadable(pEnable->GetAccessMode());
    } catch (const GenICam::GenericException& exception) {
        reportGenICamException(exception, "IsDefectivePixelCorrectionStateReadable", __LINE__, logWriter);
        return false;
    }
}

// False means either switched off or not readable; a caller that must tell the two apart has to
// ask IsDefectivePixelCorrectionStateReadable as well.
bool IsDefectivePixelCorrectionEnabledOnDevice(const DefectivePixelFeatureSet* pFeatures,
                                               const ILogMsgWriter& logWriter)
{
    // Also catches a null feature set, which the code below dereferences.
    if (!IsDefectivePixelCorrectionStateReadable(pFeatures, logWriter))
        return false;
    try {
        return pFeatures->Enable()->GetValue(false, false);
    } catch (const GenICam::GenericException& exception) {
        reportGenICamException(exception, "IsDefectivePixelCorrectionEnabledOnDevice", __LINE__, logWriter);
        return false;
    }
}

// Appends to x and y without clearing them. Short lists and devices without usable blocks are read
// entry by entry; otherwise each block is fetched in one transfer and decoded. An empty list is a
// success that adds nothing. Entries with a negative coordinate are left out, so fewer than n
// pairs may arrive.
int ReadDefectivePixelDataFromDevice(const DefectivePixelFeatureSet* pFeatures, std::vector<int32_t>& x,
                                     std::vector<int32_t>& y, const ILogMsgWriter& logWriter)
{
    if (!hasListFeatures(pFeatures))
        return kDmrFeatureNotAvailable;
    try {
        const GenApi::CIntegerPtr pCount = pFeatures->Count();
        // A device count above the feature's own maximum is cut to it: 70 with a maximum of 64
        // reads 64 entries.
        const uint64_t n = LimitDefectivePixelCount(pCount->GetValue(), pCount->GetMax());
        if (n == 0)
            return 0;
        // A single entry cannot take the block route, because the order probe looks at words 0 and
        // 1 of both blocks. HasBulkFeatures comes before blocksHold, which dereferences the block
        // registers.
        if (n == 1 || !pFeatures->HasBulkFeatures() || !blocksHold(*pFeatures, n)) {
            ReadDefectivePixelsIndividually(*pFeatures, x, y, n);
            return 0;
        }
        // The integer features deliver plain numbers while the blocks deliver raw bytes, so
        // comparing the same two entries on both routes shows the byte order.
        const std::array<int64_t, 4> reference = readReferenceEntries(*pFeatures);
        const std::vector<uint8_t> xBlock = readBlock(pFeatures->OffsetXAll());
        const std::vector<uint8_t> yBlock = readBlock(pFeatures->OffsetYAll());
        // The casts narrow the references to 32 bits, the width of a block word.
        const bool isSwapped = IsDefectivePixelBlockSwapped(
            probeOf(static_cast<int32_t>(reference[0]), static_cast<int32_t>(reference[1]),
                    static_cast<int32_t>(reference[2]), static_cast<int32_t>(reference[3]), xBlock, yBlock));
        DecodeDefectivePixelBlocks(xBlock, yBlock, n, isSwapped, x, y);
        return 0;
    } catch (const GenICam::GenericException& exception) {
        return reportGenICamException(exception, "ReadDefectivePixelDataFromDevice", __LINE__, logWriter);
    }
}

// Writes the count first and then as many entries as the device accepted. When that is fewer than
// were passed, the accepted entries are stored all the same and the result is kDmrOutOfMemory, so
// this code does not mean that nothing was written.
int WriteDefectivePixelDataToDevice(const DefectivePixelFeatureSet* pFeatures, const std::vector<int32_t>& x,
                                    const std::vector<int32_t>& y, const ILogMsgWriter& logWriter)
{
    if (!hasListFeatures(pFeatures))
        return kDmrFeatureNotAvailable;
    // Only complete pairs count: five X values with four Y values make 4.
    const uint64_t passed = std::min(x.size(), y.size());
    try {
        const GenApi::CIntegerPtr pCount = pFeatures->Count();
        // The inner min keeps the cast to int64_t from turning a huge size negative; the outer
        // limit is the device's maximum.
        const int64_t requested = static_cast<int64_t>(LimitDefectivePixelCount(
            static_cast<int64_t>(std::min<uint64_t>(passed, std::numeric_limits<int64_t>::max())), pCount->GetMax()));
        pCount->SetValue(requested, true);
        // Never more entries than were passed, whatever the device reads back.
        const uint64_t n = LimitDefectivePixelCount(pCount->GetValue(false, true), requested);
        // With n of 0 neither branch runs, so an empty list writes the count and no entries.
        if (n == 1 || (n > 1 && (!pFeatures->HasBulkFeatures() || !blocksHold(*pFeatures, n)))) {
            WriteDefectivePixelsIndividually(*pFeatures, x, y, n);
        } else if (n > 1) {
            // Entries 0 and 1 go through the selector first, so that the blocks read next contain
            // known coordinates to compare with. Since n is at least 2 and no larger than passed,
            // x[1] and y[1] exist.
            WriteDefectivePixelsIndividually(*pFeatures, x, y, 2);
            // The blocks are read although they are about to be overwritten: they tell the byte
            // order, and their content behind the n encoded words has to go back unchanged because
            // the whole register is written.
            std::vector<uint8_t> xBlock = readBlock(pFeatures->OffsetXAll());
            std::vector<uint8_t> yBlock = readBlock(pFeatures->OffsetYAll());
            const bool isSwapped = IsDefectivePixelBlockSwapped(probeOf(x[0], y[0], x[1], y[1], xBlock, yBlock));
            EncodeDefectivePixelBlock(x, n, isSwapped, xBlock);
            EncodeDefectivePixelBlock(y, n, isSwapped, yBlock);
            pFeatures->OffsetXAll()->Set(xBlock.data(), static_cast<int64_t>(xBlock.size()), true);
            pFeatures->OffsetYAll()->Set(yBlock.data(), static_cast<int64_t>(yBlock.size()), true);
        }
        // With 10 pairs passed and a maximum of 8, n is at most 8: the first 8 are on the device
        // and the rest is reported as skipped.
        if (n < passed) {
            logWriter.writeInformation(
                "%s(%s, %d): The device supports storing %u values in non-volatile memory only while %u values have "
                "been passed to the upload function. Excessive values have been skipped!\n",
                "WriteDefectivePixelDataToDevice", kWriteSourceName, __LINE__, toUInt32(n), toUInt32(passed));
            return kDmrOutOfMemory;
        }
        return 0;
    } catch (const GenICam::GenericException& exception) {
        return reportGenICamException(exception, "WriteDefectivePixelDataToDevice", __LINE__, logWriter);
    }
}

// Without a feature set the default maximum is a successful answer, whereas a feature set lacking
// the list features is an error. On an error maxCount keeps the caller's value.
int GetDefectivePixelMaxCount(const DefectivePixelFeatureSet* pFeatures, uint32_t& maxCount,
                              const ILogMsgWriter& logWriter)
{
    if (pFeatures == nullptr) {
        maxCount = kDefaultDefectivePixelMaxCount;
        return 0;
    }
    if (!pFeatures->HasListFeatures())
        return kDmrFeatureNotAvailable;
    try {
        // A maximum beyond 32 bits is reported as the largest uint32_t, and a negative one as 0.
        const uint32_t maximum = toUInt32(pFeatures->Count()->GetMax());
        maxCount = maximum;
        return 0;
    } catch (const GenICam::GenericException& exception) {
        return reportGenICamException(exception, "GetDefectivePixelMaxCount", __LINE__, logWriter);
    }
}

// Without a feature set the count is 0 and the call succeeds. On an error count keeps the caller's
// value.
int GetDeviceSpecificDefectivePixelCount(const DefectivePixelFeatureSet* pFeatures, uint32_t& count,
                                         const ILogMsgWriter& logWriter)
{
    if (pFeatures == nullptr) {
        count = 0;
        return 0;
    }
    if (!pFeatures->HasListFeatures())
        return kDmrFeatureNotAvailable;
    try {
        const uint32_t value = toUInt32(pFeatures->Count()->GetValue(false, false));
        count = value;
        return 0;
    } catch (const GenICam::GenericException& exception) {
        return reportGenICamException(exception, "GetDeviceSpecificDefectivePixelCount", __LINE__, logWriter);
    }
}

// Appends the valid pairs of the first n entries. GenICam exceptions leave this function, so the
// caller has to handle them; pairs read before the failure stay in x and y.
void ReadDefectivePixelsIndividually(const DefectivePixelFeatureSet& features, std::vector<int32_t>& x,
                                     std::vector<int32_t>& y, uint64_t n)
{
    const GenApi::CIntegerPtr pSelector = features.Selector();
    const GenApi::CIntegerPtr pOffsetX = features.OffsetX();
    const GenApi::CIntegerPtr pOffsetY = features.OffsetY();
    const int64_t saved = pSelector->GetValue(false, false);
    // The selector takes a signed value, so the loop must not run past the int64_t maximum.
    const uint64_t entries = std::min<uint64_t>(n, std::numeric_limits<int64_t>::max());
    try {
        for (uint64_t i = 0; i < entries; ++i) {
            // The offset features show the selected entry, so the selector has to move before they
            // are read.
            pSelector->SetValue(static_cast<int64_t>(i), true);
            const int64_t valueX = pOffsetX->GetValue(false, false);
            const int64_t valueY = pOffsetY->GetValue(false, false);
            // One bad coordinate drops both, which keeps x[k] and y[k] parts of the same entry.
            if (isCoordinate(valueX) && isCoordinate(valueY)) {
                x.push_back(static_cast<int32_t>(valueX));
                y.push_back(static_cast<int32_t>(valueY));
            }
        }
    } catch (const GenICam::GenericException&) {
        // The selector goes back also when a read fails; the read's error is the one the caller sees.
        try {
            pSelector->SetValue(saved, true);
        } catch (const GenICam::GenericException&) {
        }
        throw;
    }
    // This restore stands outside the try block, so on the normal path its failure does reach the
    // caller.
    pSelector->SetValue(saved, true);
}

// Leaves the count alone, which the caller has to set beforehand. GenICam exceptions pass through
// to the caller.
void WriteDefectivePixelsIndividually(const DefectivePixelFeatureSet& features, const std::vector<int32_t>& x,
                                      const std::vector<int32_t>& y, uint64_t n)
{
    const GenApi::CIntegerPtr pSelector = features.Selector();
    const GenApi::CIntegerPtr pOffsetX = features.OffsetX();
    const GenApi::CIntegerPtr pOffsetY = features.OffsetY();
    const int64_t saved = pSelector->GetValue(false, false);
    // Bounded by both vectors, so an n larger than the lists cannot index past their ends.
    const size_t entries = static_cast<size_t>(std::min<uint64_t>({n, x.size(), y.size()}));
    for (size_t i = 0; i < entries; ++i) {
        // Selector first, as both offsets are written to the entry it points at.
        pSelector->SetValue(static_cast<int64_t>(i), true);
        pOffsetX->SetValue(x[i], true);
        pOffsetY->SetValue(y[i], true);
    }
    // The saved position may lie outside the range the selector has by now, and setting it would
    // then raise an exception after all entries were written. With 9 saved and a maximum of 3, the
    // selector stays at the last written entry.
    if (saved >= pSelector->GetMin() && saved <= pSelector->GetMax())
        pSelector->SetValue(saved, true);
}

} // namespace zv
