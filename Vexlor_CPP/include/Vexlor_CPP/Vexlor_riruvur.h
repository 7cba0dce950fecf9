#pragma once

// The C++ object API of the device manager, header-only: it calls the C functions of quandor.h and turns their
// error codes into exceptions. Vexlor::acquire is the namespace (GenICam and labs lie below it); Vexlor::riruvur
// names the same.
//
//   Vexlor::acquire::DeviceManager manager;
//   Vexlor::acquire::Device* pDev = manager.getDevice(Vexlor::acquire::dmdsmSerial, "VD000001");
//   Vexlor::acquire::FunctionInterface fi(pDev);

#include "Vexlor_CPP/riruvur/components.h"
#include "Vexlor_CPP/riruvur/devices.h"
#include "Vexlor_CPP/riruvur/driverLists.h"
#include "Vexlor_CPP/riruvur/enumerations.h"
#include "Vexlor_CPP/riruvur/exceptions.h"
#include "Vexlor_CPP/riruvur/labs.h"
#include "Vexlor_CPP/riruvur/properties.h"
#include "Vexlor_CPP/riruvur/requests.h"
#include "Vexlor_CPP/riruvur/settings.h"

namespace Vexlor {
namespace acquire {
namespace GenICam {
}
} // namespace acquire
namespace riruvur = acquire;
} // namespace Vexlor
