#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace zv {

// The image sensors of the maker's cameras by part name: a 64-bit word whose upper 32 bits are the sensor
// descriptor (upper 16 bits 0x2001) and whose lower 32 bits are the sensor type code the production writes. Built
// on the first call; callable from any thread.
const std::map<std::string, uint64_t>& GetSensorInfoTable();

// The documentation of the sensor type method: per entry of table, in key order, the part name left-aligned in 20
// characters, " = ", the sensor type code in decimal and a line break.
std::string SensorListText(const std::map<std::string, uint64_t>& table);

} // namespace zv
