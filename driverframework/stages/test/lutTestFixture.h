/*
 * Gives tests of the LUT stage a driver with a LUT-capable test head and short ways to reach the
 * stage's properties. The navigation helpers go down from a setting to "LUTOperations" and on to a
 * single LUT list, either in the setting template or in "Base". They build handles by arithmetic
 * on the first entry of a list, so SetUp must have opened the driver before they are used.
 */
#pragma once

#include "TestDeviceHead.h"
#include "base/propertyTreeValues.h"
#include "driverFixture.h"
#include "driverframework/CImageProcFuncLUT.h"
#include "driverframework/CPoolBuffer.h"
#include "driverframework/chainStages.h"
#include "driverframework/imageProcessingLists.h"
#include "driverframework/propertyTreeCalls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A driver whose chain holds the LUT stage behind a LUTLoadingTestHead, with request 0 bound to the setting "Base".
namespace zv::test {

class LUTStageTest : public ChainStageFixture<CImageProcFuncLUT, ckLUT>
{
protected:
    void configure(TestDriverConfig& config) override
    {
        // SetUp casts the device object to this type without a check, so the two must stay the
        // same.
        config.makeDeviceHead = [](CDriver* pDriver) { return std::make_unique<LUTLoadingTestHead>(pDriver); };
    }
    void SetUp() override
    {
        // The base class has to run first, as both the head and request 0 are taken from the
        // driver.
        ChainStageFixture::SetUp();
        m_pHead = static_cast<LUTLoadingTestHead*>(m_pDriver->GetDeviceFuncObj());
        bindToBaseSetting(request());
    }

    CProcHead& request() { return *m_pDriver->GetRequest(0); }

    // The first entry of "LUTOperations" in the setting template (template) or in "Base".
    HOBJ operations(bool inTemplate = false) const
    {
        const HOBJ hSetting = inTemplate ? m_pDriver->GetSettingTemplate() : m_pDriver->GetBaseSetting();
        const HOBJ hImageProcessing = TestDriver::entryOfList(hSetting, kSettingImageProcessingIndex);
        return TestDriver::entryOfList(TestDriver::entryOfList(hImageProcessing, CImageProcFuncLUT::kListIndex), 0);
    }
    // The upper 16 bits of a handle select the list and the lower 16 the entry. A first entry of
    // 0x00120000 and entry 3, for instance, give 0x00120003.
    HOBJ feature(uint32_t entry, bool inTemplate = false) const { return (operations(inTemplate) & 0xFFFF0000u) | entry; }
    // The first entry of LUT list n.
    HOBJ lut(int n, bool inTemplate = false) const
    {
        const HOBJ hLUTs = TestDriver::entryOfList(feature(CImageProcFuncLUT::oeLUTs, inTemplate), 0);
        // Swaps the entry number for n to reach the nth list, then steps down to that list's own
        // entry 0.
        return TestDriver::entryOfList((hLUTs & 0xFFFF0000u) | static_cast<uint32_t>(n), 0);
    }
    HOBJ lutFeature(int n, uint32_t entry, bool inTemplate = false) const
    {
        return (lut(n, inTemplate) & 0xFFFF0000u) | entry;
    }

    void set(HOBJ hProp, int32_t value) { treecalls::writeInt32(hProp, value); }
    int32_t get(HOBJ hProp, int index = 0) const { return treecalls::readInt32(hProp, index); }
    uint32_t valueCount(HOBJ hProp) const { return treecalls::getParam(hProp, pidValueCount).value.uintRep; }
    bool isVisible(HOBJ hObj) const { return !treecalls::hasFlag(hObj, cfInvisible); }
    std::vector<int32_t> values(HOBJ hProp) const
    {
        std::vector<int32_t> result;
        ReadIntPropertyArray(hProp, result, 0, -1);
        return result;
    }

    // Set in SetUp and not deleted by the fixture.
    LUTLoadingTestHead* m_pHead = nullptr;
};

} // namespace zv::test
