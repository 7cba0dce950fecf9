#include "osAbstraction/CThread.h"

#include "osAbstraction/CCriticalSection.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <thread>

namespace zv {

namespace {

constexpr const char* kStackSizeBehaviourVariable = "VEXLOR_RIRUVUR_THREAD_STACK_SIZE_BEHAVIOUR";
constexpr const char* kLegacyStackSizeBehaviour = "LEGACY";
constexpr uint8_t kIgnoreRequestedStackSizes = 1;
constexpr uint8_t kHonourRequestedStackSizes = 0;
// pthread_setname_np accepts at most 15 bytes plus the terminator.
constexpr size_t kMaxThreadNameBytes = 15;

// 1: requested stack sizes are ignored, 0: they are applied.
std::atomic<uint8_t> g_stackSizeBehaviour{kIgnoreRequestedStackSizes};

const bool g_stackSizeBehaviourInitialised = [] {
    initThreadStackSizeBehaviour();
    return true;
}();

// The logger cannot be used here (it runs threads of its own), so the one note about a refused
// scheduling policy goes to standard error, once per process.
void noteSchedulingRefused(const char* function, int priority, int error)
{
    static std::once_flag once;
    std::call_once(once, [&] {
        std::fprintf(stderr, "%s: SCHED_RR priority %d refused (%s); threads keep the default scheduling policy\n",
                     function, priority, std::strerror(error));
    });
}

char toUpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

uint8_t getThreadStackSizeBehaviour()
{
    const char* pValue = std::getenv(kStackSizeBehaviourVariable);
    if (pValue == nullptr) {
        return kIgnoreRequestedStackSizes;
    }
    const std::string value = pValue;
    const std::string legacy = kLegacyStackSizeBehaviour;
    if (value.size() != legacy.size()) {
        return kIgnoreRequestedStackSizes;
    }
    for (size_t i = 0; i < value.size(); ++i) {
        if (toUpperAscii(value[i]) != legacy[i]) {
            return kIgnoreRequestedStackSizes;
        }
    }
    return kHonourRequestedStackSizes;
}

void initThreadStackSizeBehaviour()
{
    g_stackSizeBehaviour.store(getThreadStackSizeBehaviour());
}

int mapThreadPriority(uint32_t level, int lowest, int highest)
{
    const int step = (highest - lowest) / 5;
    switch (level) {
    case 0:
    case 1:
        return lowest;
    case 2:
        return step;
    case 4:
        return 3 * step;
    case 5:
        return 4 * step;
    case 6:
        return highest;
    default:
        return 2 * step;
    }
}

uint32_t getHardwareConcurrency()
{
    return std::thread::hardware_concurrency();
}

struct CThread::Body
{
    pthread_attr_t attr;
    // Valid while hasThread; both are touched only by the controlling thread.
    pthread_t handle{};
    bool hasThread = false;
    // Guards running.
    mutable CCriticalSection runningLock;
    bool running = false;
    uint32_t level = kDefaultThreadPriorityLevel;
    int lowest = sched_get_priority_min(SCHED_RR);
    int highest = sched_get_priority_max(SCHED_RR);

    void setRunning(bool value)
    {
        std::lock_guard<CCriticalSection> guard(runningLock);
        running = value;
    }

    int applyPriority(const char* function) const
    {
        sched_param param{};
        param.sched_priority = mapThreadPriority(level, lowest, highest);
        const int result = pthread_setschedparam(handle, SCHED_RR, &param);
        if (result != 0) {
            noteSchedulingRefused(function, param.sched_priority, result);
        }
        return result;
    }

    void join()
    {
        if (hasThread && pthread_join(handle, nullptr) == 0) {
            hasThread = false;
        }
    }
};

CThread::CThread() : m_pBody(std::make_unique<Body>())
{
    pthread_attr_init(&m_pBody->attr);
}

CThread::~CThread()
{
    m_pBody->setRunning(false);
    m_pBody->join();
    pthread_attr_destroy(&m_pBody->attr);
}

int CThread::begin(ThreadFunction function, uint32_t stackSize, void* pArgument, const std::string& /*callerText*/,
                   const std::string& threadName)
{
    Body& body = *m_pBody;
    if (body.hasThread) {
        return EBUSY;
    }
    const size_t requested = g_stackSizeBehaviour.load() == kIgnoreRequestedStackSizes ? 0 : stackSize;
    size_t current = 0;
    pthread_attr_getstacksize(&body.attr, &current);
    if (requested > kMinimumApplicableStackSizeBytes && requested != current) {
        // A size the system refuses (below its minimum) leaves the default in place.
        pthread_attr_setstacksize(&body.attr, requested);
    }
    body.setRunning(true);
    const int created = pthread_create(&body.handle, &body.attr, function, pArgument);
    if (created != 0) {
        body.setRunning(false);
        return created;
    }
    body.hasThread = true;
    if (!threadName.empty()) {
        pthread_setname_np(body.handle, threadName.substr(0, kMaxThreadNameBytes).c_str());
    }
    return body.applyPriority("CThread::begin");
}

bool CThread::end(uint64_t /*timeoutMs*/)
{
    m_pBody->setRunning(false);
    m_pBody->join();
    return true;
}

void CThread::requestStop()
{
    m_pBody->setRunning(false);
}

bool CThread::isRunning() const
{
    std::lock_guard<CCriticalSection> guard(m_pBody->runningLock);
    return m_pBody->running;
}

int CThread::setPriority(uint32_t level)
{
    m_pBody->level = level;
    return m_pBody->hasThread ? m_pBody->applyPriority("CThread::setPriority") : 0;
}

uint32_t CThread::getPriority() const
{
    return m_pBody->level;
}

} // namespace zv
