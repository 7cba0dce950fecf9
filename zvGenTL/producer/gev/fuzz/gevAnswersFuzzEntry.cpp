/*
 * Routes each input by its first byte to one of four checks of device answers: discovery records,
 * register reads, event data and URL blocks. Each check takes its parameters off the front, copies
 * the rest into a vector of exactly that size, calls the transport's function and compares the
 * outcome with what the raw bytes allow. Inputs too short for their parameters pass without a
 * call. The checks share no state with each other.
 */
#include "gevAnswersFuzzEntry.h"

#include "gev/DeviceModuleGEV.h"
#include "gev/GenTLDeviceEventGEV.h"
#include "gev/gevAdapters.h"

#include "base/Exceptions.h"

#include "gentlcommon/gvcpPackets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace zv {

namespace {

namespace gev = zv::GigEVision;

constexpr size_t kLargestValuesBytes = 1024;
// Fill value that shows which output bytes a call left alone.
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
    // The size test comes first because the header is then read for its ackID. An answer that is
    // not accepted passes here, so only accepted ones are described.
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
    // Separators plus one: "a,b;c" has 3 pieces, and an empty field still counts as 1.
    const size_t pieces =
        1 + static_cast<size_t>(std::count_if(info.begin(), info.end(), [](char c) { return c == ',' || c == ';'; }));
    // The record goes in twice while the bound stays that of one field, so repeats returned for a
    // field full of ports would exceed it.
    const auto announced = AnnouncedDestinations({record, record});
    return announced.size() <= pieces &&
           std::all_of(announced.begin(), announced.end(),
                       [&](const gev::UnicastDestination& destination) { return destination.address == ack.currentIP; });
}

bool checkReadRegistersAnswer(const uint8_t* pData, size_t size)
{
    if (size < 3)
        return true;
    // Up to 255 registers. The buffer size is chosen independently, so it may be smaller or larger
    // than four bytes a register, or zero.
    const size_t addressCount = pData[0];
    const size_t valuesSize = std::min<size_t>(gev::getUInt16(pData + 1), kLargestValuesBytes);
    const std::vector<uint8_t> datagram(pData + 3, pData + 3 + std::min(size - 3, gev::kGVCPMaxPacketSize_bytes));
    std::vector<uint8_t> values(valuesSize, kUntouched);
    const bool success = gev::readRegistersAnswer(datagram.data(), datagram.size(), addressCount,
                                                  values.empty() ? nullptr : values.data(), values.size());
    if (datagram.size() < gev::kGVCPHeaderSize_bytes)
        return !success && std::all_of(values.begin(), values.end(), [](uint8_t value) { return value == kUntouched; });
    const gev::GVCPAckHeader header = gev::readAckHeader(datagram.data());
    // The header's length counts only as far as bytes are present: with 12 payload bytes, a length
    // of 8 gives 8 and a length of 40 gives 12.
    const size_t held = std::min<size_t>(datagram.size() - gev::kGVCPHeaderSize_bytes, header.length);
    const size_t wanted = std::min(valuesSize, gev::kGVCPMaxPayloadSize_bytes);
    const size_t copied = std::min(held, wanted);
    if ((copied > 0 && std::memcmp(values.data(), datagram.data() + gev::kGVCPHeaderSize_bytes, copied) != 0) ||
        !std::all_of(values.begin() + static_cast<std::ptrdiff_t>(copied), values.end(),
                     [](uint8_t value) { return value == kUntouched; }))
        return false;
    // For 3 registers and a 16-byte buffer, min(16, 12) = 12 bytes are needed, so 8 held bytes are
    // too few. A smaller buffer lowers the need to its own size.
    const bool tooShort = held < std::min(wanted, 4 * addressCount);
    // With any other status the call must return true, however few bytes the answer holds.
    return success == (header.status != gev::kGEVStatusSuccess || !tooShort);
}

// One command of GetEventDataInfo: false when it wrote outside what it reported or answered wrongly.
bool checkEventDataCommand(GenTLDeviceEventGEV& event, const std::vector<uint8_t>& datum, EVENT_DATA_INFO_CMD command,
                           size_t bufferSize)
{
    // Eight bytes more than the call is told of: a short overrun lands in memory the vector owns,
    // and the fixed comparisons of 5 and 8 bytes below stay inside it even when bufferSize is 0.
    std::vector<uint8_t> out(bufferSize + 8, kUntouched);
    size_t outSize = bufferSize;
    try {
        event.GetEventDataInfo(datum.data(), datum.size(), command, out.data(), &outSize);
    } catch (const zv::ETransportLayer&) {
        return std::all_of(out.begin(), out.end(), [](uint8_t value) { return value == kUntouched; });
    }
    // Besides failing a wrong success, this keeps the read at byte 10 and the subtraction of 8
    // within the datum.
    if (datum.size() < GenTLDeviceEventGEV::kMinimumMessageSize_bytes)
        return false;
    const uint16_t identifier = gev::getUInt16(datum.data() + 10);
    switch (command) {
    case EVENT_DATA_ID: {
        char expected[8] = {};
        // Four upper-case digits and the NUL make the 5 bytes compared: 0x9C gives "009C".
        std::snprintf(expected, sizeof(expected), "%.4X", identifier);
        return outSize == 5 && std::memcmp(out.data(), expected, 5) == 0;
    }
    case EVENT_DATA_VALUE:
        // The value starts at byte 8, so a 20-byte datum reports 12. With a bufferSize of 10 the
        // call must still report 12 but write nothing; with 15 it writes 12 bytes and leaves the
        // rest untouched.
        return outSize == datum.size() - 8 &&
               (bufferSize < outSize || std::memcmp(out.data(), datum.data() + 8, outSize) == 0) &&
               std::all_of(out.begin() + static_cast<std::ptrdiff_t>(bufferSize < outSize ? 0 : outSize), out.end(),
                           [](uint8_t value) { return value == kUntouched; });
    case EVENT_DATA_NUMID: {
        uint64_t number = 0;
        std::memcpy(&number, out.data(), sizeof(number));
        return outSize == 8 && number == identifier;
    }
    // Reached by the last command of checkEventData, which has no case here: it must throw, so
    // returning at all is a failure.
    default:
        return false;
    }
}

// The buffer size (first byte), then one event datum.
bool checkEventData(const uint8_t* pData, size_t size)
{
    if (size < 1)
        return true;
    const size_t bufferSize = pData[0];
    const std::vector<uint8_t> datum(pData + 1, pData + 1 + std::min(size - 1, gev::kGVCPMaxPacketSize_bytes));
    GenTLDeviceEventGEV event;
    const EVENT_DATA_INFO_CMD commands[] = {EVENT_DATA_ID, EVENT_DATA_VALUE, EVENT_DATA_NUMID, 3};
    for (const EVENT_DATA_INFO_CMD command : commands) {
        if (!checkEventDataCommand(event, datum, command, bufferSize))
            return false;
    }
    return true;
}

// A flag byte (bit 0: a manifest entry's first word follows, big endian), then up to two 512-byte URL blocks.
bool checkURLBlocks(const uint8_t* pData, size_t size)
{
    constexpr size_t kBlockBytes = 512;
    if (size < 1)
        return true;
    // The word needs bytes 1 to 4. In a shorter input the flag is ignored and the blocks start at
    // byte 1.
    const bool manifest = (pData[0] & 1) != 0 && size >= 5;
    const size_t start = manifest ? 5 : 1;
    const zv::PortURLInfo templateRecord = manifest ? ManifestEntryTemplate(gev::getUInt32(pData + 1)) : PortURLInfo{};
    const std::vector<uint8_t> blocks(pData + start, pData + start + std::min(size - start, 2 * kBlockBytes));
    std::vector<std::string> texts;
    // The last block may be short: 600 bytes give one of 512 and one of 88. Blocks without text
    // add nothing to the list.
    for (size_t offset = 0; offset < blocks.size(); offset += kBlockBytes) {
        const std::string text = URLTextOfBlock(blocks.data() + offset, std::min(kBlockBytes, blocks.size() - offset));
        if (!text.empty())
            texts.push_back(text);
    }
    std::vector<zv::PortURLInfo> urls;
    AppendURLInfoRecords(urls, texts, templateRecord, nullptr);
    // A text may yield no record, but not more than one.
    if (urls.size() > texts.size())
        return false;
    return std::all_of(urls.begin(), urls.end(), [&](const zv::PortURLInfo& record) {
        return record.url.size() <= kBlockBytes && std::find(texts.begin(), texts.end(), record.url) != texts.end() &&
               !record.fileName.empty() && record.scheme != zv::kURLSchemeUnset &&
               (!manifest || (record.schemaVersionMajor == templateRecord.schemaVersionMajor &&
                              record.fileVersionMajor == templateRecord.fileVersionMajor));
    });
}

} // namespace

bool checkGEVAnswerInput(const uint8_t* pData, size_t size)
{
    if (size == 0)
        return true;
    switch (pData[0] % 4) {
    case 0:
        return checkDiscoveryRecord(pData + 1, size - 1);
    case 1:
        return checkReadRegistersAnswer(pData + 1, size - 1);
    case 2:
        return checkEventData(pData + 1, size - 1);
    default:
        return checkURLBlocks(pData + 1, size - 1);
    }
}

} // namespace zv
