#pragma once

#include "CCallback.h"
#include "CMethod.h"

namespace zv {

// A callback of type ctPropRead, ctPropWrite or ctUpdateRequest. Its function has the method signature: the
// component's handle, INVALID_ID, a copy of the user records, and the caller's records (the values).
class CCallbackPropertyAccess : public CCallback
{
public:
    // Throws EInvalidInputParameter for a type outside 1..3 ("Unsupported callback type(%d)") or a null
    // function. The user records are copied.
    CCallbackPropertyAccess(uint32_t type, TMethodFunction pFunction, const ParamRecord* pUserRecords, size_t count);

    // Returns the function's result.
    int execute(HOBJ handle, const ParamRecord* pRecords, size_t recordCount) override;

private:
    TMethodFunction m_pFunction;
};

} // namespace zv
