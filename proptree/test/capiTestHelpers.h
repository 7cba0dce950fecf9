#pragma once

#include "kelvane/kelvane.h"
#include "kelvane/kelvaneObjects.h"
#include "kelvaneTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv::test {

// Fixture of the C interface tests: a fresh registry per test, lists built through the exports.
class CCApiTest : public CPropTreeTest
{
protected:
    // A new list registered as entry of root; returns the list's own handle.
    HOBJ createList(const char* name, unsigned entryCount = 0, HOBJ* phEntry = nullptr, HOBJ hOwner = 0x1FFFFu)
    {
        HOBJ hList = 0;
        EXPECT_EQ(zvPropListCreate(&hList, name, entryCount, cfReadAccess | cfWriteAccess, 1), 0);
        HOBJ hEntry = 0xFFFF;
        EXPECT_EQ(zvPropListRegisterList(hOwner, hList, &hEntry, 1), 0);
        if (phEntry)
            *phEntry = hEntry;
        return hList;
    }

    HOBJ registerProp(HOBJ hList, const char* name, int valueType = 1, unsigned count = 1,
                      uint32_t flags = cfReadAccess, uint16_t index = 0xFFFF)
    {
        HOBJ hEntry = index;
        EXPECT_EQ(zvPropListRegisterProp(hList, name, valueType, count, flags, nullptr, &hEntry, 1), 0);
        return hEntry;
    }

    HOBJ registerMethod(HOBJ hList, const char* fullName, ZvMethodFunction function)
    {
        HOBJ hEntry = 0xFFFF;
        EXPECT_EQ(zvPropListRegisterMethod(hList, fullName, function, nullptr, 0, cfReadAccess, &hEntry, 1), 0);
        return hEntry;
    }

    static int32_t lastErrorCode()
    {
        int32_t code = 0;
        size_t size = 0;
        kelvaneGetLastError(&code, nullptr, &size);
        return code;
    }

    static std::string lastErrorText()
    {
        int32_t code = 0;
        std::vector<char> text(8192);
        size_t size = text.size();
        EXPECT_EQ(kelvaneGetLastError(&code, text.data(), &size), 0);
        return text.data();
    }

    static ParamRecord intRecord(int32_t value)
    {
        ParamRecord record{};
        record.type = prtInt;
        record.value.intRep = value;
        return record;
    }

    static ParamRecord textRecord(const char* text)
    {
        ParamRecord record{};
        record.type = prtString;
        record.value.pcRep = const_cast<char*>(text);
        return record;
    }

    static ParamRecord wordRecord(int64_t word)
    {
        ParamRecord record{};
        record.type = prtUserData;
        record.value.int64Rep = word;
        return record;
    }

    // zvCompGetParam with one output record; the record is written to *pOut.
    static int getParam(HOBJ hObj, int32_t id, ParamRecord* pOut, std::vector<ParamRecord> inputs = {})
    {
        return zvCompGetParam(hObj, id, inputs.empty() ? nullptr : inputs.data(), inputs.size(), pOut, 1, 0);
    }

    static HOBJ handleParam(HOBJ hObj, int32_t id)
    {
        ParamRecord out{};
        EXPECT_EQ(getParam(hObj, id, &out), 0) << lastErrorText();
        return out.value.hObj;
    }

    static uint32_t uintParam(HOBJ hObj, int32_t id)
    {
        ParamRecord out{};
        EXPECT_EQ(getParam(hObj, id, &out), 0) << lastErrorText();
        return out.value.uintRep;
    }

    static int setParam(HOBJ hObj, int32_t id, ParamRecord record, int accessSelector)
    {
        return zvCompSetParam(hObj, id, &record, 1, accessSelector);
    }

    static int32_t readInt(HOBJ hProp, int index = 0)
    {
        ZvValSlot slot{};
        ZvValBufferView view{1, 1, &slot};
        EXPECT_EQ(zvPropGetVal(hProp, &view, index, 0), 0) << lastErrorText();
        return slot.intVal;
    }

    static int writeInt(HOBJ hProp, int32_t value, int index = 0, int accessSelector = 1)
    {
        ZvValSlot slot{};
        slot.intVal = value;
        ZvValBufferView view{1, 1, &slot};
        return zvPropSetVal(hProp, &view, index, 1, nullptr, 0, accessSelector);
    }

    static constexpr HOBJ kRootList = 0x1FFFFu;
};

} // namespace zv::test
