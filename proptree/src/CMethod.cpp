/*
 * Wraps a C function as a tree component whose name carries its signature. Both constructors go
 * through setParameterList, which checks the name and stores the signature and the user records. A
 * call hands the function a private copy of those records and the owner's handle, and runs it
 * without the component access lock.
 */
#include "CMethod.h"

#include "CCompAccessLock.h"
#include "CPropList.h"
#include "base/Exceptions.h"

#include <array>
#include <cstring>

namespace zv {

namespace {

constexpr std::string_view kSignatureLetters = "fiIpsv";
// User records up to this count are copied on the stack for a call.
constexpr size_t kInlineMethodRecordCount = 8;

} // namespace

bool CMethod::isValidSignature(std::string_view fullName)
{
    const size_t at = fullName.find('@');
    if (at == std::string_view::npos || at + 1 >= fullName.size())
        return false;
    // "Set@vi" passes; "Set@iv" fails because v stands after the first place, and a second at sign
    // fails as an unknown letter.
    for (size_t i = at + 1; i < fullName.size(); ++i) {
        const char letter = fullName[i];
        if (kSignatureLetters.find(letter) == std::string_view::npos)
            return false;
        if (letter == 'v' && i != at + 1)
            return false;
    }
    return true;
}

CMethod::CMethod(std::string fullName, CPropList* pOwner, TMethodFunction pFunction, const ParamRecord* pUserRecords,
                 size_t userRecordCount, uint32_t flags)
    : CComponent(std::move(fullName), pOwner), m_pFunction(pFunction)
{
    if (!m_pFunction)
        throw EMethodPtrInvalid(name());
    setSharedData(std::make_shared<CComponentSharedData>(ctMeth, flags, this));
    setParameterList(pUserRecords, userRecordCount, name());
}

CMethod::CMethod(const CMethod& source, CPropList* pNewOwner, const std::string* pNewName)
    : CComponent(source, pNewOwner, pNewName), m_pFunction(source.m_pFunction)
{
    // The copy becomes the client of its own record. A new name must carry a valid signature too,
    // or setParameterList throws.
    setSharedData(source.sharedData()->copyFor(this));
    setParameterList(source.m_userRecords.data(), source.m_userRecords.size(), name());
}

CMethod::~CMethod() = default;

std::unique_ptr<CComponent> CMethod::clone(CPropList* pNewOwner, const std::string* pNewName,
                                           bool /*shareAttributes*/) const
{
    return std::unique_ptr<CComponent>(new CMethod(*this, pNewOwner, pNewName));
}

void CMethod::setParameterList(const ParamRecord* pUserRecords, size_t userRecordCount, const std::string& name)
{
    if (!isValidSignature(name))
        throw EInvalidParameterList("The functions parameter list is invalid for '" + name + "'");
    m_parameterList = name.substr(name.find('@') + 1);
    if (pUserRecords && userRecordCount > 0)
        m_userRecords.assign(pUserRecords, pUserRecords + userRecordCount);
    else
        m_userRecords.clear();
    m_ownerHandle = INVALID_ID;
}

HOBJ CMethod::ownerHandle()
{
    if (m_ownerHandle != INVALID_ID)
        return m_ownerHandle;
    // A failed lookup is not final: while the cache holds INVALID_ID, the next call tries again,
    // for instance after the owner list has been registered.
    const CPropList* pOwner = owner();
    if (pOwner && pOwner->owner())
        m_ownerHandle = pOwner->owner()->componentHandle(pOwner->name(), false);
    return m_ownerHandle;
}

void CMethod::call(HOBJ hCall, ParamRecord* pCallerRecords, size_t callerRecordCount, int64_t* pResult)
{
    // The function gets a copy, so that what it writes never reaches the stored records.
    const size_t userCount = m_userRecords.size();
    std::array<ParamRecord, kInlineMethodRecordCount> inlineCopy{};
    std::vector<ParamRecord> heapCopy;
    ParamRecord* pUserCopy = nullptr;
    // Eight records still fit the stack array, nine go to the heap; without records the function
    // gets a null pointer and count 0.
    if (userCount > kInlineMethodRecordCount) {
        heapCopy = m_userRecords;
        pUserCopy = heapCopy.data();
    } else if (userCount > 0) {
        std::memcpy(inlineCopy.data(), m_userRecords.data(), userCount * sizeof(ParamRecord));
        pUserCopy = inlineCopy.data();
    }
    // The members are read before the lock is released, because the function may delete this
    // method; from then on only locals are used.
    const HOBJ hOwner = ownerHandle();
    const TMethodFunction pFunction = m_pFunction;
    int result = 0;
    {
        CCompAccessRelease release;
        result = pFunction(hCall, hOwner, pUserCopy, userCount, pCallerRecords, callerRecordCount);
    }
    // Not reached when the function throws, so *pResult then keeps its old value.
    if (pResult)
        *pResult = result;
}

} // namespace zv
