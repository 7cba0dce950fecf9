// CPU time per MiB of 1920 x 1080 Mono8 frames taken from aravis's fake camera: our stream through the producer's
// GenTL C functions (8 buffers) against `arv-camera-test-0.8 -n 127.0.0.1 --no-packet-socket -a`, each for 5 s and
// for 15 s. The CPU difference over the byte difference of the two takes leaves out what starting and ending cost;
// ours over aravis's is the result (goal at most 1.0). Everything runs in the benchmark's own network namespace with
// only lo up: aravis broadcasts its discovery when unanswered, so without the namespace nothing runs. Rounds
// alternate the order (ours, aravis, aravis, ours, then the mirror) against drifts of the machine's load.
#include "benchArguments.h"
#include "fakeCamera.h"
#include "gvspGenTLSession.h"
#include "privateNetwork.h"

#include "gentlcommon/GenTL.h"
#include "gentlcommon/GigEVisionClient.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The benchmark names and the closing heading spell 1920x1080 out as text, so a new size has to be
// changed there as well.
constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;
constexpr size_t kBufferCount = 8;
// Both lengths serve as keys in takes(), where marginalCPUPerMiB looks them up. The closing
// heading names 5 s and 15 s as fixed text.
constexpr int kShortSeconds = 5;
constexpr int kLongSeconds = 15;
// An even number of rounds runs both orders equally often.
constexpr int kDefaultRounds = 2;
// The fake camera's registers (big-endian through the remote port).
constexpr uint32_t kWidthRegister = 0x100;
constexpr uint32_t kHeightRegister = 0x104;
// Writing 1 starts the frames and writing 0 stops them.
constexpr uint32_t kAcquisitionStartRegister = 0x124;
// A former controller's hold ends with the camera's heartbeat time-out (3 s).
constexpr auto kControlWait = std::chrono::seconds(8);
// An aravis take that runs this much past its duration is ended.
constexpr int kAravisGraceSeconds = 30;
constexpr const char* kAravisProgram = "arv-camera-test-0.8";

// Result of one take on either side. takeOurs and takeAravis fill a local one and copy it out only
// on success, so a failed take leaves the caller's untouched.
struct Take
{
    double cpuSeconds = 0.0;
    double wallSeconds = 0.0;
    // For our side this also counts the bytes of incomplete frames.
    uint64_t bytes = 0;
    uint64_t frames = 0;
    uint64_t completeFrames = 0;
};

// Takes by round, by side ("ours", "aravis"), by seconds.
std::map<int, std::map<std::string, std::map<int, Take>>>& takes()
{
    // runTake writes here while the benchmarks run, and main reads it afterwards for the table.
    static std::map<int, std::map<std::string, std::map<int, Take>>> s_takes;
    return s_takes;
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Our take: the whole session through the GenTL C functions (open, geometry, start, frames for the duration, stop,
// close), with this process's CPU time over it. False with *pError when a call fails.
bool takeOurs(int seconds, Take* pTake, std::string* pError)
{
    const double cpuBefore = gvspbench::processCPUSeconds();
    const Clock::time_point start = Clock::now();
    gvspbench::CGenTLStream stream;
    // The previous controller may still hold the camera until its heartbeat runs out.
    while (!stream.open(kBufferCount, size_t{kWidth} * kHeight)) {
        // kControlWait bounds the retries, counted from the start of the take. The wait for
        // control therefore adds to wallSeconds, but not to the time frames are taken, which gets
        // its own end below.
        if (Clock::now() - start > kControlWait) {
            *pError = stream.error();
            return false;
        }
        stream.close();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    // The order matters: the geometry is written first, then the stream starts, and the camera is
    // told to send last, when there is a stream to receive. The chain stops at the first failing
    // call, so error() is read straight after it.
    if (!stream.writeRemoteRegister(kWidthRegister, kWidth) || !stream.writeRemoteRegister(kHeightRegister, kHeight) ||
        !stream.start() || !stream.writeRemoteRegister(kAcquisitionStartRegister, 1)) {
        *pError = stream.error();
        return false;
    }
    Take take;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        uint64_t size = 0;
        bool isIncomplete = false;
        // A false return with an empty error text counts as no frame this time, and the loop goes
        // on until the end time. A text ends the take as failed.
        if (stream.takeAndRequeue(100, &size, &isIncomplete)) {
            take.bytes += size;
            ++take.frames;
            take.completeFrames += isIncomplete ? 0 : 1;
        } else if (!stream.error().empty()) {
            *pError = stream.error();
            return false;
        }
    }
    // Stopping and closing come before the wall and CPU readings, so their cost is part of the
    // take. It occurs in the short and the long take alike, and the difference between them
    // cancels it.
    stream.writeRemoteRegister(kAcquisitionStartRegister, 0);
    stream.close();
    take.wallSeconds = secondsSince(start);
    take.cpuSeconds = gvspbench::processCPUSeconds() - cpuBefore;
    *pTake = take;
    return true;
}

// The number after "<name> = " in aravis's statistics, 0 without it.
uint64_t statistic(const std::string& output, const std::string& name)
{
    // Uses the first place the name occurs and the first equals sign after it. strtoull skips the
    // blanks and stops at the first non-digit, so "n_failures = 12" gives 12, and text without a
    // number gives 0.
    const size_t at = output.find(name);
    if (at == std::string::npos)
        return 0;
    const size_t equals = output.find('=', at);
    return equals == std::string::npos ? 0 : std::strtoull(output.c_str() + equals + 1, nullptr, 10);
}

// aravis's take: arv-camera-test-0.8 for the duration, with its own CPU time (wait4) and its byte count.
bool takeAravis(int seconds, Take* pTake, std::string* pError)
{
    int pipeEnds[2] = {-1, -1};
    // With O_CLOEXEC neither original pipe end survives into aravis's program. The copy that
    // adddup2 makes on standard output lacks the flag and stays open there.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        *pError = "no pipe";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> arguments{kAravisProgram, "-n", "127.0.0.1", "--no-packet-socket", "-a",
                                       "-w", std::to_string(kWidth), "-h", std::to_string(kHeight),
                                       "--duration", std::to_string(seconds)};
    // These pointers refer to the strings in arguments, which must stay alive and unchanged until
    // the spawn call. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const Clock::time_point start = Clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, kAravisProgram, &actions, nullptr, argv.data(), environ);
    // The parent's write end is closed next. While it stayed open, read would not report the end
    // of output after the child has exited.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    // posix_spawnp returns an error number and not -1, so anything but 0 is a failure. There is
    // then no child to wait for.
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        *pError = std::string(kAravisProgram) + " does not start";
        return false;
    }
    std::string output;
    const Clock::time_point deadline = start + std::chrono::seconds(seconds + kAravisGraceSeconds);
    bool isKilled = false;
    // Reads on while the child runs, so that it cannot block on a full pipe. The 200 ms poll
    // time-out lets the deadline be checked even when the child prints nothing: 35 s after the
    // start for a 5 s take, 45 s for a 15 s one. The loop ends when read returns 0, which means
    // the output is closed.
    for (;;) {
        pollfd entry{pipeEnds[0], POLLIN, 0};
        const int ready = ::poll(&entry, 1, 200);
        if (ready > 0) {
            char chunk[4096];
            const ssize_t got = ::read(pipeEnds[0], chunk, sizeof(chunk));
            if (got <= 0)
                break;
            output.append(chunk, static_cast<size_t>(got));
        }
        if (Clock::now() > deadline) {
            ::kill(pid, SIGTERM);
            isKilled = true;
            break;
        }
    }
    ::close(pipeEnds[0]);
    // wait4 is also needed after SIGTERM, to reap the child. It gives the usage of this one child,
    // where getrusage with RUSAGE_CHILDREN would add up the earlier takes too.
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    // WEXITSTATUS has a meaning only after WIFEXITED, hence the order of the tests.
    if (isKilled || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *pError = std::string(kAravisProgram) + (isKilled ? " did not end" : " failed");
        return false;
    }
    Take take;
    take.wallSeconds = secondsSince(start);
    // User and system time together: 1 s + 200000 us user and 0 s + 300000 us system give 1.5 s.
    take.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    take.bytes = statistic(output, "n_transferred_bytes");
    take.completeFrames = statistic(output, "n_completed_buffers");
    take.frames = take.completeFrames + statistic(output, "n_failures");
    // Statistics that are missing or cannot be read also come out as 0 and end here, so runTake
    // never divides an aravis take's CPU time by zero MiB.
    if (take.bytes == 0) {
        *pError = std::string(kAravisProgram) + " reported no bytes";
        return false;
    }
    *pTake = take;
    return true;
}

// Runs one take and publishes it both as counters and in takes(). A failed take is reported as
// skipped and not stored, so its round yields no ratio. Any side other than "ours" means aravis.
void runTake(benchmark::State& state, int round, const std::string& side, int seconds)
{
    for (auto _ : state) {
        Take take;
        std::string error;
        if (!(side == "ours" ? takeOurs(seconds, &take, &error) : takeAravis(seconds, &take, &error))) {
            state.SkipWithError(error.c_str());
            return;
        }
        // The benchmark is registered with UseManualTime, so this is the time it reports.
        state.SetIterationTime(take.wallSeconds);
        // One full frame is 1920 * 1080 = 2073600 bytes, about 1.98 MiB, so 300 frames make about
        // 593 MiB.
        const double mib = static_cast<double>(take.bytes) / (1024.0 * 1024.0);
        state.counters["CPU_s"] = take.cpuSeconds;
        state.counters["MiB"] = mib;
        state.counters["CPU_ms/MiB"] = 1000.0 * take.cpuSeconds / mib;
        state.counters["frames"] = static_cast<double>(take.frames);
        state.counters["complete"] = static_cast<double>(take.completeFrames);
        // A repeated run of the same benchmark overwrites the earlier take, so the table shows the
        // last one.
        takes()[round][side][seconds] = take;
    }
}

// CPU seconds per MiB of the long take beyond the short one; 0 without both.
double marginalCPUPerMiB(const std::map<int, Take>& bySeconds)
{
    const auto shortTake = bySeconds.find(kShortSeconds);
    const auto longTake = bySeconds.find(kLongSeconds);
    // The byte counts are unsigned, so a long take with fewer bytes would wrap around in the
    // subtraction below, and equal counts would divide by zero.
    if (shortTake == bySeconds.end() || longTake == bySeconds.end() || longTake->second.bytes <= shortTake->second.bytes)
        return 0.0;
    // For example, 0.5 s for 500 MiB and 1.3 s for 1500 MiB give 0.8 s / 1000 MiB = 0.0008,
    // printed as 0.800 ms/MiB.
    return (longTake->second.cpuSeconds - shortTake->second.cpuSeconds) /
           (static_cast<double>(longTake->second.bytes - shortTake->second.bytes) / (1024.0 * 1024.0));
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = zvbench::takeRoundsArgument(&argc, argv, kDefaultRounds);
    if (!zvtest::isInPrivateNetwork()) {
        std::printf("gvspCPUPerMiB_bench: no network namespace of its own (aravis would broadcast); not run\n");
        return 0;
    }
    gvspbench::CProducerEnvironment environment;
    if (!environment.isReady()) {
        std::printf("gvspCPUPerMiB_bench: no temporary directory; not run\n");
        return 0;
    }
    zvtest::CFakeCamera camera;
    zv::GigEVision::GigEVisionClient client(nullptr);
    if (!camera.isStarted() || !camera.waitUntilAnswering(client)) {
        std::printf("gvspCPUPerMiB_bench: %s does not run; not run\n", zvtest::kFakeCamera);
        return 0;
    }
    environment.setDeviceDestination("127.0.0.1", zv::GigEVision::kGVCPPort);
    if (GCInitLib() != GC_ERR_SUCCESS) {
        std::printf("gvspCPUPerMiB_bench: GCInitLib fails; not run\n");
        return 1;
    }
    for (int round = 0; round < rounds; ++round) {
        // Whichever side goes first, both short takes precede both long ones, and the side that
        // opens the round also closes it.
        const bool isOursFirst = round % 2 == 0;
        const std::vector<std::pair<std::string, int>> order =
            isOursFirst ? std::vector<std::pair<std::string, int>>{{"ours", kShortSeconds},
                                                                   {"aravis", kShortSeconds},
                                                                   {"aravis", kLongSeconds},
                                                                   {"ours", kLongSeconds}}
                        : std::vector<std::pair<std::string, int>>{{"aravis", kShortSeconds},
                                                                   {"ours", kShortSeconds},
                                                                   {"ours", kLongSeconds},
                                                                   {"aravis", kLongSeconds}};
        for (const auto& [side, seconds] : order) {
            const std::string name =
                "CPUPerMiB/1920x1080/round:" + std::to_string(round) + "/" + side + "/" + std::to_string(seconds) + "s";
            // The lambda runs later, inside RunSpecifiedBenchmarks, so it holds copies of the
            // round, side and seconds. One iteration is one whole take.
            benchmark::RegisterBenchmark(name.c_str(), [round, side = side, seconds = seconds](benchmark::State& s) {
                runTake(s, round, side, seconds);
            })->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
        }
    }
    // The load is read before and after all takes, so a reader can tell whether other work on the
    // machine may have disturbed them.
    const double loadBefore = gvspbench::loadAverage();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double loadAfter = gvspbench::loadAverage();
    // Each stream is local to takeOurs, so none is left when the library is closed.
    GCCloseLib();
    std::printf("\nCPU per MiB of 1920x1080 from %s, (CPU(15 s) - CPU(5 s)) / (bytes(15 s) - bytes(5 s)); load %.1f -> "
                "%.1f\n",
                zvtest::kFakeCamera, loadBefore, loadAfter);
    std::printf("%-6s %14s %16s %8s %s\n", "round", "ours ms/MiB", "aravis ms/MiB", "ratio", "(goal <= 1.0)");
    std::vector<double> ratios;
    for (const auto& [round, sides] : takes()) {
        const auto ours = sides.find("ours");
        const auto aravis = sides.find("aravis");
        // A side has no entry when all its takes in the round failed or were filtered out on the
        // command line.
        if (ours == sides.end() || aravis == sides.end())
            continue;
        const double oursPerMiB = marginalCPUPerMiB(ours->second);
        const double aravisPerMiB = marginalCPUPerMiB(aravis->second);
        // Zero means a take is missing or the bytes did not grow; a negative value means the long
        // take used less CPU than the short one. Neither gives a usable ratio, so the round shows
        // a dash and stays out of the median.
        if (oursPerMiB <= 0 || aravisPerMiB <= 0) {
            std::printf("%-6d %14.3f %16.3f %8s\n", round, 1000 * oursPerMiB, 1000 * aravisPerMiB, "-");
            continue;
        }
        ratios.push_back(oursPerMiB / aravisPerMiB);
        std::printf("%-6d %14.3f %16.3f %8.2f %s\n", round, 1000 * oursPerMiB, 1000 * aravisPerMiB, ratios.back(),
                    ratios.back() <= 1.0 ? "met" : "missed");
    }
    if (!ratios.empty()) {
        // With an even count the median is the mean of the two middle ratios: 0.90 and 1.04 give
        // 0.97, which meets the goal although one round missed it.
        std::sort(ratios.begin(), ratios.end());
        const double median = ratios.size() % 2 == 1 ? ratios[ratios.size() / 2]
                                                     : (ratios[ratios.size() / 2 - 1] + ratios[ratios.size() / 2]) / 2;
        std::printf("median ratio %.2f over %zu rounds: %s\n", median, ratios.size(), median <= 1.0 ? "met" : "missed");
    }
    return 0;
}
