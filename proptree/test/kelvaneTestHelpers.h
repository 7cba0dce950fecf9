#pragma once

#include "CCallback.h"
#include "CComponent.h"
#include "CPropList.h"
#include "CPropListRegistry.h"
#include "kelvaneLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zv::test {

// The test name of a table row: its name field.
inline std::string caseName(const char* name)
{
    return name;
}

// A method or callback handler that does nothing and succeeds.
inline int doNothing(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t)
{
    return 0;
}

constexpr auto kGenerousDeadline = std::chrono::seconds(30);

// Waits until predicate holds or the deadline passes; returns the predicate's last value.
template <typename P> bool waitUntil(P predicate)
{
    const auto deadline = std::chrono::steady_clock::now() + kGenerousDeadline;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// The capturing writes take printf formats (argument 1 is this).
#define ZV_TEST_PRINTF_LIKE __attribute__((format(printf, 2, 3)))
// Body of the capturing writes.
#define ZV_TEST_CAPTURE_LOG(level)                                                                                     \
    va_list args;                                                                                                      \
    va_start(args, format);                                                                                            \
    store(level, format, args);                                                                                        \
    va_end(args)

// Keeps every message written through it, with its level (2 warning, 3 error, 5 information ...).
class CCapturingLogWriter : public ILogMsgWriter
{
public:
    struct Message
    {
        int level;
        std::string text;
    };

    ZV_TEST_PRINTF_LIKE void writeDebug(const char* format, ...) const override { ZV_TEST_CAPTURE_LOG(0); }
    ZV_TEST_PRINTF_LIKE void writeImportantInformation(const char* format, ...) const override
    {
        ZV_TEST_CAPTURE_LOG(1);
    }
    ZV_TEST_PRINTF_LIKE void writeWarning(const char* format, ...) const override { ZV_TEST_CAPTURE_LOG(2); }
    ZV_TEST_PRINTF_LIKE void writeError(const char* format, ...) const override { ZV_TEST_CAPTURE_LOG(3); }
    ZV_TEST_PRINTF_LIKE void writeCriticalError(const char* format, ...) const override { ZV_TEST_CAPTURE_LOG(4); }
    ZV_TEST_PRINTF_LIKE void writeInformation(const char* format, ...) const override { ZV_TEST_CAPTURE_LOG(5); }
    ZV_TEST_PRINTF_LIKE void writeLoggerStatus(const char* format, ...) const override { ZV_TEST_CAPTURE_LOG(31); }

    std::vector<Message> messages(int level) const
    {
        std::scoped_lock lock(m_mutex);
        std::vector<Message> result;
        for (const auto& message : m_messages)
            if (message.level == level)
                result.push_back(message);
        return result;
    }

private:
    void store(int level, const char* format, va_list args) const __attribute__((format(printf, 3, 0)))
    {
        char buffer[4096];
        vsnprintf(buffer, sizeof(buffer), format, args);
        std::scoped_lock lock(m_mutex);
        m_messages.push_back(Message{level, buffer});
    }

    // Guards m_messages.
    mutable std::mutex m_mutex;
    mutable std::vector<Message> m_messages;
};
#undef ZV_TEST_CAPTURE_LOG

// A leaf component of a chosen type (a property type code by default), for tests of the list and component
// machinery without real property values.
class CTestComponent : public CComponent
{
public:
    CTestComponent(std::string name, uint32_t type = ctPropInt, uint32_t flags = cfReadAccess | cfWriteAccess,
                   CPropList* pOwner = nullptr)
        : CComponent(std::move(name), pOwner)
    {
        setSharedData(std::make_shared<CComponentSharedData>(type, flags, this));
    }

    std::unique_ptr<CComponent> clone(CPropList* pNewOwner, const std::string* pNewName,
                                      bool shareAttributes) const override
    {
        return std::unique_ptr<CComponent>(new CTestComponent(*this, pNewOwner, pNewName, shareAttributes));
    }

private:
    CTestComponent(const CTestComponent& source, CPropList* pNewOwner, const std::string* pNewName, bool share)
        : CComponent(source, pNewOwner, pNewName)
    {
        setSharedData(share ? source.sharedData() : source.sharedData()->copyFor(this));
    }
};

// A changed callback that runs a test function.
class CTestCallback : public CCallback
{
public:
    explicit CTestCallback(std::function<void(HOBJ)> function, uint32_t type = ctChanged)
        : CCallback(type, nullptr, 0), m_function(std::move(function))
    {
    }

    int execute(HOBJ handle, const ParamRecord*, size_t) override
    {
        m_function(handle);
        return 0;
    }

private:
    std::function<void(HOBJ)> m_function;
};

// Every test starts with a fresh registry and captures the library's log messages.
class CPropTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CPropListRegistry::destroy();
        m_pPreviousWriter = setKelvaneLogWriterOverride(&m_log);
    }

    void TearDown() override
    {
        CPropListRegistry::destroy();
        setKelvaneLogWriterOverride(m_pPreviousWriter);
    }

    CPropList& root() { return *CPropListRegistry::instance().root(); }

    // A new list registered in root, owned by root.
    CPropList& addList(const std::string& name, size_t entryCount = 0, uint32_t flags = cfReadAccess | cfWriteAccess,
                       CPropList* pOwner = nullptr)
    {
        CPropList& owner = pOwner ? *pOwner : root();
        auto* pList = new CPropList(name, &owner, entryCount, flags);
        owner.registerComponent(pList);
        return *pList;
    }

    CTestComponent& addLeaf(CPropList& list, const std::string& name, uint16_t index = CPropList::kAppendIndex,
                            uint32_t type = ctPropInt, uint32_t flags = cfReadAccess | cfWriteAccess)
    {
        auto pLeaf = std::make_unique<CTestComponent>(name, type, flags);
        list.registerComponent(pLeaf.get(), index);
        return *pLeaf.release();
    }

    CCapturingLogWriter m_log;
    ILogMsgWriter* m_pPreviousWriter{nullptr};
};

} // namespace zv::test
