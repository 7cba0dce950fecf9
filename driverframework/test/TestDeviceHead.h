#pragma once

#include "driverframework/CDeviceFuncObj.h"

#include "base/Exceptions.h"
#include "driverframework/CDriver.h"
#include "driverframework/CMemMGR.h"
#include "driverframework/CProcHead.h"
#include "driverframework/DriverStatistics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace zv::test {

// A device end without a device. Counts the calls the driver core makes, answers acquisition start and stop
// with the base's answers unless told otherwise, and throws m_error from both and from the firmware update when it is
// set.
class TestDeviceHead : public CDeviceFuncObj
{
public:
    explicit TestDeviceHead(CDriver* pDriver = nullptr) : CDeviceFuncObj(pDriver) {}

    int Execute(CProcHead& /*head*/) override
    {
        ++m_executeCount;
        return m_executeResult;
    }
    std::unique_ptr<CFuncObjData> CreateData() override { return std::make_unique<CDeviceFuncData>(); }
    TImageBufferPixelFormat GetTransferFormat(HOBJ /*hSetting*/) override { return m_transferFormat; }
    // Format negotiation: the device delivers m_deliveredFormat where a test sets one (else the current format stays
    // as the test left it); notes what the stages behind asked for. Any thread: applications queue requests from
    // several at once.
    int Prepare(CProcHead& head) override
    {
        std::scoped_lock lock(m_preparedMutex);
        m_preparedDestination = head.GetProcessingParameters().destinationPixelFormat;
        m_preparedCandidates = head.GetProcessingParameters().candidateInputFormats;
        if (m_deliveredFormat) {
            head.GetProcessingParameters().currentPixelFormat = *m_deliveredFormat;
        }
        return m_prepareResult;
    }

    int DeviceControl(int32_t code, const int64_t* pArguments, int32_t argumentCount) override
    {
        m_deviceControls.push_back(code);
        if (pArguments && argumentCount > 0) {
            m_lastArguments.assign(pArguments, pArguments + argumentCount);
        }
        return CDeviceFuncObj::DeviceControl(code, pArguments, argumentCount);
    }
    void OnRequestDiscarded(CProcHead& /*head*/) override { ++m_discardedCount; }
    int StartAcquisition() override
    {
        ++m_startCount;
        throwIfAsked();
        return m_acquisitionResult ? *m_acquisitionResult : CDeviceFuncObj::StartAcquisition();
    }
    int StopAcquisition() override
    {
        ++m_stopCount;
        throwIfAsked();
        return m_acquisitionResult ? *m_acquisitionResult : CDeviceFuncObj::StopAcquisition();
    }
    int UpdateFirmware() override
    {
        ++m_firmwareUpdateCount;
        throwIfAsked();
        return CDeviceFuncObj::UpdateFirmware();
    }
    int OnDigitalInputsRead(HOBJ hComponent) override
    {
        m_digitalInputsRead.push_back(hComponent);
        return 0;
    }

    // Defective pixel services: the base's answers unless the test sets what the device holds.
    bool IsDefectivePixelDataSupported(bool* pIsWritable) override
    {
        if (!m_defectivePixelSupport) {
            return CDeviceFuncObj::IsDefectivePixelDataSupported(pIsWritable);
        }
        if (pIsWritable) {
            *pIsWritable = m_defectivePixelSupport->isWritableFlag;
        }
        return true;
    }
    int ExecuteDefectivePixelDataCommand() override
    {
        return m_defectivePixelSupport ? m_defectivePixelSupport->commandResult
                                       : CDeviceFuncObj::ExecuteDefectivePixelDataCommand();
    }
    bool IsDefectivePixelDataWritable() override
    {
        return m_defectivePixelSupport ? m_defectivePixelSupport->isWritable
                                       : CDeviceFuncObj::IsDefectivePixelDataWritable();
    }
    int ReadDefectivePixelDataFromDevice(std::vector<int32_t>& x, std::vector<int32_t>& y) override
    {
        ++m_defectivePixelReadCount;
        if (!m_defectivePixelSupport) {
            return CDeviceFuncObj::ReadDefectivePixelDataFromDevice(x, y);
        }
        x = m_defectivePixelSupport->x;
        y = m_defectivePixelSupport->y;
        return m_defectivePixelSupport->readResult;
    }
    int WriteDefectivePixelDataToDevice(const std::vector<int32_t>& x, const std::vector<int32_t>& y) override
    {
        m_defectivePixelsWritten.push_back({x, y});
        return m_defectivePixelSupport ? m_defectivePixelSupport->writeResult
                                       : CDeviceFuncObj::WriteDefectivePixelDataToDevice(x, y);
    }
    int GetDefectivePixelMaxCount(uint32_t& count) override
    {
        if (!m_defectivePixelSupport) {
            return CDeviceFuncObj::GetDefectivePixelMaxCount(count);
        }
        count = m_defectivePixelSupport->maxCount;
        return 0;
    }
    int GetDeviceSpecificDefectivePixelCount(uint32_t& count) override
    {
        if (!m_defectivePixelSupport) {
            return CDeviceFuncObj::GetDeviceSpecificDefectivePixelCount(count);
        }
        count = m_defectivePixelSupport->deviceSpecificCount;
        return 0;
    }
    struct DefectivePixelDevice
    {
        std::vector<int32_t> x;
        std::vector<int32_t> y;
        bool isWritableFlag = true;
        bool isWritable = true;
        int commandResult = 0;
        int readResult = 0;
        int writeResult = 0;
        uint32_t maxCount = 1024;
        uint32_t deviceSpecificCount = 0;
    };
    struct DefectivePixelLists
    {
        std::vector<int32_t> x;
        std::vector<int32_t> y;
    };
    // Unset: the device supports no defective pixel data.
    std::optional<DefectivePixelDevice> m_defectivePixelSupport;
    int m_defectivePixelReadCount = 0;
    std::vector<DefectivePixelLists> m_defectivePixelsWritten;
    // ---- end of defective pixel services ----

    int m_executeResult = 0;
    int m_executeCount = 0;
    TImageBufferPixelFormat m_transferFormat = ibpfMono8;
    std::vector<int32_t> m_deviceControls;
    std::vector<int64_t> m_lastArguments;
    int m_discardedCount = 0;
    // Answer of acquisition start and stop instead of the base's.
    std::optional<int> m_acquisitionResult;
    // Thrown by acquisition start and stop and by the firmware update when set.
    std::optional<Ezv> m_error;
    int m_startCount = 0;
    int m_stopCount = 0;
    int m_firmwareUpdateCount = 0;
    std::vector<HOBJ> m_digitalInputsRead;
    // Format negotiation: the answer of Prepare, the format it delivers and what it saw.
    int m_prepareResult = 0;
    std::optional<TImageBufferPixelFormat> m_deliveredFormat;
    // Read once no Prepare runs.
    TImageBufferPixelFormat m_preparedDestination = ibpfAuto;
    std::vector<TImageBufferPixelFormat> m_preparedCandidates;

    // ---- Colour processing: device transfer format ----
    // Makes GetTransferFormat answer a transfer format class (1 mono, 2 Bayer) as a driver's device end does.
    void setTransferFormatClass(int formatClass)
    {
        m_transferFormat = static_cast<TImageBufferPixelFormat>(formatClass);
    }

private:
    void throwIfAsked() const
    {
        if (m_error) {
            throw *m_error;
        }
    }

    // Guards what Prepare notes.
    std::mutex m_preparedMutex;
};

// A device end that captures like a camera: installs a Mono8 640x480 buffer into the request's device data, writes
// a ramp ((x + y) mod 256) and the frame information, sets the request's result and runs its successor (the chain
// up to the buffer stage, which hands the request back to the driver). Also prepares "CurrentRequestLayout".
class DeliveringTestHead : public TestDeviceHead
{
public:
    static constexpr int32_t kWidth = 640;
    static constexpr int32_t kHeight = 480;

    using TestDeviceHead::TestDeviceHead;

    int Execute(CProcHead& head) override
    {
        ++m_executeCount;
        return deliver(head);
    }
    int ProcessRequest(CProcHead& head) override
    {
        ++m_processRequestCount;
        return CDeviceFuncObj::ProcessRequest(head);
    }
    int PrepareBuffer(CProcHead& head) override
    {
        CImageLayout2D* pLayout = &static_cast<CDeviceFuncData*>(GetData(head.GetRequestNr()))->m_layout;
        GetDriver()->InstallBuffer(head, pLayout, ibpfMono8, kWidth, kHeight, false, 0, 0, 0);
        head.SetCurrentLayout(pLayout);
        return 0;
    }

    // Fills the request as a capture would and runs the rest of the chain; any thread.
    int deliver(CProcHead& head)
    {
        CImageLayout2D* pLayout = &static_cast<CDeviceFuncData*>(GetData(head.GetRequestNr()))->m_layout;
        GetDriver()->InstallBuffer(head, pLayout, ibpfMono8, kWidth, kHeight, false, 0, 0, 0);
        if (m_writeRamp) {
            uint8_t* const pPixels = pLayout->GetBuffer()->GetBufferPointer();
            const uint32_t pitch = pLayout->GetLinePitch(0);
            for (int32_t y = 0; y < kHeight; ++y) {
                for (int32_t x = 0; x < kWidth; ++x) {
                    pPixels[static_cast<size_t>(y) * pitch + static_cast<size_t>(x)] = static_cast<uint8_t>(x + y);
                }
            }
        }
        const int64_t frameNr = m_frameNr.fetch_add(1);
        head.SetFrameNr(frameNr);
        head.SetFrameID(frameNr);
        head.SetTimeStamp_us(1000 * (frameNr + 1));
        head.SetDeviceTimeStamp_us(static_cast<uint64_t>(1000 * (frameNr + 1)));
        head.SetResult(m_result);
        head.SetCompletionFlag(m_completeRequests);
        head.SetCurrentLayout(pLayout);
        return GetSuccessor() ? GetSuccessor()->Execute(head) : 0;
    }

    // The result every request gets.
    std::atomic<int32_t> m_result{0};
    // Set: requests go back as completed (code 13).
    std::atomic<bool> m_completeRequests{false};
    bool m_writeRamp = true;
    std::atomic<int> m_processRequestCount{0};
    std::atomic<int64_t> m_frameNr{0};
};

// A DeliveringTestHead that holds every request it is given until the test releases it.
class HoldingTestHead : public DeliveringTestHead
{
public:
    using DeliveringTestHead::DeliveringTestHead;

    // Clear: the worker leaves new requests in the request queue.
    bool IsActive() const override { return m_active; }
    int DeviceControl(int32_t code, const int64_t* pArguments, int32_t argumentCount) override
    {
        const int result = TestDeviceHead::DeviceControl(code, pArguments, argumentCount);
        ++m_deviceControlCount;
        return result;
    }
    int Execute(CProcHead& head) override
    {
        ++m_executeCount;
        std::scoped_lock lock(m_mutex);
        m_held.push_back(&head);
        m_changed.notify_all();
        return 0;
    }

    // Whether count requests are held before the deadline.
    bool waitForHeld(size_t count, std::chrono::seconds deadline = std::chrono::seconds(30))
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, deadline, [&] { return m_held.size() >= count; });
    }
    size_t heldCount()
    {
        std::scoped_lock lock(m_mutex);
        return m_held.size();
    }
    // Delivers the oldest held request on the calling thread.
    void releaseOne()
    {
        CProcHead* pHead = nullptr;
        {
            std::scoped_lock lock(m_mutex);
            ASSERT_FALSE(m_held.empty());
            pHead = m_held.front();
            m_held.erase(m_held.begin());
        }
        deliver(*pHead);
    }

    std::atomic<bool> m_active{true};
    // Device controls handled, counted after the base recorded them.
    std::atomic<int> m_deviceControlCount{0};

private:
    // Guards m_held.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<CProcHead*> m_held;
};

// ---- Look-up table loading ----
// A device end that loads look-up tables into the camera: adds "Hardware" and the camera mappings to the LUT stage's
// features of the setting template and notes, in each Prepare, the LUT data the request carries.
class LUTLoadingTestHead : public TestDeviceHead
{
public:
    using TestDeviceHead::TestDeviceHead;

    // hLUTOperationsFirst: the first entry of "LUTOperations" in the setting template.
    static void AddHardwareLUTSupport(HOBJ hLUTOperationsFirst)
    {
        const HOBJ hImplementation = (hLUTOperationsFirst & 0xFFFF0000u) | 3;
        const HOBJ hMappingHardware = (hLUTOperationsFirst & 0xFFFF0000u) | 4;
        ASSERT_EQ(zvPropRegisterTranslationEntry(hImplementation, "Hardware", 0, 1), 0);
        ASSERT_EQ(zvPropRegisterTranslationEntry(hMappingHardware, "10To10", 0xA000A, 1), 0);
        ASSERT_EQ(zvPropRegisterTranslationEntry(hMappingHardware, "12To10", 0xC000A, 1), 0);
    }

    // Any thread.
    int Prepare(CProcHead& head) override
    {
        std::scoped_lock lock(m_preparedMutex);
        m_preparedLUTData.push_back(head.GetLUTData());
        return m_prepareResult;
    }

    // Read once no Prepare runs.
    std::vector<CProcHead::LUTData> m_preparedLUTData;
    int m_prepareResult = 0;

private:
    // Guards m_preparedLUTData.
    std::mutex m_preparedMutex;
};
// ---- end of look-up table loading ----

} // namespace zv::test
