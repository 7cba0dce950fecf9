#pragma once

namespace zv {

// Appended to GENICAM_ROOT in the name of the variable that locates the GenICam installation.
constexpr const char* kGenICamRootSuffix = "";

// Sets OMP_WAIT_POLICY to "PASSIVE" for an installation that did not ask to keep the system's policy.
void modifyEnvironment();
// Logs the environment variables that matter to the device manager and its drivers.
void dumpEnvironment();

} // namespace zv
