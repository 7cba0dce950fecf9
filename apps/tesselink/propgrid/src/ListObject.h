#pragma once

#include "PropData.h"

// A list, shown as a category.
class ListObject : public PropData
{
public:
    // pLabel (UTF-8, may be null): a fixed label shown instead of the display name from the first refresh on.
    ListObject(int hObj, const char* pLabel);

    void EnsureValidGridItem(const PropTree* pTree, wxPGProperty* pParent, EDisplayFlags flags,
                             bool* pChanged) override;
    void OnExpand() override;
    void Update(const PropTree* pTree, EDisplayFlags flags, unsigned int valueChangedCounter,
                unsigned int attributeChangedCounter) const override;

    // A content descriptor becomes the category's value text in its own colour.
    void ProcessContentDescriptor() const;
    bool IsExpanded() const { return m_isExpanded; }

private:
    bool m_isExpanded = false;
    wxString m_label;
};
