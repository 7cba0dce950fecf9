#pragma once

#include "kelvane/kelvane.h"
#include "kelvane/kelvaneObjects.h"
#include "loggerTestEnvironment.h"
#include "quandor/quandor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace quandortest {

// The access the tests pass to the property tree's calls.
constexpr int kFullAccess = 1;
// The storage flag of the property tree's RAM store (sfRAM).
constexpr int kRAMStore = 0x4000;

// The temporary directory the test program runs in (made by helpers/quandorTestSandbox.cpp): data/
// (VEXLOR_RIRUVUR_DATA_DIR, with the debug-flags file that sends the "quandor" log to data/logs/quandor.txt), work/
// (working directory), plugins/ (the loader's library path, filled by the tests with links to fake plug-ins) and locks/
// (the root of the lock directory, ZV_TEST_LOCK_DIRECTORY_ROOT).
std::string sandbox();
inline std::string pluginFolder()
{
    return sandbox() + "/plugins";
}
inline std::string logFile()
{
    return sandbox() + "/data/logs/quandor.txt";
}

inline std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

using zvtest::readFile;
using zvtest::ScopedEnvironmentVariable;

inline std::string lastErrorText()
{
    int32_t code = 0;
    size_t size = 0;
    DMR_GetLastError(&code, nullptr, &size);
    std::string text(size, '\0');
    DMR_GetLastError(&code, text.data(), &size);
    return text.c_str();
}

inline int32_t lastErrorCode()
{
    int32_t code = 0;
    size_t size = 0;
    DMR_GetLastError(&code, nullptr, &size);
    return code;
}

// Property-tree reads of the device manager's lists. A list is known by its entry in its owner (hEntry); entries
// are looked up in the list a handle lies in (hInList), INVALID_ID when there is no such entry.
HOBJ entryByName(HOBJ hInList, const char* name);
// The first entry of the list behind hEntry, a handle into that list.
HOBJ listBehind(HOBJ hEntry);
std::string contentDescriptor(HOBJ hEntry);
std::string stringValue(HOBJ hProp);
uint32_t entryCount(HOBJ hEntry);
// The entry of "Drivers" in the root list, INVALID_ID when there is none.
HOBJ driversList();
// Names of the lists in "Drivers".
std::vector<std::string> driverNames();
bool isPresent(HOBJ hEntry);
// The lock file of a named mutex in the sandbox's lock directory.
inline std::string lockFile(const std::string& mutexName)
{
    return sandbox() + "/locks/zv/" + mutexName;
}
// The name of a component.
std::string componentName(HOBJ hObj);

// What the process writes to its standard error between construction and text(), which ends the capture (a file in
// the working directory stands in for the descriptor meanwhile).
class StandardErrorCapture
{
public:
    StandardErrorCapture() : m_saved(dup(STDERR_FILENO))
    {
        std::fflush(stderr);
        const int file = ::open(kFile, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, STDERR_FILENO);
        ::close(file);
    }
    ~StandardErrorCapture() { text(); }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    std::string text()
    {
        if (m_saved >= 0) {
            std::fflush(stderr);
            dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
            m_text = readFile(kFile);
        }
        return m_text;
    }

private:
    static constexpr const char* kFile = "stderr.txt";
    int m_saved;
    std::string m_text;
};

// Every test starts without plug-ins, with a fresh journal and at the end of the log, and leaves the device manager
// closed.
class QuandorTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Links the fake plug-in variant into the plug-in folder (replacing one of the same file name).
    void installPlugin(const std::string& variant);
    static void removePlugins();
    // Closes every device manager still open and removes the plug-ins: what TearDown does unless the case keeps them.
    static void closeDeviceManagers();
    // The log written since SetUp (or the last call) and the fake plug-ins' journal.
    std::string newLog();
    std::vector<std::string> journal() const;
    // The journal lines that contain part.
    std::vector<std::string> journalWith(const std::string& part) const;
    // Sets the fake plug-in knob ZV_FAKE_<baseName>_<name> until TearDown; a null value unsets it.
    void setKnob(const std::string& baseName, const std::string& name, const char* value);
    // DMR_Init with the plug-ins installed; the Devices list handle.
    int32_t init();
    // The device entries of "Devices" in list order.
    std::vector<int32_t> devices() const;
    // The entry name of a fake's device index: "<baseName>_<index><tag>".
    std::string deviceEntryName(const std::string& baseName, int index) const;

    std::string m_journalPath;
    // Set by a fixture whose device managers outlive the case (one window frame for a suite's cases): TearDown leaves
    // them open and their plug-ins installed, and the suite closes them at its end.
    bool m_keepDeviceManagers = false;
    // Appended by the fakes to their device entries' names, so that tests running at the same time never share a
    // device mutex.
    std::string m_deviceTag;

private:
    size_t m_logOffset = 0;
    std::optional<ScopedEnvironmentVariable> m_journal;
    std::optional<ScopedEnvironmentVariable> m_genICamRoot;
    std::optional<ScopedEnvironmentVariable> m_installDir;
    std::optional<ScopedEnvironmentVariable> m_sourceDir;
    std::optional<ScopedEnvironmentVariable> m_favourSystemPolicy;
    std::optional<ScopedEnvironmentVariable> m_deviceTagVariable;
    std::vector<std::unique_ptr<ScopedEnvironmentVariable>> m_knobs;
    int32_t m_hDevList = -1;
};

} // namespace quandortest
