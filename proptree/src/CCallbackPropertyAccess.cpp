#include "CCallbackPropertyAccess.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"

#include <array>
#include <cstring>

namespace zv {

namespace {
// User records up to this count are copied on the stack for a run.
constexpr size_t kInlineCallbackRecordCount = 8;

uint32_t checkedType(uint32_t type)
{
    if (type < ctPropRead || type > ctUpdateRequest)
        throw EInvalidInputParameter(zv::sprintf("Unsupported callback type(%d)", static_cast<int>(type)));
    return type;
}
} // namespace

CCallbackPropertyAccess::CCallbackPropertyAccess(uint32_t type, TMethodFunction pFunction,
                                                 const ParamRecord* pUserRecords, size_t count)
    : CCallback(checkedType(type), pUserRecords, count), m_pFunction(pFunction)
{
    if (!m_pFunction)
        throw EInvalidInputParameter("CCallbackPropertyAccess: Invalid 'pFunction' pointer detected!");
}

int CCallbackPropertyAccess::execute(HOBJ handle, const ParamRecord* pRecords, size_t recordCount)
{
    // The function gets a copy, so that what it writes never reaches the stored records.
    const size_t userCount = userRecords().size();
    std::array<ParamRecord, kInlineCallbackRecordCount> inlineCopy{};
    std::vector<ParamRecord> heapCopy;
    ParamRecord* pUserCopy = nullptr;
    if (userCount > kInlineCallbackRecordCount) {
        heapCopy = userRecords();
        pUserCopy = heapCopy.data();
    } else if (userCount > 0) {
        std::memcpy(inlineCopy.data(), userRecords().data(), userCount * sizeof(ParamRecord));
        pUserCopy = inlineCopy.data();
    }
    const TMethodFunction pFunction = m_pFunction;
    // The caller's records are handed on as the function's values; the function may not change them.
    auto* pValues = const_cast<ParamRecord*>(pRecords);
    return runWithLockReleased(
        [&] { return pFunction(handle, INVALID_ID, pUserCopy, userCount, pValues, recordCount); });
}

} // namespace zv
