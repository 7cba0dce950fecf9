#pragma once

#include "driverframework/CComponentAccessor.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zv {

// Derives a list from source's list and registers it at index (0xFFFF appends, 0xFFFE first free slot) of
// parent's list, under name or, when name is empty, under the source list's own name. Returns the new entry's
// handle. A failed registration deletes the derived list; errors name parent.
HOBJ RegisterSubList(const CComponentAccessor& parent, const CComponentAccessor& source, const std::string& name,
                     uint32_t index);

// Calls function for hObj and each following sibling, for a list after the components below it, down the whole
// subtree. Stops at INVALID_ID or where no component exists. function must not delete components of the walk.
void ForEachComponent(HOBJ hObj, const std::function<void(HOBJ)>& function);

// Sets hObj and each following sibling to Guru visibility, the entries of lists first, down the whole subtree.
// Stops at INVALID_ID or where no component exists.
void SetListVisibilityToGuruRecursively(HOBJ hObj);

// Writes texts as the values of the string property hProp from value index firstIndex on, in one call (nothing
// for no texts); returns hProp. A failure throws.
HOBJ WriteStringProperty(HOBJ hProp, const std::vector<std::string>& texts, int firstIndex);

} // namespace zv
