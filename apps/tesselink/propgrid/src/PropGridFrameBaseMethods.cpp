// Method execution from the property grid: the "&Execute" entry, the method button and the parameter delimiter.
#include "PropGridFrameBase.h"

#include "ConvertedString.h"
#include "MethodExecutionData.h"
#include "MethodObject.h"
#include "Seams.h"

#include <wx/propgrid/property.h>
#include <wx/utils.h>

namespace va = Vexlor::acquire;

std::unique_ptr<MethodExecutionData> PropGridFrameBase::CreateMethodExecutionData(const wxPGProperty& property,
                                                                                  const MethodObject& method)
{
    return std::make_unique<MethodExecutionData>(method.GetComponent().hObj(), property.GetValueAsString(0),
                                                 method.GetParameterDelimiter(), method.GetFriendlyName());
}

void PropGridFrameBase::ExecuteMethodSynchronously(wxPGProperty* pProperty, MethodObject* pMethod)
{
    if (pProperty == nullptr || pMethod == nullptr)
        return;
    const std::unique_ptr<MethodExecutionData> pData = CreateMethodExecutionData(*pProperty, *pMethod);
    {
        const wxBusyCursor busy;
        (*pData)();
    }
    ProcessMethodExecutionResults(*pData);
}

void PropGridFrameBase::ProcessMethodExecutionResults(const MethodExecutionData& data)
{
    LogMessage(data.GetCallInfo() + "\n");
    if (!data.GetErrorMessage().empty()) {
        ShowErrorBox(data.GetErrorMessage(), "Method Execution Failed");
        return;
    }
    if (data.GetResult() >= 0 || !ShowPropGridMethodExecutionErrors())
        return;
    // A negative result without an exception carries no error text of its own.
    wxString text = wxString::Format(
        "Method Execution Failed!\n\nAn error occurred while executing function '%s':\n\nError string: %s\nError "
        "code: %d(%s)).",
        data.GetFriendlyName(), "The method returned an error code", data.GetResult(),
        wxString(ConvertedString(DMR_ErrorCodeToString(data.GetResult()))));
    AppendCustomPropGridExecutionErrorMessage(text);
    ShowErrorBox(text, "Method Execution Failed");
}

void PropGridFrameBase::OnExecutePropGridMethod(wxCommandEvent&)
{
    wxPGProperty* const pProperty = GetSelectedProperty();
    auto* const pMethod = dynamic_cast<MethodObject*>(GetSelectedItem());
    if (pProperty == nullptr || pMethod == nullptr)
        return;
    int32_t type = 0;
    if (OBJ_GetType(pMethod->GetComponent().hObj(), &type) != 0 || (type & va::ctMeth) == 0) {
        LogMessage("Invalid method object.\n");
        return;
    }
    DoExecuteMethod(pProperty, pMethod);
}

void PropGridFrameBase::OnChangePropGridMethodParameterDelimiter(wxCommandEvent&)
{
    auto* const pMethod = dynamic_cast<MethodObject*>(GetSelectedItem());
    if (pMethod == nullptr)
        return;
    const wxString delimiter = Seams::prompt().text(
        "Enter the new parameter delimiter for this method. The default value is\na single whitespace. The new value "
        "will stay active until the end of this session.",
        "Set New Parameter Delimiter", pMethod->GetParameterDelimiter(), this);
    if (!delimiter.empty())
        pMethod->SetParameterDelimiter(delimiter);
}
