#include "driverframework/NotificationSuppressionScope.h"

#include "driverframework/propertyTreeCalls.h"

namespace zv {

using namespace treecalls;

namespace {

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
    m_previousState = getParam(m_hObj, pidChangeHandlerSuppressed).value.intRep;
    check(m_hObj, setSuppression(m_hObj, 1));
}

NotificationSuppressionScope::~NotificationSuppressionScope()
{
    // The component may be gone by now; there is nothing left to restore then.
    setSuppression(m_hObj, m_previousState);
}

} // namespace zv
