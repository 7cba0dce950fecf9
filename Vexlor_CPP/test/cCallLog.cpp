/*
 * Logs the calls the test program makes to a chosen set of OBJ_ and DMR_ functions and still
 * passes each one on to the library. Constructing a CCallRecording empties the log and switches
 * logging on, and destroying it switches logging off. Each wrapper records its arguments first,
 * then forwards them unchanged and returns the library's result. The log and its switch are shared
 * by the whole process, so a second recording started while another is alive clears the entries of
 * the first, and whichever ends first stops both.
 */
#include "cCallLog.h"

#include "quandor/quandor.h"

#include <atomic>
#include <mutex>

namespace vexlortest {
namespace {

// Atomic because it is read without holding s_callsMutex.
std::atomic<bool> s_isRecording{false};
// Guards s_calls.
std::mutex s_callsMutex;
// Entries stand in the order in which their threads took the lock.
std::vector<CCall> s_calls;

// What value holds depends on the wrapper: a handle, a size, an index, packed flags or 0. A null
// text is stored as "<null>", which is also what functions without a text argument show.
void record(const char* pFunction, int32_t handle, const char* pText, int64_t value, double real = 0.0)
{
    // Tested before locking, so wrapped calls do not contend for the mutex while nothing is
    // recorded.
    if (!s_isRecording.load())
        return;
    std::scoped_lock lock(s_callsMutex);
    s_calls.push_back(CCall{pFunction, handle, pText != nullptr ? pText : "<null>", value, real});
}

} // namespace

CCallRecording::CCallRecording()
{
    // Clearing under the lock keeps a wrapper on another thread from appending to the vector at
    // the same moment.
    std::scoped_lock lock(s_callsMutex);
    s_calls.clear();
    s_isRecording = true;
}

CCallRecording::~CCallRecording()
{
    s_isRecording = false;
}

std::vector<CCall> CCallRecording::calls() const
{
    // Returns a copy made under the lock, so callers can walk through it while other threads go on
    // recording.
    std::scoped_lock lock(s_callsMutex);
    return s_calls;
}

// Filters a snapshot from calls() and keeps its order. The name is the plain one, such as
// "OBJ_SetS", without the __wrap_ prefix.
std::vector<CCall> CCallRecording::callsOf(const std::string& function) const
{
    std::vector<CCall> found;
    for (const CCall& call : calls())
        if (call.function == function)
            found.push_back(call);
    return found;
}

} // namespace vexlortest

// The linker sends the test program's calls of these functions here (--wrap), and __real_ reaches libquandor.
extern "C" {
// C linkage is required because --wrap works on plain symbol names. The linker does not compare
// parameter lists, so these declarations must match the library's by hand.
int __real_OBJ_AttachCallback(uint64_t hCallback, int32_t hObj);
int __real_OBJ_DetachCallback(uint64_t hCallback, int32_t hObj);
int __real_OBJ_DeleteCallback(uint64_t hCallback);
int __real_OBJ_Execute(int32_t hMeth, const char* pParams, const char* pDelimiters, int32_t* pResult);
int __real_OBJ_GetBinary(int32_t hObj, void* pBuf, unsigned int bufSize, int32_t index);
int __real_OBJ_GetBinaryEx(int32_t hObj, void* pBuf, unsigned int* pBufSize, int32_t index);
int __real_OBJ_SetBinary(int32_t hObj, const void* pBuf, int32_t bufSize, int32_t index);
int __real_OBJ_SetS(int32_t hObj, const char* pVal, int32_t index);
int __real_OBJ_SetI64(int32_t hObj, int64_t value, int32_t index);
int __real_OBJ_SetF(int32_t hObj, double value, int32_t index);
int __real_DMR_DeleteSetting(const char* pName, int32_t storageFlags, int32_t scope);
int __real_DMR_GetDeviceCount(uint32_t* pDevCnt);
int __real_DMR_ImageRequestSingle(int32_t hDrv, int requestCtrlNr, int* pRequestUsed);
int __real_DMR_SaveSetting(int32_t hDrv, const char* pName, int32_t storageFlags, int32_t scope);
int __real_DMR_LoadSetting(int32_t hDrv, const char* pName, int32_t storageFlags, int32_t scope);

// Wrapping a further function takes its __real_ and __wrap_ declarations, a definition below and a
// --wrap option for the linker.
int __wrap_OBJ_AttachCallback(uint64_t hCallback, int32_t hObj);
int __wrap_OBJ_DetachCallback(uint64_t hCallback, int32_t hObj);
int __wrap_OBJ_DeleteCallback(uint64_t hCallback);
int __wrap_OBJ_Execute(int32_t hMeth, const char* pParams, const char* pDelimiters, int32_t* pResult);
int __wrap_OBJ_GetBinary(int32_t hObj, void* pBuf, unsigned int bufSize, int32_t index);
int __wrap_OBJ_GetBinaryEx(int32_t hObj, void* pBuf, unsigned int* pBufSize, int32_t index);
int __wrap_OBJ_SetBinary(int32_t hObj, const void* pBuf, int32_t bufSize, int32_t index);
int __wrap_OBJ_SetS(int32_t hObj, const char* pVal, int32_t index);
int __wrap_OBJ_SetI64(int32_t hObj, int64_t value, int32_t index);
int __wrap_OBJ_SetF(int32_t hObj, double value, int32_t index);
int __wrap_DMR_DeleteSetting(const char* pName, int32_t storageFlags, int32_t scope);
int __wrap_DMR_GetDeviceCount(uint32_t* pDevCnt);
int __wrap_DMR_ImageRequestSingle(int32_t hDrv, int requestCtrlNr, int* pRequestUsed);
int __wrap_DMR_SaveSetting(int32_t hDrv, const char* pName, int32_t storageFlags, int32_t scope);
int __wrap_DMR_LoadSetting(int32_t hDrv, const char* pName, int32_t storageFlags, int32_t scope);

int __wrap_OBJ_AttachCallback(uint64_t hCallback, int32_t hObj)
{
    // Recorded before forwarding, so a call that the library rejects is in the log too. The
    // callback handle goes into value.
    vexlortest::record("OBJ_AttachCallback", hObj, nullptr, static_cast<int64_t>(hCallback));
    return __real_OBJ_AttachCallback(hCallback, hObj);
}

int __wrap_OBJ_DetachCallback(uint64_t hCallback, int32_t hObj)
{
    vexlortest::record("OBJ_DetachCallback", hObj, nullptr, static_cast<int64_t>(hCallback));
    return __real_OBJ_DetachCallback(hCallback, hObj);
}

int __wrap_OBJ_DeleteCallback(uint64_t hCallback)
{
    // There is no object handle to log here, so -1 takes its place.
    vexlortest::record("OBJ_DeleteCallback", -1, nullptr, static_cast<int64_t>(hCallback));
    return __real_OBJ_DeleteCallback(hCallback);
}

int __wrap_OBJ_Execute(int32_t hMeth, const char* pParams, const char* pDelimiters, int32_t* pResult)
{
    // Joins both strings with a bar: parameters "1 2" with delimiter " " give "1 2| ", and two
    // null pointers give "<null>|<null>".
    const std::string text =
        std::string(pParams != nullptr ? pParams : "<null>") + "|" + (pDelimiters != nullptr ? pDelimiters : "<null>");
    vexlortest::record("OBJ_Execute", hMeth, text.c_str(), 0);
    return __real_OBJ_Execute(hMeth, pParams, pDelimiters, pResult);
}

int __wrap_OBJ_GetBinary(int32_t hObj, void* pBuf, unsigned int bufSize, int32_t index)
{
    vexlortest::record("OBJ_GetBinary", hObj, nullptr, bufSize);
    return __real_OBJ_GetBinary(hObj, pBuf, bufSize, index);
}

int __wrap_OBJ_GetBinaryEx(int32_t hObj, void* pBuf, unsigned int* pBufSize, int32_t index)
{
    // The size is read before the real call, since the library can change it through the pointer.
    vexlortest::record("OBJ_GetBinaryEx", hObj, nullptr, pBufSize != nullptr ? *pBufSize : -1);
    return __real_OBJ_GetBinaryEx(hObj, pBuf, pBufSize, index);
}

int __wrap_OBJ_SetBinary(int32_t hObj, const void* pBuf, int32_t bufSize, int32_t index)
{
    // Copying with an explicit size means the buffer needs no terminator. The text is then passed
    // on as a C string and ends at the first zero byte: the four bytes 'a', 'b', 0, 'c' are logged
    // as "ab" with value 4.
    const std::string bytes = pBuf != nullptr && bufSize > 0
                                  ? std::string(static_cast<const char*>(pBuf), static_cast<size_t>(bufSize))
                                  : std::string();
    vexlortest::record("OBJ_SetBinary", hObj, bytes.c_str(), bufSize);
    return __real_OBJ_SetBinary(hObj, pBuf, bufSize, index);
}

int __wrap_OBJ_SetS(int32_t hObj, const char* pVal, int32_t index)
{
    // Here value is the index, as the written value is already in the text.
    vexlortest::record("OBJ_SetS", hObj, pVal, index);
    return __real_OBJ_SetS(hObj, pVal, index);
}

int __wrap_OBJ_SetI64(int32_t hObj, int64_t value, int32_t index)
{
    // The written number takes up value, so the index is not logged.
    vexlortest::record("OBJ_SetI64", hObj, nullptr, value);
    return __real_OBJ_SetI64(hObj, value, index);
}

int __wrap_OBJ_SetF(int32_t hObj, double value, int32_t index)
{
    // The only wrapper that fills real; value holds the index.
    vexlortest::record("OBJ_SetF", hObj, nullptr, index, value);
    return __real_OBJ_SetF(hObj, value, index);
}

int __wrap_DMR_DeleteSetting(const char* pName, int32_t storageFlags, int32_t scope)
{
    // Packs both numbers into one: flags 2 and scope 1 give 2 * 256 + 1 = 513. They can be told
    // apart as long as the scope lies between 0 and 255.
    vexlortest::record("DMR_DeleteSetting", -1, pName, static_cast<int64_t>(storageFlags) << 8 | scope);
    return __real_DMR_DeleteSetting(pName, storageFlags, scope);
}

int __wrap_DMR_GetDeviceCount(uint32_t* pDevCnt)
{
    // Only the fact of the call is logged, not the count the library returns.
    vexlortest::record("DMR_GetDeviceCount", -1, nullptr, 0);
    return __real_DMR_GetDeviceCount(pDevCnt);
}

int __wrap_DMR_ImageRequestSingle(int32_t hDrv, int requestCtrlNr, int* pRequestUsed)
{
    // Logs the request control number passed in; the request number handed back through
    // pRequestUsed is not recorded.
    vexlortest::record("DMR_ImageRequestSingle", hDrv, nullptr, requestCtrlNr);
    return __real_DMR_ImageRequestSingle(hDrv, requestCtrlNr, pRequestUsed);
}

int __wrap_DMR_SaveSetting(int32_t hDrv, const char* pName, int32_t storageFlags, int32_t scope)
{
    // Uses the same packing of flags and scope as DMR_DeleteSetting, so tests can compare the
    // values directly, but with the driver handle.
    vexlortest::record("DMR_SaveSetting", hDrv, pName, static_cast<int64_t>(storageFlags) << 8 | scope);
    return __real_DMR_SaveSetting(hDrv, pName, storageFlags, scope);
}

int __wrap_DMR_LoadSetting(int32_t hDrv, const char* pName, int32_t storageFlags, int32_t scope)
{
    vexlortest::record("DMR_LoadSetting", hDrv, pName, static_cast<int64_t>(storageFlags) << 8 | scope);
    return __real_DMR_LoadSetting(hDrv, pName, storageFlags, scope);
}
}
