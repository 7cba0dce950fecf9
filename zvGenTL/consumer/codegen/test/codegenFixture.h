#pragma once

#include "DriverTestDoubles.h"
#include "TestDriver.h"
#include "accessorTestTree.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/propertyTreeCalls.h"
#include "genapi/CNodeMapRef.h"
#include "gentlcodegen/GeneratedCodeCollection.h"
#include "kelvane/kelvaneObjects.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

// Trees of the generator's tests: a TestDriver on the test device, lists and properties added below its setting
// "Base", and node maps from the node map's test builder whose nodes the tests store with components as the
// GenICam device layer does (component parameter 42).
namespace zv::test {

namespace tc = zv::treecalls;

constexpr const char* kTestDeviceNamespace = "Riruvur_TestCam_1";

class FixedNamespaceGenerator : public ICodeGenerator
{
public:
    explicit FixedNamespaceGenerator(std::string deviceNamespace = kTestDeviceNamespace)
        : m_deviceNamespace(std::move(deviceNamespace))
    {
    }
    std::string GetDeviceNamespace() const override { return m_deviceNamespace; }

private:
    std::string m_deviceNamespace;
};

inline HOBJ addFeatureList(HOBJ hListComponent, const std::string& name)
{
    return CComponentAccessor(hListComponent).createList(name, 0, kReadWrite);
}

inline HOBJ addFeature(HOBJ hListComponent, const std::string& name, int valueType = tc::kTypeInt32)
{
    return tc::registerProp(tc::listOf(hListComponent), name.c_str(), valueType, kReadWrite, tc::kAppendIndex);
}

inline int doNothing(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t)
{
    return 0;
}

inline HOBJ addFeatureMethod(HOBJ hListComponent, const std::string& fullName)
{
    return tc::registerMethod(tc::listOf(hListComponent), fullName, doNothing, nullptr, cfReadAccess, tc::kAppendIndex);
}

inline void setDoc(HOBJ hObj, const std::string& doc)
{
    CComponentAccessor(hObj).setDocString(doc);
}

// The value interface the mirror keeps with a property, and with a list for its category.
inline GenApi::IValue* valueOf(GenApi::INode* pNode)
{
    return dynamic_cast<GenApi::IValue*>(pNode);
}

// Stores the value interface of pNode with the component as the node-map mirror does.
inline void storeNode(HOBJ hObj, GenApi::INode* pNode)
{
    ASSERT_NE(valueOf(pNode), nullptr);
    ParamRecord in{};
    in.type = prtPointer;
    in.value.int64Rep = static_cast<int64_t>(reinterpret_cast<uintptr_t>(valueOf(pNode)));
    ASSERT_EQ(zvCompSetParam(hObj, pidSharedUserData, &in, 1, 1), 0);
}

// A TestDriver and the device namespace generator; root() is a list below the setting "Base".
class CodegenTest : public CDeviceListTest
{
protected:
    void SetUp() override
    {
        CDeviceListTest::SetUp();
        m_pDevice = makeTestDevice(m_hDeviceList);
        m_pDriver = std::make_unique<TestDriver>(*m_pDevice);
        m_collection.layoutNamespace = "GenICam";
    }
    void TearDown() override
    {
        m_pDriver.reset();
        m_pDevice.reset();
        CDeviceListTest::TearDown();
    }

    HOBJ baseSetting() const { return m_pDriver->GetBaseSetting(); }
    // A new list below the setting "Base".
    HOBJ root(const std::string& name) { return addFeatureList(baseSetting(), name); }

    void loadNodeMap(const std::string& xml) { m_nodeMap._LoadXMLFromString(xml); }
    GenApi::INode* node(const std::string& name) const
    {
        GenApi::INode* pNode = m_nodeMap._GetNode(name);
        EXPECT_NE(pNode, nullptr) << name;
        return pNode;
    }

    FixedNamespaceGenerator m_generator;
    GeneratedCodeCollection m_collection;
    std::unique_ptr<DeviceBase> m_pDevice;
    std::unique_ptr<TestDriver> m_pDriver;
    GenApi::CNodeMapRef m_nodeMap;
};

} // namespace zv::test
