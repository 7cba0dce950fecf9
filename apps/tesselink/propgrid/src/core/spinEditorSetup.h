#pragma once

#include "doubleSpinMath.h"

#include <wx/string.h>

// What the property grid's spin and slider editor gives its control for a component: mode, limits, step, format and
// logarithmic scale. GUI thread.
struct SpinEditorSetup
{
    TMode mode = tmFloatingPoint;
    double minimum = -1.7976931348623157e308;
    double maximum = 1.7976931348623157e308;
    double step = 1.0;
    // The property's format string; empty without a component.
    wxString format;
    bool isLogarithmic = false;
    // False for a valid component of a type without a spin control: it gets the setup of no component.
    bool hasNumericType = true;
};

// The step of a floating-point property without one: range / 100 up to a range of 100, range / 1000 up to 100000,
// else (also for an infinite range) 1.
double floatStepForRange(double minimum, double maximum);

// The setup for the component hObj: an invalid handle (OBJ_CheckHandle mode 2) gives the unbounded floating-point
// control with step 1; a 32-bit, floating-point or 64-bit integer property its defined limits, step and format and
// the type's range where one is missing; any other component the setup of no component, hasNumericType false. The
// object API's exceptions leave.
SpinEditorSetup spinEditorSetupFor(int hObj);
