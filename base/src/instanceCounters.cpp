#include "base/instanceCounters.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>

namespace zv {

namespace {

using Registry = std::vector<InstanceCounterEntry>;

// Created on the first registration, freed by clearInstanceCounters.
std::unique_ptr<Registry>& registry()
{
    static std::unique_ptr<Registry> s_registry;
    return s_registry;
}

} // namespace

bool registerInstanceCounter(const InstanceCounterEntry& entry)
{
    if (entry.counter == nullptr || entry.className == nullptr)
        return false;
    std::unique_ptr<Registry>& entries = registry();
    if (!entries)
        entries = std::make_unique<Registry>();
    entries->push_back(entry);
    std::stable_sort(entries->begin(), entries->end(),
                     [](const InstanceCounterEntry& a, const InstanceCounterEntry& b) {
                         return std::strcmp(a.className, b.className) < 0;
                     });
    return true;
}

void clearInstanceCounters()
{
    registry().reset();
}

int32_t getInstanceCount(const char* className)
{
    const std::unique_ptr<Registry>& entries = registry();
    if (className == nullptr || !entries)
        return -1;
    for (const InstanceCounterEntry& entry : *entries) {
        if (std::strcmp(entry.className, className) == 0)
            return entry.counter->load();
    }
    return -1;
}

void getInstanceCounters(std::vector<InstanceCounterEntry>& entries, bool onlyLive)
{
    entries.clear();
    const std::unique_ptr<Registry>& registered = registry();
    if (!registered)
        return;
    for (const InstanceCounterEntry& entry : *registered) {
        if (!onlyLive || entry.counter->load() != 0)
            entries.push_back(entry);
    }
}

std::string reportInstanceCounters()
{
    const std::unique_ptr<Registry>& entries = registry();
    if (!entries)
        return {};
    std::ostringstream report;
    for (const InstanceCounterEntry& entry : *entries) {
        const int32_t count = entry.counter->load();
        if (count != 0)
            report << "  Class '" << entry.className << "'(" << count << ")\n";
    }
    return report.str();
}

} // namespace zv
