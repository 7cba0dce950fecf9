/*
 * Tells a caller whether an acquisition result can still be expected, waiting a bounded time for
 * prepared requests that are not queued yet, and mirrors the camera's AcquisitionMode enumeration
 * into a property list. The wait is announced through m_boWaitingForPendingRequests under
 * m_acquisitionLock and then blocks on m_pendingRequestsDoneEvent with the lock released.
 */
#include "gentlconsumer/CGenTLFunc.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/propertyTreeCalls.h"
#include "kelvane/kelvane.h"

#include <mutex>
#include <string>

namespace zv {
namespace {

using namespace treecalls;

constexpr int kRequestQueueEmpty = -2106;
constexpr int kTimeout = -2134;
constexpr uint32_t kEventSignalled = 1;

} // namespace

int CGenTLFunc::IsAcquisitionPending(bool waitForPendingRequests)
{
    {
        std::lock_guard<CCriticalSection> lock(m_acquisitionLock);
        // With waitForPendingRequests false, one buffer in use is enough to return 0 at once, even
        // while requests are pending. With it true, pending requests are waited for first.
        // kRequestQueueEmpty needs both: no buffer in use and a pending count of zero.
        if (waitForPendingRequests && m_pendingRequestCount != 0)
            m_boWaitingForPendingRequests = true;
        else if (HasAnyStreamChannelBuffersInUse())
            return 0;
        else if (m_pendingRequestCount != 0)
            m_boWaitingForPendingRequests = true;
        else
            return kRequestQueueEmpty;
    }
    // Bounded: a request that never reaches the producer must not block the caller for good.
    const uint32_t waitMax_ms = m_workerWaits.pendingRequestWaitMax_ms;
    // Blocking with m_acquisitionLock held would keep its other users out for up to waitMax_ms.
    const uint32_t result = m_pendingRequestsDoneEvent.waitFor(waitMax_ms);
    {
        std::lock_guard<CCriticalSection> lock(m_acquisitionLock);
        m_boWaitingForPendingRequests = false;
    }
    if (result == kEventSignalled)
        return 0;
    const std::string text =
        sprintf("Prepared requests were not queued within %u ms", static_cast<unsigned>(waitMax_ms));
    GetLogWriter().writeError("%s: %s.\n", "IsAcquisitionPending", text.c_str());
    kelvaneSetLastError(kTimeout, text.c_str());
    return kTimeout;
}

void CGenTLFunc::RegisterAcquisitionModeProperty(HOBJ hList, uint32_t index)
{
    const GenApi::CEnumerationPtr& pMode = m_mandatoryFeatures.m_pAcquisitionMode;
    if (!pMode || !GenApi::IsImplemented(pMode->GetAccessMode())) {
        GetLogWriter().writeWarning("%s: WARNING: The 'AcquisitionMode' feature is currently unsupported by this "
                                    "device. A firmware update will fix this.\n",
                                    "RegisterAcquisitionModeProperty");
        return;
    }
    const GenApi::EAccessMode access = pMode->GetAccessMode();
    uint32_t flags = cfFixedSize;
    if (GenApi::IsReadable(access))
        flags |= cfReadAccess;
    if (GenApi::IsWritable(access))
        flags |= cfWriteAccess;
    const HOBJ hProp = registerProp(listOf(hList), "AcquisitionMode", kTypeInt32, flags, index, "");
    GenApi::NodeList_t entries;
    pMode->GetEntries(entries);
    for (GenApi::INode* pNode : entries) {
        auto* pEntry = dynamic_cast<GenApi::IEnumEntry*>(pNode);
        // Entries that are not available at this moment get no translation, so the property offers
        // just the modes the camera accepts now.
        if (pEntry != nullptr && GenApi::IsAvailable(pEntry->GetAccessMode()))
            addTranslation(hProp, pEntry->GetSymbolic().c_str(), pEntry->GetValue());
    }
    // GetIntValue throws on a node without read access, so such a property is left without a value
    // from the camera.
    if (GenApi::IsReadable(access))
        writeInt32(hProp, static_cast<int32_t>(pMode->GetIntValue()));
}

} // namespace zv
