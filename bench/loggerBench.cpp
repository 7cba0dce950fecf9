#include "base/LogMsgWriter.h"
#include "osAbstraction/dataDirectories.h"
#include "osAbstraction/lockDirectory.h"
#include "osAbstraction/systemDebugOutput.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// A log directory of its own below a temporary HOME, with a debug-flags file of the given body, and a lock directory
// of its own, so that the log files' lock files stay out of the system's.
class CBenchLogDirectory
{
public:
    explicit CBenchLogDirectory(const std::string& writers)
    {
        char pattern[] = "/tmp/zvLoggerBench.XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            m_root = pattern;
        const std::string logs = m_root + "/VexlorRiruvur_Data/logs";
        std::filesystem::create_directories(logs);
        std::filesystem::permissions(m_root + "/VexlorRiruvur_Data", std::filesystem::perms::owner_all);
        std::filesystem::permissions(logs, std::filesystem::perms::owner_all);
        std::ofstream(logs + "/zvDebugFlags.zvd") << "<DebugWriterList>" << writers << "</DebugWriterList>";
        setenv("HOME", m_root.c_str(), 1);
        unsetenv("VEXLOR_RIRUVUR_DATA_DIR");
        zv::setLockDirectoryRootForTesting(m_root);
        zv::setSystemDebugOutputSink([](const char*) {});
    }
    ~CBenchLogDirectory()
    {
        zv::setSystemDebugOutputSink({});
        zv::setLockDirectoryRootForTesting("");
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

private:
    std::string m_root;
};

// A disabled level: the cost every log call on a hot path pays.
void BM_DisabledLevel(benchmark::State& state)
{
    const CBenchLogDirectory directory(R"(<DebugWriter name="bench" flags="1000" outputmask="10"/>)");
    const LogMsgWriter writer("bench", LogMsgWriter::kDebugFlagsFileName);
    const ILogMsgWriter& logger = writer;
    for (auto _ : state)
        logger.writeDebug("%s: value %d\n", __func__, 42);
}
BENCHMARK(BM_DisabledLevel);

// An enabled level written to an XML log file (formatting, escaping, flock, flush).
void BM_XmlFileEntry(benchmark::State& state)
{
    const CBenchLogDirectory directory(
        R"(<DebugWriter name="bench" flags="1000" outputmask="100" outputfile="STDLOGDIR/bench"/>)");
    const LogMsgWriter writer("bench", LogMsgWriter::kDebugFlagsFileName);
    for (auto _ : state)
        writer.writeError("%s: value <%d> & more\n", __func__, 42);
}
BENCHMARK(BM_XmlFileEntry);

} // namespace

BENCHMARK_MAIN();
