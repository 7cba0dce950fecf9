#pragma once

#include "genTLFuncFixture.h"

#include "TestDriver.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/ProcHeadGenTLConsumer.h"
#include "gentlconsumer/StreamChannelData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The stream tests: the function object as the device end of a driver with a request template, on a scripted
// device with data streams, and request heads of the GenTL driver with memory of their own.
namespace zv::test {

// A wait longer than the program's time limit: a wait that an abort or a stop does not end hangs the program.
constexpr uint32_t kOutlastingWait_ms = 3600 * 1000;

// Capture memory of a head: a plain heap block.
class HeapBuffer : public CBuffer
{
public:
    HeapBuffer() : CBuffer(0, 0) {}
    ~HeapBuffer() override { FreeMemory(); }
    bool CanAutoDelete() const override { return false; }
    bool IsRingPoolBlock() const override { return false; }

protected:
    void* Allocate(uint64_t size, uint64_t& allocatedSize) override
    {
        m_memory.assign(size, 0);
        allocatedSize = size;
        return m_memory.data();
    }
    void Free() override { m_memory.clear(); }

private:
    std::vector<uint8_t> m_memory;
};

class StreamFuncTest : public GenTLFuncTest
{
protected:
    void TearDown() override
    {
        m_heads.clear();
        m_pStreamDriver.reset();
        if (m_hHeads != INVALID_ID)
            CComponentAccessor(m_hHeads).deleteList();
        GenTLFuncTest::TearDown();
    }

    // A device of flavour with streamCount data streams; extra nodes join the standard description. The function
    // object is the driver's device end; its streams are not created yet.
    TestGenTLFunc& buildStreams(const std::string& flavour, uint32_t streamCount, const std::string& extra = "",
                                const std::string& tlType = "GEV")
    {
        useProducer(flavour);
        client().setStreamCount(kPelkanDeviceID, streamCount);
        client().setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_DEVICE, kPelkanDeviceID, DEVICE_INFO_TLTYPE,
                         ScriptedValue::text(tlType));
        script(describe({}, extra));
        DetectedDeviceInfo info = makeInfo();
        if (m_deviceFamily != 0)
            info.deviceFamily = m_deviceFamily;
        DevicePelkan& device = makeDevice(info);
        device.UpdateDescriptionFileLocations();
        TestDriverConfig config;
        config.pLogWriter = &m_log;
        config.makeDeviceHead = [this](CDriver* pDriver) {
            auto pFunc = std::make_unique<TestGenTLFunc>(pDriver);
            m_pStreamFunc = pFunc.get();
            return pFunc;
        };
        m_pStreamDriver = std::make_unique<TestDriver>(device, config);
        m_pDevice = &device;
        return *m_pStreamFunc;
    }

    TestGenTLFunc& func() const { return *m_pStreamFunc; }
    StreamChannelData& channel(size_t index) const { return *func().GetStreamChannels().Get(index); }
    DEV_HANDLE deviceHandle() const { return m_pDevice->GetDeviceHandle(); }
    static std::string streamID(uint32_t index)
    {
        return CScriptedProducerClient::streamModuleID(kPelkanDeviceID, index);
    }

    void setStreamInfo(uint32_t index, int32_t command, const ScriptedValue& value)
    {
        client().setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_STREAM, streamID(index), command, value);
    }
    void setBufferInfo(uint32_t index, int32_t command, const ScriptedValue& value)
    {
        client().setInfo(SCRIPTED_TABLE_BUFFER_INFO, SCRIPTED_MODULE_STREAM, streamID(index), command, value);
    }
    static ScriptedValue flag(bool isSet)
    {
        return ScriptedValue::raw(INFO_DATATYPE_BOOL8, std::string(1, isSet ? 1 : 0));
    }

    // A request head of the driver with bytes of capture memory in its capture layout.
    ProcHeadGenTLConsumer& makeHead(size_t bytes)
    {
        if (m_hHeads == INVALID_ID)
            m_hHeads = CComponentAccessor(0).createList(
                std::string("heads_") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), 0,
                cfReadAccess | cfWriteAccess);
        HOBJ hRequest = INVALID_ID;
        const std::string name = "Entry " + std::to_string(m_heads.size());
        EXPECT_EQ(
            zvPropListDerive(&hRequest, treecalls::listOf(m_pStreamDriver->GetRequestTemplate()), name.c_str(), 1), 0);
        HOBJ hEntry = static_cast<HOBJ>(m_heads.size());
        EXPECT_EQ(zvPropListRegisterList(treecalls::listOf(m_hHeads), hRequest, &hEntry, 1), 0);
        m_heads.push_back(std::make_unique<ProcHeadGenTLConsumer>(hEntry, *m_pStreamDriver));
        ProcHeadGenTLConsumer& head = *m_heads.back();
        if (bytes != 0) {
            auto pBuffer = std::make_unique<HeapBuffer>();
            pBuffer->SizeBuffer(bytes);
            head.GetCaptureLayout().AttachBuffer(std::move(pBuffer));
            head.GetCaptureLayout().SetImageSize(bytes);
            head.SetCurrentLayout(&head.GetCaptureLayout());
        }
        return head;
    }

    uint8_t* memoryOf(ProcHeadGenTLConsumer& head) const
    {
        return head.GetCaptureLayout().GetBuffer()->GetBufferPointer();
    }

    // Announces and queues head on channel index, then the producer delivers it; the delivered handle.
    BUFFER_HANDLE deliver(uint32_t index, ProcHeadGenTLConsumer& head)
    {
        EXPECT_EQ(channel(index).AnnounceBuffer(head), GC_ERR_SUCCESS);
        EXPECT_EQ(channel(index).QueueBuffer(head.m_hBuf, 0), GC_ERR_SUCCESS);
        // Nothing is there before the delivery.
        EXPECT_EQ(channel(index).WaitForNewBuffer(0), GC_ERR_TIMEOUT);
        EXPECT_TRUE(client().deliverBuffer(streamID(index)));
        BUFFER_HANDLE hBuf = nullptr;
        EXPECT_EQ(channel(index).WaitForBuffer(1000, hBuf), GC_ERR_SUCCESS);
        return hBuf;
    }

    // The family code buildStreams gives the device; 0 keeps makeInfo's.
    uint32_t m_deviceFamily = 0;
    std::unique_ptr<TestDriver> m_pStreamDriver;
    TestGenTLFunc* m_pStreamFunc = nullptr;
    DevicePelkan* m_pDevice = nullptr;
    HOBJ m_hHeads = INVALID_ID;
    std::vector<std::unique_ptr<ProcHeadGenTLConsumer>> m_heads;
};

} // namespace zv::test
