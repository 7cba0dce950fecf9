#include "praxen/InterfaceEnumeratorGEV.h"

InterfaceEnumeratorGEV::InterfaceEnumeratorGEV()
    : InterfaceEnumerator("GEV", "the GigE Vision(Filter driver and Socket) 2.1 protocol")
{
}

bool InterfaceEnumeratorGEV::UpdateInterfaceList(const zv::IgnoreTable&)
{
    return false;
}
