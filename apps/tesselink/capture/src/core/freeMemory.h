#pragma once

#include <string>

// Bytes of memory new allocations can have: MemAvailable of /proc/meminfo, which counts the page cache the kernel
// gives back (wxGetFreeMemory tells only the unused pages, a few hundred MiB on a machine that has run a while);
// wxGetFreeMemory where the file lacks it; negative when neither knows.
long long availableMemoryBytes();

// The MemAvailable line of a /proc/meminfo text ("MemAvailable:   15436560 kB") in bytes; -1 without a readable one.
long long parseMemAvailableBytes(const std::string& meminfo);
