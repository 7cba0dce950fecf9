#pragma once

#include "capturingLogger.h"
#include "gentlconsumer/GenTLProducerAdapter.h"
#include "scriptedProducerClient/CScriptedProducerClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace zv::test {

// The file of a scripted producer flavour ("required", "v11", "v13", "v15", "full", "streamParam", "devSetParam",
// "own", "noBufferInfo").
inline std::string scriptedProducerPath(const std::string& flavour)
{
    return std::string(ZV_SCRIPTED_PRODUCER_DIR) + "/scriptedProducer_" + flavour + ".cti";
}

constexpr const char* kInterfaceID = "IF0";
constexpr const char* kDeviceID = "DEV0";

// A scripted producer with one interface and one device, and the producer adapter under test over it. The client
// is created first and destroyed last, so the script and the call log outlive the adapter.
class ScriptedProducerTest : public ::testing::Test
{
protected:
    void useFlavour(const std::string& flavour)
    {
        m_pAdapter.reset();
        m_pClient = std::make_unique<CScriptedProducerClient>(scriptedProducerPath(flavour));
        m_pClient->addInterface(kInterfaceID);
        m_pClient->addDevice(kInterfaceID, kDeviceID);
    }

    CScriptedProducerClient& client()
    {
        if (!m_pClient)
            useFlavour("full");
        return *m_pClient;
    }

    GenTLProducerAdapter& adapter()
    {
        if (!m_pAdapter)
            m_pAdapter = std::make_unique<GenTLProducerAdapter>(&m_log, client().path());
        return *m_pAdapter;
    }

    void destroyAdapter() { m_pAdapter.reset(); }

    // Opens the interface and the device of the script; the device's remote port in m_hRemote.
    void openDevice()
    {
        GenTLProducerAdapter& producer = adapter();
        ASSERT_TRUE(producer.m_boOpen);
        ASSERT_EQ(producer.OpenInterface(kInterfaceID, &m_hInterface), GC_ERR_SUCCESS);
        ASSERT_EQ(producer.pIFOpenDevice_(m_hInterface, kDeviceID, DEVICE_ACCESS_CONTROL, &m_hDevice), GC_ERR_SUCCESS);
        ASSERT_EQ(producer.pDevGetPort_(m_hDevice, &m_hRemote), GC_ERR_SUCCESS);
    }

    std::vector<std::string> errors() const { return m_log.messagesOfLevel('E'); }
    std::vector<std::string> informations() const { return m_log.messagesOfLevel('I'); }

    // The one error message, which must match pattern whole.
    void expectOneError(const std::string& pattern) const
    {
        const std::vector<std::string> found = errors();
        ASSERT_EQ(found.size(), 1u) << (found.empty() ? std::string("no error message") : found.front());
        EXPECT_TRUE(std::regex_match(found.front(), std::regex(pattern))) << found.front();
    }

    CCapturingLogger m_log;
    IF_HANDLE m_hInterface = nullptr;
    DEV_HANDLE m_hDevice = nullptr;
    PORT_HANDLE m_hRemote = nullptr;

private:
    std::unique_ptr<CScriptedProducerClient> m_pClient;
    std::unique_ptr<GenTLProducerAdapter> m_pAdapter;
};

// The regular-expression form of a literal text.
inline std::string literal(const std::string& text)
{
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

// A pointer as the messages print it.
constexpr const char* kPointer = "(0x[0-9a-f]+|\\(nil\\))";

} // namespace zv::test
