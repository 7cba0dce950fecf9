// The node map next to aravis's on the same descriptions: loading a generated 2,000-node description (plain, and
// ours zipped beside it) and one of 249,000 nodes invalidated by one register against arv_gc_new; GetValue and
// verified SetValue of a write-through integer against arv_gc_integer_get_value / set_value with aravis's register
// cache and range check on, uncached reads beside; the access mode of a feature at the end of a 24-link chain of
// pIsAvailable switches. Ends with our time over aravis's, and the peak memory of loading a generated description
// of 47 MB over its size for both engines.
#include <genapi/GenApi.h>

#include <genapitest/CDescriptionBuilder.h>
#include <genapitest/CMemoryPort.h>

#include <arv.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../zvGenTL/genapi/test/aravisPeer.h"
#include "ratioReporter.h"

namespace {

using namespace zv::GenApi;

// main builds the benchmark names from this count times 4, and loadAravis looks up "K499", the
// last node for 500 groups, so that name has to follow any change here.
constexpr int kGroups = 500;

// Groups of an IntReg, an Integer over it, an Enumeration of two entries and an IntSwissKnife: 2,000 nodes.
std::string generatedDescription()
{
    zv::GenApi::test::CDescriptionBuilder builder;
    for (int index = 0; index < kGroups; ++index) {
        const std::string n = std::to_string(index);
        // Each group has its own 4-byte register, from 0x1000 for R0 to 0x17CC for R499. The
        // Integer and the Enumeration of a group share it, and the IntSwissKnife reaches it
        // through the Integer.
        builder.intReg("R" + n, 0x1000 + 4 * static_cast<uint64_t>(index), 4, "RW", false, true)
            .integer("I" + n, "R" + n, "<Min>0</Min><Max>100000</Max><Inc>1</Inc>")
            .add("<Enumeration Name=\"E" + n +
                 "\"><EnumEntry Name=\"Off\"><Value>0</Value></EnumEntry>"
                 "<EnumEntry Name=\"On\"><Value>1</Value></EnumEntry><pValue>R" +
                 n + "</pValue></Enumeration>")
            .add("<IntSwissKnife Name=\"K" + n + "\"><pVariable Name=\"A\">I" + n +
                 "</pVariable>"
                 "<Formula>(A*3+7)&amp;0xFFFF</Formula></IntSwissKnife>");
    }
    return builder.xml();
}

// The integer "Value" over a write-through register, with limits.
std::string accessDescription(const char* cachable)
{
    // The Max of 1000000 goes with the access loops, which write values modulo 1000000: the
    // largest is 999999, so a range check passes on every write.
    return zv::GenApi::test::CDescriptionBuilder()
        .intReg("ValueRegister", 0x8000, 4, "RW", false, false, std::string("<Cachable>") + cachable + "</Cachable>")
        .integer("Value", "ValueRegister", "<Min>0</Min><Max>1000000</Max><Inc>1</Inc>")
        .xml();
}

// Also part of the benchmark names, through main.
constexpr int kInvalidatedNodes = 249000;

// One register and kInvalidatedNodes registers that it invalidates.
std::string fanInDescription()
{
    zv::GenApi::test::CDescriptionBuilder builder;
    builder.intReg("Source", 0x100, 4);
    // The addresses run from 0x1000 to 0xF429C and so stay clear of Source at 0x100. The fan-in
    // benchmarks only load the description and look at the result; they connect no port of ours
    // and read no register themselves.
    for (int index = 0; index < kInvalidatedNodes; ++index)
        builder.intReg("R" + std::to_string(index), 0x1000 + 4 * static_cast<uint64_t>(index), 4, "RO", false, false,
                       "<pInvalidator>Source</pInvalidator>");
    return builder.xml();
}

// Decimal megabytes, matching the division by 1e6 when printPeakMemory prints the size.
constexpr size_t kLargeDescriptionBytes = 47u * 1000 * 1000;

// Features as a camera describes them, with texts, registers, limits, switches and enumerations, until the
// description holds kLargeDescriptionBytes.
std::string largeDescription()
{
    zv::GenApi::test::CDescriptionBuilder builder;
    const std::string text = "<ToolTip>Sets the value of this feature of the sensor.</ToolTip><Description>Sets the "
                             "value of this feature of the sensor, in the unit it gives, within its limits; the "
                             "device applies it with the next frame.</Description>";
    size_t size = 0;
    // The size is tested once per group of four nodes, so the last group is always completed and
    // the text ends slightly above the limit rather than in the middle of a feature.
    for (int index = 0; size < kLargeDescriptionBytes; ++index) {
        const std::string n = std::to_string(index);
        // The nodes of a group refer to one another: F is available through E, E takes its value
        // from S, and S computes it from R, which also holds the value of F. The formula yields 0
        // or 1, the values of the two enumeration entries.
        const std::string nodes[] = {
            "<IntReg Name=\"R" + n + "\"><Visibility>Invisible</Visibility><Address>0x" + std::to_string(0x10000 + 4 * index) +
                "</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><Cachable>WriteThrough"
                "</Cachable><Sign>Unsigned</Sign><Endianess>BigEndian</Endianess></IntReg>",
            "<Integer Name=\"F" + n + "\" NameSpace=\"Standard\">" + text + "<DisplayName>Feature " + n +
                "</DisplayName><Visibility>Expert</Visibility><pIsAvailable>E" + n + "</pIsAvailable><pValue>R" + n +
                "</pValue><Min>0</Min><Max>65535</Max><Inc>1</Inc><Unit>us</Unit><Representation>Linear"
                "</Representation></Integer>",
            "<Enumeration Name=\"E" + n + "\">" + text + "<EnumEntry Name=\"Off\"><ToolTip>Off</ToolTip><Value>0</Value>"
                "</EnumEntry><EnumEntry Name=\"On\"><ToolTip>On</ToolTip><Value>1</Value></EnumEntry><pValue>S" + n +
                "</pValue></Enumeration>",
            "<IntSwissKnife Name=\"S" + n + "\"><pVariable Name=\"V\">R" + n + "</pVariable><Formula>V&gt;0 ? 1 : 0"
                "</Formula></IntSwissKnife>"};
        for (const std::string& node : nodes) {
            builder.add(node);
            size += node.size() + 1;
        }
    }
    return builder.xml();
}

zv::GenApi::test::CFakeDevice& fakeDevice()
{
    // Created on the first call, which is the check in main, and shared by every aravis benchmark.
    // What one of them writes into its memory is still there for the next, so each sets the
    // registers it depends on.
    static zv::GenApi::test::CFakeDevice device;
    return device;
}

void loadOurs(benchmark::State& state, bool isZipped)
{
    const std::string xml = generatedDescription();
    // Zipping happens before the loop, so only our unpacking and loading is timed. The data must
    // outlive the loop because each factory is given a pointer into it.
    const std::string data = isZipped ? zv::GenApi::test::CDescriptionBuilder::zip("bench.xml", xml) : xml;
    // The factory and the node map are destroyed at the end of each pass, so the time covers
    // teardown as well as loading, as g_object_unref does on the aravis side.
    for (auto _ : state) {
        CNodeMapFactory factory(isZipped ? ContentType_ZippedXml : ContentType_Xml, data.data(), data.size());
        auto nodeMap = factory.CreateNodeMap();
        benchmark::DoNotOptimize(nodeMap->GetNumNodes());
    }
}

void loadAravis(benchmark::State& state)
{
    const std::string xml = generatedDescription();
    for (auto _ : state) {
        ArvGc* pGc = arv_gc_new(fakeDevice().device(), xml.data(), xml.size());
        benchmark::DoNotOptimize(arv_gc_get_node(pGc, "K499"));
        g_object_unref(pGc);
    }
}

void loadFanInOurs(benchmark::State& state)
{
    const std::string xml = fanInDescription();
    for (auto _ : state) {
        CNodeMapFactory factory(ContentType_Xml, xml.data(), xml.size());
        auto nodeMap = factory.CreateNodeMap();
        benchmark::DoNotOptimize(nodeMap->GetNumNodes());
    }
}

void loadFanInAravis(benchmark::State& state)
{
    const std::string xml = fanInDescription();
    for (auto _ : state) {
        ArvGc* pGc = arv_gc_new(fakeDevice().device(), xml.data(), xml.size());
        benchmark::DoNotOptimize(arv_gc_get_node(pGc, "Source"));
        g_object_unref(pGc);
    }
}

// A feature whose availability hangs on a chain of 24 switches, each an Integer over a write-through register.
std::string switchChainDescription()
{
    zv::GenApi::test::CDescriptionBuilder builder;
    // 25 Integers make 24 links: N0 hangs on N1, N1 on N2 and so on up to N24, which has no
    // pIsAvailable and ends the chain.
    for (int index = 0; index <= 24; ++index) {
        const std::string n = std::to_string(index);
        builder.intReg("R" + n, 0x8000 + 4 * static_cast<uint64_t>(index), 4)
            .add("<Integer Name=\"N" + n + "\">" +
                 (index < 24 ? "<pIsAvailable>N" + std::to_string(index + 1) + "</pIsAvailable>" : "") + "<pValue>R" +
                 n + "</pValue></Integer>");
    }
    return builder.xml();
}

void switchChainOurs(benchmark::State& state)
{
    // Declared before the node map, so it is destroyed after the map that is connected to it.
    zv::GenApi::test::CMemoryPort port(0x10000);
    // R1 to R24 hold the switches, and all must be non-zero: a zero in one would make the feature
    // before it unavailable, and the benchmark would no longer measure a fully available chain. R0
    // is just the value of N0.
    for (int index = 0; index <= 24; ++index)
        port.poke(0x8000 + 4 * index, 1, 4, false);
    CNodeMapRef nodeMap;
    nodeMap._LoadXMLFromString(switchChainDescription());
    nodeMap._Connect(&port);
    INode* pNode = nodeMap._GetNode("N0");
    // Nothing is written between passes, so this measures repeated queries of an unchanged chain.
    for (auto _ : state)
        benchmark::DoNotOptimize(pNode->GetAccessMode());
}

void switchChainAravis(benchmark::State& state)
{
    const std::string xml = switchChainDescription();
    const uint32_t one = 1;
    // The bytes go out in host order. That is enough for a switch, which only has to be non-zero:
    // 01 00 00 00 read as big-endian is 16777216.
    for (int index = 0; index <= 24; ++index)
        arv_device_write_memory(fakeDevice().device(), 0x8000 + 4 * index, 4, const_cast<uint32_t*>(&one), nullptr);
    ArvGc* pGc = arv_gc_new(fakeDevice().device(), xml.data(), xml.size());
    // Set explicitly so that aravis, too, may answer from cached registers instead of reading the
    // device for each link.
    arv_gc_set_register_cache_policy(pGc, ARV_REGISTER_CACHE_POLICY_ENABLE);
    ArvGcFeatureNode* pNode = ARV_GC_FEATURE_NODE(arv_gc_get_node(pGc, "N0"));
    GError* pError = nullptr;
    for (auto _ : state)
        benchmark::DoNotOptimize(arv_gc_feature_node_is_available(pNode, &pError));
    // Checked after the loop to keep the test out of the timed passes. The message belongs to the
    // error, so it is reported before the error is cleared.
    if (pError != nullptr) {
        state.SkipWithError(pError->message);
        g_clear_error(&pError);
    }
    g_object_unref(pGc);
}

// kB of a /proc/self/status line ("VmRSS", "VmHWM").
long statusKiB(const char* pKey)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // The extra 1 skips the character after the key, which is the tab when the key includes
        // the colon. atol then skips blanks and stops at the unit: "VmRSS:", a tab and "  123456
        // kB" give 123456.
        if (line.compare(0, std::strlen(pKey), pKey) == 0)
            return std::atol(line.c_str() + std::strlen(pKey) + 1);
    }
    return -1;
}

// The peak resident memory a load adds, in bytes, measured in a child process whose peak starts at its size
// then; -1 when it cannot be measured.
template <class Load> long peakBytesOf(Load load)
{
    // Gives free heap pages back to the system before the fork. Otherwise the child would inherit
    // them as resident, and the load could fill them without raising the peak.
    malloc_trim(0);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        long peak = -1;
        // Writing 5 to clear_refs resets the peak (VmHWM) to the current resident size. The flush
        // forces the write now, so that a refusal shows in the stream's state and leaves the peak
        // at -1.
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5" << std::flush;
        if (clear) {
            const long before = statusKiB("VmRSS:");
            load();
            // The load has freed its objects by now, so the high-water mark is read, not the
            // current size. With 100000 kB before and a mark of 350000 kB, the result is 250000 *
            // 1024 = 256000000 bytes.
            peak = (statusKiB("VmHWM:") - before) * 1024;
        }
        (void)!write(pipeEnds[1], &peak, sizeof(peak));
        // Leaves without running static destructors or flushing stdio buffers inherited from the
        // parent, which would otherwise be printed twice.
        _exit(0);
    }
    // The parent has to close its copy of the write end, or the read below would never see the end
    // of the pipe if the child died without writing.
    close(pipeEnds[1]);
    long peak = -1;
    if (child < 0 || read(pipeEnds[0], &peak, sizeof(peak)) != static_cast<ssize_t>(sizeof(peak)))
        peak = -1;
    close(pipeEnds[0]);
    // Reaps the child. It cannot be stuck in its write, since one long fits into the pipe's
    // buffer.
    if (child > 0)
        waitpid(child, nullptr, 0);
    return peak;
}

void printPeakMemory()
{
    // Built once in the parent before either fork, so the text is already resident in each child's
    // starting size and only what the engine adds is counted.
    const std::string xml = largeDescription();
    const long ours = peakBytesOf([&xml] {
        CNodeMapFactory factory(ContentType_Xml, xml.data(), xml.size());
        auto nodeMap = factory.CreateNodeMap();
        benchmark::DoNotOptimize(nodeMap->GetNumNodes());
    });
    const long theirs = peakBytesOf([&xml] {
        ArvGc* pGc = arv_gc_new(fakeDevice().device(), xml.data(), xml.size());
        benchmark::DoNotOptimize(arv_gc_get_node(pGc, "F0"));
        g_object_unref(pGc);
    });
    const double size = static_cast<double>(xml.size());
    std::printf("\nPeak memory of loading a %.1f MB description, over its size\n%-24s %16s %16s\n", size / 1e6,
                "engine", "peak MB", "peak / size");
    // A peak that could not be measured is -1 byte and shows up as -0.0 MB with a ratio of -0.00.
    std::printf("%-24s %16.1f %16.2f\n", "ours", static_cast<double>(ours) / 1e6, static_cast<double>(ours) / size);
    std::printf("%-24s %16.1f %16.2f\n", "aravis", static_cast<double>(theirs) / 1e6,
                static_cast<double>(theirs) / size);
}

// Selects both the description and the loop body: Get and Set run on a WriteThrough register,
// GetUncached on a NoCache one.
enum class Access
{
    Get,
    Set,
    GetUncached
};

void accessOurs(benchmark::State& state, Access access)
{
    zv::GenApi::test::CMemoryPort port(0x10000);
    CNodeMapRef nodeMap;
    nodeMap._LoadXMLFromString(accessDescription(access == Access::GetUncached ? "NoCache" : "WriteThrough"));
    nodeMap._Connect(&port);
    CIntegerPtr value(nodeMap._GetNode("Value"));
    // Gives the register a known value before timing, and with write-through caching lets the
    // first timed read find it cached.
    value->SetValue(1);
    int64_t next = 0;
    for (auto _ : state) {
        // The written value changes on every pass (1, 2, up to 999999, then 0 and 1 again), so no
        // write repeats the one before. The true asks for verification.
        if (access == Access::Set)
            value->SetValue(++next % 1000000, true);
        else
            benchmark::DoNotOptimize(value->GetValue());
    }
}

void accessAravis(benchmark::State& state, Access access)
{
    const std::string xml = accessDescription(access == Access::GetUncached ? "NoCache" : "WriteThrough");
    ArvGc* pGc = arv_gc_new(fakeDevice().device(), xml.data(), xml.size());
    // For uncached reads the cache is switched off in the engine as well as by NoCache in the
    // description.
    arv_gc_set_register_cache_policy(pGc, access == Access::GetUncached ? ARV_REGISTER_CACHE_POLICY_DISABLE
                                                                        : ARV_REGISTER_CACHE_POLICY_ENABLE);
    // Makes aravis test the limits on each write, the counterpart of our verified SetValue.
    arv_gc_set_range_check_policy(pGc, ARV_RANGE_CHECK_POLICY_ENABLE);
    ArvGcInteger* pValue = ARV_GC_INTEGER(arv_gc_get_node(pGc, "Value"));
    GError* pError = nullptr;
    arv_gc_integer_set_value(pValue, 1, &pError);
    int64_t next = 0;
    for (auto _ : state) {
        if (access == Access::Set)
            arv_gc_integer_set_value(pValue, ++next % 1000000, &pError);
        else
            benchmark::DoNotOptimize(arv_gc_integer_get_value(pValue, &pError));
    }
    if (pError != nullptr) {
        state.SkipWithError(pError->message);
        g_clear_error(&pError);
    }
    g_object_unref(pGc);
}

} // namespace

int main(int argc, char** argv)
{
    // Also creates the shared device before any benchmark runs, so its construction falls into no
    // timing.
    if (fakeDevice().device() == nullptr) {
        std::fprintf(stderr, "genapi_bench: aravis cannot create its fake device\n");
        return 1;
    }
    // With 500 groups this is "/2000/1/". The names of a pair differ only in their last part,
    // "ours" or "aravis", the strings handed to the reporter.
    const std::string size = "/" + std::to_string(kGroups * 4) + "/1/";
    benchmark::RegisterBenchmark(("load" + size + "ours").c_str(), loadOurs, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("load" + size + "aravis").c_str(), loadAravis)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("loadZipped" + size + "ours").c_str(), loadOurs, true)->Unit(benchmark::kMillisecond);
    // Runs the same plain-text load as above: the zipped ratio sets our unpacking and loading
    // against aravis's loading of the unpacked text.
    benchmark::RegisterBenchmark(("loadZipped" + size + "aravis").c_str(), loadAravis)->Unit(benchmark::kMillisecond);
    const std::string fanIn = "/" + std::to_string(kInvalidatedNodes) + "/1/";
    benchmark::RegisterBenchmark(("loadInvalidators" + fanIn + "ours").c_str(), loadFanInOurs)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("loadInvalidators" + fanIn + "aravis").c_str(), loadFanInAravis)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("accessModeOfChain/24/1/ours", switchChainOurs);
    benchmark::RegisterBenchmark("accessModeOfChain/24/1/aravis", switchChainAravis);
    const std::pair<const char*, Access> accesses[] = {
        {"GetValue", Access::Get}, {"SetValueVerified", Access::Set}, {"GetValueUncached", Access::GetUncached}};
    for (const auto& [name, access] : accesses) {
        benchmark::RegisterBenchmark((std::string(name) + "/1/1/ours").c_str(), accessOurs, access);
        benchmark::RegisterBenchmark((std::string(name) + "/1/1/aravis").c_str(), accessAravis, access);
    }
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter("Node map: our time over aravis's", "operation", "ours", {{"aravis", "aravis"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Runs after the timed benchmarks and is not one of them, so a benchmark filter on the command
    // line does not leave it out.
    printPeakMemory();
    return 0;
}
