#pragma once

#include "praxen/InterfaceEnumerator.h"

// The USB3 Vision enumerator. It finds no interfaces until the USB3 Vision transport fills it in.
class InterfaceEnumeratorU3V : public InterfaceEnumerator
{
public:
    InterfaceEnumeratorU3V();

    bool UpdateInterfaceList(const zv::IgnoreTable& ignoreTable) override;
};
