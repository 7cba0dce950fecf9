#include "gentlcommon/GigEVisionClient.h"

#include "gentlcommon/gvcpPackets.h"

#include "base/LogMsgWriter.h"
#include "osAbstraction/CStopWatch.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstring>

namespace zv::GigEVision {

namespace {

constexpr uint32_t kListenerStackSize_bytes = 0x20000;
constexpr int kListenerPoll_ms = 50;
constexpr double kDummyDataInterval_s = 30.0;
constexpr size_t kDummyData_bytes = 8;

} // namespace

uint16_t GigEVisionClient::ConfigureMessageChannel(uint16_t localPort, uint32_t localAddress, uint32_t deviceAddress,
                                                   const std::string& callerText, bool eventSupported,
                                                   bool eventDataSupported)
{
    listenerThread_.end();
    eventCmdSupported_ = eventSupported;
    eventDataCmdSupported_ = eventDataSupported;
    if (localAddress == 0 || deviceAddress == 0)
        return localPort;
    messageSocket_.create(Socket::kTypeUDP);
    messageChannelDeviceAddress_ = deviceAddress;
    const int result = messageSocket_.bind(localPort, ipv4ToString(localAddress));
    if (result != 0) {
        pLogWriter_->writeError("%s(%d): ERROR while binding message socket: %d(%d 0x%x 0x%x).\n",
                                "ConfigureMessageChannel", __LINE__, result, localPort, localAddress, deviceAddress);
        return 0;
    }
    uint16_t port = localPort;
    if (port == 0) {
        port = messageSocket_.getLocalPort();
        if (port == 0)
            pLogWriter_->writeError("%s(%d): ERROR while reading the port of the message channel: %d(%d 0x%x 0x%x).\n",
                                    "ConfigureMessageChannel", __LINE__, getLastSocketError(), 0, localAddress,
                                    deviceAddress);
    }
    listenerThread_.begin(MessageChannelListenerEntry, kListenerStackSize_bytes, this, callerText, "MCL");
    return port;
}

int GigEVisionClient::CloseMessageChannel()
{
    // The listener uses the socket until it has been joined.
    listenerThread_.end();
    if (!messageSocket_.isValid())
        return -1;
    return messageSocket_.close();
}

void* GigEVisionClient::MessageChannelListenerEntry(void* pClient)
{
    static_cast<GigEVisionClient*>(pClient)->MessageChannelListenerThread();
    return nullptr;
}

void GigEVisionClient::SendDummyData(int line)
{
    const uint8_t dummyData[kDummyData_bytes] = {};
    int result = 0;
    if (!messageSocket_.send(dummyData, static_cast<int>(sizeof(dummyData)), &result))
        pLogWriter_->writeError("%s(%d): Failed to send %d bytes of dummy data. Error code: %d\n",
                                "MessageChannelListenerThread", line, static_cast<int>(sizeof(dummyData)), result);
}

void GigEVisionClient::MessageChannelListenerThread()
{
    std::memset(messageBuffer_, 0, sizeof(messageBuffer_));
    dummyDataSent_ = false;
    CStopWatch watch;
    while (listenerThread_.isRunning()) {
        pollfd descriptor{messageSocket_.getDescriptor(), POLLIN, 0};
        const int ready = ::poll(&descriptor, 1, kListenerPoll_ms);
        if (ready < 0) {
            if (errno != EINTR)
                pLogWriter_->writeError("%s(%d): Socket error: %d.\n", "MessageChannelListenerThread", __LINE__,
                                        getLastSocketError());
            continue;
        }
        if (ready == 0) {
            const uint16_t sourcePort = messageChannelSourcePort_.load();
            if (sourcePort != 0 && !dummyDataSent_) {
                const int result = messageSocket_.connect(sourcePort, messageChannelDeviceAddress_);
                if (result != 0) {
                    pLogWriter_->writeError("%s(%d): Calling 'connect' failed with error %d\n",
                                            "MessageChannelListenerThread", __LINE__, result);
                } else {
                    SendDummyData(__LINE__);
                    dummyDataSent_ = true;
                    watch.restart();
                }
            } else if (dummyDataSent_ && watch.elapsed() > kDummyDataInterval_s) {
                SendDummyData(__LINE__);
                watch.restart();
            }
            continue;
        }
        sockaddr_in source{};
        socklen_t sourceSize = sizeof(source);
        const ssize_t received = ::recvfrom(messageSocket_.getDescriptor(), messageBuffer_, sizeof(messageBuffer_),
                                            MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&source), &sourceSize);
        if (received < 0) {
            const int error = getLastSocketError();
            if (error != EAGAIN && error != EWOULDBLOCK)
                pLogWriter_->writeError("%s(%d): ERROR while reading event data: %d.\n", "MessageChannelListenerThread",
                                        __LINE__, error);
            continue;
        }
        if (static_cast<size_t>(received) < kGVCPHeaderSize_bytes) {
            pLogWriter_->writeError("%s(%d): Too few bytes(%d) received.\n", "MessageChannelListenerThread", __LINE__,
                                    static_cast<int>(received));
            continue;
        }
        // Events come from the device alone; anyone else could inject them.
        if (networkToHostLong(source.sin_addr.s_addr) != messageChannelDeviceAddress_)
            continue;
        HandleMessage(static_cast<size_t>(received), source);
    }
}

void GigEVisionClient::HandleMessage(size_t size, const sockaddr_in& source)
{
    if (messageBuffer_[0] != kGVCPKey)
        return;
    const uint8_t flags = messageBuffer_[1];
    const uint16_t command = getUInt16(messageBuffer_ + 2);
    const uint16_t requestID = getUInt16(messageBuffer_ + 6);
    const bool supported = command == kGVCPEvent ? eventCmdSupported_ : eventDataCmdSupported_;
    if (requestID != 0 && (command == kGVCPEvent || command == kGVCPEventData) && !supported)
        pLogWriter_->writeWarning("%s(%d): The device just sent an EVENT_CMD to the application even if its GVCP "
                                  "capability register states, that this command is not supported.\n",
                                  "MessageChannelListenerThread", __LINE__);
    size_t leftover = 0;
    const uint16_t status = splitMessageChannelPacket(
        messageBuffer_, size,
        [this](uint8_t* pMessage, size_t messageSize) {
            Notify(Message(reinterpret_cast<signed char*>(pMessage), messageSize));
        },
        &leftover);
    if (leftover != 0)
        pLogWriter_->writeWarning("%s(%d): The device just sent an EVENT_CMD with a weird size(%d)(id: 0x%x). Will not "
                                  "forward all the data of this packet.\n",
                                  "MessageChannelListenerThread", __LINE__, static_cast<int>(size), requestID);
    if ((flags & kGVCPFlagAcknowledge) == 0)
        return;
    putUInt16(messageAckBuffer_, status);
    putUInt16(messageAckBuffer_ + 2, static_cast<uint16_t>(command + 1));
    putUInt16(messageAckBuffer_ + 4, 0);
    putUInt16(messageAckBuffer_ + 6, requestID);
    int result = 0;
    if (!messageSocket_.sendTo(networkToHostLong(source.sin_addr.s_addr), ntohs(source.sin_port), messageAckBuffer_,
                               static_cast<int>(sizeof(messageAckBuffer_)), &result))
        pLogWriter_->writeError("%s(%d): Failed to send acknowledge, (0x%x, %d bytes, status: %d)\n",
                                "MessageChannelListenerThread", __LINE__, command,
                                static_cast<int>(sizeof(messageAckBuffer_)), result);
}

} // namespace zv::GigEVision
