#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace zv {

class GenTLProducerAdapter;

// What one device-list update learned about one device: the enumerator fills it from the producer's device
// information and classification, and hands it to the device object that stands for the device. The texts are the
// producer's.
struct DetectedDeviceInfo
{
    // The producer through which the device was first seen; borrowed.
    GenTLProducerAdapter* pProducer = nullptr;
    std::string tlType;
    std::string deviceID;
    // The key of the device; names the device's entry list.
    std::string serial;
    // A "DeviceClass" value.
    uint32_t deviceClass = 1;
    std::string model;
    std::string vendor;
    std::string manufacturerSpecificInfo;
    std::string userDefinedName;
    std::string version = "Unavailable";
    // Dotted IPv4 text, or "Unavailable".
    std::string ipAddress = "Unavailable";
    // 48 bits.
    uint64_t macAddress = 0;
    // Interface ID -> (interface ID, GUID text: the adapter name), ordered by interface ID.
    std::map<std::string, std::pair<std::string, std::string>> interfaces;
    uint32_t firmwareVersion = 0;
    std::string firmwareVersionText = "Unknown";
    // The family code (deviceFamily.h).
    uint32_t deviceFamily = 0;
    std::string logWriterName;
    bool primaryApplicationSwitchoverSupported = false;
    uint16_t defaultRequestCount = 10;
};

} // namespace zv
