#pragma once

#include "proptree/kelvaneTypes.h"

#include <cstdint>

namespace zv {

// Suppresses the change handlers of one component for its scope and restores the previous state afterwards, so
// scopes nest. The constructor throws when the state cannot be read or set; the destructor never throws.
class NotificationSuppressionScope
{
public:
    explicit NotificationSuppressionScope(HOBJ hObj);
    ~NotificationSuppressionScope();
    NotificationSuppressionScope(const NotificationSuppressionScope&) = delete;
    NotificationSuppressionScope& operator=(const NotificationSuppressionScope&) = delete;

private:
    HOBJ m_hObj;
    int32_t m_previousState;
};

} // namespace zv
