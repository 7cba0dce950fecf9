#include "Device.h"

#include "propertyTreeAccess.h"

namespace zv {

Device::Device(HOBJ hDev) : m_hDev(hDev), m_hDeviceList(firstChild(hDev)) {}

} // namespace zv
