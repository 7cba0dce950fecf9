#include "spinEditorSetup.h"

#include "ConvertedString.h"
#include "componentText.h"

#include <cmath>
#include <limits>

namespace va = Vexlor::acquire;

namespace {

constexpr double kSmallRange = 100.0;
constexpr double kMediumRange = 100000.0;

// minimum, maximum and step of a typed property, each the type's own where the property defines none.
template <typename TProperty>
void readLimits(const TProperty& property, SpinEditorSetup& setup, double lowest, double highest, bool hasStep)
{
    setup.minimum =
        property.isConstantDefined(va::plMinValue) ? static_cast<double>(property.read(va::plMinValue)) : lowest;
    setup.maximum =
        property.isConstantDefined(va::plMaxValue) ? static_cast<double>(property.read(va::plMaxValue)) : highest;
    if (property.isConstantDefined(va::plStepWidth))
        setup.step = static_cast<double>(property.read(va::plStepWidth));
    else
        setup.step = hasStep ? 1.0 : floatStepForRange(setup.minimum, setup.maximum);
}

} // namespace

double floatStepForRange(double minimum, double maximum)
{
    const double range = maximum - minimum;
    if (!std::isfinite(range) || range > kMediumRange)
        return 1.0;
    return range <= kSmallRange ? range / 100.0 : range / 1000.0;
}

SpinEditorSetup spinEditorSetupFor(int hObj)
{
    SpinEditorSetup setup;
    if (OBJ_CheckHandle(hObj, 2) != 0)
        return setup;
    const va::Component component(hObj);
    const va::TComponentType type = component.type();
    if (type != va::ctPropInt && type != va::ctPropFloat && type != va::ctPropInt64) {
        setup.hasNumericType = false;
        return setup;
    }
    setup.format = ConvertedString(component.compGetStringParam(sqPropFormatString));
    switch (type) {
    case va::ctPropInt:
        setup.mode = tmInt32;
        readLimits(va::PropertyI(hObj), setup, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                   true);
        break;
    case va::ctPropInt64:
        setup.mode = tmInt64;
        readLimits(va::PropertyI64(hObj), setup, static_cast<double>(std::numeric_limits<int64_t>::min()),
                   static_cast<double>(std::numeric_limits<int64_t>::max()), true);
        break;
    default:
        setup.mode = tmFloatingPoint;
        readLimits(va::PropertyF(hObj), setup, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                   false);
        break;
    }
    setup.isLogarithmic = representationOf(component) == repLogarithmic;
    return setup;
}
