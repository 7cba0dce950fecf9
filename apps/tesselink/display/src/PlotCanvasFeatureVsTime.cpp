/*
 * Samples one device feature on a timer and hands each reading to the base class as curve 0. A
 * tick runs OnTimer, which calls RefreshData and turns an exception into a message for the parent
 * frame. SetComponentToPlot chooses the feature and SetActive starts or stops the timer; timed
 * sampling needs both. Choosing and sampling hold the canvas mutex, so a reading never mixes two
 * features.
 */
#include "PlotCanvasFeatureVsTime.h"

#include "ConvertedString.h"
#include "PropGridFrameBase.h"

#include <exception>

PlotCanvasFeatureVsTime::PlotCanvasFeatureVsTime(wxWindow* pParent, wxWindowID id, const wxPoint& position,
                                                 const wxSize& size, long style, const wxString& name)
    : PlotCanvasInfoBase(pParent, id, position, size, style, name, true), m_timer(this, kTimerId)
{
    Init();
    Bind(wxEVT_TIMER, &PlotCanvasFeatureVsTime::OnTimer, this);
}

PlotCanvasFeatureVsTime::~PlotCanvasFeatureVsTime()
{
    m_timer.Stop();
}

void PlotCanvasFeatureVsTime::Init()
{
    SetUpdateFrequencyLimits(kUpdateIntervalMinMs, kUpdateIntervalMaxMs);
}

const wxString& PlotCanvasFeatureVsTime::GetPlotIdentifierPrefix() const
{
    static const wxString prefix("Feature");
    return prefix;
}

void PlotCanvasFeatureVsTime::SetComponentToPlot(Vexlor::acquire::Component component, const wxString& name)
{
    wxMutexLocker lock(m_canvasMutex);
    m_component = component;
    // The search runs from the end: "A.B.Gain" names the curve "Gain", and a name without a dot is
    // used whole.
    const int dot = name.Find('.', true);
    if (!m_plotIdentifiers.empty())
        m_plotIdentifiers[0] = dot == wxNOT_FOUND ? name : name.Mid(static_cast<size_t>(dot) + 1);
    if (!m_component.isValid()) {
        m_valueType = 0x10005;
    } else {
        const int type = m_component.type();
        // These are the types that RefreshData can read. Another type leaves m_valueType as it
        // was, and RefreshData then records nothing.
        if (type == 0x10001 || type == 0x10002 || type == 0x10005)
            m_valueType = type;
    }
    // The canvas mutex is recursive.
    ClearCache();
}

void PlotCanvasFeatureVsTime::SetActive(bool isActive)
{
    // Only the timer changes here, not the active flag, so a stopped plot still passes the
    // IsActive test in OnPaint.
    if (isActive)
        m_timer.Start(GetUpdateFrequency(), wxTIMER_CONTINUOUS);
    else if (m_timer.IsRunning())
        m_timer.Stop();
    Refresh(!isActive, nullptr);
}

void PlotCanvasFeatureVsTime::OnUpdateFrequencyChanged()
{
    // Starting a running timer restarts it with the new interval. A stopped one stays stopped and
    // picks up the interval in SetActive.
    if (m_timer.IsRunning())
        m_timer.Start(GetUpdateFrequency(), wxTIMER_CONTINUOUS);
}

void PlotCanvasFeatureVsTime::RefreshData()
{
    wxMutexLocker lock(m_canvasMutex);
    if (!IsActive() || !m_component.isValid())
        return;
    namespace va = Vexlor::acquire;
    double value = 0.0;
    switch (m_component.type()) {
    case 0x10001:
        value = va::PropertyI(m_component.hObj()).read();
        break;
    case 0x10002:
        value = va::PropertyF(m_component.hObj()).read();
        break;
    case 0x10005:
        // A double holds integers exactly only up to 2^53; larger readings are rounded.
        value = static_cast<double>(va::PropertyI64(m_component.hObj()).read());
        break;
    default:
        return;
    }
    RecordValue(0, value);
    Refresh(RefreshPlotData(), nullptr);
}

void PlotCanvasFeatureVsTime::OnTimer(wxTimerEvent& event)
{
    if (event.GetId() != kTimerId)
        return;
    // Nothing may leave a wx handler: the object API's exceptions and any other are reported alike.
    wxString error;
    try {
        RefreshData();
    } catch (const Vexlor::acquire::VexlorRiruvurException& e) {
        error = wxString(ConvertedString(e.getErrorString())) + "(" +
                wxString(ConvertedString(e.getErrorCodeAsString())) + ")";
    } catch (const std::exception& e) {
        error = wxString(ConvertedString(e.what()));
    }
    if (error.empty())
        return;
    // A parent of another type gets no message. The timer runs on after a failure, so the message
    // repeats with each failing tick.
    if (auto* pFrame = dynamic_cast<PropGridFrameBase*>(GetParent()))
        pFrame->WriteErrorMessage(wxString::Format(
            "%s: An exception was generated while updating the feature vs. time plot: %s\n", "OnTimer", error));
}
