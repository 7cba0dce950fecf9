#pragma once

#include "DriverTestDoubles.h"
#include "accessorTestTree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {

inline ZvValSlot readValueSlot(HOBJ hProp, int type, int index)
{
    ZvValSlot slot{};
    ZvValBufferView view{type, 1, &slot};
    EXPECT_EQ(zvPropGetVal(hProp, &view, index, 1), 0);
    return slot;
}

inline void writeValueSlot(HOBJ hProp, int type, ZvValSlot slot, int index)
{
    ZvValBufferView view{type, 1, &slot};
    ASSERT_EQ(zvPropSetVal(hProp, &view, index, 1, nullptr, 0, 1), 0);
}

inline double readDoubleValue(HOBJ hProp, int index = 0)
{
    return readValueSlot(hProp, 2, index).doubleVal;
}

inline void writeDoubleValue(HOBJ hProp, double value, int index = 0)
{
    ZvValSlot slot{};
    slot.doubleVal = value;
    writeValueSlot(hProp, 2, slot, index);
}

inline int32_t readIntValue(HOBJ hProp, int index = 0)
{
    return readValueSlot(hProp, 1, index).intVal;
}

inline void writeIntValue(HOBJ hProp, int32_t value, int index = 0)
{
    ZvValSlot slot{};
    slot.intVal = value;
    writeValueSlot(hProp, 1, slot, index);
}

inline uint32_t componentFlags(HOBJ hObj)
{
    return queryParam(hObj, pidFlags).value.uintRep;
}

inline HOBJ entryInList(HOBJ hInList, uint32_t index)
{
    return (hInList & 0xFFFF0000u) | (index & 0xFFFFu);
}

// The entry at index of the list that the list component hListEntry refers to.
inline HOBJ entryBelow(HOBJ hListEntry, uint32_t index)
{
    return entryInList(listOf(hListEntry), index);
}

inline bool definesLimitValue(HOBJ hProp, int limitIndex)
{
    ParamRecord in{};
    in.type = prtInt;
    in.value.intRep = limitIndex;
    ParamRecord out{};
    EXPECT_EQ(zvCompGetParam(hProp, pidLimitDefined, &in, 1, &out, 1, 1), 0);
    return out.value.uintRep != 0;
}

// Limits of a camera's gain (dB) and exposure (µs).
struct CameraLimits
{
    double gainMinimum = -3.0;
    double gainMaximum = 24.0;
    double gain = 6.0;
    int32_t exposureMinimum = 10;
    int32_t exposureMaximum = 1000000;
    int32_t exposureStep = 1;
    int32_t exposure = 5000;
};

// A camera settings list "Camera" holding a gain (double, dB) at 0 and an exposure (int32, µs) at 1 with limits, and
// an AOI list "Aoi" of start X, start Y, width and height, both in the test's own list.
class CCameraSettingsTreeTest : public CAccessorTreeTest
{
protected:
    void SetUp() override
    {
        CAccessorTreeTest::SetUp();
        m_hCamera = CComponentAccessor(m_hTest).createList("Camera", 0, kReadWrite);
        m_hGain = addProp(m_hCamera, "Gain_dB", 2, 0);
        m_hExposure = addProp(m_hCamera, "Expose_us", 1, 1);
        setCameraLimits(CameraLimits{});
        m_hAoi = CComponentAccessor(m_hTest).createList("Aoi", 0, kReadWrite);
        for (const char* pName : {"X", "Y", "W", "H"}) {
            addProp(m_hAoi, pName, 1);
        }
    }

    void setCameraLimits(const CameraLimits& limits)
    {
        writeDoubleValue(m_hGain, limits.gainMinimum, -2);
        writeDoubleValue(m_hGain, limits.gainMaximum, -1);
        writeDoubleValue(m_hGain, limits.gain);
        writeIntValue(m_hExposure, limits.exposureMinimum, -2);
        writeIntValue(m_hExposure, limits.exposureMaximum, -1);
        writeIntValue(m_hExposure, limits.exposureStep, -3);
        writeIntValue(m_hExposure, limits.exposure);
    }

    HOBJ m_hCamera = INVALID_ID;
    HOBJ m_hGain = INVALID_ID;
    HOBJ m_hExposure = INVALID_ID;
    HOBJ m_hAoi = INVALID_ID;
};

} // namespace zv::test
