/*
 * Serves reads and writes from a block of bytes, as a device's register space would. Read and
 * Write are counted, while peek and poke let tests and derived ports reach the same bytes
 * uncounted, as integers in either byte order. Accesses are range-checked and then made under the
 * mutex.
 */
#include <genapitest/CMemoryPort.h>

#include <cstring>
#include <string>

namespace zv::GenApi::test {

void CMemoryPort::check(int64_t address, int64_t length) const
{
    if (address < 0 || length < 0 || static_cast<uint64_t>(address) > m_memory.size() ||
        static_cast<uint64_t>(length) > m_memory.size() - static_cast<uint64_t>(address))
        throw GenICam::AccessException("CMemoryPort: " + std::to_string(length) + " bytes at " +
                                       std::to_string(address) + " outside the " + std::to_string(m_memory.size()) +
                                       " bytes");
}

void CMemoryPort::Read(void* pBuffer, int64_t address, int64_t length)
{
    ++m_reads;
    check(address, length);
    const std::scoped_lock lock(m_mutex);
    if (length > 0)
        std::memcpy(pBuffer, m_memory.data() + address, static_cast<size_t>(length));
}

void CMemoryPort::Write(const void* pBuffer, int64_t address, int64_t length)
{
    ++m_writes;
    // Runs outside the lock, so the hook may use peek and poke. If it throws, nothing is stored.
    if (m_writeHook)
        m_writeHook();
    check(address, length);
    const std::scoped_lock lock(m_mutex);
    if (length > 0)
        std::memcpy(m_memory.data() + address, pBuffer, static_cast<size_t>(length));
}

void CMemoryPort::poke(int64_t address, uint64_t value, int length, bool isBigEndian)
{
    check(address, length);
    const std::scoped_lock lock(m_mutex);
    for (int index = 0; index < length; ++index) {
        // In four bytes, 1936 (0x790) is stored as 90 07 00 00, or as 00 00 07 90 in big endian.
        // The length must not exceed 8.
        const int shift = isBigEndian ? (length - 1 - index) * 8 : index * 8;
        m_memory[static_cast<size_t>(address + index)] = static_cast<uint8_t>(value >> shift);
    }
}

uint64_t CMemoryPort::peek(int64_t address, int length, bool isBigEndian) const
{
    check(address, length);
    const std::scoped_lock lock(m_mutex);
    uint64_t value = 0;
    for (int index = 0; index < length; ++index) {
        const int shift = isBigEndian ? (length - 1 - index) * 8 : index * 8;
        value |= static_cast<uint64_t>(m_memory[static_cast<size_t>(address + index)]) << shift;
    }
    return value;
}

} // namespace zv::GenApi::test
