/*
 * Turns the exception being handled into two lines of text. reportCurrentException rethrows it to
 * find its type, and makeReport formats whatever text, code and origin that handler could supply.
 */
#include "exceptionReport.h"

#include "ConvertedString.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <cxxabi.h>

#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

namespace {

// Of an exception that carries no origin of its own.
constexpr const char* kUnknownOrigin = "an event handler";

std::string typeName(const std::type_info& type)
{
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it has to be released with free, not
    // delete.
    const std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    // When demangling fails, the raw type name is still reported.
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

ExceptionReport makeReport(const std::string& text, const std::string& code, const std::string& origin)
{
    const wxString errorText = ConvertedString(text);
    const wxString codeName = ConvertedString(code);
    const wxString originText = ConvertedString(origin);
    return ExceptionReport{wxString::Format("\n%s(%s)\n", errorText, codeName),
                           wxString::Format("Error origin: %s.\n", originText)};
}

} // namespace

ExceptionReport reportCurrentException()
{
    try {
        // Needs an exception in flight; outside a handler this statement calls std::terminate.
        // Handlers are tried in order, so the most specific type stays first.
        throw;
    } catch (const Vexlor::acquire::VexlorRiruvurException& e) {
        return makeReport(e.getErrorString(), e.getErrorCodeAsString(), e.getErrorOrigin());
    } catch (const std::exception& e) {
        // e is a reference, so typeid yields the thrown class rather than std::exception.
        return makeReport(e.what(), typeName(typeid(e)), kUnknownOrigin);
    } catch (...) {
        return makeReport("unknown exception", "unknown", kUnknownOrigin);
    }
}
