#pragma once

// The window test program is linked with -Wl,--wrap for a few of libquandor's C functions (tests.cmake): the viewer's
// calls pass through here and reach libquandor unchanged unless a test says otherwise.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// While it lives, DMR_SaveImageBuffer fails as libquandor fails a save into a folder that does not exist: its code
// and its last error text are libquandor's own.
class ScopedImageWriterFailure
{
public:
    ScopedImageWriterFailure();
    ~ScopedImageWriterFailure();
    ScopedImageWriterFailure(const ScopedImageWriterFailure&) = delete;
    ScopedImageWriterFailure& operator=(const ScopedImageWriterFailure&) = delete;

    // The calls that failed so far.
    static int failedCalls();
};

// While it lives, DMR_InitVideoStreamAPI answers as libquandor does on a machine without the FFmpeg libraries
// (DMR_FEATURE_NOT_AVAILABLE), without touching the libraries it may have loaded already.
class ScopedVideoStreamLibrariesMissing
{
public:
    ScopedVideoStreamLibrariesMissing();
    ~ScopedVideoStreamLibrariesMissing();
    ScopedVideoStreamLibrariesMissing(const ScopedVideoStreamLibrariesMissing&) = delete;
    ScopedVideoStreamLibrariesMissing& operator=(const ScopedVideoStreamLibrariesMissing&) = delete;
};

// One call of OBJ_SetIArray or OBJ_SetS as the program made it.
struct RecordedPropertyWrite
{
    std::string function;
    int32_t hObj;
    // The first value index written.
    int32_t index;
    // OBJ_SetIArray: the values; OBJ_SetS: none.
    std::vector<int32_t> values;
    // OBJ_SetS: the text; OBJ_SetIArray: empty.
    std::string text;
    // What libquandor answered.
    int result;
};

// While it lives, the calls of OBJ_SetIArray and OBJ_SetS are recorded on their way to libquandor, from any thread;
// one recording at a time.
class ScopedPropertyWriteRecording
{
public:
    ScopedPropertyWriteRecording();
    ~ScopedPropertyWriteRecording();
    ScopedPropertyWriteRecording(const ScopedPropertyWriteRecording&) = delete;
    ScopedPropertyWriteRecording& operator=(const ScopedPropertyWriteRecording&) = delete;

    // The calls so far, in order.
    std::vector<RecordedPropertyWrite> calls() const;
};

// While it lives, DMR_CopyImageBuffer fails with DMR_INVALID_PARAMETER without copying, as for a buffer it cannot
// copy.
class ScopedImageCopyFailure
{
public:
    ScopedImageCopyFailure();
    ~ScopedImageCopyFailure();
    ScopedImageCopyFailure(const ScopedImageCopyFailure&) = delete;
    ScopedImageCopyFailure& operator=(const ScopedImageCopyFailure&) = delete;

    // The calls that failed so far.
    static int failedCalls();
};

// While it lives, every DMR_LoadSetting and DMR_SaveSetting call is recorded and reaches libquandor; duringCall (may
// be empty) runs inside each call before libquandor's, on the calling thread, as a slow device would take its time.
// One recorder at a time.
class ScopedSettingCallRecorder
{
public:
    struct Call
    {
        bool isSave;
        std::string name;
        int storageFlags;
        int scope;
        // libquandor's result.
        int result;
    };

    explicit ScopedSettingCallRecorder(std::function<void()> duringCall = {});
    ~ScopedSettingCallRecorder();
    ScopedSettingCallRecorder(const ScopedSettingCallRecorder&) = delete;
    ScopedSettingCallRecorder& operator=(const ScopedSettingCallRecorder&) = delete;

    // The calls so far, oldest first.
    std::vector<Call> calls() const;
};

// While it lives, OBJ_GetI fails for the property hObj as for a property without read rights (libkelvane's code);
// every other handle reaches libquandor.
class ScopedPropertyReadFailure
{
public:
    explicit ScopedPropertyReadFailure(int32_t hObj);
    ~ScopedPropertyReadFailure();
    ScopedPropertyReadFailure(const ScopedPropertyReadFailure&) = delete;
    ScopedPropertyReadFailure& operator=(const ScopedPropertyReadFailure&) = delete;

    // The calls that failed so far.
    static int failedCalls();
};
