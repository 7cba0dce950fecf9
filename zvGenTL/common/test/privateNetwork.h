#pragma once

namespace zvtest {

// Whether this test program runs in a network namespace of its own with only the loopback interface up. The
// program enters it before main: as root directly, otherwise inside a user namespace of its own. Tests that
// broadcast, or that start peers on fixed ports, skip without it.
bool isInPrivateNetwork();

// A second address on the loopback adapter of the test's network ("lo:2"), for a second camera that needs an
// interface of its own to listen on; gone again with the object.
class CLoopbackAlias
{
public:
    explicit CLoopbackAlias(const char* address);
    ~CLoopbackAlias();
    CLoopbackAlias(const CLoopbackAlias&) = delete;
    CLoopbackAlias& operator=(const CLoopbackAlias&) = delete;

    bool isAdded() const { return m_isAdded; }

private:
    int m_socket;
    bool m_isAdded = false;
};

} // namespace zvtest
