#include "osAbstraction/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <ctime>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/textHelpers.h"

namespace zv {

namespace {

int openDescriptor(int type)
{
    switch (type) {
    case Socket::kTypeTCP:
        return ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    case Socket::kTypeUDP:
        return ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    default:
        return -1;
    }
}

sockaddr_in makeAddress(uint32_t hostOrderAddress, uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(hostOrderAddress);
    return address;
}

// Empty text: the wildcard address. False when the text is not a dotted address.
bool parseAddressText(const std::string& text, in_addr* pAddress)
{
    if (text.empty()) {
        pAddress->s_addr = htonl(INADDR_ANY);
        return true;
    }
    return inet_aton(text.c_str(), pAddress) != 0;
}

constexpr int64_t kNsPerMs = 1000000;

int64_t monotonicNowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

SocketImpl::~SocketImpl()
{
    if (descriptor >= 0)
        ::close(descriptor);
}

int SocketImpl::receiveAll(char* buffer, int length, int64_t deadlineNs)
{
    int received = 0;
    while (received < length) {
        const ssize_t count =
            ::recv(descriptor, buffer + received, static_cast<size_t>(length - received), MSG_DONTWAIT);
        if (count > 0) {
            received += static_cast<int>(count);
            continue;
        }
        if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            break;
        if (waitReadable(deadlineNs) != 1)
            break;
    }
    return received;
}

int SocketImpl::waitReadable(int64_t deadlineNs) const
{
    for (;;) {
        const int64_t remainingNs = deadlineNs - monotonicNowNs();
        // Rounded up, so that a wait never ends before the deadline.
        const int64_t remainingMs = remainingNs <= 0 ? 0 : (remainingNs + kNsPerMs - 1) / kNsPerMs;
        pollfd entry{};
        entry.fd = descriptor;
        entry.events = POLLIN;
        const int ready = ::poll(&entry, 1, remainingMs > INT_MAX ? INT_MAX : static_cast<int>(remainingMs));
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (ready == 0) {
            if (remainingMs > INT_MAX)
                continue;
            return 0;
        }
        if ((entry.revents & POLLNVAL) != 0) {
            errno = EBADF;
            return -1;
        }
        return 1;
    }
}

bool SocketImpl::setSizeOption(int option, int* size)
{
    const int requested = *size;
    if (::setsockopt(descriptor, SOL_SOCKET, option, &requested, sizeof(requested)) != 0) {
        *size = 0;
        return false;
    }
    int effective = 0;
    socklen_t length = sizeof(effective);
    if (::getsockopt(descriptor, SOL_SOCKET, option, &effective, &length) != 0) {
        *size = 0;
        return false;
    }
    *size = effective;
    return effective >= requested;
}

int SocketImpl::setMulticastMembership(int option, uint32_t interfaceAddress, uint32_t groupAddress)
{
    if (descriptor < 0)
        return -1;
    ip_mreq request{};
    request.imr_multiaddr.s_addr = htonl(groupAddress);
    request.imr_interface.s_addr = htonl(interfaceAddress);
    return ::setsockopt(descriptor, IPPROTO_IP, option, &request, sizeof(request)) == 0 ? 0 : errno;
}

Socket::Socket() : m_pImpl(std::make_shared<SocketImpl>(-1)) {}

Socket::Socket(int type) : m_pImpl(std::make_shared<SocketImpl>(openDescriptor(type))) {}

int Socket::create(int type)
{
    close();
    m_pImpl->localAddress = sockaddr_in{};
    m_pImpl->peerAddress = sockaddr_in{};
    m_pImpl->connected = false;
    m_pImpl->descriptor = openDescriptor(type);
    return m_pImpl->descriptor;
}

int Socket::close()
{
    const int descriptor = m_pImpl->descriptor;
    if (descriptor < 0)
        return 0;
    m_pImpl->descriptor = -1;
    m_pImpl->connected = false;
    return ::close(descriptor);
}

bool Socket::isValid() const
{
    return m_pImpl->descriptor >= 0;
}

bool Socket::isConnected() const
{
    return isValid() && m_pImpl->connected;
}

int Socket::getDescriptor() const
{
    return m_pImpl->descriptor;
}

int Socket::bind(uint16_t port, const std::string& address)
{
    if (!isValid())
        return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    if (!parseAddressText(address, &local.sin_addr))
        return EINVAL;
    m_pImpl->localAddress = local;
    if (::bind(m_pImpl->descriptor, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0)
        return errno;
    if (port == 0) {
        socklen_t length = sizeof(local);
        if (::getsockname(m_pImpl->descriptor, reinterpret_cast<sockaddr*>(&local), &length) == 0)
            m_pImpl->localAddress = local;
    }
    return 0;
}

int Socket::connect(uint16_t port, uint32_t address)
{
    if (!isValid())
        return -2;
    if (m_pImpl->connected)
        return -1;
    const linger lingerOption{1, kLingerTimeSeconds};
    ::setsockopt(m_pImpl->descriptor, SOL_SOCKET, SO_LINGER, &lingerOption, sizeof(lingerOption));
    m_pImpl->peerAddress = makeAddress(address, port);
    if (::connect(m_pImpl->descriptor, reinterpret_cast<const sockaddr*>(&m_pImpl->peerAddress),
                  sizeof(m_pImpl->peerAddress)) != 0)
        return errno;
    m_pImpl->connected = true;
    return 0;
}

int Socket::connect(uint16_t port, const std::string& address)
{
    if (!isValid())
        return -2;
    if (m_pImpl->connected)
        return -1;
    in_addr parsed{};
    if (!parseAddressText(address, &parsed))
        return EINVAL;
    return connect(port, ntohl(parsed.s_addr));
}

int Socket::listen(int backlog)
{
    if (!isValid())
        return -1;
    return ::listen(m_pImpl->descriptor, backlog == 0 ? kDefaultBacklog : backlog) == 0 ? 0 : errno;
}

int Socket::accept(Socket& target)
{
    if (!isValid())
        return -1;
    sockaddr_in peer{};
    socklen_t length = sizeof(peer);
    const int descriptor = ::accept(m_pImpl->descriptor, reinterpret_cast<sockaddr*>(&peer), &length);
    if (descriptor < 0)
        return errno;
    auto pBody = std::make_shared<SocketImpl>(descriptor);
    pBody->peerAddress = peer;
    pBody->localAddress = m_pImpl->localAddress;
    pBody->connected = true;
    target.m_pImpl = std::move(pBody);
    return 0;
}

// MSG_NOSIGNAL: a peer that has gone gives EPIPE instead of killing the process with SIGPIPE.
bool Socket::send(const void* buffer, int length, int* result)
{
    if (!isValid()) {
        *result = 0;
        return false;
    }
    const size_t size = length > 0 ? static_cast<size_t>(length) : 0;
    const ssize_t count = m_pImpl->connected ? ::send(m_pImpl->descriptor, buffer, size, MSG_NOSIGNAL)
                                             : ::sendto(m_pImpl->descriptor, buffer, size, MSG_NOSIGNAL,
                                                        reinterpret_cast<const sockaddr*>(&m_pImpl->peerAddress),
                                                        sizeof(m_pImpl->peerAddress));
    if (count < 0) {
        *result = errno;
        return false;
    }
    *result = static_cast<int>(count);
    return true;
}

bool Socket::sendTo(uint32_t address, uint16_t port, const void* buffer, int length, int* result)
{
    if (!isValid()) {
        *result = 0;
        return false;
    }
    const sockaddr_in destination = makeAddress(address, port);
    const size_t size = length > 0 ? static_cast<size_t>(length) : 0;
    const ssize_t count = ::sendto(m_pImpl->descriptor, buffer, size, MSG_NOSIGNAL,
                                   reinterpret_cast<const sockaddr*>(&destination), sizeof(destination));
    if (count < 0) {
        *result = errno;
        return false;
    }
    *result = static_cast<int>(count);
    return true;
}

// poll rather than select: select is undefined for descriptors of FD_SETSIZE (1024) and above.
bool Socket::receive(void* buffer, int length, uint32_t timeoutMs, int* result, bool oneCall)
{
    if (!isValid()) {
        *result = 0;
        return false;
    }
    const int64_t deadlineNs = monotonicNowNs() + static_cast<int64_t>(timeoutMs) * kNsPerMs;
    const int ready = m_pImpl->waitReadable(deadlineNs);
    if (ready < 0) {
        *result = errno;
        return false;
    }
    if (ready == 0) {
        *result = 0;
        return false;
    }
    char* pBytes = static_cast<char*>(buffer);
    if (oneCall) {
        const ssize_t count = ::recv(m_pImpl->descriptor, pBytes, length > 0 ? static_cast<size_t>(length) : 0, 0);
        if (count < 0) {
            *result = errno;
            return false;
        }
        *result = static_cast<int>(count);
        return true;
    }
    *result = m_pImpl->receiveAll(pBytes, length, deadlineNs);
    return true;
}

int Socket::shutdown(int how)
{
    if (!isValid())
        return 0;
    return ::shutdown(m_pImpl->descriptor, how);
}

bool Socket::setIntOption(int level, int option, int value)
{
    return setOption(level, option, &value, sizeof(value));
}

bool Socket::setReuseAddress(int value)
{
    return setIntOption(SOL_SOCKET, SO_REUSEADDR, value);
}

bool Socket::setReusePort(int value)
{
    return setIntOption(SOL_SOCKET, SO_REUSEPORT, value);
}

bool Socket::setKeepAlive(int value)
{
    return setIntOption(SOL_SOCKET, SO_KEEPALIVE, value);
}

bool Socket::setDontFragment(int value)
{
    return setIntOption(IPPROTO_IP, IP_MTU_DISCOVER, value != 0 ? IP_PMTUDISC_DO : IP_PMTUDISC_DONT);
}

bool Socket::setOption(int level, int option, const void* value, unsigned int length)
{
    if (!isValid())
        return false;
    return ::setsockopt(m_pImpl->descriptor, level, option, value, length) == 0;
}

bool Socket::hasBufferOption(int option) const
{
    if (!isValid())
        return false;
    int size = 0;
    socklen_t length = sizeof(size);
    return ::getsockopt(m_pImpl->descriptor, SOL_SOCKET, option, &size, &length) == 0 && size != 0;
}

bool Socket::hasReceiveBuffer() const
{
    return hasBufferOption(SO_RCVBUF);
}

bool Socket::hasSendBuffer() const
{
    return hasBufferOption(SO_SNDBUF);
}

bool Socket::setReceiveBufferSize(int* size)
{
    if (!isValid())
        return false;
    return m_pImpl->setSizeOption(SO_RCVBUF, size);
}

bool Socket::setSendBufferSize(int* size)
{
    if (!isValid())
        return false;
    return m_pImpl->setSizeOption(SO_SNDBUF, size);
}

int Socket::joinMulticastGroup(uint32_t interfaceAddress, uint32_t groupAddress)
{
    return m_pImpl->setMulticastMembership(IP_ADD_MEMBERSHIP, interfaceAddress, groupAddress);
}

int Socket::leaveMulticastGroup(uint32_t interfaceAddress, uint32_t groupAddress)
{
    return m_pImpl->setMulticastMembership(IP_DROP_MEMBERSHIP, interfaceAddress, groupAddress);
}

uint32_t Socket::getLocalAddress() const
{
    return isConnected() ? ntohl(m_pImpl->localAddress.sin_addr.s_addr) : 0;
}

uint32_t Socket::getPeerAddress() const
{
    return isConnected() ? ntohl(m_pImpl->peerAddress.sin_addr.s_addr) : 0;
}

uint16_t Socket::getLocalPort() const
{
    return isValid() ? ntohs(m_pImpl->localAddress.sin_port) : 0;
}

uint16_t Socket::getPeerPort() const
{
    return isValid() ? ntohs(m_pImpl->peerAddress.sin_port) : 0;
}

uint32_t hostToNetworkLong(uint32_t value)
{
    return htonl(value);
}

uint32_t networkToHostLong(uint32_t value)
{
    return ntohl(value);
}

uint16_t hostToNetworkShort(uint16_t value)
{
    return htons(value);
}

uint16_t networkToHostShort(uint16_t value)
{
    return ntohs(value);
}

uint32_t networkToHostShort(uint32_t value)
{
    return ((value & 0x00FF00FFu) << 8) | ((value >> 8) & 0x00FF00FFu);
}

uint32_t stringToIPv4(const std::string& text)
{
    in_addr address{};
    if (inet_pton(AF_INET, text.c_str(), &address) != 1)
        return 0;
    return address.s_addr;
}

std::string ipv4ToString(uint32_t address)
{
    return sprintf("%d.%d.%d.%d", static_cast<int>((address >> 24) & 0xFF), static_cast<int>((address >> 16) & 0xFF),
                   static_cast<int>((address >> 8) & 0xFF), static_cast<int>(address & 0xFF));
}

int getLastSocketError()
{
    return errno;
}

} // namespace zv
