#pragma once

#include <wx/string.h>

#include <cstdint>

// One call of a method of the property tree with the parameter text of its grid item, and its outcome. Every text
// the call or its report needs is copied in when the data is built (on the GUI thread), so that operator() may run
// on any thread and the report needs neither the grid property nor the grid item, which may be gone by then.
class MethodExecutionData
{
public:
    MethodExecutionData(int hMethod, const wxString& parameters, const wxString& delimiter,
                        const wxString& friendlyName);

    // Calls the method through OBJ_Execute, timed, and fills result, error message and call info. Never throws for
    // a failure of the call: a handle that is no longer a method fails like any other call.
    void operator()();

    int GetMethodHandle() const { return m_hMethod; }
    const wxString& GetParameters() const { return m_parameters; }
    const wxString& GetDelimiter() const { return m_delimiter; }
    const wxString& GetFriendlyName() const { return m_friendlyName; }
    // The method's return value, the error code of a failed call, or 0 for a method without return value.
    int32_t GetResult() const { return m_result; }
    // Empty unless the call raised an object API exception.
    const wxString& GetErrorMessage() const { return m_errorMessage; }
    // "Invalid method object" until the call ran, then "Last call info: …".
    const wxString& GetCallInfo() const { return m_callInfo; }

    // What a failing call appends to its error message for the parameter errors -2029 and -2032.
    static const char* const s_parameterHelpText;

private:
    int m_hMethod;
    wxString m_parameters;
    wxString m_delimiter;
    wxString m_friendlyName;
    int32_t m_result = 0;
    wxString m_errorMessage;
    wxString m_callInfo = "Invalid method object";
};
