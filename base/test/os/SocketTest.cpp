/*
 * Exercises the socket wrapper against the real kernel over loopback, from binding and connecting
 * to time-outs, options and multicast, and also checks the IPv4 text and byte-order helpers. Tests
 * bind to port 0 and read the chosen port back, which keeps them from clashing over fixed port
 * numbers. Calls such as bind and connect return 0 or an error number, while send and receive
 * return a bool and write a byte count or code through a pointer. Numeric addresses go into the
 * wrapper in host byte order. A separate table pins down what each call gives on a socket that has
 * no descriptor.
 */
#include "osAbstraction/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t kLoopback = 0x7F000001;
// Generous deadline for data that is already on its way over the loopback interface.
constexpr uint32_t kArrivalTimeoutMs = 10000;

// A listening TCP socket on 127.0.0.1 and a client connected to it, with the accepted server side.
struct TcpPair
{
    // The order matters: the port is known only after bind, and connect needs a listening socket.
    // One thread can do both ends because the kernel completes the handshake before accept is
    // called. EXPECT is used since the ASSERT macros return from the function, which a constructor
    // does not allow, so after a failed step the later ones still run.
    TcpPair()
    {
        EXPECT_EQ(listener.bind(0, "127.0.0.1"), 0);
        EXPECT_EQ(listener.listen(0), 0);
        EXPECT_EQ(client.connect(listener.getLocalPort(), kLoopback), 0);
        EXPECT_EQ(listener.accept(server), 0);
    }

    zv::Socket listener{zv::Socket::kTypeTCP};
    zv::Socket client{zv::Socket::kTypeTCP};
    // Has no descriptor until accept fills it in.
    zv::Socket server;
};

TEST(Socket, BindToPortZeroYieldsChosenPort)
{
    zv::Socket socket(zv::Socket::kTypeUDP);
    ASSERT_TRUE(socket.isValid());
    // Port 0 lets the kernel choose, and the wrapper must then report the chosen number instead of
    // the 0 it was given.
    ASSERT_EQ(socket.bind(0, ""), 0);
    EXPECT_NE(socket.getLocalPort(), 0);
    // Not connected: the stored local address is not reported.
    EXPECT_EQ(socket.getLocalAddress(), 0u);
    EXPECT_FALSE(socket.isConnected());
}

TEST(Socket, RejectsBindAddressThatIsNotDotted)
{
    zv::Socket socket(zv::Socket::kTypeUDP);
    // A text that is no dotted address gives the positive EINVAL, which differs from the -1 that
    // bind returns on a socket without a descriptor.
    EXPECT_EQ(socket.bind(0, "not-an-address"), EINVAL);
}

TEST(Socket, UnknownTypeGivesInvalidSocket)
{
    zv::Socket socket(7);
    EXPECT_FALSE(socket.isValid());
    // A failed create reports -1 and leaves the object usable: the next call, with a known type,
    // makes it valid.
    EXPECT_EQ(socket.create(2), -1);
    EXPECT_GE(socket.create(zv::Socket::kTypeUDP), 0);
    EXPECT_TRUE(socket.isValid());
}

TEST(Socket, SecondConnectReturnsMinusOneAndKeepsDescriptor)
{
    TcpPair pair;
    ASSERT_TRUE(pair.client.isConnected());
    const int descriptor = pair.client.getDescriptor();
    // Both overloads have to refuse before they touch the descriptor, or the live connection would
    // be lost. The -1 here is distinct from the -2 that connect gives on an invalid socket.
    EXPECT_EQ(pair.client.connect(pair.listener.getLocalPort(), kLoopback), -1);
    EXPECT_EQ(pair.client.connect(pair.listener.getLocalPort(), "127.0.0.1"), -1);
    EXPECT_EQ(pair.client.getDescriptor(), descriptor);
    EXPECT_TRUE(pair.client.isConnected());
}

TEST(Socket, AcceptedSocketKnowsBothEnds)
{
    TcpPair pair;
    EXPECT_TRUE(pair.server.isConnected());
    EXPECT_EQ(pair.server.getPeerAddress(), kLoopback);
    sockaddr_in clientAddress{};
    socklen_t length = sizeof(clientAddress);
    // The client's port was picked by the kernel during connect, so the kernel is asked for it
    // directly. The server must see that same number as its peer port; ntohs is needed because
    // sin_port is in network order.
    ASSERT_EQ(::getsockname(pair.client.getDescriptor(), reinterpret_cast<sockaddr*>(&clientAddress), &length), 0);
    EXPECT_EQ(pair.server.getPeerPort(), ntohs(clientAddress.sin_port));
    // An accepted connection keeps the port of the listener it came from.
    EXPECT_EQ(pair.server.getLocalPort(), pair.listener.getLocalPort());
    EXPECT_EQ(pair.client.getPeerAddress(), kLoopback);
    EXPECT_EQ(pair.client.getPeerPort(), pair.listener.getLocalPort());
}

TEST(Socket, FailedAcceptLeavesTargetUnchanged)
{
    zv::Socket listener(zv::Socket::kTypeTCP);
    zv::Socket target(zv::Socket::kTypeUDP);
    // The target holds a live descriptor before the call, so an accept that closed or replaced it
    // before failing would be noticed.
    const int descriptor = target.getDescriptor();
    // Not listening: accept fails at once.
    EXPECT_EQ(listener.accept(target), EINVAL);
    EXPECT_EQ(target.getDescriptor(), descriptor);
}

TEST(Socket, ConnectToClosedPortReportsErrno)
{
    zv::Socket probe(zv::Socket::kTypeTCP);
    ASSERT_EQ(probe.bind(0, "127.0.0.1"), 0);
    // Binding and closing yields a port that was free a moment ago and has no listener, so
    // loopback refuses the connection.
    const uint16_t port = probe.getLocalPort();
    probe.close();

    zv::Socket client(zv::Socket::kTypeTCP);
    EXPECT_EQ(client.connect(port, "127.0.0.1"), ECONNREFUSED);
    EXPECT_FALSE(client.isConnected());
}

TEST(Socket, ReceiveWithTimeoutZeroOnIdleSocketGivesNothing)
{
    zv::Socket socket(zv::Socket::kTypeUDP);
    ASSERT_EQ(socket.bind(0, "127.0.0.1"), 0);
    char buffer[16];
    // Starts at -1 so that the final check shows receive itself wrote the 0.
    int result = -1;
    // With a time-out of 0 the call must not wait; false together with a result of 0 means that
    // nothing had arrived.
    EXPECT_FALSE(socket.receive(buffer, sizeof(buffer), 0, &result, true));
    EXPECT_EQ(result, 0);
}

TEST(Socket, LoopReceiveStopsWhenPeerCloses)
{
    TcpPair pair;
    const std::vector<char> data(60, 'x');
    int result = 0;
    ASSERT_TRUE(pair.client.send(data.data(), static_cast<int>(data.size()), &result));
    EXPECT_EQ(result, 60);
    pair.client.close();

    std::vector<char> buffer(100);
    result = -1;
    // With the last argument false, receive goes on reading until the buffer is full, the peer
    // closes or the time runs out. Here 60 of the 100 bytes arrive and the close ends the loop,
    // which still counts as success with 60 in result.
    EXPECT_TRUE(pair.server.receive(buffer.data(), static_cast<int>(buffer.size()), kArrivalTimeoutMs, &result, false));
    EXPECT_EQ(result, 60);
}

// The time-out bounds the whole looping receive, not only the wait for its first bytes: a peer that sends part of the
// data and then stays silent must not keep the call in recv.
TEST(Socket, LoopReceiveEndsAtTimeoutWhenPeerFallsSilent)
{
    TcpPair pair;
    std::mutex mutex; // guards isReturned
    std::condition_variable returned;
    bool isReturned = false;
    // Written by the peer thread and read after join, which orders the two accesses, so it needs
    // no lock.
    bool isClosedByPeerDeadline = false;
    // The peer sends 10 bytes towards a 100-byte buffer and then keeps the connection open until
    // it learns that receive has returned. Should receive hang, the peer's wait runs out after
    // 10000 ms and the shutdown frees it, so the test fails instead of blocking for good.
    std::thread peer([&] {
        int sent = 0;
        pair.client.send("0123456789", 10, &sent);
        std::unique_lock lock(mutex);
        // Only a receive that hangs in recv makes the peer close after its deadline.
        isClosedByPeerDeadline =
            !returned.wait_for(lock, std::chrono::milliseconds(kArrivalTimeoutMs), [&] { return isReturned; });
        lock.unlock();
        pair.client.shutdown(SHUT_RDWR);
    });
    std::vector<char> buffer(100);
    int result = -1;
    // The 200 ms here lie far below the peer's 10000 ms, which keeps a receive that ends by its
    // own time-out well apart from one that the peer had to free.
    const bool isReceived = pair.server.receive(buffer.data(), static_cast<int>(buffer.size()), 200, &result, false);
    {
        std::scoped_lock lock(mutex);
        // Set under the mutex so that the peer cannot miss the notification between testing the
        // flag and going to sleep.
        isReturned = true;
    }
    returned.notify_one();
    peer.join();
    EXPECT_FALSE(isClosedByPeerDeadline) << "receive waited for the peer beyond its time-out";
    // Partial data at the time-out counts as success, with the 10 bytes reported in result.
    EXPECT_TRUE(isReceived);
    EXPECT_EQ(result, 10);
    EXPECT_EQ(std::string(buffer.data(), 10), "0123456789");
}

TEST(Socket, UdpDatagramArrivesWithOneCall)
{
    zv::Socket receiver(zv::Socket::kTypeUDP);
    ASSERT_EQ(receiver.bind(0, "127.0.0.1"), 0);
    // The sender is never bound; the kernel gives it a port with its first datagram.
    zv::Socket sender(zv::Socket::kTypeUDP);
    const char message[] = "datagram";
    int result = 0;
    // sizeof includes the terminating zero, so 9 bytes travel and the received buffer can be
    // compared as a C string.
    ASSERT_TRUE(sender.sendTo(kLoopback, receiver.getLocalPort(), message, sizeof(message), &result));
    EXPECT_EQ(result, static_cast<int>(sizeof(message)));

    char buffer[64] = {};
    // With the last argument true, receive returns after one successful read instead of trying to
    // fill all 64 bytes.
    ASSERT_TRUE(receiver.receive(buffer, sizeof(buffer), kArrivalTimeoutMs, &result, true));
    EXPECT_EQ(result, static_cast<int>(sizeof(message)));
    EXPECT_STREQ(buffer, message);
}

TEST(Socket, ConnectedUdpSendReachesPeer)
{
    zv::Socket receiver(zv::Socket::kTypeUDP);
    ASSERT_EQ(receiver.bind(0, "127.0.0.1"), 0);
    zv::Socket sender(zv::Socket::kTypeUDP);
    // Connecting a UDP socket exchanges no packets; it only fixes the peer, so that send needs no
    // address.
    ASSERT_EQ(sender.connect(receiver.getLocalPort(), "127.0.0.1"), 0);
    int result = 0;
    ASSERT_TRUE(sender.send("abc", 3, &result));

    char buffer[8] = {};
    ASSERT_TRUE(receiver.receive(buffer, sizeof(buffer), kArrivalTimeoutMs, &result, true));
    EXPECT_EQ(std::string(buffer, 3), "abc");
}

TEST(Socket, SendToVanishedPeerReportsErrorInsteadOfSignal)
{
    TcpPair pair;
    pair.server.close();
    // The first send may still be accepted locally; the peer's reset makes a later one fail with EPIPE,
    // which must not raise SIGPIPE.
    const std::vector<char> data(1024, 'y');
    int result = 0;
    bool failed = false;
    // The limit of 1000 attempts ends the loop even if no send ever fails.
    for (int attempt = 0; attempt < 1000 && !failed; ++attempt) {
        if (!pair.client.send(data.data(), static_cast<int>(data.size()), &result))
            failed = true;
        else {
            char byte = 0;
            int received = 0;
            // Reading for up to 10 ms after a successful send can give the peer's reset time to
            // arrive before the next attempt.
            pair.client.receive(&byte, 1, 10, &received, true);
        }
    }
    ASSERT_TRUE(failed);
    // Which code appears depends on the state of the connection when the reset arrives, so both
    // are accepted.
    EXPECT_TRUE(result == EPIPE || result == ECONNRESET) << result;
}

TEST(Socket, ClosingOneCopyInvalidatesTheOther)
{
    zv::Socket original(zv::Socket::kTypeUDP);
    // Copies share one state, so a close through either is seen by the other, and the second close
    // finds nothing to do and returns 0. The kernel reuses closed numbers, so a copy that
    // remembered the old one could otherwise close an unrelated descriptor.
    zv::Socket copy = original;
    ASSERT_TRUE(copy.isValid());
    EXPECT_EQ(original.close(), 0);
    EXPECT_FALSE(copy.isValid());
    EXPECT_EQ(copy.close(), 0);
}

TEST(Socket, CreateKeepsCopiesTogether)
{
    zv::Socket original(zv::Socket::kTypeUDP);
    ASSERT_EQ(original.bind(0, "127.0.0.1"), 0);
    zv::Socket copy = original;
    // Calling create on a valid socket changes the descriptor behind both copies. The port stored
    // by the earlier bind must go as well: the new socket is not bound yet, so the copy reports 0.
    const int descriptor = original.create(zv::Socket::kTypeTCP);
    EXPECT_EQ(copy.getDescriptor(), descriptor);
    EXPECT_EQ(copy.getLocalPort(), 0);
}

// Occupies every descriptor below a floor so that the next socket gets a high number.
class DescriptorFiller
{
public:
    // Opens one descriptor and duplicates it until the number reaches the floor. dup returns the
    // lowest free number, so by then no lower one is left. If open or dup fails, it stops early
    // and keeps what it has, which the caller can detect with reached.
    explicit DescriptorFiller(int floor)
    {
        const int seed = ::open("/dev/null", O_RDONLY);
        if (seed < 0)
            return;
        m_descriptors.push_back(seed);
        for (;;) {
            const int next = ::dup(seed);
            if (next < 0)
                break;
            m_descriptors.push_back(next);
            if (next >= floor)
                break;
        }
    }
    ~DescriptorFiller()
    {
        for (const int descriptor : m_descriptors)
            ::close(descriptor);
    }
    // A copy would close the same descriptors a second time.
    DescriptorFiller(const DescriptorFiller&) = delete;
    DescriptorFiller& operator=(const DescriptorFiller&) = delete;

    // The numbers rise from one dup to the next, so looking at the last one is enough; an empty
    // list means that the first open failed.
    bool reached(int floor) const { return !m_descriptors.empty() && m_descriptors.back() >= floor; }

private:
    std::vector<int> m_descriptors;
};

// select cannot watch descriptors of 1024 and above; receive must still see the data.
TEST(Socket, HighDescriptorStillReceives)
{
    constexpr int kHighDescriptor = 1100;
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit saved = limit;
    // The filler stops at about 1100 and the two sockets come right after it. The 16 extra
    // descriptors leave room for them, so a soft limit of 1116 is enough.
    if (limit.rlim_cur < kHighDescriptor + 16) {
        // An unprivileged process can raise its soft limit only up to the hard limit, so a lower
        // hard limit skips the test instead of failing it.
        if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < kHighDescriptor + 16)
            GTEST_SKIP() << "descriptor limit " << limit.rlim_max << " is below " << kHighDescriptor;
        limit.rlim_cur = kHighDescriptor + 16;
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
            GTEST_SKIP() << "cannot raise the descriptor limit: " << std::strerror(errno);
    }
    {
        // The filler has to come before the sockets, or they would get low numbers and the test
        // would prove nothing. At the end of this block the sockets and the filler go out of
        // scope, before the old limit is put back.
        DescriptorFiller filler(kHighDescriptor);
        ASSERT_TRUE(filler.reached(kHighDescriptor));
        zv::Socket receiver(zv::Socket::kTypeUDP);
        ASSERT_GT(receiver.getDescriptor(), kHighDescriptor);
        ASSERT_EQ(receiver.bind(0, "127.0.0.1"), 0);

        zv::Socket sender(zv::Socket::kTypeUDP);
        int result = 0;
        ASSERT_TRUE(sender.sendTo(kLoopback, receiver.getLocalPort(), "high", 4, &result));
        char buffer[8] = {};
        EXPECT_TRUE(receiver.receive(buffer, sizeof(buffer), kArrivalTimeoutMs, &result, true));
        EXPECT_EQ(result, 4);
    }
    ::setrlimit(RLIMIT_NOFILE, &saved);
}

TEST(Socket, BufferSizesAreReadBack)
{
    zv::Socket socket(zv::Socket::kTypeUDP);
    EXPECT_TRUE(socket.hasReceiveBuffer());
    EXPECT_TRUE(socket.hasSendBuffer());
    // The same variable carries the request in and the kernel's figure out, so 65536 can come back
    // as 131072; the check is therefore for at least the requested size, not for equality.
    int size = 65536;
    // Linux reports twice the requested size for its own bookkeeping.
    EXPECT_TRUE(socket.setReceiveBufferSize(&size));
    EXPECT_GE(size, 65536);
    size = 32768;
    EXPECT_TRUE(socket.setSendBufferSize(&size));
    EXPECT_GE(size, 32768);
}

TEST(Socket, OptionsSucceedOnValidSocket)
{
    zv::Socket socket(zv::Socket::kTypeUDP);
    EXPECT_TRUE(socket.setReuseAddress(1));
    EXPECT_TRUE(socket.setReusePort(1));
    EXPECT_TRUE(socket.setKeepAlive(0));
    EXPECT_TRUE(socket.setDontFragment(1));
    // The setting is read back from the kernel because a true result alone would not show that it
    // took effect: 1 must select IP_PMTUDISC_DO and 0 must select IP_PMTUDISC_DONT.
    int value = 0;
    socklen_t length = sizeof(value);
    ASSERT_EQ(::getsockopt(socket.getDescriptor(), IPPROTO_IP, IP_MTU_DISCOVER, &value, &length), 0);
    EXPECT_EQ(value, IP_PMTUDISC_DO);
    EXPECT_TRUE(socket.setDontFragment(0));
    ASSERT_EQ(::getsockopt(socket.getDescriptor(), IPPROTO_IP, IP_MTU_DISCOVER, &value, &length), 0);
    EXPECT_EQ(value, IP_PMTUDISC_DONT);
}

TEST(Socket, MulticastMembershipOnLoopback)
{
    zv::Socket socket(zv::Socket::kTypeUDP);
    ASSERT_EQ(socket.bind(0, ""), 0);
    constexpr uint32_t kGroup = 0xEF010203; // 239.1.2.3
    const int joined = socket.joinMulticastGroup(kLoopback, kGroup);
    // Whether loopback accepts a membership depends on the host's network setup, so these two
    // codes skip the test.
    if (joined == ENODEV || joined == EADDRNOTAVAIL)
        GTEST_SKIP() << "loopback takes no multicast membership here: " << joined;
    EXPECT_EQ(joined, 0);
    EXPECT_EQ(socket.leaveMulticastGroup(kLoopback, kGroup), 0);
    // The first leave ended the membership, so the kernel answers the second with EADDRNOTAVAIL.
    EXPECT_EQ(socket.leaveMulticastGroup(kLoopback, kGroup), EADDRNOTAVAIL);
}

// One call made on a socket without a descriptor, and the number it must give. Each callable
// reduces its own return type to int, so a single test body can compare all rows.
struct MisuseCase
{
    const char* name;
    std::function<int(zv::Socket&)> call;
    int expected;
};

class SocketMisuse : public ::testing::TestWithParam<MisuseCase>
{
};

TEST_P(SocketMisuse, InvalidSocketGivesFixedResult)
{
    zv::Socket socket;
    ASSERT_FALSE(socket.isValid());
    EXPECT_EQ(GetParam().call(socket), GetParam().expected);
}

// Folds a bool result and its stored code into one comparable number.
int boolWithResult(bool ok, int result)
{
    // An expected 0 in the table therefore means false and a code of 0 together, since true with a
    // code of 0 would give 1000.
    return ok ? 1000 + result : result;
}

// On an invalid socket connect gives -2, because its -1 already stands for a socket that is
// connected. Bind, listen, accept and the multicast calls give -1. Shutdown and close treat having
// nothing to do as success and return 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SocketMisuse,
    ::testing::Values(MisuseCase{"Bind", [](zv::Socket& s) { return s.bind(0, ""); }, -1},
                      MisuseCase{"ConnectNumber", [](zv::Socket& s) { return s.connect(1, kLoopback); }, -2},
                      MisuseCase{"ConnectText", [](zv::Socket& s) { return s.connect(1, "127.0.0.1"); }, -2},
                      MisuseCase{"Listen", [](zv::Socket& s) { return s.listen(0); }, -1},
                      MisuseCase{"Accept",
                                 [](zv::Socket& s) {
                                     zv::Socket target;
                                     return s.accept(target);
                                 },
                                 -1},
                      MisuseCase{"Join", [](zv::Socket& s) { return s.joinMulticastGroup(0, 0xEF000001); }, -1},
                      MisuseCase{"Leave", [](zv::Socket& s) { return s.leaveMulticastGroup(0, 0xEF000001); }, -1},
                      MisuseCase{"Shutdown", [](zv::Socket& s) { return s.shutdown(SHUT_RDWR); }, 0},
                      MisuseCase{"Close", [](zv::Socket& s) { return s.close(); }, 0},
                      MisuseCase{"Send",
                                 [](zv::Socket& s) {
                                     // Starting at -1 reveals a call that returns false without
                                     // writing the result: the row would then give -1 instead of
                                     // 0.
                                     int result = -1;
                                     const bool ok = s.send("x", 1, &result);
                                     return boolWithResult(ok, result);
                                 },
                                 0},
                      MisuseCase{"SendTo",
                                 [](zv::Socket& s) {
                                     int result = -1;
                                     const bool ok = s.sendTo(kLoopback, 1, "x", 1, &result);
                                     return boolWithResult(ok, result);
                                 },
                                 0},
                      MisuseCase{"Receive",
                                 [](zv::Socket& s) {
                                     char buffer[4];
                                     int result = -1;
                                     const bool ok = s.receive(buffer, 4, 0, &result, true);
                                     return boolWithResult(ok, result);
                                 },
                                 0},
                      MisuseCase{"Option", [](zv::Socket& s) { return s.setReuseAddress(1) ? 1 : 0; }, 0},
                      MisuseCase{"ReceiveBuffer",
                                 [](zv::Socket& s) {
                                     int size = 4096;
                                     return s.setReceiveBufferSize(&size) ? 1 : 0;
                                 },
                                 0},
                      MisuseCase{"HasSendBuffer", [](zv::Socket& s) { return s.hasSendBuffer() ? 1 : 0; }, 0},
                      MisuseCase{"LocalPort", [](zv::Socket& s) { return static_cast<int>(s.getLocalPort()); }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct AddressTextCase
{
    const char* name;
    const char* text;
    uint32_t hostOrder; // 0 when the text is no address
};

class StringToIPv4 : public ::testing::TestWithParam<AddressTextCase>
{
};

TEST_P(StringToIPv4, GivesNetworkOrderOrZero)
{
    // The table holds host order and the function answers in network order, so htonl bridges the
    // two. Zero reads the same in both, which lets the rows with bad texts share this comparison.
    EXPECT_EQ(zv::stringToIPv4(GetParam().text), htonl(GetParam().hostOrder));
}

// 0xC0A80001 splits into C0 = 192, A8 = 168, 00 and 01. The broadcast row matters because
// inet_addr uses that same all-ones value to signal failure, while here it must pass as a valid
// address.
INSTANTIATE_TEST_SUITE_P(Cases, StringToIPv4,
                         ::testing::Values(AddressTextCase{"Private", "192.168.0.1", 0xC0A80001},
                                           AddressTextCase{"Broadcast", "255.255.255.255", 0xFFFFFFFF},
                                           AddressTextCase{"OctetAbove255", "256.1.1.1", 0},
                                           AddressTextCase{"ThreeParts", "1.2.3", 0}, AddressTextCase{"Empty", "", 0},
                                           AddressTextCase{"TrailingText", "10.0.0.1x", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IPv4ToString, FormatsMostSignificantByteFirst)
{
    EXPECT_EQ(zv::ipv4ToString(0xC0A80001), "192.168.0.1");
    EXPECT_EQ(zv::ipv4ToString(0), "0.0.0.0");
    // The parser returns network order and the formatter expects host order, so ntohl has to stand
    // between them; without it a little-endian machine would print 40.30.20.10.
    EXPECT_EQ(zv::ipv4ToString(ntohl(zv::stringToIPv4("10.20.30.40"))), "10.20.30.40");
}

TEST(ByteOrder, SwapsAsNetworkOrderRequires)
{
    EXPECT_EQ(zv::hostToNetworkLong(0x01020304), htonl(0x01020304));
    EXPECT_EQ(zv::networkToHostLong(htonl(0x01020304)), 0x01020304u);
    EXPECT_EQ(zv::hostToNetworkShort(static_cast<uint16_t>(0x0102)), htons(0x0102));
    EXPECT_EQ(zv::networkToHostShort(static_cast<uint16_t>(htons(0x0102))), 0x0102);
    // The cast selects the 32-bit overload, which swaps the bytes inside each 16-bit half and
    // leaves the halves in place: 0x1122 becomes 0x2211 and 0x3344 becomes 0x4433.
    EXPECT_EQ(zv::networkToHostShort(static_cast<uint32_t>(0x11223344)), 0x22114433u);
}

} // namespace
