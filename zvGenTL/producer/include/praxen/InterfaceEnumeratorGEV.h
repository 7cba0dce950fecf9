#pragma once

#include "praxen/InterfaceEnumerator.h"

// The GigE Vision enumerator. It finds no interfaces until the GigE Vision transport fills it in.
class InterfaceEnumeratorGEV : public InterfaceEnumerator
{
public:
    InterfaceEnumeratorGEV();

    bool UpdateInterfaceList(const zv::IgnoreTable& ignoreTable) override;
};
