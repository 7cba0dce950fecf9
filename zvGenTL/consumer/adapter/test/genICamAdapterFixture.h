/*
 * Supplies what the adapter tests share: a standard feature description, adapters with selected
 * protected members made public, a pair of lists in the property tree, and a fixture that ties
 * them together. SetUp fills the memory port, builds the adapter, connects its node map and
 * registers the change handler; mirror() then creates one component at a time. TearDown removes
 * the lists before the adapter. A few helpers for threads and waiting complete it.
 */
#pragma once

#include "accessorTestTree.h"
#include "capturingLogger.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/GenICamAdapterRemoteDevice.h"
#include "gentlconsumer/GenICamAdapterTLI.h"
#include "kelvane/kelvane.h"

#include <genapi/GenApi.h>
#include <genapitest/CDescriptionBuilder.h>
#include <genapitest/CMemoryPort.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zv::test {

using GenApi::test::CDescriptionBuilder;
using GenApi::test::CMemoryPort;

// Has to cover the highest register of the description; the last one starts at 0x78 and is 4 bytes
// long.
constexpr size_t kPortBytes = 0x1000;
constexpr uint64_t kWidthAddress = 0x10;
constexpr uint64_t kHeightAddress = 0x14;
constexpr uint64_t kModeAddress = 0x34;
// The Blob register spells this address as a literal in its XML, so both places have to change
// together.
constexpr uint64_t kBlobAddress = 0x40;
constexpr uint64_t kStartAddress = 0x50;
constexpr uint64_t kPolledAddress = 0x60;
// Also written as a literal, in the XML of Gain.
constexpr uint64_t kGainAddress = 0x70;
constexpr uint64_t kStopAddress = 0x78;

// The feature set the adapter tests mirror. Registers are little-endian in a CMemoryPort of kPortBytes.
inline CDescriptionBuilder standardFeatures()
{
    // Features are listed under Root only where a test needs them there; the others are still
    // reachable by name through the node map. PayloadSize is computed from two features, with the
    // fixture's values 640 * 480 = 307200. Zero is the constant 0 that makes Missing and
    // LineStatusAll not implemented. Tests state the six entries of Root and the texts of Width
    // and Mode literally, so a change here affects them.
    CDescriptionBuilder builder;
    builder.intReg("WidthReg", kWidthAddress, 4)
        .intReg("HeightReg", kHeightAddress, 4)
        .integer("Width", "WidthReg",
                 "<Min>16</Min><Max>4096</Max><Inc>8</Inc><Unit>px</Unit>"
                 "<Description>Image width</Description><DisplayName>Width Of Image</DisplayName>")
        .integer("Height", "HeightReg", "<Min>1</Min><Max>4096</Max>")
        .add("<IntSwissKnife Name=\"PayloadSize\"><pVariable Name=\"W\">Width</pVariable><pVariable Name=\"H\">"
             "Height</pVariable><Formula>W*H</Formula></IntSwissKnife>")
        .intReg("Secret", 0x18, 4, "WO")
        .intReg("HexValue", 0x1c, 4, "RW", false, false, "<Representation>HexNumber</Representation>")
        .intReg("IpValue", 0x20, 4, "RW", false, false, "<Representation>IPV4Address</Representation>")
        .intReg("MacValue", 0x24, 8, "RW", false, false, "<Representation>MACAddress</Representation>")
        .add("<FloatReg Name=\"Gain\"><Address>0x70</Address><Length>4</Length><AccessMode>RW</AccessMode>"
             "<pPort>Device</pPort><Endianess>LittleEndian</Endianess><Unit>dB</Unit></FloatReg>")
        .intReg("EnableReg", 0x30, 4)
        .add("<Boolean Name=\"Enable\"><pValue>EnableReg</pValue><OnValue>1</OnValue><OffValue>0</OffValue>"
             "</Boolean>")
        .intReg("ModeReg", kModeAddress, 4)
        .add("<Enumeration Name=\"Mode\"><ToolTip>Operating mode</ToolTip>"
             "<EnumEntry Name=\"Off\"><Description>Nothing runs</Description><Value>0</Value></EnumEntry>"
             "<EnumEntry Name=\"On\"><Value>1</Value></EnumEntry><pValue>ModeReg</pValue></Enumeration>")
        .add("<Register Name=\"Blob\"><Address>0x40</Address><Length>8</Length><AccessMode>RW</AccessMode>"
             "<pPort>Device</pPort></Register>")
        .intReg("StartReg", kStartAddress, 4)
        .add("<Command Name=\"AcquisitionStart\"><pValue>StartReg</pValue><CommandValue>1</CommandValue>"
             "</Command>")
        .intReg("StopReg", kStopAddress, 4, "WO")
        .add("<Command Name=\"AcquisitionStop\"><pValue>StopReg</pValue><CommandValue>1</CommandValue></Command>")
        .intReg("TLParamsLocked", 0x54, 4)
        .intReg("Counter", 0x58, 4, "RO", false, false, "<Cachable>NoCache</Cachable>")
        .intReg("Polled", kPolledAddress, 4, "RO", false, false, "<PollingTime>1</PollingTime>")
        .intReg("zvUserData", 0x64, 4)
        .add("<Integer Name=\"Zero\"><Value>0</Value></Integer>")
        .add("<Integer Name=\"Missing\"><pIsImplemented>Zero</pIsImplemented><Value>3</Value></Integer>")
        .intReg("LineStatus", 0x68, 4, "RO")
        .add("<Integer Name=\"LineStatusAll\"><pIsImplemented>Zero</pIsImplemented><Value>0</Value></Integer>")
        .category("LineControl", "<pFeature>LineStatus</pFeature>")
        .category("DeviceControl", "<pFeature>LineControl</pFeature>")
        .category("Root", "<pFeature>Width</pFeature><pFeature>Height</pFeature><pFeature>PayloadSize</pFeature>"
                          "<pFeature>Gain</pFeature><pFeature>Missing</pFeature><pFeature>DeviceControl</pFeature>");
    return builder;
}

// Exposes what the tests steer.
class TestAdapterTLI : public GenICamAdapterTLI
{
public:
    using GenICamAdapter::m_boCreateNotImplementedFeatures;
    using GenICamAdapter::m_boReturnHandlerErrors;
    using GenICamAdapter::m_boTrackNotImplemented;
    using GenICamAdapter::m_nodeMap;
    using GenICamAdapter::m_propertyChangedSuspendCount;
    using GenICamAdapterTLI::GenICamAdapterTLI;
};

// Makes the node map reachable, so that tests can fetch nodes from it directly.
class TestAdapterRemoteDevice : public GenICamAdapterRemoteDevice
{
public:
    using GenICamAdapter::m_nodeMap;
    using GenICamAdapterRemoteDevice::GenICamAdapterRemoteDevice;
};

// Lists "Features" for the mirrored components and "Handlers" for the change handler method, below the root list.
class AdapterTree
{
public:
    // The list handles are derived from the entry handles. Members are initialised in the order of
    // their declaration, so the entries must stay declared first.
    AdapterTree()
        : hFeaturesEntry(CComponentAccessor(0).createList(uniqueName("Features"), 0, kReadWrite)),
          hHandlersEntry(CComponentAccessor(0).createList(uniqueName("Handlers"), 0, kReadWrite)),
          hFeatures(treecalls::listOf(hFeaturesEntry)), hHandlers(treecalls::listOf(hHandlersEntry))
    {
    }
    // Deletes the lists through their entries in the root list, so that a test leaves none of its
    // components behind for the next one.
    ~AdapterTree()
    {
        CComponentAccessor(hFeaturesEntry).deleteList();
        CComponentAccessor(hHandlersEntry).deleteList();
    }
    // A copy would delete the same two lists a second time.
    AdapterTree(const AdapterTree&) = delete;
    AdapterTree& operator=(const AdapterTree&) = delete;

    static std::string uniqueName(const std::string& name)
    {
        // The root list is shared by the whole process, so a running number keeps names apart: the
        // first tree gets Features1 and Handlers2. It is atomic so that trees can be made on
        // several threads.
        static std::atomic<int> s_serial{0};
        return name + std::to_string(++s_serial);
    }

    // The entry is the component in the root list; it is used for counting, searching and
    // deleting. Creating elements needs the handle of the list itself, hFeatures.
    const HOBJ hFeaturesEntry;
    const HOBJ hHandlersEntry;
    // The lists' own handles.
    const HOBJ hFeatures;
    const HOBJ hHandlers;
};

// A transport-layer adapter over a memory port, with its tree and change handler.
class AdapterFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both values are in place before the node map is connected, so the first read already
        // sees a valid width: 640 lies between 16 and 4096 and is a multiple of 8.
        m_port.poke(kWidthAddress, 640, 4, false);
        m_port.poke(kHeightAddress, 480, 4, false);
        m_pAdapter = std::make_unique<TestAdapterTLI>(standardFeatures().xml(), false, &m_log);
        // A failed connection ends SetUp here, as the tests could not reach a register without it.
        ASSERT_TRUE(m_pAdapter->m_nodeMap._Connect(&m_port));
        // Needs the adapter and the handler list, so it comes last. The handle is what mirror()
        // passes on for properties that report changes.
        m_hChangedHandler = m_pAdapter->RegisterMethod(m_tree->hHandlers, "GenICamPropertyChangedStub@ii",
                                                       &GenICamAdapter::PropertyChangedStub, kAppend);
    }
    void TearDown() override
    {
        // The lists contain components that the adapter created and a method registered through
        // it, so they are removed while it still exists.
        m_tree.reset();
        m_pAdapter.reset();
    }

    // The name is not checked here; the node goes to CreateElement, which refuses a null pointer.
    GenApi::INode* node(const std::string& name) { return m_pAdapter->m_nodeMap._GetNode(name); }

    // Mirrors the node with callbacks; the component handle, INVALID_ID on failure.
    HOBJ mirror(const std::string& name, bool boRegisterCallbacks = true)
    {
        // Preset, so a failed creation also gives the caller an invalid handle. EXPECT_TRUE does
        // not end the test, hence the ASSERT_NE on the handle in many callers.
        HOBJ hComponent = INVALID_ID;
        EXPECT_TRUE(m_pAdapter->CreateElement(m_tree->hFeatures, node(name), m_hChangedHandler, kAppend, "", true,
                                              &hComponent, boRegisterCallbacks))
            << name;
        return hComponent;
    }

    // Returns the matching messages and not just a yes or no, so tests can require that a message
    // was written exactly once.
    std::vector<std::string> errorsContaining(const std::string& text) const
    {
        std::vector<std::string> found;
        for (const std::string& message : m_log.messagesOfLevel('E'))
            if (message.find(text) != std::string::npos)
                found.push_back(message);
        return found;
    }
    std::vector<std::string> warningsContaining(const std::string& text) const
    {
        std::vector<std::string> found;
        for (const std::string& message : m_log.messagesOfLevel('W'))
            if (message.find(text) != std::string::npos)
                found.push_back(message);
        return found;
    }

    // The log and the port are declared before the adapter that uses them, so they are also
    // destroyed after it.
    CCapturingLogger m_log;
    CMemoryPort m_port{kPortBytes};
    std::unique_ptr<TestAdapterTLI> m_pAdapter;
    // Created together with the fixture, since SetUp already needs the handler list.
    std::unique_ptr<AdapterTree> m_tree = std::make_unique<AdapterTree>();
    HOBJ m_hChangedHandler = INVALID_ID;
};

// The counter is useful by comparison: read it before and after an action to see whether an
// attribute changed.
inline uint32_t attributeChangeCounter(HOBJ hObj)
{
    return queryParam(hObj, pidAttrChangeCounter).value.uintRep;
}

// Threads of this process named name.
inline int threadsNamed(const std::string& name)
{
    int count = 0;
    // Linux lists each thread of the process as a directory here. If it can't be opened the result
    // is -1, which differs from finding no such thread.
    DIR* pDir = opendir("/proc/self/task");
    if (pDir == nullptr)
        return -1;
    while (const dirent* pEntry = readdir(pDir)) {
        // Skips the entries "." and "..", which are not threads.
        if (pEntry->d_name[0] == '.')
            continue;
        // A thread may end between the listing and this open. The stream then fails, the text
        // stays empty and the thread isn't counted.
        std::ifstream comm(std::string("/proc/self/task/") + pEntry->d_name + "/comm");
        std::string text;
        // getline drops the newline at the end of the file. Linux keeps at most 15 characters of a
        // thread name, so a longer name never matches.
        std::getline(comm, text);
        if (text == name)
            ++count;
    }
    closedir(pDir);
    return count;
}

// Waits up to a generous deadline for condition.
inline bool waitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds deadline = std::chrono::seconds(20))
{
    // The steady clock keeps the deadline right even if the system time is set meanwhile.
    const auto end = std::chrono::steady_clock::now() + deadline;
    // The condition is tested before the time, so one that already holds succeeds even with a
    // deadline of zero, and it is tested once more after the last sleep. It runs on the calling
    // thread and must itself be thread-safe towards what it observes.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace zv::test
