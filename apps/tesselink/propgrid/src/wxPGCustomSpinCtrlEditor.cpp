#include "wxPGCustomSpinCtrlEditor.h"

#include "PropData.h"
#include "spinEditorSetup.h"
#include "wxSpinCtrlDbl.h"

#include <wx/log.h>
#include <wx/propgrid/propgrid.h>
#include <wx/spinctrl.h>

#include <cstdint>

namespace va = Vexlor::acquire;

namespace {

constexpr long kSpinEditorStyle = wxSP_ARROW_KEYS;
constexpr int kSpinEditorDigits = 255;

wxSpinCtrlDbl* spinCtrlOf(wxWindow* pCtrl)
{
    return wxDynamicCast(pCtrl, wxSpinCtrlDbl);
}

wxString propertyValueText(const wxPGProperty* pProperty)
{
    return pProperty->GetValue().IsNull() ? wxString() : pProperty->GetValueAsString(0);
}

} // namespace

void wxPGCustomSpinCtrlEditor::RegisterEditor()
{
    m_pRegisteredEditor = wxPropertyGrid::DoRegisterEditorClass(this, GetName());
}

wxPGWindowList wxPGCustomSpinCtrlEditor::CreateControls(wxPropertyGrid* pGrid, wxPGProperty* pProperty,
                                                        const wxPoint& pos, const wxSize& size) const
{
    const wxString valueText = propertyValueText(pProperty);
    const va::Component component = GetComponentFromClientData(pProperty);
    const SpinEditorSetup setup = spinEditorSetupFor(component.hObj());
    if (!setup.hasNumericType) {
        // Only numeric grid properties get this editor; another one is a fault of the caller, not the user's.
        wxLogError("%s: '%s' (type 0x%x) has no numeric value; editing it without limits.", GetName(),
                   wxString::FromUTF8(component.name()), static_cast<unsigned int>(component.type()));
    }
    const double initial = ToDouble(setup.mode, pGrid->GetPropertyValueAsString(pProperty), setup.format);
    auto* const pCtrl = new wxSpinCtrlDbl();
    pCtrl->SetMode(setup.mode);
    pCtrl->Create(pGrid, wxID_ANY, valueText, pos, wxSize(size.x, -1), kSpinEditorStyle, setup.minimum, setup.maximum,
                  initial, setup.step, kSpinEditorDigits, setup.format, "wxSpinCtrlDbl", m_boCreateWithSlider,
                  setup.isLogarithmic);
    return wxPGWindowList(pCtrl);
}

void wxPGCustomSpinCtrlEditor::UpdateControl(wxPGProperty* pProperty, wxWindow* pCtrl) const
{
    wxSpinCtrlDbl* const pSpin = spinCtrlOf(pCtrl);
    if (pSpin == nullptr)
        return;
    pSpin->SetValue(ToDouble(pSpin->GetMode(), propertyValueText(pProperty), pSpin->GetFormat()));
}

bool wxPGCustomSpinCtrlEditor::OnEvent(wxPropertyGrid* pGrid, wxPGProperty* pProperty, wxWindow* pCtrl,
                                       wxEvent& event) const
{
    if (event.GetEventType() != wxEVT_SPINCTRL)
        return wxPGTextCtrlEditor::OnEvent(pGrid, pProperty, pCtrl, event);
    if (pProperty->SetValueFromString(GetValueFromControlAsString(pCtrl), wxPG_FULL_VALUE))
        return true;
    pGrid->EditorsValueWasNotModified();
    return false;
}

bool wxPGCustomSpinCtrlEditor::GetValueFromControl(wxVariant& variant, wxPGProperty* pProperty, wxWindow* pCtrl) const
{
    return pProperty->StringToValue(variant, GetValueFromControlAsString(pCtrl), wxPG_FULL_VALUE);
}

void wxPGCustomSpinCtrlEditor::SetValueToUnspecified(wxPGProperty*, wxWindow* pCtrl) const
{
    if (wxSpinCtrlDbl* const pSpin = spinCtrlOf(pCtrl))
        pSpin->SetValue(wxString(), false);
}

void wxPGCustomSpinCtrlEditor::SetControlStringValue(wxPGProperty*, wxWindow* pCtrl, const wxString& text) const
{
    if (wxSpinCtrlDbl* const pSpin = spinCtrlOf(pCtrl))
        pSpin->SetValue(text, false);
}

void wxPGCustomSpinCtrlEditor::OnFocus(wxPGProperty*, wxWindow*) const {}

bool wxPGCustomSpinCtrlEditor::CopyValueFromControl(wxPGProperty* pProperty, wxWindow* pCtrl) const
{
    const wxSpinCtrlDbl* const pSpin = spinCtrlOf(pCtrl);
    if (pSpin == nullptr || pSpin->GetTextCtrl() == nullptr)
        return false;
    return pProperty->SetValueFromString(pSpin->GetTextCtrl()->GetValue(), wxPG_FULL_VALUE);
}

wxString wxPGCustomSpinCtrlEditor::GetValueFromControlAsString(wxWindow* pCtrl) const
{
    const wxSpinCtrlDbl* const pSpin = spinCtrlOf(pCtrl);
    if (pSpin == nullptr)
        return wxString();
    switch (pSpin->GetMode()) {
    case tmFloatingPoint:
    case tmInt32:
    case tmInt64:
        return ToString(pSpin->GetMode(), pSpin->GetValue(), pSpin->GetFormat());
    }
    return wxString();
}

wxPGCustomSpinCtrlEditor_PropertyObject* wxPGCustomSpinCtrlEditor_PropertyObject::Instance()
{
    // Lives to the end of the program: the grid's registry keeps pointing at it.
    static wxPGCustomSpinCtrlEditor_PropertyObject* const s_pInstance = [] {
        auto* const pEditor = new wxPGCustomSpinCtrlEditor_PropertyObject();
        pEditor->RegisterEditor();
        return pEditor;
    }();
    return s_pInstance;
}

va::Component wxPGCustomSpinCtrlEditor_PropertyObject::GetComponentFromClientData(wxPGProperty* pProperty) const
{
    const auto* const pItem = static_cast<const PropData*>(pProperty->GetClientData());
    return pItem != nullptr ? pItem->GetComponent() : va::Component();
}

wxPGCustomSpinCtrlEditor_HOBJ* wxPGCustomSpinCtrlEditor_HOBJ::Instance()
{
    static wxPGCustomSpinCtrlEditor_HOBJ* const s_pInstance = [] {
        auto* const pEditor = new wxPGCustomSpinCtrlEditor_HOBJ();
        pEditor->RegisterEditor();
        return pEditor;
    }();
    return s_pInstance;
}

va::Component wxPGCustomSpinCtrlEditor_HOBJ::GetComponentFromClientData(wxPGProperty* pProperty) const
{
    const auto handle = static_cast<int>(static_cast<int32_t>(reinterpret_cast<intptr_t>(pProperty->GetClientData())));
    return OBJ_CheckHandle(handle, 1) == 0 ? va::Component(handle) : va::Component();
}
