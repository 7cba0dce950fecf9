#pragma once

#include "pelkanFuncFixture.h"

#include "base/Exceptions.h"
#include "driverframework/CComponentAccessor.h"
#include "gentlconsumer/CPelkanXFunc.h"
#include "kelvane/kelvane.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The X layout on the scripted producer: a subclass that gives the request operations the tests do not reach a body
// and shows the members the tests look at.
namespace zv::test {

class TestXFunc : public CPelkanXFunc
{
public:
    explicit TestXFunc(CDriver* pDriver) : CPelkanXFunc(pDriver) {}

    TImageBufferPixelFormat GetTransferFormat(HOBJ) override { return ibpfMono8; }

    using CPelkanFunc::m_appliedSetting;
    using CPelkanFunc::m_features;
    using CPelkanFunc::m_frameBurstStartSelectorValue;
    using CPelkanFunc::m_hDigitalInputs;
    using CPelkanFunc::m_hDigitalOutputs;
    using CPelkanFunc::m_lineRecords;
    using CPelkanFunc::m_networkWait;
    using CPelkanXFunc::IsLUTUnchanged;
    using CPelkanXFunc::m_commandSleep;
    using CPelkanXFunc::OnCameraPropertyChangedCustom;
    using CPelkanXFunc::SnapshotHDR;
    using CPelkanXFunc::SnapshotLUT;
    using CPelkanXFunc::SnapshotRequestSettingX;
    using CPelkanXFunc::UpdateSensorBurstCount;
    using CPelkanXFunc::UpdateSensorHDR;
    using CPelkanXFunc::UpdateSensorLUT;
    using CPelkanXFunc::WriteTriggerSource;

protected:
    void SetLayoutAcquisitionActive(bool) override {}
};

inline std::string xSizeNodes()
{
    return intXml("WidthMax", 0x7F00, "RO") + intXml("HeightMax", 0x7F04, "RO");
}

class PelkanXFuncTest : public PelkanFuncTest
{
protected:
    void TearDown() override
    {
        if (m_pX)
            m_pX->ReleaseInternalBuffers();
        m_pX.reset();
        PelkanFuncTest::TearDown();
    }

    // Scripts the camera (the standard nodes, the size limits and extra) and its registers; nothing is built.
    void scriptX(const std::string& extra, const std::set<std::string>& omitted = {})
    {
        script(describe(omitted, xSizeNodes() + extra, {"Width"}));
        setRegister(0x7F00, littleEndian(1280));
        setRegister(0x7F04, littleEndian(1024));
    }

    // The layout over the scripted camera; a construction error fails the test.
    TestXFunc& buildX()
    {
        DevicePelkan& device = makeDevice(makeInfo());
        device.UpdateDescriptionFileLocations();
        m_pDriver = std::make_unique<LayoutTestDriver>(device, &m_log);
        try {
            m_pX = std::make_unique<TestXFunc>(m_pDriver.get());
        } catch (const Ezv& e) {
            ADD_FAILURE() << "construction: " << e.getErrorString() << "(" << e.getErrorCode() << ")";
            throw;
        }
        return *m_pX;
    }

    TestXFunc& buildX(const std::string& extra, const std::set<std::string>& omitted = {})
    {
        scriptX(extra, omitted);
        return buildX();
    }

    HOBJ settingEntry(uint32_t index) const
    {
        return treecalls::entryOf(treecalls::firstEntryOf(m_pDriver->GetSettingTemplate()), index);
    }
    HOBJ cameraEntry(uint32_t index) const
    {
        return treecalls::entryOf(treecalls::firstEntryOf(settingEntry(1)), index);
    }

    static std::string nameOf(HOBJ hComponent) { return CComponentAccessor(hComponent).getStringParam(pidName); }

    // The addresses of the register writes in order, only those in addresses.
    std::vector<uint64_t> writeOrder(const std::set<uint64_t>& addresses) const
    {
        std::vector<uint64_t> order;
        for (const AccessRecord& record : registerWrites())
            if (addresses.count(record.number) != 0)
                order.push_back(record.number);
        return order;
    }

    // Every captured log line, for the failure message of a test.
    std::string logText() const
    {
        std::string text;
        for (const std::string& message : m_log.messages())
            text += message;
        return text;
    }

    std::unique_ptr<TestXFunc> m_pX;
};

} // namespace zv::test
