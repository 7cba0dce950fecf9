#pragma once

#include "gentlcommon/GenTL.h"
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

class GenICamAdapterTLI;
class GenTLPort;
class GenTLProducerAdapter;

// Owns one node map built from a GenICam description and mirrors its features into the property tree: each
// feature becomes a property or a method (CreateElement), and both sides are kept in step without echoes. Node
// changes mark the property outdated; its next read fetches the node. A polling thread ("C_PT") lets the node map
// re-read polled features. The owner destroys the adapter only after the components it created are gone or no
// longer called back.
class GenICamAdapter
{
    friend void DeregisterNodeCallback(GenICamAdapter& adapter, GenApi::INode* pNode,
                                       GenApi::CallbackHandleType& hCallback);
    friend class NodeCallbackMuteScope;

public:
    // One mirrored node: its node-callback handle and the component it updates.
    struct NodeCallbackRecord
    {
        GenApi::CallbackHandleType hCallback{0};
        HOBJ hComponent{INVALID_ID};
    };
    // A function run before a feature is written from the tree; for a command feature it also replaces the
    // generic command method. The records are the hook's own copy.
    struct FeatureWriteHook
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
    virtual void ResetPropertyWriteCount(HOBJ hComponent);
    virtual void CountPropertyWrite(HOBJ hComponent);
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

    // Node callback: marks the node's component outdated, unless the adapter is writing that node itself. Any
    // thread; never throws (a failure is logged).
    void UpdateProperty(GenApi::INode* pNode);
    // Tree read callback (type 1) of hComponent: stores the node's value in the property, with the property's
    // changed callback silent; a failure is retried once bypassing the cache (not a GenTL I/O error).
    int OnPropertyRead(int hComponent);
    // Change handler of hComponent: writes the property's value to its node unless the node's valid cache holds
    // it already (floats within 0.001). Nothing while lists are built or while the adapter refreshes the property.
    // A GenICam failure gives -2012, a transport-layer one its driver code, both stored as last error; 0 when
    // m_boReturnHandlerErrors is false, whatever happened.
    int OnPropertyChanged(int hComponent);
    // Tree refresh callback (type 3): UpdateComponentFromNode without the value.
    int OnRefreshComponentCache(int hComponent);
    // Copies the node's value into value 0 of hComponent (integers clamped into an int32 property); nothing for a
    // null or unreadable node. Throws tree, transport-layer and GenICam errors.
    void UpdateValueFromNode(HOBJ hComponent, GenApi::IValue* pValue, bool ignoreCache);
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

    // Keeps function and a copy of the records as the write hook of featureName; a second hook of a name is dropped.
    void RegisterFeatureWriteHook(const std::string& featureName, ZvMethodFunction pFunction,
                                  const ParamRecord* pParams, size_t paramCount);
    // Runs the hook of the node's name with (-1, -1, records, count, null, 0); its result is ignored.
    void RunFeatureWriteHook(GenApi::IValue* pValue);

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
    // Refreshes an unrolled tree from hFirstEntry and its siblings: a writable selector is set to each of its
    // values in turn (and ends on the last) and the sub-list of the value is refreshed; of a read-only selector only
    // the sub-list of its current value. Throws tree and GenICam errors; what was refreshed stays.
    void UpdateUnrolledFeatureTree(HOBJ hFirstEntry);
    // The unrolled list "ChunkData" of the chunk category at index of hParentList, without the chunk control
    // features; INVALID_ID (with an error line for a failure).
    HOBJ CreateChunkInfoFeatures(HOBJ hParentList, uint32_t index);
    // "ChunkModeActive", "ChunkSelector", "ChunkEnable", "ChunkImage": they control chunks and hold no chunk data.
    static const std::set<std::string>& GetChunkControlFeatureNames();
    const std::string& GetChunkCategoryName() const { return m_chunkCategoryName; }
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

    // Publishes the features of the GenTL module behind hPort: its description (from the module's memory, cached
    // as "<library base name>.<file name>" in the GenICam directory, or from the file its URL names) in a new
    // transport-layer adapter connected to a new port, as the list listName at listIndex of hParentList with one
    // sub-list per root category; the change handler "GenICamAdapter_0x<adapter>_PropertyChangedStub@ii" is looked
    // up in, or registered at methodIndex of, hMethodList (its handle to *phMethod when given). The module list,
    // or INVALID_ID: with an error line for an unusable URL or description, and without a list (but with port and
    // adapter handed out) for a parent list that does not exist. Port and adapter go to the caller, who keeps them
    // alive while the lists exist; nothing is handed out after a failure.
    static HOBJ CreateFeaturesFromXML(ILogMsgWriter* pLogWriter, GenTLProducerAdapter* pProducer, PORT_HANDLE hPort,
                                      std::unique_ptr<GenTLPort>& pOutPort,
                                      std::unique_ptr<GenICamAdapterTLI>& pOutAdapter, HOBJ hMethodList,
                                      const std::string& moduleName, const std::string& listName,
                                      uint32_t methodIndex, HOBJ hParentList, uint32_t listIndex,
                                      HOBJ* phMethod = nullptr);

    // The category display texts, indexed by the first number of GetCategoryTable; null outside 0..14.
    static const char* GetCategoryDisplayText(int index);
    // Legacy category name -> standard name.
    static const std::map<std::string, std::string>& GetLegacyCategoryNames();

protected:
    // The change handler of a module adapter in hMethodList: the method found under its name, or a new one
    // registered at methodIndex (isNew then true).
    static HOBJ RegisterModuleChangeHandler(GenICamAdapter& adapter, HOBJ hMethodList, uint32_t methodIndex,
                                            bool& isNew);
    // Derived destructors stop the thread before their members go.
    void StopPollingThread();

    CThread m_pollingThread;
    CEvent m_pollingEvent;
    // Written by the configuring thread, read by the polling thread.
    std::atomic<uint32_t> m_pollingInterval_ms{kDefaultPollingInterval_ms};
    // A node the adapter writes: its registry record and how many writes of it run.
    struct MutedNode
    {
        NodeCallbackRecord record;
        uint32_t writers{0};
    };
    // Guards m_nodeCallbacks, m_mutedNodes and m_refreshSet; never held while calling into the tree or the node map.
    mutable CCriticalSection m_critSect;
    std::map<GenApi::INode*, NodeCallbackRecord> m_nodeCallbacks;
    std::map<GenApi::INode*, MutedNode> m_mutedNodes;
    // Properties being written from their nodes, with the number of refreshes of each.
    std::map<HOBJ, int32_t> m_refreshSet;
    std::map<std::string, std::unique_ptr<FeatureWriteHook>> m_featureWriteHooks;
    std::atomic<uint32_t> m_methodPollingInterval_ms{kDefaultMethodPollingInterval_ms};
    std::atomic<uint32_t> m_methodPollingMaxRetryCount{kDefaultMethodPollingMaxRetryCount};
    GenApi::CNodeMapRef m_nodeMap{"Device"};
    GenApi::FeatureList_t m_rootFeatures;
    std::set<std::string> m_rootFeatureNames;
    ILogMsgWriter* m_pLogWriter;
    std::atomic<uint32_t> m_propertyChangedSuspendCount{0};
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
    // Writes the property's value to the node unless its cache holds it; whether it wrote.
    bool WriteValueToNode(HOBJ hComponent, GenApi::IValue* pValue);
    // Logs, stores as last error and returns (when m_boReturnHandlerErrors) a failure of a handler.
    int HandlerFailure(const char* pFunction, int line, int32_t lastErrorCode, const std::string& text,
                       int32_t result);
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
// Removes a node callback its caller registered itself: for a node and a handle other than 0, the node's result,
// and the handle becomes 0; else false and the handle stays.
bool DeregisterNodeCallback(GenApi::INode* pNode, GenApi::CallbackHandleType& hCallback);

} // namespace zv
