#pragma once

#include "PropData.h"

#include <wx/string.h>

#include <string>

class wxPGChoices;

// What the element items of one multi-value property share (their component's path, display name and editor
// kind), kept while their owner makes them.
struct ElementPassCache
{
    // The owner is making its element items; outside that every item reads all of it itself.
    bool isActive = false;
    bool isFilled = false;
    // The stop handle the path was built for.
    int hStop = 0;
    wxString path;
    bool hasDisplayName = false;
    EDisplayFlags displayNameFlags{};
    wxString displayName;
    bool hasEditorKind = false;
    // The label the editor kind was chosen for.
    wxString editorLabel;
    TEditorKind editorKind = TEditorKind::ctrlNone;
};

// A property in the grid, with an editor chosen from its type, representation, flags and dictionary; or one value
// of a multi-value property (an element item, made by its VectorPropertyObject).
class PropertyObject : public PropData
{
public:
    // index -1: the whole property; 0 or more: an element item showing that value.
    PropertyObject(int hObj, int index);

    wxString BuildFullFeaturePath() const override;
    void EnsureValidGridItem(const PropTree* pTree, wxPGProperty* pParent, EDisplayFlags flags,
                             bool* pChanged) override;
    void Update(const PropTree* pTree, EDisplayFlags flags, unsigned int valueChangedCounter,
                unsigned int attributeChangedCounter) const override;
    // Writes the grid item's value into the property and shows what the property then holds. Failures (refused
    // values, clipping, failed reads) are described in errorText; nothing leaves.
    void UpdatePropData(wxString& errorText) override;
    bool IsWriteable() const override;

    // Label with value index or count, debug information, help text, text colour by writability, modified flag.
    void UpdateLabel(EDisplayFlags flags, unsigned int valueChangedCounter, unsigned int attributeChangedCounter) const;
    // Writes text (UTF-8) into the value this item shows; an element item takes the first word only.
    void WritePropVal(const std::string& text) const;
    // Writes the minimum or maximum into the value this item shows.
    void SetToLimit(Vexlor::acquire::TPropertyLimits limit) const;
    // Fills choices from the dictionary and keeps the zero-entry text.
    void GetTransformedDict(wxPGChoices& choices) const;

    bool IsElementItem() const { return m_isElement; }
    // The owner's cache of the component path (null: none); it outlives the item.
    void SetElementPassCache(ElementPassCache* pCache) { m_pElementPassCache = pCache; }
    int GetElementIndex() const { return m_elementIndex; }

    // The editor kind for the component labelled label (its display name or name).
    static ECtrl GetEditorType(const Vexlor::acquire::Component& component, const wxString& label);
    // Value index as text for an editor of that kind.
    static wxString GetCurrentValueAsString(const Vexlor::acquire::Component& component, ECtrl kind, int index);
    // The same with the kind its name gives it.
    static wxString GetCurrentValueAsString(const Vexlor::acquire::Component& component, int index);
    // Writes text (UTF-8) into value index; an empty text of a combinable enumeration writes zeroEntryText.
    static void WritePropVal(const std::string& text, const Vexlor::acquire::Component& component, int index,
                             const std::string& zeroEntryText);
    // Appends the dictionary's entries to choices; the text of a combinable enumeration's value-0 entry.
    static wxString GetTransformedDict(const Vexlor::acquire::Component& component, wxPGChoices& choices);

protected:
    int GetValueIndex() const override { return m_elementIndex; }

private:
    // Makes the grid property of the editor kind, named path and labelled label; null for ctrlNone.
    wxPGProperty* createGridProperty(const wxString& label, const wxString& path);
    // Sets the grid value from the property, as a programmatic value.
    void showDeviceValue() const;
    // GetDisplayName and GetEditorType, taken from the owner's cache while it makes its element items.
    wxString displayNameInPass(EDisplayFlags flags) const;
    ECtrl editorKindInPass(const wxString& label) const;

    int m_elementIndex;
    bool m_isElement;
    // The text of a combinable enumeration's value-0 entry (UTF-8), from the last time the choices were built.
    mutable std::string m_zeroEntryText;
    ElementPassCache* m_pElementPassCache = nullptr;
};
