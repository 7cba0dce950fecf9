#include "driverframework/CDriver.h"

#include "base/Exceptions.h"
#include "driverframework/propertyTreeCalls.h"

namespace zv {

using namespace treecalls;

namespace {

// Entry of "Info" that shows the setting a request was processed with.
constexpr uint32_t kInfoSettingUsedIndex = 2;

} // namespace

void CDriver::CreateDefRequest(HOBJ hSettingEntry, HOBJ hRequestEntry)
{
    RequestTemplateHooks hooks;
    hooks.isRequestInfoSupported = [this](int32_t key) { return IsRequestInfoPropertySupported(key); };
    hooks.registerAdditionalRequestProperties = [this](HOBJ hRequest, RequestInfoItems& items) {
        RegisterAdditionalRequestProperties(hRequest, items);
    };
    try {
        const HOBJ hInfo = CreateDefaultRequest(hSettingEntry, hRequestEntry, m_funcObjs.GetDeviceHead(), hooks);
        m_hSettingUsed = entryOf(firstEntryOf(hInfo), kInfoSettingUsedIndex);
    } catch (const Ezv& error) {
        ReportError("CreateDefRequest", __LINE__, error.getErrorCode(), error.getErrorString());
        throw;
    }
}

} // namespace zv
