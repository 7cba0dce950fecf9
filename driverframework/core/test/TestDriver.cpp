/*
 * Builds a TestDevice on the given device list, setting only the serial in an otherwise default
 * configuration.
 */
#include "TestDriver.h"

#include "DriverTestDoubles.h"

namespace zv::test {

std::unique_ptr<DeviceBase> makeTestDevice(HOBJ hDeviceList, const std::string& serial)
{
    TestDeviceConfig config;
    config.serial = serial;
    return std::make_unique<TestDevice>(hDeviceList, config);
}

} // namespace zv::test
