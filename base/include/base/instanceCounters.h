#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// A leak-finding aid: classes register a counter of their live instances under their class name, and at
// library shutdown the report names every class that still has live instances. The registry is one per
// library that contains the base library. It takes no lock: registrations happen during start-up and the
// report during shutdown, never concurrently with each other.
namespace zv {

struct InstanceCounterEntry
{
    // The class's live-instance counter; owned by the class and outliving the registry entry.
    const std::atomic<int32_t>* counter;
    // The class name; a constant text owned by the class.
    const char* className;
    // Stored and copied, never interpreted.
    uintptr_t userData;
};

// Adds the entry and keeps the entries sorted by class name in byte order. False (nothing added) when the
// counter or the name is null.
bool registerInstanceCounter(const InstanceCounterEntry& entry);
// Drops every entry; a later registration starts a new registry.
void clearInstanceCounters();
// The current value of the counter registered under className; -1 when there is none.
int32_t getInstanceCount(const char* className);
// Replaces entries by every registered entry, or only by those whose counter is not 0.
void getInstanceCounters(std::vector<InstanceCounterEntry>& entries, bool onlyLive);
// One line "  Class '<name>'(<count>)\n" per entry whose counter is not 0, in registry order; an empty text
// when there is none. Where the text goes is the caller's choice.
std::string reportInstanceCounters();

} // namespace zv
