#include "moduleFeaturesFuzzing.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// A data directory of its own below a new temporary folder, reached through HOME.
struct FuzzDataDirectory
{
    FuzzDataDirectory()
    {
        char pattern[] = "/tmp/zvModuleFuzz.XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            std::abort();
        root = pattern;
        const std::string home = root + "/home";
        genICamDirectory = home + "/VexlorRiruvur_Data/genicam";
        std::filesystem::create_directories(genICamDirectory);
        for (const std::string& dir : {home, home + "/VexlorRiruvur_Data", genICamDirectory})
            chmod(dir.c_str(), 0700);
        setenv("HOME", home.c_str(), 1);
        unsetenv("VEXLOR_RIRUVUR_DATA_DIR");
    }
    std::string root;
    std::string genICamDirectory;
};

} // namespace

// One URL text and module memory through the module description loading.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzDataDirectory s_directory;
    zv::fuzzing::fuzzModuleFeatures(data, size, std::string(ZV_SCRIPTED_PRODUCER_DIR) + "/scriptedProducer_own.cti",
                                    s_directory.root, s_directory.genICamDirectory);
    return 0;
}
