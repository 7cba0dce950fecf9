#include "gentlconsumer/productModelTable.h"

#include "base/textHelpers.h"

namespace zv {
namespace {

constexpr char kModelWildcard = '*';

// Descriptor ranges of the three product lines.
constexpr uint32_t kPelkanDescriptorBase = 0x20020000u;
constexpr uint32_t kSorvitDescriptorBase = 0x20030000u;
constexpr uint32_t kArdex3DescriptorBase = 0x20050000u;
constexpr size_t kPelkanRowCount = 43;
constexpr size_t kSorvitRowCount = 8;
constexpr size_t kArdex3RowCount = 20;

// Compares the first count positions; the pattern's wildcards match any character.
bool matchesPositions(const std::string& text, const std::string& pattern, size_t count, char wildcard)
{
    for (size_t i = 0; i < count; ++i) {
        if (pattern[i] != wildcard && pattern[i] != text[i])
            return false;
    }
    return true;
}

// TODO: the rows are placeholders in the forms of the maker's catalogue; they give way to the catalogue's models
// once it is supplied.
std::vector<ProductModelGroup> buildProductModelTable()
{
    std::vector<ProductModelGroup> table(3);
    table[0].prefix = "zvPelkan-";
    for (size_t i = 0; i < kPelkanRowCount; ++i) {
        // "G<nn>**" to "G<nn>M<nn>***": 5 to 9 characters ending with a wildcard.
        const unsigned number = static_cast<unsigned>(10 + i);
        const std::string head = sprintf("G%02u", number);
        const unsigned digit = number % 10;
        std::string pattern;
        switch (i % 5) {
        case 0:
            pattern = head + "**";
            break;
        case 1:
            pattern = head + "***";
            break;
        case 2:
            pattern = head + sprintf("C%u*", digit);
            break;
        case 3:
            pattern = head + sprintf("C%u**", digit);
            break;
        default:
            pattern = head + sprintf("M%u%u***", digit, 9 - digit);
            break;
        }
        table[0].rows.push_back({pattern, kPelkanDescriptorBase | static_cast<uint32_t>(1 + i / 2)});
    }
    table[1].prefix = "KRV CA-C";
    for (size_t i = 0; i < kSorvitRowCount; ++i)
        table[1].rows.push_back(
            {sprintf("%04u***-%02u", static_cast<unsigned>(1100 + 100 * i), static_cast<unsigned>(10 + (i % 2) * 10)),
             kSorvitDescriptorBase | static_cast<uint32_t>(1 + i)});
    table[2].prefix = "zvArdex3-";
    for (size_t i = 0; i < kArdex3RowCount; ++i) {
        const unsigned number = static_cast<unsigned>(20 + 4 * i);
        table[2].rows.push_back({i % 2 == 0 ? sprintf("*%03uC", number) : sprintf("*%03ucG", number),
                                 kArdex3DescriptorBase | static_cast<uint32_t>(1 + i / 2)});
    }
    return table;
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
