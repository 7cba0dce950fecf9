#pragma once

#include "proptree/kelvaneTypes.h"

#include <cstddef>

namespace zv {

// Result of the output method called without the changed component.
constexpr int kOutputTrampolineNoCallRecord = -2112;

// Change method of the digital output lists of the device-specific layouts. User record 0 is a pointer record
// holding the function object as a CPelkanFunc*; caller record 0 is the changed component. Calls
// CPelkanFunc::OnDigitalOutputsChanged with it and returns its result: -2112 (DEV_INPUT_PARAM_INVALID) without a
// caller record, -2111 (DEV_HANDLE_INVALID) when the user records name no object. A Ezv is logged as
// "ObjectHandlerCall(<line>): <text>.\n", becomes the thread's last error and its code is returned.
int ObjectHandlerCall(HOBJ hMethod, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                      ParamRecord* pCallerRecords, size_t callerRecordCount);

} // namespace zv
