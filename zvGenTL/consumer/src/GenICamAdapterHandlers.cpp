/*
 * Keeps GenApi nodes and their property tree components in step. Node changes arrive in
 * UpdateProperty, which invalidates the component; a later read fetches the value through
 * OnPropertyRead, and a write to the property goes to the node through OnPropertyChanged. Two
 * tables guarded by m_critSect, m_suppressedComponents and m_suppressedNodes, stop one direction
 * from triggering the other. Commands take a separate path: ExecuteCommand runs the node and polls
 * for its completion.
 */
#include "gentlconsumer/GenICamAdapter.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/propertyTreeValues.h"
#include "base/textHelpers.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/propertyTreeCalls.h"
#include "genICamAdapterValues.h"
#include "gentlconsumer/GenTLProducerAdapter.h"
#include "gentlconsumer/genICamExceptionLog.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace zv {

namespace {

// Takes an entry into a suppression table for its scope.
template <typename TKey, typename TTable> class CSuppressionScope
{
public:
    // Inserts nothing itself: the caller has to put the key into the table before it creates the
    // scope, and the destructor takes it out again on return or exception.
    CSuppressionScope(CCriticalSection& lock, TTable& table, const TKey& key) : m_lock(lock), m_table(table), m_key(key)
    {
    }
    ~CSuppressionScope()
    {
        // The table is shared between threads, so the erase needs the same lock as the insert. A
        // key that was never inserted is no problem, as erase then does nothing.
        std::scoped_lock guard(m_lock);
        m_table.erase(m_key);
    }
    CSuppressionScope(const CSuppressionScope&) = delete;
    CSuppressionScope& operator=(const CSuppressionScope&) = delete;

private:
    CCriticalSection& m_lock;
    TTable& m_table;
    // A copy, so the erase does not depend on the lifetime of the caller's key.
    TKey m_key;
};

// Logs a failure of the command method, stores it as the tree's last error and returns code.
int commandFailure(const ILogMsgWriter& logWriter, int line, int32_t code, const std::string& text)
{
    // The line passed in is that of the failing check in ExecuteCommand, which tells the several
    // failure exits apart in the log.
    logWriter.writeError("%s(%d): %s.\n", "ExecuteCommand", line, text.c_str());
    kelvaneSetLastError(code, text.c_str());
    return code;
}

} // namespace

GenApi::IValue* GenICamAdapter::NodeOfComponent(HOBJ hComponent)
{
    // The cast checks nothing at run time: whoever fills pidSharedUserData must store an IValue
    // pointer there, not a pointer to another interface of the node. Null means that no node
    // belongs to the component, and the handlers test for it.
    return static_cast<GenApi::IValue*>(treecalls::getParam(hComponent, pidSharedUserData).value.ptrRep);
}

void GenICamAdapter::RegisterNodeCallback(GenApi::INode* pNode, HOBJ hComponent)
{
    std::scoped_lock lock(m_critSect);
    // One node has one callback and one component. A second registration would overwrite the
    // record and lose the handle needed to deregister the first.
    if (m_nodeCallbacks.count(pNode) != 0)
        throw GenICam::PropertyException("The node " + pNode->GetName() + " already has a registered update callback");
    // With cbPostOutsideLock, GenApi calls UpdateProperty after it has released the node map's
    // lock, so the handler can take m_critSect and call into the property tree without holding
    // that lock.
    const GenApi::CallbackHandleType hCallback =
        GenApi::Register(pNode, *this, &GenICamAdapter::UpdateProperty, GenApi::cbPostOutsideLock);
    m_nodeCallbacks[pNode] = NodeCallbackRecord{hCallback, hComponent};
}

void DeregisterNodeCallback(GenICamAdapter& adapter, GenApi::INode* pNode, GenApi::CallbackHandleType& hCallback)
{
    if (pNode == nullptr)
        return;
    // Deregistering comes before the record is erased and without m_critSect, which UpdateProperty
    // takes as well.
    pNode->DeregisterCallback(hCallback);
    {
        std::scoped_lock lock(adapter.m_critSect);
        const auto entry = adapter.m_nodeCallbacks.find(pNode);
        // The handle is compared too, so that a record made by a newer registration of the same
        // node survives the removal of an old handle.
        if (entry != adapter.m_nodeCallbacks.end() && entry->second.hCallback == hCallback)
            adapter.m_nodeCallbacks.erase(entry);
    }
    // Clears the caller's variable through the reference. With a null node the early return leaves
    // it as it was.
    hCallback = 0;
}

void GenICamAdapter::UpdateProperty(GenApi::INode* pNode)
{
    if (pNode == nullptr || m_boPollingDisabled.load())
        return;
    // Declared outside the try block so that the handler can name the node. It is still empty if
    // the failure came before GetName.
    std::string nodeName;
    try {
        if (!GenApi::CValuePtr(pNode).IsValid())
            return;
        HOBJ hComponent = INVALID_ID;
        {
            std::scoped_lock lock(m_critSect);
            const auto entry = m_nodeCallbacks.find(pNode);
            // A node in m_suppressedNodes is being written by OnPropertyChanged at this moment.
            // Its property already holds the new value, so the change notice caused by that write
            // is dropped.
            if (entry == m_nodeCallbacks.end() || m_suppressedNodes.count(pNode) != 0)
                return;
            // The handle is copied out so that the lock is free again before the tree is called.
            hComponent = entry->second.hComponent;
        }
        nodeName = pNode->GetName();
        if (!treecalls::hasComponentAt(hComponent)) {
            m_pLogWriter->writeError("%s: Failed to update node %s(Referenced property is invalid).\n",
                                     "UpdateProperty", nodeName.c_str());
            return;
        }
        // Just marks the property as outdated; no value is read from the node here.
        treecalls::check(hComponent, zvCompSetParam(hComponent, pidInvalidate, nullptr, 0, treecalls::kCallerFlag));
    } catch (const Ezv& error) {
        m_pLogWriter->writeError("%s: Failed to update property (%s(%d)).\n", "UpdateProperty",
                                 error.getErrorString().c_str(), error.getErrorCode());
    } catch (const GenICam::GenericException& exception) {
        LogGenICamException(exception, "UpdateProperty", __LINE__, *m_pLogWriter);
        m_pLogWriter->writeError("%s: Failed to update node %s.\n", "UpdateProperty", nodeName.c_str());
    }
}

int GenICamAdapter::OnPropertyRead(int hComponentArgument)
{
    const auto hComponent = static_cast<HOBJ>(hComponentArgument);
    GenApi::IValue* pValue = NodeOfComponent(hComponent);
    // An unreadable node is no error: the property keeps the value it has, and the read goes on.
    if (pValue == nullptr || !GenApi::IsReadable(pValue->GetAccessMode()))
        return 0;
    {
        // Already there: the property side is reading the value it stores itself.
        std::scoped_lock lock(m_critSect);
        if (!m_suppressedComponents.insert(hComponent).second)
            return 0;
    }
    CSuppressionScope<HOBJ, std::set<HOBJ>> suppression(m_critSect, m_suppressedComponents, hComponent);
    try {
        StoreNodeValue(hComponent, pValue);
    } catch (const GenICam::GenericException& exception) {
        LogGenICamException(exception, "OnPropertyRead", __LINE__, *m_pLogWriter);
        // Without m_boReturnHandlerErrors the failure ends in the log and the reader gets the
        // value stored earlier.
        if (m_boReturnHandlerErrors)
            throw EInternalError(exception.GetDescription());
    }
    return 0;
}

void GenICamAdapter::StoreNodeValue(HOBJ hComponent, GenApi::IValue* pValue)
{
    GenApi::INode* pNode = pValue->GetNode();
    // The same switch serves both attempts below; ignoreCache selects between GenApi's cached
    // value and a fresh read from the device.
    const auto store = [&](bool ignoreCache) {
        switch (pNode->GetPrincipalInterfaceType()) {
        case GenApi::intfIInteger:
            treecalls::writeInt64(hComponent, GenApi::CIntegerPtr(pNode)->GetValue(false, ignoreCache));
            break;
        case GenApi::intfIFloat:
            treecalls::writeDouble(hComponent, GenApi::CFloatPtr(pNode)->GetValue(false, ignoreCache));
            break;
        case GenApi::intfIBoolean:
            treecalls::writeInt32(hComponent, GenApi::CBooleanPtr(pNode)->GetValue(false, ignoreCache) ? 1 : 0);
            break;
        case GenApi::intfIEnumeration:
            treecalls::writeInt64(hComponent, GenApi::CEnumerationPtr(pNode)->GetIntValue(false, ignoreCache));
            break;
        case GenApi::intfIString:
            treecalls::writeString(hComponent, pValue->ToString(false, ignoreCache));
            break;
        case GenApi::intfIRegister: {
            GenApi::CRegisterPtr pRegister(pNode);
            const int64_t length = pRegister->GetLength();
            // A register that is empty or longer than kMaxMirroredRegisterLengthBytes is not
            // mirrored, which bounds the buffer and the transfer. The property then keeps its
            // content.
            if (length <= 0 || length > kMaxMirroredRegisterLengthBytes)
                break;
            std::vector<uint8_t> bytes(static_cast<size_t>(length));
            pRegister->Get(bytes.data(), length, false, ignoreCache);
            adaptervalues::writeBinary(hComponent, bytes);
            break;
        }
        default:
            break;
        }
    };
    try {
        store(false);
    } catch (const GenICam::GenericException&) {
        // A failed first read is repeated past the cache. If this one throws too, the exception
        // goes to the caller.
        store(true);
    }
}

void GenICamAdapter::WriteValueToNode(HOBJ hComponent, GenApi::IValue* pValue)
{
    GenApi::INode* pNode = pValue->GetNode();
    switch (pNode->GetPrincipalInterfaceType()) {
    case GenApi::intfIInteger:
        GenApi::CIntegerPtr(pNode)->SetValue(treecalls::readInt64(hComponent));
        break;
    case GenApi::intfIFloat: {
        const double value = treecalls::readDouble(hComponent);
        GenApi::CFloatPtr(pNode)->SetValue(value);
        // Reached only if SetValue did not throw, so a value the node refused is never reported as
        // written.
        OnFloatFeatureWritten(pNode, value);
        break;
    }
    case GenApi::intfIBoolean:
        GenApi::CBooleanPtr(pNode)->SetValue(treecalls::readInt32(hComponent) != 0);
        break;
    case GenApi::intfIEnumeration:
        GenApi::CEnumerationPtr(pNode)->SetIntValue(treecalls::readInt64(hComponent));
        break;
    case GenApi::intfIString:
        GenApi::CStringPtr(pNode)->SetValue(readPropertyText(hComponent, 0));
        break;
    case GenApi::intfIRegister: {
        const std::vector<uint8_t> bytes = adaptervalues::readBinary(hComponent);
        // The length of the stored data decides how many bytes go to the register; nothing is
        // padded or cut here.
        GenApi::CRegisterPtr(pNode)->Set(bytes.data(), static_cast<int64_t>(bytes.size()));
        break;
    }
    default:
        m_pLogWriter->writeError("%s: Unhandled node(%s) modified.\n", "OnPropertyChanged", pNode->GetName().c_str());
        // Returns before the write is counted, since nothing reached the node.
        return;
    }
    IncrementFeatureWriteCount(hComponent);
}

int GenICamAdapter::OnPropertyChanged(int hComponentArgument)
{
    const auto hComponent = static_cast<HOBJ>(hComponentArgument);
    // While the count is not zero, property changes stay in the tree and are not passed to the
    // node.
    if (m_propertyChangedSuspendCount.load() != 0)
        return 0;
    {
        // While the value is read back for the node, the read callback must not replace it by the node's old one.
        std::scoped_lock lock(m_critSect);
        if (!m_suppressedComponents.insert(hComponent).second)
            return 0;
    }
    CSuppressionScope<HOBJ, std::set<HOBJ>> componentSuppression(m_critSect, m_suppressedComponents, hComponent);
    try {
        GenApi::IValue* pValue = NodeOfComponent(hComponent);
        if (pValue == nullptr) {
            m_pLogWriter->writeError("%s: ERROR!!! Invalid property pointer.\n", "OnPropertyChanged");
            return m_boReturnHandlerErrors ? kDmrInternalError : 0;
        }
        GenApi::INode* pNode = pValue->GetNode();
        {
            std::scoped_lock lock(m_critSect);
            const auto entry = m_nodeCallbacks.find(pNode);
            // Only a node with a registered callback can call UpdateProperty, so the others need
            // no entry.
            if (entry != m_nodeCallbacks.end())
                m_suppressedNodes[pNode] = entry->second;
        }
        CSuppressionScope<GenApi::INode*, std::map<GenApi::INode*, NodeCallbackRecord>> suppression(
            m_critSect, m_suppressedNodes, pNode);
        // Both suppressions are in force here: the component's against the read callback, the
        // node's against UpdateProperty. They end in reverse order, the node's on leaving the try
        // block, before a catch handler runs, and the component's on leaving the method.
        WriteValueToNode(hComponent, pValue);
    } catch (const Ezv& error) {
        if (m_boReturnHandlerErrors)
            throw;
        m_pLogWriter->writeError("%s: %s(%d).\n", "OnPropertyChanged", error.getErrorString().c_str(),
                                 error.getErrorCode());
    } catch (const GenICam::GenericException& exception) {
        LogGenICamException(exception, "OnPropertyChanged", __LINE__, *m_pLogWriter);
        if (m_boReturnHandlerErrors)
            throw EInternalError(exception.GetDescription());
    }
    return 0;
}

int GenICamAdapter::OnRefreshComponentCache(int hComponentArgument)
{
    const auto hComponent = static_cast<HOBJ>(hComponentArgument);
    GenApi::IValue* pValue = NodeOfComponent(hComponent);
    if (pValue == nullptr)
        return 0;
    {
        // A value written after a dictionary rebuild must not travel back to the node.
        std::scoped_lock lock(m_critSect);
        // A component already in the table is being read, written or refreshed, and that outer
        // operation takes care of the value.
        if (!m_suppressedComponents.insert(hComponent).second)
            return 0;
    }
    CSuppressionScope<HOBJ, std::set<HOBJ>> suppression(m_critSect, m_suppressedComponents, hComponent);
    try {
        UpdateComponentFromNode(hComponent, pValue, false);
    } catch (const GenICam::GenericException& exception) {
        LogGenICamException(exception, "OnRefreshComponentCache", __LINE__, *m_pLogWriter);
        if (m_boReturnHandlerErrors)
            throw EInternalError(exception.GetDescription());
    }
    return 0;
}

int GenICamAdapter::ExecuteCommand(int hMethodArgument)
{
    const auto hMethod = static_cast<HOBJ>(hMethodArgument);
    GenApi::IValue* pValue = NodeOfComponent(hMethod);
    GenApi::INode* pNode = pValue != nullptr ? pValue->GetNode() : nullptr;
    GenApi::CCommandPtr pCommand(pNode);
    // Covers a component without a node as well as a node that is not a command, since the smart
    // pointer is invalid in both cases.
    if (!pCommand.IsValid())
        return commandFailure(*m_pLogWriter, __LINE__, kDmrInternalError, "Invalid command pointer");
    const std::string name = pNode->GetName();
    try {
        if (!GenApi::IsWritable(pCommand->GetAccessMode()))
            return commandFailure(*m_pLogWriter, __LINE__, kDmrExecutionProhibited,
                                  "Failed to execute command '" + name + "'(no write access)");
        const uint32_t interval_ms = m_methodPollingInterval_ms.load();
        const uint32_t retries = m_methodPollingMaxRetryCount.load();
        // If write access has gone since the check above, nothing is executed and control falls
        // through to the final failure.
        if (GenApi::IsWritable(pCommand->GetAccessMode())) {
            pCommand->Execute(true);
            // A command that cannot be read back cannot be asked whether it is done.
            if (retries == 0 || !GenApi::IsReadable(pCommand->GetAccessMode()))
                return 0;
            // The loop polls once more than the retry count and sleeps after each unfinished poll.
            // With 3 retries and an interval of 10 ms there are up to four polls, and the failure
            // below comes after about 40 ms plus the time of the reads.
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
        // The caller gets the code translated from the error, while the tree's last error was
        // stored as kDmrExecutionFailed.
        return GCErrorToDriverErrorCode(error.getErrorCode());
    } catch (const GenICam::GenericException& exception) {
        return commandFailure(*m_pLogWriter, __LINE__, kDmrInternalError, exception.GetDescription());
    }
    return commandFailure(*m_pLogWriter, __LINE__, kDmrExecutionFailed,
                          "Execution of command '" + name + "' failed or took very long");
}

} // namespace zv
