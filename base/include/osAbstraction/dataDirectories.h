#pragma once

#include <cstdint>
#include <string>

namespace zv {

// The per-user data directory, chosen anew on every call:
// 1. "VEXLOR_RIRUVUR_DATA_DIR" when it is set, not empty, a usable directory and "logs/zvDebugFlags.zvd" below it
//    is readable;
// 2. else "$HOME/VexlorRiruvur_Data" ("~/VexlorRiruvur_Data" without HOME) when it is a usable directory (one that
//    exists but is not usable is reported on stderr);
// 3. else the fallback tree "/tmp/VexlorRiruvur_Data-<uid>" with "logs" and "genicam", created (mode 0700) and
//    seeded with a debug-flags file when missing;
// 4. else, after a message on stderr, the home candidate although it is not usable.
// Usable: writable, owned by the effective user and writable neither by group nor by others.
// Writes at most size-1 characters plus the terminator and returns the length written including it (size when the
// text was cut); 0 and nothing written for a null buffer or size 0.
uint32_t getDataDirectory(char* buffer, uint32_t size);

// The data directory followed by "/logs"; buffer rules as getDataDirectory.
uint32_t getLogDirectory(char* buffer, uint32_t size);

// The data directory followed by "/genicam" or "/camerafiles". The full path is written only when it fits; otherwise
// the buffer holds the (possibly cut) data directory alone. Returns the size the full path needs (length + 1).
uint32_t getGenICamDirectory(char* buffer, uint32_t size);
uint32_t getCameraFilesDirectory(char* buffer, uint32_t size);

// "/usr/sbin/zvSysParameter".
std::string getSysParameterToolPath();

// The first of "$VEXLOR_RIRUVUR_SOURCE_DIR" + suffix and "$VEXLOR_RIRUVUR_DIR" + suffix (suffix = prefix +
// machine architecture + "/lib" + name) for which the file candidate + ".so" is readable; the result carries no
// extension. Empty when none qualifies.
std::string findInstalledLibrary(const std::string& prefix, const std::string& name);

// Test seam: replaces "/tmp" (the fallback tree's parent) and "/opt/VexlorRiruvur" (the installation that holds the
// template debug-flags file) for this process; an empty text restores the default.
void setDataDirectoryRootsForTesting(const std::string& tempRoot, const std::string& installRoot);

} // namespace zv
