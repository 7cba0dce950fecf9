#include "osAbstraction/systemDebugOutput.h"

#include "base/textHelpers.h"

#include <cstdarg>
#include <memory>
#include <mutex>
#include <string>
#include <syslog.h>
#include <utility>

namespace zv {

namespace {

struct SinkSlot
{
    std::mutex mutex; // guards sink
    std::shared_ptr<const SystemDebugOutputSink> sink;
};

// Function-local so that static initialisers of other libraries may already log.
SinkSlot& sinkSlot()
{
    static SinkSlot slot;
    return slot;
}

} // namespace

void systemDebugOutput(const char* text)
{
    if (text == nullptr) {
        return;
    }
    std::shared_ptr<const SystemDebugOutputSink> sink;
    {
        SinkSlot& slot = sinkSlot();
        std::scoped_lock lock(slot.mutex);
        sink = slot.sink;
    }
    if (sink) {
        (*sink)(text);
        return;
    }
    syslog(LOG_INFO, "%s", text);
}

void systemDebugOutputF(const char* format, ...)
{
    if (format == nullptr) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::string text;
    vsprintfAssign(text, format, args);
    va_end(args);
    systemDebugOutput(text.c_str());
}

SystemDebugOutputSink setSystemDebugOutputSink(SystemDebugOutputSink sink)
{
    std::shared_ptr<const SystemDebugOutputSink> next;
    if (sink) {
        next = std::make_shared<const SystemDebugOutputSink>(std::move(sink));
    }
    std::shared_ptr<const SystemDebugOutputSink> previous;
    {
        SinkSlot& slot = sinkSlot();
        std::scoped_lock lock(slot.mutex);
        previous = std::exchange(slot.sink, std::move(next));
    }
    return previous ? *previous : SystemDebugOutputSink();
}

} // namespace zv
