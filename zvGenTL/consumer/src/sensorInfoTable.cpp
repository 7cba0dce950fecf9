#include "gentlconsumer/sensorInfoTable.h"

#include "base/textHelpers.h"

namespace zv {

const std::map<std::string, uint64_t>& GetSensorInfoTable()
{
    // TODO: the rows come with the sensor identification of the acquisition function object, which brings the
    // catalogue of the maker's sensors.
    static const std::map<std::string, uint64_t> table;
    return table;
}

std::string SensorListText(const std::map<std::string, uint64_t>& table)
{
    std::string text;
    for (const auto& [name, word] : table)
        text += sprintf("%-20s = %u\n", name.c_str(), static_cast<unsigned>(word & 0xFFFFFFFFu));
    return text;
}

} // namespace zv
