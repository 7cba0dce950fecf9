#pragma once

// The window test program is linked with -Wl,--wrap for a few of libquandor's C functions (tests.cmake): the viewer's
// calls pass through here and reach libquandor unchanged unless a test says otherwise.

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
