#pragma once

#include "driverframework/CFuncObj.h"
#include "driverframework/CFuncObjChain.h"
// ---- tap sort: the stage drivers of multi-tap devices insert themselves ----
#include "driverframework/CTapSortFunc.h"
// ---- end of tap sort ----

#include <cstdint>
#include <memory>

namespace zv {

class CDriver;

// The standard stage of key (ckDecoupler to ckBuffer) owned by pDriver, handed to the caller. bayerArgument goes
// to the colour processing stage, pBufferStage (may be null) to the decoupler as the stage that takes the requests
// it bypasses. The Buffer stage is a CBufferFunc, the decoupler a CDecouplerFunc, key 4 a CDefectivePixelsFunc when
// pDriver is given. Until the other image processing
// stages exist each one is a pass-through stage under its stage name: Prepare forwards to the predecessor, Execute
// returns the successor's result (0 for the last stage), no per-request data. Any other key throws EInternalError
// (-2124).
std::unique_ptr<CFuncObj> CreateChainStage(int32_t key, CDriver* pDriver, int bayerArgument,
                                           CFuncObj* pBufferStage = nullptr);

} // namespace zv
