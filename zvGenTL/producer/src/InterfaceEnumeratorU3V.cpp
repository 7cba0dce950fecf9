#include "praxen/InterfaceEnumeratorU3V.h"

InterfaceEnumeratorU3V::InterfaceEnumeratorU3V() : InterfaceEnumerator("U3V", "the USB3 Vision 1.0.1 protocol") {}

bool InterfaceEnumeratorU3V::UpdateInterfaceList(const zv::IgnoreTable&)
{
    return false;
}
