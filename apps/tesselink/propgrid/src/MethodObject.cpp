#include "MethodObject.h"

#include "componentText.h"

wxString MethodObject::BuildFriendlyName(int hMethod)
{
    return friendlyMethodName(hMethod);
}
