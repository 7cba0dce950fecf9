// The wrapper header of the device's features: the "GenerateCode@i" method of the code generation list, the frame
// and the function object's own part of the collection.
#include "gentlconsumer/CGenTLFunc.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/CDriver.h"
#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlcodegen/classCollection.h"
#include "gentlcodegen/headerWriter.h"
#include "gentlconsumer/DevicePelkan.h"
#include "kelvane/kelvane.h"

#include <fstream>
#include <string>

namespace zv {
namespace {

using treecalls::entryOf;
using treecalls::hasComponentAt;
using treecalls::writeString;

// The entry at index of the list hInList lies in, or INVALID_ID when none is there.
HOBJ entryOrInvalid(HOBJ hInList, uint32_t index)
{
    const HOBJ hEntry = entryOf(hInList, index);
    return hasComponentAt(hEntry) ? hEntry : INVALID_ID;
}

} // namespace

// Success and failure both end up as text in the method list's result entry. The two handlers only
// record a text and a code, so the shared tail below them stores, logs and returns each failure
// caught here in the same way.
int CGenTLFunc::OnGenerateCode(HOBJ hMethod)
{
    std::string text;
    int code = 0;
    try {
        // A missing entry reaches the accessor as INVALID_ID instead of as a handle with no
        // component behind it.
        const std::string fileName = CComponentAccessor(entryOrInvalid(hMethod, kCodeGenerationOutputFileName)).readString();
        if (fileName.empty())
            throw EInvalidInputParameter("No file name specified");
        std::ofstream out(fileName, std::ios::out | std::ios::trunc);
        if (!out)
            throw EInvalidInputParameter(sprintf("Failed to create file %s", fileName.c_str()));
        CodeGenerationData data;
        data.fileName = fileName;
        data.layoutNamespace =
            CComponentAccessor(m_pDevicePelkan->GetEntryHandle(DeviceBase::eiInterfaceLayout)).readValueAsString();
        WriteGeneratedHeader(out, data, *this, [this](CodeGenerationData& collection) {
            CollectCodeGenerationData(collection);
        });
        out.close();
        // Stream output is buffered, so a full disk may show only when close() flushes the rest; a
        // test made before the close would miss that.
        if (!out)
            throw EInvalidInputParameter(sprintf("Failed to write file %s", fileName.c_str()));
        // The success text goes in only after the close has been checked, so the result entry does
        // not claim success for a file that was cut short.
        writeString(entryOrInvalid(hMethod, kCodeGenerationLastResult),
                    sprintf("Successfully generated code. Result has been written to file %s", fileName.c_str()));
        return 0;
    } catch (const Ezv& e) {
        text = e.getErrorString();
        code = e.getErrorCode();
    } catch (const GenICam::GenericException& e) {
        text = e.GetDescription();
        code = kDmrInternalError;
    }
    try {
        writeString(entryOrInvalid(hMethod, kCodeGenerationLastResult), text);
    } catch (const Ezv&) {
        // A list without its result entry still reports the failure below.
    }
    GetLogWriter().writeError("%s(%d): %s.\n", "OnGenerateCode", __LINE__, text.c_str());
    kelvaneSetLastError(code, text.c_str());
    return code;
}

void CGenTLFunc::CollectCodeGenerationData(CodeGenerationData& data)
{
    WriteInfoListCode(data);
}

void CGenTLFunc::WriteInfoListCode(CodeGenerationData& output)
{
    // The handle is compared with INVALID_ID first and then tested for a component, because a
    // handle kept in a member can outlast the list it named. Either miss passes INVALID_ID on to
    // the collection.
    const HOBJ hDeviceControlList =
        m_hDeviceControlList != INVALID_ID && hasComponentAt(m_hDeviceControlList) ? m_hDeviceControlList : INVALID_ID;
    // The settings part is handed over as a callback, so CollectGeneratedClasses decides when
    // WriteSettingListCode adds to the collection.
    CollectGeneratedClasses(*this, hDeviceControlList, output,
                            [this](CodeGenerationData& collection) { WriteSettingListCode(collection); });
}

int CGenTLFunc::GenerateCodeMethod(HOBJ hCall, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*,
                                   size_t)
{
    // The instance comes from the user records of the call; a null result ends the call before any
    // member is touched.
    auto* pSelf = static_cast<CGenTLFunc*>(ObjectFromUserRecords(pUserRecords, userRecordCount));
    if (pSelf == nullptr)
        return kObjectHandlerInvalidHandle;
    try {
        return pSelf->OnGenerateCode(hCall);
    } catch (const Ezv& e) {
        // OnGenerateCode reports failures through its return value; this handler turns a zv error
        // that still leaves it into a result code as well.
        return ReportObjectHandlerError(pSelf->GetLogWriter(), __LINE__, e);
    }
}

} // namespace zv
