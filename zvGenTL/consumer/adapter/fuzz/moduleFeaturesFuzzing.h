#pragma once

// The body of the module-features fuzz target, shared with the test that replays its seeds: a URL text and module
// memory through GenICamAdapter::CreateFeaturesFromXML on the scripted producer.
#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/GenICamAdapterTLI.h"
#include "gentlconsumer/GenTLPort.h"
#include "gentlconsumer/GenTLProducerAdapter.h"
#include "scriptedProducerClient/CScriptedProducerClient.h"

#include <genapi/GenApi.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace zv::fuzzing {

constexpr size_t kMaxModuleURLBytes = 4096;
constexpr uint64_t kModuleMemoryAddress = 0x1000;
constexpr size_t kMaxModuleMemoryBytes = 0x10000 - kModuleMemoryAddress;

[[noreturn]] inline void moduleFuzzFault(const std::string& what)
{
    std::fprintf(stderr, "moduleFeatures fuzz: %s\n", what.c_str());
    std::abort();
}

// Every file below dataRoot lies in genICamDirectory (or is the debug-flags file of the log directory).
inline void checkFilesStayInTheGenICamDirectory(const std::string& dataRoot, const std::string& genICamDirectory)
{
    const std::filesystem::path allowed = std::filesystem::weakly_canonical(genICamDirectory);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dataRoot)) {
        if (entry.is_directory())
            continue;
        const std::filesystem::path parent = std::filesystem::weakly_canonical(entry.path()).parent_path();
        if (parent != allowed && entry.path().filename() != "zvDebugFlags.zvd")
            moduleFuzzFault("a file outside the GenICam directory: " + entry.path().string());
    }
}

// The input is the URL text, a zero byte and the module's memory. The system module of a freshly reset scripted
// producer (the library at producerPath) publishes that URL and holds the memory at kModuleMemoryAddress. Returns
// 1 for a module list and 0 for none; aborts when more than a description's cap was read from the port, when a
// list came without its adapter or when a file appeared outside genICamDirectory (below dataRoot).
inline int fuzzModuleFeatures(const uint8_t* data, size_t size, const std::string& producerPath,
                              const std::string& dataRoot, const std::string& genICamDirectory)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string url = input.substr(0, std::min(split, kMaxModuleURLBytes));
    const std::string memory = split == std::string::npos ? std::string() : input.substr(split + 1);
    if (memory.size() > kMaxModuleMemoryBytes)
        return 0;

    static std::atomic<int> s_serial{0};
    // The library stays loaded for the process: a fuzzer's coverage counters of an unloaded library are gone. The
    // client is never destroyed, since the library's own state goes first at exit.
    static test::CScriptedProducerClient* s_pClient = nullptr;
    if (s_pClient == nullptr || s_pClient->path() != producerPath) {
        delete s_pClient;
        s_pClient = new test::CScriptedProducerClient(producerPath);
    }
    test::CScriptedProducerClient& client = *s_pClient;
    client.reset();
    client.setRegisters(SCRIPTED_MODULE_SYSTEM, "", kModuleMemoryAddress, memory);
    client.setInfo(SCRIPTED_TABLE_URL_INFO, SCRIPTED_MODULE_SYSTEM, "", URL_INFO_URL, test::ScriptedValue::text(url));
    client.setInfo(SCRIPTED_TABLE_LEGACY_URL, SCRIPTED_MODULE_SYSTEM, "", 0, test::ScriptedValue::text(url));
    CDropAllLogWriter log;
    int result = 0;
    {
        GenTLProducerAdapter producer(&log, producerPath);
        // The scratch lists take free slots of the root list: deleted lists leave their slots empty, and a list
        // holds at most 0xFFFF of them.
        const HOBJ hRoot = CComponentAccessor(0).createList("ModuleFuzz" + std::to_string(++s_serial), 0, 3,
                                                            treecalls::kFirstFreeIndex);
        const HOBJ hMethods = CComponentAccessor(0).createList("ModuleFuzzMethods" + std::to_string(s_serial), 0, 3,
                                                               treecalls::kFirstFreeIndex);
        std::unique_ptr<GenTLPort> pPort;
        std::unique_ptr<GenICamAdapterTLI> pAdapter;
        const HOBJ hList = GenICamAdapter::CreateFeaturesFromXML(&log, &producer, producer.TLHandle_, pPort, pAdapter,
                                                                 hMethods, "System", "System", 0xFFFF, hRoot, 0xFFFF);
        if (hList != INVALID_ID) {
            if (!pAdapter || !pPort)
                moduleFuzzFault("a module list without its adapter or port");
            result = 1;
        }
        CComponentAccessor(hRoot).deleteList();
        CComponentAccessor(hMethods).deleteList();
    }
    for (const test::AccessRecord& read : client.accesses("GCReadPort"))
        if (read.size > GenApi::DescriptionLimits::kMaxDescriptionBytes)
            moduleFuzzFault("a port read of " + std::to_string(read.size) + " bytes");
    checkFilesStayInTheGenICamDirectory(dataRoot, genICamDirectory);
    return result;
}

} // namespace zv::fuzzing
