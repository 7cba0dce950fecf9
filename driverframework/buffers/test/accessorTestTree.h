#pragma once

#include "driverframework/CComponentAccessor.h"
#include "kelvane/kelvane.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {

constexpr uint32_t kAppend = 0xFFFF;
constexpr uint32_t kReadWrite = cfReadAccess | cfWriteAccess;
// The access of a user's call (the tests' own calls pass 1, full access).
constexpr int kUserAccess = 0;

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

// Entry index of the list behind hListEntry.
inline HOBJ entryAt(HOBJ hListEntry, uint32_t index)
{
    return (queryParam(hListEntry, pidFirstChild).value.hObj & 0xFFFF0000u) | index;
}

inline uint32_t flagsOf(HOBJ hObj)
{
    return queryParam(hObj, pidFlags).value.uintRep;
}

inline bool isInvisible(HOBJ hObj)
{
    return (flagsOf(hObj) & cfInvisible) != 0;
}

inline uint32_t visibilityOf(HOBJ hObj)
{
    return queryParam(hObj, pidVisibility).value.uintRep;
}

inline uint32_t valueCount(HOBJ hObj)
{
    return queryParam(hObj, pidValueCount).value.uintRep;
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
inline HOBJ addProp(HOBJ hListEntry, const std::string& name, int valueType, uint32_t index = kAppend,
                    uint32_t flags = kReadWrite)
{
    HOBJ cell = index;
    EXPECT_EQ(zvPropListRegisterProp(listOf(hListEntry), name.c_str(), valueType, 1, flags, nullptr, &cell, 1), 0)
        << name;
    return cell;
}

inline void writeSlot(HOBJ hProp, int type, ZvValSlot slot, int index = 0)
{
    ZvValBufferView view{type, 1, &slot};
    ASSERT_EQ(zvPropSetVal(hProp, &view, index, 1, nullptr, 0, 1), 0) << nameOf(hProp);
}

inline ZvValSlot readSlot(HOBJ hProp, int type, int index = 0)
{
    ZvValSlot slot{};
    ZvValBufferView view{type, 1, &slot};
    EXPECT_EQ(zvPropGetVal(hProp, &view, index, 1), 0) << nameOf(hProp);
    return slot;
}

inline void writeInt(HOBJ hProp, int32_t value, int index = 0)
{
    ZvValSlot slot{};
    slot.int64Val = value;
    ZvValBufferView view{1, 1, &slot};
    ASSERT_EQ(zvPropSetVal(hProp, &view, index, 1, nullptr, 0, 1), 0) << nameOf(hProp);
}

inline int32_t readInt(HOBJ hProp, int index = 0)
{
    ZvValSlot slot{};
    ZvValBufferView view{1, 1, &slot};
    EXPECT_EQ(zvPropGetVal(hProp, &view, index, 1), 0) << nameOf(hProp);
    return slot.intVal;
}

inline void writeText(HOBJ hProp, const std::string& value)
{
    ZvValSlot slot{};
    slot.textVal = value.c_str();
    ZvValBufferView view{4, 1, &slot};
    ASSERT_EQ(zvPropSetVal(hProp, &view, 0, 1, nullptr, 0, 1), 0);
}

inline std::string readText(HOBJ hProp, int index = 0)
{
    return CComponentAccessor(hProp).readString(index);
}

// The value as text, in the property's own format.
inline std::string readAsText(HOBJ hProp, int index = 0)
{
    return CComponentAccessor(hProp).readValueAsString(std::string(), index);
}

// Every value of the property as text.
inline std::vector<std::string> textsOf(HOBJ hProp)
{
    std::vector<std::string> texts;
    const uint32_t count = queryParam(hProp, pidValueCount).value.uintRep;
    for (uint32_t i = 0; i < count; ++i) {
        texts.push_back(CComponentAccessor(hProp).readString(static_cast<int>(i)));
    }
    return texts;
}

// Runs the method; its result.
inline int64_t callMethod(HOBJ hMethod)
{
    int64_t result = 0;
    EXPECT_EQ(zvMethCall(hMethod, nullptr, 0, &result, 1), 0) << nameOf(hMethod);
    return result;
}

// A text written with a user's access; the result code.
inline int writeTextAsUser(HOBJ hProp, const std::string& value)
{
    ZvValSlot slot{};
    slot.textVal = value.c_str();
    ZvValBufferView view{4, 1, &slot};
    return zvPropSetVal(hProp, &view, 0, 1, nullptr, 0, kUserAccess);
}

// The code and text of the property tree's last error.
inline std::pair<int32_t, std::string> lastError()
{
    int32_t code = 0;
    char text[1024] = {};
    size_t size = sizeof(text);
    kelvaneGetLastError(&code, text, &size);
    return {code, text};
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
