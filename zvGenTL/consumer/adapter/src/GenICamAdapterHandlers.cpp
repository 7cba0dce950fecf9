// The change, read and refresh handlers that keep mirrored properties and their nodes in step, and commands.
#include "gentlconsumer/GenICamAdapter.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/propertyTreeValues.h"
#include "base/textHelpers.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/GenTLProducerAdapter.h"
#include "gentlconsumer/genICamAdapterValues.h"
#include "gentlconsumer/genICamExceptionLog.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace zv {

namespace {

// Serves OnPropertyChanged twice when GenApi refuses a value: as the stored last error and as the
// handler's result.
constexpr int32_t kInvalidPropValue = -2012; // KELVANE_INVALID_PROP_VALUE
// An absolute distance in the feature's own unit, not a share of the value. WriteValueToNode
// treats a float this close to the cached one as unchanged.
constexpr double kFloatCacheTolerance = 0.001;

// Logs a failure of the command method, stores it as the tree's last error and returns code.
int commandFailure(const ILogMsgWriter& logWriter, int line, int32_t code, const std::string& text)
{
    logWriter.writeError("%s(%d): %s.\n", "ExecuteCommand", line, text.c_str());
    kelvaneSetLastError(code, text.c_str());
    // The code is returned in every case. Unlike HandlerFailure, this path does not look at
    // m_boReturnHandlerErrors, so a failed command reaches its caller even if handler errors are
    // switched off.
    return code;
}

// Nodes that are not implemented or not available count as neither readable nor writable, so the
// handlers leave them alone.
bool isReadableMode(GenApi::EAccessMode mode)
{
    return mode == GenApi::RO || mode == GenApi::RW;
}

bool isWritableMode(GenApi::EAccessMode mode)
{
    return mode == GenApi::WO || mode == GenApi::RW;
}

// The read callback stays off the property while its new value is read for the node, so that the read does not
// replace the value by the node's old one.
class ReadCallbackDetachScope
{
public:
    ReadCallbackDetachScope(HOBJ hProperty, const uint64_t& hReadCallback)
        : m_hProperty(hProperty), m_hReadCallback(hReadCallback)
    {
        treecalls::check(hProperty, zvCompDetachCallback(hProperty, hReadCallback, treecalls::kCallerFlag));
    }
    ~ReadCallbackDetachScope()
    {
        // Nothing can be reported while unwinding; a property that is gone needs no callback.
        zvCompAttachCallback(m_hProperty, m_hReadCallback, treecalls::kCallerFlag);
    }
    ReadCallbackDetachScope(const ReadCallbackDetachScope&) = delete;
    ReadCallbackDetachScope& operator=(const ReadCallbackDetachScope&) = delete;

private:
    HOBJ m_hProperty;
    // Held by value although the constructor takes a reference, so that the destructor attaches
    // the same callback that was detached, even if the adapter's variable has changed since.
    uint64_t m_hReadCallback;
};

// The property's changed callback stays silent while the adapter stores the node's value in it.
class ChangeCallbackSuppressionScope
{
public:
    explicit ChangeCallbackSuppressionScope(HOBJ hProperty) : m_hProperty(hProperty) { set(1); }
    ~ChangeCallbackSuppressionScope() { set(0); }
    ChangeCallbackSuppressionScope(const ChangeCallbackSuppressionScope&) = delete;
    ChangeCallbackSuppressionScope& operator=(const ChangeCallbackSuppressionScope&) = delete;

private:
    // The flag is a plain 1 or 0 and not a count: if two scopes cover the same property, the first
    // to end lifts the silence for both. The result is not examined, since the destructor comes
    // through here too.
    void set(int32_t value) const
    {
        ParamRecord record{};
        record.type = prtInt;
        record.value.intRep = value;
        zvCompSetParam(m_hProperty, pidCallbacksSuppressed, &record, 1, treecalls::kCallerFlag);
    }

    HOBJ m_hProperty;
};

} // namespace

// While the adapter writes a node, its own change notification must not mark the property outdated.
class NodeCallbackMuteScope
{
public:
    // Muting works through m_mutedNodes, which UpdateProperty looks at before it marks a property.
    // The entry counts its writers: with two at once it goes from 2 to 1 when the first ends and
    // is erased when the second does, so the first to finish does not unmute the other's write.
    NodeCallbackMuteScope(GenApi::INode* pNode, GenICamAdapter& adapter) : m_pNode(pNode), m_adapter(adapter)
    {
        std::scoped_lock lock(m_adapter.m_critSect);
        const auto entry = m_adapter.m_nodeCallbacks.find(pNode);
        // A node without a registered callback has nothing to mute. m_isMuting then stays false
        // and the destructor lowers no count, even if a callback is registered in the meantime.
        if (entry == m_adapter.m_nodeCallbacks.end())
            return;
        GenICamAdapter::MutedNode& muted = m_adapter.m_mutedNodes[pNode];
        muted.record = entry->second;
        ++muted.writers;
        m_isMuting = true;
    }
    ~NodeCallbackMuteScope()
    {
        if (!m_isMuting)
            return;
        std::scoped_lock lock(m_adapter.m_critSect);
        // The entry is looked up again instead of being kept from the constructor, because the
        // lock was free in between and the map may have changed.
        const auto muted = m_adapter.m_mutedNodes.find(m_pNode);
        if (muted != m_adapter.m_mutedNodes.end() && --muted->second.writers == 0)
            m_adapter.m_mutedNodes.erase(muted);
    }
    NodeCallbackMuteScope(const NodeCallbackMuteScope&) = delete;
    NodeCallbackMuteScope& operator=(const NodeCallbackMuteScope&) = delete;

private:
    GenApi::INode* m_pNode;
    GenICamAdapter& m_adapter;
    bool m_isMuting{false};
};

// Marks a property as being written from its node, so that its change handler leaves the node alone.
class PropertyRefreshScope
{
public:
    // Counts the refreshes per property, as reads from several threads can overlap. The first
    // raises the new entry from 0 to 1, and the property leaves the set when the last one ends.
    // OnPropertyChanged returns early for as long as the entry exists.
    PropertyRefreshScope(CCriticalSection& lock, std::map<HOBJ, int32_t>& refreshSet, HOBJ hProperty)
        : m_lock(lock), m_refreshSet(refreshSet), m_hProperty(hProperty)
    {
        std::scoped_lock guard(m_lock);
        ++m_refreshSet[hProperty];
    }
    ~PropertyRefreshScope()
    {
        std::scoped_lock guard(m_lock);
        const auto entry = m_refreshSet.find(m_hProperty);
        if (entry != m_refreshSet.end() && --entry->second <= 0)
            m_refreshSet.erase(entry);
    }
    PropertyRefreshScope(const PropertyRefreshScope&) = delete;
    PropertyRefreshScope& operator=(const PropertyRefreshScope&) = delete;

private:
    // The lock and the set are held by reference and used again in the destructor, so both must
    // outlive the scope.
    CCriticalSection& m_lock;
    std::map<HOBJ, int32_t>& m_refreshSet;
    HOBJ m_hProperty;
};

// Returns what CreateElement stored with the node attached. The cast undoes the way through an
// untyped pointer, so the type must match the one stored there. Callers test for null before they
// use the result.
GenApi::IValue* GenICamAdapter::NodeOfComponent(HOBJ hComponent)
{
    return static_cast<GenApi::IValue*>(treecalls::getParam(hComponent, pidSharedUserData).value.ptrRep);
}

// A node has at most one callback, which leads to one component. The check and the entry happen
// under one lock, so two threads cannot both register the same node. The second attempt throws,
// and CreateElement then removes its component.
void GenICamAdapter::RegisterNodeCallback(GenApi::INode* pNode, HOBJ hComponent)
{
    std::scoped_lock lock(m_critSect);
    if (m_nodeCallbacks.count(pNode) != 0)
        throw GenICam::PropertyException("The node " + pNode->GetName() + " already has a registered update callback");
    // With cbPostOutsideLock GenApi calls UpdateProperty after it has released the node map's
    // lock. UpdateProperty can therefore take m_critSect without holding both locks in an order
    // opposite to other threads.
    const GenApi::CallbackHandleType hCallback =
        GenApi::Register(pNode, *this, &GenICamAdapter::UpdateProperty, GenApi::cbPostOutsideLock);
    m_nodeCallbacks[pNode] = NodeCallbackRecord{hCallback, hComponent};
}

void DeregisterNodeCallback(GenICamAdapter& adapter, GenApi::INode* pNode, GenApi::CallbackHandleType& hCallback)
{
    if (pNode == nullptr)
        return;
    // GenApi is called without m_critSect held, so a callback that waits for this lock cannot
    // block the call. The map entry goes afterwards, and only if it still holds this handle, so a
    // newer registration of the same node survives.
    pNode->DeregisterCallback(hCallback);
    {
        std::scoped_lock lock(adapter.m_critSect);
        const auto entry = adapter.m_nodeCallbacks.find(pNode);
        if (entry != adapter.m_nodeCallbacks.end() && entry->second.hCallback == hCallback)
            adapter.m_nodeCallbacks.erase(entry);
    }
    hCallback = 0;
}

// For a handle that the adapter does not keep: m_nodeCallbacks is left as it is. The handle is set
// to 0, so a second call with the same variable returns false without reaching the node.
bool DeregisterNodeCallback(GenApi::INode* pNode, GenApi::CallbackHandleType& hCallback)
{
    if (pNode == nullptr || hCallback == 0)
        return false;
    const bool result = pNode->DeregisterCallback(hCallback);
    hCallback = 0;
    return result;
}

// The parameter records are copied, so the caller's array may go after the call. With a count of
// 0, pParams is not read and may be null. For a command node the hook has to be in place before
// CreateElement runs, which picks it up as the method.
void GenICamAdapter::RegisterFeatureWriteHook(const std::string& featureName, ZvMethodFunction pFunction,
                                              const ParamRecord* pParams, size_t paramCount)
{
    auto pHook = std::make_unique<FeatureWriteHook>();
    pHook->pFunction = pFunction;
    pHook->paramCount = paramCount;
    if (paramCount != 0) {
        pHook->pParams = std::make_unique<ParamRecord[]>(paramCount);
        std::copy(pParams, pParams + paramCount, pHook->pParams.get());
    }
    // The first hook of a name stays.
    m_featureWriteHooks.emplace(featureName, std::move(pHook));
}

// WriteValueToNode calls this after the comparison with the cache and before the node is set, so
// an unchanged value runs no hook. The hook gets only its registered parameters, neither the
// component nor the new value, and its result is dropped, so it cannot stop the write by returning
// an error.
void GenICamAdapter::RunFeatureWriteHook(GenApi::IValue* pValue)
{
    if (pValue == nullptr || m_featureWriteHooks.empty())
        return;
    const auto entry = m_featureWriteHooks.find(pValue->GetNode()->GetName(false));
    if (entry == m_featureWriteHooks.end() || entry->second->pFunction == nullptr)
        return;
    FeatureWriteHook& hook = *entry->second;
    hook.pFunction(INVALID_ID, INVALID_ID, hook.pParams.get(), static_cast<size_t>(hook.paramCount), nullptr, 0);
}

// Carries a node's change towards the tree, but only as a mark: the new value is not read here.
// That keeps the notification short and free of value reads from the device.
void GenICamAdapter::UpdateProperty(GenApi::INode* pNode)
{
    if (pNode == nullptr || m_boPollingDisabled.load())
        return;
    std::string nodeName;
    try {
        if (!GenApi::CValuePtr(pNode).IsValid())
            return;
        HOBJ hComponent = INVALID_ID;
        {
            // The lock covers the lookup only. The handle is copied out and the lock released
            // before the tree is called, since the tree may run handlers that take the same lock.
            std::scoped_lock lock(m_critSect);
            const auto entry = m_nodeCallbacks.find(pNode);
            if (entry == m_nodeCallbacks.end() || m_mutedNodes.count(pNode) != 0)
                return;
            hComponent = entry->second.hComponent;
        }
        nodeName = pNode->GetName();
        if (hComponent == INVALID_ID || !treecalls::hasComponentAt(hComponent)) {
            m_pLogWriter->writeError("%s: Failed to update node %s(Referenced property is invalid).\n",
                                     "UpdateProperty", nodeName.c_str());
            return;
        }
        treecalls::check(hComponent, zvCompSetParam(hComponent, pidInvalidate, nullptr, 0, treecalls::kCallerFlag));
    } catch (const Ezv& error) {
        // A failed mark must not end the node map's notification of the other nodes.
        m_pLogWriter->writeError("%s: Failed to update node %s(%s(%d)).\n", "UpdateProperty", nodeName.c_str(),
                                 error.getErrorString().c_str(), error.getErrorCode());
    } catch (const GenICam::GenericException& exception) {
        LogGenICamException(exception, "UpdateProperty", __LINE__, *m_pLogWriter);
        m_pLogWriter->writeError("%s: Failed to update node %s.\n", "UpdateProperty", nodeName.c_str());
    }
}

int GenICamAdapter::HandlerFailure(const char* pFunction, int line, int32_t lastErrorCode, const std::string& text,
                                   int32_t result)
{
    // The log entry and the last error are written in any case, while the result depends on
    // m_boReturnHandlerErrors. With the setting off the tree sees 0, and the failure shows only in
    // these two places. The stored code and the returned one may differ.
    m_pLogWriter->writeError("%s(%d): %s.\n", pFunction, line, text.c_str());
    kelvaneSetLastError(lastErrorCode, text.c_str());
    return m_boReturnHandlerErrors ? result : 0;
}

// Copies the node's value into the property in the property's own type; a node that cannot be read
// leaves the property as it is. The writes can set off the property's changed callback, so
// OnPropertyRead calls this inside its two scopes. ignoreCache true makes the node read from the
// device.
void GenICamAdapter::UpdateValueFromNode(HOBJ hComponent, GenApi::IValue* pValue, bool ignoreCache)
{
    if (pValue == nullptr)
        return;
    GenApi::INode* pNode = pValue->GetNode();
    if (!isReadableMode(pNode->GetAccessMode()))
        return;
    const auto propertyType = [hComponent] { return treecalls::getParam(hComponent, pidType).value.uintRep; };
    // A 32-bit property gets the nearest value it can hold: 5000000000 is stored as 2147483647
    // instead of losing its upper bits. For a property of any other type nothing is written.
    const auto storeInteger = [&](int64_t value) {
        const uint32_t type = propertyType();
        if (type == ctPropInt64)
            treecalls::writeInt64(hComponent, value);
        else if (type == ctPropInt)
            treecalls::writeInt32(hComponent,
                                  static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                                           std::numeric_limits<int32_t>::max())));
    };
    switch (pNode->GetPrincipalInterfaceType()) {
    case GenApi::intfIInteger:
        storeInteger(GenApi::CIntegerPtr(pNode)->GetValue(false, ignoreCache));
        break;
    case GenApi::intfIBoolean: {
        const bool value = GenApi::CBooleanPtr(pNode)->GetValue(false, ignoreCache);
        const uint32_t type = propertyType();
        if (type == ctPropInt64)
            treecalls::writeInt64(hComponent, value ? 1 : 0);
        else if (type == ctPropInt)
            treecalls::writeInt32(hComponent, value ? 1 : 0);
        break;
    }
    case GenApi::intfIFloat:
        treecalls::writeDouble(hComponent, GenApi::CFloatPtr(pNode)->GetValue(false, ignoreCache));
        break;
    case GenApi::intfIString:
        treecalls::writeString(hComponent, pValue->ToString(false, ignoreCache));
        break;
    case GenApi::intfIRegister: {
        GenApi::CRegisterPtr pRegister(pNode);
        const int64_t length = pRegister->GetLength();
        // The length comes from the description: it is allocated only within the mirrored size.
        if (length <= 0 || length > kMaxMirroredRegisterLengthBytes)
            break;
        std::vector<uint8_t> bytes(static_cast<size_t>(length));
        pRegister->Get(bytes.data(), length, false, ignoreCache);
        adaptervalues::writeBinary(hComponent, bytes);
        break;
    }
    case GenApi::intfIEnumeration:
        storeInteger(GenApi::CEnumerationPtr(pNode)->GetIntValue(false, ignoreCache));
        break;
    default:
        treecalls::writeString(hComponent, pValue->ToString(false, ignoreCache));
        break;
    }
}

// Runs when a property is read and brings it up to date from the node first. If there is no node
// or it cannot be read, the result is 0 and the reader gets the value already stored.
int GenICamAdapter::OnPropertyRead(int hComponentArgument)
{
    const auto hComponent = static_cast<HOBJ>(hComponentArgument);
    GenApi::IValue* pValue = NodeOfComponent(hComponent);
    if (pValue == nullptr || !isReadableMode(pValue->GetNode()->GetAccessMode()))
        return 0;
    // The name is needed for messages only. A failure to get it yields an empty name, so that it
    // does not replace the error being reported.
    const auto propertyName = [hComponent] {
        try {
            return CComponentAccessor(hComponent).getStringParam(pidName);
        } catch (const Ezv&) {
            return std::string();
        }
    };
    try {
        // Both scopes are needed for the writes below: the first makes OnPropertyChanged return
        // early, the second keeps the callback from being sent. They cover the retry as well and
        // end before the outer catch blocks run, so neither mark outlives a failure.
        PropertyRefreshScope refresh(m_critSect, m_refreshSet, hComponent);
        ChangeCallbackSuppressionScope silence(hComponent);
        try {
            UpdateValueFromNode(hComponent, pValue, false);
        } catch (const GenICam::GenericException& exception) {
            m_pLogWriter->writeError("%s: Failed to update property '%s' from cache(Original message: '%s'). Retrying "
                                     "ignoring the cache now!\n",
                                     "OnPropertyRead", propertyName().c_str(), exception.GetDescription());
            // The second attempt passes over the cache, so a bad cached value does not end the
            // read. If it fails too, its exception reaches the outer handlers.
            UpdateValueFromNode(hComponent, pValue, true);
        } catch (const ETLIOError& error) {
            m_pLogWriter->writeError("%s: Failed to update property '%s' from cache(Original message: '%s(%d)').\n",
                                     "OnPropertyRead", propertyName().c_str(), error.getErrorString().c_str(),
                                     error.getErrorCode());
            // An input or output error is passed on without a second attempt, which would go to
            // the same device. This handler has to stand before the one for Ezv, which would
            // otherwise take the error and retry.
            throw;
        } catch (const Ezv& error) {
            m_pLogWriter->writeError("%s: Failed to update property '%s' from cache(Original message: '%s(%d)'). "
                                     "Retrying ignoring the cache now!\n",
                                     "OnPropertyRead", propertyName().c_str(), error.getErrorString().c_str(),
                                     error.getErrorCode());
            UpdateValueFromNode(hComponent, pValue, true);
        }
    } catch (const Ezv& error) {
        const std::string text = zv::sprintf("Failed to update property '%s'(%s(%d))", propertyName().c_str(),
                                             error.getErrorString().c_str(), error.getErrorCode());
        return HandlerFailure("OnPropertyRead", __LINE__, kDmrExecutionFailed, text,
                              GCErrorToDriverErrorCode(error.getErrorCode()));
    } catch (const GenICam::GenericException& exception) {
        return HandlerFailure("OnPropertyRead", __LINE__, kDmrInternalError, FormatGenICamException(exception, ""),
                              kDmrInternalError);
    }
    return 0;
}

// Returns true only if the node was written, which is what OnPropertyChanged counts. The typed
// cases share one order: read the property with its read callback off, compare with the cache,
// mute the node's notification, run the hook, set the node with verification.
bool GenICamAdapter::WriteValueToNode(HOBJ hComponent, GenApi::IValue* pValue)
{
    GenApi::INode* pNode = pValue->GetNode();
    // The cache is asked only where it can hold a value the device has.
    const bool canUseCache = isReadableMode(pNode->GetAccessMode()) && pValue->IsValueCacheValid();
    switch (pNode->GetPrincipalInterfaceType()) {
    case GenApi::intfIInteger: {
        GenApi::CIntegerPtr pInteger(pNode);
        int64_t value = 0;
        {
            // The inner block ends right after the read, so the read callback is back before the
            // node is asked or written.
            ReadCallbackDetachScope detach(hComponent, *m_phOnPropertyReadCallback);
            value = treecalls::readInt64(hComponent);
        }
        // An equal cached value saves the device access, and neither the hook nor the write count
        // is touched. If the cache is not valid or the node is not readable, the value is always
        // written.
        if (canUseCache && pInteger->GetValue(false, false) == value)
            return false;
        // The mute must begin before the hook and SetValue, because the node's notification
        // arrives while they run. Without it the property would be marked outdated by its own
        // write.
        NodeCallbackMuteScope mute(pNode, *this);
        RunFeatureWriteHook(pValue);
        pInteger->SetValue(value, true);
        return true;
    }
    case GenApi::intfIBoolean: {
        GenApi::CBooleanPtr pBoolean(pNode);
        bool value = false;
        {
            ReadCallbackDetachScope detach(hComponent, *m_phOnPropertyReadCallback);
            value = treecalls::readInt32(hComponent) != 0;
        }
        if (canUseCache && pBoolean->GetValue(false, false) == value)
            return false;
        NodeCallbackMuteScope mute(pNode, *this);
        RunFeatureWriteHook(pValue);
        pBoolean->SetValue(value, true);
        return true;
    }
    case GenApi::intfIFloat: {
        GenApi::CFloatPtr pFloat(pNode);
        double value = 0.0;
        {
            ReadCallbackDetachScope detach(hComponent, *m_phOnPropertyReadCallback);
            value = treecalls::readDouble(hComponent);
        }
        if (canUseCache) {
            const double cached = pFloat->GetValue(false, false);
            // With 10.0 in the cache, 10.0005 counts as unchanged and is not sent, while 10.002
            // is. The equality test also catches equal infinities, whose difference is not a
            // number.
            if (cached == value || std::fabs(cached - value) <= kFloatCacheTolerance)
                return false;
        }
        {
            // This block ends the mute before the follow-up starts, so a change to this node made
            // by OnFloatFeatureWritten is reported to UpdateProperty again.
            NodeCallbackMuteScope mute(pNode, *this);
            RunFeatureWriteHook(pValue);
            pFloat->SetValue(value, true);
        }
        try {
            OnFloatFeatureWritten(pNode, value);
        } catch (...) {
            // The node holds the value: the write counts even when its follow-up failed.
            CountPropertyWrite(hComponent);
            // Passing the exception on skips the count in OnPropertyChanged, so the write is
            // counted once and not twice.
            throw;
        }
        return true;
    }
    case GenApi::intfIString: {
        GenApi::CStringPtr pString(pNode);
        std::string text;
        {
            ReadCallbackDetachScope detach(hComponent, *m_phOnPropertyReadCallback);
            text = readPropertyText(hComponent, 0);
        }
        if (canUseCache && std::string(pValue->ToString(false, false)) == text)
            return false;
        NodeCallbackMuteScope mute(pNode, *this);
        RunFeatureWriteHook(pValue);
        pString->SetValue(text, true);
        return true;
    }
    case GenApi::intfIRegister: {
        GenApi::CRegisterPtr pRegister(pNode);
        std::vector<uint8_t> bytes;
        {
            ReadCallbackDetachScope detach(hComponent, *m_phOnPropertyReadCallback);
            bytes = adaptervalues::readBinary(hComponent);
        }
        // Empty data is no request to clear the register: nothing is written or counted.
        if (bytes.empty())
            return false;
        const int64_t length = pRegister->GetLength();
        if (length <= 0)
            return false;
        const size_t count = std::min<uint64_t>(bytes.size(), static_cast<uint64_t>(length));
        // The contents are compared only if the property holds exactly the register's length, and
        // only up to the mirrored size, which bounds the buffer. Any other size goes straight to
        // the write.
        if (canUseCache && length <= kMaxMirroredRegisterLengthBytes && static_cast<uint64_t>(length) == bytes.size()) {
            std::vector<uint8_t> cached(static_cast<size_t>(length));
            pRegister->Get(cached.data(), length, false, false);
            if (std::memcmp(cached.data(), bytes.data(), count) == 0)
                return false;
        }
        // The node takes its whole length: shorter data (a file access chunk) is padded with zero bytes, within the
        // mirrored size.
        if (bytes.size() < static_cast<uint64_t>(length) && length <= kMaxMirroredRegisterLengthBytes)
            bytes.resize(static_cast<size_t>(length), 0);
        NodeCallbackMuteScope mute(pNode, *this);
        RunFeatureWriteHook(pValue);
        // For a register of 8 bytes, 3 bytes of data have grown to 8 and all 8 are written, while
        // of 12 bytes only the first 8 are. A register beyond the mirrored size is not padded and
        // gets just the bytes there are.
        pRegister->Set(bytes.data(), std::min<int64_t>(static_cast<int64_t>(bytes.size()), length), true);
        return true;
    }
    case GenApi::intfIEnumeration: {
        GenApi::CEnumerationPtr pEnum(pNode);
        int64_t value = 0;
        {
            ReadCallbackDetachScope detach(hComponent, *m_phOnPropertyReadCallback);
            value = treecalls::readInt64(hComponent);
        }
        if (canUseCache && pEnum->GetIntValue(false, false) == value)
            return false;
        NodeCallbackMuteScope mute(pNode, *this);
        RunFeatureWriteHook(pValue);
        pEnum->SetIntValue(value, true);
        return true;
    }
    // Interfaces without a case of their own go through text. There is no comparison with the
    // cache here, so each change reaches the node.
    default: {
        m_pLogWriter->writeWarning("%s: Unhandled node(%s) modified.\n", "OnPropertyChanged", pNode->GetName().c_str());
        NodeCallbackMuteScope mute(pNode, *this);
        RunFeatureWriteHook(pValue);
        pValue->FromString(readPropertyValueAsText(hComponent, "", 0), true);
        return true;
    }
    }
}

// Carries a change of the property to the node, the opposite way to UpdateProperty. It does
// nothing while changes are suspended, and the set filled by PropertyRefreshScope breaks the
// circle in which a value read from the node would be written straight back to it.
int GenICamAdapter::OnPropertyChanged(int hComponentArgument)
{
    const auto hComponent = static_cast<HOBJ>(hComponentArgument);
    if (m_propertyChangedSuspendCount.load() != 0)
        return 0;
    {
        // The adapter itself is storing the node's value in the property.
        std::scoped_lock lock(m_critSect);
        if (m_refreshSet.count(hComponent) != 0)
            return 0;
    }
    GenApi::IValue* pValue = NodeOfComponent(hComponent);
    if (pValue == nullptr) {
        m_pLogWriter->writeError("%s: ERROR!!! Invalid property pointer.\n", "OnPropertyChanged");
        kelvaneSetLastError(kDmrInternalError, "Invalid property pointer");
        return m_boReturnHandlerErrors ? kDmrInternalError : 0;
    }
    try {
        // A change to a node that cannot be written is no error: the property keeps it, the node
        // is not touched and the result is 0.
        if (!isWritableMode(pValue->GetNode()->GetAccessMode()))
            return 0;
        if (WriteValueToNode(hComponent, pValue))
            CountPropertyWrite(hComponent);
    } catch (const GenICam::GenericException& exception) {
        return HandlerFailure("OnPropertyChanged", __LINE__, kInvalidPropValue, FormatGenICamException(exception, ""),
                              kInvalidPropValue);
    } catch (const ETransportLayer& error) {
        const int32_t code = GCErrorToDriverErrorCode(error.getErrorCode());
        // A transport error keeps its own meaning: the translated code is both stored and
        // returned, whereas a value refused by GenApi gets the fixed code above.
        return HandlerFailure("OnPropertyChanged", __LINE__, code, error.getErrorString(), code);
    }
    return 0;
}

// Uses the same two scopes as OnPropertyRead, but goes through UpdateComponentFromNode and makes
// one attempt with the cache allowed. It does not test the access mode first.
int GenICamAdapter::OnRefreshComponentCache(int hComponentArgument)
{
    const auto hComponent = static_cast<HOBJ>(hComponentArgument);
    GenApi::IValue* pValue = NodeOfComponent(hComponent);
    if (pValue == nullptr)
        return 0;
    try {
        PropertyRefreshScope refresh(m_critSect, m_refreshSet, hComponent);
        ChangeCallbackSuppressionScope silence(hComponent);
        UpdateComponentFromNode(hComponent, pValue, false);
    } catch (const Ezv& error) {
        std::string name;
        try {
            name = CComponentAccessor(hComponent).getStringParam(pidName);
        } catch (const Ezv&) {
        }
        const std::string text = zv::sprintf("Failed to update property '%s'(%s(%d))", name.c_str(),
                                             error.getErrorString().c_str(), error.getErrorCode());
        return HandlerFailure("OnRefreshComponentCache", __LINE__, kDmrExecutionFailed, text,
                              GCErrorToDriverErrorCode(error.getErrorCode()));
    } catch (const GenICam::GenericException& exception) {
        return HandlerFailure("OnRefreshComponentCache", __LINE__, kDmrInternalError,
                              FormatGenICamException(exception, ""), kDmrInternalError);
    }
    return 0;
}

int GenICamAdapter::ExecuteCommand(int hMethodArgument)
{
    const auto hMethod = static_cast<HOBJ>(hMethodArgument);
    GenApi::IValue* pValue = NodeOfComponent(hMethod);
    // A component without a node gives a null node and thus an invalid command pointer, so the
    // single check below covers that case and a node that is no command.
    GenApi::INode* pNode = pValue != nullptr ? pValue->GetNode() : nullptr;
    GenApi::CCommandPtr pCommand(pNode);
    if (!pCommand.IsValid())
        return commandFailure(*m_pLogWriter, __LINE__, kDmrInternalError, "Invalid command pointer");
    const std::string name = pNode->GetName();
    try {
        if (!GenApi::IsWritable(pCommand->GetAccessMode()))
            return commandFailure(*m_pLogWriter, __LINE__, kDmrExecutionProhibited,
                                  "Failed to execute command '" + name + "'(no write access)");
        const uint32_t interval_ms = m_methodPollingInterval_ms.load();
        const uint32_t retries = m_methodPollingMaxRetryCount.load();
        if (GenApi::IsWritable(pCommand->GetAccessMode())) {
            // Execute only starts the command; whether it has finished is found out by the polling
            // below. With 0 retries that question is not asked, and 0 means started, not finished.
            pCommand->Execute(true);
            // A command that cannot be read back cannot be asked whether it is done.
            if (retries == 0 || !GenApi::IsReadable(pCommand->GetAccessMode()))
                return 0;
            // The first poll is not a retry, so 3 retries ask up to four times. With an interval
            // of 10 ms, and a pause after each unsuccessful poll, a command that stays busy is
            // given up after at least 40 ms.
            for (uint32_t poll = 0; poll <= retries; ++poll) {
                if (pCommand->IsDone(true))
                    return 0;
                if (interval_ms != 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(interval_ms));
            }
        }
    } catch (const Ezv& error) {
        commandFailure(*m_pLogWriter, __LINE__, kDmrExecutionFailed,
                       zv::sprintf("%s(%d)", error.getErrorString().c_str(), error.getErrorCode()));
        // The stored last error is always kDmrExecutionFailed here, while the caller gets the code
        // translated from the actual error.
        return GCErrorToDriverErrorCode(error.getErrorCode());
    } catch (const GenICam::GenericException& exception) {
        return commandFailure(*m_pLogWriter, __LINE__, kDmrInternalError, exception.GetDescription());
    }
    // Reached when the polls are used up. The command is not aborted, so the device may still
    // finish it after this failure was returned.
    return commandFailure(*m_pLogWriter, __LINE__, kDmrExecutionFailed,
                          "Execution of command '" + name + "' failed or took very long");
}

} // namespace zv
