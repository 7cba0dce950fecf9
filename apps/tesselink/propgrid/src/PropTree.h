#pragma once

#include "propGridTypes.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <map>
#include <memory>
#include <string>

class PropData;
class wxPGProperty;
class wxPropertyGridPage;

// One list of the property tree, with everything below it, as one branch of a property grid page: a top-level
// category for the list and one grid item per component below it. The tree owns the items (one per component
// handle; the element items of multi-value properties belong to those), creates what is missing, refreshes what
// moved and drops grid items whose components vanished or moved. A list's subtree is walked only when the list's
// counters moved, unless forced. GUI thread only.
class PropTree
{
public:
    // Throws the object API's exception when hRoot is no valid handle. pName (may be null or empty): the root
    // category's label instead of the list's display name.
    PropTree(int hRoot, const char* pName, wxPropertyGridPage* pPage, EDisplayFlags flags);
    // Removes the whole branch from the page; no grid item keeps pointing at an item.
    virtual ~PropTree();
    PropTree(const PropTree&) = delete;
    PropTree& operator=(const PropTree&) = delete;

    // Builds or refreshes the branch; force walks every list. The root list's value change counter afterwards, 0
    // when the root is no longer a valid component.
    unsigned int Draw(bool force);
    // Finds or makes the item of hObj (index >= 0: the element item of a multi-value property), makes sure it has
    // a grid item below pParent, refreshes it and returns the grid item (null when there is none). *pChanged: whether
    // the item is new or its counters moved. pLabel: a list's fixed label.
    wxPGProperty* CreateGridProperty(int hObj, wxPGProperty* pParent, int index, bool* pChanged = nullptr,
                                     const char* pLabel = nullptr) const;
    // Drops stale grid items in every list, whatever its counters say.
    void CutDeadBranches() const;
    // Deletes the root grid item with everything below it and forgets it.
    void Delete();
    // The item of the handle, null when the tree has none.
    PropData* GetPropData(int hObj) const;

    // Builds and refreshes the run of siblings from first below pParent, descending into new or changed lists.
    void UpdateGridPropsRecursively(Vexlor::acquire::Component first, wxPGProperty* pParent, bool force) const;
    // Drops the stale grid items of the run of grid siblings from pFirst (all of them with dropAll); walkAllLists
    // descends into every list.
    void UpdateGridPropsRecursively2(wxPGProperty* pFirst, bool dropAll, bool walkAllLists) const;

    wxPropertyGridPage* GetPage() const { return m_pPage; }
    EDisplayFlags GetDisplayFlags() const { return m_flags; }
    const Vexlor::acquire::Component& GetRoot() const { return m_root; }

private:
    // The first child of a grid item by the grid's rule: none without children or for an aggregate property.
    static wxPGProperty* firstChildOf(wxPGProperty* pProperty);
    // Removes the item from both maps and deletes it, then its grid item (with what is below it) from the page.
    void dropGridItem(wxPGProperty* pProperty, PropData* pItem, bool walkAllLists) const;

    Vexlor::acquire::Component m_root;
    wxPropertyGridPage* m_pPage;
    mutable wxPGProperty* m_pRootGridItem = nullptr;
    std::string m_name;
    // The items by component handle; the tree owns them.
    mutable std::map<int, std::unique_ptr<PropData>> m_items;
    mutable std::map<const PropData*, int> m_handles;
    EDisplayFlags m_flags;
};
