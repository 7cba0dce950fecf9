/*
 * Drives NegotiateOptimalSocketReadBufferSize against scripted sockets and one real UDP socket,
 * checking both the sizes it requests and the messages it logs. The scripted socket records each
 * request and its latest grant, so a test can follow the negotiation step by step after the call
 * returns. The last test needs a readable Linux receive buffer limit and is skipped without one.
 */
#include "gev/socketReadBuffer.h"

#include "capturingLogger.h"
#include "osAbstraction/Socket.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace {

constexpr int kMiB = 1024 * 1024;

// A socket layer that grants up to a limit, or has no receive buffer.
class ScriptedReceiveBuffer : public ReceiveBufferControl
{
public:
    ScriptedReceiveBuffer(bool hasBuffer, int limit) : m_hasBuffer(hasBuffer), m_limit(limit) {}

    bool HasReceiveBuffer() const override { return m_hasBuffer; }
    bool SetReceiveBufferSize(int* pSize) override
    {
        requests.push_back(*pSize);
        granted = std::min(*pSize, m_limit);
        // Compared before *pSize is overwritten; afterwards the two would always be equal. With a
        // limit of 1 MiB, a request for 2 MiB returns false and leaves 1 MiB in *pSize.
        const bool full = granted >= *pSize;
        *pSize = granted;
        return full;
    }

    std::vector<int> requests;
    // The latest grant, not the largest: a later, smaller grant replaces it.
    int granted = 0;

private:
    const bool m_hasBuffer;
    const int m_limit;
};

TEST(NegotiateOptimalSocketReadBufferSize, StopsAtTheFirstRefusalAndKeepsWhatWasGranted)
{
    zv::test::CCapturingLogger log;
    ScriptedReceiveBuffer socket(true, kMiB);
    NegotiateOptimalSocketReadBufferSize(socket, log);
    EXPECT_EQ(socket.requests, std::vector<int>{2 * kMiB});
    EXPECT_EQ(socket.granted, kMiB);
    EXPECT_EQ(log.messagesOfLevel('I'),
              std::vector<std::string>{"NegotiateOptimalSocketReadBufferSize: Socket read buffer size granted: 1048576 "
                                       "bytes. A larger value could have positive impact on performance but has been "
                                       "refused by the socket layer.\n"});
    EXPECT_EQ(log.messagesOfLevel('W').size(), 1u);
}

TEST(NegotiateOptimalSocketReadBufferSize, EndsAtThirtyTwoMebibytesWithoutALine)
{
    zv::test::CCapturingLogger log;
    ScriptedReceiveBuffer socket(true, 1 << 30);
    NegotiateOptimalSocketReadBufferSize(socket, log);
    // One request per MiB from 2 to 32 makes 31. The assertion is fatal because back() on an empty
    // vector is undefined.
    ASSERT_EQ(socket.requests.size(), 31u);
    EXPECT_EQ(socket.requests.back(), 32 * kMiB);
    EXPECT_EQ(socket.granted, 32 * kMiB);
    EXPECT_TRUE(log.messages().empty());
}

TEST(NegotiateOptimalSocketReadBufferSize, ReportsASocketWithoutReceiveBuffer)
{
    zv::test::CCapturingLogger log;
    // The limit of 0 plays no part here, since no size may be requested at all.
    ScriptedReceiveBuffer socket(false, 0);
    NegotiateOptimalSocketReadBufferSize(socket, log);
    EXPECT_TRUE(socket.requests.empty());
    EXPECT_EQ(log.messagesOfLevel('E'),
              std::vector<std::string>{
                  "SetupSocketReadBuffer: Variable read buffer size not supported by this socket API.\n"});
}

TEST(NegotiateOptimalSocketReadBufferSize, FallsBackToTheBestFullGrantAfterANullGrant)
{
    zv::test::CCapturingLogger log;
    // Grants 2 and 3 MiB in full, then nothing.
    class Shrinking : public ScriptedReceiveBuffer
    {
    public:
        Shrinking() : ScriptedReceiveBuffer(true, 0) {}
        bool SetReceiveBufferSize(int* pSize) override
        {
            requests.push_back(*pSize);
            // The current request is already counted, so calls 1, 2 and 4 are granted in full and
            // call 3 gets 0. Call 4 is the return to 3 MiB; without its grant the socket would end
            // at 0.
            granted = (requests.size() <= 2 || requests.size() == 4) ? *pSize : 0;
            const bool full = granted >= *pSize;
            *pSize = granted;
            return full;
        }
    } socket;
    NegotiateOptimalSocketReadBufferSize(socket, log);
    EXPECT_EQ(socket.requests, (std::vector<int>{2 * kMiB, 3 * kMiB, 4 * kMiB, 3 * kMiB}));
    EXPECT_EQ(socket.granted, 3 * kMiB);
    EXPECT_EQ(log.messagesOfLevel('I'),
              std::vector<std::string>{"NegotiateOptimalSocketReadBufferSize: Socket read buffer size granted: 3145728 "
                                       "bytes. A larger value could have positive impact on performance.\n"});
}

// The largest buffer the host grants: past net.core.rmem_max for a process with the right to (root here), up to
// the negotiation's last request; the cap otherwise.
TEST(NegotiateOptimalSocketReadBufferSize, RealSocketGetsWhatTheHostGrants)
{
    std::ifstream limitFile("/proc/sys/net/core/rmem_max");
    int limit = 0;
    if (!(limitFile >> limit) || limit <= 0)
        GTEST_SKIP() << "net.core.rmem_max is not readable";
    const int beyondLimit = limit + kMiB;
    // A separate socket takes the forced size, so the one under test starts with its default
    // buffer.
    zv::Socket probe(zv::Socket::kTypeUDP);
    // Linux lets SO_RCVBUFFORCE exceed rmem_max only with CAP_NET_ADMIN, so success tells which
    // expectation applies below.
    const bool isPrivileged =
        setsockopt(probe.getDescriptor(), SOL_SOCKET, SO_RCVBUFFORCE, &beyondLimit, sizeof(beyondLimit)) == 0;
    zv::test::CCapturingLogger log;
    zv::Socket socket(zv::Socket::kTypeUDP);
    NegotiateOptimalSocketReadBufferSize(socket, log);
    int size = 0;
    socklen_t length = sizeof(size);
    // With a limit of 212992, an unprivileged process should read back 425984, a privileged one
    // 67108864.
    ASSERT_EQ(getsockopt(socket.getDescriptor(), SOL_SOCKET, SO_RCVBUF, &size, &length), 0);
    // Linux reports twice the size it set.
    EXPECT_EQ(size, 2 * (isPrivileged ? 32 * kMiB : std::min(limit, 32 * kMiB)));
}

} // namespace
