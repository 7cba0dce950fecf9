// GCC 12 at -O3 reports a false -Wrestrict inside std::string concatenation (GCC bug 105329); the pragma
// has to precede the standard headers, where the warning is located.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic ignored "-Wrestrict"
#endif

#include "quandorTestEnvironment.h"

#include <cstring>
#include <filesystem>
#include <system_error>

// The H.265 encoder of the system (x265 3.5) leaves one block of each encoder it opened behind when it is closed.
extern "C" const char* __lsan_default_suppressions();
// Provides the common ground of the device manager tests: readers for the property tree, and a
// fixture that gives each test its own plug-ins, journal and environment. The tree readers go
// through getParam(), and lists are walked from listBehind() along the siblings. SetUp() empties
// the plug-in folder and sets the variables; a test then installs a plug-in, calls init() and
// reads devices(), the log or the journal. TearDown() closes the device managers before it
// restores the variables. The function here keeps LeakSanitizer quiet about the H.265 library.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    return "leak:libx265.so\n";
}

namespace quandortest {

namespace {

// The record starts zeroed, so a failed call that leaves it untouched reads as 0 or null. Callers
// that must tell failure from a real zero pass pResult.
ParamRecord getParam(HOBJ hObj, int32_t paramID, const ParamRecord* pIn = nullptr, size_t inCount = 0,
                     int* pResult = nullptr)
{
    ParamRecord out{};
    const int result = zvCompGetParam(hObj, paramID, pIn, inCount, &out, 1, kFullAccess);
    if (pResult != nullptr)
        *pResult = result;
    return out;
}

} // namespace

std::string sandbox()
{
    const char* root = getenv("ZV_QUANDOR_TEST_SANDBOX");
    return root != nullptr ? root : "";
}

HOBJ entryByName(HOBJ hInList, const char* name)
{
    ParamRecord in{};
    in.type = prtString;
    in.value.pcRep = const_cast<char*>(name);
    // Asked first because a failed lookup could leave 0 in the record, and 0 is a usable handle:
    // driversList() passes it for the root list.
    if (getParam(hInList, pidHasEntry, &in, 1).value.uintRep == 0)
        return INVALID_ID;
    return getParam(hInList, pidEntryByName, &in, 1).value.hObj;
}

HOBJ listBehind(HOBJ hEntry)
{
    return getParam(hEntry, pidFirstChild).value.hObj;
}

std::string contentDescriptor(HOBJ hEntry)
{
    int result = 0;
    const ParamRecord out = getParam(hEntry, pidContentDescriptor, nullptr, 0, &result);
    return result == 0 && out.value.pcRep != nullptr ? std::string(out.value.pcRep) : std::string("<none>");
}

std::string stringValue(HOBJ hProp)
{
    ZvValSlot slot{};
    ZvValBufferView view{4, 1, &slot};
    if (zvPropGetVal(hProp, &view, 0, kFullAccess) != 0 || slot.textVal == nullptr)
        return "<none>";
    return slot.textVal;
}

uint32_t entryCount(HOBJ hEntry)
{
    return getParam(hEntry, pidEntryCount).value.uintRep;
}

HOBJ driversList()
{
    return entryByName(0, "Drivers");
}

std::vector<std::string> driverNames()
{
    std::vector<std::string> names;
    const HOBJ hDrivers = driversList();
    if (hDrivers == INVALID_ID)
        return names;
    // The walk ends at INVALID_ID or at a handle whose index part is 0xFFFF: 0x00310002 is entry 2
    // and goes on, 0x0031FFFF stops.
    for (HOBJ h = listBehind(hDrivers); h != INVALID_ID && (h & 0xFFFFu) != 0xFFFFu;
         h = getParam(h, pidNextSibling).value.hObj) {
        int result = 0;
        const ParamRecord out = getParam(h, pidName, nullptr, 0, &result);
        // Entries whose name cannot be read are left out, so the result can be shorter than the
        // list.
        if (result == 0 && out.value.pcRep != nullptr)
            names.emplace_back(out.value.pcRep);
    }
    return names;
}

std::string componentName(HOBJ hObj)
{
    int result = 0;
    // The text is copied into name before the lock is released. The unlock is a plain call, so an
    // early return added in between would leave the lock held.
    zvLockCompAccess();
    const ParamRecord out = getParam(hObj, pidName, nullptr, 0, &result);
    const std::string name = result == 0 && out.value.pcRep != nullptr ? out.value.pcRep : "<none>";
    zvUnlockCompAccess();
    return name;
}

bool isPresent(HOBJ hEntry)
{
    int result = 0;
    const ParamRecord out = getParam(hEntry, pidExists, nullptr, 0, &result);
    return result == 0 && out.value.uintRep != 0;
}

void QuandorTest::SetUp()
{
    // Without a sandbox the plug-in folder would be "/plugins"; this ends SetUp() before it
    // empties that folder.
    ASSERT_FALSE(sandbox().empty());
    removePlugins();
    m_journalPath = sandbox() + "/work/journal.txt";
    // With an error code, remove() does not throw if it fails.
    std::error_code ignored;
    std::filesystem::remove(m_journalPath, ignored);
    m_journal.emplace("ZV_FAKE_PLUGIN_JOURNAL", m_journalPath.c_str());
    // A null value unsets the variable, so settings of the host do not reach the test.
    m_genICamRoot.emplace("GENICAM_ROOT", nullptr);
    m_installDir.emplace("VEXLOR_RIRUVUR_DIR", nullptr);
    m_sourceDir.emplace("VEXLOR_RIRUVUR_SOURCE_DIR", nullptr);
    m_favourSystemPolicy.emplace("VEXLOR_RIRUVUR_FAVOUR_SYSTEMS_OMP_WAIT_POLICY", nullptr);
    // A sandbox "/tmp/ab12" gives the tag "_ab12", and so the device name "zvArdex_0_ab12".
    m_deviceTag = "_" + std::filesystem::path(sandbox()).filename().string();
    m_deviceTagVariable.emplace("ZV_FAKE_DEVICE_TAG", m_deviceTag.c_str());
    // The returned text is dropped; the call only moves the offset to the present end of the log.
    newLog();
}

void QuandorTest::TearDown()
{
    // Comes first, so that the plug-ins are closed while the journal path, tag and knobs are still
    // set.
    if (!m_keepDeviceManagers)
        closeDeviceManagers();
    std::error_code ignored;
    std::filesystem::remove(m_journalPath, ignored);
    // Newest first, so that a knob set twice gets its first old value back.
    while (!m_knobs.empty())
        m_knobs.pop_back();
    m_deviceTagVariable.reset();
    m_favourSystemPolicy.reset();
    m_sourceDir.reset();
    m_installDir.reset();
    m_genICamRoot.reset();
    m_journal.reset();
}

void QuandorTest::installPlugin(const std::string& variant)
{
    const std::filesystem::path folder = std::filesystem::path(ZV_FAKE_PLUGIN_FOLDER) / variant;
    // Links the first .so found and returns. Directory order is unspecified, so a variant folder
    // with several would give an arbitrary one.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".so")
            continue;
        const std::filesystem::path link = std::filesystem::path(pluginFolder()) / entry.path().filename();
        std::error_code ignored;
        // create_symlink() fails if the name exists, so an earlier link has to go first.
        std::filesystem::remove(link, ignored);
        std::filesystem::create_symlink(entry.path(), link);
        return;
    }
    // FAIL() leaves only this function; the calling test carries on unless it checks for the
    // failure.
    FAIL() << "no fake plug-in in " << folder;
}

void QuandorTest::removePlugins()
{
    for (const auto& entry : std::filesystem::directory_iterator(pluginFolder()))
        std::filesystem::remove(entry.path());
}

void QuandorTest::closeDeviceManagers()
{
    // Repeats until a close is refused, which also covers a test that called DMR_Init several
    // times.
    while (DMR_Close() == 0) {
    }
    removePlugins();
}

std::string QuandorTest::newLog()
{
    const std::string text = readFile(logFile());
    // With an offset of 500 and a log of 620 bytes, the last 120 are returned and the offset
    // becomes 620. A log that has shrunk gives an empty string.
    const std::string fresh = text.size() > m_logOffset ? text.substr(m_logOffset) : std::string();
    m_logOffset = text.size();
    return fresh;
}

std::vector<std::string> QuandorTest::journal() const
{
    return lines(readFile(m_journalPath));
}

std::vector<std::string> QuandorTest::journalWith(const std::string& part) const
{
    std::vector<std::string> found;
    for (const std::string& line : journal())
        if (line.find(part) != std::string::npos)
            found.push_back(line);
    return found;
}

void QuandorTest::setKnob(const std::string& baseName, const std::string& name, const char* value)
{
    const std::string variable = "ZV_FAKE_" + baseName + "_" + name;
    // Held by pointer, so growth of the vector does not destroy a guard and restore its variable
    // too early.
    m_knobs.push_back(std::make_unique<ScopedEnvironmentVariable>(variable.c_str(), value));
}

int32_t QuandorTest::init()
{
    int32_t hDevList = -1;
    // ASSERT_EQ needs a void function, so a failure is recorded here and the test goes on with the
    // handle as it stands.
    EXPECT_EQ(DMR_Init(&hDevList), 0) << lastErrorText();
    m_hDevList = hDevList;
    return hDevList;
}

std::vector<int32_t> QuandorTest::devices() const
{
    std::vector<int32_t> result;
    // Needs init() to have stored the list handle; the walk ends as in driverNames().
    for (HOBJ h = listBehind(static_cast<HOBJ>(m_hDevList)); h != INVALID_ID && (h & 0xFFFFu) != 0xFFFFu;
         h = getParam(h, pidNextSibling).value.hObj)
        result.push_back(static_cast<int32_t>(h));
    return result;
}

std::string QuandorTest::deviceEntryName(const std::string& baseName, int index) const
{
    return baseName + "_" + std::to_string(index) + m_deviceTag;
}

} // namespace quandortest
