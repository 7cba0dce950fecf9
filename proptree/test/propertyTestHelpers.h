/*
 * Provides helpers for tests that work on CProperty objects directly instead of through the C
 * functions. Small functions wrap plain values in a ValBuffer for writing and reading, and the
 * fixture creates properties, registers them in one shared list and counts change callbacks.
 * Limits take the same path as values, with the key of the limit in place of the value index.
 */
#pragma once

#include "CAccessToken.h"
#include "CProperty.h"
#include "ValBuffer.h"
#include "base/Exceptions.h"
#include "kelvaneTestHelpers.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zv::test {

using zv::CAccessToken;
using zv::CProperty;
using zv::ValBuffer;

constexpr uint32_t kRW = cfReadAccess | cfWriteAccess;

// A property-access callback that answers a fixed result and counts its runs.
class CResultCallback : public zv::CCallback
{
public:
    CResultCallback(uint32_t type, int result) : CCallback(type, nullptr, 0), m_result(result) {}
    int execute(HOBJ, const ParamRecord* pRecords, size_t count) override
    {
        ++runs;
        // Copied, so a test can inspect the records after execute has returned.
        lastRecords.assign(pRecords, pRecords + count);
        return m_result;
    }
    int runs = 0;
    std::vector<ParamRecord> lastRecords;

private:
    int m_result;
};

// Writes the values in a single setVal call and returns its result. Full access is the default; a
// test about access rights passes its own token.
inline int writeInts(CProperty& property, const std::vector<int32_t>& values, int64_t index = 0,
                     const CAccessToken& token = CAccessToken::fullAccess())
{
    ValBuffer buffer(zv::vtInt, values.size());
    for (size_t i = 0; i < values.size(); ++i)
        buffer[i] = zv::slotFromInt(values[i]);
    return property.setVal(token, buffer.view(), index);
}

inline int writeDouble(CProperty& property, double value, int64_t index = 0)
{
    ValBuffer buffer(zv::vtFloat, 1);
    buffer[0] = zv::slotFromDouble(value);
    return property.setVal(CAccessToken::fullAccess(), buffer.view(), index);
}

inline int writeText(CProperty& property, const char* text, int64_t index = 0)
{
    ValBuffer buffer(zv::vtString, 1);
    buffer[0] = zv::slotFromText(text);
    return property.setVal(CAccessToken::fullAccess(), buffer.view(), index);
}

inline int32_t readInt(CProperty& property, int64_t index = 0)
{
    ValBuffer buffer(zv::vtInt, 1);
    property.getVal(buffer.view(), index);
    return buffer[0].intVal;
}

inline std::vector<int32_t> readInts(CProperty& property)
{
    // Sized from the current value count, so the one call fetches the whole property.
    ValBuffer buffer(zv::vtInt, property.valCount());
    property.getVal(buffer.view(), 0);
    std::vector<int32_t> values;
    for (uint64_t i = 0; i < buffer.count(); ++i)
        values.push_back(buffer[i].intVal);
    return values;
}

// The result of the write is dropped here. A test that expects a limit to be refused calls
// writeInts with the key as index and checks the code.
inline void setIntLimit(CProperty& property, int32_t key, int32_t value)
{
    writeInts(property, {value}, key);
}

inline void setDoubleLimit(CProperty& property, int32_t key, double value)
{
    writeDouble(property, value, key);
}

// Turns an exception into its error code, with 0 meaning that nothing was thrown. Exceptions of
// types other than Ezv pass through.
inline int32_t codeOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const zv::Ezv& e) {
        return e.getErrorCode();
    }
    return 0;
}

// Properties registered in one list "props" below root, with the changes of one of them counted on request.
class CPropertyFixture : public zv::test::CPropTreeTest
{
protected:
    CProperty& addProperty(int32_t type, const std::string& name, uint64_t count = 1, uint32_t flags = kRW,
                           const std::string& format = "")
    {
        // The shared list is created with the first property, so tests that add none get no
        // "props" list.
        if (!m_pList)
            m_pList = &addList("props");
        auto pProperty = zv::createProperty(type, name, m_pList, count, flags, format);
        m_pList->registerComponent(pProperty.get());
        // Released after registration, so the pointer still owns the property if registering
        // throws.
        return *pProperty.release();
    }

    // Counts the changed-callback runs of property from now on.
    void countChanges(CProperty& property)
    {
        // There is one counter at a time: a second call destroys the previous callback object, and
        // m_changes keeps its count.
        m_pCounter = std::make_unique<zv::test::CTestCallback>([this](HOBJ) { ++m_changes; });
        property.attachCallback(m_pCounter.get());
    }

    void TearDown() override
    {
        // The base class cleans up first. The property was given a raw pointer to the counter,
        // which therefore has to outlive that step.
        zv::test::CPropTreeTest::TearDown();
        m_pCounter.reset();
    }

    zv::CPropList* m_pList = nullptr;
    std::unique_ptr<zv::test::CTestCallback> m_pCounter;
    int m_changes = 0;
};

} // namespace zv::test
