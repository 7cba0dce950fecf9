// The wait for pending requests, the "AcquisitionMode" property and the defective-pixel list read through the selector.
#include "gentlconsumer/CGenTLFunc.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/GenICamAdapterRemoteDevice.h"
#include "gentlconsumer/defectivePixelData.h"
#include "kelvane/kelvane.h"

#include <mutex>
#include <string>

namespace zv {
namespace {

using namespace treecalls;

// Returned when nothing is in use and no waiter could be registered, so there is nothing to wait
// for.
constexpr int kRequestQueueEmpty = -2106;

} // namespace

// Returns 0 once buffers are in use or pending requests have been returned, kRequestQueueEmpty
// when there is neither, and kDmrTimeout when the wait runs out. With the flag set, registering as
// a waiter is tried before the buffers in use are looked at.
int CGenTLFunc::IsAcquisitionPending(bool waitForPendingRequests)
{
    {
        // The buffer check and the registration form one step under this lock. The scope ends
        // before the wait, so the lock is not held for up to waitMax_ms.
        std::lock_guard<CCriticalSection> lock(m_acquisitionLock);
        if (waitForPendingRequests && m_pendingRequests.RegisterWaiter()) {
            // Waited for below.
        } else if (HasAnyStreamChannelBuffersInUse()) {
            return 0;
        } else if (!m_pendingRequests.RegisterWaiter()) {
            return kRequestQueueEmpty;
        }
    }
    // Bounded: a request that never reaches the producer must not block the caller for good.
    const uint32_t waitMax_ms = m_workerWaits.pendingRequestWaitMax_ms;
    const bool isReturned = m_pendingRequests.WaitForReturn(waitMax_ms);
    // Pairs with the successful RegisterWaiter above and must run for both outcomes of the wait.
    m_pendingRequests.UnregisterWaiter();
    if (isReturned)
        return 0;
    const std::string text =
        sprintf("Prepared requests were not queued within %u ms", static_cast<unsigned>(waitMax_ms));
    GetLogWriter().writeError("%s: %s.\n", "IsAcquisitionPending", text.c_str());
    kelvaneSetLastError(kDmrTimeout, text.c_str());
    return kDmrTimeout;
}

// Adds one text-to-value pair per enumeration entry and hands hProp back unchanged for a null or
// unimplemented enumeration. An entry "Continuous" with value 2 is listed as "2" when numericTexts
// is set, otherwise as "Continuous".
HOBJ RegisterTranslationEntriesFromEnumeration(HOBJ hProp, GenApi::IEnumeration* pEnumeration, bool numericTexts)
{
    if (pEnumeration == nullptr || !GenApi::IsImplemented(pEnumeration->GetAccessMode()))
        return hProp;
    GenApi::gcstring_vector symbolics;
    pEnumeration->GetSymbolics(symbolics);
    for (const GenICam::gcstring& name : symbolics) {
        GenApi::IEnumEntry* const pEntry = pEnumeration->GetEntryByName(name);
        if (pEntry == nullptr)
            continue;
        const auto value = static_cast<int32_t>(pEntry->GetValue());
        const std::string text = numericTexts ? std::to_string(value) : std::string(pEntry->GetSymbolic().c_str());
        addTranslation(hProp, text.c_str(), value);
    }
    return hProp;
}

HOBJ CGenTLFunc::RegisterAcquisitionModeProperty(HOBJ hList, uint32_t index)
{
    const GenApi::CEnumerationPtr& pMode = m_mandatoryFeatures.m_pAcquisitionMode;
    if (!pMode || !GenApi::IsImplemented(pMode->GetAccessMode())) {
        GetLogWriter().writeWarning("%s: WARNING: The 'AcquisitionMode' feature is currently unsupported by this "
                                    "device. A firmware update will fix this.\n",
                                    "RegisterAcquisitionModeProperty");
        return INVALID_ID;
    }
    // With an adapter the access flags follow the node; without one the property becomes readable
    // at most.
    uint32_t flags = cfFixedSize;
    if (m_pGenICamAdapter)
        flags |= m_pGenICamAdapter->GetComponentFlagsFromNode(pMode->GetNode());
    else if (GenApi::IsReadable(pMode->GetAccessMode()))
        flags |= cfReadAccess;
    const HOBJ hProp = registerProp(listOf(hList), "AcquisitionMode", kTypeInt32, flags, index, "");
    RegisterTranslationEntriesFromEnumeration(hProp, pMode.get(), false);
    // The GenICam null-pointer error when the enumeration has no "Continuous" entry.
    GenApi::CEnumEntryPtr pContinuous = pMode->GetEntryByName("Continuous");
    writeInt32(hProp, static_cast<int32_t>(pContinuous->GetValue()));
    return hProp;
}

void CGenTLFunc::ReadDefectivePixelListBySelector(std::vector<int32_t>& xs, std::vector<int32_t>& ys, uint64_t count)
{
    // m_pDefectivePixelFeatures is dereferenced unchecked, so it must be set before this is
    // called.
    ReadDefectivePixelsIndividually(*m_pDefectivePixelFeatures, xs, ys, count);
}

} // namespace zv
