// Services that live from the library's load to its unload: the log writer and the call statistics.
#include "quandorLibrary.h"

#include "base/CallStatisticsCollector.h"

namespace zv {

namespace {

constexpr const char* kLoggerName = "quandor";
constexpr const char* kCallStatisticsFileName = "statistics.txt";

struct LibraryServices
{
    LogMsgWriter log{kLoggerName, LogMsgWriter::kDebugFlagsFileName};
    // Written when the library is unloaded.
    CallStatisticsCollector<const char*> callStatistics{kCallStatisticsFileName};
};

// Constructed when the library is loaded, before any export can run.
LibraryServices g_services;

} // namespace

LogMsgWriter& quandorLog()
{
    return g_services.log;
}

void registerExportCall(const char* name) noexcept
{
    try {
        g_services.callStatistics.registerCall(name);
    } catch (...) {
        // Without memory for a new counter only the count is lost.
    }
}

} // namespace zv
