#include "WrappedQuandorCalls.h"

#include "quandor/quandor.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace {

std::atomic<bool> g_isImageWriterFailing{false};
std::atomic<int> g_failedImageWrites{0};
std::atomic<bool> g_areVideoStreamLibrariesMissing{false};

// Guards the setting call recorder's state.
std::mutex g_settingCallMutex;
bool g_isRecordingSettingCalls = false;
std::function<void()> g_duringSettingCall;
std::vector<ScopedSettingCallRecorder::Call> g_settingCalls;

int recordSettingCall(bool isSave, int32_t hDrv, const char* pName, int32_t storageFlags, int32_t scope,
                      int (*pReal)(int32_t, const char*, int32_t, int32_t))
{
    std::function<void()> duringCall;
    bool isRecording = false;
    {
        std::scoped_lock lock(g_settingCallMutex);
        isRecording = g_isRecordingSettingCalls;
        duringCall = g_duringSettingCall;
    }
    if (duringCall)
        duringCall();
    const int result = pReal(hDrv, pName, storageFlags, scope);
    if (isRecording) {
        std::scoped_lock lock(g_settingCallMutex);
        g_settingCalls.push_back({isSave, pName != nullptr ? pName : "", storageFlags, scope, result});
    }
    return result;
}

constexpr const char* kImageWriterUnreachablePath = "/nonexistent-folder-of-the-window-tests/image.bmp";

} // namespace

extern "C" {
int __real_DMR_SaveImageBuffer(const ImageBuffer* pBuffer, const char* pFileName, TImageFileFormat format);
int __wrap_DMR_SaveImageBuffer(const ImageBuffer* pBuffer, const char* pFileName, TImageFileFormat format);

int __wrap_DMR_SaveImageBuffer(const ImageBuffer* pBuffer, const char* pFileName, TImageFileFormat format)
{
    if (!g_isImageWriterFailing)
        return __real_DMR_SaveImageBuffer(pBuffer, pFileName, format);
    ++g_failedImageWrites;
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
}

ScopedImageWriterFailure::ScopedImageWriterFailure()
{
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
    g_duringSettingCall = nullptr;
    g_settingCalls.clear();
}

std::vector<ScopedSettingCallRecorder::Call> ScopedSettingCallRecorder::calls() const
{
    std::scoped_lock lock(g_settingCallMutex);
    return g_settingCalls;
}
