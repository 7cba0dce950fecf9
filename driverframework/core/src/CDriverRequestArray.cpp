// The request array of the driver object: one request list with its head per "RequestCount", and the hidden
// "CurrentRequestLayout".
#include "driverframework/CDriver.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/accessorHelpers.h"
#include "driverframework/propertyTreeCalls.h"

namespace zv {

using namespace treecalls;

namespace {

// Entry of "CurrentRequestLayout" in the driver's "Info" list.
constexpr uint32_t kInfoCurrentRequestLayout = 7;
constexpr const char* kCurrentRequestLayoutDescriptor =
    "This list will be updated whenever a request with an associated image request control object with 'Mode' set to "
    "'ircmUpdateBufferLayout' is send to the driver";

// "UpdateRequestArray<title>" followed by "%p, " for every head.
template <typename Range, typename PointerOf>
std::string dumpLine(const char* pTitle, const Range& heads, PointerOf pointerOf)
{
    std::string line = std::string("UpdateRequestArray") + pTitle;
    for (const auto& head : heads) {
        line += sprintf("%p, ", static_cast<const void*>(pointerOf(head)));
    }
    return line;
}

// Deletes the list of the entry hList when what was to be built on it failed, so that the next run can build it
// again under the same name and index.
template <typename Build> void buildOnList(HOBJ hList, Build build)
{
    try {
        build();
    } catch (...) {
        CComponentAccessor(hList).deleteList();
        throw;
    }
}

} // namespace

void CDriver::UpdateRequestArray()
{
    std::scoped_lock lock(m_driverLock);
    // Requests are derived from the request template; the system settings callback can run before
    // CreateDefRequest filled it.
    if (!hasComponentAt(firstEntryOf(m_hRequestTemplate))) {
        return;
    }
    const HOBJ hRequestCount = entryOf(firstEntryOf(m_hSystem), kSystemRequestCount);
    const size_t wanted = static_cast<size_t>(std::max(readInt32(hRequestCount), 0));
    if (!m_pCurrentRequestLayout) {
        const HOBJ hList = RegisterSubList(CComponentAccessor(m_hInfo), CComponentAccessor(m_hRequestTemplate),
                                           "CurrentRequestLayout", kInfoCurrentRequestLayout);
        buildOnList(hList, [&] {
            setTextParam(hList, pidContentDescriptor, kCurrentRequestLayoutDescriptor);
            std::unique_ptr<CProcHead> pHead = CreateProcHead(hList);
            pHead->SetRequestNr(-1);
            // After the head made its "Image" list, so that nothing below stays visible.
            setFlag(hList, cfInvisible, true);
            ForEachComponent(firstEntryOf(hList), [](HOBJ hObj) { setFlag(hObj, cfInvisible, true); });
            m_pCurrentRequestLayout = std::move(pHead);
        });
    }

    const size_t count = m_requests.size();
    if (count < wanted) {
        while (m_requests.size() < wanted) {
            const HOBJ hList = RegisterSubList(CComponentAccessor(m_hRequests), CComponentAccessor(m_hRequestTemplate),
                                               sprintf("Entry %zu", m_requests.size()), kFirstFreeIndex);
            buildOnList(hList, [&] {
                std::unique_ptr<CProcHead> pHead = CreateProcHead(hList);
                m_requests.reserve(m_requests.size() + 1);
                m_freeRequests.push_back(pHead.get());
                m_requests.push_back(std::move(pHead));
            });
        }
        ApplyRequestCount(static_cast<uint32_t>(m_requests.size()));
        return;
    }
    if (count == wanted) {
        return;
    }
    if (m_freeRequests.size() != count) {
        writeInt32(hRequestCount, static_cast<int32_t>(count));
        m_pLogWriter->writeError("%s: Request count cannot be reduced as %d requests are currently in use.\n",
                                 "UpdateRequestArray", static_cast<int>(count - m_freeRequests.size()));
        return;
    }
    while (m_requests.size() > wanted) {
        CProcHead* const pLast = m_requests.back().get();
        const auto found = std::find(m_freeRequests.begin(), m_freeRequests.end(), pLast);
        if (found == m_freeRequests.end()) {
            // The same head would be missing again: stop and keep what is left.
            m_pLogWriter->writeError("%s: A ProcHead that is deletable MUST be in the list of free ProcHeads!\n",
                                     "UpdateRequestArray");
            const std::string heads =
                dumpLine(": ProcHead dump: ", m_requests, [](const auto& pHead) { return pHead.get(); });
            const std::string freeHeads =
                dumpLine(": FREE ProcHead dump: ", m_freeRequests, [](CProcHead* pHead) { return pHead; });
            m_pLogWriter->writeError("%s\n", heads.c_str());
            m_pLogWriter->writeError("%s\n", freeHeads.c_str());
            break;
        }
        // The list first: when its deletion throws, the request stays whole.
        CComponentAccessor(pLast->GetRequestList()).deleteList();
        m_freeRequests.erase(found);
        m_requests.pop_back();
    }
    ApplyRequestCount(static_cast<uint32_t>(m_requests.size()));
}

CProcHead* CDriver::GetCurrentRequestLayout()
{
    std::scoped_lock lock(m_driverLock);
    return m_pCurrentRequestLayout.get();
}

} // namespace zv
