// The image sensors of the maker's cameras by part name.
#include "gentlconsumer/sensorInfoTable.h"

#include "base/textHelpers.h"

namespace zv {

namespace {

constexpr uint64_t entry(uint32_t sensorTypeCode, uint32_t correctionMatrix)
{
    return static_cast<uint64_t>(correctionMatrix) << 32 | sensorTypeCode;
}

} // namespace

const std::map<std::string, uint64_t>& GetSensorInfoTable()
{
    static const std::map<std::string, uint64_t> table = {
        {"AR0331", entry(37, 0x20010015)},     {"CMV2000", entry(20, 0x20010012)},
        {"CMV4000", entry(22, 0x20010013)},    {"EV76C560", entry(19, 0x20010004)},
        {"EV76C570", entry(33, 0x20010014)},   {"EV76C570_AxT6", entry(44, 0x20010014)},
        {"ICX267", entry(10, 0x2001000B)},     {"ICX274", entry(3, 0x2001000C)},
        {"ICX414", entry(9, 0x20010008)},      {"ICX415", entry(18, 0x20010009)},
        {"ICX424", entry(2, 0x20010007)},      {"ICX424_3CCD", entry(12, 0x20010007)},
        {"ICX445", entry(7, 0x2001000A)},      {"ICX625", entry(15, 0x20010019)},
        {"ICX655", entry(13, 0x2001000D)},     {"ICX674", entry(24, 0x2001000E)},
        {"ICX674_2T", entry(29, 0x2001000E)},  {"ICX694", entry(25, 0x2001000F)},
        {"ICX694_2T", entry(30, 0x2001000F)},  {"ICX695", entry(42, 0x2001000F)},
        {"ICX814", entry(28, 0x20010010)},     {"ICX814_2T", entry(31, 0x20010010)},
        {"ICX815", entry(43, 0x20010010)},     {"ICX834", entry(40, 0x20010018)},
        {"ICX834_2T", entry(41, 0x20010018)},  {"IMX174", entry(39, 0x20010017)},
        {"IMX178", entry(65, 0x20010026)},     {"IMX183", entry(71, 0x20010028)},
        {"IMX226", entry(70, 0x20010026)},     {"IMX249", entry(45, 0x2001001B)},
        {"IMX250", entry(46, 0x2001001C)},     {"IMX250_", entry(51, 0x2001001C)},
        {"IMX250_POL", entry(68, 0x2001001C)}, {"IMX252", entry(50, 0x2001001C)},
        {"IMX252_", entry(59, 0x2001001C)},    {"IMX253", entry(56, 0x2001001C)},
        {"IMX253_", entry(61, 0x2001001C)},    {"IMX255", entry(54, 0x2001001C)},
        {"IMX255_", entry(62, 0x2001001C)},    {"IMX264", entry(52, 0x2001001C)},
        {"IMX265", entry(53, 0x2001001C)},     {"IMX267", entry(55, 0x2001001C)},
        {"IMX273", entry(58, 0x2001001C)},     {"IMX287", entry(57, 0x2001001C)},
        {"IMX304", entry(60, 0x2001001C)},     {"IMX342", entry(69, 0x2001001C)},
        {"IMX367", entry(75, 0x2001001C)},     {"IMX387", entry(76, 0x2001001C)},
        {"IMX392", entry(83, 0x2001001C)},     {"IMX420", entry(63, 0x20010027)},
        {"IMX425", entry(66, 0x20010027)},     {"IMX428", entry(64, 0x20010027)},
        {"IMX430", entry(72, 0x20010027)},     {"IMX432", entry(67, 0x20010027)},
        {"IMX530", entry(74, 0x20010029)},     {"IMX531", entry(80, 0x20010029)},
        {"IMX532", entry(81, 0x20010029)},     {"IMX535", entry(84, 0x20010029)},
        {"IMX536", entry(85, 0x20010029)},     {"IMX537", entry(86, 0x20010029)},
        {"IMX540", entry(77, 0x20010029)},     {"IMX541", entry(78, 0x20010029)},
        {"IMX542", entry(79, 0x20010029)},     {"IMX545", entry(87, 0x20010029)},
        {"IMX546", entry(88, 0x20010029)},     {"IMX547", entry(89, 0x20010029)},
        {"IMX565", entry(91, 0x20010029)},     {"IMX567", entry(93, 0x20010029)},
        {"IMX568", entry(99, 0x20010029)},     {"IMX900", entry(103, 0x2001002B)},
        {"IMX901", entry(104, 0x20010029)},    {"IMX902", entry(105, 0x20010029)},
        {"MT9F002", entry(34, 0x2001001A)},    {"MT9J003", entry(27, 0x20010011)},
        {"MT9M021", entry(17, 0x20010002)},    {"MT9M023", entry(14, 0x20010003)},
        {"MT9M024", entry(26, 0x20010003)},    {"MT9M031", entry(35, 0x20010002)},
        {"MT9M034", entry(36, 0x20010003)},    {"MT9P031", entry(16, 0x20010006)},
        {"MT9V034", entry(8, 0x20010001)},
    };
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
