/*
 * Searches for a large receive buffer by asking for growing sizes until a request is cut, refused
 * or the step limit is reached. The zv::Socket overload only wraps the socket and passes it to the
 * overload on ReceiveBufferControl, so the search itself depends on no real socket. Every request
 * goes through SetupSocketReadBuffer, which returns the size written back, or -1 when the control
 * has no receive buffer.
 */
#include "gev/socketReadBuffer.h"

#include "base/LogMsgWriter.h"
#include "osAbstraction/Socket.h"

#include <sys/socket.h>

namespace {

// Keeps a reference, not a copy: the socket must outlive this object, which here lives for one
// negotiation.
class SocketReceiveBuffer : public ReceiveBufferControl
{
public:
    explicit SocketReceiveBuffer(zv::Socket& socket) : m_socket(socket) {}

    bool HasReceiveBuffer() const override { return m_socket.hasReceiveBuffer(); }
    bool SetReceiveBufferSize(int* pSize) override
    {
        // A process with the right to (CAP_NET_ADMIN) may go past the system's cap on SO_RCVBUF
        // (net.core.rmem_max): the host grants it more, and bursts of a fast stream fit. Others get the cap.
        const int requested = *pSize;
        const int descriptor = m_socket.getDescriptor();
        // If the forced size cannot be read back, the ordinary call below still runs, with *pSize
        // unchanged.
        if (descriptor >= 0 &&
            ::setsockopt(descriptor, SOL_SOCKET, SO_RCVBUFFORCE, &requested, sizeof(requested)) == 0) {
            int granted = 0;
            socklen_t length = sizeof(granted);
            if (::getsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &granted, &length) == 0) {
                *pSize = granted;
                // Linux reports twice the size that was set, so a full grant normally reads back
                // above the request.
                return granted >= requested;
            }
        }
        return m_socket.setReceiveBufferSize(pSize);
    }

private:
    zv::Socket& m_socket;
};

void logFallBack(int grantedBytes, const ILogMsgWriter& log)
{
    log.writeInformation("%s: Socket read buffer size granted: %d bytes. A larger value could have positive impact "
                         "on performance.\n",
                         "NegotiateOptimalSocketReadBufferSize", grantedBytes);
}

} // namespace

int SetupSocketReadBuffer(ReceiveBufferControl& socket, int requestedBytes, const ILogMsgWriter& log)
{
    if (!socket.HasReceiveBuffer()) {
        log.writeError("%s: Variable read buffer size not supported by this socket API.\n", "SetupSocketReadBuffer");
        return -1;
    }
    int granted = requestedBytes;
    // The returned bool is ignored: the size written back decides.
    socket.SetReceiveBufferSize(&granted);
    if (granted < requestedBytes)
        log.writeWarning("%s: The socket API did not grant the desired buffer size. Asked for %d bytes but only %d "
                         "bytes have been granted by the system\n",
                         "SetupSocketReadBuffer", requestedBytes, granted);
    return granted;
}

void NegotiateOptimalSocketReadBufferSize(ReceiveBufferControl& socket, const ILogMsgWriter& log)
{
    int best = 0;
    int request = kFirstReceiveBufferRequestBytes;
    // With first request F and step S: if F and F+S are granted and F+2S yields 0, the loop breaks
    // and the grant for F+S is asked for again. A partial grant above 0 ends the search and stays
    // in force.
    for (int step = 0;; ++step, request += kReceiveBufferStepBytes) {
        if (step == kReceiveBufferSteps)
            return;
        const int granted = SetupSocketReadBuffer(socket, request, log);
        if (granted >= request) {
            best = granted;
            continue;
        }
        if (granted > 0) {
            log.writeInformation("%s: Socket read buffer size granted: %d bytes. A larger value could have positive "
                                 "impact on performance but has been refused by the socket layer.\n",
                                 "NegotiateOptimalSocketReadBufferSize", granted);
            return;
        }
        break;
    }
    // Nothing usable at the last request: back to the best size granted in full, if any.
    if (best < 1)
        return;
    logFallBack(SetupSocketReadBuffer(socket, best, log), log);
}

void NegotiateOptimalSocketReadBufferSize(zv::Socket& socket, const ILogMsgWriter& log)
{
    SocketReceiveBuffer control(socket);
    NegotiateOptimalSocketReadBufferSize(control, log);
}
