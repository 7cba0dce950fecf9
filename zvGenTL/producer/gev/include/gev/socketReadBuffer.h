#pragma once

class ILogMsgWriter;

namespace zv {
class Socket;
}

// What the receive-buffer negotiation needs of a socket; zv::Socket's answers by default, others in tests.
class ReceiveBufferControl
{
public:
    virtual ~ReceiveBufferControl() = default;
    // Whether the socket reports a receive buffer size at all.
    virtual bool HasReceiveBuffer() const = 0;
    // Asks for *pSize bytes and stores the granted size there; true when granted in full.
    virtual bool SetReceiveBufferSize(int* pSize) = 0;
};

// Requests of the negotiation: from 2 MiB in steps of 1 MiB, at most 31 steps (32 MiB).
inline constexpr int kFirstReceiveBufferRequestBytes = 2 * 1024 * 1024;
inline constexpr int kReceiveBufferStepBytes = 1024 * 1024;
inline constexpr int kReceiveBufferSteps = 31;

// Gives the socket the largest receive buffer the system grants, in steps, and logs the outcome through log;
// reports nothing to the caller: the socket keeps the last size granted.
void NegotiateOptimalSocketReadBufferSize(ReceiveBufferControl& socket, const ILogMsgWriter& log);
void NegotiateOptimalSocketReadBufferSize(zv::Socket& socket, const ILogMsgWriter& log);
// One step: asks for requestedBytes and returns the granted size (logged when below the request), or -1 with the
// "not supported" error when the socket reports no receive buffer.
int SetupSocketReadBuffer(ReceiveBufferControl& socket, int requestedBytes, const ILogMsgWriter& log);
