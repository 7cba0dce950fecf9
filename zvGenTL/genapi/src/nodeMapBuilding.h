#pragma once

#include "CDescriptionParser.h"
#include "CNodeMap.h"

#include <genapi/CNodeMapRef.h>

#include <memory>
#include <string>

namespace zv::GenApi {

// Parses and builds a description that is XML text or a zip archive holding it.
std::unique_ptr<CNodeMap> loadNodeMap(const std::string& data, bool isZipped, const std::string& deviceName,
                                      const DescriptionLimits& limits);

} // namespace zv::GenApi
