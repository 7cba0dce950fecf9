#pragma once

// The body of the feature bag fuzz target, shared with the test that replays its seeds.
#include <genapi/CFeatureBagger.h>

#include <genapitest/CSettingsDevice.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace zv::GenApi::fuzzing {

constexpr size_t kMaxFeatureBagInputBytes = 1 << 20;

// Loads the bytes as a plain bag and as a bagger text into the settings test device. Returns a sum of the error
// texts and the device's state, so that nothing is optimised away.
inline uint64_t fuzzFeatureBag(const uint8_t* data, size_t size)
{
    if (size > kMaxFeatureBagInputBytes)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    uint64_t sum = 0;
    {
        test::CSettingsDevice device;
        gcstring_vector errors;
        sum += CFeatureBag(text).LoadFromBag(device.map(), false, &errors) ? 1 : 0;
        for (const std::string& error : errors)
            sum += error.size();
        for (uint8_t byte : device.port.live())
            sum += byte;
    }
    {
        test::CSettingsDevice device;
        CFeatureBagger bagger;
        std::istringstream in(text);
        in >> bagger;
        gcstring_vector errors;
        try {
            sum += bagger.UnBag(device.map(), false, &errors) ? 1 : 0;
        } catch (const GenICam::RuntimeException&) {
            // No bagger text.
            ++sum;
        }
        for (const std::string& error : errors)
            sum += error.size();
        for (int set = 0; set < 3; ++set) {
            for (uint8_t byte : device.port.userSet(set))
                sum += byte;
        }
    }
    return sum;
}

} // namespace zv::GenApi::fuzzing
