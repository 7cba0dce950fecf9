#pragma once

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <wx/propgrid/editors.h>

class wxSpinCtrlDbl;

// The property grid's editor of numeric properties: a wxSpinCtrlDbl (optionally with a slider) whose limits, step,
// format and logarithmic scale come from the component behind the grid property. Every change of the control
// reaches the property at once. The concrete editors differ in how they find the component. GUI thread only.
class wxPGCustomSpinCtrlEditor : public wxPGTextCtrlEditor
{
public:
    // The spin control as the only editor window.
    wxPGWindowList CreateControls(wxPropertyGrid* pGrid, wxPGProperty* pProperty, const wxPoint& pos,
                                  const wxSize& size) const override;
    // Shows the property's value in the control.
    void UpdateControl(wxPGProperty* pProperty, wxWindow* pCtrl) const override;
    // True when a spin event of the control changed the property's value.
    bool OnEvent(wxPropertyGrid* pGrid, wxPGProperty* pProperty, wxWindow* pCtrl, wxEvent& event) const override;
    bool GetValueFromControl(wxVariant& variant, wxPGProperty* pProperty, wxWindow* pCtrl) const override;
    void SetValueToUnspecified(wxPGProperty* pProperty, wxWindow* pCtrl) const override;
    void SetControlStringValue(wxPGProperty* pProperty, wxWindow* pCtrl, const wxString& text) const override;
    // The text is not selected on focus.
    void OnFocus(wxPGProperty* pProperty, wxWindow* pCtrl) const override;
    // The component of a grid property; an unbound one (handle -1) when there is none.
    virtual Vexlor::acquire::Component GetComponentFromClientData(wxPGProperty* pProperty) const = 0;

    // Sets the property's value from the control's text; whether it changed.
    bool CopyValueFromControl(wxPGProperty* pProperty, wxWindow* pCtrl) const;
    // The control's value printed with its format in its mode (truncated in the integer modes).
    wxString GetValueFromControlAsString(wxWindow* pCtrl) const;

    // Controls created from now on get a slider beside the text.
    bool m_boCreateWithSlider = true;
    // The editor to give grid properties: what the grid's registry returned for this editor.
    wxPGEditor* m_pRegisteredEditor = nullptr;

protected:
    // Registers the editor under its name.
    void RegisterEditor();
};

// The editor of grid properties whose client data is their PropData item.
class wxPGCustomSpinCtrlEditor_PropertyObject : public wxPGCustomSpinCtrlEditor
{
public:
    // Made and registered on first use, never destroyed.
    static wxPGCustomSpinCtrlEditor_PropertyObject* Instance();
    wxString GetName() const override { return "CustomSpinCtrl_PropertyObject"; }
    Vexlor::acquire::Component GetComponentFromClientData(wxPGProperty* pProperty) const override;

private:
    wxPGCustomSpinCtrlEditor_PropertyObject() = default;
};

// The editor of grid properties whose client data is the component handle itself.
class wxPGCustomSpinCtrlEditor_HOBJ : public wxPGCustomSpinCtrlEditor
{
public:
    // Made and registered on first use, never destroyed.
    static wxPGCustomSpinCtrlEditor_HOBJ* Instance();
    wxString GetName() const override { return "CustomSpinCtrl_HOBJ"; }
    Vexlor::acquire::Component GetComponentFromClientData(wxPGProperty* pProperty) const override;

private:
    wxPGCustomSpinCtrlEditor_HOBJ() = default;
};
