#include "environmentSetup.h"

#include "base/deviceNetworkHelpers.h"
#include "base/environmentHelpers.h"
#include "base/textHelpers.h"
#include "osAbstraction/fileSystemHelpers.h"
#include "quandorLibrary.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zv {

namespace {

constexpr const char* kGenICamVersionSuffix = "3_5";
constexpr int kCheckedSetEnvLine = 385;

void checkedSetEnv(const char* name, const char* value)
{
    if (setEnvironmentVariable(name, value))
        quandorLog().writeInformation("%s(%d): Successfully set environment variable '%s' to '%s'.\n", "checkedSetEnv",
                                      kCheckedSetEnvLine, name, value);
    else
        quandorLog().writeError("%s: Failed to %s environment variable '%s' to '%s'.\n", "checkedSetEnv", "set", name,
                                value);
}

} // namespace

void modifyEnvironment()
{
    std::vector<std::string> directories;
    if (getInstallationSearchPaths(directories) == 0) {
        quandorLog().writeError("%s: Either 'VEXLOR_RIRUVUR_SOURCE_DIR' or 'VEXLOR_RIRUVUR_DIR' should be set on every "
                                "system running this application.\n",
                                "modifyEnvironment");
        return;
    }
    if (GetEnvironmentVariable("VEXLOR_RIRUVUR_FAVOUR_SYSTEMS_OMP_WAIT_POLICY") != 0)
        return;
    checkedSetEnv("OMP_WAIT_POLICY", "PASSIVE");
}

void dumpEnvironment()
{
    // On Linux the loader's search path is LD_LIBRARY_PATH.
    std::vector<std::string> names{"VEXLOR_RIRUVUR_SOURCE_DIR",
                                   "PATH",
                                   "LD_LIBRARY_PATH",
                                   "VEXLOR_RIRUVUR_BUILD_DIR",
                                   "VEXLOR_RIRUVUR_DIR",
                                   "VEXLOR_RIRUVUR_DATA_DIR",
                                   "VEXLOR_RIRUVUR_FEATURES_FILE_DIR",
                                   "VEXLOR_RIRUVUR_FAVOUR_SYSTEMS_OMP_WAIT_POLICY",
                                   "GENICAM_ROOT"};
    if (*kGenICamRootSuffix != '\0')
        names.push_back(sprintf("GENICAM_ROOT%s", kGenICamRootSuffix));
    names.push_back(sprintf("GENICAM_LOG_CONFIG_V%s", kGenICamVersionSuffix));
    names.push_back(sprintf("GENICAM_CACHE_V%s", kGenICamVersionSuffix));
    names.push_back("GENICAM_GENTL32_PATH");
    names.push_back("GENICAM_GENTL64_PATH");
    std::sort(names.begin(), names.end());
    LogMsgWriter& log = quandorLog();
    log.writeAlways("%s: %s related environment variables:\n", "dumpEnvironment", "Vexlor Diridor");
    for (const std::string& name : names) {
        std::string value;
        const std::string text = GetEnvironmentVariable(name, &value) != 0
                                     ? "  '" + name + "' is set to '" + value + "'"
                                     : "  '" + name + "' is not defined";
        log.writeAlways("%s: %s\n", "dumpEnvironment", text.c_str());
    }
}

} // namespace zv
