#pragma once

#include <wx/string.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What the main frame's health checks and firmware warnings decide and say, without a window or a device.

// The longest walk over devices, subnets or unicast destinations that a producer's selector maxima may ask for.
constexpr long long kHealthMaxWalkEntries = 4096;
// How many indices 0..maximum a walk selects: none for a negative maximum, at most kHealthMaxWalkEntries;
// isCapped is set when the maximum lay beyond that.
long long healthWalkCount(long long maximum, bool& isCapped);

// The smallest streaming packet size and adapter MTU that give full performance, in bytes.
constexpr unsigned kHealthRecommendedPacketSizeBytes = 6000;
constexpr int32_t kHealthRecommendedUDPReceiveBufferBytes = 7454720;
constexpr int32_t kHealthRecommendedRawReceiveBufferBytes = 16777216;

// What the performance check found of a device about to stream.
struct DriverPerformanceFacts
{
    // No "zvStreamDriverTechnology", or one whose text holds "UDP".
    bool isUDPStreaming = true;
    long long autoNegotiatePacketSize = 1;
    bool hasPacketSize = false;
    long long packetSize = 0;
    // The packet size as text, or the "not supported" text.
    wxString packetSizeText;
};

// The warning of the performance check; empty when there is none. isMTUAbove(minimum, mtu) tells whether the
// adapter's MTU is at least minimum and sets mtu (0 unknown); asked only for a small packet size.
wxString driverPerformanceMessage(const DriverPerformanceFacts& facts,
                                  const std::function<bool(unsigned, long long&)>& isMTUAbove);
wxString driverPerformanceBoxText(const wxString& message);

// One line of the receive-buffer report for a value in bytes; isLow is set when it lies below the minimum.
wxString udpReceiveBufferLine(int32_t bytes, bool& isLow);
wxString rawReceiveBufferLine(int32_t bytes, bool& isLow);
wxString receiveBufferBoxText(const wxString& report);

// One subnet of a GigE Vision interface with the unicast discovery destinations it lists.
struct GevSubnet
{
    int64_t address = 0;
    int64_t mask = 0;
    std::vector<int64_t> unicastDestinations;
};
// Whether a device of ip and mask can be reached through the subnets, in their order: a subnet of the same mask
// and network reaches it; otherwise the first subnet with unicast destinations decides (ip among them).
bool isGevDeviceReachable(int64_t ip, int64_t mask, const std::vector<GevSubnet>& subnets);
wxString unreachableStateText(const wxString& serial, const wxString& product);
wxString invalidNetworkConfigurationText(const wxString& deviceID);
wxString reachabilityBoxText(const wxString& collected);

// The firmware warnings. incorrect: the firmware does not suit the device (it would be unusable); otherwise it is
// outdated.
wxString firmwareWarningLogLine(const wxString& serial, bool isIncorrect, bool isRebootRecommended);
wxString firmwareWarningCaption(bool isIncorrect);
wxString firmwareWarningText(const wxString& serial, bool isIncorrect, bool isRebootRecommended);

enum class RescueModeKind
{
    krvGigE,
    ardex3BootProgrammer,
    pelkanXBootSection,
    backupFirmware
};
wxString rescueModeText(RescueModeKind kind);
wxString rescueModeLogLine(const wxString& serial, const wxString& firmwareVersion);

// The argument vector that starts the configuration tool for one device, or alone with an empty serial. A serial
// is passed only when it holds 1 to 64 of [A-Za-z0-9._-]; false leaves argv empty.
bool configurationToolArgv(const std::string& serial, bool isForOneDevice, std::vector<std::string>& argv);

// Every character through the C library's tolower.
template <typename TChar> std::basic_string<TChar> makeLowerCase(const std::basic_string<TChar>& text)
{
    std::basic_string<TChar> lower(text);
    for (TChar& c : lower)
        c = static_cast<TChar>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}
extern template std::string makeLowerCase<char>(const std::string& text);
