// The maker's product lines with their model patterns and sensor codes, and the pattern match.
#include "gentlconsumer/productModelTable.h"

namespace zv {
namespace {

constexpr char kModelWildcard = '*';

// Compares the first count positions; the pattern's wildcards match any character.
bool matchesPositions(const std::string& text, const std::string& pattern, size_t count, char wildcard)
{
    for (size_t i = 0; i < count; ++i) {
        if (pattern[i] != wildcard && pattern[i] != text[i])
            return false;
    }
    return true;
}

// The three product lines by the beginning of their product names. What is known of the lines' models is their
// number and form (43 patterns of 5 to 9 characters for "zvPelkan-", 8 of the form "dddd***-dd" for "KRV CA-C",
// 20 of 5 or 6 characters with a leading wildcard for "zvArdex3-", with descriptors 0x2002xxxx, 0x2003xxxx and
// 0x2005xxxx), not the models themselves: those are the maker's catalogue. Rows made up in their place would give
// real cameras sensors they do not have, so the lines hold none, and a camera of the maker is identified by its
// sensor name as any other is.
std::vector<ProductModelGroup> buildProductModelTable()
{
    return {{"zvPelkan-", {}}, {"KRV CA-C", {}}, {"zvArdex3-", {}}};
}

} // namespace

int32_t MatchesPattern(const std::string& text, const std::string& pattern, char wildcard)
{
    const size_t lt = text.size();
    const size_t lp = pattern.size();
    if (lp < lt) {
        if (lp == 0 || pattern.back() != wildcard)
            return -1;
        return matchesPositions(text, pattern, lp - 1, wildcard) ? 0 : -1;
    }
    if (lp > lt) {
        const size_t lastNonWildcard = pattern.find_last_not_of(wildcard);
        if (lastNonWildcard == std::string::npos)
            return lt == 0 ? 0 : -1;
        if (lastNonWildcard + 1 > lt)
            return -1;
    }
    return matchesPositions(text, pattern, lt, wildcard) ? 0 : -1;
}

const std::vector<ProductModelGroup>& GetProductModelTable()
{
    static const std::vector<ProductModelGroup> table = buildProductModelTable();
    return table;
}

bool FindSensorDescriptorOfProduct(const std::string& productName, const std::vector<ProductModelGroup>& table,
                                   uint32_t& descriptor)
{
    for (const ProductModelGroup& group : table) {
        if (group.prefix.empty() || productName.find(group.prefix) != 0)
            continue;
        const std::string rest = productName.substr(group.prefix.size());
        for (const ProductModelRow& row : group.rows) {
            if (MatchesPattern(rest, row.pattern, kModelWildcard) == 0) {
                descriptor = row.sensorDescriptor;
                return true;
            }
        }
        return false;
    }
    return false;
}

} // namespace zv
