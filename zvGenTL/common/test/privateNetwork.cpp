/*
 * Moves the process into a new network namespace during static initialisation, brings "lo" up
 * there and keeps the outcome in a constant that the query returns. The alias class then works on
 * whichever namespace its socket was opened in, configuring "lo:2" by ioctl and undoing that on
 * destruction through the same socket.
 */
#include "privateNetwork.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace zvtest {

namespace {

bool writeFile(const char* path, const std::string& text)
{
    const int descriptor = ::open(path, O_WRONLY);
    if (descriptor < 0)
        return false;
    // The kernel takes an ID map in a single write, so a short write counts as failure and is not
    // continued.
    const bool written = ::write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(descriptor);
    return written;
}

bool bringLoopbackUp()
{
    const int descriptor = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (descriptor < 0)
        return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    // Reads the current flags first, so that setting them back adds to them and clears none.
    bool up = ::ioctl(descriptor, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP | IFF_RUNNING);
    up = up && ::ioctl(descriptor, SIOCSIFFLAGS, &request) == 0;
    ::close(descriptor);
    return up;
}

// Runs before main, while the process has one thread (a user namespace can only be entered then).
bool enterPrivateNetwork()
{
    if (::unshare(CLONE_NEWNET) != 0) {
        // The IDs are read before unshare: in a new user namespace without a map, getuid and
        // getgid return the overflow ID.
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
            return false;
        // Without privileges in the parent namespace, gid_map can be written only after setgroups
        // is denied.
        writeFile("/proc/self/setgroups", "deny");
        // Maps one ID: for uid 1000 the text is "0 1000 1", root inside standing for 1000 outside.
        writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
        writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    }
    return bringLoopbackUp();
}

const bool s_isInPrivateNetwork = enterPrivateNetwork();

} // namespace

bool isInPrivateNetwork()
{
    return s_isInPrivateNetwork;
}

namespace {

ifreq loopbackAliasRequest()
{
    ifreq request{};
    std::strncpy(request.ifr_name, "lo:2", IFNAMSIZ - 1);
    return request;
}

} // namespace

CLoopbackAlias::CLoopbackAlias(const char* address) : m_socket(::socket(AF_INET, SOCK_DGRAM, 0))
{
    ifreq request = loopbackAliasRequest();
    auto* pAddress = reinterpret_cast<sockaddr_in*>(&request.ifr_addr);
    pAddress->sin_family = AF_INET;
    m_isAdded = m_socket >= 0 && ::inet_pton(AF_INET, address, &pAddress->sin_addr) == 1 &&
                ::ioctl(m_socket, SIOCSIFADDR, &request) == 0;
    if (!m_isAdded)
        return;
    // ifr_addr and ifr_netmask share a union, so the request is built afresh.
    request = loopbackAliasRequest();
    auto* pMask = reinterpret_cast<sockaddr_in*>(&request.ifr_netmask);
    pMask->sin_family = AF_INET;
    pMask->sin_addr.s_addr = htonl(0xFF000000u);
    ::ioctl(m_socket, SIOCSIFNETMASK, &request);
}

CLoopbackAlias::~CLoopbackAlias()
{
    if (m_isAdded) {
        // Taking an alias down removes its address.
        ifreq request = loopbackAliasRequest();
        if (::ioctl(m_socket, SIOCGIFFLAGS, &request) == 0) {
            request.ifr_flags = static_cast<short>(request.ifr_flags & ~IFF_UP);
            ::ioctl(m_socket, SIOCSIFFLAGS, &request);
        }
    }
    if (m_socket >= 0)
        ::close(m_socket);
}

} // namespace zvtest
