#pragma once

// The fixture of the object API's tests: the device manager's test sandbox with the simulated camera (VD000001,
// VD000002) and the TestDriver plug-in (VT000001) installed, and helpers that add to the property tree what a
// driver would publish, with the driver's rights.

#include "quandorTestEnvironment.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/propertyTreeCalls.h"
#include "kelvane/kelvane.h"
#include "kelvane/kelvaneObjects.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace vexlortest {

namespace va = Vexlor::acquire;
namespace tc = zv::treecalls;

constexpr const char* kCameraSerial = "VD000001";
constexpr const char* kSecondCameraSerial = "VD000002";
constexpr const char* kTestDeviceSerial = "VT000001";
// Flags of what the fixtures add: readable and writable by applications.
constexpr uint32_t kReadWrite = cfReadAccess | cfWriteAccess;
// How long a capture may take before a test gives up.
constexpr int kWaitTimeoutMs = 30000;

// A list named name appended to the list behind hListComponent; the new entry.
inline HOBJ addList(HOBJ hListComponent, const std::string& name, uint32_t flags = kReadWrite)
{
    return zv::CComponentAccessor(hListComponent).createList(name, 0, flags);
}

// A property of one value appended to the list behind hListComponent; the new entry.
inline HOBJ addProperty(HOBJ hListComponent, const std::string& name, int valueType, uint32_t flags = kReadWrite)
{
    return tc::registerProp(tc::listOf(hListComponent), name.c_str(), valueType, flags, tc::kAppendIndex);
}

// A method appended to the list behind hListComponent; pSelf is its first user record.
inline HOBJ addMethod(HOBJ hListComponent, const std::string& fullName, ZvMethodFunction pFunction, void* pSelf)
{
    return tc::registerMethod(tc::listOf(hListComponent), fullName, pFunction, pSelf, cfReadAccess, tc::kAppendIndex);
}

inline void removeComponent(HOBJ hObj)
{
    tc::check(hObj, zvPropListRemoveComp(hObj, 1));
}

// Sets or clears one flag bit of a component.
inline void setFlag(HOBJ hObj, uint32_t flag, bool isSet)
{
    tc::setFlag(hObj, flag, isSet);
}

// Whether origin reads "<operation> (line: <n>)"; the line, -1 otherwise.
inline int originLine(const std::string& origin, const std::string& operation)
{
    std::smatch match;
    if (!std::regex_match(origin, match, std::regex(operation + " \\(line: ([0-9]+)\\)")))
        return -1;
    return std::stoi(match[1]);
}

// Runs call and returns the exception of class TException it raised; fails the test when it raised none. Another
// exception leaves the test.
template <typename TException = va::VexlorRiruvurException>
std::optional<TException> raised(const std::function<void()>& call)
{
    try {
        call();
    } catch (const TException& e) {
        return e;
    }
    ADD_FAILURE() << "no exception";
    return std::nullopt;
}

// Whether the exception is of class TClass or derived from it.
template <typename TClass> bool isA(const va::VexlorRiruvurException& e)
{
    return dynamic_cast<const TClass*>(&e) != nullptr;
}

class VexlorTest : public quandortest::QuandorTest
{
protected:
    void SetUp() override
    {
        QuandorTest::SetUp();
        installPlugin("virelo");
        installPlugin("zvV4L");
    }
    void TearDown() override
    {
        m_manager.reset();
        QuandorTest::TearDown();
    }

    va::DeviceManager& manager()
    {
        if (!m_manager)
            m_manager.emplace();
        return *m_manager;
    }
    // The device of that serial; fails the test when there is none.
    va::Device& device(const char* serial)
    {
        va::Device* pDev = manager().getDevice(va::dmdsmSerial, serial);
        EXPECT_NE(pDev, nullptr) << serial;
        if (pDev == nullptr)
            throw std::runtime_error(std::string("no device ") + serial);
        return *pDev;
    }
    va::Device& camera() { return device(kCameraSerial); }
    va::Device& testDevice() { return device(kTestDeviceSerial); }
    // A list of its own below the setting "Base" of the opened device, for what the driver does not publish.
    HOBJ fixtureList(va::Device& dev, const std::string& name = "Fixture")
    {
        return addList(static_cast<HOBJ>(va::DeviceComponentLocator(&dev, va::dmltSetting, "Base").searchBase()), name);
    }
    // A list of the opened device's driver: type and entry name as DMR_FindList takes them.
    static HOBJ driverList(va::Device& dev, TDeviceListType type, const char* name = nullptr)
    {
        int32_t hList = -1;
        EXPECT_EQ(DMR_FindList(dev.hDrv(), name, type, 0, &hList), 0) << quandortest::lastErrorText();
        return static_cast<HOBJ>(hList);
    }

private:
    std::optional<va::DeviceManager> m_manager;
};

} // namespace vexlortest
