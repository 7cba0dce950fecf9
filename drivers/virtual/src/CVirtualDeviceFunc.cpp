#include "virelo/CVirtualDeviceFunc.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/CDriver.h"
#include "driverframework/DeviceBase.h"
#include "driverframework/deviceControl.h"
#include "driverframework/propertyTreeCalls.h"
#include "testModeFormats.h"
#include "virelo/effectiveTestMode.h"

#include <mutex>

namespace zv {

using namespace treecalls;

namespace {

// Starts one of the device head's threads; a thread that could not be started throws.
void startThread(CThread& thread, ThreadFunction function, CVirtualDeviceFunc* pSelf, const std::string& serial,
                 const char* pSuffix)
{
    const int result = thread.begin(function, 0, pSelf, "CVirtualDeviceFunc", serial + pSuffix);
    // EPERM: the thread runs without the real-time priority.
    if (result != 0 && !thread.isRunning()) {
        throw EInternalError(sprintf("CVirtualDeviceFunc: thread %s%s could not be started(%d)", serial.c_str(),
                                     pSuffix, result));
    }
}

} // namespace

CVirtualDeviceFunc::CVirtualDeviceFunc(CDriver* pDriver) : CDeviceFuncObj(pDriver)
{
    if (!pDriver) {
        throw EInternalError("CVirtualDeviceFunc: the device head has no driver");
    }
    GetRampTable();
    GetPicture();
    RegisterCameraFeatures(pDriver->GetSettingTemplate(), "Camera");
    // A wake-up that comes before the thread waits ends its next wait at once: stopping never waits a poll period.
    m_completionQueue.setWakeUpAfterWaitOnly(false);
    m_generationQueue.setWakeUpAfterWaitOnly(false);
    const std::string serial = pDriver->GetDevice().GetSerial();
    try {
        startThread(m_generatorThread, &CVirtualDeviceFunc::ThreadImageGenerator, this, serial, "IG");
        startThread(m_completionThread, &CVirtualDeviceFunc::ThreadRequestCompletion, this, serial, "Wo");
    } catch (...) {
        StopThreads();
        throw;
    }
    m_nextFileIndex = -1;
    m_timeBase.restart();
}

CVirtualDeviceFunc::~CVirtualDeviceFunc()
{
    StopThreads();
}

void CVirtualDeviceFunc::ReleaseInternalBuffers()
{
    StopThreads();
}

void CVirtualDeviceFunc::StopThreads() noexcept
{
    if (m_areThreadsStopped.exchange(true)) {
        return;
    }
    {
        // From now on no request waits its frame delay: what is still queued ends as aborted.
        std::scoped_lock lock(m_generatorLock);
        m_isShuttingDown = true;
        m_abortEvent.set();
    }
    // The completion thread closes its queue and hands on what it still holds; the generator produces those.
    m_completionThread.requestStop();
    m_completionQueue.requestWakeUp();
    m_completionThread.end();
    m_generatorThread.requestStop();
    m_generationQueue.requestWakeUp();
    m_abortEvent.set();
    m_generatorThread.end();
}

int CVirtualDeviceFunc::Execute(CProcHead& head)
{
    auto pEvent = std::make_unique<CEvent>();
    CRQItem item;
    item.function = CRQItem::qfNone;
    item.p0 = reinterpret_cast<uintptr_t>(&head);
    item.pDoneEvent = pEvent.get();
    // The completion thread could only wait for the image: the generator wakes it once the image is made.
    if (m_completionQueue.pushQuietly(item) != CRQItemQueue::kPushed) {
        GetLogWriter().writeError("%s: Failed to push image request into the queue. Driver might be shutting down.\n",
                                  "Execute");
        return 0;
    }
    // From here the completion thread owns the event.
    pEvent.release();
    {
        std::scoped_lock lock(m_generatorLock);
        ++m_generatorRequestCount;
    }
    m_generationQueue.push(item);
    return 0;
}

size_t CVirtualDeviceFunc::GetGeneratorRequestCount()
{
    std::scoped_lock lock(m_generatorLock);
    return m_generatorRequestCount;
}

std::unique_ptr<CFuncObj::CFuncObjData> CVirtualDeviceFunc::CreateData()
{
    return std::make_unique<CData>();
}

bool CVirtualDeviceFunc::IsActive() const
{
    return m_completionQueue.size() < m_completionQueue.getCapacity();
}

int CVirtualDeviceFunc::DeviceControl(int32_t code, const int64_t* /*pArguments*/, int32_t /*argumentCount*/)
{
    if (code == dcAbort) {
        // Also the request the generator holds: drawn, or waiting its frame delay (of up to 2^31 us).
        std::scoped_lock lock(m_generatorLock);
        if (m_generatorRequestCount > 0) {
            m_isAbortRequested = true;
            m_abortEvent.set();
        }
    }
    return 0;
}

HOBJ CVirtualDeviceFunc::SettingHolding(HOBJ hInSetting) const
{
    const CDriver* const pDriver = GetDriver();
    if (pDriver == nullptr) {
        return hInSetting;
    }
    // A setting is the template or an entry of the driver's list of settings; the walk is bounded against a
    // tree that loops.
    HOBJ hEntry = hInSetting;
    for (int depth = 0; depth < 64 && hEntry != INVALID_ID; ++depth) {
        if (hEntry == pDriver->GetSettingTemplate()) {
            return hEntry;
        }
        ParamRecord parent{};
        if (zvCompGetParam(hEntry, pidParentList, nullptr, 0, &parent, 1, kCallerFlag) != 0) {
            break;
        }
        if (parent.value.hObj == pDriver->GetSettingsList()) {
            return hEntry;
        }
        hEntry = parent.value.hObj;
    }
    return hInSetting;
}

TImageBufferPixelFormat CVirtualDeviceFunc::GetTransferFormat(HOBJ hInSetting)
{
    // Stages ask with any handle of the setting: the parent of a changed feature or the setting's list.
    const HOBJ hSetting = SettingHolding(hInSetting);
    const HOBJ hCameraFirst = listOf(entryOf(listOf(hSetting), kCameraListIndex));
    int32_t testMode = readInt32(entryOf(hCameraFirst, ceTestMode));
    const int32_t pixelFormat = readInt32(entryOf(hCameraFirst, cePixelFormat));
    const int32_t parity = readInt32(entryOf(hCameraFirst, ceBayerMosaicParity));
    if (pixelFormat != ibpfAuto) {
        if (const auto effective = GetEffectiveTestMode(pixelFormat, testMode, 8, parity)) {
            testMode = effective->testMode;
        }
    }
    int colourClass = IsMovingPictureMode(testMode) ? kTransferRGB : kTransferMono;
    switch (testMode) {
    case vtmHotAndColdPixelTestImageRGB888Packed:
        colourClass = kTransferRGB;
        break;
    case vtmMovingYUV422PackedRamp:
    case vtmMovingYUV422PlanarRamp:
    case vtmMovingYUV422_UYVYPackedRamp:
    case vtmMovingYUV444PackedRamp:
    case vtmMovingYUV444_UYVPackedRamp:
        colourClass = kTransferYUV;
        break;
    case vtmMovingBayerDataRamp:
    case vtmBayerWhiteBalanceTestImage:
    case vtmLeakyPixelTestImageMono8Bayer:
    case vtmHorizontalBayer12Packed_V1Ramp:
    case vtmHorizontalBayer12Packed_V2Ramp:
    case vtmHotAndColdPixelTestImageBayer:
        colourClass = kTransferBayer;
        break;
    case vtmImageDirectory:
        colourClass = parity == kBayerParityUndefined ? kTransferMono : kTransferBayer;
        break;
    default:
        break;
    }
    return static_cast<TImageBufferPixelFormat>(colourClass);
}

CVirtualDeviceFunc::CData& CVirtualDeviceFunc::DataOf(const CProcHead& head)
{
    CFuncObjData* const pData = GetData(head.GetRequestNr());
    if (!pData) {
        throw EInternalError(sprintf("CVirtualDeviceFunc: no data for request %d", head.GetRequestNr()));
    }
    return static_cast<CData&>(*pData);
}

const CVirtualDeviceFunc::RampTable& CVirtualDeviceFunc::GetRampTable()
{
    // A function-local static: built once, thread-safe, freed when the library is unloaded.
    static const RampTable table = [] {
        RampTable rows{};
        for (size_t row = 0; row < kRampTableRows; ++row) {
            for (size_t column = 0; column < kRampTableRowBytes; ++column) {
                rows[row * kRampTableRowBytes + column] = static_cast<uint8_t>(column);
            }
        }
        return rows;
    }();
    return table;
}

} // namespace zv
