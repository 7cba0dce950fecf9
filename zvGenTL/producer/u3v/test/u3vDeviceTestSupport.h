#pragma once

#include "praxen/DeviceAccessLock.h"
#include "praxen/InterfaceModule.h"
#include "u3v/DeviceEnumerator.h"
#include "u3v/DeviceModuleU3V_libusbx.h"
#include "u3v/U3VImpl.h"
#include "u3vCamera.h"
#include "u3vTestSupport.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "gentlcommon/GenTLExtensions.h"
#include "osAbstraction/CMutex.h"

namespace u3vtest {

// The device module with the seams the tests need.
class TestDevice : public DeviceModuleU3V_libusbx
{
public:
    using DeviceModuleU3V_libusbx::CleanUp;
    using DeviceModuleU3V_libusbx::DeviceModuleU3V_libusbx;
    // The device's threads end before this part goes.
    ~TestDevice() override { ShutdownDevice(); }

    void SetRequestId(uint16_t id) { requestId = id; }
    void SetAccessModeForTesting(uint32_t mode) { SetAccessMode(mode); }
    void DropAccessLock() { accessLock.reset(); }
    const U3VPipe* ControlInPipe() const { return controlInPipe.get(); }
    const U3VPipe* ControlOutPipe() const { return controlOutPipe.get(); }
    const U3VPipe* EventPipe() const { return eventPipe.get(); }
    uint32_t ResponseTime() const { return maxDeviceResponseTime_ms; }

    // Every result CleanUp gave.
    std::vector<bool> cleanUpResults;

protected:
    bool CleanUp() override
    {
        const bool result = DeviceModuleU3V_libusbx::CleanUp();
        cleanUpResults.push_back(result);
        return result;
    }
};

// A process that holds named mutexes (the access locks or a control-channel lock, taken when asked) until it is
// destroyed. The names are created before the constructor returns.
class LockHolder
{
public:
    LockHolder(const std::vector<std::string>& names, bool isLocked)
    {
        m_pid = zvtest::runInChild([&] {
            std::vector<std::unique_ptr<zv::CMutex>> mutexes;
            for (const std::string& name : names) {
                mutexes.push_back(std::make_unique<zv::CMutex>(false, name.c_str()));
                if (isLocked && mutexes.back()->lock(zv::kInfiniteTimeoutMs) != zv::kWaitSignalled) {
                    return false;
                }
            }
            m_ready.notify();
            m_release.wait();
            for (auto& pMutex : mutexes) {
                if (isLocked) {
                    pMutex->unlock();
                }
            }
            return true;
        });
        m_isReady = m_ready.wait();
    }
    ~LockHolder() { release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool isReady() const { return m_isReady; }
    // Lets the process release everything and end; true when it did so cleanly.
    bool release()
    {
        if (m_pid <= 0) {
            return m_hasSucceeded;
        }
        m_release.notify();
        m_hasSucceeded = zvtest::childSucceeded(m_pid);
        m_pid = -1;
        return m_hasSucceeded;
    }
    pid_t pid() const { return m_pid; }

private:
    zvtest::ProcessSignal m_ready;
    zvtest::ProcessSignal m_release;
    pid_t m_pid = -1;
    bool m_isReady = false;
    bool m_hasSucceeded = false;
};

// The access-lock names of the test camera.
inline std::string accessLockName(const char* suffix)
{
    return std::string(kDeviceID) + DeviceAccessLock::kBaseNameSuffix + suffix;
}

inline std::vector<std::string> accessLockNames(const std::vector<const char*>& suffixes)
{
    std::vector<std::string> names;
    for (const char* suffix : suffixes) {
        names.push_back(accessLockName(suffix));
    }
    return names;
}

// The fake camera below a stand-in interface, the adapter attached to the fake, and the device module on demand;
// the camera's log writer writes every level to the captured system log.
class U3VDeviceTest : public FakeUSBTest
{
protected:
    void SetUp() override
    {
        FakeUSBTest::SetUp();
        writeDebugFlags(R"(<DebugWriterList><DebugWriter name="USB3VisionDevice0" flags="111111" )"
                        R"(outputmask="010"/><DebugWriter name="zvArdex30" flags="111111" outputmask="010"/>)"
                        R"(</DebugWriterList>)");
        attachAdapter();
        m_pInterface = std::make_unique<StandInInterfaceModule>();
        m_pEnumerator = std::make_unique<libusbx::DeviceEnumerator>();
    }

    void TearDown() override
    {
        m_pDevice.reset();
        m_pEnumerator.reset();
        m_pInterface.reset();
        FakeUSBTest::TearDown();
    }

    // Adds the camera (u3vCamera unless given) with its registers; returns its fake index.
    size_t addCamera(const fakeusb::Device& device = u3vCamera())
    {
        const size_t index = fakeusb::addDevice(device);
        writeBootstrapRegisters(index);
        return index;
    }

    // Lists the fake's devices and creates the device module of record.
    TestDevice& createDevice(const zv::USBDeviceRecord& record = cameraRecord())
    {
        m_pEnumerator->enumerate(m_adapterLog, libusbx::DeviceEnumerator::kAnyID, libusbx::DeviceEnumerator::kAnyID);
        m_pDevice = std::make_unique<TestDevice>(record, 0, m_pInterface.get(), *m_pEnumerator);
        return *m_pDevice;
    }

    // The camera added first, opened in mode.
    TestDevice& openCamera(uint32_t mode = DEVICE_ACCESS_CONTROL)
    {
        addCamera();
        TestDevice& device = createDevice();
        EXPECT_EQ(device.Open(mode), GC_ERR_SUCCESS);
        return device;
    }

    // Captured lines that contain part.
    size_t linesWith(const std::string& part)
    {
        const std::vector<std::string> lines = systemLog();
        return static_cast<size_t>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; }));
    }

    // The fake's calls since the last clear that start with prefix.
    static size_t callsWith(const std::string& prefix)
    {
        const std::vector<std::string> calls = fakeusb::calls();
        return static_cast<size_t>(std::count_if(calls.begin(), calls.end(),
                                                 [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
    }

    std::unique_ptr<StandInInterfaceModule> m_pInterface;
    std::unique_ptr<libusbx::DeviceEnumerator> m_pEnumerator;
    std::unique_ptr<TestDevice> m_pDevice;
};

} // namespace u3vtest
