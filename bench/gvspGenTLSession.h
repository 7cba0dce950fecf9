#pragma once

#include "gev/gevAdapters.h"

#include "gentlcommon/GenTL.h"
#include "gentlcommon/GenTLExtensions.h"
#include "osAbstraction/NetworkInterfaceInfo.h"
#include "osAbstraction/lockDirectory.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The GigE Vision benchmarks' way into the producer: its GenTL C functions as a consumer calls them (linked, not
// loaded), with the loopback adapter as the only adapter and the device asked by unicast discovery. Both run in
// the benchmark's own network namespace.
namespace gvspbench {

// A private data directory (its log directory holds the ignore file that names the device's destination) and lock
// directory, and the loopback adapter injected as the host's only adapter; all restored and removed at the end.
class CProducerEnvironment
{
public:
    CProducerEnvironment()
    {
        char pattern[] = "/tmp/zvGVSPBench.XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            return;
        m_root = pattern;
        std::error_code ignored;
        std::filesystem::create_directories(m_root + "/logs", ignored);
        std::filesystem::create_directories(m_root + "/genicam", ignored);
        std::filesystem::create_directories(m_root + "/locks", ignored);
        // The data directory counts only with a debug flags file; without entries every writer keeps its defaults.
        std::ofstream(m_root + "/logs/zvDebugFlags.zvd") << "<DebugWriterList></DebugWriterList>\n";
        ::setenv("VEXLOR_RIRUVUR_DATA_DIR", m_root.c_str(), 1);
        zv::setLockDirectoryRootForTesting(m_root + "/locks");
        SetNetworkInterfaceProvider([](std::vector<zv::NetworkInterfaceInfo>& adapters) {
            zv::NetworkInterfaceInfo adapter;
            adapter.flag = 1;
            adapter.addresses = {"127.0.0.1"};
            adapter.netMasks = {"255.0.0.0"};
            adapter.mtu = 65536;
            adapter.linkSpeed = 10000;
            adapter.interfaceName = "lo";
            adapter.displayName = "lo";
            adapters = {adapter};
            return adapters.size();
        });
        // Nothing on this link is probed: the namespace has no one else.
        SetAddressFreeProbe([](const std::string&, const std::string&) { return true; });
    }

    ~CProducerEnvironment()
    {
        if (m_root.empty())
            return;
        SetAddressFreeProbe({});
        SetNetworkInterfaceProvider({});
        zv::setLockDirectoryRootForTesting("");
        ::unsetenv("VEXLOR_RIRUVUR_DATA_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

    CProducerEnvironment(const CProducerEnvironment&) = delete;
    CProducerEnvironment& operator=(const CProducerEnvironment&) = delete;

    bool isReady() const { return !m_root.empty(); }

    // The interface's discovery asks address:port (dotted, host order port) on the loopback adapter; read at the
    // next TLOpen.
    void setDeviceDestination(const std::string& address, uint16_t port) const
    {
        std::ofstream out(m_root + "/logs/" + zv::kIgnoredInterfacesFileName, std::ios::binary | std::ios::trunc);
        out << "00:00:00:00:00:00_lo_127.0.0.1=;" << address << "@" << port << "\n";
    }

private:
    std::string m_root;
};

// One device of the producer opened through the GenTL C functions with control access, its first stream with
// buffers of the benchmark's memory and the new-buffer event. Single-threaded use.
class CGenTLStream
{
public:
    CGenTLStream() = default;
    ~CGenTLStream() { close(); }
    CGenTLStream(const CGenTLStream&) = delete;
    CGenTLStream& operator=(const CGenTLStream&) = delete;

    // Opens the first device of the first interface and its first stream with bufferCount buffers of bufferBytes
    // (touched before), all queued. False, with error() set, when a call fails.
    bool open(size_t bufferCount, size_t bufferBytes)
    {
        if (!call(TLOpen(&m_hTL), "TLOpen"))
            return false;
        bool8_t changed = 0;
        if (!call(TLUpdateInterfaceList(m_hTL, &changed, 0), "TLUpdateInterfaceList"))
            return false;
        std::string id;
        if (!readId([&](char* p, size_t* s) { return TLGetInterfaceID(m_hTL, 0, p, s); }, "TLGetInterfaceID", &id) ||
            !call(TLOpenInterface(m_hTL, id.c_str(), &m_hIF), "TLOpenInterface") ||
            !call(IFUpdateDeviceList(m_hIF, &changed, kDiscoveryMs), "IFUpdateDeviceList") ||
            !readId([&](char* p, size_t* s) { return IFGetDeviceID(m_hIF, 0, p, s); }, "IFGetDeviceID", &id) ||
            !call(IFOpenDevice(m_hIF, id.c_str(), DEVICE_ACCESS_CONTROL, &m_hDevice), "IFOpenDevice") ||
            !call(DevGetPort(m_hDevice, &m_hRemote), "DevGetPort") ||
            // Neither peer fires test packets: the packet size search would end at its smallest size.
            !call(TLIZV_DevSetParam(m_hDevice, DEVICE_INFO_AUTONEG_OPTIMAL_SCPS_VALUE, &kNoPacketSizeSearch,
                                    sizeof(kNoPacketSizeSearch)),
                  "TLIZV_DevSetParam") ||
            !readId([&](char* p, size_t* s) { return DevGetDataStreamID(m_hDevice, 0, p, s); },
                    "DevGetDataStreamID", &id) ||
            !call(DevOpenDataStream(m_hDevice, id.c_str(), &m_hStream), "DevOpenDataStream"))
            return false;
        m_memory.assign(bufferCount, std::vector<uint8_t>(bufferBytes, 0));
        for (std::vector<uint8_t>& memory : m_memory) {
            BUFFER_HANDLE hBuffer = nullptr;
            if (!call(DSAnnounceBuffer(m_hStream, memory.data(), memory.size(), nullptr, &hBuffer),
                      "DSAnnounceBuffer"))
                return false;
            m_buffers.push_back(hBuffer);
            if (!call(DSQueueBuffer(m_hStream, hBuffer), "DSQueueBuffer"))
                return false;
        }
        return call(GCRegisterEvent(m_hStream, EVENT_NEW_BUFFER, &m_hEvent), "GCRegisterEvent");
    }

    // A 4-byte register of the device, written big-endian through its remote port.
    bool writeRemoteRegister(uint64_t address, uint32_t value)
    {
        const uint32_t bigEndian = htonl(value);
        size_t size = sizeof(bigEndian);
        return call(GCWritePort(m_hRemote, address, &bigEndian, &size), "GCWritePort");
    }

    // A 4-byte register of the stream's own register map, in host order.
    bool writeStreamRegister(uint64_t address, uint32_t value)
    {
        size_t size = sizeof(value);
        return call(GCWritePort(m_hStream, address, &value, &size), "GCWritePort");
    }

    bool start()
    {
        m_isAcquiring = call(DSStartAcquisition(m_hStream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE),
                             "DSStartAcquisition");
        return m_isAcquiring;
    }

    // Waits up to timeoutMs for a delivered buffer, gives its size filled and whether it is incomplete, and queues
    // it again. False on a time-out (error() stays empty) or a failed call.
    bool takeAndRequeue(uint64_t timeoutMs, uint64_t* pSizeFilled, bool* pIsIncomplete)
    {
        EVENT_NEW_BUFFER_DATA data{};
        size_t size = sizeof(data);
        const GC_ERROR result = EventGetData(m_hEvent, &data, &size, timeoutMs);
        if (result == GC_ERR_TIMEOUT)
            return false;
        if (!call(result, "EventGetData"))
            return false;
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        size_t filled = 0;
        size = sizeof(filled);
        if (!call(DSGetBufferInfo(m_hStream, data.BufferHandle, BUFFER_INFO_SIZE_FILLED, &type, &filled, &size),
                  "DSGetBufferInfo"))
            return false;
        bool8_t isIncomplete = 0;
        size = sizeof(isIncomplete);
        if (!call(DSGetBufferInfo(m_hStream, data.BufferHandle, BUFFER_INFO_IS_INCOMPLETE, &type, &isIncomplete,
                                  &size),
                  "DSGetBufferInfo") ||
            !call(DSQueueBuffer(m_hStream, data.BufferHandle), "DSQueueBuffer"))
            return false;
        *pSizeFilled = filled;
        *pIsIncomplete = isIncomplete != 0;
        return true;
    }

    // Stops a running acquisition, revokes the buffers and closes every handle, the last first; forgets the error.
    void close()
    {
        if (m_isAcquiring)
            DSStopAcquisition(m_hStream, ACQ_STOP_FLAGS_KILL);
        m_isAcquiring = false;
        if (m_hStream != nullptr) {
            if (m_hEvent != nullptr)
                GCUnregisterEvent(m_hStream, EVENT_NEW_BUFFER);
            DSFlushQueue(m_hStream, ACQ_QUEUE_ALL_DISCARD);
            for (BUFFER_HANDLE hBuffer : m_buffers)
                DSRevokeBuffer(m_hStream, hBuffer, nullptr, nullptr);
            DSClose(m_hStream);
        }
        if (m_hDevice != nullptr)
            DevClose(m_hDevice);
        if (m_hIF != nullptr)
            IFClose(m_hIF);
        if (m_hTL != nullptr)
            TLClose(m_hTL);
        m_hEvent = nullptr;
        m_buffers.clear();
        m_hStream = nullptr;
        m_hRemote = nullptr;
        m_hDevice = nullptr;
        m_hIF = nullptr;
        m_hTL = nullptr;
        m_memory.clear();
        m_error.clear();
    }

    // "<function>: <code> <last error text>" of the first failed call; empty while none failed.
    const std::string& error() const { return m_error; }

private:
    static constexpr uint64_t kDiscoveryMs = 200;
    static constexpr uint8_t kNoPacketSizeSearch = 0;

    bool call(GC_ERROR result, const char* function)
    {
        if (result == GC_ERR_SUCCESS)
            return true;
        if (m_error.empty()) {
            GC_ERROR code = GC_ERR_SUCCESS;
            char text[512] = {};
            size_t size = sizeof(text);
            GCGetLastError(&code, text, &size);
            m_error = std::string(function) + ": " + std::to_string(result) + " " + text;
        }
        return false;
    }

    template <typename Get> bool readId(Get get, const char* function, std::string* pId)
    {
        char id[512] = {};
        size_t size = sizeof(id);
        if (!call(get(id, &size), function))
            return false;
        *pId = id;
        return true;
    }

    TL_HANDLE m_hTL = nullptr;
    IF_HANDLE m_hIF = nullptr;
    DEV_HANDLE m_hDevice = nullptr;
    PORT_HANDLE m_hRemote = nullptr;
    DS_HANDLE m_hStream = nullptr;
    EVENT_HANDLE m_hEvent = nullptr;
    std::vector<BUFFER_HANDLE> m_buffers;
    std::vector<std::vector<uint8_t>> m_memory;
    bool m_isAcquiring = false;
    std::string m_error;
};

// What the kernel holds for the UDP socket bound to a port of this namespace, from /proc/net/udp, for a socket the
// benchmark does not own: the bytes queued to it and its drop count (the counter SO_RXQ_OVFL reports).
struct UDPSocketState
{
    bool isFound = false;
    uint64_t queuedBytes = 0;
    uint64_t drops = 0;
};

inline UDPSocketState udpSocketState(uint16_t port)
{
    std::ifstream in("/proc/net/udp");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode ref pointer drops
        std::istringstream fields(line);
        std::string slot;
        std::string local;
        std::string remote;
        std::string state;
        std::string queues;
        fields >> slot >> local >> remote >> state >> queues;
        const size_t colon = local.find(':');
        const size_t queueColon = queues.find(':');
        if (colon == std::string::npos || queueColon == std::string::npos ||
            std::strtoul(local.c_str() + colon + 1, nullptr, 16) != port)
            continue;
        std::string field;
        for (int i = 0; i < 8; ++i)
            fields >> field;
        UDPSocketState result;
        result.isFound = true;
        result.queuedBytes = std::strtoull(queues.c_str() + queueColon + 1, nullptr, 16);
        result.drops = std::strtoull(field.c_str(), nullptr, 10);
        return result;
    }
    return {};
}

// User and system time of this process so far, in seconds.
inline double processCPUSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The 1-minute load average of the machine, for the report.
inline double loadAverage()
{
    double load[1] = {0.0};
    return ::getloadavg(load, 1) == 1 ? load[0] : 0.0;
}

// The machine's load when a run started and when it ended.
struct RunLoad
{
    double before = 0.0;
    double after = 0.0;
};

// Runs the registered benchmarks in environment, which *ppCurrent names meanwhile, with the GenTL library open:
// 0, or 1 after a line naming pProgram when the library does not open.
inline int runInEnvironment(const char* pProgram, CProducerEnvironment& environment,
                            const CProducerEnvironment** ppCurrent, int* pArgc, char** argv, RunLoad& load)
{
    if (GCInitLib() != GC_ERR_SUCCESS) {
        std::printf("%s: GCInitLib fails; not run\n", pProgram);
        return 1;
    }
    *ppCurrent = &environment;
    load.before = loadAverage();
    benchmark::Initialize(pArgc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    load.after = loadAverage();
    *ppCurrent = nullptr;
    GCCloseLib();
    return 0;
}

} // namespace gvspbench
