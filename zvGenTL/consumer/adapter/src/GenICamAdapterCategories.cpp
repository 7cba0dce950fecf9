// Mirroring a node map's categories as property lists, classic and unrolled by selector.
#include "gentlconsumer/GenICamAdapter.h"

#include "base/CCompAccessLockScope.h"
#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/genICamExceptionLog.h"

#include <algorithm>

namespace zv {

namespace {

constexpr uint32_t kCategoryListFlags = cfReadAccess | cfWriteAccess;
using treecalls::kAppendIndex;

// The position in this array is the categoryIndex that callers pass in, from 0 for
// ImageFormatControl to 14 for DigitalIOControl. Reordering or inserting in the middle would
// change which category an index means.
constexpr const char* kCategoryNames[] = {
    "ImageFormatControl", "AcquisitionControl", "CounterAndTimerControl", "EventControl",
    "AnalogControl",      "LUTControl",         "GenICamControl",         "TransportLayerControl",
    "UserSetControl",     "ChunkDataControl",   "FileAccessControl",      "ColorTransformationControl",
    "ActionControl",      "DeviceControl",      "DigitalIOControl",
};

// Raises a counter for its scope.
class CCounterScope
{
public:
    // Scopes may nest because they count instead of setting a flag. The destructor also lowers the
    // counter when an exception leaves the scope.
    explicit CCounterScope(std::atomic<uint32_t>& counter) : m_counter(counter) { ++m_counter; }
    ~CCounterScope() { --m_counter; }
    // A copy would lower the counter a second time.
    CCounterScope(const CCounterScope&) = delete;
    CCounterScope& operator=(const CCounterScope&) = delete;

private:
    std::atomic<uint32_t>& m_counter;
};

// Removes the last entry of a path for its scope.
class CPathScope
{
public:
    // Does not add the entry itself: EnterCategory must have returned true before, since the
    // destructor pops unconditionally and would otherwise remove a parent's entry or pop an empty
    // vector.
    explicit CPathScope(std::vector<std::string>& path) : m_path(path) {}
    ~CPathScope() { m_path.pop_back(); }
    CPathScope(const CPathScope&) = delete;
    CPathScope& operator=(const CPathScope&) = delete;

private:
    std::vector<std::string>& m_path;
};

// A new list registered at index below hParent; the new entry's handle.
HOBJ createSubList(HOBJ hParent, const std::string& name, uint32_t index)
{
    // hParent is the entry that stands for a list in its own parent; the new list has to be
    // registered in the list behind that entry.
    const HOBJ hParentList = treecalls::listOf(hParent);
    HOBJ hNewList = INVALID_ID;
    treecalls::check(hParent, zvPropListCreate(&hNewList, name.c_str(), 0, kCategoryListFlags, treecalls::kCallerFlag));
    return CComponentAccessor::registerSubList(CComponentAccessor(hParent), hParentList, hNewList, name, index);
}

void storeNode(HOBJ hComponent, GenApi::IValue* pValue)
{
    ParamRecord userData{};
    userData.type = prtPointer;
    // The type is lost in the void pointer. Whoever reads it back must cast to GenApi::IValue*, as
    // a cast to another interface of the node could give a wrong address. The node map keeps
    // ownership of the node.
    userData.value.ptrRep = pValue;
    treecalls::check(hComponent, zvCompSetParam(hComponent, pidSharedUserData, &userData, 1, treecalls::kCallerFlag));
}

uint32_t entryCountOf(HOBJ hListEntry)
{
    return treecalls::getParam(hListEntry, pidEntryCount).value.uintRep;
}

// Tells whether another feature selects this node, as opposed to isSelector, which tells whether
// this node selects others. A node can be both when selectors are nested.
bool hasSelectingFeatures(GenApi::INode* pNode)
{
    GenApi::CSelectorPtr pSelector(pNode);
    if (!pSelector.IsValid())
        return false;
    GenApi::FeatureList_t selecting;
    pSelector->GetSelectingFeatures(selecting);
    return !selecting.empty();
}

bool isSelector(GenApi::INode* pNode)
{
    GenApi::CSelectorPtr pSelector(pNode);
    // Having the interface is not enough, as nodes that select nothing can offer it too.
    return pSelector.IsValid() && pSelector->IsSelector();
}

} // namespace

// Any index outside 0 to 14 gives nullptr, which CreateCategoryList turns into INVALID_ID.
const char* GenICamAdapter::GetCategoryName(int categoryIndex)
{
    constexpr int count = static_cast<int>(sizeof(kCategoryNames) / sizeof(kCategoryNames[0]));
    return categoryIndex >= 0 && categoryIndex < count ? kCategoryNames[categoryIndex] : nullptr;
}

// Tries the name as given and only then the legacy names that map to it. The search runs over the
// map's values, so several legacy names may lead to one new name, and the first that exists in the
// node map wins. Returns nullptr when none does.
GenApi::INode* GenICamAdapter::GetNodeWithCategoryFallback(const std::string& name) const
{
    if (GenApi::INode* pNode = m_nodeMap._GetNode(name))
        return pNode;
    for (const auto& [legacyName, newName] : GetLegacyCategoryNames())
        if (newName == name)
            if (GenApi::INode* pNode = m_nodeMap._GetNode(legacyName))
                return pNode;
    return nullptr;
}

// Guards against the growth of nested selectors. Three selectors with ten values each, each
// selecting only the next, need 1 + 10 + 10 + 100 + 100 + 1000 = 1221 lists. The count is shared
// by everything below one outermost category, and the message appears once per such category.
bool GenICamAdapter::TakeListBudget(const char* pFunction)
{
    if (++m_builtListCount <= kMaxBuiltListCount)
        return true;
    if (!m_boListBudgetReported) {
        m_pLogWriter->writeError("%s: More than %lu lists for one category; the rest is left out.\n", pFunction,
                                 static_cast<unsigned long>(kMaxBuiltListCount));
        m_boListBudgetReported = true;
    }
    return false;
}

// Opens a category for the recursive and unrolled builders. On true the name has been pushed and
// the caller must create a CPathScope at once; on false nothing was pushed and there must be no
// scope.
bool GenICamAdapter::EnterCategory(const std::string& categoryName, const char* pFunction)
{
    // An empty path marks an outermost category, so the budget starts afresh here and is not reset
    // for nested ones.
    if (m_categoryPath.empty()) {
        m_builtListCount = 0;
        m_boListBudgetReported = false;
    }
    // The path holds only the categories open at the moment. A category listed under two siblings
    // is accepted twice, while A containing B containing A is stopped at the second A.
    if (std::find(m_categoryPath.begin(), m_categoryPath.end(), categoryName) != m_categoryPath.end()) {
        m_pLogWriter->writeError("%s: Category %s contains itself; skipped.\n", pFunction, categoryName.c_str());
        return false;
    }
    // The test above ends cycles; this one bounds the recursion for long chains of different
    // categories.
    if (m_categoryPath.size() >= kMaxCategoryDepth) {
        m_pLogWriter->writeError("%s: Category %s is nested deeper than %zu levels; skipped.\n", pFunction,
                                 categoryName.c_str(), kMaxCategoryDepth);
        return false;
    }
    m_categoryPath.push_back(categoryName);
    return true;
}

// Returns the category only if it exists, is implemented and has at least one usable feature.
// Whenever it returns nullptr, features is empty. The returned pointer belongs to the node map, so
// it outlives the local smart pointer.
GenApi::ICategory* GenICamAdapter::CreateListFromCategoryPrecondition(const std::string& categoryName,
                                                                      GenApi::FeatureList_t& features)
{
    features.clear();
    GenApi::CCategoryPtr pCategory(GetNodeWithCategoryFallback(categoryName));
    if (!pCategory.IsValid())
        return nullptr;
    try {
        if (pCategory->GetAccessMode() == GenApi::NI)
            return nullptr;
    } catch (const Ezv& error) {
        m_pLogWriter->writeError("%s: %s(%d).\n", "CreateListFromCategoryPrecondition", error.getErrorString().c_str(),
                                 error.getErrorCode());
        return nullptr;
    } catch (const GenICam::GenericException& exception) {
        LogGenICamException(exception, "CreateListFromCategoryPrecondition", __LINE__, *m_pLogWriter);
        return nullptr;
    }
    GenApi::FeatureList_t all;
    pCategory->GetFeatures(all);
    for (GenApi::IValue* pFeature : all) {
        // With this option the access mode is not queried at all, so features whose query would
        // throw are kept as well.
        if (m_boCreateNotImplementedFeatures) {
            features.push_back(pFeature);
            continue;
        }
        // A feature whose access mode cannot be determined is dropped on its own, without costing
        // the rest of the category.
        try {
            if (pFeature->GetAccessMode() != GenApi::NI)
                features.push_back(pFeature);
        } catch (const Ezv&) {
        } catch (const GenICam::GenericException&) {
        }
    }
    return features.empty() ? nullptr : pCategory.get();
}

HOBJ GenICamAdapter::CreateCategoryPropList(GenApi::INode* pCategory, HOBJ hParentList, const std::string& categoryName,
                                            const std::string& listName, uint32_t index)
{
    const HOBJ hList = createSubList(hParentList, listName.empty() ? categoryName : listName, index);
    // Converted to IValue first, so that the list carries the same pointer type as the selector
    // lists do.
    storeNode(hList, GenApi::CValuePtr(pCategory));
    CopyNodeDocumentation(hList, pCategory);
    return hList;
}

// Builds one flat list: nested categories are skipped, and a feature already recorded in
// m_createdFeatures is not created again. Returns INVALID_ID if the category is unknown or no
// entry remains.
HOBJ GenICamAdapter::CreateListFromCategory(HOBJ hParentList, const std::string& categoryName, HOBJ hCallbackMethod,
                                            const std::string& listName, uint32_t index,
                                            const ExcludedFeatureNames& excluded)
{
    GenApi::CCategoryPtr pCategory(GetNodeWithCategoryFallback(categoryName));
    if (!pCategory.IsValid())
        return INVALID_ID;
    const HOBJ hList = CreateCategoryPropList(pCategory->GetNode(), hParentList, categoryName, listName, index);
    GenApi::FeatureList_t features;
    pCategory->GetFeatures(features);
    {
        // The lock and the raised suspend count cover just the creation of the elements. Both end
        // with this block, before the list is checked, deleted or linked.
        CCompAccessLockScope lock;
        CCounterScope depth(m_propertyChangedSuspendCount);
        for (GenApi::IValue* pFeature : features) {
            GenApi::INode* pNode = pFeature->GetNode();
            const std::string name = pNode->GetName();
            if (excluded.count(name) != 0 || m_createdFeatures.count(name) != 0 ||
                pNode->GetPrincipalInterfaceType() == GenApi::intfICategory)
                continue;
            CreateElement(hList, pNode, hCallbackMethod, kAppendIndex, "", true, nullptr, true);
            // Recorded only after creation, so a feature whose creation throws is not taken for an
            // existing one by a later call.
            m_createdFeatures.emplace(name, name);
        }
    }
    if (entryCountOf(hList) == 0) {
        CComponentAccessor(hList).deleteList();
        return INVALID_ID;
    }
    // Has to wait until the whole list exists, because a selector may come before the features it
    // selects.
    ProcessSelectorData(hList);
    return hList;
}

// Keeps the nesting of the categories and does not consult m_createdFeatures, so a feature
// referenced by two categories appears in both lists.
HOBJ GenICamAdapter::CreateListFromCategoryRecursive(HOBJ hParentList, const std::string& categoryName,
                                                     HOBJ hCallbackMethod, const std::string& listName, uint32_t index,
                                                     const ExcludedFeatureNames& excluded)
{
    GenApi::FeatureList_t features;
    GenApi::ICategory* pCategory = CreateListFromCategoryPrecondition(categoryName, features);
    if (pCategory == nullptr || !EnterCategory(categoryName, "CreateListFromCategoryRecursive"))
        return INVALID_ID;
    // From here on each exit, including the one for an exhausted budget, removes the name from the
    // path again.
    CPathScope path(m_categoryPath);
    if (!TakeListBudget("CreateListFromCategoryRecursive"))
        return INVALID_ID;
    const HOBJ hList = CreateCategoryPropList(pCategory->GetNode(), hParentList, categoryName, listName, index);
    for (GenApi::IValue* pFeature : features) {
        GenApi::INode* pNode = pFeature->GetNode();
        const std::string name = pNode->GetName();
        if (excluded.count(name) != 0)
            continue;
        // The result can be ignored: a nested category that yields nothing leaves no entry in
        // hList. The empty name makes the child list take the category's own name.
        if (pNode->GetPrincipalInterfaceType() == GenApi::intfICategory)
            CreateListFromCategoryRecursive(hList, name, hCallbackMethod, "", kAppendIndex, excluded);
        else
            CreateElement(hList, pNode, hCallbackMethod, kAppendIndex, "", true, nullptr, true);
    }
    // Nested lists have removed themselves by now if they were empty, so a category that holds
    // only empty categories disappears too, from the innermost outwards.
    if (entryCountOf(hList) == 0) {
        CComponentAccessor(hList).deleteList();
        return INVALID_ID;
    }
    ProcessSelectorData(hList);
    return hList;
}

// Builds a list with a sub-list per selector value. A selector S with values A and B that selects
// F gives S/A/F and S/B/F, each created while S is set to that value if S is writable.
HOBJ GenICamAdapter::CreateListFromCategoryUnrolled(HOBJ hParentList, const std::string& categoryName,
                                                    const std::string& listName, uint32_t index,
                                                    const ExcludedFeatureNames& excluded)
{
    if (excluded.count(categoryName) != 0)
        return INVALID_ID;
    GenApi::FeatureList_t features;
    GenApi::ICategory* pCategory = CreateListFromCategoryPrecondition(categoryName, features);
    if (pCategory == nullptr || !EnterCategory(categoryName, "CreateListFromCategoryUnrolled"))
        return INVALID_ID;
    CPathScope path(m_categoryPath);
    if (!TakeListBudget("CreateListFromCategoryUnrolled"))
        return INVALID_ID;
    GenApi::FeatureList_t topLevel;
    for (GenApi::IValue* pFeature : features) {
        GenApi::INode* pNode = pFeature->GetNode();
        // Only features that no other feature selects start at the top level. The selected ones
        // are reached through their selectors in CreateFeaturesUnrolled.
        if (GenApi::CSelectorPtr(pNode).IsValid() && !hasSelectingFeatures(pNode))
            topLevel.push_back(pFeature);
    }
    // Tested before the list is created, so there is nothing to delete on this exit.
    if (topLevel.empty()) {
        m_pLogWriter->writeError("%s: Category '%s' is supported but seems to contain selected features only.\n",
                                 "CreateListFromCategoryUnrolled", categoryName.c_str());
        return INVALID_ID;
    }
    const HOBJ hList = CreateCategoryPropList(pCategory->GetNode(), hParentList, categoryName, listName, index);
    // topLevel says what to create here, while the full features list decides which selected
    // features belong to this category.
    CreateFeaturesUnrolled(hList, topLevel, features, excluded, {});
    return hList;
}

void GenICamAdapter::CreateFeaturesUnrolled(HOBJ hList, const GenApi::FeatureList_t& features,
                                            const GenApi::FeatureList_t& categoryFeatures,
                                            const ExcludedFeatureNames& excluded)
{
    // Starts without enclosing selectors, so a feature that depends on any selector is not created
    // directly in hList.
    CreateFeaturesUnrolled(hList, features, categoryFeatures, excluded, {});
}

// enclosingNames holds the selectors whose value is fixed by the lists around hList. Each level of
// selectors adds its own name and calls this method again for each value.
void GenICamAdapter::CreateFeaturesUnrolled(HOBJ hList, const GenApi::FeatureList_t& features,
                                            const GenApi::FeatureList_t& categoryFeatures,
                                            const ExcludedFeatureNames& excluded,
                                            const std::set<std::string>& enclosingNames)
{
    for (GenApi::IValue* pFeature : features) {
        GenApi::INode* pNode = pFeature->GetNode();
        const std::string name = pNode->GetName();
        if (excluded.count(name) != 0)
            continue;
        if (!isSelector(pNode)) {
            const GenApi::EInterfaceType type = pNode->GetPrincipalInterfaceType();
            if (type == GenApi::intfICategory) {
                // Goes back through the category builder, so the checks for cycles, depth and
                // budget apply to nested categories as well.
                CreateListFromCategoryUnrolled(hList, name, "", kAppendIndex, excluded);
                continue;
            }
            if (type == GenApi::intfICommand)
                continue;
            GenApi::CSelectorPtr pSelected(pNode);
            bool isCreated = true;
            if (pSelected.IsValid()) {
                GenApi::FeatureList_t selecting;
                pSelected->GetSelectingFeatures(selecting);
                // All selecting features must be enclosing ones. If F is selected by both S and T,
                // and S also selects T, F is skipped directly below S/1, as T is still open, and
                // created below S/1/T/2.
                for (GenApi::IValue* pSelecting : selecting)
                    if (enclosingNames.count(pSelecting->GetNode()->GetName()) == 0)
                        isCreated = false;
            }
            if (isCreated)
                CreateElement(hList, pNode, INVALID_ID, kAppendIndex, "", true, nullptr, false);
            continue;
        }

        GenApi::FeatureList_t selected;
        GenApi::CSelectorPtr(pNode)->GetSelectedFeatures(selected);
        GenApi::FeatureList_t subFeatures;
        // Selected features from other categories are left out, so a selector does not pull them
        // into this category's lists.
        for (GenApi::IValue* pSelected : selected)
            if (std::find(categoryFeatures.begin(), categoryFeatures.end(), pSelected) != categoryFeatures.end() &&
                excluded.count(pSelected->GetNode()->GetName()) == 0)
                subFeatures.push_back(pSelected);
        // The order matters: a selector with nothing to show takes nothing from the budget. With
        // the budget spent, the loop still goes on, so that plain features after this one are
        // created.
        if (subFeatures.empty() || !TakeListBudget("CreateFeaturesUnrolled"))
            continue;
        const HOBJ hSelectorList = createSubList(hList, name, kAppendIndex);
        storeNode(hSelectorList, pFeature);
        CopyNodeDocumentation(hSelectorList, pNode);
        // A copy, so the name is visible only below this selector and not to its siblings in the
        // loop.
        std::set<std::string> innerNames = enclosingNames;
        innerNames.insert(name);
        const GenApi::EAccessMode accessMode = pNode->GetAccessMode();
        const bool isWritable = GenApi::IsWritable(accessMode);
        switch (pNode->GetPrincipalInterfaceType()) {
        case GenApi::intfIInteger: {
            // Range and current value cannot be read without read access, so no value lists are
            // made.
            if (!GenApi::IsReadable(accessMode))
                break;
            GenApi::CIntegerPtr pInteger(pNode);
            const int64_t previous = pInteger->GetValue(false, false);
            const int64_t maximum = pInteger->GetMax();
            // An increment below 1 would never end the walk.
            const int64_t increment = std::max<int64_t>(pInteger->GetInc(), 1);
            int64_t count = 0;
            // The walk includes the maximum: with minimum 0, maximum 10 and increment 4 it visits
            // 0, 4 and 8. It makes no pass if the minimum is above the maximum.
            for (int64_t value = pInteger->GetMin(); value <= maximum;) {
                // Limits the values of this one selector, while the budget below is shared with
                // all nesting levels and can run out first.
                if (++count > kMaxSelectorValueCount) {
                    m_pLogWriter->writeError("%s: Selector %s has more than %ld values; the rest is left out.\n",
                                             "CreateFeaturesUnrolled", name.c_str(),
                                             static_cast<long>(kMaxSelectorValueCount));
                    break;
                }
                if (!TakeListBudget("CreateFeaturesUnrolled"))
                    break;
                const HOBJ hValueList = createSubList(hSelectorList, std::to_string(value), kAppendIndex);
                // The selector must be switched before the features are created, so that they are
                // built from the node state that belongs to this value. A read-only selector still
                // gets its lists, but all of them reflect its present setting.
                if (isWritable)
                    pInteger->SetValue(value, true);
                CreateFeaturesUnrolled(hValueList, subFeatures, categoryFeatures, excluded, innerNames);
                // Near the end of the 64-bit range the next step could overflow, for instance with
                // a maximum of 9223372036854775807. The comparison with maximum could not end the
                // walk then, so the overflow itself does.
                if (__builtin_add_overflow(value, increment, &value))
                    break;
            }
            // Walking the values moved the real selector, so the value read at the start is put
            // back, also after an early break.
            if (isWritable)
                pInteger->SetValue(previous, true);
            break;
        }
        case GenApi::intfIEnumeration: {
            GenApi::CEnumerationPtr pEnum(pNode);
            const int64_t previous = GenApi::IsReadable(accessMode) ? pEnum->GetIntValue(false, false) : 0;
            GenApi::gcstring_vector symbolics;
            pEnum->GetSymbolics(symbolics);
            for (const std::string& symbolic : symbolics) {
                if (!TakeListBudget("CreateFeaturesUnrolled"))
                    break;
                GenApi::IEnumEntry* pEntry = pEnum->GetEntryByName(symbolic);
                // The same text names the list and sets the selector below, so the two cannot
                // disagree.
                const std::string entryName = pEntry != nullptr ? std::string(pEntry->GetSymbolic()) : symbolic;
                const HOBJ hValueList = createSubList(hSelectorList, entryName, kAppendIndex);
                if (isWritable)
                    pFeature->FromString(entryName, true);
                CreateFeaturesUnrolled(hValueList, subFeatures, categoryFeatures, excluded, innerNames);
            }
            if (isWritable)
                pEnum->SetIntValue(previous, true);
            break;
        }
        // The selector's list has been created by now and stays without value lists; only integer
        // and enumeration selectors can be walked.
        default:
            m_pLogWriter->writeError("%s: Selector with an unsupported type(%d) detected. Ignored!\n",
                                     "CreateFeaturesUnrolled", static_cast<int>(pNode->GetPrincipalInterfaceType()));
            break;
        }
    }
}

// Runs the chosen builder over the root categories with the suspend count raised throughout. A
// category that yields no list is simply absent from hRootList.
HOBJ GenICamAdapter::CreateFeatureListsFromRootCategories(HOBJ hRootList, HOBJ hCallbackMethod, bool boUnrolled,
                                                          const ExcludedFeatureNames& excluded)
{
    CCounterScope depth(m_propertyChangedSuspendCount);
    for (GenApi::IValue* pFeature : m_rootFeatures) {
        const std::string categoryName = pFeature->GetNode()->GetName();
        std::string listName = categoryName;
        const auto legacy = GetLegacyCategoryNames().find(categoryName);
        // A legacy category is shown under its new name, unless the root also has a category with
        // that new name; then it keeps its own, which avoids two lists with one name. The node is
        // still looked up by categoryName.
        if (legacy != GetLegacyCategoryNames().end() && m_rootFeatureNames.count(legacy->second) == 0)
            listName = legacy->second;
        // Exclusion goes by the name shown, so callers can exclude a renamed legacy category by
        // its new name.
        if (excluded.count(listName) != 0)
            continue;
        // The unrolled builder takes no callback method, so hCallbackMethod has an effect only in
        // the other branch.
        if (boUnrolled)
            CreateListFromCategoryUnrolled(hRootList, categoryName, listName, kAppendIndex, excluded);
        else
            CreateListFromCategoryRecursive(hRootList, categoryName, hCallbackMethod, listName, kAppendIndex, excluded);
    }
    return hRootList;
}

HOBJ GenICamAdapter::CreateCategoryList(HOBJ hParentList, int categoryIndex, HOBJ hCallbackMethod,
                                        const std::string& listName, uint32_t index,
                                        const ExcludedFeatureNames& excluded)
{
    const char* pCategoryName = GetCategoryName(categoryIndex);
    if (pCategoryName == nullptr)
        return INVALID_ID;
    return CreateListFromCategory(hParentList, pCategoryName, hCallbackMethod,
                                  listName.empty() ? std::string(pCategoryName) : listName, index, excluded);
}

// Connects the selectors among the entries of hList with the components of the features they
// select. The entries must exist already, as this method only looks them up and creates none.
void GenICamAdapter::ProcessSelectorData(HOBJ hList)
{
    HOBJ hEntry = treecalls::firstEntryOf(hList);
    // The walk ends at an invalid handle, at one whose index bits are all set, or where no
    // component exists.
    while (hEntry != INVALID_ID && (hEntry & treecalls::kIndexMask) != treecalls::kIndexMask &&
           treecalls::hasComponentAt(hEntry)) {
        const std::string entryName = CComponentAccessor(hEntry).getStringParam(pidName);
        // Anything from '@' on is not part of the node name: "Reset@i" is looked up as "Reset".
        // Without '@', find gives npos and substr keeps the whole name.
        GenApi::INode* pNode = GetNodeWithCategoryFallback(entryName.substr(0, entryName.find('@')));
        if (isSelector(pNode)) {
            GenApi::FeatureList_t selected;
            GenApi::CSelectorPtr(pNode)->GetSelectedFeatures(selected);
            for (GenApi::IValue* pSelected : selected) {
                GenApi::INode* pSelectedNode = pSelected->GetNode();
                // Such features are not mirrored in this mode, so looking for them would only fill
                // the log.
                if (!m_boCreateNotImplementedFeatures && pSelectedNode->GetAccessMode() == GenApi::NI)
                    continue;
                std::string name = pSelectedNode->GetName();
                // Commands are looked up under their name plus this suffix, which the loop's own
                // name lookup strips again.
                if (pSelectedNode->GetPrincipalInterfaceType() == GenApi::intfICommand)
                    name += "@i";
                HOBJ hFound = INVALID_ID;
                // A failed search is an expected result, so its code is tested here instead of
                // going through check. The miss is logged as information, unless the name,
                // including any suffix, is among the ignored ones.
                if (zvPropListFindComp(&hFound, hList, name.c_str(), 0, -1, treecalls::kCallerFlag) == 0 &&
                    treecalls::hasComponentAt(hFound))
                    treecalls::check(hEntry, zvCompAddSelectedFeature(hEntry, hFound, treecalls::kCallerFlag));
                else if (GetIgnoredFeatureNames().count(name) == 0)
                    m_pLogWriter->writeInformation("%s: Feature %s is selected by %s but has not been created(might "
                                                   "be a deprecated feature which is no longer referenced by a "
                                                   "category).\n",
                                                   "ProcessSelectorData", name.c_str(), entryName.c_str());
            }
        }
        hEntry = treecalls::getHandleParam(hEntry, pidNextSibling);
    }
}

} // namespace zv
