#pragma once

#include "proptree/kelvaneTypes.h"

#include <string>

namespace zv {

// The text at valueIndex of the string property hProp, copied while the component access lock keeps the tree's text
// valid; empty for a null text. A failing read throws through throwPropertyTreeError.
std::string readPropertyText(HOBJ hProp, int valueIndex);

// The value at valueIndex of any property as text in pFormat (null: the property's own format), asked again until
// the text fits, since the value may grow between two calls. A failing read throws through throwPropertyTreeError.
std::string readPropertyValueAsText(HOBJ hProp, const char* pFormat, int valueIndex);

} // namespace zv
