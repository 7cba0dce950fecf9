#pragma once

#include "propGridTypes.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <wx/colour.h>
#include <wx/string.h>

#include <cstdint>
#include <sstream>
#include <vector>

class PropTree;
class wxPGProperty;
class wxPropertyGrid;
class wxPropertyGridPage;

// The base of the items that bind one component to one grid property, its grid item: the item makes the grid item,
// refreshes it when the component's change counters moved and writes what the user typed back. The grid owns the
// grid item, whose client data points back to the item and whose name is the item's path. GUI thread only.
class PropData
{
public:
    // The editor kind of a grid item (TEditorKind: ctrlNone ... ctrlBool).
    using ECtrl = TEditorKind;
    using enum TEditorKind;

    // Throws the object API's exception for a handle that is not valid.
    explicit PropData(int hObj);
    virtual ~PropData();
    PropData(const PropData&) = delete;
    PropData& operator=(const PropData&) = delete;

    // The grid item's name: the component's path from the stop handle's list ("Setting/Base/Camera/Width").
    virtual wxString BuildFullFeaturePath() const;
    // Makes the grid item when there is none (appended below pParent, or at the page's top level for lists and
    // multi-value categories when pParent is null); sets *pChanged when it made one.
    virtual void EnsureValidGridItem(const PropTree* pTree, wxPGProperty* pParent, EDisplayFlags flags,
                                     bool* pChanged) = 0;
    // The display name under dfPreferDisplayNames (when not empty), else the name.
    virtual wxString GetDisplayName(EDisplayFlags flags) const;
    // The user expanded or collapsed the grid item.
    virtual void OnExpand() {}
    // Refreshes the grid item for the counters c (value) and a (attributes).
    virtual void Update(const PropTree* pTree, EDisplayFlags flags, unsigned int valueChangedCounter,
                        unsigned int attributeChangedCounter) const = 0;
    // Writes the grid item's value into the component; errorText receives what went wrong.
    virtual void UpdatePropData(wxString& errorText);
    virtual bool IsWriteable() const;

    // One refresh step: Update when the counters moved (unless the user edits this unchanged item), then visibility
    // and colours. *pChanged (when given) tells whether the counters had moved.
    void UpdateGridItem(const PropTree* pTree, EDisplayFlags flags, bool* pChanged);
    // The path of any component, ending at this item's stop handle.
    wxString BuildFullFeaturePath(const Vexlor::acquire::Component& component) const;
    // Label, with "?" in front under dfDisplayDebugInfo for an undocumented component; help text the documentation,
    // or the type text without one.
    void UpdateLabelAndHelpString(EDisplayFlags flags, const wxString& label) const;
    // The modified flag (of the grid item and its children) follows whether the property holds its default.
    void UpdateDefaultState() const;
    // Shows a hidden grid item that should be visible, hides a shown one that should not.
    void UpdateGridPropVisibility(bool isHidden, bool isVisible) const;
    // The background under dfDisplayInvisibleComponents.
    wxColour GetBackgroundColour() const;
    // False with cfInvisible; else true unless user levels are in use and the component's visibility lies above the
    // current one.
    static bool IsVisible(const Vexlor::acquire::Component& component);
    // Appends pProperty below pParent (at the top level when null) and makes it this item's grid item.
    void AppendPropertyToGrid(wxPGProperty* pProperty, wxPGProperty* pParent);

    wxPGProperty* GetGridItem() const { return m_pGridItem; }
    const Vexlor::acquire::Component& GetComponent() const { return m_component; }
    ECtrl GetCtrl() const { return m_ctrl; }
    int GetStopHandle() const { return m_hStop; }
    void SetStopHandle(int hStop) { m_hStop = hStop; }
    // Whether the component's value change counter moved since the last refresh.
    bool HasValueCounterMoved() const { return m_component.changedCounter() != m_lastValueChangedCounter; }
    // Forgets the grid item without touching it (its owner deletes it) and clears its client data.
    void DetachGridItem();

    static void AppendComponentInfo(const Vexlor::acquire::Component& component, wxString& text,
                                    unsigned int valueChangedCounter, unsigned int attributeChangedCounter);
    static void AppendSelectorInfo(std::ostringstream& out, const std::vector<Vexlor::acquire::Component>& components);

protected:
    // The grid the item's page belongs to; null without a page.
    wxPropertyGrid* GetGrid() const;
    // Adds the grid item made by a subclass: page taken from the tree, appended, client data, collapsed, changed.
    void AddGridItem(const PropTree* pTree, wxPGProperty* pProperty, wxPGProperty* pParent, bool* pChanged);
    // Sets a category's value text with an editor refresh. (Set from a string, a grid item with children would take
    // the text for its children's values.)
    void SetCategoryValueText(const wxString& text) const;
    // Sets the first cell's text colour without recursion, only when it differs.
    void SetTextColourOnce(const wxColour& colour) const;
    // The value index the grid item shows (an element item's own); the editing guard compares its text.
    virtual int GetValueIndex() const { return 0; }

    wxPGProperty* m_pGridItem = nullptr;
    // The counters after the last refresh; -1 before the first.
    int64_t m_lastValueChangedCounter = -1;
    int64_t m_lastAttributeChangedCounter = -1;
    wxPropertyGridPage* m_pPage = nullptr;
    ECtrl m_ctrl = ctrlNone;
    Vexlor::acquire::Component m_component;
    // The path climbs end here; the tree sets its root list's handle.
    int m_hStop = 0;
};
