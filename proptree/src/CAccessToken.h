#pragma once

#include <cstdint>

namespace zv {

// Rights of a caller that modifies components: bit 0x1 read, bit 0x2 write. A guarded modification is allowed
// when the token can write or the component has cfWriteAccess. Drivers act with the full-access token,
// applications (through the device manager) with the user token.
class CAccessToken
{
public:
    static constexpr uint32_t kRightRead = 0x1;
    static constexpr uint32_t kRightWrite = 0x2;

    constexpr explicit CAccessToken(uint32_t rights) : m_rights(rights) {}

    constexpr uint32_t rights() const { return m_rights; }
    constexpr bool canWrite() const { return (m_rights & kRightWrite) != 0; }
    constexpr bool canRead() const { return (m_rights & kRightRead) != 0; }

    // The process-wide tokens: full access (3) and user (1).
    static const CAccessToken& fullAccess();
    static const CAccessToken& user();
    // The trailing access selector of the C interface: non-zero selects full access, 0 the user token.
    static const CAccessToken& fromSelector(int selector) { return selector != 0 ? fullAccess() : user(); }

private:
    uint32_t m_rights;
};

} // namespace zv
