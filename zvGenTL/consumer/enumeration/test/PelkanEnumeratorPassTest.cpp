/*
 * Checks what a pass of the enumerator asks of its producers and what it makes of the answers.
 * Each test scripts a producer's interfaces and devices, creates the enumerator, runs Enumerate(),
 * often changes the producer or injects an error, and runs it again. The return value, the
 * interface records and the device objects are then compared with the client's call log and the
 * captured messages. The order matters: interfaces come before their devices, and a mark in the
 * call log is taken just before the pass to be examined.
 */
#include "pelkanEnumeratorFixture.h"

#include "gentlconsumer/DevicePelkan.h"
#include "gentlconsumer/GenTLProducerAdapter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace zv::test {
namespace {

// With the "own" flavour, a producer of this name has its devices listed under the plain serial,
// without a file name in brackets.
constexpr const char* kOwnProducerName = "zvGenTLProducer.cti";
constexpr const char* kInterfaceA = "00:0c:8d:00:00:0a";
constexpr const char* kInterfaceB = "00:0c:8d:00:00:0b";
constexpr const char* kInterfaceC = "00:0c:8d:00:00:0c";

class PassTest : public PelkanEnumeratorTest
{
protected:
    // One producer p.cti of flavour in directory A with the interfaces.
    CScriptedProducerClient& producerWith(const std::vector<std::string>& interfaceIDs,
                                          const std::string& flavour = "full", const std::string& name = "p.cti")
    {
        // The interfaces are added before the test creates the enumerator, so the first pass sees
        // all of them. The reference stays usable for later changes and for reading the log.
        CScriptedProducerClient& client = addProducer(m_dirA, name, flavour);
        for (const std::string& interfaceID : interfaceIDs)
            client.addInterface(interfaceID);
        return client;
    }

    // Needs an enumerator with at least one loaded producer; front() of an empty container is
    // undefined.
    const PelkanEnumerator::ProducerData& firstProducer() const { return *m_pEnumerator->GetProducers().front(); }

    std::vector<std::string> interfaceIDs() const
    {
        std::vector<std::string> ids;
        for (const auto& [interfaceID, pPortData] : firstProducer().interfaces)
            ids.push_back(interfaceID);
        return ids;
    }

    static std::vector<std::string> callsAfter(const std::vector<std::string>& log, size_t mark)
    {
        // mark is the size of the same client's log at an earlier moment. The log just grows, so
        // mark cannot exceed its size.
        return std::vector<std::string>(log.begin() + static_cast<ptrdiff_t>(mark), log.end());
    }

    static size_t count(const std::vector<std::string>& calls, const std::string& function)
    {
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), function));
    }

    DevicePelkan& device(const std::string& serial) const
    {
        // The cast gives null both for an unknown serial and for an object of another type.
        // Throwing then fails the test with the serial in the message, where a null reference
        // would crash it.
        auto* pDevice = dynamic_cast<DevicePelkan*>(m_pEnumerator->FindDevice(serial));
        if (pDevice == nullptr)
            throw std::runtime_error("no device object " + serial);
        return *pDevice;
    }

    static int32_t entryInt(const DevicePelkan& device, uint32_t index)
    {
        return readInt(device.GetEntryHandle(index));
    }
    static std::string entryText(const DevicePelkan& device, uint32_t index)
    {
        return CComponentAccessor(device.GetEntryHandle(index)).readValueAsString();
    }
};

TEST_F(PassTest, WithoutProducersReportsThatNoneIsAttached)
{
    makeEnumerator();
    EXPECT_EQ(m_pEnumerator->Enumerate(), 0);
    EXPECT_EQ(m_pEnumerator->Enumerate(), 0);
    // The message is written once per pass and not just the first time, hence 2 after two passes.
    EXPECT_EQ(countWith('E', "Enumerate: No valid GenTL producers attached.\n"), 2u);
}

// The producer is still told to update its interface list, and the number is read. IDs are not
// fetched and nothing is opened again as long as no change is reported.
TEST_F(PassTest, AsksOnlyForTheCountWhenTheInterfaceListDidNotChange)
{
    CScriptedProducerClient& client = producerWith({kInterfaceA});
    makeEnumerator();
    m_pEnumerator->Enumerate();
    // Skips the first pass, in which the interface is fetched and opened.
    const size_t mark = client.callLog().size();
    m_pEnumerator->Enumerate();
    const std::vector<std::string> calls = callsAfter(client.callLog(), mark);
    EXPECT_EQ(count(calls, "TLUpdateInterfaceList"), 1u);
    EXPECT_EQ(count(calls, "TLGetNumInterfaces"), 1u);
    EXPECT_EQ(count(calls, "TLGetInterfaceID"), 0u);
    EXPECT_EQ(count(calls, "TLOpenInterface"), 0u);
}

TEST_F(PassTest, ClosesAndFreesAVanishedInterfaceAndRenumbersTheRest)
{
    CScriptedProducerClient& client = producerWith({kInterfaceA, kInterfaceB});
    makeEnumerator();
    m_pEnumerator->Enumerate();
    const GenTLProducerAdapter* pProducer = firstProducer().pProducer.get();
    // Kept to show below that the remaining interface is not closed and reopened.
    const IF_HANDLE hB = m_pEnumerator->GetInterfaceHandle(pProducer, kInterfaceB);
    ASSERT_NE(hB, nullptr);
    client.removeModule(SCRIPTED_MODULE_INTERFACE, kInterfaceA);
    m_pEnumerator->Enumerate();
    EXPECT_EQ(interfaceIDs(), (std::vector<std::string>{kInterfaceB}));
    // B was second and moves up from index 1 to 0 when A goes, with its handle unchanged.
    EXPECT_EQ(firstProducer().interfaces.front().second->index, 0);
    EXPECT_EQ(m_pEnumerator->GetInterfaceHandle(pProducer, kInterfaceB), hB);
    EXPECT_EQ(m_pEnumerator->GetInterfaceHandle(pProducer, kInterfaceA), nullptr);
    // The producer keeps a vanished interface open until it is closed.
    EXPECT_EQ(client.callCount("IFClose"), 1u);
}

TEST_F(PassTest, ReportsAVanishedInterfaceThatCannotBeClosed)
{
    CScriptedProducerClient& client = producerWith({kInterfaceA, kInterfaceB});
    makeEnumerator();
    m_pEnumerator->Enumerate();
    client.removeModule(SCRIPTED_MODULE_INTERFACE, kInterfaceA);
    // Injected after the first pass, so it meets the close of the vanished interface.
    client.injectError("IFClose", 1, GC_ERR_IO, "stuck");
    m_pEnumerator->Enumerate();
    // The record is removed although the close failed, so the interface does not linger in later
    // passes.
    EXPECT_EQ(interfaceIDs(), (std::vector<std::string>{kInterfaceB}));
    EXPECT_EQ(matching('E', literalText("UpdateInterfaceList: ERROR while calling pIFClose_( it->second->m_handle ): "
                                        "GC_ERR_IO(Last error from producer '" +
                                        m_dirA + "/p.cti': stuck).\n"))
                  .size(),
              1u);
}

TEST_F(PassTest, KeepsOneRecordOfAnInterfaceReportedTwice)
{
    CScriptedProducerClient& client = producerWith({kInterfaceA});
    // The extra argument lets the same ID be added again, so the producer reports two entries with
    // one ID.
    client.addInterface(kInterfaceA, true);
    makeEnumerator();
    m_pEnumerator->Enumerate();
    EXPECT_EQ(interfaceIDs(), (std::vector<std::string>{kInterfaceA}));
    // The single record cannot stand for one position, so it carries the duplicate marker in place
    // of 0 or 1.
    EXPECT_EQ(firstProducer().interfaces.front().second->index, PelkanEnumerator::kDuplicateInterfaceIndex);
    EXPECT_EQ(matching('E', literalText("UpdateInterfaceList: BUG detected in interface handling. If this interface(" +
                                        std::string(kInterfaceA) +
                                        ") is missing in the list of interfaces detected last time there is a bug in "
                                        "the implementation. Starting to dump information:\n"))
                  .size(),
              1u);
    EXPECT_EQ(matching('E', literalText("UpdateInterfaceList:  Last Interface list:\n")).size(), 1u);
}

TEST_F(PassTest, RefreshesAllInterfacesAtTheSameTime)
{
    CScriptedProducerClient& client = producerWith({kInterfaceA, kInterfaceB, kInterfaceC});
    // The delay makes the order visible. Updates done one by one would log a return before the
    // second start; run together, all three starts precede the first return.
    client.setDelay("IFUpdateDeviceList", 500);
    makeEnumerator();
    m_pEnumerator->Enumerate();
    const std::vector<std::string> log = client.callLog();
    // Start and return are separate log entries and are compared as whole strings, so counting the
    // starts does not pick up the returns.
    const auto firstEnd = std::find(log.begin(), log.end(), "IFUpdateDeviceList returned");
    ASSERT_NE(firstEnd, log.end());
    EXPECT_EQ(std::count(log.begin(), firstEnd, "IFUpdateDeviceList"), 3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "IFUpdateDeviceList returned"), 3);
    const std::vector<AccessRecord> updates = client.accesses("IFUpdateDeviceList");
    ASSERT_EQ(updates.size(), 3u);
    // Each update gets the full timeout; it is not divided among the interfaces.
    for (const AccessRecord& update : updates)
        EXPECT_EQ(update.number, PelkanEnumerator::kDeviceListUpdateTimeout_ms);
}

// A writer whose error messages about the device-list update throw, as a broken writer might.
class ThrowingLogger : public CCapturingLogger
{
public:
    // Formats the message first, because the decision to throw depends on the finished text. Text
    // beyond the buffer is cut off.
    void writeError(const char* format, ...) const override __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        char text[1024];
        std::vsnprintf(text, sizeof(text), format, args);
        va_end(args);
        // Just the messages that name this call throw. The report of the caught exception does not
        // contain the name, so it still reaches the captured log.
        if (std::string(text).find("pIFUpdateDeviceList_") != std::string::npos)
            throw std::runtime_error("writer broken");
        // Passed on through "%s", since a percent sign in the finished text would otherwise be
        // read as a format.
        CCapturingLogger::writeError("%s", text);
    }
};

// An exception on a refresh thread ended the process.
TEST_F(PassTest, CatchesAnExceptionOfARefreshThreadAndGoesOn)
{
    CScriptedProducerClient& client = producerWith({kInterfaceA});
    client.addDevice(kInterfaceA, "D1");
    // The failed update is what makes the refresh thread write the error message that throws.
    client.injectError("IFUpdateDeviceList", 0, GC_ERR_IO);
    ThrowingLogger logger;
    // Set up by hand because this test needs its own logger. The search name must be set before
    // Init(), which looks for the producers; it points to a missing folder, so no own producer is
    // loaded.
    m_pEnumerator = std::make_unique<PelkanEnumerator>(m_hDeviceList, &logger);
    m_pEnumerator->SetOwnProducerSearchName(m_root + "/nowhere/" + kOwnProducerName);
    m_pEnumerator->Init();
    ASSERT_EQ(m_pEnumerator->RegisterLibWideFeatures(&logger), 0);
    // The device still counts: after the exception the pass goes on to read the device list as
    // usual.
    EXPECT_EQ(m_pEnumerator->Enumerate(), 1);
    const std::vector<std::string> errors = logger.messagesOfLevel('E');
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                        "UpdateDeviceList: Unexpected exception during the device list update: writer broken.\n"),
              errors.end());
    // The enumerator holds a pointer to the local logger and must be gone before the logger is
    // destroyed at the end of the test.
    m_pEnumerator.reset();
}

TEST_F(PassTest, ReportsAFailingDeviceListUpdate)
{
    CScriptedProducerClient& client = producerWith({kInterfaceA});
    client.addDevice(kInterfaceA, "D1");
    client.injectError("IFUpdateDeviceList", 1, GC_ERR_TIMEOUT, "late");
    makeEnumerator();
    // A failed update does not end the pass; the devices the producer knows are still listed.
    EXPECT_EQ(m_pEnumerator->Enumerate(), 1);
    // The text spells out the timeout as 1100, so a change of that value has to be made here too.
    EXPECT_EQ(matching('E', literalText("UpdateDeviceList: ERROR while calling pIFUpdateDeviceList_( "
                                        "pPortData->m_handle, &hasChanged, 1100 ): GC_ERR_TIMEOUT(Last error from "
                                        "producer '" +
                                        m_dirA + "/p.cti': late).\n"))
                  .size(),
              1u);
}

TEST_F(PassTest, WithoutInterfacesLeavesTheDeviceObjectsAlone)
{
    CScriptedProducerClient& client = producerWith({kInterfaceA});
    client.addDevice(kInterfaceA, "D1");
    makeEnumerator();
    ASSERT_EQ(m_pEnumerator->Enumerate(), 1);
    // Read before the interface goes, so the test does not depend on which state it is, just on
    // its staying the same.
    const int32_t state = entryInt(device("D1(p.cti)"), DeviceBase::eiState);
    client.removeModule(SCRIPTED_MODULE_INTERFACE, kInterfaceA);
    const size_t mark = client.callLog().size();
    // With no interface left the pass returns 0 before it looks at devices, so the device is not
    // marked absent. When an interface remains, a missing device does become "Absent", as a later
    // test shows.
    EXPECT_EQ(m_pEnumerator->Enumerate(), 0);
    EXPECT_EQ(entryInt(device("D1(p.cti)"), DeviceBase::eiState), state);
    EXPECT_EQ(count(callsAfter(client.callLog(), mark), "IFUpdateDeviceList"), 0u);
    EXPECT_EQ(countWith('W', "GetInterfaceCount: No interfaces detected in producer '" + m_dirA + "/p.cti'.\n"), 1u);
}

// ---- Records ----

TEST_F(PassTest, MergesOneCameraOnTwoInterfacesIntoOneRecord)
{
    CScriptedProducerClient& client = producerWith({kInterfaceA, kInterfaceB}, "own", kOwnProducerName);
    client.addDevice(kInterfaceA, "D1");
    client.addDevice(kInterfaceB, "D2");
    // The two device IDs share serial S1, which is the key for the own producer, so both end up in
    // one record. The adapter names differ so that each path can be recognised: eth0 becomes entry
    // 0 and eth1 entry 1.
    for (const auto& [deviceID, adapter] : {std::pair{"D1", "eth0"}, std::pair{"D2", "eth1"}}) {
        client.setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_DEVICE, deviceID, DEVICE_INFO_SERIAL_NUMBER,
                       ScriptedValue::text("S1"));
        client.setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_DEVICE, deviceID, DEVICE_INFO_ADAPTERNAME,
                       ScriptedValue::text(adapter));
    }
    makeEnumerator();
    EXPECT_EQ(m_pEnumerator->Enumerate(), 1);
    EXPECT_EQ(m_pEnumerator->GetDeviceCount(), 1u);
    EXPECT_EQ(dictionaryOf(device("S1").GetEntryHandle(DevicePelkan::eiInterfaceGUID)),
              (std::vector<std::pair<std::string, int32_t>>{{"eth0", 0}, {"eth1", 1}}));
}

// Device ID and serial are the same at both producers, so just the file name in the key keeps them
// apart: "ABC(b.cti)" and "ABC".
TEST_F(PassTest, KeysOtherMakersDevicesWithTheProducerFileName)
{
    CScriptedProducerClient& other = producerWith({kInterfaceA}, "full", "b.cti");
    other.addDevice(kInterfaceA, "D1");
    other.setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_DEVICE, "D1", DEVICE_INFO_SERIAL_NUMBER,
                  ScriptedValue::text("ABC"));
    CScriptedProducerClient& own = producerWith({kInterfaceB}, "own", kOwnProducerName);
    own.addDevice(kInterfaceB, "D1");
    own.setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_DEVICE, "D1", DEVICE_INFO_SERIAL_NUMBER,
                ScriptedValue::text("ABC"));
    makeEnumerator();
    EXPECT_EQ(m_pEnumerator->Enumerate(), 2);
    EXPECT_NE(m_pEnumerator->FindDevice("ABC(b.cti)"), nullptr);
    EXPECT_NE(m_pEnumerator->FindDevice("ABC"), nullptr);
    EXPECT_EQ(m_pEnumerator->GetDeviceCount(), 2u);
}

TEST_F(PassTest, KeysDevicesOfOlderProducersWithTheDeviceID)
{
    CScriptedProducerClient& client = producerWith({kInterfaceA}, "v13", "old.cti");
    client.addDevice(kInterfaceA, "DEV7");
    // The serial is set although it must not be used: for this flavour the key is the device ID,
    // giving "DEV7(old.cti)" and not "XYZ(old.cti)".
    client.setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_DEVICE, "DEV7", DEVICE_INFO_SERIAL_NUMBER,
                   ScriptedValue::text("XYZ"));
    makeEnumerator();
    EXPECT_EQ(m_pEnumerator->Enumerate(), 1);
    EXPECT_NE(m_pEnumerator->FindDevice("DEV7(old.cti)"), nullptr);
}

// D0 stays throughout, so the interface has a device in every pass and the count goes 2, 1, 1, 2.
TEST_F(PassTest, KeepsTheDeviceObjectOfAVanishedDeviceForItsReturn)
{
    CScriptedProducerClient& client = producerWith({kInterfaceA});
    client.addDevice(kInterfaceA, "D0");
    client.addDevice(kInterfaceA, "D1");
    makeEnumerator();
    ASSERT_EQ(m_pEnumerator->Enumerate(), 2);
    // The raw pointer is used while the device is gone, which works because the enumerator keeps
    // the object.
    DevicePelkan* pDevice = &device("D1(p.cti)");
    const int32_t number = entryInt(*pDevice, DeviceBase::eiDeviceID);
    client.removeModule(SCRIPTED_MODULE_DEVICE, "D1");
    // The second round shows that an absent device is not dropped one pass later.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(m_pEnumerator->Enumerate(), 1);
        EXPECT_EQ(entryText(*pDevice, DeviceBase::eiState), "Absent");
    }
    client.addDevice(kInterfaceA, "D1");
    EXPECT_EQ(m_pEnumerator->Enumerate(), 2);
    // The returning device is matched by its key, so callers that hold the object or its number
    // can go on using them.
    EXPECT_EQ(&device("D1(p.cti)"), pDevice);
    EXPECT_EQ(entryInt(*pDevice, DeviceBase::eiDeviceID), number);
    EXPECT_EQ(entryText(*pDevice, DeviceBase::eiState), "Present");
}

// The count fails for A, which has no devices; D1 on B must be found all the same.
TEST_F(PassTest, GoesOnWithTheNextInterfaceWhenTheDeviceCountFails)
{
    CScriptedProducerClient& client = producerWith({kInterfaceA, kInterfaceB});
    client.addDevice(kInterfaceB, "D1");
    client.injectError("IFGetNumDevices", 1, GC_ERR_IO);
    makeEnumerator();
    EXPECT_EQ(m_pEnumerator->Enumerate(), 1);
    // The message contains a handle that differs from run to run, so a pattern stands in for it
    // and the brackets and dots are escaped by hand.
    EXPECT_EQ(matching('E', "Enumerate: ERROR during call to IFGetNumDevices\\( " + std::string(kPointer) +
                                ", 0 \\): GC_ERR_IO\\.\n")
                  .size(),
              1u);
}

// Both devices must get complete entries of their own; the serial shown is the key with the file
// name, not the bare device ID.
TEST_F(PassTest, ListsTwoCamerasOfAProducer)
{
    CScriptedProducerClient& client = producerWith({kInterfaceA});
    client.addDevice(kInterfaceA, "C1");
    client.addDevice(kInterfaceA, "C2");
    makeEnumerator();
    EXPECT_EQ(m_pEnumerator->Enumerate(), 2);
    for (const char* serial : {"C1(p.cti)", "C2(p.cti)"}) {
        const DevicePelkan& camera = device(serial);
        EXPECT_EQ(entryText(camera, DeviceBase::eiSerial), serial);
        EXPECT_EQ(entryText(camera, DeviceBase::eiDeviceClass), "Camera");
        EXPECT_EQ(entryInt(camera, DeviceBase::eiDefaultRequestCount), 10);
        EXPECT_EQ(entryText(camera, DeviceBase::eiDriverLib), "trevant");
    }
}

TEST_F(PassTest, ClosesInterfacesAndProducersWhenDestroyed)
{
    CScriptedProducerClient& client = producerWith({kInterfaceA});
    makeEnumerator();
    m_pEnumerator->Enumerate();
    // Taken right before the destruction, so the comparison covers just the calls made by it.
    const size_t mark = client.callLog().size();
    m_pEnumerator.reset();
    // The order is part of the check: an interface is closed before the system it was opened from,
    // and the library comes last.
    EXPECT_EQ(callsAfter(client.callLog(), mark), (std::vector<std::string>{"IFClose", "TLClose", "GCCloseLib"}));
}

} // namespace
} // namespace zv::test
