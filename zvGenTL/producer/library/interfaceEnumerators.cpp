/*
 * Makes a new set of interface enumerators on each call, GEV before U3V, and leaves the caller as
 * its only owner.
 */
#include "gev/InterfaceEnumeratorGEV.h"

#include "praxen/InterfaceEnumerator.h"
#include "u3v/InterfaceEnumeratorU3V.h"

std::vector<std::unique_ptr<InterfaceEnumerator>> CreateInterfaceEnumerators()
{
    std::vector<std::unique_ptr<InterfaceEnumerator>> enumerators;
    enumerators.push_back(std::make_unique<InterfaceEnumeratorGEV>());
    enumerators.push_back(std::make_unique<InterfaceEnumeratorU3V>());
    return enumerators;
}
