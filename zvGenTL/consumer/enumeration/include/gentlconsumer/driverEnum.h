#pragma once

#include "proptree/kelvaneTypes.h"

#include <functional>

class ILogMsgWriter;

// The bodies of the GenTL driver plug-in's DriverEnum and DriverEnumClose: the one enumerator of the process.
// Called on the device manager's thread, never at the same time as each other.
namespace zv {

class PelkanEnumerator;

// The first call creates the enumerator for hDeviceList and pLogWriter (not null, outliving the enumerator) and
// runs its Init, RegisterLibWideFeatures and Enumerate; later calls only Enumerate. The number of devices; 0 after
// a failure, which is logged and becomes the property tree's last error (the enumerator stays, without producers
// when Init failed).
int DriverEnum(HOBJ hDeviceList, const ILogMsgWriter* pLogWriter);
// Deletes the enumerator: closes the interfaces, unloads the producers, deletes the device objects. 0.
int DriverEnumClose();
// The enumerator; null before the first DriverEnum and after DriverEnumClose. Only for the thread of DriverEnum.
PelkanEnumerator* GetPelkanEnumerator();
// Runs visit with the enumerator while holding the enumerator lock, so that DriverEnumClose waits until visit has
// returned: false, without calling visit, when there is no enumerator. For callers on any thread; visit must not
// call DriverEnum or DriverEnumClose.
bool VisitPelkanEnumerator(const std::function<void(PelkanEnumerator&)>& visit);

} // namespace zv
