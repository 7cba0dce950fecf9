#pragma once

#include "genICamFuncFixture.h"

#include "gentlconsumer/CPelkan.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

// The driver object over a device of the scripted producer: a camera with the nodes both layouts use.
namespace zv::test {

class PelkanDriverTest : public GenICamFuncTest
{
protected:
    void TearDown() override
    {
        closeDriver();
        GenICamFuncTest::TearDown();
    }

    // The scripted device of family with its "InterfaceLayout"; no driver yet.
    DevicePelkan& prepareDevice(int32_t interfaceLayout, uint32_t family = 0x1000B,
                                const std::string& firmwareVersion = "1.0.0.0", const std::string& extraNodes = "",
                                const std::set<std::string>& extraRootFeatures = {})
    {
        std::set<std::string> rootFeatures = extraRootFeatures;
        rootFeatures.insert("AcquisitionControl");
        CameraOptions options;
        options.extra = extraNodes;
        useProducer("full");
        client().setStreamCount(kPelkanDeviceID, 1);
        client().setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_DEVICE, kPelkanDeviceID, DEVICE_INFO_TLTYPE,
                         ScriptedValue::text("GEV"));
        client().setDescription(SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, "cam.xml",
                                describe(options.omitted, layoutCameraXml(options), rootFeatures));
        describeModules(1);
        setRegister32(kPixelFormatAddress, kMono8);
        setRegister32(kWidthAddress, 64);
        setRegister32(kHeightAddress, 48);
        DetectedDeviceInfo info = makeInfo();
        info.deviceFamily = family;
        info.firmwareVersionText = firmwareVersion;
        DevicePelkan& device = makeDevice(info);
        // Values the device does not offer (an unknown layout, the classic layout of another family) only by
        // going round its dictionary.
        const HOBJ hLayout = entryOf(device, DeviceBase::eiInterfaceLayout);
        EXPECT_EQ(zvPropRemoveTranslationTable(hLayout, 1), 0);
        treecalls::writeInt32(hLayout, interfaceLayout);
        m_pDevice = &device;
        return device;
    }

    CPelkan& open(DevicePelkan& device, const CPelkan::Setup& extra = {})
    {
        CPelkan::Setup setup = extra;
        setup.pLogWriter = &m_log;
        m_pPelkan = std::make_unique<CPelkan>(&device, setup);
        return *m_pPelkan;
    }

    // The switch of a request information value in the setting template's "RequestInfo", INVALID_ID when missing.
    HOBJ requestInfoSwitch(const std::string& name) const
    {
        const HOBJ hSwitches = CComponentAccessor(m_pPelkan->GetSettingTemplate()).findComponent("RequestInfo", 0, 1);
        return hSwitches == INVALID_ID ? INVALID_ID : CComponentAccessor(hSwitches).findComponent(name, 0, 1);
    }

    // A request head of the driver outside its request array.
    ProcHeadGenTLConsumer& makeDriverHead()
    {
        if (m_hDriverHeads == INVALID_ID)
            m_hDriverHeads = CComponentAccessor(0).createList(
                std::string("drvheads_") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), 0,
                cfReadAccess | cfWriteAccess);
        HOBJ hRequest = INVALID_ID;
        const std::string name = "Entry " + std::to_string(m_driverHeads.size());
        EXPECT_EQ(zvPropListDerive(&hRequest, treecalls::listOf(m_pPelkan->GetRequestTemplate()), name.c_str(), 1),
                  0);
        HOBJ hEntry = static_cast<HOBJ>(m_driverHeads.size());
        EXPECT_EQ(zvPropListRegisterList(treecalls::listOf(m_hDriverHeads), hRequest, &hEntry, 1), 0);
        m_driverHeads.push_back(std::make_unique<ProcHeadGenTLConsumer>(hEntry, *m_pPelkan));
        return *m_driverHeads.back();
    }

    void closeDriver()
    {
        m_driverHeads.clear();
        m_pPelkan.reset();
        if (m_hDriverHeads != INVALID_ID)
            CComponentAccessor(m_hDriverHeads).deleteList();
        m_hDriverHeads = INVALID_ID;
    }

    std::unique_ptr<CPelkan> m_pPelkan;
    HOBJ m_hDriverHeads = INVALID_ID;
    std::vector<std::unique_ptr<ProcHeadGenTLConsumer>> m_driverHeads;
};

} // namespace zv::test
