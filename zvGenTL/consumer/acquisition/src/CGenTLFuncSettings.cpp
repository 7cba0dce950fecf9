// The handlers of the acquisition function object's own system settings and their property-tree methods.
#include "gentlconsumer/CGenTLFunc.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/CDriver.h"
#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/GenICamAdapterRemoteDevice.h"

#include <mutex>

namespace zv {
namespace {

using treecalls::entryOf;
using treecalls::listOf;
using treecalls::readInt32;
using treecalls::setFlag;

void logHandlerException(const ILogMsgWriter& log, const char* handler, const Ezv& e)
{
    log.writeError("%s: ERROR!!! An exception occurred: %s(%d)\n", handler, e.getErrorString().c_str(),
                   e.getErrorCode());
}

// Negative settings become 0. A plain cast would turn -5 into 4294967291, a wait of weeks if read
// as milliseconds.
uint32_t nonNegative(int32_t value)
{
    return value > 0 ? static_cast<uint32_t>(value) : 0;
}

} // namespace

// The position is looked up in the system template's list on each call, so no handle is kept.
HOBJ CGenTLFunc::SystemSetting(uint32_t position) const
{
    return entryOf(listOf(GetDriver()->GetSystemTemplate()), position);
}

// Reads both polling settings afresh, so it can run after a change to either. Returns 0, or the
// error code of a caught Ezv.
int CGenTLFunc::OnFeaturePollingParamsChanged()
{
    try {
        const bool enabled = readInt32(SystemSetting(kSettingFeaturePollingEnable)) != 0;
        const HOBJ hInterval = SystemSetting(kSettingFeaturePollingInterval);
        // The interval means nothing while polling is off, so it is shown only when polling is
        // enabled.
        setFlag(hInterval, cfInvisible, !enabled);
        // Without an adapter only the visibility changes. With one, the interval is passed on even
        // when polling is off.
        if (m_pGenICamAdapter) {
            m_pGenICamAdapter->SetPollingThreadActive(enabled, m_serial);
            m_pGenICamAdapter->SetPollingInterval(nonNegative(readInt32(hInterval)));
        }
        return 0;
    } catch (const Ezv& e) {
        logHandlerException(GetLogWriter(), "OnFeaturePollingParamsChanged", e);
        return e.getErrorCode();
    }
}

// Both values are read and passed on together, whichever of them changed; negative entries count
// as 0.
int CGenTLFunc::OnMethodPollingParamsChanged()
{
    try {
        const uint32_t interval_ms = nonNegative(readInt32(SystemSetting(kSettingMethodPollingInterval)));
        const uint32_t retries = nonNegative(readInt32(SystemSetting(kSettingMethodPollingMaxRetryCount)));
        if (m_pGenICamAdapter)
            m_pGenICamAdapter->SetMethodPollingParameters(interval_ms, retries);
        return 0;
    } catch (const Ezv& e) {
        logHandlerException(GetLogWriter(), "OnMethodPollingParamsChanged", e);
        return e.getErrorCode();
    }
}

// Switches the parser on the channels that exist at this moment. A channel that CreateStreams
// appends later is not reached by this call.
int CGenTLFunc::OnGenDCParserConfigurationChanged()
{
    try {
        const bool enabled = readInt32(SystemSetting(kSettingGenDCParserEnable)) != 0;
        // The setting is read before the lock is taken; the lock guards the walk over the channel
        // list, to which CreateStreams appends under the same lock.
        const std::lock_guard<CCriticalSection> lock(m_acquisitionLock);
        m_streamChannels.ForEach(
            [enabled](StreamChannelData& channel, uint32_t) { channel.SetGenDCParserEnabled(enabled); });
        return 0;
    } catch (const Ezv& e) {
        logHandlerException(GetLogWriter(), "OnGenDCParserConfigurationChanged", e);
        return e.getErrorCode();
    }
}

// The adapter's nodes are invalidated before OnDeviceArrival runs, so that what follows does not
// work with old cached values. OnDeviceArrival runs even without an adapter.
void CGenTLFunc::InvalidateFeatureCaches()
{
    if (m_pGenICamAdapter)
        m_pGenICamAdapter->InvalidateNodes();
    OnDeviceArrival();
}

// Entry point for the property tree: it forwards the user records and names the member to call.
// Both handles and the last record array go unused. The two methods after it follow the same
// pattern.
int CGenTLFunc::FeaturePollingParamsChangedMethod(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                                  ParamRecord*, size_t)
{
    return ObjectHandlerCall(&CGenTLFunc::OnFeaturePollingParamsChanged, 0, pUserRecords, userRecordCount);
}

int CGenTLFunc::MethodPollingParamsChangedMethod(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                                 ParamRecord*, size_t)
{
    return ObjectHandlerCall(&CGenTLFunc::OnMethodPollingParamsChanged, 0, pUserRecords, userRecordCount);
}

int CGenTLFunc::GenDCParserConfigurationChangedMethod(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                                      ParamRecord*, size_t)
{
    return ObjectHandlerCall(&CGenTLFunc::OnGenDCParserConfigurationChanged, 0, pUserRecords, userRecordCount);
}

} // namespace zv
