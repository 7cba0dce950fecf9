#pragma once

#include "doubleSpinMath.h"

#include <wx/control.h>
#include <wx/textctrl.h>

class wxSlider;
class wxSpinButton;
class wxSpinCtrlDbl;
class wxSpinEvent;
class wxScrollEvent;

// The text field of a wxSpinCtrlDbl: its keys go to the control, losing the focus takes the typed text over.
class wxSpinCtrlDblTextCtrl : public wxTextCtrl
{
public:
    wxSpinCtrlDblTextCtrl(wxSpinCtrlDbl* pOwner, wxWindowID id, const wxString& value, const wxPoint& pos,
                          const wxSize& size, long style, const wxValidator& validator);
    // Tells the owner it has no text field any more.
    ~wxSpinCtrlDblTextCtrl() override;

    // The owner is going: it forgets its owner.
    void DetachOwner() { m_pOwner = nullptr; }

private:
    void OnChar(wxKeyEvent& event);
    void OnKillFocus(wxFocusEvent& event);

    wxSpinCtrlDbl* m_pOwner;
};

// A numeric input of a double, a 32-bit or a 64-bit integer (also in hexadecimal): a text field, an optional slider
// (linear or logarithmic) and spin arrows. Every change is reported with a wxEVT_SPINCTRL command event (integer
// trunc(value + 0.5), string the text). Set the mode before Create. GUI thread only.
class wxSpinCtrlDbl : public wxControl
{
    wxDECLARE_DYNAMIC_CLASS(wxSpinCtrlDbl);

public:
    // How SetDigits builds the display format.
    enum formatType
    {
        fmtFixed = 0,
        fmtExponential = 1,
        fmtGeneral = 2,
        // The format given keeps.
        fmtOwn = 3
    };
    // Id of the slider among the control's children.
    static constexpr int kSliderId = 1;

    wxSpinCtrlDbl() { Init(); }
    ~wxSpinCtrlDbl() override;
    wxSpinCtrlDbl(const wxSpinCtrlDbl&) = delete;
    wxSpinCtrlDbl& operator=(const wxSpinCtrlDbl&) = delete;

    // value: the text shown first (empty: initial printed with the format). A slider exists only when withSlider is
    // set and range and increment give it positions (finite, increment not 0); logarithmic needs a first slider
    // position of at least 1. An empty format: the general format of digits.
    bool Create(wxWindow* pParent, wxWindowID id, const wxString& value, const wxPoint& pos, const wxSize& size,
                long style, double min, double max, double initial, double increment, int digits,
                const wxString& format, const wxString& name, bool withSlider, bool logarithmic);

    // Sets x (snapped to ticks when asked) when it lies in range: text, value as displayed, slider. Out of range:
    // nothing changes.
    virtual void SetValue(double x);
    // SetValue of the text's number.
    virtual void SetValue(const wxString& text, bool isUnused);
    // Back to the default value (Escape).
    virtual void SetDefaultValue();
    virtual bool HasRange() const { return m_max >= m_min; }
    virtual bool InRange(double x) const { return !HasRange() || (x >= m_min && x <= m_max); }
    // Takes the text's number over: without force only when in range, with force limited to the range; with
    // sendEvent then reports it.
    virtual void SyncSpinToText(bool sendEvent, bool force);
    // Takes edited text over, then value + delta, and reports in any case.
    virtual void SyncSpinToTextFromKeyboardInput(double delta);

    double GetValue() const { return m_value; }
    // Sets the default value when it lies in range, then shows it.
    void SetDefaultValue(double value);
    void SetRange(double min, double max);
    void SetIncrement(double increment);
    void SetSnapToTicks(bool snapToTicks);
    // Takes format when printf may apply it to this mode's value and it prints something; a format printf may not
    // apply gives the mode's default.
    void SetFormat(const wxString& format);
    // Rebuilds the format from the digit count (below -1 is refused).
    void SetDigits(int digits, formatType type = fmtGeneral);
    // Stops the arrow at a limit the value has reached.
    void SetSpinLimits();
    // The arrow's step at this click, accelerated while clicks follow within 0.25 s (the Clock seam's time).
    double GetStep();
    // Reports the value (wxEVT_SPINCTRL) through the control's own handler, so that it reaches the parents.
    void DoSendEvent();

    void SetMode(TMode mode) { m_mode = mode; }
    TMode GetMode() const { return m_mode; }
    const wxString& GetFormat() const { return m_format; }
    int GetDigits() const { return m_digits; }
    double GetMin() const { return m_min; }
    double GetMax() const { return m_max; }
    double GetIncrement() const { return m_increment; }
    double GetDefaultValue() const { return m_defaultValue; }
    bool IsLogarithmic() const { return m_isLogarithmic; }
    double GetSliderScale() const { return m_sliderScale; }
    wxTextCtrl* GetTextCtrl() const { return m_pTextCtrl; }
    wxSlider* GetSlider() const { return m_pSlider; }
    wxSpinButton* GetSpinButton() const { return m_pSpinButton; }

    wxFont GetFont() const;
    wxColour GetBackgroundColour() const;
    wxColour GetForegroundColour() const;
    bool SetBackgroundColour(const wxColour& colour) override;
    bool SetForegroundColour(const wxColour& colour) override;
    bool SetFont(const wxFont& font) override;

    // The keys of the control and its text field: arrows, pages, Return, Escape, Tab, Space.
    void OnChar(wxKeyEvent& event);
    // Called by the text field when it goes.
    void TextCtrlDestroyed() { m_pTextCtrl = nullptr; }

protected:
    wxSize DoGetBestSize() const override;
    void DoSetSize(int x, int y, int width, int height, int sizeFlags = wxSIZE_AUTO) override;
    void DoSetToolTip(wxToolTip* pTip) override;

private:
    void Init();
    void OnScrollThumbtrack(wxScrollEvent& event);
    void OnSpin(wxSpinEvent& event);
    void OnSpinUp(wxSpinEvent& event);
    void OnSpinDown(wxSpinEvent& event);
    void OnTextEnter(wxCommandEvent& event);
    void OnFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    // Takes edited text over before an arrow, key or slider moves the value.
    void TakeOverEditedText();
    void UpdateSlider();
    bool IsTextEdited() const;

    // Children, owned through the window hierarchy.
    wxSpinButton* m_pSpinButton;
    wxSlider* m_pSlider;
    bool m_isLogarithmic;
    double m_logStep;
    wxSpinCtrlDblTextCtrl* m_pTextCtrl;
    double m_min;
    double m_max;
    double m_value;
    double m_defaultValue;
    double m_sliderScale;
    double m_increment;
    int m_digits;
    bool m_snapToTicks;
    wxString m_format;
    ClickAcceleration m_clicks;
    TMode m_mode;
    SliderGeometry m_sliderGeometry;
};
