#pragma once

#include "driverframework/CComponentAccessor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace zv::test {

constexpr uint32_t kAppend = 0xFFFF;
constexpr uint32_t kReadWrite = cfReadAccess | cfWriteAccess;

inline ParamRecord queryParam(HOBJ hObj, int32_t paramID)
{
    ParamRecord out{};
    EXPECT_EQ(zvCompGetParam(hObj, paramID, nullptr, 0, &out, 1, 1), 0) << "parameter " << paramID;
    return out;
}

inline HOBJ listOf(HOBJ hListEntry)
{
    return queryParam(hListEntry, pidListHandle).value.hObj;
}

inline bool exists(HOBJ hObj)
{
    ParamRecord out{};
    return zvCompGetParam(hObj, pidExists, nullptr, 0, &out, 1, 1) == 0 && out.value.uintRep != 0;
}

inline std::string nameOf(HOBJ hObj)
{
    return CComponentAccessor(hObj).getStringParam(pidName);
}

inline uint32_t elementCount(HOBJ hListEntry)
{
    return queryParam(hListEntry, pidElementCount).value.uintRep;
}

// The handle the next new list takes: the tree reuses the most recently freed list ID first. After a call that
// must leave no list behind, this handle is still free.
inline HOBJ nextListHandle()
{
    HOBJ hProbe = INVALID_ID;
    EXPECT_EQ(zvPropListCreate(&hProbe, "Probe", 0, 0, 1), 0);
    EXPECT_EQ(zvPropListDelete(hProbe, 1), 0);
    return hProbe;
}

inline bool isListValid(HOBJ hList)
{
    return zvIsPropListValid(hList, 1) != 0;
}

// A property registered in the list behind hListEntry; the entry handle.
inline HOBJ addProp(HOBJ hListEntry, const std::string& name, int valueType, uint32_t index = kAppend)
{
    HOBJ cell = index;
    EXPECT_EQ(zvPropListRegisterProp(listOf(hListEntry), name.c_str(), valueType, 1, kReadWrite, nullptr, &cell, 1), 0)
        << name;
    return cell;
}

inline void writeInt(HOBJ hProp, int32_t value)
{
    ZvValSlot slot{};
    slot.int64Val = value;
    ZvValBufferView view{1, 1, &slot};
    ASSERT_EQ(zvPropSetVal(hProp, &view, 0, 1, nullptr, 0, 1), 0);
}

inline int32_t readInt(HOBJ hProp)
{
    ZvValSlot slot{};
    ZvValBufferView view{1, 1, &slot};
    EXPECT_EQ(zvPropGetVal(hProp, &view, 0, 1), 0);
    return slot.intVal;
}

inline void writeText(HOBJ hProp, const std::string& value)
{
    ZvValSlot slot{};
    slot.textVal = value.c_str();
    ZvValBufferView view{4, 1, &slot};
    ASSERT_EQ(zvPropSetVal(hProp, &view, 0, 1, nullptr, 0, 1), 0);
}

// A fresh list registered in the tree's "root" list for each test, deleted with everything in it afterwards.
class CAccessorTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_hTest = CComponentAccessor(0).createList(::testing::UnitTest::GetInstance()->current_test_info()->name(), 0,
                                                   kReadWrite);
        ASSERT_NE(m_hTest, INVALID_ID);
    }

    void TearDown() override
    {
        CComponentAccessor test(m_hTest);
        test.deleteList();
    }

    HOBJ m_hTest = INVALID_ID;
};

} // namespace zv::test
