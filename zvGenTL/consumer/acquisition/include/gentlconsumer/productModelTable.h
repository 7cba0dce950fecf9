#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zv {

// 0 when text matches pattern, -1 otherwise; compared byte by byte, case-sensitive. Inside the pattern the
// wildcard stands for exactly one character; wildcards at its end stand for any rest of the text, none included; a
// pattern of wildcards only matches the empty text and texts not shorter than the pattern.
int32_t MatchesPattern(const std::string& text, const std::string& pattern, char wildcard);

// One model of a product line: a pattern (wildcard '*') for the product name after the line's prefix, and the sensor
// descriptor of the model.
struct ProductModelRow
{
    std::string pattern;
    uint32_t sensorDescriptor;
};

// One product line: the beginning of its product names and its models in table order.
struct ProductModelGroup
{
    std::string prefix;
    std::vector<ProductModelRow> rows;
};

// The maker's product lines ("zvPelkan-", "KRV CA-C", "zvArdex3-") with the models known of them, which are none
// (productModelTable.cpp says why); built on the first call, callable from any thread.
const std::vector<ProductModelGroup>& GetProductModelTable();

// The descriptor of the first row that matches the rest of productName in the one group whose prefix begins it;
// false (descriptor unchanged) when no group's prefix stands at position 0 or no row matches.
bool FindSensorDescriptorOfProduct(const std::string& productName, const std::vector<ProductModelGroup>& table,
                                   uint32_t& descriptor);

} // namespace zv
