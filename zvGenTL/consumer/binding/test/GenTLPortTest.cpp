/*
 * Checks register access through GenTLPort on a scripted remote device, from single reads and
 * writes up to a node map working on top of the port. A request first passes the port's own checks
 * of access mode and length, then goes to the producer, and a failure on either level becomes an
 * exception unless reporting is switched off. The statistics tests use their own fixture, because
 * GenTLPortRemoteDevice writes its counts to a file in the log directory. That file is read after
 * the port has been destroyed.
 */
#include "gentlconsumer/GenTLPort.h"

#include "base/CSHA1.h"
#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "gentlcommon/GenICamURLParser.h"
#include "gentlconsumer/GenTLPortRemoteDevice.h"
#include "gentlconsumer/genTLInfoQueries.h"
#include "loggerTestEnvironment.h"
#include "scriptedProducerFixture.h"

#include <genapi/CNodeMapRef.h>
#include <genapitest/CDescriptionBuilder.h>
#include <gtest/gtest.h>

#include <barrier>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using zv::GenTLPort;
using zv::test::kDeviceID;
using zv::test::ScriptedProducerTest;

// Error messages print this address as 0x100, so the expected texts below depend on it.
constexpr int64_t kRegister = 0x100;

// Reads four bytes through the port itself, so the port must be readable; with reporting on, a
// failure leaves as an exception.
uint32_t registerValue(GenTLPort& port, int64_t address)
{
    uint32_t value = 0;
    port.Read(&value, address, sizeof(value));
    return value;
}

// An access the port has to turn down by itself, with the exception it must raise.
struct RefusalCase
{
    const char* name;
    // A plain integer and not the enumeration, so that a value outside the known modes can be
    // tested.
    uint32_t accessMode;
    bool isWrite;
    // Signed, because negative lengths are among the cases. Positive ones must not exceed the four
    // bytes of the variable used in access().
    int64_t length;
    int32_t code;
    const char* message;
};

class GenTLPortRefusal : public ScriptedProducerTest, public ::testing::WithParamInterface<RefusalCase>
{
protected:
    void SetUp() override { openDevice(); }

    // Runs the access described by the parameter, so that both tests below cover the same list
    // with reporting on and off.
    void access(GenTLPort& port)
    {
        uint32_t value = 7;
        if (GetParam().isWrite)
            port.Write(&value, kRegister, GetParam().length);
        else
            port.Read(&value, kRegister, GetParam().length);
    }
};

TEST_P(GenTLPortRefusal, ThrowsBeforeAnyProducerCall)
{
    GenTLPort port(&adapter(), m_hRemote);
    port.SetAccessMode(GetParam().accessMode);
    // Taken after the port has been set up and covering calls of all functions, so any producer
    // call made by the refused access shows up.
    const size_t callsBefore = client().callLog().size();
    // Caught by hand because both the code and the text of the exception are checked.
    try {
        access(port);
        FAIL() << "not refused";
    } catch (const zv::ETransportLayer& error) {
        EXPECT_EQ(error.getErrorCode(), GetParam().code);
        EXPECT_EQ(error.getErrorString(), GetParam().message);
    }
    EXPECT_EQ(client().callLog().size(), callsBefore);
}

TEST_P(GenTLPortRefusal, IsSilentWithReportingOff)
{
    GenTLPort port(&adapter(), m_hRemote);
    port.SetAccessMode(GetParam().accessMode);
    // The same refusals now pass without an exception, so a caller that switches reporting off
    // does not learn that nothing was transferred.
    port.SetReportErrors(false);
    EXPECT_NO_THROW(access(port));
}

// The negative lengths are tried in RW mode, where the mode check passes and the length check has
// to act. Mode 9 matches no GenApi mode and is printed in hexadecimal and decimal.
INSTANTIATE_TEST_SUITE_P(
    Cases, GenTLPortRefusal,
    ::testing::Values(
        RefusalCase{"WriteInRO", zv::GenApi::RO, true, 4, GC_ERR_ACCESS_DENIED,
                    "Attempt to write to 0x100(4 bytes) while the port is neither in RW nor in WO but in GenApi::RO "
                    "mode"},
        RefusalCase{"WriteInNA", zv::GenApi::NA, true, 4, GC_ERR_ACCESS_DENIED,
                    "Attempt to write to 0x100(4 bytes) while the port is neither in RW nor in WO but in GenApi::NA "
                    "mode"},
        RefusalCase{"WriteInUnknownMode", 9, true, 4, GC_ERR_ACCESS_DENIED,
                    "Attempt to write to 0x100(4 bytes) while the port is neither in RW nor in WO but in "
                    "UNKNOWN/UNSUPPORTED GenApi access mode(0x00000009(9)) mode"},
        RefusalCase{"ReadInWO", zv::GenApi::WO, false, 4, GC_ERR_ACCESS_DENIED,
                    "Attempt to read to 0x100(4 bytes) while the port is neither in RW nor in RO but in GenApi::WO "
                    "mode"},
        RefusalCase{"ReadInNI", zv::GenApi::NI, false, 2, GC_ERR_ACCESS_DENIED,
                    "Attempt to read to 0x100(2 bytes) while the port is neither in RW nor in RO but in GenApi::NI "
                    "mode"},
        RefusalCase{"NegativeReadLength", zv::GenApi::RW, false, -4, GC_ERR_INVALID_PARAMETER,
                    "Read error at 0x100(-4 bytes): negative length"},
        RefusalCase{"NegativeWriteLength", zv::GenApi::RW, true, -1, GC_ERR_INVALID_PARAMETER,
                    "Write error at 0x100(-1 bytes): negative length"}),
    [](const auto& info) { return std::string(info.param.name); });

class GenTLPortAccess : public ScriptedProducerTest
{
protected:
    void SetUp() override { openDevice(); }
};

TEST_F(GenTLPortAccess, WritesAndReadsTheModulesRegisters)
{
    GenTLPort port(&adapter(), m_hRemote);
    // A new port starts in RW, so tests that set no mode may read and write.
    EXPECT_EQ(port.GetAccessMode(), zv::GenApi::RW);
    const uint32_t value = 0x12345678;
    port.Write(&value, kRegister, sizeof(value));
    EXPECT_EQ(registerValue(port, kRegister), value);
    // RO blocks writing but must leave reading untouched.
    port.SetAccessMode(zv::GenApi::RO);
    EXPECT_EQ(registerValue(port, kRegister), value);
}

TEST_F(GenTLPortAccess, AFailingReadThrowsTheTimeoutException)
{
    GenTLPort port(&adapter(), m_hRemote);
    client().injectError("GCReadPort", 1, GC_ERR_TIMEOUT, "no answer");
    uint32_t value = 0;
    try {
        port.Read(&value, kRegister, sizeof(value));
        FAIL() << "no exception";
    } catch (const zv::ETLTimeout& error) {
        EXPECT_EQ(error.getErrorCode(), GC_ERR_TIMEOUT);
        // The injected "no answer" is not part of the read message, whereas the write message in
        // the next test ends with the producer's text.
        EXPECT_EQ(error.getErrorString(), "Read error at 0x100(4 bytes)");
    }
}

TEST_F(GenTLPortAccess, AFailingWriteEndsWithTheProducersLastError)
{
    GenTLPort port(&adapter(), m_hRemote);
    client().injectError("GCWritePort", 1, GC_ERR_IO, "link down");
    const uint32_t value = 1;
    try {
        port.Write(&value, kRegister, sizeof(value));
        FAIL() << "no exception";
    } catch (const zv::ETLIOError& error) {
        EXPECT_EQ(error.getErrorString(), "Write error at 0x100(4 bytes): link down");
    }
}

TEST_F(GenTLPortAccess, FailuresAreIgnoredWithReportingOff)
{
    GenTLPort port(&adapter(), m_hRemote);
    port.SetReportErrors(false);
    client().injectError("GCReadPort", 0, GC_ERR_TIMEOUT);
    client().injectError("GCWritePort", 0, GC_ERR_IO);
    uint32_t value = 0;
    EXPECT_NO_THROW(port.Read(&value, kRegister, sizeof(value)));
    EXPECT_NO_THROW(port.Write(&value, kRegister, sizeof(value)));
    // Unlike a refused access, these calls do reach the producer; just their failure is dropped.
    EXPECT_EQ(client().callCount("GCReadPort"), 1u);
    EXPECT_EQ(client().callCount("GCWritePort"), 1u);
}

// The size GCReadPort reported played no part: the bytes it never delivered were taken for register contents.
TEST_F(GenTLPortAccess, AShortReadIsAnErrorNamingThePortAndTheSizes)
{
    GenTLPort port(&adapter(), m_hRemote);
    // Gives the port an ID, which the message for a short read has to name.
    client().setInfo(SCRIPTED_TABLE_PORT_INFO, SCRIPTED_MODULE_REMOTE_DEVICE, kDeviceID, PORT_INFO_ID,
                     zv::test::ScriptedValue::text("RemotePort"));
    // The producer claims success but reports 2 of the 4 requested bytes.
    client().setReadReport(SCRIPTED_MODULE_REMOTE_DEVICE, kDeviceID, 2);
    uint32_t value = 0;
    try {
        port.Read(&value, kRegister, sizeof(value));
        FAIL() << "no exception";
    } catch (const zv::ETLIOError& error) {
        EXPECT_EQ(error.getErrorString(), "Read error at 0x100(4 bytes): port 'RemotePort' delivered 2 bytes");
    }
    // A producer reporting more than it was asked for delivered all that was asked.
    client().setReadReport(SCRIPTED_MODULE_REMOTE_DEVICE, kDeviceID, 8);
    EXPECT_NO_THROW(port.Read(&value, kRegister, sizeof(value)));
}

TEST_F(GenTLPortAccess, AnAddressOutsideTheRegistersIsTheProducersInvalidAddress)
{
    GenTLPort port(&adapter(), m_hRemote);
    uint32_t value = 0;
    // Starts 2 bytes before the end of the register space and asks for 4, so the last 2 lie
    // outside.
    EXPECT_THROW(port.Read(&value, SCRIPTED_REGISTER_SPACE_SIZE - 2, sizeof(value)), zv::ETLInvalidAddress);
}

struct AccessModeTextCase
{
    const char* name;
    // Unsigned, so that values with the top bit set can be passed as they are.
    uint32_t mode;
    const char* text;
};

class AccessModeToString : public ::testing::TestWithParam<AccessModeTextCase>
{
};

TEST_P(AccessModeToString, NamesTheMode)
{
    EXPECT_EQ(zv::AccessModeToString(GetParam().mode), GetParam().text);
}

// An unknown mode is printed as eight hexadecimal digits and again as a signed 32-bit number, so
// 0xffffffff reads -1. 0x80000000 gives -2147483648, the longest decimal form.
INSTANTIATE_TEST_SUITE_P(
    Modes, AccessModeToString,
    ::testing::Values(AccessModeTextCase{"NI", 0, "GenApi::NI"}, AccessModeTextCase{"RW", 4, "GenApi::RW"},
                      AccessModeTextCase{"CycleDetect", 6, "GenApi::_CycleDetectAccessMode"},
                      AccessModeTextCase{"Seven", 7, "UNKNOWN/UNSUPPORTED GenApi access mode(0x00000007(7))"},
                      AccessModeTextCase{"Largest", 0xFFFFFFFFu,
                                         "UNKNOWN/UNSUPPORTED GenApi access mode(0xffffffff(-1))"},
                      AccessModeTextCase{"MostDigits", 0x80000000u,
                                         "UNKNOWN/UNSUPPORTED GenApi access mode(0x80000000(-2147483648))"}),
    [](const auto& info) { return std::string(info.param.name); });

// The remote port's statistics live in the log directory of a temporary data directory.
class GenTLPortRemoteDeviceStatistics : public zvtest::LoggerTestEnvironment
{
protected:
    // The interface and the device are scripted before the adapter opens them. A failing ASSERT
    // here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        zvtest::LoggerTestEnvironment::SetUp();
        m_pClient = std::make_unique<zv::test::CScriptedProducerClient>(zv::test::scriptedProducerPath("full"));
        m_pClient->addInterface(zv::test::kInterfaceID);
        m_pClient->addDevice(zv::test::kInterfaceID, kDeviceID);
        m_pProducer = std::make_unique<zv::GenTLProducerAdapter>(&m_log, m_pClient->path());
        ASSERT_EQ(m_pProducer->OpenInterface(zv::test::kInterfaceID, &m_hInterface), GC_ERR_SUCCESS);
        ASSERT_EQ(m_pProducer->pIFOpenDevice_(m_hInterface, kDeviceID, DEVICE_ACCESS_CONTROL, &m_hDevice),
                  GC_ERR_SUCCESS);
        ASSERT_EQ(m_pProducer->pDevGetPort_(m_hDevice, &m_hRemote), GC_ERR_SUCCESS);
    }

    // Takes things down in reverse: the adapter goes before the client whose producer it uses, and
    // the base environment goes last.
    void TearDown() override
    {
        m_pProducer.reset();
        m_pClient.reset();
        zvtest::LoggerTestEnvironment::TearDown();
    }

    // Declared ahead of the adapter, which holds a pointer to it, so it is destroyed later.
    zv::test::CCapturingLogger m_log;
    std::unique_ptr<zv::test::CScriptedProducerClient> m_pClient;
    std::unique_ptr<zv::GenTLProducerAdapter> m_pProducer;
    IF_HANDLE m_hInterface = nullptr;
    DEV_HANDLE m_hDevice = nullptr;
    PORT_HANDLE m_hRemote = nullptr;
};

TEST_F(GenTLPortRemoteDeviceStatistics, CountsEveryWriteIncludingRefusedOnes)
{
    {
        // Lives in its own block, since the statistics file is checked after the port is gone.
        zv::GenTLPortRemoteDevice port(m_pProducer.get(), m_hRemote, "statistics.DEV0.txt");
        const uint32_t value = 3;
        port.Write(&value, 0x100, sizeof(value));
        port.SetAccessMode(zv::GenApi::RO);
        // This write never reaches the producer but still counts in the statistics.
        EXPECT_THROW(port.Write(&value, 0x100, sizeof(value)), zv::ETLAccessDenied);
        port.SetAccessMode(zv::GenApi::RW);
        port.Write(&value, 0x100, sizeof(value));
        port.Write(&value, 0x104, sizeof(value));
        uint32_t read = 0;
        port.Read(&read, 0x100, sizeof(read));
        EXPECT_EQ(read, value);
    }
    // Addresses are written in hexadecimal without a prefix, one per line. 0x100 has two completed
    // writes and one refused, so 3; the read adds nothing.
    EXPECT_EQ(zvtest::readFile(logPath("statistics.DEV0.txt")), "100: 3\n104: 1\n");
    // Two writes to 0x100 and one to 0x104 reached the producer, the refused one did not.
    EXPECT_EQ(m_pClient->callCount("GCWritePort"), 3u);
}

// Writers of several threads started together: the counts lose no write.
TEST_F(GenTLPortRemoteDeviceStatistics, ConcurrentWritersLoseNoCount)
{
    constexpr int kThreads = 4;
    constexpr int kWritesPerThread = 200;
    // Switched off before the threads start, so their 800 writes are not recorded in the call log.
    m_pClient->setCallLogging(false);
    {
        zv::GenTLPortRemoteDevice port(m_pProducer.get(), m_hRemote, "statistics.DEV0.txt");
        // Holds the threads back until all four have arrived, so that their writes overlap.
        std::barrier start(kThreads);
        std::vector<std::thread> writers;
        for (int i = 0; i < kThreads; ++i) {
            // The port is shared by reference, while i is copied because the loop changes it while
            // the threads run.
            writers.emplace_back([&, i] {
                start.arrive_and_wait();
                const uint32_t value = static_cast<uint32_t>(i);
                // Even n go to 0x200 and odd n to 0x204, so the threads compete for the same two
                // counters.
                for (int n = 0; n < kWritesPerThread; ++n)
                    port.Write(&value, 0x200 + 4 * (n % 2), sizeof(value));
            });
        }
        // Joined inside the block, because the threads use the port until they end.
        for (std::thread& writer : writers)
            writer.join();
    }
    // Four threads with 200 writes each make 800, split evenly: 400 for each address.
    EXPECT_EQ(zvtest::readFile(logPath("statistics.DEV0.txt")),
              zv::sprintf("200: %d\n204: %d\n", kThreads * kWritesPerThread / 2, kThreads * kWritesPerThread / 2));
}

// The whole path of a node map on the scripted device: URL list, description read through the port and checked
// against its SHA-1, then a feature read and written through the port.
TEST_F(GenTLPortAccess, ANodeMapReadsItsFeaturesThroughThePort)
{
    zv::GenApi::test::CDescriptionBuilder builder;
    // The integer node "Width" takes its value from the four-byte register at 0x100, the address
    // filled in below.
    builder.intReg("WidthReg", 0x100, 4).integer("Width", "WidthReg");
    client().setDescription(SCRIPTED_MODULE_REMOTE_DEVICE, kDeviceID, "device.zip", builder.zipped());
    const uint32_t width = 640;
    client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kDeviceID, 0x100,
                          std::string(reinterpret_cast<const char*>(&width), sizeof(width)));

    std::string urls;
    ASSERT_EQ(zv::GetPortURL(&m_log, &adapter(), m_hRemote, urls), GC_ERR_SUCCESS);
    zv::GenICamURLParserGenTL parser(&m_log);
    parser.Parse(urls);
    ASSERT_EQ(parser.GetResults().size(), 1u);
    // Refers into the parser's result list, so the parser has to stay alive and must not parse
    // again while location is in use.
    const zv::PortURLInfo& location = parser.GetResults().front();
    EXPECT_EQ(location.scheme, 0u);
    EXPECT_EQ(location.schemaVersionMajor, 1u);
    EXPECT_EQ(location.schemaVersionMinor, 1u);

    GenTLPort port(&adapter(), m_hRemote);
    // Sized from the URL entry, so the read below fills it exactly.
    std::string description(location.fileSize, '\0');
    port.Read(description.data(), static_cast<int64_t>(location.registerAddress),
              static_cast<int64_t>(location.fileSize));
    zv::CSHA1 sha1;
    sha1.update(reinterpret_cast<const uint8_t*>(description.data()), description.size());
    // The digest can be fetched once finalize() has closed the hash.
    sha1.finalize();
    std::string digest(zv::CSHA1::kDigestBytes, '\0');
    sha1.getHash(reinterpret_cast<uint8_t*>(digest.data()));
    // Compares raw digest bytes and not hexadecimal text; std::string also holds zero bytes, so
    // the whole digest takes part.
    EXPECT_EQ(zv::GetPortURLStringInfo(&m_log, &adapter(), m_hRemote, URL_INFO_FILE_SHA1_HASH, 0, true), digest);

    zv::GenApi::CNodeMapRef nodeMap;
    // Takes the description as read from the device, still zipped, which is why the hash above
    // covers the zipped bytes.
    nodeMap._LoadXMLFromZIPData(description.data(), description.size());
    // Feature access needs this connection. The node map uses the port from here on, and the port
    // is declared first so that it is destroyed last.
    ASSERT_TRUE(nodeMap._Connect(&port));
    // The lookup gives a general node; the cast yields null if the node has no integer interface,
    // which the next line catches.
    auto* pWidth = dynamic_cast<zv::GenApi::IInteger*>(nodeMap._GetNode("Width"));
    ASSERT_NE(pWidth, nullptr);
    EXPECT_EQ(pWidth->GetValue(), 640);
    pWidth->SetValue(800);
    // Reads the register directly instead of asking the node again, so a value merely kept in the
    // node map would not pass.
    EXPECT_EQ(registerValue(port, 0x100), 800u);
    EXPECT_TRUE(errors().empty());
}

} // namespace
