#include "driverframework/DeviceEnumerator.h"

#include <sstream>

#include <omp.h>

#include "driverframework/DriverConfiguratorWithCustomFeatureListSupport.h"
#include "driverframework/cpuFeatures.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/propertyTreeCalls.h"

namespace zv {

namespace {

using treecalls::kAppendIndex;
constexpr uint32_t kCallbacksFlags = cfReadAccess | cfWriteAccess | cfInvisible;

} // namespace

DeviceEnumerator::DeviceEnumerator(HOBJ hDeviceList, const ILogMsgWriter* pLogWriter)
    : m_hDeviceList(hDeviceList), m_pLogWriter(pLogWriter), m_hCallbacks(INVALID_ID)
{
    std::ostringstream report;
    if (QueryCPUFeatures(nullptr, &report)) {
        m_pLogWriter->writeInformation("%s(%d): %s.\n", "DeviceEnumerator", __LINE__, report.str().c_str());
    } else {
        m_pLogWriter->writeError("%s(%d): %s.\n", "DeviceEnumerator", __LINE__, report.str().c_str());
    }
    omp_set_dynamic(1);
}

DeviceEnumerator::~DeviceEnumerator()
{
    m_devices.clear();
}

int DeviceEnumerator::RegisterLibWideFeatures(const ILogMsgWriter* pLogWriter)
{
    const HOBJ hLibWide = DriverConfiguratorWithCustomFeatureListSupport::GetLibWideFeatureListHandle();
    if (!treecalls::hasComponentAt(hLibWide)) {
        pLogWriter->writeInformation("%s: Driver has not been configured for the registration of lib-wide features. "
                                     "Please update your device manager.\n",
                                     "RegisterLibWideFeatures");
        return kDmrNewerLibraryRequired;
    }
    CComponentAccessor callbacks(
        CComponentAccessor(hLibWide).createList("Callbacks", 0, kCallbacksFlags, kAppendIndex));
    callbacks.setDocString("This list is meant as a container for the various callback handlers registered by the "
                           "driver");
    callbacks.setContentDescriptor("Store callback handler here! ");
    m_hCallbacks = callbacks.hObj();
    return 0;
}

} // namespace zv
