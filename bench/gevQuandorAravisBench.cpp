// aravis's fake camera (arv-fake-gv-camera-0.8) as a new user meets it, in the benchmark's own network namespace
// with only lo up, set to 2048 x 2048 Mono8 at its own frame rate:
// - ours: libquandor with its default settings, the GenTL driver (GENICAM_ROOT set) and our producer found through
//   GENICAM_GENTL64_PATH, the camera listed through a unicast destination of the loopback adapter; every request
//   queued, each one waited for, unlocked and queued again;
// - aravis: a program on libaravis-0.8 with 8 buffers, its socket buffer sized to the frame and the socket API (on
//   loopback its packet socket's ring is filled by the sending process, which would book aravis's receive work to
//   the camera).
// Each take is a process of its own (forked before anything else runs), so that neither side's threads or caches
// remain for the other. A take streams for a warm-up and then a measured window: frames per second, complete frames
// and the process's CPU time per MiB delivered (4 MiB a frame) over the window. The same with the camera losing 1 % of
// its packets, and so at the camera's own 512 x 512, where some frames can complete (the fake camera answers no
// packet resend request: at 2048 x 2048 no frame completes on either side). Last, with a second fake camera on
// 127.0.0.2, the time of DMR_Init (both cameras as unicast destinations) against aravis's device-list update of the
// same cameras. Rounds alternate the order of the sides. Goals: frames per second at least 0.95 times aravis's, CPU per
// MiB at most 1.05 times, at least as many complete frames under loss, DMR_Init at most 1.2 times aravis's discovery.
#include "benchArguments.h"
#include "fakeCamera.h"
#include "privateNetwork.h"

#include "gentlcommon/GigEVisionClient.h"
#include "quandor/quandor.h"

#include <arv.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <net/if.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kWidth = 2048;
constexpr uint32_t kHeight = 2048;
// The fake camera's own size, for a loss phase in which some frames can complete.
constexpr uint32_t kSmallSide = 512;
constexpr int kDefaultRounds = 3;
constexpr double kWarmUpSeconds = 2.0;
constexpr double kWindowSeconds = 8.0;
constexpr int kWaitMs = 3000;
constexpr int kNoFreeRequest = -2118;
constexpr size_t kAravisBuffers = 8;
constexpr int kLossPerThousand = 10;
// The fake camera's registers (big-endian over GVCP).
constexpr uint32_t kWidthRegister = 0x100;
constexpr uint32_t kHeightRegister = 0x104;
// A camera left held by a take that ended badly is free again after its heartbeat time-out (3 s).
constexpr auto kChildDeadline = std::chrono::seconds(60);
constexpr const char* kSecondCameraAddress = "127.0.0.2";

// What a take's process reports through its pipe.
struct Result
{
    int isDone = 0;
    double windowSeconds = 0.0;
    uint64_t frames = 0;
    uint64_t completeFrames = 0;
    double cpuSeconds = 0.0;
    // The discovery takes: how long the list took and how many devices it held.
    double discoverySeconds = 0.0;
    uint32_t devices = 0;
    double frameMiB = 0.0;
    // The camera's packet size while the take streamed (SCPS, bytes).
    uint32_t packetSize = 0;
    // Datagrams delivered in the namespace over the window (the camera's stream, and little else).
    uint64_t datagrams = 0;
    char error[256] = {};

    double fps() const { return windowSeconds > 0 ? static_cast<double>(frames) / windowSeconds : 0.0; }
    double completePerSecond() const
    {
        return windowSeconds > 0 ? static_cast<double>(completeFrames) / windowSeconds : 0.0;
    }
    double cpuPerMiB() const
    {
        return frames > 0 ? 1000.0 * cpuSeconds / (static_cast<double>(frames) * frameMiB) : 0.0;
    }
};

// Results by phase ("stream", "loss", "lossSmall", "discovery"), then side.
std::map<std::string, std::map<std::string, std::vector<Result>>>& results()
{
    static std::map<std::string, std::map<std::string, std::vector<Result>>> s_results;
    return s_results;
}

double processCPUSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void setError(Result& result, const std::string& text)
{
    std::snprintf(result.error, sizeof(result.error), "%s", text.c_str());
}

// Datagrams UDP delivered to sockets in this network namespace so far (InDatagrams of /proc/net/snmp).
uint64_t udpInDatagrams()
{
    std::ifstream in("/proc/net/snmp");
    std::string line;
    bool isValueLine = false;
    while (std::getline(in, line)) {
        if (line.rfind("Udp: ", 0) != 0)
            continue;
        if (!isValueLine) {
            isValueLine = true;
            continue;
        }
        return std::strtoull(line.c_str() + 5, nullptr, 10);
    }
    return 0;
}

// The counters of a streaming take between the end of the warm-up and the end of the window.
class CWindow
{
public:
    CWindow() : m_start(Clock::now()) {}

    // One frame arrived; false once the window is over.
    bool count(bool isComplete)
    {
        const double elapsed = secondsSince(m_start);
        if (!m_isOpen && elapsed >= kWarmUpSeconds) {
            m_isOpen = true;
            m_cpuAtOpen = processCPUSeconds();
            m_datagramsAtOpen = udpInDatagrams();
            m_openedAt = Clock::now();
        }
        if (m_isOpen) {
            ++m_frames;
            m_complete += isComplete ? 1 : 0;
        }
        return elapsed < kWarmUpSeconds + kWindowSeconds;
    }
    bool isOver() const { return secondsSince(m_start) >= kWarmUpSeconds + kWindowSeconds; }
    void close(Result& result) const
    {
        if (!m_isOpen)
            return;
        result.windowSeconds = secondsSince(m_openedAt);
        result.cpuSeconds = processCPUSeconds() - m_cpuAtOpen;
        result.frames = m_frames;
        result.completeFrames = m_complete;
        result.datagrams = udpInDatagrams() - m_datagramsAtOpen;
    }

private:
    Clock::time_point m_start;
    Clock::time_point m_openedAt;
    bool m_isOpen = false;
    double m_cpuAtOpen = 0.0;
    uint64_t m_datagramsAtOpen = 0;
    uint64_t m_frames = 0;
    uint64_t m_complete = 0;
};

std::string quandorError(const char* step, int code)
{
    int32_t last = 0;
    char text[512] = {};
    size_t size = sizeof(text);
    DMR_GetLastError(&last, text, &size);
    return std::string(step) + ": " + std::to_string(code) + " " + text;
}

// The camera's SCPS packet size, read over GVCP (reading needs no control).
uint32_t cameraPacketSize()
{
    zv::GigEVision::GigEVisionClient client(nullptr);
    if (client.Connect("127.0.0.1", "127.0.0.1", zv::GigEVision::kGVCPPort) != 0)
        return 0;
    uint32_t value = 0;
    const bool isRead = client.ReadRegister(&value, sizeof(value), 0x0D04, nullptr, nullptr);
    client.Disconnect();
    return isRead ? ntohl(value) & 0xFFFFu : 0;
}

// Loads the GenTL driver from where the build put it: the device manager then finds it by its name.
void preloadDriver()
{
    if (std::filesystem::exists(ZV_BENCH_TREVANT_FILE))
        ::dlopen(ZV_BENCH_TREVANT_FILE, RTLD_NOW | RTLD_GLOBAL);
}

void oursStream(Result& result)
{
    preloadDriver();
    int32_t hDevList = -1;
    if (const int code = DMR_Init(&hDevList); code != 0)
        return setError(result, quandorError("DMR_Init", code));
    int32_t hDev = -1;
    int32_t hDrv = -1;
    if (const int code = DMR_GetDevice(&hDev, DMR_SEARCH_BY_SERIAL, "GV01", 0, '*'); code != 0) {
        setError(result, quandorError("DMR_GetDevice", code));
    } else if (const int opened = DMR_OpenDevice(hDev, &hDrv); opened != 0) {
        setError(result, quandorError("DMR_OpenDevice", opened));
    } else {
        while (DMR_ImageRequestSingle(hDrv, 0, nullptr) == 0) {
        }
        result.packetSize = cameraPacketSize();
        CWindow window;
        while (!window.isOver()) {
            int requestNr = -1;
            if (const int code = DMR_ImageRequestWaitFor(hDrv, kWaitMs, 0, &requestNr); code != 0) {
                setError(result, quandorError("DMR_ImageRequestWaitFor", code));
                break;
            }
            RequestResult request{};
            DMR_GetImageRequestResult(hDrv, requestNr, &request);
            window.count(request.result == 0);
            DMR_ImageRequestUnlock(hDrv, requestNr);
            const int queued = DMR_ImageRequestSingle(hDrv, 0, nullptr);
            if (queued != 0 && queued != kNoFreeRequest) {
                setError(result, quandorError("DMR_ImageRequestSingle", queued));
                break;
            }
        }
        window.close(result);
        DMR_ImageRequestReset(hDrv, 0, 0);
        DMR_CloseDevice(hDrv, hDev);
        result.isDone = result.error[0] == '\0' ? 1 : 0;
    }
    DMR_Close();
}

void aravisStream(Result& result)
{
    GError* pError = nullptr;
    ArvCamera* pCamera = arv_camera_new("127.0.0.1", &pError);
    if (pCamera == nullptr) {
        setError(result, std::string("arv_camera_new: ") + (pError != nullptr ? pError->message : "no camera"));
        return;
    }
    arv_camera_gv_set_stream_options(pCamera, ARV_GV_STREAM_OPTION_PACKET_SOCKET_DISABLED);
    ArvStream* pStream = arv_camera_create_stream(pCamera, nullptr, nullptr, &pError);
    if (pStream == nullptr) {
        setError(result, std::string("arv_camera_create_stream: ") + (pError != nullptr ? pError->message : ""));
        g_object_unref(pCamera);
        return;
    }
    g_object_set(pStream, "socket-buffer", ARV_GV_STREAM_SOCKET_BUFFER_AUTO, nullptr);
    const guint payload = arv_camera_get_payload(pCamera, &pError);
    for (size_t i = 0; i < kAravisBuffers; ++i)
        arv_stream_push_buffer(pStream, arv_buffer_new(payload, nullptr));
    arv_camera_start_acquisition(pCamera, &pError);
    result.packetSize = arv_camera_gv_get_packet_size(pCamera, nullptr);
    CWindow window;
    while (pError == nullptr && !window.isOver()) {
        ArvBuffer* pBuffer = arv_stream_timeout_pop_buffer(pStream, kWaitMs * 1000);
        if (pBuffer == nullptr) {
            setError(result, "arv_stream_timeout_pop_buffer: no buffer");
            break;
        }
        window.count(arv_buffer_get_status(pBuffer) == ARV_BUFFER_STATUS_SUCCESS);
        arv_stream_push_buffer(pStream, pBuffer);
    }
    window.close(result);
    if (pError != nullptr)
        setError(result, std::string("aravis: ") + pError->message);
    arv_camera_stop_acquisition(pCamera, nullptr);
    g_object_unref(pStream);
    g_object_unref(pCamera);
    arv_shutdown();
    result.isDone = result.error[0] == '\0' ? 1 : 0;
}

void oursDiscovery(Result& result)
{
    preloadDriver();
    const Clock::time_point start = Clock::now();
    int32_t hDevList = -1;
    const int code = DMR_Init(&hDevList);
    result.discoverySeconds = secondsSince(start);
    if (code != 0)
        return setError(result, quandorError("DMR_Init", code));
    DMR_GetDeviceCount(&result.devices);
    DMR_Close();
    result.isDone = 1;
}

void aravisDiscovery(Result& result)
{
    const Clock::time_point start = Clock::now();
    arv_update_device_list();
    result.discoverySeconds = secondsSince(start);
    result.devices = arv_get_n_devices();
    arv_shutdown();
    result.isDone = 1;
}

// Runs take in a child process and returns what it reported; a child that does not end in time is killed.
Result runChild(void (*take)(Result&))
{
    Result result;
    int ends[2] = {-1, -1};
    if (::pipe(ends) != 0) {
        setError(result, "no pipe");
        return result;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ends[0]);
        Result own;
        take(own);
        const ssize_t written = ::write(ends[1], &own, sizeof(own));
        ::_exit(written == static_cast<ssize_t>(sizeof(own)) ? 0 : 1);
    }
    ::close(ends[1]);
    if (pid < 0) {
        ::close(ends[0]);
        setError(result, "no fork");
        return result;
    }
    const Clock::time_point deadline = Clock::now() + kChildDeadline;
    size_t got = 0;
    auto* pBytes = reinterpret_cast<char*>(&result);
    while (got < sizeof(result) && Clock::now() < deadline) {
        pollfd entry{ends[0], POLLIN, 0};
        if (::poll(&entry, 1, 500) <= 0)
            continue;
        const ssize_t chunk = ::read(ends[0], pBytes + got, sizeof(result) - got);
        if (chunk <= 0)
            break;
        got += static_cast<size_t>(chunk);
    }
    ::close(ends[0]);
    if (got < sizeof(result)) {
        ::kill(pid, SIGKILL);
        result = Result{};
        setError(result, "the take's process reported nothing");
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return result;
}

// The data directory of our side (its ignored-interfaces file names the unicast destinations), the GenTL variables,
// the fake cameras of the phase.
class CSetUp
{
public:
    CSetUp()
    {
        char pattern[] = "/tmp/zvQuandorAravis.XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            return;
        m_root = pattern;
        std::error_code ignored;
        std::filesystem::create_directories(m_root + "/data/logs", ignored);
        std::ofstream(m_root + "/data/logs/zvDebugFlags.zvd") << "<DebugWriterList></DebugWriterList>\n";
        ::setenv("VEXLOR_RIRUVUR_DATA_DIR", (m_root + "/data").c_str(), 1);
        ::setenv("GENICAM_ROOT", m_root.c_str(), 1);
        ::setenv("GENICAM_GENTL64_PATH", ZV_BENCH_PRODUCER_DIR, 1);
    }
    ~CSetUp()
    {
        m_cameras.clear();
        m_pAlias.reset();
        if (m_root.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    CSetUp(const CSetUp&) = delete;
    CSetUp& operator=(const CSetUp&) = delete;

    bool isReady() const { return !m_root.empty(); }

    // The phase's cameras, each answering and set to the frame size; false when one does not run.
    bool startCameras(int lossPerThousand, bool withSecond, uint32_t side)
    {
        m_cameras.clear();
        std::string destinations = ";127.0.0.1@3956";
        if (withSecond) {
            if (!m_pAlias)
                m_pAlias = std::make_unique<zvtest::CLoopbackAlias>(kSecondCameraAddress);
            if (!m_pAlias->isAdded())
                return false;
            destinations += std::string(";") + kSecondCameraAddress + "@3956";
        }
        std::ofstream(m_root + "/data/logs/ignoredInterfaces.txt", std::ios::trunc)
            << "00:00:00:00:00:00_lo_127.0.0.1=" << destinations << "\n";
        if (!startCamera("127.0.0.1", "GV01", lossPerThousand, side))
            return false;
        return !withSecond || startCamera(kSecondCameraAddress, "GV02", 0, side);
    }

private:
    bool startCamera(const std::string& address, const std::string& serial, int lossPerThousand, uint32_t side)
    {
        m_cameras.push_back(std::make_unique<CLossyFakeCamera>(address, serial, lossPerThousand));
        CLossyFakeCamera& camera = *m_cameras.back();
        if (!camera.isStarted())
            return false;
        zv::GigEVision::GigEVisionClient client(nullptr);
        if (!camera.waitUntilAnswering(client) || client.Connect(address, "127.0.0.1", zv::GigEVision::kGVCPPort) != 0)
            return false;
        const bool isSet = client.WriteRegister(kWidthRegister, htonl(side), nullptr, nullptr) &&
                           client.WriteRegister(kHeightRegister, htonl(side), nullptr, nullptr);
        client.Disconnect();
        return isSet;
    }

    // The fake camera with a GVSP loss ratio in packets per thousand (0: none).
    class CLossyFakeCamera
    {
    public:
        CLossyFakeCamera(std::string address, std::string serial, int lossPerThousand) : m_address(std::move(address))
        {
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
            std::vector<std::string> arguments{zvtest::kFakeCamera, "-i", m_address, "-s", std::move(serial)};
            if (lossPerThousand != 0) {
                arguments.push_back("-r");
                arguments.push_back(std::to_string(lossPerThousand));
            }
            std::vector<char*> argv;
            for (std::string& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            m_isStarted = posix_spawnp(&m_pid, zvtest::kFakeCamera, &actions, nullptr, argv.data(), environ) == 0;
            posix_spawn_file_actions_destroy(&actions);
        }
        ~CLossyFakeCamera()
        {
            if (!m_isStarted)
                return;
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
        CLossyFakeCamera(const CLossyFakeCamera&) = delete;
        CLossyFakeCamera& operator=(const CLossyFakeCamera&) = delete;

        bool isStarted() const { return m_isStarted; }
        bool waitUntilAnswering(zv::GigEVision::GigEVisionClient& client) const
        {
            in_addr parsed{};
            ::inet_pton(AF_INET, m_address.c_str(), &parsed);
            const uint32_t destination = ntohl(parsed.s_addr);
            const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
            std::vector<zv::GigEVision::GVCPDiscoveryACKData> answers;
            while (Clock::now() < deadline) {
                if (client.Discover(m_address, 200, {{destination, zv::GigEVision::kGVCPPort}}, answers))
                    return true;
            }
            return false;
        }

    private:
        std::string m_address;
        pid_t m_pid = -1;
        bool m_isStarted = false;
    };

    std::string m_root;
    std::unique_ptr<zvtest::CLoopbackAlias> m_pAlias;
    std::vector<std::unique_ptr<CLossyFakeCamera>> m_cameras;
};

CSetUp* g_pSetUp = nullptr;
std::string g_phase;

uint32_t sideOf(const std::string& phase)
{
    return phase == "lossSmall" ? kSmallSide : kWidth;
}

// Starts the phase's cameras when its first take runs.
bool enterPhase(const std::string& phase)
{
    if (g_phase == phase)
        return true;
    g_phase = phase;
    return g_pSetUp->startCameras(phase == "loss" || phase == "lossSmall" ? kLossPerThousand : 0, phase == "discovery",
                                  sideOf(phase));
}

void runTake(benchmark::State& state, const std::string& phase, const std::string& side)
{
    for (auto _ : state) {
        if (!enterPhase(phase)) {
            state.SkipWithError(("the fake cameras of phase " + phase + " do not run").c_str());
            return;
        }
        const bool isOurs = side == "ours";
        Result result = runChild(phase == "discovery" ? (isOurs ? oursDiscovery : aravisDiscovery)
                                                      : (isOurs ? oursStream : aravisStream));
        if (result.isDone == 0) {
            state.SkipWithError(result.error);
            return;
        }
        result.frameMiB = static_cast<double>(sideOf(phase)) * sideOf(phase) / (1024.0 * 1024.0);
        if (phase == "discovery") {
            state.SetIterationTime(result.discoverySeconds);
            state.counters["devices"] = result.devices;
        } else {
            state.SetIterationTime(result.windowSeconds);
            state.counters["fps"] = result.fps();
            state.counters["complete/s"] = result.completePerSecond();
            state.counters["CPU_ms/MiB"] = result.cpuPerMiB();
            state.counters["SCPS"] = result.packetSize;
            state.counters["datagrams/frame"] =
                result.frames > 0 ? static_cast<double>(result.datagrams) / static_cast<double>(result.frames) : 0.0;
        }
        results()[phase][side].push_back(result);
    }
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double loadAverage()
{
    double load[1] = {0.0};
    return ::getloadavg(load, 1) == 1 ? load[0] : 0.0;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = zvbench::takeRoundsArgument(&argc, argv, kDefaultRounds);
    if (!zvtest::isInPrivateNetwork()) {
        std::printf("gevQuandorAravis_bench: no network namespace of its own (aravis would broadcast); not run\n");
        return 0;
    }
    CSetUp setUp;
    if (!setUp.isReady()) {
        std::printf("gevQuandorAravis_bench: no temporary directory; not run\n");
        return 0;
    }
    g_pSetUp = &setUp;
    for (const std::string phase : {"stream", "loss", "lossSmall", "discovery"}) {
        for (int round = 0; round < rounds; ++round) {
            const bool isOursFirst = round % 2 == 0;
            for (const std::string side : {isOursFirst ? "ours" : "aravis", isOursFirst ? "aravis" : "ours"}) {
                const std::string name = "QuandorAravis/" + phase + "/round:" + std::to_string(round) + "/" + side;
                benchmark::RegisterBenchmark(name.c_str(),
                                             [phase, side](benchmark::State& state) { runTake(state, phase, side); })
                    ->Iterations(1)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
    const double loadBefore = loadAverage();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double loadAfter = loadAverage();
    g_pSetUp = nullptr;

    std::printf("\naravis's fake camera, %ux%u Mono8 (lossSmall %ux%u): libquandor with default settings against a "
                "libaravis-0.8 program, "
                "%d rounds, each take a process (warm-up %.0f s, window %.0f s), medians; load %.1f -> %.1f\n",
                kWidth, kHeight, kSmallSide, kSmallSide, rounds, kWarmUpSeconds, kWindowSeconds, loadBefore, loadAfter);
    const auto column = [](const std::vector<Result>& list, double (Result::*get)() const) {
        std::vector<double> values;
        for (const Result& result : list)
            values.push_back((result.*get)());
        return median(values);
    };
    auto& table = results();
    for (const std::string phase : {"stream", "loss", "lossSmall"}) {
        const std::vector<Result>& ours = table[phase]["ours"];
        const std::vector<Result>& aravis = table[phase]["aravis"];
        const double oursFps = column(ours, &Result::fps);
        const double aravisFps = column(aravis, &Result::fps);
        const double oursComplete = column(ours, &Result::completePerSecond);
        const double aravisComplete = column(aravis, &Result::completePerSecond);
        const double oursCPU = column(ours, &Result::cpuPerMiB);
        const double aravisCPU = column(aravis, &Result::cpuPerMiB);
        const double fpsRatio = aravisFps > 0 ? oursFps / aravisFps : 0.0;
        const double cpuRatio = aravisCPU > 0 ? oursCPU / aravisCPU : 0.0;
        std::printf("%-9s fps ours %.2f aravis %.2f ratio %.2f; complete/s ours %.2f aravis %.2f; CPU ms/MiB ours %.3f "
                    "aravis %.3f ratio %.2f",
                    phase.c_str(), oursFps, aravisFps, fpsRatio, oursComplete, aravisComplete, oursCPU, aravisCPU,
                    cpuRatio);
        if (phase == "stream")
            std::printf(" (goals fps >= 0.95: %s, CPU <= 1.05: %s)\n", fpsRatio >= 0.95 ? "met" : "missed",
                        cpuRatio <= 1.05 ? "met" : "missed");
        else
            std::printf(" (goal complete >= aravis: %s)\n", oursComplete >= aravisComplete ? "met" : "missed");
    }
    const std::vector<Result>& ours = table["discovery"]["ours"];
    const std::vector<Result>& aravis = table["discovery"]["aravis"];
    std::vector<double> oursTimes;
    std::vector<double> aravisTimes;
    uint32_t oursDevices = 0;
    uint32_t aravisDevices = 0;
    for (const Result& result : ours) {
        oursTimes.push_back(result.discoverySeconds);
        oursDevices = result.devices;
    }
    for (const Result& result : aravis) {
        aravisTimes.push_back(result.discoverySeconds);
        aravisDevices = result.devices;
    }
    const double discoveryRatio = median(aravisTimes) > 0 ? median(oursTimes) / median(aravisTimes) : 0.0;
    std::printf(
        "discovery with two cameras: DMR_Init %.3f s (%u devices), aravis %.3f s (%u devices), ratio %.2f (goal "
        "<= 1.2: %s)\n",
        median(oursTimes), oursDevices, median(aravisTimes), aravisDevices, discoveryRatio,
        discoveryRatio <= 1.2 ? "met" : "missed");
    return 0;
}
