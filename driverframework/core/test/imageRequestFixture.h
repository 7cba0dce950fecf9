#pragma once

#include "driverframework/CDriver.h"

#include "DriverTestDoubles.h"
#include "TestDeviceHead.h"
#include "TestDriver.h"
#include "capturingLogger.h"
#include "driverframework/requestTemplate.h"
#include "kelvane/kelvane.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A driver with requests, its request worker and the image request methods called through the tree.
namespace zv::test {

// Positions of the image request methods in "Methods".
enum TImageRequestMethod : uint32_t
{
    imCreateRequestControl = 2,
    imGetInstance = 4,
    imConfigure = 5,
    imResultQueueElementCount = 6,
    imReset = 7,
    imSingle = 8,
    imUnlock = 9,
    imWaitFor = 10
};

// Exposes the request engine of the driver to the tests.
template <typename THead> class RequestTestDriver : public TestDriverWithHead<THead>
{
public:
    using TestDriverWithHead<THead>::TestDriverWithHead;
    using CDriver::WaitForQueueItem;

    // Drops the last result queue, so that the controls may name one that does not exist.
    void dropLastResultQueue() { this->m_resultQueues.pop_back(); }
};

inline ParamRecord intRecord(int value)
{
    ParamRecord record{};
    record.type = prtInt;
    record.value.intRep = value;
    return record;
}

inline ParamRecord textRecord(const char* pText)
{
    ParamRecord record{};
    record.type = prtString;
    record.value.pcRep = const_cast<char*>(pText);
    return record;
}

inline std::string valueText(HOBJ hProp)
{
    return CComponentAccessor(hProp).readValueAsString();
}

inline ZvValSlot valueSlot(HOBJ hProp, int type)
{
    ZvValSlot slot{};
    ZvValBufferView view{type, 1, &slot};
    EXPECT_EQ(zvPropGetVal(hProp, &view, 0, 1), 0) << hProp;
    return slot;
}

inline int32_t valueInt(HOBJ hProp)
{
    return valueSlot(hProp, 1).intVal;
}

inline int64_t valueInt64(HOBJ hProp)
{
    return valueSlot(hProp, 5).int64Val;
}

inline void writeValueInt(HOBJ hProp, int32_t value, int index = 0)
{
    ZvValSlot slot{};
    slot.intVal = value;
    ZvValBufferView view{1, 1, &slot};
    ASSERT_EQ(zvPropSetVal(hProp, &view, index, 1, nullptr, 0, 1), 0) << hProp;
}

// Waits, without sleeping, until condition holds or the deadline passes; whether it holds.
template <typename TCondition>
bool waitUntil(TCondition condition, std::chrono::seconds deadline = std::chrono::seconds(30))
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

template <typename THead = DeliveringTestHead> class ImageRequestTest : public CDeviceListTest
{
protected:
    static constexpr size_t kRequestCount = 4;
    // Entry of a request that holds "Image".
    static constexpr uint32_t kImageIndex = 5;

    void TearDown() override
    {
        m_pDriver.reset();
        m_pDevice.reset();
        CDeviceListTest::TearDown();
    }

    // A driver with requestCount requests (at least 1, the lowest "RequestCount"), its worker started when asked.
    RequestTestDriver<THead>& open(bool startWorker = true, size_t requestCount = kRequestCount,
                                   TestDriverConfig config = {})
    {
        m_pDevice = makeTestDevice(m_hDeviceList, "S1");
        config.pLogWriter = &m_logger;
        config.defaultRequestCount = static_cast<int32_t>(requestCount);
        m_pDriver = std::make_unique<RequestTestDriver<THead>>(*m_pDevice, config);
        EXPECT_EQ(m_pDriver->GetRequestCount(), requestCount);
        if (startWorker) {
            EXPECT_EQ(m_pDriver->StartWorkerThread(), 0);
        }
        return *m_pDriver;
    }

    RequestTestDriver<THead>& driver() { return *m_pDriver; }
    THead& head() { return m_pDriver->head(); }

    // The method's result; the call itself must succeed.
    int64_t call(TImageRequestMethod method, std::vector<ParamRecord> records)
    {
        int64_t result = 0;
        EXPECT_EQ(zvMethCall(entryIn(m_pDriver->GetMethodsList(), method), records.empty() ? nullptr : records.data(),
                             records.size(), &result, 1),
                  0)
            << method;
        return result;
    }
    int64_t single(int requestCtrlNr = 0) { return call(imSingle, {intRecord(requestCtrlNr)}); }
    int64_t waitFor(int timeout_ms, int queueNr = 0)
    {
        return call(imWaitFor, {intRecord(timeout_ms), intRecord(queueNr)});
    }
    int64_t unlock(int requestNr) { return call(imUnlock, {intRecord(requestNr)}); }
    int64_t reset() { return call(imReset, {intRecord(0), intRecord(0)}); }
    int64_t elementCount(int queueNr) { return call(imResultQueueElementCount, {intRecord(queueNr)}); }

    HOBJ requestEntry(size_t requestNr, uint32_t index) const
    {
        return entryIn(m_pDriver->GetRequest(requestNr)->GetRequestList(), index);
    }
    std::string stateOf(size_t requestNr) const { return valueText(requestEntry(requestNr, kRequestStateIndex)); }
    HOBJ infoEntry(size_t requestNr, uint32_t index) const
    {
        return entryIn(requestEntry(requestNr, kRequestInfoIndex), index);
    }
    // Entry of "Image" by name.
    HOBJ imageEntry(size_t requestNr, const char* pName) const
    {
        return CComponentAccessor(requestEntry(requestNr, kImageIndex)).findComponent(pName, 0, 0);
    }
    HOBJ baseControlEntry(uint32_t index) const
    {
        return entryIn(entryIn(m_pDriver->GetRequestControlsList(), 0), index);
    }
    HOBJ statistic(uint32_t index) const { return m_pDriver->GetStatisticsEntry(index); }

    std::vector<std::string> messagesWith(const std::string& text) const
    {
        std::vector<std::string> found;
        for (const std::string& message : m_logger.messages()) {
            if (message.find(text) != std::string::npos) {
                found.push_back(message);
            }
        }
        return found;
    }

    CCapturingLogger m_logger;
    std::unique_ptr<DeviceBase> m_pDevice;
    std::unique_ptr<RequestTestDriver<THead>> m_pDriver;
};

} // namespace zv::test
