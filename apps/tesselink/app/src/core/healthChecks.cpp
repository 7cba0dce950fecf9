/*
 * Decides whether a device or the host's setup deserves a warning and composes the texts for log
 * lines and message boxes. Callers gather the facts first and pass them in; the single question
 * asked back is the MTU callback of driverPerformanceMessage. Several texts come in two steps: a
 * message, line or collection of warnings is made first and then wrapped by the matching box text
 * function. The code shows no box and starts no program itself, so acting on an answer, or on the
 * arguments from configurationToolArgv, is up to the caller.
 */
#include "healthChecks.h"

#include <algorithm>

// The one instantiation for char that the header's extern template declaration refers to; without
// it, users of that declaration could fail to link.
template std::string makeLowerCase<char>(const std::string& text);

namespace {

// A double, so that dividing a byte count keeps its fraction: 7454720 bytes print as 7.11MB.
constexpr double kHealthBytesPerMegabyte = 1048576.;
constexpr size_t kHealthMaxSerialLength = 64;

const char* const kHealthCancelForeverText =
    "Press 'Cancel' to continue anyway and never see this message again. You can later re-enable this message box "
    "under 'Settings -> Options...'.";

// The format must take two doubles and then a string, in that order.
wxString receiveBufferLine(const char* format, int32_t bytes, int32_t minimumBytes, bool& isLow)
{
    // Overwrites the caller's flag on each call, so a caller checking several buffers has to
    // combine the results itself. A size equal to the minimum is not low, and the comparison uses
    // bytes: one byte less may print the same megabytes and still read LOW!.
    isLow = bytes < minimumBytes;
    return wxString::Format(format, bytes / kHealthBytesPerMegabyte, minimumBytes / kHealthBytesPerMegabyte,
                            isLow ? "LOW!" : "OK!");
}

bool isHealthSerialCharacter(char c)
{
    // The cast matters because isalnum is undefined for negative values, which a plain char above
    // 127 can have.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '_' || c == '-';
}

} // namespace

long long healthWalkCount(long long maximum, bool& isCapped)
{
    // A maximum of 4095 selects 4096 entries and is not capped; 4096 would select 4097, so it is
    // capped to 4096.
    isCapped = maximum >= kHealthMaxWalkEntries;
    if (maximum < 0)
        return 0;
    // The addition runs just for maxima below the cap, so it cannot overflow.
    return isCapped ? kHealthMaxWalkEntries : maximum + 1;
}

wxString driverPerformanceMessage(const DriverPerformanceFacts& facts,
                                  const std::function<bool(unsigned, long long&)>& isMTUAbove)
{
    // The checks run from general to specific, and the first that applies decides, so at most one
    // warning results.
    if (!facts.isUDPStreaming)
        return wxString();
    // Any value but 1 counts as switched off. This comes before the packet size tests, so the
    // warning appears even when the size is large or missing.
    if (facts.autoNegotiatePacketSize != 1)
        return wxString::Format(
            "The 'AutoNegotiatePacketSize' has been deactivated.\n\nTherefore, the driver doesn't automatically "
            "determine the maximum possible streaming packet size for you. The current 'GevSCPSPacketSize' value (%s) "
            "thus may not be the maximum possible packet size in the current configuration.\n\nFor optimal "
            "performance, please adjust the 'GevSCPSPacketSize' value manually (if possible), or activate the "
            "'AutoNegotiatePacketSize' property before opening the device.",
            facts.packetSizeText);
    // Leaves before the MTU is asked for when the packet size is unknown or already sufficient.
    if (!facts.hasPacketSize || facts.packetSize >= kHealthRecommendedPacketSizeBytes)
        return wxString();
    long long mtu = 0;
    const bool isAbove = isMTUAbove(kHealthRecommendedPacketSizeBytes, mtu);
    // With an unknown MTU it cannot be told whether the adapter or the network limits the size, so
    // neither is blamed.
    if (mtu == 0)
        return wxString();
    // The adapter could carry larger packets, so the limit lies elsewhere on the route: a packet
    // size of 1500 with an MTU of 9000 points to the switches, with an MTU of 1500 to the
    // adapter's own text below.
    if (isAbove)
        return wxString::Format(
            "The packet size negotiated between the device and the host system has been reported as '%s' bytes.\n\n"
            "For optimal performance, a value of %u bytes or higher is recommended.\n\nPlease make sure that your "
            "Ethernet routers/switches support jumbo frames and are configured accordingly.\n",
            facts.packetSizeText, kHealthRecommendedPacketSizeBytes);
    // The MTU is narrowed to int to match the %d in this text.
    return wxString::Format("The NIC has reported its MTU as %d bytes. For optimal performance, a value of %u bytes or "
                            "higher is recommended.\n\nPlease make sure that your NIC support jumbo frames and is "
                            "configured accordingly.",
                            static_cast<int>(mtu), kHealthRecommendedPacketSizeBytes);
}

wxString driverPerformanceBoxText(const wxString& message)
{
    return wxString::Format("Potential problem detected:\n\n%s\n\nPress 'OK' to continue anyway.\n\n%s", message,
                            kHealthCancelForeverText);
}

wxString udpReceiveBufferLine(int32_t bytes, bool& isLow)
{
    return receiveBufferLine("   UDP Network Receive Buffer: \t%.2fMB (recommended minimum: %.2fMB)  \t%s \n", bytes,
                             kHealthRecommendedUDPReceiveBufferBytes, isLow);
}

wxString rawReceiveBufferLine(int32_t bytes, bool& isLow)
{
    return receiveBufferLine("   Network Raw Receive Buffer: \t%.2fMB (recommended minimum: %.2fMB)  \t%s \n", bytes,
                             kHealthRecommendedRawReceiveBufferBytes, isLow);
}

wxString receiveBufferBoxText(const wxString& report)
{
    // Starting from a wxString makes every + below a string concatenation; two bare literals could
    // not be added. The report is appended rather than used as a format, so a percent sign in it
    // stays as it is.
    return wxString("Potential problem detected:\n\nEven though the GenICam/GenTL capture driver is installed, network "
                    "receive buffers and/or usbcore(usbfs) buffers are not configured accordingly. Small buffer size "
                    "can lead to incomplete frames during acquisition, or other serious problems. Please configure "
                    "your system's buffer settings as described in the documentation of your device (Quickstart "
                    "section).\n") +
           report +
           "\nPress 'Yes' to continue anyway.\n\nPress 'No' to end this application and resolve the issue.\n\n" +
           kHealthCancelForeverText;
}

bool isGevDeviceReachable(int64_t ip, int64_t mask, const std::vector<GevSubnet>& subnets)
{
    const int64_t network = ip & mask;
    for (const GevSubnet& subnet : subnets) {
        // Both parts are required. With ip 0x0A01 and mask 0xFF00 the network is 0x0A00: a subnet
        // at 0x0A7F with the same mask matches, while one with mask 0xFFF0 does not, whatever its
        // address.
        if (subnet.mask == mask && (subnet.address & mask) == network)
            return true;
        // Returns in either case, so subnets after the first one with a destination list are not
        // looked at, even if one of them has the device's network. The order of the list therefore
        // affects the result.
        if (!subnet.unicastDestinations.empty())
            return std::find(subnet.unicastDestinations.begin(), subnet.unicastDestinations.end(), ip) !=
                   subnet.unicastDestinations.end();
    }
    // Reached when no subnet matched and none lists destinations, which includes an empty subnet
    // list.
    return false;
}

wxString unreachableStateText(const wxString& serial, const wxString& product)
{
    // Ends with an empty line, as does invalidNetworkConfigurationText, so that several warnings
    // can be joined and handed to reachabilityBoxText.
    return wxString::Format(
        "WARNING: Device '%s(%s)' is currently reported as 'unreachable'. This indicates a compliant device has been "
        "detected but for some reasons cannot be used at the moment. For GEV devices this might be a result of an "
        "incorrect network configuration (run 'Vendrox' with 'Advanced Device Discovery' enabled to get more "
        "information on this). For U3V devices this might be a result of the device being bound to a different "
        "(third party) U3V device driver. Refer to the documentation in section 'Troubleshooting' for additional "
        "information regarding this issue.\n\n",
        serial, product);
}

wxString invalidNetworkConfigurationText(const wxString& deviceID)
{
    return wxString::Format("WARNING: GigE Vision device '%s' will currently not work properly as its network "
                            "configuration is invalid in the current setup. Run 'Vendrox' with 'Advanced Device "
                            "Discovery' enabled to get more information on this).\n\n",
                            deviceID);
}

wxString reachabilityBoxText(const wxString& collected)
{
    // No separator stands between the collected text and the button help; the line feeds ending
    // each warning provide it.
    return wxString::Format("Potential problem detected:\n\n%sPress 'Yes' to continue anyway.\n\nPress 'No' to end "
                            "this application and resolve the issue.\n\nPress 'Cancel' to stop attempting to open the "
                            "device.",
                            collected);
}

wxString firmwareWarningLogLine(const wxString& serial, bool isIncorrect, bool isRebootRecommended)
{
    // Both formats take the serial and then the adjective, so one argument list serves either
    // choice.
    return wxString::Format(isRebootRecommended
                                ? "WARNING: Device '%s' uses an %s firmware version. It's recommended to update the "
                                  "firmware with the Korbel tool and then reboot the system.\n"
                                : "WARNING: Device '%s' uses an %s firmware version. It's recommended to update the "
                                  "firmware with the Korbel tool.\n",
                            serial, isIncorrect ? "incorrect" : "outdated");
}

wxString firmwareWarningCaption(bool isIncorrect)
{
    return isIncorrect ? "Incorrect Firmware Version Used" : "Firmware Update Available";
}

wxString firmwareWarningText(const wxString& serial, bool isIncorrect, bool isRebootRecommended)
{
    // Starts with a space because it is attached directly to the end of a sentence; when empty it
    // leaves no gap.
    const wxString reboot =
        isRebootRecommended ? " You may have to reboot the system for the new firmware to be used and recognized." : "";
    // Both wordings give the buttons the same roles: Yes continues, No launches Korbel, Cancel
    // continues and silences the message. Only this one announces that No also closes the
    // application. A change to how the answers are handled has to be matched in both texts.
    if (isIncorrect)
        return wxString::Format("Device '%s' uses an incorrect firmware version.\n\nPress 'Yes' to continue without "
                                "updating the firmware - the device may be unusable.\n\nPress 'No' to close this "
                                "application and launch Korbel to update the firmware of the device (WARNING: For "
                                "Windows this will only work if the current application has been started with the "
                                "'Run as administrator' option).%s\n\nPress 'Cancel' to continue without updating the "
                                "firmware and never see this message again. You can later re-enable this message box "
                                "under 'Settings -> Options...'.",
                                serial, reboot);
    return wxString::Format(
        "Device '%s' uses an outdated firmware version.\n\nPress 'Yes' to continue without updating "
        "the firmware.\n\nPress 'No' to launch Korbel to update the firmware of the device "
        "(WARNING: Under some versions of Windows this will only work if the current application "
        "has been started with the 'Run as administrator' option).%s\n\nPress 'Cancel' to continue "
        "without updating the firmware and never see this message again. You can later re-enable "
        "this message box under 'Settings -> Options...'.",
        serial, reboot);
}

wxString rescueModeText(RescueModeKind kind)
{
    // Built on the first call and shared by all kinds. Yes and No are the other way round than in
    // firmwareWarningText: here Yes ends the application and starts the tool, and No continues, so
    // the answers of the two boxes must not be handled alike.
    static const wxString s_secondParagraph =
        wxString("Press 'Yes' to end Tesselink now and start the Korbel tool.\n\nPress 'No' to continue anyway.\n\n") +
        kHealthCancelForeverText;
    switch (kind) {
    case RescueModeKind::krvGigE:
        return "Rescue Mode detected:\n\nThe selected device is running in rescue mode and won't be able to capture "
               "any "
               "images.\n\nPlease try to reboot this device.\nIf you keep getting this message, a firmware update is "
               "inevitable. " +
               s_secondParagraph;
    case RescueModeKind::ardex3BootProgrammer:
        return "BootProgrammer Mode detected:\n\nThis device started with a minimal firmware image and won't be able "
               "to capture any images.\n\nA firmware update is necessary. " +
               s_secondParagraph;
    case RescueModeKind::pelkanXBootSection:
        return "BootSection Mode detected:\n\nThis device booted with a backup firmware and a reduced feature set.\nA "
               "firmware update is necessary. " +
               s_secondParagraph;
    // Leaves the switch for the general text below, which also catches a value outside the
    // enumerators. Without a default label, compilers can warn when a new kind is not listed.
    case RescueModeKind::backupFirmware:
        break;
    }
    return "Backup Firmware detected:\n\nThe selected device booted with a backup firmware and won't be able to "
           "capture any images.\n\nPlease try to reboot this device.\nIf you keep getting this message, a firmware "
           "update is inevitable. " +
           s_secondParagraph;
}

wxString rescueModeLogLine(const wxString& serial, const wxString& firmwareVersion)
{
    return wxString::Format("Opening device '%s' with backup firmware (%s). Reduced feature set available, image "
                            "acquisition not possible.\n",
                            serial, firmwareVersion);
}

bool configurationToolArgv(const std::string& serial, bool isForOneDevice, std::vector<std::string>& argv)
{
    // Cleared before any check, so a refused serial cannot leave arguments from an earlier call
    // behind.
    argv.clear();
    // The flag alone selects the plain start, and the serial is then ignored. An empty serial with
    // the flag set is refused below.
    if (!isForOneDevice) {
        argv = {"Korbel"};
        return true;
    }
    // The empty test is needed on its own because all_of is true for an empty range. Exactly 64
    // characters still pass; a space, a quote or a slash anywhere refuses the whole serial instead
    // of being stripped.
    if (serial.empty() || serial.size() > kHealthMaxSerialLength ||
        !std::all_of(serial.begin(), serial.end(), isHealthSerialCharacter))
        return false;
    // The option and its value form a single argument: serial GX-01 gives "update_fw=GX-01".
    argv = {"Korbel", "update_fw=" + serial};
    return true;
}
