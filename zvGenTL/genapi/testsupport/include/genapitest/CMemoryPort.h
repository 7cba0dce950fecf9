#pragma once

#include <genapi/Interfaces.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace zv::GenApi::test {

// A port over a block of memory that counts its reads and writes. Access outside the block throws
// AccessException; the access mode is settable. Reads, writes, pokes and peeks may come from several threads;
// memory() is for one thread at a time.
class CMemoryPort : public IPort
{
public:
    explicit CMemoryPort(size_t size, EAccessMode accessMode = RW) : m_memory(size), m_accessMode(accessMode) {}

    EAccessMode GetAccessMode() const override { return m_accessMode; }
    void Read(void* pBuffer, int64_t address, int64_t length) override;
    void Write(const void* pBuffer, int64_t address, int64_t length) override;

    void setAccessMode(EAccessMode accessMode) { m_accessMode = accessMode; }
    // Runs before every later write; a thrower there stands for a transport that fails.
    void setWriteHook(std::function<void()> hook) { m_writeHook = std::move(hook); }
    std::vector<uint8_t>& memory() { return m_memory; }
    // Values at an address, in the given byte order.
    void poke(int64_t address, uint64_t value, int length, bool isBigEndian);
    uint64_t peek(int64_t address, int length, bool isBigEndian) const;

    uint64_t readCount() const { return m_reads; }
    uint64_t writeCount() const { return m_writes; }
    void resetCounts()
    {
        m_reads = 0;
        m_writes = 0;
    }

private:
    void check(int64_t address, int64_t length) const;

    // Guards the bytes of m_memory in Read, Write, poke and peek.
    mutable std::mutex m_mutex;
    std::vector<uint8_t> m_memory;
    EAccessMode m_accessMode;
    std::function<void()> m_writeHook;
    std::atomic<uint64_t> m_reads{0};
    std::atomic<uint64_t> m_writes{0};
};

} // namespace zv::GenApi::test
