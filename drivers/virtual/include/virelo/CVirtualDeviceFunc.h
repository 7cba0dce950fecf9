#pragma once

#include "driverframework/CDeviceFuncObj.h"
#include "driverframework/CRQItem.h"
#include "osAbstraction/CCriticalSection.h"
#include "osAbstraction/CEvent.h"
#include "osAbstraction/CStopWatch.h"
#include "osAbstraction/CThread.h"
#include "virelo/CImageDirectoryListing.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zv {

// The device end of a simulated camera. Its constructor builds the "Camera" list into the driver's setting template,
// from which every setting is derived: test mode or image directory, pixel format, AOI, gain, frame delay, tap
// geometry, user data and the "PseudoFeatures" that exercise user interfaces. Property-tree failures throw.
//
// Requests: Prepare (on the submitting thread) copies the request's setting into its CData and chooses format and
// layout; Execute (request worker) puts the request into two queues. The generator thread "IG" draws each image
// (GenerateImage) and waits the frame delay; the completion thread "Wo" stamps the request information and hands
// the requests on in the order of Execute. The owner calls ReleaseInternalBuffers before it unlinks the chain
// (the destructor does it too, as a last resort).
class CVirtualDeviceFunc : public CDeviceFuncObj
{
public:
    // Per-request copies of the setting values and what follows from them. m_layout receives the image (buffer
    // part 1), m_secondLayout describes the buffer layout for requests of mode "UpdateBufferLayout".
    class CData : public CDeviceFuncData
    {
    public:
        int32_t m_bufferPartCount = 1;
        int32_t m_offsetX = -1;
        int32_t m_offsetY = -1;
        int32_t m_width = -1;
        int32_t m_height = -1;
        int32_t m_aoiMode = 1;
        double m_gain_dB = -1.0;
        int32_t m_testMode = 3;
        bool m_isRaw = false;
        int32_t m_channelBitDepth = 8;
        int32_t m_paddingX = 0;
        int32_t m_bayerParity = -1;
        int32_t m_frameDelay_us = 20000;
        int32_t m_requestTimeout_ms = 0;
        int32_t m_barWidth = 32;
        std::string m_imageDirectory;
        std::string m_imageFilePath;
        bool m_isLastFile = false;
        std::vector<std::string> m_userData;
        int32_t m_imageType = 0;
        int64_t m_imageIndex = -1;
        int32_t m_tapsX = 0;
        int32_t m_tapsY = 0;
    };

    // Entries of the "Camera" list.
    enum TCameraEntry : uint32_t
    {
        ceBufferPartCount = 0,
        ceAoi = 1,
        ceAoiMode = 2,
        cePixelFormat = 3,
        ceGain_dB = 4,
        ceTestMode = 5,
        ceChannelBitDepth = 6,
        cePaddingX = 7,
        ceTapsXGeometry = 8,
        ceTapsYGeometry = 9,
        ceFrameDelay_us = 10,
        ceImageDirectory = 11,
        ceImageType = 12,
        ceBayerMosaicParity = 13,
        ceTestImageBarWidth = 14,
        ceUserData = 15,
        ceImageRequestTimeout_ms = 16,
        cePseudoFeatures = 17
    };
    // Entries of the "Aoi" list.
    enum TAoiEntry : uint32_t
    {
        aeX = 0,
        aeY = 1,
        aeW = 2,
        aeH = 3
    };
    // Entry of the "Setting" template that holds the "Camera" list.
    static constexpr uint32_t kCameraListIndex = 1;
    // Entries of "PseudoFeatures" that the methods use.
    static constexpr uint32_t kPseudoMethodStringBufferIndex = 14;
    static constexpr uint32_t kPseudoSleepTimeMs = 2000;

    // The ramp table that every device head shares: kRampTableRows rows holding 0, 1, ..., 255.
    static constexpr size_t kRampTableRowBytes = 256;
    static constexpr size_t kRampTableRows = 64;
    using RampTable = std::array<uint8_t, kRampTableRowBytes * kRampTableRows>;

    // pDriver: the owning driver, not null; its setting template receives the "Camera" list.
    explicit CVirtualDeviceFunc(CDriver* pDriver);
    ~CVirtualDeviceFunc() override;

    // The built-in picture of the moving-picture modes: kPictureWidth x kPictureHeight pixels of blue, green, red,
    // stored bottom-up (the first stored line is the bottom line).
    static constexpr int32_t kPictureWidth = 640;
    static constexpr int32_t kPictureHeight = 82;
    static constexpr int32_t kPictureLinePitch = 3 * kPictureWidth;
    // Colour classes GetTransferFormat answers.
    static constexpr int kTransferMono = 1;
    static constexpr int kTransferBayer = 2;
    static constexpr int kTransferRGB = 4;
    static constexpr int kTransferYUV = 5;

    // Copies the request's setting into its data when the setting changed, then chooses the delivered format, the
    // current layout (the second one for "UpdateBufferLayout") and its attributes, picks the next file in the image
    // directory mode and allocates the layout; 0. Property-tree failures throw.
    int Prepare(CProcHead& head) override;
    // Queues the request for the generator and the completion thread; 0. A request that comes while the device
    // head shuts down is logged and dropped.
    int Execute(CProcHead& head) override;
    // Describes the buffer layout of the request's second layout in a buffer without memory (aligned to
    // "CaptureBufferAlignment"), then the successor's PrepareBuffer (0 without one).
    int PrepareBuffer(CProcHead& head) override;
    // Stops both threads: requests still queued leave through the completion thread as produced or with Result 3
    // ("Request aborted"). Idempotent; the owner's thread.
    void ReleaseInternalBuffers() override;
    std::unique_ptr<CFuncObjData> CreateData() override;
    // The completion queue has no limit.
    bool IsActive() const override;
    // dcAbort ends the requests waiting for the generator and the one it holds (also in its frame delay) with
    // Result 3; every other code does nothing. 0.
    int DeviceControl(int32_t code, const int64_t* pArguments, int32_t argumentCount) override;
    // The colour class of what the device delivers for hSetting: kTransferMono, kTransferBayer, kTransferRGB or
    // kTransferYUV, as the code of TImageBufferPixelFormat the core passes on.
    // Answers for the setting that holds the handle.
    TImageBufferPixelFormat GetTransferFormat(HOBJ hInSetting) override;

    // Installs the request's buffer in the format of its effective test mode and draws the image (the file of the
    // image directory mode, with a test pattern when it cannot be read); leaves the request's current layout on
    // the primary layout. Generator thread only (benchmarks and tests call it where no generator runs at the same
    // time). Errors of the buffer installation pass on.
    void GenerateImage(CProcHead& head);
    // Describes the request's buffer parts (BufferPartCount of its data: 0 none, 1 the image, 2 also the fixed JPEG,
    // 3 also the ramp table) from its primary layout (layoutSelector 0; the head copies parts 2 and 3) or its second
    // layout (1; the parts refer to the fixed data). Property-tree failures throw.
    void FillBufferParts(CProcHead& head, int layoutSelector);

    // The built-in picture (kPictureHeight lines of kPictureLinePitch bytes), built once per process.
    static const uint8_t* GetPicture();
    // Requests between Execute and their hand-over by the completion thread, and those the generator has not
    // taken yet.
    size_t GetQueuedRequestCount() const { return m_completionQueue.size(); }
    size_t GetPendingGenerationCount() const { return m_generationQueue.size(); }
    // Requests from Execute until the generator has signalled them: those it has not taken and the one it holds.
    size_t GetGeneratorRequestCount();
    // Ramp phase and picture position of the moving patterns.
    int32_t GetRampPhase() const { return m_rampPhase; }
    int32_t GetPicturePositionX() const { return m_pictureX; }
    int32_t GetPicturePositionY() const { return m_pictureY; }

    // Built by the first device head, kept until the library is unloaded.
    static const RampTable& GetRampTable();

    // Builds the "Camera" list under name at kCameraListIndex of hTemplateList with its "PseudoFeatures", registers
    // the visibility callback in the driver's "Callbacks" and attaches it to "PixelFormat", "AoiMode", "TestMode"
    // and "ImageDirectory". A failure deletes the list again and throws the property tree's exception.
    void RegisterCameraFeatures(HOBJ hTemplateList, const std::string& name);
    // Shows and hides the features of the "Camera" list hList (any handle of that list) as its current selection
    // asks. 0, or the code of an Ezv, which is logged; changes made before the failure stay.
    int CameraPropChanged(int hList);
    // Body of "PseudoSleepMethod@i": blocks the calling thread for kPseudoSleepTimeMs; 0.
    int PseudoSleepMethod();

    // "VirtualDeviceCameraPropChangedStub@ii": caller record 0 is the changed component; -2108 without it, -2111
    // when user record 0 holds no device head; else CameraPropChanged on the list that holds the component.
    static int CameraPropChangedStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                     ParamRecord* pCallerRecords, size_t callerRecordCount);
    // "PseudoMethod@iiIfs": writes its int32, int64, double and string parameters as "%d %ld %f %s" into
    // "PseudoMethodStringBuffer" of its own list; 0, -2111 without a device head in user record 0, -2108 for fewer
    // than four parameters, -2124 when the text cannot be written (logged).
    static int PseudoMethodStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                ParamRecord* pCallerRecords, size_t callerRecordCount);
    // "PseudoSleepMethod@i": PseudoSleepMethod, -2111 without a device head in user record 0.
    static int PseudoSleepMethodStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                     ParamRecord* pCallerRecords, size_t callerRecordCount);

    // The "Camera" list of the setting template (its entry handle).
    HOBJ GetCameraList() const { return m_hCameraList; }

private:
    // The setting entry that holds the handle (the template or one of the driver's settings), or the handle itself
    // when it lies in neither.
    HOBJ SettingHolding(HOBJ hInSetting) const;
    static void* ThreadImageGenerator(void* pSelf);
    static void* ThreadRequestCompletion(void* pSelf);
    void RunImageGenerator();
    void RunRequestCompletion();
    // Draws the item's image and waits its frame delay; then signals it, after the abort drain when asked.
    void ProduceRequest(const CRQItem& item);
    // Ends every request the generator has not taken yet with Result 3 and signals it. Under m_generatorLock.
    void DrainGenerationQueue();
    // Signals the item's event, or logs that it has none; then wakes the completion thread, for which Execute queued
    // the item without waking it.
    void SignalEvent(const CRQItem& item, int32_t requestNr);
    // Waits for the item's image, stamps the request and hands it on; deletes the item's event.
    void CompleteRequest(const CRQItem& item, uint64_t& frameCounter);
    // Reads the request's setting into data.
    void ReadSetting(const CProcHead& head, CData& data) const;
    // The next file of the image directory into data, and its delivered format.
    TImageBufferPixelFormat ChooseImageFile(CData& data);
    // Reads the chosen file into data's primary layout (pLayout) and records the outcome in data's user data;
    // false when the frame falls back to a test pattern.
    bool LoadDirectoryImage(CData& data, CImageLayout2D*& pLayout);
    // Hands the request's user data to its processing head.
    void PublishUserData(CProcHead& head, const CData& data);
    void StopThreads() noexcept;
    CData& DataOf(const CProcHead& head);

    // The entries from ceBufferPartCount to ceUserData into hList, in their registration order.
    void RegisterCameraEntries(HOBJ hList);
    // "PseudoFeatures" into the "Camera" list hCameraEntry (its entry handle).
    void RegisterPseudoFeatures(HOBJ hCameraEntry);
    // The callback method and its attachment to the watched entries of hList.
    void RegisterCameraCallback(HOBJ hList);
    // CameraPropChanged on the list that holds the component hChanged.
    int OnCameraPropertyChanged(int hChanged);

    HOBJ m_hCameraList = INVALID_ID;
    // "VirtualDeviceCameraPropChangedStub@ii" in the driver's "Callbacks"; INVALID_ID until registered.
    HOBJ m_hCameraCallback = INVALID_ID;
    // Set while the callback is attached, which runs it once without a change.
    bool m_isAttachingCameraCallback = false;

    // Moving-picture state; generator thread only.
    int32_t m_pictureX = 0;
    int32_t m_pictureY = 0;
    bool m_isPictureMovingRight = true;
    bool m_isPictureMovingDown = true;
    // Every request from Execute on, in submission order; read only by the completion thread.
    CRQItemQueue m_completionQueue;
    // The requests waiting for their image, in the same order; read only by the generator thread.
    CRQItemQueue m_generationQueue;
    CThread m_completionThread;
    CThread m_generatorThread;
    // Ramp phase of the moving patterns; generator thread only.
    int32_t m_rampPhase = 0;
    // Time base of "TimeStamp_us".
    CStopWatch m_timeBase;
    // Interrupts the frame delay.
    CEvent m_abortEvent;
    // Set by an abort; with m_isShuttingDown every request still coming to the generator ends as aborted.
    bool m_isAbortRequested = false;
    bool m_isShuttingDown = false;
    // Requests from Execute until the generator signals them: those in the generation queue and the one it holds.
    size_t m_generatorRequestCount = 0;
    // Guards m_isAbortRequested, m_isShuttingDown, m_generatorRequestCount, the abort event's reset and the frame
    // delay computation. Taken before the generation queue's lock, never inside it.
    CCriticalSection m_generatorLock;
    // Position of the next file of the image directory mode; -1 before the first. Guarded by m_fileIndexLock, as
    // requests may be prepared on several threads.
    int64_t m_nextFileIndex = -1;
    CCriticalSection m_fileIndexLock;
    // The sorted listing of the image directory, kept until the directory changes.
    CImageDirectoryListing m_imageDirectoryListing;
    std::atomic<bool> m_areThreadsStopped{false};
};

} // namespace zv
