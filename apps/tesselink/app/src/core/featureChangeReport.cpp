/*
 * Builds one log line about a changed component from its name, its value and, on request, debug
 * details. The component is read while the line is built, so the value is the one at the time of
 * the report and not necessarily the one that triggered it. Read errors after the name become part
 * of the line.
 */
#include "featureChangeReport.h"

#include "ConvertedString.h"
#include "componentText.h"

namespace va = Vexlor::acquire;

namespace {

unsigned int attributeCounterOf(const va::Component& component)
{
    uint32_t counter = 0;
    const int result = OBJ_GetChangedCounterAttr(component.hObj(), &counter);
    // Turns the C interface's result code into an exception, which lets the handler in
    // featureChangeReport cover this read too.
    if (result != 0)
        va::ExceptionFactory::raiseException("changedCounterAttr", __LINE__, result, component.hObj());
    return counter;
}

} // namespace

wxString BuildDateTimeString(const wxDateTime& time)
{
    const wxDateTime::Tm parts = time.GetTm(wxDateTime::Local);
    return wxString::Format("%04d, %s %02d, %02d:%02d:%02d:%03d", parts.year,
                            wxDateTime::GetMonthName(parts.mon, wxDateTime::Name_Abbr), parts.mday, parts.hour,
                            parts.min, parts.sec, parts.msec);
}

wxString featureChangeReport(const va::Component& component, bool isDetailed, const wxDateTime& now)
{
    // Read ahead of the try block: without a name there is no line to write, so this failure goes
    // to the caller.
    const wxString name = ConvertedString(component.name());
    wxString valueText;
    wxString detailText;
    try {
        if (isDetailed) {
            wxString info;
            appendComponentInfo(component, info, component.changedCounter(), attributeCounterOf(component));
            detailText = " Detailed info: " + info + ".";
        }
        // Components that are not properties have no value to read and keep valueText empty.
        if (component.isProp())
            valueText = wxString::Format(" Its current value is %s.",
                                         wxString(ConvertedString(va::Property(component.hObj()).readS())));
    } catch (const va::VexlorRiruvurException& e) {
        // The details may already be complete when reading the value throws; they are dropped so
        // that the line carries just the error.
        detailText.clear();
        valueText = wxString::Format(" An exception was thrown while accessing the feature: %s(%s).",
                                     wxString(ConvertedString(e.getErrorString())),
                                     wxString(ConvertedString(e.getErrorCodeAsString())));
    }
    const wxString report = wxString::Format("Component %s has changed.%s%s\n", name, valueText, detailText);
    return isDetailed ? BuildDateTimeString(now) + report : report;
}
