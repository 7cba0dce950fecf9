#pragma once

#include "kelvane/kelvane.h"

namespace zv {

// Holds the property tree's recursive component access lock for its scope. Texts the tree hands out stay valid
// while it is held.
class CCompAccessLockScope
{
public:
    CCompAccessLockScope() { zvLockCompAccess(); }
    ~CCompAccessLockScope() { zvUnlockCompAccess(); }
    CCompAccessLockScope(const CCompAccessLockScope&) = delete;
    CCompAccessLockScope& operator=(const CCompAccessLockScope&) = delete;
};

} // namespace zv
