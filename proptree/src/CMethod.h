#pragma once

#include "CComponent.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zv {

// The C function behind a method (and behind property-access callbacks): calling handle, owner handle (the
// owner list's entry handle, INVALID_ID when unknown), a copy of the user records and their count, the
// caller's records and their count. Returns the method's result.
using TMethodFunction = int (*)(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                ParamRecord* pCallerRecords, size_t callerRecordCount);

// A component that calls a C function. Its name is the method name, an at sign and the signature: letters
// from "fiIpsv", the result type first ("v" only there), e.g. "CreateSetting@iss". Used with the component
// access lock held; the function itself runs with the lock released.
class CMethod : public CComponent
{
public:
    // Throws EMethodPtrInvalid for a null function, EInvalidParameterList for a malformed fullName. The user
    // records (may be null when count is 0) are copied.
    CMethod(std::string fullName, CPropList* pOwner, TMethodFunction pFunction, const ParamRecord* pUserRecords,
            size_t userRecordCount, uint32_t flags);
    ~CMethod() override;

    std::unique_ptr<CComponent> clone(CPropList* pNewOwner, const std::string* pNewName,
                                      bool shareAttributes) const override;

    // Checks name, stores its signature and a copy of the user records, and forgets the owner handle.
    void setParameterList(const ParamRecord* pUserRecords, size_t userRecordCount, const std::string& name);
    // Calls the function with hCall and the caller's records, the component access lock released meanwhile
    // (taken again on every path). Stores the function's result in *pResult when given. Exceptions of the
    // function pass through.
    void call(HOBJ hCall, ParamRecord* pCallerRecords, size_t callerRecordCount, int64_t* pResult = nullptr);
    // The owner list's handle as an entry of its own owner, INVALID_ID when unknown; cached once known.
    HOBJ ownerHandle();

    // The signature: the text after the first at sign.
    const std::string& parameterList() const { return m_parameterList; }
    TMethodFunction function() const { return m_pFunction; }
    const std::vector<ParamRecord>& userRecords() const { return m_userRecords; }

    // True when fullName is a method name with a valid signature.
    static bool isValidSignature(std::string_view fullName);

private:
    CMethod(const CMethod& source, CPropList* pNewOwner, const std::string* pNewName);

    HOBJ m_ownerHandle{INVALID_ID};
    TMethodFunction m_pFunction;
    std::vector<ParamRecord> m_userRecords;
    std::string m_parameterList;
};

} // namespace zv
