#pragma once

#include "PropData.h"

#include <wx/string.h>

// A method in the grid: a text field for the parameters with a button that calls it.
class MethodObject : public PropData
{
public:
    // "int CreateSetting( char*, char* )" for "CreateSetting@iss"; empty for a handle that is no method or whose
    // reads fail.
    static wxString BuildFriendlyName(int hMethod);
};
