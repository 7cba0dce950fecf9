#include "virelo/CVirtualDeviceFunc.h"

#include "driverframework/CProcHead.h"

namespace zv {

// TODO: describe the image, JPEG and ramp parts once the simulated camera's processing head holds part copies.
void CVirtualDeviceFunc::FillBufferParts(CProcHead& /*head*/, int /*layoutSelector*/) {}

// TODO: hand the strings to the simulated camera's processing head once it publishes "UserData".
void CVirtualDeviceFunc::PublishUserData(CProcHead& /*head*/, const CData& /*data*/) {}

} // namespace zv
