/*
 * Checks when node callbacks fire, how often, and what they may do while they run. Most tests
 * write or poll a register in a fake memory port and compare how often a Counter was called. The
 * geometry description links the nodes: a change in a register spreads to the integer above it and
 * on to PayloadSize, which is computed from Width and Height. A callback is registered for a
 * phase, inside or outside the node map's lock, and the outside phase is where tests read from
 * another thread, deregister or destroy the map. The last test runs readers, writers, invalidation
 * and polling at once.
 */
#include <genapi/GenApi.h>

#include <genapitest/CDescriptionBuilder.h>
#include <genapitest/CMemoryPort.h>

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <future>
#include <thread>

using namespace zv::GenApi;
using zv::GenApi::test::CDescriptionBuilder;
using zv::GenApi::test::CMemoryPort;

namespace {

// Width and Height each sit on their own 4-byte register, at 0x10 and 0x14, and PayloadSize
// multiplies them. A width change therefore concerns Width and PayloadSize but never Height, which
// the tests use as the silent control. widthExtra goes into the width register alone; the polling
// tests pass a PollingTime element through it.
std::string geometryDescription(const std::string& widthExtra = "")
{
    return CDescriptionBuilder()
        .intReg("WidthRegister", 0x10, 4, "RW", false, true, widthExtra)
        .intReg("HeightRegister", 0x14, 4, "RW", false, true)
        .integer("Width", "WidthRegister", "<Min>1</Min><Max>4096</Max>")
        .integer("Height", "HeightRegister", "<Min>1</Min><Max>4096</Max>")
        .add("<IntSwissKnife Name=\"PayloadSize\"><pVariable Name=\"W\">Width</pVariable><pVariable Name=\"H\">"
             "Height</pVariable><Formula>W*H</Formula></IntSwissKnife>")
        .xml();
}

class Counter
{
public:
    void onChange(INode* /*pNode*/) { ++m_count; }
    int count() const { return m_count; }

private:
    // Atomic because the threaded test writes, invalidates and polls from different threads, so
    // callbacks may increment it at the same time.
    std::atomic<int> m_count{0};
};

class NodeCallbacks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_port.poke(0x10, 640, 4, true);
        m_port.poke(0x14, 480, 4, true);
        m_nodeMap._LoadXMLFromString(geometryDescription());
        m_nodeMap._Connect(&m_port);
    }

    // Declared before the node map so that it is destroyed after it: _Connect is given a pointer
    // to this port.
    CMemoryPort m_port{0x100};
    CNodeMapRef m_nodeMap;
};

TEST_F(NodeCallbacks, RegisterWriteFiresTheNodeAndItsDependentsOnceAfterTheLock)
{
    Counter width;
    Counter payloadSize;
    Counter height;
    Register(m_nodeMap._GetNode("Width"), width, &Counter::onChange, cbPostOutsideLock);
    Register(m_nodeMap._GetNode("PayloadSize"), payloadSize, &Counter::onChange, cbPostOutsideLock);
    Register(m_nodeMap._GetNode("Height"), height, &Counter::onChange, cbPostOutsideLock);
    // A callback that reads the node map on a second thread finishes only when the lock is free.
    bool isReadOnAnotherThread = false;
    // The read runs on another thread because the callback's own thread could not show whether the
    // lock is free to others. Expecting 320 * 480 = 153600 also proves that the other thread
    // already sees the new width, not the old 640 * 480.
    Register(
        m_nodeMap._GetNode("Width"),
        [&](INode*) {
            auto read = std::async(std::launch::async,
                                   [&] { return CIntegerPtr(m_nodeMap._GetNode("PayloadSize"))->GetValue(); });
            isReadOnAnotherThread =
                read.wait_for(std::chrono::seconds(30)) == std::future_status::ready && read.get() == 320 * 480;
        },
        cbPostOutsideLock);

    // Writes the register below Width, not Width itself, so the callbacks can only fire if the
    // change travels upwards through the dependents.
    CIntegerPtr(m_nodeMap._GetNode("WidthRegister"))->SetValue(320);
    EXPECT_EQ(width.count(), 1);
    EXPECT_EQ(payloadSize.count(), 1);
    EXPECT_EQ(height.count(), 0);
    EXPECT_TRUE(isReadOnAnotherThread);
}

TEST_F(NodeCallbacks, InsideLockCallbacksRunBeforeTheOutsideOnes)
{
    std::vector<std::string> order;
    INode* pWidth = m_nodeMap._GetNode("Width");
    // The outside callback is registered first on purpose: if callbacks simply ran in order of
    // registration, the result would be the reverse of the expected one.
    Register(
        pWidth, [&](INode*) { order.push_back("outside"); }, cbPostOutsideLock);
    Register(
        pWidth, [&](INode*) { order.push_back("inside"); }, cbPostInsideLock);
    CIntegerPtr(pWidth)->SetValue(100);
    EXPECT_EQ(order, (std::vector<std::string>{"inside", "outside"}));
}

TEST_F(NodeCallbacks, DeregisteredCallbackStaysSilent)
{
    Counter counter;
    INode* pWidth = m_nodeMap._GetNode("Width");
    const CallbackHandleType handle = Register(pWidth, counter, &Counter::onChange, cbPostOutsideLock);
    EXPECT_TRUE(pWidth->DeregisterCallback(handle));
    // A handle is good for one removal; the second attempt reports false instead of throwing.
    EXPECT_FALSE(pWidth->DeregisterCallback(handle));
    CIntegerPtr(pWidth)->SetValue(100);
    EXPECT_EQ(counter.count(), 0);
}

TEST_F(NodeCallbacks, CallbackMayDeregisterAQueuedOne)
{
    // Both are queued by the same write; the first removes the second before it runs.
    INode* pWidth = m_nodeMap._GetNode("Width");
    Counter second;
    // Captured by reference and filled in after the first registration. The removing callback has
    // to be registered first to run first, and at that point the second handle does not exist yet.
    CallbackHandleType secondHandle = 0;
    Register(
        pWidth, [&](INode* pNode) { pNode->DeregisterCallback(secondHandle); }, cbPostOutsideLock);
    secondHandle = Register(pWidth, second, &Counter::onChange, cbPostOutsideLock);
    CIntegerPtr(pWidth)->SetValue(100);
    EXPECT_EQ(second.count(), 0);
}

TEST_F(NodeCallbacks, CallbackMayDestroyTheNodeMap)
{
    Counter after;
    Register(
        m_nodeMap._GetNode("Width"), [&](INode*) { m_nodeMap._Destroy(); }, cbPostOutsideLock);
    Register(m_nodeMap._GetNode("PayloadSize"), after, &Counter::onChange, cbPostOutsideLock);
    CIntegerPtr(m_nodeMap._GetNode("Width"))->SetValue(100);
    EXPECT_FALSE(m_nodeMap._IsValid());
    // The PayloadSize callback was queued by the same write, so it is expected to run once even
    // though the map was destroyed just before it.
    EXPECT_EQ(after.count(), 1);
}

struct PollCase
{
    const char* name;
    bool isChanged;
};

class NodePolling : public ::testing::TestWithParam<PollCase>
{
};

TEST_P(NodePolling, RereadsOnceThePollingTimeRanOut)
{
    CMemoryPort port(0x100);
    port.poke(0x10, 640, 4, true);
    CNodeMapRef nodeMap;
    nodeMap._LoadXMLFromString(geometryDescription("<PollingTime>500</PollingTime>"));
    nodeMap._Connect(&port);
    Counter counter;
    Register(nodeMap._GetNode("Width"), counter, &Counter::onChange, cbPostOutsideLock);
    // The polling time belongs to the register, while the callback hangs on Width: a poll has to
    // reach the dependents as a write does.
    EXPECT_EQ(nodeMap._GetNode("WidthRegister")->GetPollingTime(), 500);
    // Reads once so that the register's value is known before polling starts; resetCounts then
    // leaves only the reads that polling causes.
    CIntegerPtr(nodeMap._GetNode("Width"))->GetValue();
    port.resetCounts();
    if (GetParam().isChanged)
        port.poke(0x10, 800, 4, true);

    // Elapsed times add up: 200 + 200 = 400 stays below 500, so the port is not read. The third
    // call makes 600 and triggers exactly one read, which fires the callback only if the value
    // differs from 640.
    nodeMap._Poll(200);
    nodeMap._Poll(200);
    EXPECT_EQ(port.readCount(), 0u);
    EXPECT_EQ(counter.count(), 0);
    nodeMap._Poll(200);
    EXPECT_EQ(port.readCount(), 1u);
    EXPECT_EQ(counter.count(), GetParam().isChanged ? 1 : 0);
    EXPECT_EQ(CIntegerPtr(nodeMap._GetNode("Width"))->GetValue(), GetParam().isChanged ? 800 : 640);
}

INSTANTIATE_TEST_SUITE_P(Cases, NodePolling,
                         ::testing::Values(PollCase{"ValueChanged", true}, PollCase{"ValueUnchanged", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NodeMapLock, ReadersWritersInvalidationAndPollingRunTogether)
{
    CMemoryPort port(0x100);
    port.poke(0x10, 640, 4, true);
    port.poke(0x14, 480, 4, true);
    CNodeMapRef nodeMap;
    nodeMap._LoadXMLFromString(geometryDescription("<PollingTime>1</PollingTime>"));
    nodeMap._Connect(&port);
    Counter fired;
    Register(nodeMap._GetNode("PayloadSize"), fired, &Counter::onChange, cbPostOutsideLock);
    constexpr int kRounds = 300;
    // The count must equal the number of threads started below; with fewer threads, all of them
    // would wait here forever.
    std::barrier start(4);
    std::atomic<int> wrongPayloads{0};
    // step is captured by value because the reference points to a temporary std::function that is
    // gone once run returns, while the thread still calls it.
    auto run = [&](const std::function<void(int)>& step) {
        return std::thread([&, step] {
            start.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round)
                step(round);
        });
    };
    std::vector<std::thread> threads;
    // Height stays 480 throughout, so each consistent payload is a multiple of 480 whatever width
    // the reader meets. A remainder means that the product was built from broken values.
    threads.push_back(run([&](int) {
        const int64_t payload = CIntegerPtr(nodeMap._GetNode("PayloadSize"))->GetValue();
        if (payload % 480 != 0)
            ++wrongPayloads;
    }));
    // Rounds 0 to 299 write 1 to 300, so each write changes the width, and the last one leaves
    // 300, which equals kRounds.
    threads.push_back(run([&](int round) { CIntegerPtr(nodeMap._GetNode("Width"))->SetValue(1 + round % 1000); }));
    threads.push_back(run([&](int) { nodeMap._InvalidateNodes(); }));
    threads.push_back(run([&](int) { nodeMap._Poll(1); }));
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrongPayloads, 0);
    // A lower bound only: each write must fire once, while invalidation and polling may add
    // further calls.
    EXPECT_GE(fired.count(), kRounds);
    EXPECT_EQ(CIntegerPtr(nodeMap._GetNode("Width"))->GetValue(), kRounds);
}

} // namespace
