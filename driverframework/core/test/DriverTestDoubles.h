#pragma once

#include "driverframework/DeviceBase.h"
#include "driverframework/DeviceEnumerator.h"
#include "driverframework/DriverConfiguratorWithCustomFeatureListSupport.h"
#include "driverframework/customFeaturesFile.h"

#include "accessorTestTree.h"
#include "base/LogMsgWriter.h"
#include "kelvane/kelvane.h"
#include "loggerTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Doubles of the driver core for tests that run before a real driver and the device manager exist: a device, an
// enumerator and a fixture with a device list of its own.
namespace zv::test {

// The calling thread's last error of the property tree: code and text.
inline std::pair<int32_t, std::string> threadLastError()
{
    int32_t code = 0;
    char text[1024] = {};
    size_t size = sizeof(text);
    kelvaneGetLastError(&code, text, &size);
    return {code, text};
}

// Whether the component carries cfInvisible.
inline bool hasInvisibleFlag(HOBJ hObj)
{
    return (queryParam(hObj, pidFlags).value.uintRep & cfInvisible) != 0;
}

// The translation dictionary of a property in registration order.
inline std::vector<std::pair<std::string, int32_t>> dictionaryOf(HOBJ hProp)
{
    const uint32_t size = queryParam(hProp, pidDictSize).value.uintRep;
    std::vector<ZvValSlot> names(size);
    std::vector<ZvValSlot> values(size);
    ZvValBufferView nameView{4, size, names.data()};
    ZvValBufferView valueView{1, size, values.data()};
    EXPECT_EQ(zvPropGetTranslationTable(hProp, &nameView, &valueView, 1), 0);
    std::vector<std::pair<std::string, int32_t>> dictionary;
    for (uint32_t i = 0; i < size; ++i) {
        dictionary.emplace_back(names[i].textVal, values[i].intVal);
    }
    return dictionary;
}

// Constructor arguments of a TestDevice.
struct TestDeviceConfig
{
    std::string product = "P2";
    std::string modelName = "M4";
    std::string family = "F3";
    std::string familyName = "FN5";
    std::string serial = "S1";
    std::string driverLibName = "testdriverlib";
    std::string deviceVersion = "HW1";
    int32_t firmwareVersion = 66051;
    int32_t deviceID = 7;
    int32_t state = 1;
    int32_t deviceClass = 1;
    std::string firmwareVersionText = "1.2.3";
    std::string logWriterName;
    int16_t defaultRequestCount = 4;
};

// A device without hardware. Counts its destruction in *pDestroyedCount when that is given.
class TestDevice : public DeviceBase
{
public:
    TestDevice(HOBJ hDeviceList, const TestDeviceConfig& config, int* pDestroyedCount = nullptr)
        : DeviceBase(hDeviceList, config.product, config.modelName, config.family, config.familyName, config.serial,
                     config.driverLibName, config.deviceVersion, config.firmwareVersion, config.deviceID, config.state,
                     config.deviceClass, config.firmwareVersionText, config.logWriterName, config.defaultRequestCount),
          m_pDestroyedCount(pDestroyedCount)
    {
    }
    ~TestDevice() override
    {
        if (m_pDestroyedCount) {
            ++*m_pDestroyedCount;
        }
    }

    std::string GetDriverLibraryName() const override { return "testdriver"; }
    int GetUserDataMemorySize() override { return m_userDataMemoryBytes; }
    // Keeps the image as the device's memory.
    int WriteToHardware(const void* pData, size_t sizeBytes) override
    {
        const auto* pBytes = static_cast<const uint8_t*>(pData);
        m_writtenImages.emplace_back(pBytes, pBytes + sizeBytes);
        return 0;
    }
    HOBJ GetCallbackListHandle(HOBJ hDefault) override
    {
        return m_hCallbackList == INVALID_ID ? hDefault : m_hCallbackList;
    }

    HOBJ entryList() const { return m_hDeviceListEntry.hObj(); }
    HOBJ entry(uint32_t index) const { return GetEntry(index); }
    HOBJ stateEntry() const { return m_hState.hObj(); }
    HOBJ hwUpdateResultEntry() const { return m_hHWUpdateResult.hObj(); }
    void setUserDataEntries(HOBJ hEntries) { m_hUserDataEntries = hEntries; }
    // Hands the callback to the device, which deletes it when it is destroyed.
    void adoptUserDataValidationCallback(uint64_t hCallback)
    {
        m_pUserDataValidationCallback = std::make_unique<uint64_t>(hCallback);
    }

    // 512 bytes, as the devices that carry user data have.
    int m_userDataMemoryBytes = 512;
    std::vector<std::vector<uint8_t>> m_writtenImages;
    // The list GetCallbackListHandle gives; INVALID_ID gives the handle passed in.
    HOBJ m_hCallbackList = INVALID_ID;

private:
    int* m_pDestroyedCount;
};

// An enumerator whose reachable devices are the configs in m_reachable.
class TestEnumerator : public DeviceEnumerator
{
public:
    TestEnumerator(HOBJ hDeviceList, const ILogMsgWriter* pLogWriter, int* pDestroyedCount = nullptr)
        : DeviceEnumerator(hDeviceList, pLogWriter), m_pDestroyedCount(pDestroyedCount)
    {
    }

    int Enumerate() override
    {
        for (const TestDeviceConfig& config : m_reachable) {
            if (m_devices.find(config.serial) == m_devices.end()) {
                m_devices.emplace(config.serial, std::make_unique<TestDevice>(m_hDeviceList, config, m_pDestroyedCount));
            }
        }
        return static_cast<int>(m_devices.size());
    }

    // A map entry that holds no device object.
    void addEmptySlot(const std::string& serial) { m_devices[serial] = nullptr; }
    HOBJ callbacks() const { return m_hCallbacks; }

    std::vector<TestDeviceConfig> m_reachable;

private:
    int* m_pDestroyedCount;
};

// A temporary data directory with its log directory (the debug-flags file goes there), a device list in the
// property tree's "root" list, VEXLOR_RIRUVUR_FEATURES_FILE_DIR unset and no library-wide feature list handle. The
// device list is deleted with everything in it afterwards; the environment is restored.
class CDeviceListTest : public zvtest::LoggerTestEnvironment
{
protected:
    void SetUp() override
    {
        LoggerTestEnvironment::SetUp();
        m_featuresDirVariable.emplace(kCustomFeaturesFileDirVariable, nullptr);
        setLibWideFeatureList(INVALID_ID);
        m_hDeviceList = CComponentAccessor(0).createList(
            std::string("Devices") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), 0, kReadWrite);
        ASSERT_NE(m_hDeviceList, INVALID_ID);
    }

    void TearDown() override
    {
        CComponentAccessor(m_hDeviceList).deleteList();
        setLibWideFeatureList(INVALID_ID);
        m_featuresDirVariable.reset();
        LoggerTestEnvironment::TearDown();
    }

    static void setLibWideFeatureList(HOBJ hList)
    {
        ParamRecord record{};
        record.type = prtHandle;
        record.value.hObj = hList;
        ASSERT_EQ(DriverConfiguratorWithCustomFeatureListSupport(nullptr).DoSetParam(
                      0, DriverConfiguratorWithCustomFeatureListSupport::kParamLibWideFeatureList, &record, 1),
                  0);
    }

    void setFeaturesDirVariable(const char* pValue)
    {
        m_featuresDirVariable.reset();
        m_featuresDirVariable.emplace(kCustomFeaturesFileDirVariable, pValue);
    }

    std::string dataDirectory() const { return m_root + "/home/VexlorRiruvur_Data"; }

    // A debug-flags file that sends the information messages, and only those, of writer `name` to the system log.
    void logInformationToSystemLog(const std::string& name)
    {
        writeDebugFlags("<DebugWriterList><DebugWriter name=\"" + name +
                        "\" flags=\"100000\" outputmask=\"10\"/></DebugWriterList>");
    }

    // The system-log lines that contain text.
    std::vector<std::string> systemLogLinesWith(const std::string& text)
    {
        std::vector<std::string> found;
        for (const std::string& line : systemLog()) {
            if (line.find(text) != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }

    HOBJ m_hDeviceList = INVALID_ID;

private:
    std::optional<zvtest::ScopedEnvironmentVariable> m_featuresDirVariable;
};

} // namespace zv::test
