/*
 * Calls EventGetDataInfo with a handle, command, input and output size chosen by fuzz bytes and
 * checks the returned code and size. Each input is run inside a scope that holds the library lock,
 * marks the library as ready and registers one event, so one handle choice refers to a live
 * object. The scope undoes this at the end, so inputs don't affect each other through that state.
 */
#include "eventDataInfoFuzzEntry.h"

#include "fakeDeviceEvent.h"
#include "praxen/eventHandles.h"
#include "praxen/gentlFrame.h"

#include "gentlcommon/GenTL.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace zv {

namespace {

constexpr size_t kLargestEventQueryInputBytes = 4096;
constexpr size_t kEventQueryHeaderBytes = 3;
constexpr uint8_t kEventQueryNoOutput = 0x80;

// The library initialised with its transport layer open and a registered remote-device event for one call; the
// previous state comes back afterwards.
class CEventQueryScope
{
public:
    CEventQueryScope() : m_lock(producerLibrary().globalLock)
    {
        // The old flags are saved before they are overwritten, under the lock taken in the
        // initialiser list.
        ProducerLibraryState& library = producerLibrary();
        m_wasInitialised = library.initialised;
        m_wasOpen = library.transportLayerOpen;
        library.initialised = true;
        library.transportLayerOpen = true;
        m_event.RegisterEvent();
        m_hRemoteEvent = MakeEventHandle(kRemoteDeviceEventHandleBase, RegisterRemoteDeviceEventSlot(&m_event));
    }

    ~CEventQueryScope()
    {
        // The slot refers to m_event, so it is released before that member is destroyed. The lock
        // is the first member and goes last, after the flags are restored.
        ReleaseRemoteDeviceEventSlot(&m_event);
        ProducerLibraryState& library = producerLibrary();
        library.initialised = m_wasInitialised;
        library.transportLayerOpen = m_wasOpen;
    }

    CEventQueryScope(const CEventQueryScope&) = delete;
    CEventQueryScope& operator=(const CEventQueryScope&) = delete;

    EVENT_HANDLE remoteEvent() const { return m_hRemoteEvent; }

private:
    std::scoped_lock<CCriticalSection> m_lock;
    bool m_wasInitialised = false;
    bool m_wasOpen = false;
    test::FakeDeviceEvent m_event;
    EVENT_HANDLE m_hRemoteEvent = nullptr;
};

bool isExpectedCode(GC_ERROR code)
{
    return code == GC_ERR_SUCCESS || code == GC_ERR_INVALID_PARAMETER || code == GC_ERR_INVALID_HANDLE ||
           code == GC_ERR_BUFFER_TOO_SMALL || code == GC_ERR_NOT_AVAILABLE;
}

} // namespace

bool checkEventDataInfoInput(const uint8_t* pData, size_t size)
{
    size = std::min(size, kLargestEventQueryInputBytes);
    if (size < kEventQueryHeaderBytes)
        return true;
    const CEventQueryScope scope;
    EVENT_HANDLE hEvent = nullptr;
    switch (pData[0] % 4) {
    case 0:
        hEvent = MakeEventHandle(0x10000, 0);
        break;
    case 1:
        hEvent = MakeEventHandle(kNewBufferEventHandleBase, 0);
        break;
    case 2:
        hEvent = scope.remoteEvent();
        break;
    default:
        // Reached for first bytes such as 3, 7 and 11; 7 gives the base 0x70000.
        hEvent = MakeEventHandle(static_cast<uint32_t>(pData[0]) << 16, 0);
        break;
    }
    // The signed cast gives negative commands too: 0xFF becomes -1.
    const auto command = static_cast<EVENT_DATA_INFO_CMD>(static_cast<int8_t>(pData[1]));
    // The low seven bits give an output size of 0 to 127, and the top bit asks for a null output.
    const size_t outputBytes = pData[2] & ~kEventQueryNoOutput;
    const size_t inputBytes = size - kEventQueryHeaderBytes;
    // Exactly sized, so that a read beyond either end is caught.
    const auto pInput = std::make_unique<uint8_t[]>(std::max<size_t>(inputBytes, 1));
    std::copy(pData + kEventQueryHeaderBytes, pData + size, pInput.get());
    std::vector<uint8_t> output(outputBytes);
    void* pOutput = (pData[2] & kEventQueryNoOutput) != 0 ? nullptr : output.data();
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    constexpr size_t kUntouched = 0xFFFFFFFF;
    // Depends on the pointer and not on the flag, because an empty vector may also give a null
    // pointer.
    size_t outSize = pOutput == nullptr ? kUntouched : outputBytes;
    const GC_ERROR code = EventGetDataInfo(hEvent, pInput.get(), inputBytes, command, &type, pOutput, &outSize);
    if (!isExpectedCode(code))
        return false;
    // Reads each output byte once after the call; the sum has no effect on the verdict.
    uint8_t sum = 0;
    for (uint8_t byte : output)
        sum = static_cast<uint8_t>(sum + byte);
    (void)sum;
    // A successful call without an output pointer must have replaced the marker with a size.
    return code != GC_ERR_SUCCESS || outSize != kUntouched;
}

} // namespace zv
