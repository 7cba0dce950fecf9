#include "MethodExecutionData.h"

#include "ConvertedString.h"
#include "Seams.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <string>

namespace va = Vexlor::acquire;

namespace {

constexpr int kMethodExecutionInvalidInputParameter = -2029;
constexpr int kMethodExecutionWrongParamCount = -2032;

// Text in the C library's local encoding, as OBJ_Execute reads it; an empty one when that encoding cannot hold it.
std::string methodExecutionLocalText(const wxString& text)
{
    const wxScopedCharBuffer local = text.mb_str(wxConvLibc);
    return local.data() != nullptr ? std::string(local.data(), local.length()) : std::string();
}

wxString methodExecutionStringQuery(int hObj, TOBJ_StringQuery query)
{
    return ConvertedString(va::ComponentAccess(hObj).compGetStringParam(query, 0, 0));
}

wxString methodExecutionErrorCodeName(int code)
{
    return ConvertedString(DMR_ErrorCodeToString(code));
}

} // namespace

const char* const MethodExecutionData::s_parameterHelpText =
    "\n\nWhen executing methods please make sure you have specified the correct amount of parameters with the "
    "appropriate types. The following parameter types are available:\n"
    "  'void': This function either doesn't expect parameters or does not return a value\n"
    "  'void*': An arbitrary pointer\n"
    "  'int': A 32-bit integer value\n"
    "  'int64': A 64-bit integer value\n"
    "  'float': A double precision floating type value\n"
    "  'char*': A C-type string\n"
    "Therefore a function 'int foobar(float, char*) will expect one floating point value and one C-type string(in "
    "this order) and will return an integer value. Before executing a method the desired parameters must be "
    "confirmed by pressing [ENTER] in the edit box.\n\n";

MethodExecutionData::MethodExecutionData(int hMethod, const wxString& parameters, const wxString& delimiter,
                                         const wxString& friendlyName)
    : m_hMethod(hMethod), m_parameters(parameters), m_delimiter(delimiter), m_friendlyName(friendlyName)
{
}

void MethodExecutionData::operator()()
{
    const std::string parameters = methodExecutionLocalText(m_parameters);
    const std::string delimiter = methodExecutionLocalText(m_delimiter);
    const int64_t startUs = Seams::clock().nowUs();
    int64_t elapsedUs = 0;
    try {
        int32_t type = 0;
        const int typeResult = OBJ_GetType(m_hMethod, &type);
        if (typeResult != 0)
            va::ExceptionFactory::raiseException("operator()", __LINE__, typeResult, m_hMethod);
        if (type != va::ctMeth)
            va::ExceptionFactory::raiseException("operator()", __LINE__, va::ENotAMethod::kErrorCode, m_hMethod);
        int32_t methodResult = 0;
        const int result = OBJ_Execute(m_hMethod, parameters.c_str(), delimiter.c_str(), &methodResult);
        if (result != 0)
            va::ExceptionFactory::raiseException("OBJ_Execute", __LINE__, result, m_hMethod);
        elapsedUs = Seams::clock().nowUs() - startUs;
        m_result = methodResult;
    } catch (const va::VexlorRiruvurException& e) {
        elapsedUs = Seams::clock().nowUs() - startUs;
        m_result = e.getErrorCode();
        wxString driverName;
        try {
            driverName = methodExecutionStringQuery(m_hMethod, sqObjName);
        } catch (const va::VexlorRiruvurException&) {
            // A handle that went away has no name left to report.
        }
        m_errorMessage = wxString::Format(
            "Method Execution Failed!\n\nAn error occurred while executing function '%s'(actual driver feature name: "
            "'%s'):\n\n%s(numerical error representation: %d (%s)).",
            m_friendlyName, driverName, wxString(ConvertedString(e.getErrorString())), e.getErrorCode(),
            wxString(ConvertedString(e.getErrorCodeAsString())));
        if (e.getErrorCode() == kMethodExecutionInvalidInputParameter ||
            e.getErrorCode() == kMethodExecutionWrongParamCount)
            m_errorMessage += s_parameterHelpText;
        m_errorMessage += wxString::Format("Error origin: %s", wxString(ConvertedString(e.getErrorOrigin())));
    }

    const bool hasParameters = !m_parameters.empty();
    m_callInfo = wxString::Format("Last call info: %s%s%s%s", m_friendlyName, hasParameters ? "( " : "", m_parameters,
                                  hasParameters ? " )" : "");
    wxString signature;
    try {
        signature = methodExecutionStringQuery(m_hMethod, sqMethParamString);
    } catch (const va::VexlorRiruvurException&) {
        // Without a signature the result is reported as a number.
    }
    if (signature.StartsWith("v")) {
        m_result = 0;
    } else {
        const wxString resultText =
            m_result <= 0 ? methodExecutionErrorCodeName(m_result) : wxString::Format("%d", m_result);
        m_callInfo += wxString::Format(" returned %s(%d)", resultText, m_result);
    }
    m_callInfo += wxString::Format(", execution time: %ld ms", static_cast<long>(elapsedUs / 1000));
}
