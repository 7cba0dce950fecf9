/*
 * Gives tests a ready driver, a setting and one request in the property tree, together with short
 * helpers that read and write single tree entries. SetUp builds these from the outside in: device
 * list, device, driver, test list, setting, request, and then caches the handles that the
 * accessors at the end of the fixture index into. TearDown takes them down in the opposite
 * direction. The helpers report a failed read or derivation as a test failure and still return, so
 * a test can go on after one.
 */
#pragma once

#include "base/LogMsgWriter.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/CImageBuffer.h"
#include "driverframework/CProcHead.h"
#include "driverframework/bufferPartList.h"
#include "driverframework/requestTemplate.h"

#include "TestDriver.h"
#include "accessorTestTree.h"
#include "capturingLogger.h"
#include "loggerTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zv::test {

constexpr uint32_t kRW = cfReadAccess | cfWriteAccess;

inline ParamRecord param(HOBJ hObj, int32_t paramID)
{
    ParamRecord out{};
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
    // that returns one. After a failure the caller still gets the record, which started out
    // zeroed.
    EXPECT_EQ(zvCompGetParam(hObj, paramID, nullptr, 0, &out, 1, 1), 0) << "parameter " << paramID;
    return out;
}

inline HOBJ firstEntry(HOBJ hListComponent)
{
    return param(hListComponent, pidFirstChild).value.hObj;
}

inline uint32_t changeCounter(HOBJ hObj)
{
    return param(hObj, pidChangeCounter).value.uintRep;
}

inline HOBJ addList(HOBJ hListComponent, const std::string& name, uint32_t index = 0xFFFF)
{
    return CComponentAccessor(hListComponent).createList(name, 0, kRW, index);
}

inline void writeInt64(HOBJ hProp, int64_t value)
{
    ZvValSlot slot{};
    slot.int64Val = value;
    // The type number must fit the slot member that is filled: these helpers pair 5 with int64Val,
    // 3 with ptrVal and 2 with doubleVal.
    writeSlot(hProp, 5, slot);
}

inline void writePtr(HOBJ hProp, void* pValue)
{
    ZvValSlot slot{};
    slot.ptrVal = pValue;
    writeSlot(hProp, 3, slot);
}

inline int64_t readInt64(HOBJ hProp, int index = 0)
{
    return readSlot(hProp, 5, index).int64Val;
}

inline double readDouble(HOBJ hProp)
{
    return readSlot(hProp, 2).doubleVal;
}

inline void* readPtr(HOBJ hProp)
{
    return readSlot(hProp, 3).ptrVal;
}

// A test driver on a device of its own (its messages go to m_logger; every request information value supported),
// and a list per test in the tree's "root" list holding one request list derived from the driver's request
// template, at kRequestNr of "Requests". Every "RequestInfo" switch of the driver's "Setting" template is on.
class CRequestTreeTest : public zvtest::LoggerTestEnvironment
{
protected:
    static constexpr uint32_t kRequestNr = 3;
    // The standard chain behind the device head.
    static constexpr uint32_t kStageCount = 14;
    static constexpr uint32_t kRequestInfoIndex = 5;

    void SetUp() override
    {
        LoggerTestEnvironment::SetUp();
        // The name of the running test goes into both root lists and the device name, so tests
        // with different names do not share entries.
        const std::string testName = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_hDeviceList = CComponentAccessor(0).createList("prochead_devices_" + testName, 0, kRW);
        // A failed ASSERT leaves only SetUp, but GoogleTest then skips the test body, so no test
        // runs on an invalid handle.
        ASSERT_NE(m_hDeviceList, INVALID_ID);
        m_pDevice = makeTestDevice(m_hDeviceList, "RT" + testName);
        TestDriverConfig config;
        config.pLogWriter = &m_logger;
        config.supportedRequestInfo = {3, 4, 5, 6, 7, 8};
        m_pDriver = std::make_unique<TestDriver>(*m_pDevice, config);
        // The tests count the messages of what they call, not those of the open.
        m_logger.clear();
        m_hTest = CComponentAccessor(0).createList("prochead_" + testName, 0, kRW);
        ASSERT_NE(m_hTest, INVALID_ID);
        m_hHidden = m_pDriver->GetHiddenList();
        m_hImageBufferTemplate = m_pDriver->GetImageBufferTemplate();
        m_hBufferPartTemplate = m_pDriver->GetBufferPartTemplate();
        buildSetting();
        m_hDriverInfo = m_pDriver->GetInfoList();
        m_hAlignment = entryAt(m_hDriverInfo, 6);
        m_hRequests = addList(m_hTest, "Requests");
        m_hRequest = deriveRequest();
        // The qualification is needed: the fixture has a member of the same name, which would hide
        // the constant of the namespace.
        m_hInfo = entryAt(m_hRequest, zv::kRequestInfoIndex);
        m_hStageResults = entryAt(m_hInfo, kInfoImageProcessingResultsIndex);
    }

    void TearDown() override
    {
        // The order matters: the test list holds the request derived from the driver's template,
        // the driver was built on the device, and the device was made in the device list. Each one
        // goes before what it was made from.
        CComponentAccessor(m_hTest).deleteList();
        m_pDriver.reset();
        m_pDevice.reset();
        CComponentAccessor(m_hDeviceList).deleteList();
        LoggerTestEnvironment::TearDown();
    }

    ProcHeadDriverView& driverView() const { return *m_pDriver; }

    HOBJ requestEntry(uint32_t index) const { return entryAt(m_hRequest, index); }
    HOBJ infoEntry(uint32_t index) const { return entryAt(m_hInfo, index); }
    HOBJ stageResult(uint32_t chainIndex) const { return entryAt(m_hStageResults, chainIndex); }
    HOBJ imageEntry(uint32_t index) const { return entryAt(requestEntry(5), index); }

    // Declared ahead of the driver, which gets a pointer to it in its config. Members are
    // destroyed in reverse order, so the logger outlives the driver even without the reset in
    // TearDown.
    CCapturingLogger m_logger;
    HOBJ m_hDeviceList = INVALID_ID;
    std::unique_ptr<DeviceBase> m_pDevice;
    std::unique_ptr<TestDriver> m_pDriver;
    HOBJ m_hTest = INVALID_ID;
    HOBJ m_hHidden = INVALID_ID;
    HOBJ m_hImageBufferTemplate = INVALID_ID;
    HOBJ m_hBufferPartTemplate = INVALID_ID;
    HOBJ m_hSetting = INVALID_ID;
    HOBJ m_hRequestInfo = INVALID_ID;
    HOBJ m_hDriverInfo = INVALID_ID;
    HOBJ m_hAlignment = INVALID_ID;
    HOBJ m_hRequests = INVALID_ID;
    HOBJ m_hRequest = INVALID_ID;
    HOBJ m_hInfo = INVALID_ID;
    HOBJ m_hStageResults = INVALID_ID;

private:
    void buildSetting()
    {
        m_hSetting = m_pDriver->GetSettingTemplate();
        m_hRequestInfo = entryAt(m_hSetting, kSettingRequestInfoIndex);
        for (uint32_t i = 0; i < 9; ++i) {
            writeInt(entryAt(m_hRequestInfo, i), 1);
        }
    }

    HOBJ deriveRequest() const
    {
        HOBJ hRequest = INVALID_ID;
        EXPECT_EQ(
            zvPropListDerive(&hRequest, param(m_pDriver->GetRequestTemplate(), pidListHandle).value.hObj, "Entry 3", 1),
            0);
        // The variable goes in as the wanted position, 3, and is used afterwards as the handle of
        // the registered request.
        HOBJ hEntry = kRequestNr;
        EXPECT_EQ(zvPropListRegisterList(param(m_hRequests, pidListHandle).value.hObj, hRequest, &hEntry, 1), 0);
        return hEntry;
    }
};

} // namespace zv::test
