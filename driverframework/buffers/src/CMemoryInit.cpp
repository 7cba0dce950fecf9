#include "driverframework/CMemoryInit.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "base/textHelpers.h"
#include "falcrum/falcrum.h"

namespace zv {

namespace {

// The periodic prefix is doubled up to this size before it is copied on in chunks: small enough to stay in the
// first-level cache, large enough that the call overhead of each copy does not count.
constexpr uint64_t kRepeatChunkBytes = 16 * 1024;
// Words per row handed to ippiSet_16u_C1R: keeps every row and step within int, and gives the primitive rows to
// share out on large images.
constexpr uint64_t kFillRowWords = 64 * 1024;

// p[0, min(period, size)) holds one period; writes the rest of size bytes by copying it on.
void repeatPeriod(uint8_t* p, uint64_t size, uint64_t period)
{
    uint64_t filled = std::min(period, size);
    while (filled < size && filled < kRepeatChunkBytes) {
        const uint64_t count = std::min(filled, size - filled);
        std::memcpy(p + filled, p, count);
        filled += count;
    }
    // filled is a multiple of the period here (or the whole size), so each chunk continues it.
    const uint64_t chunk = filled;
    while (filled < size) {
        const uint64_t count = std::min(chunk, size - filled);
        std::memcpy(p + filled, p, count);
        filled += count;
    }
}

void storeWord(uint8_t* p, uint16_t word)
{
    std::memcpy(p, &word, sizeof(word));
}

void fillWords(uint8_t* pDst, uint64_t words, uint16_t value)
{
    if (words == 0) {
        return;
    }
    if (reinterpret_cast<uintptr_t>(pDst) % alignof(Ipp16u) != 0) {
        // The primitive takes aligned words only.
        storeWord(pDst, value);
        repeatPeriod(pDst, 2 * words, sizeof(Ipp16u));
        return;
    }
    auto* const pWords = reinterpret_cast<Ipp16u*>(pDst);
    const uint64_t rows = words / kFillRowWords;
    const uint64_t rest = words % kFillRowWords;
    constexpr int kRowStep = static_cast<int>(kFillRowWords * sizeof(Ipp16u));
    // At most INT_MAX rows per call.
    for (uint64_t row = 0; row < rows; row += INT_MAX) {
        const auto height = static_cast<int>(std::min<uint64_t>(rows - row, INT_MAX));
        ippiSet_16u_C1R(value, pWords + row * kFillRowWords, kRowStep,
                        IppiSize{static_cast<int>(kFillRowWords), height});
    }
    if (rest != 0) {
        ippiSet_16u_C1R(value, pWords + rows * kFillRowWords, kRowStep, IppiSize{static_cast<int>(rest), 1});
    }
}

std::string patternFileText(const std::string& fileName, const char* pReason)
{
    return zv::sprintf("Failed to load memory init pattern(file name: '%s'%s)", fileName.c_str(), pReason);
}

struct FileDescriptor
{
    explicit FileDescriptor(int descriptor) : fd(descriptor) {}
    ~FileDescriptor()
    {
        if (fd >= 0) {
            close(fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int fd;
};

// Reads exactly size bytes; false on an error or an early end of the file.
bool readExactly(int fd, uint8_t* p, uint64_t size)
{
    uint64_t done = 0;
    while (done < size) {
        const ssize_t count = read(fd, p + done, size - done);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        done += static_cast<uint64_t>(count);
    }
    return true;
}

} // namespace

void memoryInitFixedValue(uint8_t* pDst, uint64_t size, uint16_t value)
{
    if (value > 255) {
        fillWords(pDst, size / 2, value);
    } else if (size != 0) {
        std::memset(pDst, value, size);
    }
}

void memoryInitRamp(uint8_t* pDst, uint64_t size, uint16_t value)
{
    if (value > 255) {
        const uint64_t words = size / 2;
        const uint64_t period = std::min<uint64_t>(uint64_t{value} + 1, words);
        for (uint64_t i = 0; i < period; ++i) {
            storeWord(pDst + 2 * i, static_cast<uint16_t>(i));
        }
        repeatPeriod(pDst, 2 * words, 2 * (uint64_t{value} + 1));
        return;
    }
    if (value == 0) {
        memoryInitFixedValue(pDst, size, 0);
        return;
    }
    const uint64_t period = std::min<uint64_t>(uint64_t{value} + 1, size);
    for (uint64_t i = 0; i < period; ++i) {
        pDst[i] = static_cast<uint8_t>(i);
    }
    repeatPeriod(pDst, size, uint64_t{value} + 1);
}

void memoryInitPattern(uint8_t* pDst, uint64_t size, const uint8_t* pPattern, uint64_t patternSize)
{
    if (patternSize == 0 || size == 0) {
        return;
    }
    std::memcpy(pDst, pPattern, std::min(patternSize, size));
    repeatPeriod(pDst, size, patternSize);
}

MemoryInitPatternFile readMemoryInitPatternFile(const std::string& fileName)
{
    MemoryInitPatternFile result;
    // Non-blocking, so that a FIFO without writer does not hold the caller; only regular files pass below.
    const FileDescriptor file(open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.fd < 0) {
        result.errorText = patternFileText(fileName, fileName.empty() ? "(empty)" : "");
        return result;
    }
    struct stat info = {};
    if (fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        result.errorText = patternFileText(fileName, ", not a regular file");
        return result;
    }
    const auto size = static_cast<uint64_t>(info.st_size);
    if (size > kMaxMemoryInitPatternFileBytes) {
        result.errorText =
            patternFileText(fileName, zv::sprintf(", %llu bytes exceed the maximum of %llu bytes",
                                                  static_cast<unsigned long long>(size),
                                                  static_cast<unsigned long long>(kMaxMemoryInitPatternFileBytes))
                                          .c_str());
        return result;
    }
    try {
        result.bytes.resize(size);
    } catch (const std::bad_alloc&) {
        result.errorText = patternFileText(fileName, ", out of memory");
        return result;
    }
    if (size == 0 || !readExactly(file.fd, result.bytes.data(), size)) {
        result.bytes.clear();
        result.errorText = patternFileText(fileName, ", fread failed");
    }
    return result;
}

void CMemoryInit::SetPattern(std::vector<uint8_t> bytes)
{
    auto pNew = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    std::scoped_lock lock(m_patternLock);
    m_pPattern.swap(pNew);
}

uint64_t CMemoryInit::GetPatternSize() const
{
    const auto pPattern = pattern();
    return pPattern ? pPattern->size() : 0;
}

std::shared_ptr<const std::vector<uint8_t>> CMemoryInit::pattern() const
{
    std::scoped_lock lock(m_patternLock);
    return m_pPattern;
}

void CMemoryInit::Apply(const CImageLayout& layout) const
{
    const CBuffer* const pBuffer = layout.GetBuffer();
    if (!pBuffer || !pBuffer->GetRawPointer()) {
        return;
    }
    uint8_t* const pDst = pBuffer->GetBufferPointer();
    const uint64_t size = layout.GetImageSize();
    switch (GetMode()) {
    case mimRamp:
        memoryInitRamp(pDst, size, GetValue());
        break;
    case mimPattern: {
        const auto pPattern = pattern();
        if (pPattern) {
            memoryInitPattern(pDst, size, pPattern->data(), pPattern->size());
        }
        break;
    }
    default:
        memoryInitFixedValue(pDst, size, GetValue());
        break;
    }
}

} // namespace zv
