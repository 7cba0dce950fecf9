#include "gevAnswersFuzzEntry.h"

#include "gev/DeviceModuleGEV.h"
#include "gev/gevAdapters.h"

#include "gentlcommon/gvcpPackets.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace zv {

namespace {

namespace gev = zv::GigEVision;

constexpr size_t kLargestValuesBytes = 1024;
constexpr uint8_t kUntouched = 0xA5;

// The text equals the start of the field and stops at its first NUL or its end.
bool isFieldText(const std::string& text, const char* pField, size_t fieldSize)
{
    return text.size() <= fieldSize && std::memcmp(text.data(), pField, text.size()) == 0 &&
           (text.size() == fieldSize || pField[text.size()] == '\0');
}

bool checkDiscoveryRecord(const uint8_t* pData, size_t size)
{
    if (size < 2)
        return true;
    const uint16_t port = gev::getUInt16(pData);
    const std::vector<uint8_t> datagram(pData + 2, pData + 2 + std::min(size - 2, gev::kGVCPMaxPacketSize_bytes));
    if (datagram.size() < gev::kGVCPHeaderSize_bytes ||
        gev::checkDiscoveryAnswer(datagram.data(), datagram.size(), gev::readAckHeader(datagram.data()).ackID) !=
            gev::DiscoveryAnswer::Accepted)
        return true;
    const gev::GVCPDiscoveryACKData record{gev::readDiscoveryAck(datagram.data()), port};
    const auto& ack = record.ack;
    const DiscoveryRecordTexts texts = DescribeDiscoveryRecord(record);
    if (!isFieldText(texts.serialNumber, ack.serialNumber, sizeof(ack.serialNumber)) ||
        !isFieldText(texts.modelName, ack.modelName, sizeof(ack.modelName)) ||
        !isFieldText(texts.manufacturerName, ack.manufacturerName, sizeof(ack.manufacturerName)) ||
        !isFieldText(texts.deviceVersion, ack.deviceVersion, sizeof(ack.deviceVersion)) ||
        !isFieldText(texts.manufacturerSpecificInformation, ack.manufacturerSpecificInformation,
                     sizeof(ack.manufacturerSpecificInformation)) ||
        !isFieldText(texts.userDefinedName, ack.userDefinedName, sizeof(ack.userDefinedName)) ||
        texts.macText.size() != 17 ||
        texts.deviceID != texts.serialNumber + "_" + texts.modelName + "(" + texts.macText + ")" ||
        texts.logWriterBaseName.empty())
        return false;
    // At most one port per ',' or ';' separated piece, each at the device's own address.
    const std::string& info = texts.manufacturerSpecificInformation;
    const size_t pieces =
        1 + static_cast<size_t>(std::count_if(info.begin(), info.end(), [](char c) { return c == ',' || c == ';'; }));
    const auto announced = AnnouncedDestinations({record, record});
    return announced.size() <= pieces &&
           std::all_of(announced.begin(), announced.end(),
                       [&](const gev::UnicastDestination& destination) { return destination.address == ack.currentIP; });
}

bool checkReadRegistersAnswer(const uint8_t* pData, size_t size)
{
    if (size < 3)
        return true;
    const size_t addressCount = pData[0];
    const size_t valuesSize = std::min<size_t>(gev::getUInt16(pData + 1), kLargestValuesBytes);
    const std::vector<uint8_t> datagram(pData + 3, pData + 3 + std::min(size - 3, gev::kGVCPMaxPacketSize_bytes));
    std::vector<uint8_t> values(valuesSize, kUntouched);
    const bool success = gev::readRegistersAnswer(datagram.data(), datagram.size(), addressCount,
                                                  values.empty() ? nullptr : values.data(), values.size());
    if (datagram.size() < gev::kGVCPHeaderSize_bytes)
        return !success && std::all_of(values.begin(), values.end(), [](uint8_t value) { return value == kUntouched; });
    const gev::GVCPAckHeader header = gev::readAckHeader(datagram.data());
    const size_t held = std::min<size_t>(datagram.size() - gev::kGVCPHeaderSize_bytes, header.length);
    const size_t wanted = std::min(valuesSize, gev::kGVCPMaxPayloadSize_bytes);
    const size_t copied = std::min(held, wanted);
    if ((copied > 0 && std::memcmp(values.data(), datagram.data() + gev::kGVCPHeaderSize_bytes, copied) != 0) ||
        !std::all_of(values.begin() + static_cast<std::ptrdiff_t>(copied), values.end(),
                     [](uint8_t value) { return value == kUntouched; }))
        return false;
    const bool tooShort = held < std::min(wanted, 4 * addressCount);
    return success == (header.status != gev::kGEVStatusSuccess || !tooShort);
}

} // namespace

bool checkGEVAnswerInput(const uint8_t* pData, size_t size)
{
    if (size == 0)
        return true;
    return pData[0] % 2 == 0 ? checkDiscoveryRecord(pData + 1, size - 1) : checkReadRegistersAnswer(pData + 1, size - 1);
}

} // namespace zv
