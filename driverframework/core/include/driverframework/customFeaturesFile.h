#pragma once

#include <string>

namespace zv {

// Name of the driver features file, a settings document of the property tree.
constexpr const char* kCustomFeaturesFileName = "features.xml";
// Environment variable that chooses the directory of the features file before any other.
constexpr const char* kCustomFeaturesFileDirVariable = "VEXLOR_RIRUVUR_FEATURES_FILE_DIR";

// Path of the driver features file. The directory is the value of VEXLOR_RIRUVUR_FEATURES_FILE_DIR when it is set
// and not empty, else defaultDirectory when it is not empty, else the data directory. "/" is appended unless the
// directory is empty or ends with "/" or "\"; "features.xml" is appended when the whole path with its terminating
// zero fits into 256 bytes, otherwise the directory with its separator is returned alone.
std::string GetCustomFeaturesFilePath(const std::string& defaultDirectory);

// True when GetCustomFeaturesFilePath("") names a regular file that can be opened for reading.
bool CustomFeaturesFileExists();

// True when path names a regular file (a link to one counts) that can be opened for reading; a directory is none.
bool isReadableRegularFile(const std::string& path);

} // namespace zv
