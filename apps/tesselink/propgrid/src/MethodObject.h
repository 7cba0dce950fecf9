#pragma once

#include "PropData.h"

#include <wx/string.h>

// A method in the grid: a text field holding the call's parameters, with a button that calls it.
class MethodObject : public PropData
{
public:
    explicit MethodObject(int hObj);

    void EnsureValidGridItem(const PropTree* pTree, wxPGProperty* pParent, EDisplayFlags flags,
                             bool* pChanged) override;
    void Update(const PropTree* pTree, EDisplayFlags flags, unsigned int valueChangedCounter,
                unsigned int attributeChangedCounter) const override;
    // Takes the grid item's text as the parameters; never reports an error.
    void UpdatePropData(wxString& errorText) override;

    // The raw name ("CreateSetting@iss") under dfDeveloperView, else the friendly one.
    wxString GetNameToUse(EDisplayFlags flags) const;
    const wxString& GetParameters() const { return m_parameters; }
    const wxString& GetParameterDelimiter() const { return m_delimiter; }
    void SetParameterDelimiter(const wxString& delimiter) { m_delimiter = delimiter; }
    const wxString& GetFriendlyName() const { return m_friendlyName; }

    // "int CreateSetting( char*, char* )" for "CreateSetting@iss"; empty for a handle that is no method or whose
    // reads fail.
    static wxString BuildFriendlyName(int hMethod);

private:
    wxString m_parameters;
    wxString m_delimiter = " ";
    wxString m_friendlyName;
};
