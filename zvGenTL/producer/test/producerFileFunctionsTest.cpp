// The test producer file as a consumer reaches a camera through it: dlopen, every function resolved through the
// header's function types, from TLOpen to a register read of the remote device.
#include "loggerTestEnvironment.h"

#include "gentlcommon/GenTL.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace zv::test {
namespace {

using PScriptFakeCameras = GC_ERROR (*)(const char* script);

// The loaded test producer; unloaded at destruction.
class LoadedTestProducer
{
public:
    // RTLD_NOW resolves every symbol at once, so a producer with an undefined function fails here
    // and not at its first call. RTLD_LOCAL keeps its exports out of the global scope, so they are
    // reached through dlsym only. A failed load does not throw; isLoaded tells.
    LoadedTestProducer() : m_handle(dlopen(ZV_PRAXEN_TEST_PRODUCER, RTLD_NOW | RTLD_LOCAL)) {}
    ~LoadedTestProducer()
    {
        if (m_handle != nullptr)
            dlclose(m_handle);
    }
    // A copy would close the same library handle a second time.
    LoadedTestProducer(const LoadedTestProducer&) = delete;
    LoadedTestProducer& operator=(const LoadedTestProducer&) = delete;

    bool isLoaded() const { return m_handle != nullptr; }

    // The export name, which must exist.
    template <typename T> T function(const char* name) const
    {
        // Nothing checks that T matches the export: the caller must pair the name with its own
        // function type.
        auto pFunction = reinterpret_cast<T>(dlsym(m_handle, name));
        // Only records the failure and still returns null, so callers must test the pointer before
        // they call it.
        EXPECT_NE(pFunction, nullptr) << name;
        return pFunction;
    }

private:
    void* m_handle;
};

using ProducerFileFunctions = zvtest::LoggerTestEnvironment;

TEST_F(ProducerFileFunctions, ReadsAScriptedRemoteRegisterFromTLOpenOn)
{
    LoadedTestProducer producer;
    ASSERT_TRUE(producer.isLoaded()) << dlerror();
    const auto script = producer.function<PScriptFakeCameras>("zvTestScriptFakeTechnology");
    ASSERT_NE(script, nullptr);
    // The script has to be in place before TLOpen, which builds its modules from it. Numbers in a
    // register line are hexadecimal without a prefix: "100 CAFEF00D" is the value 0xCAFEF00D at
    // address 0x100, read back below.
    ASSERT_EQ(script("enumerator GEV scripted GigE Vision\n"
                     "interface GEV IF_0 first adapter\n"
                     "device IF_0 CAM_0 SN0001\n"
                     "register CAM_0 100 CAFEF00D\n"),
              GC_ERR_SUCCESS);
    const auto initLib = producer.function<PGCInitLib>("GCInitLib");
    const auto closeLib = producer.function<PGCCloseLib>("GCCloseLib");
    const auto tlOpen = producer.function<PTLOpen>("TLOpen");
    const auto tlClose = producer.function<PTLClose>("TLClose");
    const auto openInterface = producer.function<PTLOpenInterface>("TLOpenInterface");
    const auto openDevice = producer.function<PIFOpenDevice>("IFOpenDevice");
    const auto getPort = producer.function<PDevGetPort>("DevGetPort");
    const auto readPort = producer.function<PGCReadPort>("GCReadPort");
    const auto closeDevice = producer.function<PDevClose>("DevClose");
    const auto closeInterface = producer.function<PIFClose>("IFClose");
    // One check for all pointers, made before the first call, since a missing export would
    // otherwise be a call through null.
    ASSERT_TRUE(initLib && closeLib && tlOpen && tlClose && openInterface && openDevice && getPort && readPort &&
                closeDevice && closeInterface);

    ASSERT_EQ(initLib(), GC_ERR_SUCCESS);
    TL_HANDLE hTL = nullptr;
    ASSERT_EQ(tlOpen(&hTL), GC_ERR_SUCCESS);
    IF_HANDLE hIF = nullptr;
    ASSERT_EQ(openInterface(hTL, "IF_0", &hIF), GC_ERR_SUCCESS);
    DEV_HANDLE hDevice = nullptr;
    ASSERT_EQ(openDevice(hIF, "CAM_0", DEVICE_ACCESS_CONTROL, &hDevice), GC_ERR_SUCCESS);
    PORT_HANDLE hPort = nullptr;
    ASSERT_EQ(getPort(hDevice, &hPort), GC_ERR_SUCCESS);
    uint32_t value = 0;
    size_t size = sizeof(value);
    EXPECT_EQ(readPort(hPort, 0x100, &value, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(value, 0xCAFEF00Du);
    EXPECT_EQ(size, sizeof(value));
    // Closing runs from the device up to the library. These are EXPECTs so that one failing close
    // does not skip the rest.
    EXPECT_EQ(closeDevice(hDevice), GC_ERR_SUCCESS);
    EXPECT_EQ(closeInterface(hIF), GC_ERR_SUCCESS);
    EXPECT_EQ(tlClose(hTL), GC_ERR_SUCCESS);
    EXPECT_EQ(closeLib(), GC_ERR_SUCCESS);
}

} // namespace
} // namespace zv::test
