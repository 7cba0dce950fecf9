#pragma once

#include "proptree/kelvaneTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zv {

// The text at valueIndex of the string property hProp, copied while the component access lock keeps the tree's text
// valid; empty for a null text. A failing read throws through throwPropertyTreeError.
std::string readPropertyText(HOBJ hProp, int valueIndex);

// The value at valueIndex of any property as text in pFormat (null: the property's own format), asked again until
// the text fits, since the value may grow between two calls. A failing read throws through throwPropertyTreeError.
std::string readPropertyValueAsText(HOBJ hProp, const char* pFormat, int valueIndex);

// Values first..last of the integer property hProp (last -1: up to the property's value count); the vector is made
// exactly that long. A failing read throws through throwPropertyTreeError.
void ReadIntPropertyArray(HOBJ hProp, std::vector<int32_t>& values, int first, int last);

// Colour twist matrices: values first..last of the double property hProp (last -1: up to the property's value
// count); the vector is made exactly that long. A failing read throws through throwPropertyTreeError.
void ReadDoublePropertyArray(HOBJ hProp, std::vector<double>& values, int first, int last);

// Writes every element of values to hProp from value index first on, in one call, which is made for an empty vector
// too. A failing write throws through throwPropertyTreeError.
void WriteIntPropertyArray(HOBJ hProp, const std::vector<int32_t>& values, int first);

// From hFirst along its siblings: a list is treated first by its own entries, then every component becomes Expert.
// Stops at the first handle that is INVALID_ID or names no component. Property-tree errors are thrown.
void SetListVisibilityToExpertRecursively(HOBJ hFirst);

} // namespace zv
