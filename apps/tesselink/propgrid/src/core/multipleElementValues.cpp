#include "multipleElementValues.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <algorithm>

namespace va = Vexlor::acquire;

namespace {

// The constant at limit index, or fallback when the property does not define it.
int32_t multipleElementLimit(int hProp, int32_t index, int32_t fallback)
{
    int32_t isDefined = 0;
    int result = OBJ_IsConstantDefined(hProp, index, &isDefined);
    if (result != 0)
        va::ExceptionFactory::raiseException("OBJ_IsConstantDefined", __LINE__, result, hProp);
    if (isDefined == 0)
        return fallback;
    int32_t value = 0;
    result = OBJ_GetI(hProp, &value, index);
    if (result != 0)
        va::ExceptionFactory::raiseException("OBJ_GetI", __LINE__, result, hProp);
    return value;
}

} // namespace

Int32PropertyLimits int32PropertyLimitsOf(int hProp)
{
    Int32PropertyLimits limits;
    limits.minimum = multipleElementLimit(hProp, va::plMinValue, INT32_MIN);
    limits.maximum = multipleElementLimit(hProp, va::plMaxValue, INT32_MAX);
    limits.step = multipleElementLimit(hProp, va::plStepWidth, 1);
    return limits;
}

std::vector<int32_t> linearRampValues(int32_t start, int32_t end, size_t count)
{
    std::vector<int32_t> values;
    if (count == 0)
        return values;
    values.reserve(count);
    values.push_back(start);
    if (count == 1)
        return values;
    const int64_t difference = static_cast<int64_t>(end) - start;
    const double step = static_cast<double>(difference) / static_cast<double>(count - 1);
    const int64_t low = std::min(start, end);
    const int64_t high = std::max(start, end);
    for (size_t i = 1; i + 1 < count; ++i) {
        const double x = static_cast<double>(i) * step;
        const auto truncated = static_cast<int64_t>(x);
        int64_t value = static_cast<int64_t>(start) + truncated;
        if (x - static_cast<double>(truncated) > 0.5)
            ++value;
        values.push_back(static_cast<int32_t>(std::clamp(value, low, high)));
    }
    values.push_back(end);
    return values;
}
