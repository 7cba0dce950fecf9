#pragma once

#include "driverframework/CImageLayout.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zv {

// Values of "MemoryInitMode".
enum TMemoryInitMode : int32_t
{
    mimFixedValue = 0,
    mimRamp = 1,
    mimPattern = 2
};

// The memory init fills write size bytes at pDst, which need no alignment. A value above 255 writes size / 2
// 16-bit words in host byte order and leaves a last odd byte untouched; a value up to 255 writes bytes.
// Fixed value: every word or byte is value.
void memoryInitFixedValue(uint8_t* pDst, uint64_t size, uint16_t value);
// Ramp: word or byte i is i mod (value + 1).
void memoryInitRamp(uint8_t* pDst, uint64_t size, uint16_t value);
// The pattern again and again from pDst on, the last copy cut short; an empty pattern writes nothing.
void memoryInitPattern(uint8_t* pDst, uint64_t size, const uint8_t* pPattern, uint64_t patternSize);

// Largest memory init pattern file that is read, in bytes.
constexpr uint64_t kMaxMemoryInitPatternFileBytes = 64ull * 1024 * 1024;

// What readMemoryInitPatternFile found: the bytes, or a text naming the file and the reason.
struct MemoryInitPatternFile
{
    std::vector<uint8_t> bytes;
    // Empty on success.
    std::string errorText;
};

// Reads a whole regular file of 1 to kMaxMemoryInitPatternFileBytes bytes. A file that cannot be opened gives
// "Failed to load memory init pattern(file name: '<name>')", with "(empty)" behind the name when the name is empty;
// an empty or short read "...(file name: '<name>', fread failed)"; anything but a regular file, a larger file or a
// failed allocation a text of the same form naming the reason. Never blocks on a FIFO.
MemoryInitPatternFile readMemoryInitPatternFile(const std::string& fileName);

// The memory init state of a driver: copies of "MemoryInitEnable", "MemoryInitMode" and "MemoryInitValue" and the
// pattern bytes. The settings are written by the thread that changes a feature and read by every thread that
// installs a buffer; the pattern is replaced as a whole, so a fill sees either the old or the new one completely.
class CMemoryInit
{
public:
    CMemoryInit() = default;
    CMemoryInit(const CMemoryInit&) = delete;
    CMemoryInit& operator=(const CMemoryInit&) = delete;

    void SetEnabled(bool isEnabled) { m_isEnabled.store(isEnabled, std::memory_order_relaxed); }
    bool IsEnabled() const { return m_isEnabled.load(std::memory_order_relaxed); }
    // A TMemoryInitMode value; any other value fills like mimFixedValue.
    void SetMode(int32_t mode) { m_mode.store(mode, std::memory_order_relaxed); }
    int32_t GetMode() const { return m_mode.load(std::memory_order_relaxed); }
    // 0 to 65535 (the limits of "MemoryInitValue").
    void SetValue(uint16_t value) { m_value.store(value, std::memory_order_relaxed); }
    uint16_t GetValue() const { return m_value.load(std::memory_order_relaxed); }
    // Replaces the pattern bytes and their size in one step; fills running meanwhile keep the old pattern alive.
    void SetPattern(std::vector<uint8_t> bytes);
    uint64_t GetPatternSize() const;

    // Fills the image bytes of the layout's buffer (its image size from the data address on; the footer behind
    // it is not touched) with the current mode, value and pattern, whether enabled or not. Nothing without a
    // buffer or when the buffer holds no memory. Any thread.
    void Apply(const CImageLayout& layout) const;

private:
    std::shared_ptr<const std::vector<uint8_t>> pattern() const;

    std::atomic<bool> m_isEnabled{false};
    std::atomic<int32_t> m_mode{mimFixedValue};
    std::atomic<uint16_t> m_value{0};
    // Guards m_pPattern (the pointer, not the bytes: a published pattern is never changed). Held only to copy or
    // swap the pointer.
    mutable std::mutex m_patternLock;
    std::shared_ptr<const std::vector<uint8_t>> m_pPattern;
};

} // namespace zv
