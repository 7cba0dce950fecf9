#include "driverframework/SecretString.h"

#include <algorithm>
#include <string.h>

namespace zv {

void overwriteSecret(void* p, size_t sizeBytes) noexcept
{
    if (p && sizeBytes > 0) {
        explicit_bzero(p, sizeBytes);
    }
}

void SecretString::assign(std::string_view text)
{
    clear();
    m_bytes.assign(text.begin(), text.end());
}

void SecretString::clear() noexcept
{
    overwriteSecret(m_bytes.data(), m_bytes.size());
    m_bytes.clear();
}

bool SecretString::equals(const SecretString& other) const noexcept
{
    // No early exit: every byte of the longer text is visited whatever the contents.
    const size_t longer = std::max(size(), other.size());
    size_t difference = size() ^ other.size();
    for (size_t i = 0; i < longer; ++i) {
        const unsigned char mine = i < size() ? static_cast<unsigned char>(m_bytes[i]) : 0;
        const unsigned char theirs = i < other.size() ? static_cast<unsigned char>(other.m_bytes[i]) : 0;
        difference |= static_cast<size_t>(mine ^ theirs);
    }
    return difference == 0;
}

} // namespace zv
