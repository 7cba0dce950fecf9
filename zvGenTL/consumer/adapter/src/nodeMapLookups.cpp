// Node-map look-ups with fallbacks, feature-list filters and safe limit readers.
#include "gentlconsumer/nodeMapLookups.h"

#include "base/Exceptions.h"

#include <chrono>
#include <functional>
#include <limits>
#include <thread>

namespace zv {

// Null counts as not writable, so callers can pass the result of a failed look-up straight in. The
// access mode is asked for at each call, and an exception from it reaches the caller.
bool IsNodeWritable(GenApi::IBase* pNode)
{
    return pNode != nullptr && GenApi::IsWritable(pNode->GetAccessMode());
}

bool IsNodeReadable(GenApi::IBase* pNode)
{
    return pNode != nullptr && GenApi::IsReadable(pNode->GetAccessMode());
}


namespace {

// Serves the GenApi smart pointers, which are also invalid when the node exists but has another
// interface type. The validity test must come first, since an empty pointer cannot be asked for
// its access mode.
template <class TPointer> bool isReadablePointer(const TPointer& pNode)
{
    return pNode.IsValid() && GenApi::IsReadable(pNode->GetAccessMode());
}

} // namespace

GenApi::INode* GetImplementedNode(const GenApi::CNodeMapRef& nodeMap, const std::string& name)
{
    GenApi::INode* pNode = nodeMap._GetNode(name);
    // A node that is in the description but not implemented is treated like a missing one. That
    // lets the fallback look-ups below move on to the next name.
    return pNode != nullptr && GenApi::IsImplemented(pNode->GetAccessMode()) ? pNode : nullptr;
}

GenApi::INode* GetFirstImplementedNode(const GenApi::CNodeMapRef& nodeMap, const std::string& name,
                                       const std::vector<std::string>& alternatives)
{
    // The alternatives are tried in their given order after the main name, so the first
    // implemented one wins and the caller's order is the priority.
    if (GenApi::INode* pNode = GetImplementedNode(nodeMap, name))
        return pNode;
    for (const std::string& alternative : alternatives)
        if (GenApi::INode* pNode = GetImplementedNode(nodeMap, alternative))
            return pNode;
    return nullptr;
}

GenApi::INode* GetNodeWithFallback(const GenApi::CNodeMapRef& nodeMap, const std::string& name,
                                   const std::string& alternative)
{
    if (GenApi::INode* pNode = GetImplementedNode(nodeMap, name))
        return pNode;
    // With no alternative given, the second try is the name with "Abs" added: "ExposureTime" falls
    // back to "ExposureTimeAbs". A given alternative replaces that name, and the "Abs" form is
    // then not tried.
    return GetImplementedNode(nodeMap, alternative.empty() ? name + "Abs" : alternative);
}

GenApi::IEnumEntry* GetWritableEnumEntryByName(const GenApi::CEnumerationPtr& pEnum, const std::string& name,
                                               const std::string& fallback)
{
    // The explicit vector selects the overload below; passing the plain string on would call this
    // overload again.
    return GetWritableEnumEntryByName(pEnum, name, std::vector<std::string>{fallback});
}

GenApi::IEnumEntry* GetWritableEnumEntryByName(const GenApi::CEnumerationPtr& pEnum, const std::string& name,
                                               const std::vector<std::string>& fallbacks)
{
    // Writability is asked of the enumeration as a whole. The entries are then found by name
    // alone, the wanted name before the fallbacks.
    if (!pEnum.IsValid() || !GenApi::IsWritable(pEnum->GetAccessMode()))
        return nullptr;
    if (GenApi::IEnumEntry* pEntry = pEnum->GetEntryByName(name))
        return pEntry;
    for (const std::string& fallback : fallbacks)
        if (GenApi::IEnumEntry* pEntry = pEnum->GetEntryByName(fallback))
            return pEntry;
    return nullptr;
}

// Keeps the features whose access mode differs from accessMode, so passing NI removes those that
// are not implemented. Returns the number kept.
size_t FilterFeaturesByAccessMode(const GenApi::FeatureList_t& in, GenApi::FeatureList_t& out,
                                  GenApi::EAccessMode accessMode)
{
    // The result is emptied before the input is read, so in and out must be different lists.
    out.clear();
    for (GenApi::IValue* pFeature : in) {
        // The try block sits inside the loop: a feature whose access mode cannot be read is left
        // out, and the remaining ones are still examined.
        try {
            if (pFeature == nullptr)
                continue;
            GenApi::INode* pNode = pFeature->GetNode();
            if (pNode != nullptr && pNode->GetAccessMode() != accessMode)
                out.push_back(pFeature);
        } catch (const Ezv&) {
        } catch (const GenICam::GenericException&) {
        }
    }
    return out.size();
}

// The names are the ones to drop: with "Width" in the set, Width is left out and the others keep
// their order. Here too, in and out must not be the same list.
size_t FilterFeaturesByName(const GenApi::FeatureList_t& in, GenApi::FeatureList_t& out,
                            const std::set<std::string>& names)
{
    out.clear();
    for (GenApi::IValue* pFeature : in)
        if (pFeature != nullptr && names.count(pFeature->GetNode()->GetName()) == 0)
            out.push_back(pFeature);
    return out.size();
}

size_t FilterUnselectedFeatures(const GenApi::FeatureList_t& in, GenApi::FeatureList_t& out)
{
    out.clear();
    for (GenApi::IValue* pFeature : in) {
        if (pFeature == nullptr)
            continue;
        GenApi::CSelectorPtr pSelector(pFeature->GetNode());
        if (!pSelector.IsValid())
            continue;
        GenApi::FeatureList_t selecting;
        pSelector->GetSelectingFeatures(selecting);
        // An empty list of selecting features means that no selector governs this feature, so it
        // is kept. A selector that is not itself selected passes as well.
        if (selecting.empty())
            out.push_back(pFeature);
    }
    return out.size();
}

// The result is at least 1, so callers can divide by it or step with it. A null or unreadable
// node, an exception and an increment of 0 or less all give 1.
int64_t GetIntIncOrDefault(GenApi::IInteger* pInteger)
{
    try {
        if (pInteger == nullptr || !GenApi::IsReadable(pInteger->GetAccessMode()))
            return 1;
        const int64_t increment = pInteger->GetInc();
        return increment < 1 ? 1 : increment;
    } catch (const GenICam::GenericException&) {
        return 1;
    }
}

// Without a readable limit the result is the lowest int64_t, which restricts nothing. Callers
// cannot tell this from a node that reports that same value.
int64_t GetIntegerNodeMin(GenApi::IInteger* pInteger)
{
    try {
        if (pInteger != nullptr && GenApi::IsReadable(pInteger->GetAccessMode()))
            return pInteger->GetMin();
    } catch (const GenICam::GenericException&) {
    }
    return std::numeric_limits<int64_t>::min();
}

int64_t GetIntegerNodeMax(GenApi::IInteger* pInteger)
{
    try {
        if (pInteger != nullptr && GenApi::IsReadable(pInteger->GetAccessMode()))
            return pInteger->GetMax();
    } catch (const GenICam::GenericException&) {
    }
    return std::numeric_limits<int64_t>::max();
}

double GetFloatMinOrDefault(const GenApi::CFloatPtr& pFloat)
{
    try {
        if (isReadablePointer(pFloat))
            return pFloat->GetMin();
    } catch (const GenICam::GenericException&) {
    }
    // For double, min() would be the smallest positive normal number; lowest() is the most
    // negative finite one and so leaves the range open.
    return std::numeric_limits<double>::lowest();
}

double GetFloatNodeMax(const GenApi::CFloatPtr& pFloat)
{
    try {
        if (isReadablePointer(pFloat))
            return pFloat->GetMax();
    } catch (const GenICam::GenericException&) {
    }
    return std::numeric_limits<double>::max();
}

// Runs the command and polls until it reports completion. False means that it could not be started
// or that the polls ran out. Exceptions from the node are passed on, and the sleep function is a
// parameter, so waiting can be replaced.
bool ExecuteCommandAndWait(GenApi::ICommand* pCommand, uint32_t retries, uint32_t interval_ms,
                           const std::function<void(uint32_t)>& sleep)
{
    if (pCommand == nullptr || !GenApi::IsWritable(pCommand->GetAccessMode()))
        return false;
    pCommand->Execute(true);
    // Without retries, or when the command's state cannot be read, there is nothing to poll; true
    // then means executed, not finished.
    if (retries == 0 || !GenApi::IsReadable(pCommand->GetAccessMode()))
        return true;
    // The first poll is not a retry: retries = 3 allows four IsDone calls, with a sleep after each
    // unfinished one, the last included. The 64-bit counter lets the loop end even when retries is
    // the largest uint32_t, which a 32-bit counter could never exceed.
    for (uint64_t poll = 0; poll <= retries; ++poll) {
        if (pCommand->IsDone(true))
            return true;
        sleep(interval_ms);
    }
    return false;
}

bool ExecuteCommandAndWait(GenApi::ICommand* pCommand, uint32_t retries, uint32_t sleep_ms)
{
    return ExecuteCommandAndWait(pCommand, retries, sleep_ms, [](uint32_t interval_ms) {
        // An interval of 0 polls back to back without giving up the thread.
        if (interval_ms != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(interval_ms));
    });
}

bool IsFloatReadable(const GenApi::CFloatPtr& pFloat)
{
    return isReadablePointer(pFloat);
}

bool IsIntegerReadable(const GenApi::CIntegerPtr& pInteger)
{
    return isReadablePointer(pInteger);
}

bool IsBooleanReadable(const GenApi::CBooleanPtr& pBoolean)
{
    return isReadablePointer(pBoolean);
}

bool IsEnumerationReadable(const GenApi::CEnumerationPtr& pEnum)
{
    return isReadablePointer(pEnum);
}

bool IsRegisterReadable(const GenApi::CRegisterPtr& pRegister)
{
    return isReadablePointer(pRegister);
}

} // namespace zv
