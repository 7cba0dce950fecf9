#include "driverframework/NotificationSuppressionScope.h"

#include "driverframework/CComponentAccessor.h"

namespace zv {

namespace {

constexpr int kCallerFlag = 1;

int setSuppression(HOBJ hObj, int32_t state)
{
    ParamRecord in{};
    in.type = prtInt;
    in.value.intRep = state;
    return zvCompSetParam(hObj, pidChangeHandlerSuppressed, &in, 1, kCallerFlag);
}

} // namespace

NotificationSuppressionScope::NotificationSuppressionScope(HOBJ hObj) : m_hObj(hObj), m_previousState(0)
{
    ParamRecord out{};
    int code = zvCompGetParam(m_hObj, pidChangeHandlerSuppressed, nullptr, 0, &out, 1, kCallerFlag);
    if (code == 0) {
        m_previousState = out.value.intRep;
        code = setSuppression(m_hObj, 1);
    }
    if (code != 0) {
        throwPropertyTreeError(CComponentAccessor(m_hObj), code);
    }
}

NotificationSuppressionScope::~NotificationSuppressionScope()
{
    // The component may be gone by now; there is nothing left to restore then.
    setSuppression(m_hObj, m_previousState);
}

} // namespace zv
