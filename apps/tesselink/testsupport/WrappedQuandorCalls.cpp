/*
 * Stands between the program and a few C functions of libquandor: the linker's --wrap turns a call
 * of X into one of __wrap_X, while __real_X reaches the library. The wrappers look at process-wide
 * state that the Scoped classes set in their constructors and reset in their destructors, and
 * accordingly pass the call on, record it or make it fail. As the state does not belong to the
 * objects, two living objects of one class would share it, and the first to go would end the
 * effect for both. Atomics and mutexes guard it because wrapped calls may come from several
 * threads.
 */
#include "WrappedQuandorCalls.h"

#include "quandor/quandor.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace {

std::atomic<bool> g_isImageWriterFailing{false};
std::atomic<int> g_failedImageWrites{0};
std::atomic<bool> g_areVideoStreamLibrariesMissing{false};

std::atomic<bool> g_isImageCopyFailing{false};
std::atomic<int> g_failedImageCopies{0};
std::atomic<bool> g_isRecordingPropertyWrites{false};
// -1: no handle fails.
std::atomic<int32_t> g_failingReadHandle{-1};
std::atomic<int> g_failedReads{0};
// libkelvane's code of a property without read rights.
constexpr int kNoReadRights = -2003;
// Guards g_propertyWrites.
std::mutex g_propertyWritesMutex;
std::vector<RecordedPropertyWrite> g_propertyWrites;

void recordPropertyWrite(RecordedPropertyWrite call)
{
    // Tested before locking, so calls outside a recording never wait for the mutex.
    if (!g_isRecordingPropertyWrites)
        return;
    std::scoped_lock lock(g_propertyWritesMutex);
    g_propertyWrites.push_back(std::move(call));
}

// Guards the setting call recorder's state.
std::mutex g_settingCallMutex;
bool g_isRecordingSettingCalls = false;
std::function<void()> g_duringSettingCall;
std::vector<ScopedSettingCallRecorder::Call> g_settingCalls;

// Common path of the load and save wrappers: pReal is the library function to call, and isSave
// only labels the entry.
int recordSettingCall(bool isSave, int32_t hDrv, const char* pName, int32_t storageFlags, int32_t scope,
                      int (*pReal)(int32_t, const char*, int32_t, int32_t))
{
    std::function<void()> duringCall;
    bool isRecording = false;
    {
        // The state is copied and the lock released before the callback and the library call run.
        // std::mutex is not recursive, so a callback that asks the recorder for calls() would
        // otherwise block on itself, and a slow one would hold up setting calls of other threads.
        std::scoped_lock lock(g_settingCallMutex);
        isRecording = g_isRecordingSettingCalls;
        duringCall = g_duringSettingCall;
    }
    if (duringCall)
        duringCall();
    const int result = pReal(hDrv, pName, storageFlags, scope);
    // Appended after the library call because the entry carries its result; this uses the flag as
    // read at the start of the call.
    if (isRecording) {
        std::scoped_lock lock(g_settingCallMutex);
        // A null name is stored as empty text, since a std::string must not be built from a null
        // pointer.
        g_settingCalls.push_back({isSave, pName != nullptr ? pName : "", storageFlags, scope, result});
    }
    return result;
}

constexpr const char* kImageWriterUnreachablePath = "/nonexistent-folder-of-the-window-tests/image.bmp";

} // namespace

extern "C" {
// C linkage keeps these names unmangled; the linker matches the __real_ and __wrap_ prefixes
// against the plain symbol name.
int __real_DMR_SaveImageBuffer(const ImageBuffer* pBuffer, const char* pFileName, TImageFileFormat format);
int __wrap_DMR_SaveImageBuffer(const ImageBuffer* pBuffer, const char* pFileName, TImageFileFormat format);

int __wrap_DMR_SaveImageBuffer(const ImageBuffer* pBuffer, const char* pFileName, TImageFileFormat format)
{
    if (!g_isImageWriterFailing)
        return __real_DMR_SaveImageBuffer(pBuffer, pFileName, format);
    ++g_failedImageWrites;
    // Only the path is swapped; the file the caller named is not touched.
    return __real_DMR_SaveImageBuffer(pBuffer, kImageWriterUnreachablePath, format);
}

int __real_DMR_LoadSetting(int32_t hDrv, const char* pName, int32_t storageFlags, int32_t scope);
int __wrap_DMR_LoadSetting(int32_t hDrv, const char* pName, int32_t storageFlags, int32_t scope);
int __real_DMR_SaveSetting(int32_t hDrv, const char* pName, int32_t storageFlags, int32_t scope);
int __wrap_DMR_SaveSetting(int32_t hDrv, const char* pName, int32_t storageFlags, int32_t scope);

int __wrap_DMR_LoadSetting(int32_t hDrv, const char* pName, int32_t storageFlags, int32_t scope)
{
    return recordSettingCall(false, hDrv, pName, storageFlags, scope, &__real_DMR_LoadSetting);
}

int __wrap_DMR_SaveSetting(int32_t hDrv, const char* pName, int32_t storageFlags, int32_t scope)
{
    return recordSettingCall(true, hDrv, pName, storageFlags, scope, &__real_DMR_SaveSetting);
}

int __real_DMR_InitVideoStreamAPI(void* pReserved, size_t reserved);
int __wrap_DMR_InitVideoStreamAPI(void* pReserved, size_t reserved);

int __wrap_DMR_InitVideoStreamAPI(void* pReserved, size_t reserved)
{
    if (g_areVideoStreamLibrariesMissing)
        return DMR_FEATURE_NOT_AVAILABLE;
    return __real_DMR_InitVideoStreamAPI(pReserved, reserved);
}

int __real_DMR_CopyImageBuffer(const ImageBuffer* pSrc, ImageBuffer** ppDst, int flags);
int __wrap_DMR_CopyImageBuffer(const ImageBuffer* pSrc, ImageBuffer** ppDst, int flags);

int __wrap_DMR_CopyImageBuffer(const ImageBuffer* pSrc, ImageBuffer** ppDst, int flags)
{
    if (!g_isImageCopyFailing)
        return __real_DMR_CopyImageBuffer(pSrc, ppDst, flags);
    // The library is not called and ppDst is left alone, so the caller keeps whatever it had
    // stored there.
    ++g_failedImageCopies;
    return DMR_INVALID_PARAMETER;
}

int __real_OBJ_SetIArray(int32_t hObj, const int32_t* pVal, size_t valCount, int32_t index);
int __wrap_OBJ_SetIArray(int32_t hObj, const int32_t* pVal, size_t valCount, int32_t index);

int __wrap_OBJ_SetIArray(int32_t hObj, const int32_t* pVal, size_t valCount, int32_t index)
{
    // The library goes first, so that the record can hold its answer. The values are then copied,
    // because the caller's array need not outlive the call.
    const int result = __real_OBJ_SetIArray(hObj, pVal, valCount, index);
    std::vector<int32_t> values;
    if (pVal != nullptr)
        values.assign(pVal, pVal + valCount);
    recordPropertyWrite({"OBJ_SetIArray", hObj, index, std::move(values), std::string(), result});
    return result;
}

int __real_OBJ_GetI(int32_t hObj, int32_t* pVal, int32_t index);
int __wrap_OBJ_GetI(int32_t hObj, int32_t* pVal, int32_t index);

int __wrap_OBJ_GetI(int32_t hObj, int32_t* pVal, int32_t index)
{
    // Handle -1 is let through first because -1 also means that no handle fails; without this
    // test, a read of -1 would be refused while no failure is set. With 7 set, a read of 7 fails
    // without writing to pVal, and a read of 8 reaches the library.
    if (hObj == -1 || hObj != g_failingReadHandle)
        return __real_OBJ_GetI(hObj, pVal, index);
    ++g_failedReads;
    return kNoReadRights;
}

int __real_OBJ_SetS(int32_t hObj, const char* pVal, int32_t index);
int __wrap_OBJ_SetS(int32_t hObj, const char* pVal, int32_t index);

int __wrap_OBJ_SetS(int32_t hObj, const char* pVal, int32_t index)
{
    const int result = __real_OBJ_SetS(hObj, pVal, index);
    // The marker keeps a null pointer apart from an empty text in the record.
    recordPropertyWrite({"OBJ_SetS", hObj, index, {}, pVal != nullptr ? pVal : "<null>", result});
    return result;
}
}

ScopedImageWriterFailure::ScopedImageWriterFailure()
{
    // Reset before the switch goes on; the other way round, a failure on another thread in between
    // would be lost from the count. The destructor leaves the count, so it can still be read
    // afterwards.
    g_failedImageWrites = 0;
    g_isImageWriterFailing = true;
}

ScopedImageWriterFailure::~ScopedImageWriterFailure()
{
    g_isImageWriterFailing = false;
}

int ScopedImageWriterFailure::failedCalls()
{
    return g_failedImageWrites;
}

ScopedVideoStreamLibrariesMissing::ScopedVideoStreamLibrariesMissing()
{
    g_areVideoStreamLibrariesMissing = true;
}

ScopedVideoStreamLibrariesMissing::~ScopedVideoStreamLibrariesMissing()
{
    g_areVideoStreamLibrariesMissing = false;
}

ScopedPropertyWriteRecording::ScopedPropertyWriteRecording()
{
    // Held across both steps, so that no other thread can append between emptying the list and
    // starting the recording.
    std::scoped_lock lock(g_propertyWritesMutex);
    g_propertyWrites.clear();
    g_isRecordingPropertyWrites = true;
}

ScopedPropertyWriteRecording::~ScopedPropertyWriteRecording()
{
    g_isRecordingPropertyWrites = false;
}

std::vector<RecordedPropertyWrite> ScopedPropertyWriteRecording::calls() const
{
    // Returns a copy made under the lock, which the caller can walk through while other threads go
    // on appending.
    std::scoped_lock lock(g_propertyWritesMutex);
    return g_propertyWrites;
}

ScopedImageCopyFailure::ScopedImageCopyFailure()
{
    g_failedImageCopies = 0;
    g_isImageCopyFailing = true;
}

ScopedImageCopyFailure::~ScopedImageCopyFailure()
{
    g_isImageCopyFailing = false;
}

int ScopedImageCopyFailure::failedCalls()
{
    return g_failedImageCopies;
}

ScopedSettingCallRecorder::ScopedSettingCallRecorder(std::function<void()> duringCall)
{
    std::scoped_lock lock(g_settingCallMutex);
    g_settingCalls.clear();
    g_duringSettingCall = std::move(duringCall);
    g_isRecordingSettingCalls = true;
}

ScopedSettingCallRecorder::~ScopedSettingCallRecorder()
{
    std::scoped_lock lock(g_settingCallMutex);
    g_isRecordingSettingCalls = false;
    // Dropping the callback also releases whatever it captured, which may belong to the test that
    // is ending.
    g_duringSettingCall = nullptr;
    g_settingCalls.clear();
}

std::vector<ScopedSettingCallRecorder::Call> ScopedSettingCallRecorder::calls() const
{
    std::scoped_lock lock(g_settingCallMutex);
    return g_settingCalls;
}

ScopedPropertyReadFailure::ScopedPropertyReadFailure(int32_t hObj)
{
    g_failedReads = 0;
    // Set last, after the count is zeroed. Passing -1 makes no read fail.
    g_failingReadHandle = hObj;
}

ScopedPropertyReadFailure::~ScopedPropertyReadFailure()
{
    g_failingReadHandle = -1;
}

int ScopedPropertyReadFailure::failedCalls()
{
    return g_failedReads;
}
