#pragma once

#include "producerTestEnvironment.h"

#include "gentlcommon/GenTL.h"
#include "gentlcommon/GenTLExtensions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace zv::test {

// The exported functions in process, on the fake technologies: a GigE Vision interface "IF_GEV" with the cameras
// "CAM_A" and "CAM_B" and a USB3 Vision interface "IF_U3V" with "CAM_C"; the library initialised.
class GenTLFunctionsTest : public InitialisedProducerTest
{
protected:
    void SetUp() override
    {
        InitialisedProducerTest::SetUp();
        setFakeInterfaces("GEV", {FakeInterface("IF_GEV", "GigE adapter", {FakeDevice("CAM_A"), FakeDevice("CAM_B")})});
        setFakeInterfaces("U3V", {FakeInterface("IF_U3V", "USB controller", {FakeDevice("CAM_C")})});
    }

    TL_HANDLE openTL()
    {
        TL_HANDLE hTL = nullptr;
        EXPECT_EQ(TLOpen(&hTL), GC_ERR_SUCCESS);
        return hTL;
    }

    // The transport layer (opened unless it is) and its interface id, opened once with its device list updated.
    IF_HANDLE openIF(const std::string& id)
    {
        if (m_hTL == nullptr)
            m_hTL = openTL();
        if (const auto it = m_interfaces.find(id); it != m_interfaces.end())
            return it->second;
        IF_HANDLE hIF = nullptr;
        EXPECT_EQ(TLOpenInterface(m_hTL, id.c_str(), &hIF), GC_ERR_SUCCESS);
        EXPECT_EQ(IFUpdateDeviceList(hIF, nullptr, 0), GC_ERR_SUCCESS);
        m_interfaces[id] = hIF;
        return hIF;
    }

    // The camera id of the GigE Vision interface, opened for control.
    DEV_HANDLE openDevice(const std::string& id = "CAM_A")
    {
        DEV_HANDLE hDevice = nullptr;
        EXPECT_EQ(IFOpenDevice(openIF("IF_GEV"), id.c_str(), DEVICE_ACCESS_CONTROL, &hDevice), GC_ERR_SUCCESS);
        return hDevice;
    }

    DS_HANDLE openStream(DEV_HANDLE hDevice, uint32_t index = 0)
    {
        char id[256] = {};
        size_t size = sizeof(id);
        EXPECT_EQ(DevGetDataStreamID(hDevice, index, id, &size), GC_ERR_SUCCESS);
        DS_HANDLE hStream = nullptr;
        EXPECT_EQ(DevOpenDataStream(hDevice, id, &hStream), GC_ERR_SUCCESS);
        return hStream;
    }

    // The error-level lines that name function.
    std::vector<std::string> errorsOf(const std::string& function) const
    {
        std::vector<std::string> found;
        for (const std::string& line : errors()) {
            if (line.rfind(function + ":", 0) == 0 || line.rfind(function + "(", 0) == 0)
                found.push_back(line);
        }
        return found;
    }

    // The stored error left untouched by a call: seeded with a known error first.
    static void seedLastError()
    {
        size_t size = 0;
        ASSERT_EQ(GCGetPortInfo(nullptr, PORT_INFO_ID, nullptr, nullptr, &size), GC_ERR_INVALID_HANDLE);
    }

    // Whether predicate holds within a generous deadline (the capture thread's work).
    template <typename P> static bool eventually(P predicate)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!predicate()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    TL_HANDLE m_hTL = nullptr;
    std::map<std::string, IF_HANDLE> m_interfaces;
};

} // namespace zv::test
