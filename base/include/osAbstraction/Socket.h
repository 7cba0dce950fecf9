#pragma once

#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <string>

namespace zv {

// Body of a zv::Socket, shared by every copy; the last owner closes the descriptor.
// Carries no lock: creating, closing and connecting must not overlap with other use.
struct SocketImpl
{
    explicit SocketImpl(int descriptor_) : descriptor(descriptor_) {}
    ~SocketImpl();
    SocketImpl(const SocketImpl&) = delete;
    SocketImpl& operator=(const SocketImpl&) = delete;

    // Calls recv until length bytes arrived, a call returns 0 or fails, or no data arrives before deadlineNs (on the
    // CLOCK_MONOTONIC time line); returns the bytes received.
    int receiveAll(char* buffer, int length, int64_t deadlineNs);
    // Waits until the descriptor is readable or deadlineNs has passed: 1 readable (or hung up), 0 time-out, -1 with
    // errno on failure (EBADF for a descriptor poll refuses).
    int waitReadable(int64_t deadlineNs) const;
    // Sets SO_RCVBUF or SO_SNDBUF to *size and reads the effective size back into *size (0 on failure);
    // true when the effective size is at least the request.
    bool setSizeOption(int option, int* size);
    // IP_ADD_MEMBERSHIP or IP_DROP_MEMBERSHIP; addresses in host order. 0, errno, or -1 when invalid.
    int setMulticastMembership(int option, uint32_t interfaceAddress, uint32_t groupAddress);

    int descriptor = -1;
    sockaddr_in localAddress{};
    sockaddr_in peerAddress{};
    bool connected = false;
};

// IPv4 TCP or UDP socket, blocking, with a time-out only on receive. Copies share one descriptor.
// Results follow POSIX: 0 (or true) for success, an errno value for a failed call, negative codes for misuse.
// Addresses passed as numbers are in host byte order, ports are host-order 16-bit values. Nothing throws
// except std::bad_alloc from the constructors.
class Socket
{
public:
    static constexpr int kTypeTCP = 0;
    static constexpr int kTypeUDP = 1;
    // Listen backlog used when listen is called with 0.
    static constexpr int kDefaultBacklog = 128;
    // SO_LINGER time set before every connect, in seconds.
    static constexpr int kLingerTimeSeconds = 100;

    // An invalid socket, e.g. as the target of accept.
    Socket();
    // A new descriptor of type kTypeTCP or kTypeUDP; any other type gives an invalid socket.
    explicit Socket(int type);

    // Closes an open descriptor, then makes a new one; returns it (-1 for an unknown type or a failure).
    int create(int type);
    // Invalidates every copy and closes the descriptor; the close result, 0 when already invalid.
    int close();
    bool isValid() const;
    bool isConnected() const;
    int getDescriptor() const;

    // Empty address text: the wildcard address. A text that is not a dotted address gives EINVAL.
    // -1 when invalid. After binding port 0 the chosen port is read back.
    int bind(uint16_t port, const std::string& address);
    // -2 when invalid, -1 when already connected; otherwise 0 or the errno of connect.
    int connect(uint16_t port, uint32_t address);
    // Empty text means 0.0.0.0; a text that is not a dotted address gives EINVAL.
    int connect(uint16_t port, const std::string& address);
    // A backlog of 0 means kDefaultBacklog. -1 when invalid.
    int listen(int backlog);
    // On success target owns the accepted connection (its previous body is released) and 0 is returned;
    // on failure errno and target is unchanged. -1 when this socket is invalid.
    int accept(Socket& target);

    // *result: bytes sent, errno on failure; 0 and false when invalid. Unconnected sockets send to the
    // peer address stored by the last connect attempt.
    bool send(const void* buffer, int length, int* result);
    bool sendTo(uint32_t address, uint16_t port, const void* buffer, int length, int* result);
    // Waits up to timeoutMs for data. Time-out: false with 0; wait error: false with errno.
    // oneCall: one recv, *result its count (errno and false on failure).
    // Otherwise recv until length bytes arrived, the peer stops or the time-out ends: true with the bytes received.
    // The time-out bounds the whole call.
    bool receive(void* buffer, int length, uint32_t timeoutMs, int* result, bool oneCall);
    // The shutdown result; 0 when invalid.
    int shutdown(int how);

    // Options: false when invalid or the call fails.
    bool setReuseAddress(int value);
    bool setReusePort(int value);
    bool setKeepAlive(int value);
    bool setDontFragment(int value);
    bool setOption(int level, int option, const void* value, unsigned int length);
    bool hasReceiveBuffer() const;
    bool hasSendBuffer() const;
    // Sets the size and stores the effective one in *size (0 when setting failed); true when it is at least
    // the requested size.
    bool setReceiveBufferSize(int* size);
    bool setSendBufferSize(int* size);
    // 0 or errno; -1 when invalid.
    int joinMulticastGroup(uint32_t interfaceAddress, uint32_t groupAddress);
    int leaveMulticastGroup(uint32_t interfaceAddress, uint32_t groupAddress);

    // Stored addresses in host order when valid and connected, else 0.
    uint32_t getLocalAddress() const;
    uint32_t getPeerAddress() const;
    // Stored ports in host order when valid, else 0.
    uint16_t getLocalPort() const;
    uint16_t getPeerPort() const;

private:
    bool setIntOption(int level, int option, int value);
    bool hasBufferOption(int option) const;

    std::shared_ptr<SocketImpl> m_pImpl;
};

uint32_t hostToNetworkLong(uint32_t value);
uint32_t networkToHostLong(uint32_t value);
uint16_t hostToNetworkShort(uint16_t value);
uint16_t networkToHostShort(uint16_t value);
// Swaps the bytes within each 16-bit half.
uint32_t networkToHostShort(uint32_t value);
// The dotted address in network byte order; 0 when the text is not an address.
uint32_t stringToIPv4(const std::string& text);
// "%d.%d.%d.%d" of a host-order address, most significant byte first.
std::string ipv4ToString(uint32_t address);
// errno of the calling thread.
int getLastSocketError();

} // namespace zv
