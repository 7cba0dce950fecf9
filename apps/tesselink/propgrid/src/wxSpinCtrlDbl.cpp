#include "wxSpinCtrlDbl.h"

#include "Seams.h"

#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/spinctrl.h>
#include <wx/tooltip.h>
#include <wx/valtext.h>

#include <algorithm>
#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(wxSpinCtrlDbl, wxControl);

namespace {

// The characters the text field takes.
constexpr const char* kSpinTextChars = " 0123456789+-.,abcdefABCDEF";
// The spin button's positions: at the minimum, between the limits, at the maximum.
constexpr int kSpinAtMinimum = 0;
constexpr int kSpinBetween = 1;
constexpr int kSpinAtMaximum = 2;
// The spin button's width before there is one.
constexpr int kSpinButtonFallbackWidth = 15;
// Best sizes below these are not taken from the toolkit.
constexpr int kMinimumBestWidth = 20;
constexpr int kFallbackBestWidth = 95;
constexpr int kMinimumBestHeight = 10;
constexpr int kFallbackBestHeight = 22;
constexpr double kPageKeyFactor = 10.0;

} // namespace

wxSpinCtrlDblTextCtrl::wxSpinCtrlDblTextCtrl(wxSpinCtrlDbl* pOwner, wxWindowID id, const wxString& value,
                                             const wxPoint& pos, const wxSize& size, long style,
                                             const wxValidator& validator)
    : wxTextCtrl(pOwner, id, value, pos, size, style, validator), m_pOwner(pOwner)
{
    Bind(wxEVT_CHAR, &wxSpinCtrlDblTextCtrl::OnChar, this);
    Bind(wxEVT_KILL_FOCUS, &wxSpinCtrlDblTextCtrl::OnKillFocus, this);
}

wxSpinCtrlDblTextCtrl::~wxSpinCtrlDblTextCtrl()
{
    if (m_pOwner != nullptr)
        m_pOwner->TextCtrlDestroyed();
}

void wxSpinCtrlDblTextCtrl::OnChar(wxKeyEvent& event)
{
    if (m_pOwner != nullptr)
        m_pOwner->OnChar(event);
    else
        event.Skip();
}

void wxSpinCtrlDblTextCtrl::OnKillFocus(wxFocusEvent& event)
{
    if (m_pOwner != nullptr)
        m_pOwner->SyncSpinToText(true, true);
    event.Skip();
}

void wxSpinCtrlDbl::Init()
{
    m_pSpinButton = nullptr;
    m_pSlider = nullptr;
    m_isLogarithmic = false;
    m_logStep = 1.0;
    m_pTextCtrl = nullptr;
    m_min = 0.0;
    m_max = 100.0;
    m_value = 0.0;
    m_defaultValue = 0.0;
    m_sliderScale = 1.0;
    m_increment = 1.0;
    m_digits = -1;
    m_snapToTicks = false;
    m_format.clear();
    m_clicks = ClickAcceleration();
    m_mode = tmFloatingPoint;
    m_sliderGeometry = SliderGeometry();
}

wxSpinCtrlDbl::~wxSpinCtrlDbl()
{
    // The children go while this object is whole: the text field calls back on its way.
    if (m_pTextCtrl != nullptr) {
        m_pTextCtrl->DetachOwner();
        delete m_pTextCtrl;
        m_pTextCtrl = nullptr;
    }
    delete m_pSlider;
    m_pSlider = nullptr;
    delete m_pSpinButton;
    m_pSpinButton = nullptr;
}

bool wxSpinCtrlDbl::Create(wxWindow* pParent, wxWindowID id, const wxString& value, const wxPoint& pos,
                           const wxSize& size, long style, double min, double max, double initial, double increment,
                           int digits, const wxString& format, const wxString& name, bool withSlider, bool logarithmic)
{
    if (!wxControl::Create(pParent, id, pos, size, style | wxBORDER_NONE, wxDefaultValidator, name))
        return false;
    SetLabel(name);
    wxControl::SetBackgroundColour(pParent->GetBackgroundColour());
    wxControl::SetForegroundColour(pParent->GetForegroundColour());

    wxSize controlSize = size;
    const wxSize best = DoGetBestSize();
    if (controlSize.x == -1)
        controlSize.x = best.x;
    if (controlSize.y == -1)
        controlSize.y = best.y;

    wxTextValidator validator(wxFILTER_INCLUDE_CHAR_LIST);
    validator.SetCharIncludes(kSpinTextChars);

    m_pSpinButton = new wxSpinButton(this, id, wxPoint(0, 0), wxSize(-1, controlSize.y),
                                     wxSP_ARROW_KEYS | wxSP_VERTICAL, "wxSpinButton");
    m_pSpinButton->SetRange(kSpinAtMinimum, kSpinAtMaximum);

    if (withSlider) {
        m_sliderGeometry = sliderGeometryFor(min, max, increment, logarithmic);
        if (m_sliderGeometry.exists) {
            const int position =
                std::clamp(static_cast<int>(std::clamp(std::trunc(initial / (increment * m_sliderGeometry.scale)),
                                                       static_cast<double>(m_sliderGeometry.minimum),
                                                       static_cast<double>(m_sliderGeometry.maximum))),
                           m_sliderGeometry.minimum, m_sliderGeometry.maximum);
            m_pSlider = new wxSlider(this, kSliderId, position, m_sliderGeometry.minimum, m_sliderGeometry.maximum,
                                     wxPoint(0, 0), wxDefaultSize, wxSL_HORIZONTAL);
            m_sliderScale = m_sliderGeometry.scale;
            m_isLogarithmic = m_sliderGeometry.isLogarithmic;
            m_logStep = m_sliderGeometry.logStep;
        }
    }

    const int spinWidth = m_pSpinButton->GetSize().x;
    const int textWidth = m_pSlider != nullptr ? (controlSize.x - spinWidth) / 2 : controlSize.x - spinWidth;
    m_pTextCtrl = new wxSpinCtrlDblTextCtrl(this, id, value, wxPoint(0, 0), wxSize(textWidth, controlSize.y),
                                            wxTE_NOHIDESEL | wxTE_PROCESS_ENTER, validator);

    DoSetSize(pos.x, pos.y, controlSize.x, controlSize.y, wxSIZE_AUTO);
    SetInitialSize(controlSize);

    m_min = min;
    m_max = max;
    m_value = initial;
    m_defaultValue = initial;
    m_increment = increment;
    if (!format.empty()) {
        m_format = format;
        SetDigits(digits, fmtOwn);
    } else {
        SetDigits(digits, fmtGeneral);
    }
    m_pTextCtrl->ChangeValue(!value.empty() ? value : ToString(m_mode, initial, m_format));
    SetSpinLimits();

    Bind(wxEVT_SCROLL_TOP, &wxSpinCtrlDbl::OnScrollThumbtrack, this, kSliderId);
    Bind(wxEVT_SCROLL_BOTTOM, &wxSpinCtrlDbl::OnScrollThumbtrack, this, kSliderId);
    Bind(wxEVT_SCROLL_LINEUP, &wxSpinCtrlDbl::OnScrollThumbtrack, this, kSliderId);
    Bind(wxEVT_SCROLL_LINEDOWN, &wxSpinCtrlDbl::OnScrollThumbtrack, this, kSliderId);
    Bind(wxEVT_SCROLL_PAGEUP, &wxSpinCtrlDbl::OnScrollThumbtrack, this, kSliderId);
    Bind(wxEVT_SCROLL_PAGEDOWN, &wxSpinCtrlDbl::OnScrollThumbtrack, this, kSliderId);
    Bind(wxEVT_SCROLL_THUMBTRACK, &wxSpinCtrlDbl::OnScrollThumbtrack, this, kSliderId);
    Bind(wxEVT_SCROLL_THUMBRELEASE, &wxSpinCtrlDbl::OnScrollThumbtrack, this, kSliderId);
    Bind(wxEVT_SCROLL_CHANGED, &wxSpinCtrlDbl::OnScrollThumbtrack, this, kSliderId);
    Bind(wxEVT_SPIN, &wxSpinCtrlDbl::OnSpin, this);
    Bind(wxEVT_SPIN_UP, &wxSpinCtrlDbl::OnSpinUp, this);
    Bind(wxEVT_SPIN_DOWN, &wxSpinCtrlDbl::OnSpinDown, this);
    Bind(wxEVT_TEXT_ENTER, &wxSpinCtrlDbl::OnTextEnter, this);
    Bind(wxEVT_SET_FOCUS, &wxSpinCtrlDbl::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &wxSpinCtrlDbl::OnKillFocus, this);
    return true;
}

void wxSpinCtrlDbl::SetValue(double x)
{
    if (m_pTextCtrl == nullptr || !InRange(x))
        return;
    if (m_snapToTicks && m_increment != 0.0) {
        const double requested = x;
        x = snapToTicks(requested, m_defaultValue, m_increment);
        // A half step up from a value at the maximum would leave the range: the tick on the inner side.
        if (!InRange(x))
            x = x > requested ? x - std::fabs(m_increment) : x + std::fabs(m_increment);
        if (!InRange(x))
            return;
    }
    const wxString text = ToString(m_mode, x, m_format);
    if (x != m_value || text != m_pTextCtrl->GetValue()) {
        m_pTextCtrl->SetValue(text);
        m_pTextCtrl->DiscardEdits();
        m_value = ToDouble(m_mode, text, m_format);
    }
    UpdateSlider();
}

void wxSpinCtrlDbl::SetValue(const wxString& text, bool)
{
    if (m_pTextCtrl != nullptr)
        SetValue(ToDouble(m_mode, text, m_format));
}

void wxSpinCtrlDbl::SetDefaultValue()
{
    SetValue(m_defaultValue);
}

void wxSpinCtrlDbl::SetDefaultValue(double value)
{
    if (!InRange(value))
        return;
    m_defaultValue = value;
    SetDefaultValue();
}

void wxSpinCtrlDbl::UpdateSlider()
{
    if (m_pSlider == nullptr)
        return;
    const int position = sliderPositionOf(m_sliderGeometry, m_value, m_min, m_increment);
    if (position != m_pSlider->GetValue())
        m_pSlider->SetValue(position);
}

void wxSpinCtrlDbl::SetRange(double min, double max)
{
    m_min = min;
    m_max = max;
    if (!HasRange())
        return;
    if (m_value > m_max)
        SetValue(m_max);
    else if (m_value < m_min)
        SetValue(m_min);
}

void wxSpinCtrlDbl::SetIncrement(double increment)
{
    m_increment = increment;
    SetValue(m_value);
}

void wxSpinCtrlDbl::SetSnapToTicks(bool snapToTicks)
{
    if (snapToTicks == m_snapToTicks)
        return;
    m_snapToTicks = snapToTicks;
    SetValue(m_value);
}

void wxSpinCtrlDbl::SetFormat(const wxString& format)
{
    m_format = formatAfterSetFormat(m_mode, m_format, format);
    SetValue(m_value);
}

void wxSpinCtrlDbl::SetDigits(int digits, formatType type)
{
    if (digits < -1)
        return;
    m_digits = digits;
    if (type == fmtOwn) {
        if (digits == -1)
            m_digits = 0;
        m_format = usableFormatOf(m_mode, m_format);
    } else {
        m_format = usableFormatOf(m_mode, formatForDigits(digits, type));
    }
    SetValue(m_value);
}

void wxSpinCtrlDbl::SetSpinLimits()
{
    if (m_pSpinButton == nullptr)
        return;
    int position = kSpinBetween;
    if (HasRange() && m_value <= m_min)
        position = kSpinAtMinimum;
    else if (HasRange() && m_value >= m_max)
        position = kSpinAtMaximum;
    m_pSpinButton->SetValue(position);
}

double wxSpinCtrlDbl::GetStep()
{
    return m_clicks.stepAt(Seams::clock().nowUs(), m_increment);
}

void wxSpinCtrlDbl::DoSendEvent()
{
    // A spin event (a command event): handlers of wxEVT_SPINCTRL take the toolkit's wxSpinEvent.
    wxSpinEvent event(wxEVT_SPINCTRL, GetId());
    event.SetEventObject(this);
    event.SetPosition(eventIntegerOf(m_value));
    event.SetString(m_pTextCtrl != nullptr ? m_pTextCtrl->GetValue() : wxString());
    GetEventHandler()->ProcessEvent(event);
}

bool wxSpinCtrlDbl::IsTextEdited() const
{
    return m_pTextCtrl != nullptr && m_pTextCtrl->IsModified();
}

void wxSpinCtrlDbl::TakeOverEditedText()
{
    if (IsTextEdited())
        SyncSpinToText(false, true);
}

void wxSpinCtrlDbl::SyncSpinToText(bool sendEvent, bool force)
{
    if (m_pTextCtrl == nullptr)
        return;
    double typed = ToDouble(m_mode, m_pTextCtrl->GetValue(), m_format);
    if (HasRange()) {
        if (!force && !InRange(typed))
            return;
        typed = std::clamp(typed, m_min, m_max);
    }
    if (typed == m_value)
        return;
    SetValue(typed);
    if (sendEvent)
        DoSendEvent();
}

void wxSpinCtrlDbl::SyncSpinToTextFromKeyboardInput(double delta)
{
    TakeOverEditedText();
    SetValue(m_value + delta);
    DoSendEvent();
}

void wxSpinCtrlDbl::OnChar(wxKeyEvent& event)
{
    double multiplier = 1.0;
    if (event.ShiftDown())
        multiplier *= 2.0;
    if (event.ControlDown())
        multiplier *= 10.0;
    if (event.AltDown())
        multiplier *= 100.0;
    switch (event.GetKeyCode()) {
    case WXK_TAB: {
        SyncSpinToTextFromKeyboardInput(0.0);
        wxNavigationKeyEvent navigation;
        navigation.SetDirection(!event.ShiftDown());
        navigation.SetWindowChange(event.ControlDown());
        navigation.SetEventObject(this);
        if (GetParent() != nullptr)
            GetParent()->GetEventHandler()->ProcessEvent(navigation);
        break;
    }
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        SyncSpinToTextFromKeyboardInput(0.0);
        break;
    case WXK_ESCAPE:
        SetDefaultValue();
        DoSendEvent();
        break;
    case WXK_SPACE:
        SetValue(m_value);
        break;
    case WXK_UP:
    case WXK_NUMPAD_UP:
        SyncSpinToTextFromKeyboardInput(multiplier * m_increment);
        break;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        SyncSpinToTextFromKeyboardInput(-multiplier * m_increment);
        break;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        SyncSpinToTextFromKeyboardInput(multiplier * m_increment * kPageKeyFactor);
        break;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        SyncSpinToTextFromKeyboardInput(-multiplier * m_increment * kPageKeyFactor);
        break;
    default:
        event.Skip();
        break;
    }
}

void wxSpinCtrlDbl::OnSpin(wxSpinEvent& event)
{
    SetSpinLimits();
    event.Skip();
}

void wxSpinCtrlDbl::OnSpinUp(wxSpinEvent& event)
{
    TakeOverEditedText();
    const double target = m_value + GetStep();
    SetValue(InRange(target) ? target : m_max);
    DoSendEvent();
    event.Skip();
}

void wxSpinCtrlDbl::OnSpinDown(wxSpinEvent& event)
{
    TakeOverEditedText();
    const double target = m_value - GetStep();
    SetValue(InRange(target) ? target : m_min);
    DoSendEvent();
    event.Skip();
}

void wxSpinCtrlDbl::OnScrollThumbtrack(wxScrollEvent& event)
{
    TakeOverEditedText();
    double target = sliderValueOf(m_sliderGeometry, event.GetPosition(), m_min, m_increment);
    if (m_isLogarithmic && std::fabs(target - m_value) < m_increment)
        return;
    // A position at an end may lie a fraction of a step beyond the limit.
    if (HasRange())
        target = std::clamp(target, m_min, m_max);
    SetValue(target);
    SyncSpinToText(false, true);
    DoSendEvent();
}

void wxSpinCtrlDbl::OnTextEnter(wxCommandEvent& event)
{
    SyncSpinToText(true, true);
    SetSpinLimits();
    event.Skip();
}

void wxSpinCtrlDbl::OnFocus(wxFocusEvent& event)
{
    if (m_pTextCtrl != nullptr) {
        m_defaultValue = m_value;
        m_pTextCtrl->SetFocus();
    }
    event.Skip();
}

void wxSpinCtrlDbl::OnKillFocus(wxFocusEvent& event)
{
    SyncSpinToText(true, true);
    event.Skip();
}

wxFont wxSpinCtrlDbl::GetFont() const
{
    return m_pTextCtrl != nullptr ? m_pTextCtrl->GetFont() : wxControl::GetFont();
}

wxColour wxSpinCtrlDbl::GetBackgroundColour() const
{
    return m_pTextCtrl != nullptr ? m_pTextCtrl->GetBackgroundColour() : wxControl::GetBackgroundColour();
}

wxColour wxSpinCtrlDbl::GetForegroundColour() const
{
    return m_pTextCtrl != nullptr ? m_pTextCtrl->GetForegroundColour() : wxControl::GetForegroundColour();
}

bool wxSpinCtrlDbl::SetBackgroundColour(const wxColour& colour)
{
    if (m_pTextCtrl == nullptr)
        return wxControl::SetBackgroundColour(colour);
    const bool isChanged = m_pTextCtrl->SetBackgroundColour(colour);
    m_pTextCtrl->Refresh();
    return isChanged;
}

bool wxSpinCtrlDbl::SetForegroundColour(const wxColour& colour)
{
    if (m_pTextCtrl == nullptr)
        return wxControl::SetForegroundColour(colour);
    const bool isChanged = m_pTextCtrl->SetForegroundColour(colour);
    m_pTextCtrl->Refresh();
    return isChanged;
}

bool wxSpinCtrlDbl::SetFont(const wxFont& font)
{
    return m_pTextCtrl != nullptr && m_pTextCtrl->SetFont(font);
}

void wxSpinCtrlDbl::DoSetToolTip(wxToolTip* pTip)
{
    if (pTip != nullptr && m_pTextCtrl != nullptr)
        m_pTextCtrl->SetToolTip(pTip->GetTip());
    wxControl::DoSetToolTip(pTip);
}

wxSize wxSpinCtrlDbl::DoGetBestSize() const
{
    // One measurement for every control: a spin control of the toolkit as it would stand here.
    static wxSize s_bestSize(-999, -999);
    if (s_bestSize.x == -999) {
        auto* const pProbe = new wxSpinCtrl(const_cast<wxSpinCtrlDbl*>(this), wxID_ANY, wxEmptyString,
                                            wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0, 100, 0, "wxSpinCtrl");
        wxSize best = pProbe->GetBestSize();
        delete pProbe;
        if (best.x < kMinimumBestWidth)
            best.x = kFallbackBestWidth;
        if (best.y < kMinimumBestHeight)
            best.y = kFallbackBestHeight;
        s_bestSize = best;
    }
    return s_bestSize;
}

void wxSpinCtrlDbl::DoSetSize(int x, int y, int width, int height, int sizeFlags)
{
    const wxSize best = DoGetBestSize();
    if (width < 0)
        width = best.x;
    if (height < 0)
        height = best.y;
    wxControl::DoSetSize(x, y, width, height, sizeFlags);
    const int spinWidth = m_pSpinButton != nullptr ? m_pSpinButton->GetSize().x : kSpinButtonFallbackWidth;
    const int fieldWidth = m_pSlider != nullptr ? (width - spinWidth) / 2 : width - spinWidth;
    if (m_pTextCtrl != nullptr)
        m_pTextCtrl->SetSize(0, 0, fieldWidth, height);
    if (m_pSlider != nullptr)
        m_pSlider->SetSize(fieldWidth, 0, fieldWidth, height);
    if (m_pSpinButton != nullptr)
        m_pSpinButton->SetSize(width - spinWidth, 0, spinWidth, height);
}
