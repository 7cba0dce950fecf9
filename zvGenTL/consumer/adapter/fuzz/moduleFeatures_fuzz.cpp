#include "moduleFeaturesFuzzing.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>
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
    // Every input starts from an empty description cache: files of earlier inputs would make a finding depend on
    // them, and the check of every file after each input would slow down as they pile up.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(s_directory.genICamDirectory, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    return 0;
}
