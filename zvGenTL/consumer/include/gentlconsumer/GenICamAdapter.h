#pragma once

#include "kelvane/kelvaneObjects.h"
#include "osAbstraction/CCriticalSection.h"
#include "osAbstraction/CEvent.h"
#include "osAbstraction/CThread.h"
#include "proptree/kelvaneTypes.h"

#include <genapi/GenApi.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class ILogMsgWriter;

namespace zv {

// Owns one node map built from a GenICam description and mirrors its features into the property tree: each
// feature becomes a property or a method (CreateElement), and both sides are kept in step without echoes. Node
// changes mark the property outdated; its next read fetches the node. A polling thread ("C_PT") lets the node map
// re-read polled features. The owner destroys the adapter only after the components it created are gone or no
// longer called back.
class GenICamAdapter
{
    friend void DeregisterNodeCallback(GenICamAdapter& adapter, GenApi::INode* pNode,
                                       GenApi::CallbackHandleType& hCallback);

public:
    // One mirrored node: its node-callback handle and the component it updates.
    struct NodeCallbackRecord
    {
        GenApi::CallbackHandleType hCallback{0};
        HOBJ hComponent{INVALID_ID};
    };
    // A method implementation that replaces the generic command method of a command feature.
    struct CommandMethodDesc
    {
        ZvMethodFunction pFunction{nullptr};
        uint64_t paramCount{0};
        std::unique_ptr<ParamRecord[]> pParams;
    };
    // Category name -> (index into the category display texts, second number).
    using CategoryTable = std::map<std::string, std::pair<int16_t, int16_t>>;

    static constexpr uint32_t kDefaultPollingInterval_ms = 200;
    static constexpr uint32_t kDefaultMethodPollingInterval_ms = 100;
    static constexpr uint32_t kDefaultMethodPollingMaxRetryCount = 5;
    static constexpr uint32_t kPollingThreadStackSizeBytes = 262144;
    // Registers longer than this are mirrored without a value: the length comes from the description.
    static constexpr int64_t kMaxMirroredRegisterLengthBytes = 1024 * 1024;

    // Builds the node map from description (zipped XML bytes when boZipped, else XML text) under a process-wide
    // lock, finds "Root" and creates the two tree callbacks. Throws the node map's GenICam exception for a
    // description it refuses and PropertyException for a missing or empty root category.
    GenICamAdapter(const std::string& description, bool boZipped, ILogMsgWriter* pLogWriter);
    virtual ~GenICamAdapter();
    GenICamAdapter(const GenICamAdapter&) = delete;
    GenICamAdapter& operator=(const GenICamAdapter&) = delete;

    // Static name tables of the concrete adapters.
    virtual const std::set<std::string>& GetIgnoredFeatureNames() const = 0;
    virtual const std::set<std::string>& GetHiddenFeatureNames() const = 0;
    virtual const std::set<std::string>& GetNonSerializableFeatureNames() const = 0;
    virtual const CategoryTable& GetCategoryTable() const = 0;
    // Per-feature write statistics; the base counts nothing.
    virtual void ResetFeatureWriteCount(HOBJ hComponent, uint32_t value);
    virtual void IncrementFeatureWriteCount(HOBJ hComponent);
    // Called after a float value was written from the tree to pNode.
    virtual void OnFloatFeatureWritten(GenApi::INode* pNode, double value);

    // Mirrors pNode as a component of hList at position (see the tree's register index). name empty: the node's
    // name. boAttachNode stores the node's IValue* as the component's shared user data; boRegisterCallbacks wires
    // component and node both ways, with hChangedHandler (a method, or INVALID_ID) as the change handler.
    // True when a component was made or the node was skipped by rule; false when it cannot be mirrored. The
    // handle, or INVALID_ID, goes to *phComponent when given. Runs on the thread that builds the lists.
    bool CreateElement(HOBJ hList, GenApi::INode* pNode, HOBJ hChangedHandler, uint32_t position,
                       const std::string& name, bool boAttachNode, HOBJ* phComponent, bool boRegisterCallbacks);
    // The component flags a node's component gets: access, visibility, interface kind, caching and name tables.
    uint32_t GetComponentFlagsFromNode(GenApi::INode* pNode) const;
    // ApplyNodeInfoToComponent.
    void CopyNodeDocumentation(HOBJ hComponent, GenApi::INode* pNode) const;
    // Mirrors pNode's change notifications into hComponent. PropertyException when the node has one already.
    void RegisterNodeCallback(GenApi::INode* pNode, HOBJ hComponent);

    // Node callback: marks the node's component outdated. Any thread; never throws.
    void UpdateProperty(GenApi::INode* pNode);
    // Tree read callback (type 1) of hComponent: stores the node's value in the property.
    int OnPropertyRead(int hComponent);
    // Change handler of hComponent: writes the property's value to its node. 0 when m_boReturnHandlerErrors is
    // false, whatever happened.
    int OnPropertyChanged(int hComponent);
    // Tree refresh callback (type 3): UpdateComponentFromNode without the value.
    int OnRefreshComponentCache(int hComponent);
    // The generic command method of hMethod: executes its command and polls for completion. 0, or -2122 without a
    // command node, -2128 when it is not writable, -2136 when it is not done after the retries.
    int ExecuteCommand(int hMethod);

    // Tree-side trampolines: each checks that user record 0 is a non-null pointer record (else -2111) and calls the
    // member above on that adapter; a zv::Ezv becomes the tree's last error and the result.
    static int PropertyReadCallback(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                    ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int RefreshComponentCacheCallback(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                             ParamRecord* pCallerRecords, size_t callerRecordCount);
    // The change-handler method ("...PropertyChangedStub@ii"): its first caller record is the changed property.
    static int PropertyChangedStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                   ParamRecord* pCallerRecords, size_t callerRecordCount);
    static int CommandMethod(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                             ParamRecord* pCallerRecords, size_t callerRecordCount);

    // Registers a method at position of hList with one user record {pointer, this} and flags 1; its handle.
    HOBJ RegisterMethod(HOBJ hList, const std::string& fullName, ZvMethodFunction pFunction, uint32_t position);
    HOBJ RegisterMethod(HOBJ hList, const std::string& fullName, ZvMethodFunction pFunction, const ParamRecord* pParams,
                        size_t paramCount, uint32_t flags, uint32_t position);

    // Brings hComponent's read, write, invisible (and with m_boTrackNotImplemented not-implemented) flags, and for
    // a readable property its dictionary and limits, to the node's present state; withValue also stores the node's
    // value. Throws tree and GenICam errors; what was updated stays.
    void UpdateComponentFromNode(HOBJ hComponent, GenApi::IValue* pValue, bool withValue);
    void UpdateTranslationTableFromNode(HOBJ hProperty, GenApi::IValue* pValue);
    void UpdateLimitsFromNode(HOBJ hProperty, GenApi::IValue* pValue);

    // Feature lists from categories. List handles are list components (entries of their parent) or a list's own
    // handle; the lists made are returned as entries of their parent, INVALID_ID for none. Features and categories
    // named in excluded are not created. hCallbackMethod: the change handler of the created properties, or
    // INVALID_ID. Run on the thread that builds the device's lists, with the node map not used elsewhere.
    using ExcludedFeatureNames = std::set<std::string>;
    static constexpr size_t kMaxCategoryDepth = 64;
    // Values an integer selector is walked through at most.
    static constexpr int64_t kMaxSelectorValueCount = 4096;
    // Lists one build of a root category makes at most: nested selectors and categories met on several paths
    // multiply, and the tree has 16-bit list IDs for the whole process.
    static constexpr uint64_t kMaxBuiltListCount = 8192;

    // The node of name, else the first node of a legacy category name for it. AccessException without a node map.
    GenApi::INode* GetNodeWithCategoryFallback(const std::string& name) const;
    // The usable category of that name and its features (without NI ones unless m_boCreateNotImplementedFeatures),
    // or null.
    GenApi::ICategory* CreateListFromCategoryPrecondition(const std::string& categoryName,
                                                          GenApi::FeatureList_t& features);
    // An empty list for the category below hParentList at index, named listName (or categoryName).
    HOBJ CreateCategoryPropList(GenApi::INode* pCategory, HOBJ hParentList, const std::string& categoryName,
                                const std::string& listName, uint32_t index);
    // One category, flat, classic; features created before by this call are skipped.
    HOBJ CreateListFromCategory(HOBJ hParentList, const std::string& categoryName, HOBJ hCallbackMethod,
                                const std::string& listName, uint32_t index, const ExcludedFeatureNames& excluded);
    // One category with its sub-categories, classic.
    HOBJ CreateListFromCategoryRecursive(HOBJ hParentList, const std::string& categoryName, HOBJ hCallbackMethod,
                                         const std::string& listName, uint32_t index,
                                         const ExcludedFeatureNames& excluded);
    // One category, unrolled: a list per selector, a sub-list per selector value.
    HOBJ CreateListFromCategoryUnrolled(HOBJ hParentList, const std::string& categoryName, const std::string& listName,
                                        uint32_t index, const ExcludedFeatureNames& excluded);
    void CreateFeaturesUnrolled(HOBJ hList, const GenApi::FeatureList_t& features,
                                const GenApi::FeatureList_t& categoryFeatures, const ExcludedFeatureNames& excluded);
    // One list per root category below hRootList; returns hRootList.
    HOBJ CreateFeatureListsFromRootCategories(HOBJ hRootList, HOBJ hCallbackMethod, bool boUnrolled,
                                              const ExcludedFeatureNames& excluded);
    // CreateListFromCategory for the category of categoryIndex (0..14; INVALID_ID outside).
    HOBJ CreateCategoryList(HOBJ hParentList, int categoryIndex, HOBJ hCallbackMethod, const std::string& listName,
                            uint32_t index, const ExcludedFeatureNames& excluded);
    // Records the selector links among the entries of hList.
    void ProcessSelectorData(HOBJ hList);
    // The category name of a category index (0..14), or null.
    static const char* GetCategoryName(int categoryIndex);

    // Switches the mirroring of node changes; returns whether it was disabled before.
    bool SetPollingEnabled(bool enable);
    // Starts or stops the polling thread; nothing when it already runs (or not). namePrefix leads the thread name.
    // Called by the owner's configuring thread only.
    void SetPollingThreadActive(bool active, const std::string& namePrefix = std::string());
    bool IsPollingThreadActive() const { return m_pollingThread.isRunning(); }
    // A changed interval takes effect at the polling thread's current wait.
    void SetPollingInterval(uint32_t interval_ms);
    uint32_t GetPollingInterval() const { return m_pollingInterval_ms.load(); }
    // Polling period and retry count of the generic command method.
    void SetMethodPollingParameters(uint32_t interval_ms, uint32_t maxRetryCount);
    // Drops every cached value of the node map, holding the tree's component access lock. AccessException
    // without a node map.
    void InvalidateNodes();

    GenApi::CNodeMapRef& GetNodeMap() { return m_nodeMap; }
    const GenApi::FeatureList_t& GetRootFeatures() const { return m_rootFeatures; }
    const std::set<std::string>& GetRootFeatureNames() const { return m_rootFeatureNames; }
    const std::set<std::string>& GetFeaturesWithAllNode() const { return m_featuresWithAllNode; }
    uint64_t GetCreatedElementCount() const { return m_createdElementCount; }
    const ILogMsgWriter& GetLogWriter() const { return *m_pLogWriter; }

    // The category display texts, indexed by the first number of GetCategoryTable; null outside 0..14.
    static const char* GetCategoryDisplayText(int index);
    // Legacy category name -> standard name.
    static const std::map<std::string, std::string>& GetLegacyCategoryNames();

protected:
    // Derived destructors stop the thread before their members go.
    void StopPollingThread();

    CThread m_pollingThread;
    CEvent m_pollingEvent;
    // Written by the configuring thread, read by the polling thread.
    std::atomic<uint32_t> m_pollingInterval_ms{kDefaultPollingInterval_ms};
    // Guards m_nodeCallbacks, m_suppressedNodes and m_suppressedComponents; never held while calling into the
    // tree or the node map.
    mutable CCriticalSection m_critSect;
    std::map<GenApi::INode*, NodeCallbackRecord> m_nodeCallbacks;
    std::map<GenApi::INode*, NodeCallbackRecord> m_suppressedNodes;
    std::map<std::string, std::unique_ptr<CommandMethodDesc>> m_customCommandMethods;
    std::atomic<uint32_t> m_methodPollingInterval_ms{kDefaultMethodPollingInterval_ms};
    std::atomic<uint32_t> m_methodPollingMaxRetryCount{kDefaultMethodPollingMaxRetryCount};
    GenApi::CNodeMapRef m_nodeMap{"Device"};
    GenApi::FeatureList_t m_rootFeatures;
    std::set<std::string> m_rootFeatureNames;
    ILogMsgWriter* m_pLogWriter;
    std::atomic<uint32_t> m_propertyChangedSuspendCount{0};
    std::set<HOBJ> m_suppressedComponents;
    // Read by the node callbacks on any thread.
    std::atomic<bool> m_boPollingDisabled{false};
    std::unique_ptr<uint64_t> m_phOnPropertyReadCallback;
    std::unique_ptr<uint64_t> m_phOnRefreshCallback;
    std::set<std::string> m_featuresWithAllNode;
    std::string m_chunkCategoryName{"ChunkDataControl"};
    bool m_boCreateNotImplementedFeatures{false};
    bool m_boReturnHandlerErrors{true};
    // Refreshes also follow the not-implemented state of nodes.
    bool m_boTrackNotImplemented{false};
    uint64_t m_createdElementCount{0};
    // Names of the features CreateListFromCategory created.
    std::map<std::string, std::string> m_createdFeatures;
    // The categories being built, outermost first; only the building thread uses it.
    std::vector<std::string> m_categoryPath;
    uint64_t m_builtListCount{0};
    bool m_boListBudgetReported{false};

private:
    static void* PollingThreadFunction(void* pArgument);
    void PollOnce(uint32_t interval_ms);
    void CreateFeaturesUnrolled(HOBJ hList, const GenApi::FeatureList_t& features,
                                const GenApi::FeatureList_t& categoryFeatures, const ExcludedFeatureNames& excluded,
                                const std::set<std::string>& enclosingNames);
    // Puts categoryName on m_categoryPath; false (with an error line) when it is there already or too deep.
    bool EnterCategory(const std::string& categoryName, const char* pFunction);
    // Counts one more list of the current build; false (with one error line per build) beyond kMaxBuiltListCount.
    bool TakeListBudget(const char* pFunction);
    void CollectFeaturesWithAllNode(GenApi::INode* pNode, std::set<GenApi::INode*>& visited, size_t depth);
    // The node that hComponent carries as shared user data, or null.
    static GenApi::IValue* NodeOfComponent(HOBJ hComponent);
    void WriteValueToNode(HOBJ hComponent, GenApi::IValue* pValue);
    // Stores the node's value in the property (the cache first, then the device).
    void StoreNodeValue(HOBJ hComponent, GenApi::IValue* pValue);
    // Removes a component that CreateElement made before it failed; failures are logged.
    void RemoveHalfMadeComponent(HOBJ hComponent, const std::string& componentName);
};

// Component attributes from a node: the tree's representation (a node map representation 0..6 plus one, else
// undefined; Boolean nodes crBoolean), the visibility (at most cvInvisible; cvInvisible for a null node), and all of
// them with the documentation (description or tool tip, the unit, one line per enumeration entry) and display name
// written to hComponent. A null node writes nothing.
TComponentRepresentation GenApiRepresentationToComponentRepresentation(int representation);
TComponentRepresentation GetNodeRepresentation(GenApi::INode* pNode);
TComponentVisibility GetNodeVisibility(GenApi::INode* pNode);
void ApplyNodeInfoToComponent(HOBJ hComponent, GenApi::INode* pNode);

// Makes flag bit of hProperty equal to its state in wantedFlags, given its currentFlags; one tree call when they
// differ. Throws a tree error.
void SyncComponentFlag(HOBJ hProperty, uint32_t currentFlags, uint32_t wantedFlags, uint32_t bit);

// Removes the node callback hCallback of pNode (and the adapter's record of it) and clears the cell; nothing for a
// null node.
void DeregisterNodeCallback(GenICamAdapter& adapter, GenApi::INode* pNode, GenApi::CallbackHandleType& hCallback);

} // namespace zv
