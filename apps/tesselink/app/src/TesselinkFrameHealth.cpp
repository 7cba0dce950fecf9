// The health checks before and after a device opens, the issue list and the firmware warnings.
#include "TesselinkFrame.h"

#include "DevicePropertyHandler.h"
#include "KernelParameterReader.h"
#include "OptionsDlg.h"
#include "Seams.h"
#include "healthChecks.h"

#include <wx/checklst.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>

#include <algorithm>

#include "Vexlor_CPP/Vexlor_riruvur.h"
#include "Vexlor_CPP/Vexlor_riruvur_GenICam.h"
#include "Vexlor_CPP/Vexlor_riruvur_helper.h"

namespace va = Vexlor::acquire;

namespace {

// The entry named name below the device's own device-list entry; unbound when it has none.
template <typename TProperty> TProperty healthDeviceEntry(va::Device* pDev, const std::string& name)
{
    // The property is created unbound and bindComponent attaches it by name, so callers must test
    // isValid() before they read. Optional device entries are handled this way throughout the
    // checks.
    TProperty property;
    va::ComponentLocator(pDev->hDev()).bindComponent(property, name);
    return property;
}

// Does the same lookup as healthDeviceEntry, but from a locator the caller has already built, for
// example one for the settings or info list of an open device. The result has to be tested with
// isValid() before it is read.
template <typename TProperty> TProperty healthFound(const va::ComponentLocatorBase& locator, const std::string& name)
{
    TProperty property;
    locator.bindComponent(property, name);
    return property;
}

// The direct child of list named name; invalid when there is none.
va::Component healthChildNamed(const va::Component& list, const std::string& name)
{
    // Accepting an invalid component or a non-list lets lookups be nested without a test in
    // between. If the driver entry is missing, the search for its "FullPath" simply yields another
    // invalid component.
    if (!list.isValid() || !list.isList())
        return va::Component();
    // Incrementing a component moves it to its next sibling, so the walk stays on one level. The
    // first entry with a matching name wins.
    for (va::Component entry = list.firstChild(); entry.isValid(); ++entry)
        if (entry.name() == name)
            return entry;
    return va::Component();
}

// How many entries of the selector the walk visits; logs when the producer reports more than it may.
long long healthWalkCountOf(long long maximum, const char* pWhat)
{
    bool isCapped = false;
    // The parameter is the highest selector index, not a number of entries. Callers use the result
    // as the exclusive end of a loop that starts at 0, so a producer reporting a huge maximum
    // cannot keep the walk going for an unbounded time.
    const long long count = healthWalkCount(maximum, isCapped);
    if (isCapped)
        wxLogWarning("CheckIfDeviceIsReachable: %s maximum %lld, walking the first %lld entries only", pWhat, maximum,
                     count);
    return count;
}

} // namespace

// The ticks in the options dialog are the state itself, with no separate copy kept here. Without a
// dialog every warning counts as switched off, so checks that ask here first stay silent. The item
// is used directly as a list index, so the OptionsDlg constants must keep the order of the list
// box entries.
bool TesselinkFrame::IsWarningChecked(int item) const
{
    return m_pOptionsDlg != nullptr && m_pOptionsDlg->GetCLBWarnings()->IsChecked(static_cast<unsigned>(item));
}

// Serves the "never show again" answer of the message boxes. It clears the tick that
// IsWarningChecked reads, so the next check already sees the change. Without a dialog it does
// nothing.
void TesselinkFrame::UncheckWarning(int item)
{
    if (m_pOptionsDlg != nullptr)
        m_pOptionsDlg->GetCLBWarnings()->Check(static_cast<unsigned>(item), false);
}

// Returns true if the issue was newly listed, false if it was there already. Callers may therefore
// report the same condition repeatedly without filling the list with copies.
bool TesselinkFrame::AddIssue(const ActiveIssue& issue)
{
    // Two issues count as the same when kind and message agree; the colour and the other fields
    // are not compared. An issue whose message contains a changing value would be listed once for
    // each distinct text.
    const bool isPresent = std::any_of(m_issues.begin(), m_issues.end(), [&](const ActiveIssue& entry) {
        return entry.kind == issue.kind && entry.message == issue.message;
    });
    if (!isPresent)
        m_issues.push_back(issue);
    // Runs for a duplicate as well, so the displayed issue is refreshed on every call.
    UpdateCurrentIssue();
    return !isPresent;
}

// Built on first use and then kept, so that adding and removing work with one identical kind and
// message. The returned reference points into the member and stays valid as long as that member is
// not replaced.
const ActiveIssue& TesselinkFrame::GetDeviceRegistersInvalidIssue()
{
    if (!m_pDeviceRegistersInvalidIssue)
        m_pDeviceRegistersInvalidIssue = std::make_unique<ActiveIssue>(
            ActiveIssue::aiDeviceRegistersInvalid,
            "The selected device currently reports its register set as\nbeing INVALID. Please have a look at your "
            "latest changes!",
            *wxRED, "DeviceRegistersValid");
    return *m_pDeviceRegistersInvalidIssue;
}

bool TesselinkFrame::DeviceRegistersValidChanged()
{
    // Without a property handler an unbound property stands in, which the test below treats like a
    // device that does not offer the feature.
    const va::EnumPropertyI<va::TBoolean> registersValid =
        m_pDevicePropertyHandler ? m_pDevicePropertyHandler->GetActiveDeviceDeviceRegistersValid()
                                 : va::EnumPropertyI<va::TBoolean>();
    // The issue is raised when the property exists and reads anything but true. A missing property
    // leads to removal instead, so an entry left by a previous device does not stay in the list.
    if (registersValid.isValid() && registersValid.read() != va::bTrue)
        return AddIssue(GetDeviceRegistersInvalidIssue());
    return RemoveIssue(GetDeviceRegistersInvalidIssue());
}

bool TesselinkFrame::IsGenTLDriverInstalled() const
{
    // The driver's entry alone is not enough; it must also have a "FullPath" child. The drivers'
    // list is reached through a device entry, so this returns false while no device is listed.
    return healthChildNamed(healthChildNamed(GetDriversIterator(), "trevant"), "FullPath").isValid();
}

int TesselinkFrame::GetGenTLDeviceCount() const
{
    if (!IsGenTLDriverInstalled())
        return 0;
    const va::Component devices = healthChildNamed(healthChildNamed(GetDriversIterator(), "trevant"), "Devices");
    // An absent "Devices" entry or one that is not a list counts as zero devices, the same result
    // as for a driver that is not installed.
    return devices.isValid() && devices.isList() ? static_cast<int>(va::ComponentList(devices.hObj()).size()) : 0;
}

// Returns true when the MTU is large enough and also when it cannot be determined. In the second
// case mtu stays 0, which lets a caller tell the two apart. With a minimum of 8000, an interface
// reporting 1500 gives false and mtu 1500, while one reporting 9000 gives true and mtu 9000.
bool TesselinkFrame::CheckIfNICMTUIsAboveACertainLimit(va::Device* pDev, uint32_t minimum, int64_t& mtu) const
{
    mtu = 0;
    const auto deviceInterfaceID = healthDeviceEntry<va::Property>(pDev, "InterfaceID");
    if (!deviceInterfaceID.isValid())
        return true;
    const std::string interfaceID = deviceInterfaceID.readS();
    const long long systemCount = va::GenICam::SystemModule::getSystemModuleCount();
    for (long long i = 0; i < systemCount; ++i) {
        const va::GenICam::SystemModule systemModule(i);
        // Limits the walk if a producer reports an implausibly large number of interfaces.
        // Interfaces beyond the limit are not looked at.
        const long long interfaceCount = std::min(systemModule.getInterfaceModuleCount(), kHealthMaxWalkEntries);
        for (long long j = 0; j < interfaceCount; ++j) {
            const va::GenICam::InterfaceModule interfaceModule(systemModule, j);
            // The ID ties the interface module to the device. An interface that matches but has no
            // MTU property is skipped like a foreign one, so the search goes on and may end in the
            // "unknown" result.
            if (!interfaceModule.interfaceID.isValid() || interfaceModule.interfaceID.readS() != interfaceID ||
                !interfaceModule.zvGevInterfaceMTU.isValid())
                continue;
            mtu = interfaceModule.zvGevInterfaceMTU.read();
            return mtu >= minimum;
        }
    }
    return true;
}

void TesselinkFrame::CheckForDriverPerformanceIssues(va::Device* pDev)
{
    if (!IsWarningChecked(OptionsDlg::wReducedDriverPerformance))
        return;
    // The layout decides where the streaming features are found: in the device's own settings for
    // GenICam, otherwise in the system settings. A locator for the wrong list would leave the
    // properties below unbound.
    const bool isGenICam = pDev->interfaceLayout.isValid() && pDev->interfaceLayout.read() == va::dilGenICam;
    const va::DeviceComponentLocator locator(pDev, isGenICam ? va::dmltSetting : va::dmltSystemSettings);
    const auto technology = healthFound<va::Property>(locator, "zvStreamDriverTechnology");
    const auto autoNegotiate = healthDeviceEntry<va::PropertyI>(pDev, "AutoNegotiatePacketSize");
    // A device that lacks packet size negotiation, or hides it, has nothing to be warned about
    // here, so the check ends before any facts are gathered.
    if (!autoNegotiate.isValid() || (autoNegotiate.flags() & va::cfInvisible) != 0)
        return;
    DriverPerformanceFacts facts;
    // A missing technology property is taken as UDP streaming, the case the check is cautious
    // about. If the property exists, its text must contain "UDP".
    facts.isUDPStreaming = !technology.isValid() || technology.readS().find("UDP") != std::string::npos;
    facts.autoNegotiatePacketSize = autoNegotiate.read();
    const auto packetSize = healthFound<va::PropertyI64>(locator, "GevSCPSPacketSize");
    facts.hasPacketSize = packetSize.isValid();
    facts.packetSize = facts.hasPacketSize ? packetSize.read() : 0;
    facts.packetSizeText = facts.hasPacketSize ? wxString(packetSize.readS())
                                               : wxString("NOT SUPPORTED by the GenICam XML file of the device");
    // The MTU lookup is passed as a callback, so driverPerformanceMessage decides whether and with
    // which minimum the interfaces are walked. The local int64_t is needed because a reference to
    // long long cannot bind to an int64_t on platforms where the two are different types.
    const wxString message = driverPerformanceMessage(facts, [&](unsigned minimum, long long& mtu) {
        int64_t found = 0;
        const bool isAbove = CheckIfNICMTUIsAboveACertainLimit(pDev, minimum, found);
        mtu = found;
        return isAbove;
    });
    if (message.empty())
        return;
    // Cancel means "do not show this again"; OK leaves the warning switched on for the next
    // device.
    if (Seams::prompt().message(driverPerformanceBoxText(message), "Potential Performance Issue Detected",
                                wxOK | wxCANCEL | wxICON_EXCLAMATION, this) == wxCANCEL)
        UncheckWarning(OptionsDlg::wReducedDriverPerformance);
}

int32_t TesselinkFrame::CheckForPotentialBufferIssuesGetValueHelper(const wxString& name)
{
    // The reader is created only if none is set, so one that is already in place is used and kept
    // for later calls. ReportReceiveBufferSizes treats a result of -1 as a failed read.
    if (!m_pKernelParameterReader)
        m_pKernelParameterReader = std::make_unique<ProcSysKernelParameterReader>();
    return m_pKernelParameterReader->read(name.ToStdString());
}

void TesselinkFrame::CheckForPotentialBufferIssues(va::Device* pDev)
{
    // The type can be asked for only through the GenICam device module, so the layout is tested
    // first. Devices other than "GEV" are left out because the buffers examined are those of the
    // network stack.
    if (!pDev->interfaceLayout.isValid() || pDev->interfaceLayout.read() != va::dilGenICam)
        return;
    const va::GenICam::DeviceModule deviceModule(pDev, "Base");
    if (!deviceModule.deviceType.isValid() || deviceModule.deviceType.readS() != "GEV")
        return;
    ReportReceiveBufferSizes();
}

void TesselinkFrame::ReportReceiveBufferSizes()
{
    const wxTextAttr logStyle(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    const int32_t udp = CheckForPotentialBufferIssuesGetValueHelper("net.inet.udp.recvspace");
    if (udp == -1) {
        WriteLogMessage("Error reading UDP network receive buffer size.\n", logStyle);
        return;
    }
    bool isUDPLow = false;
    // The line helpers return the text and set the flag in one call. Both flags must therefore be
    // filled before the decision about the message box further down.
    wxString report = "\n" + udpReceiveBufferLine(udp, isUDPLow);
    const int32_t raw = CheckForPotentialBufferIssuesGetValueHelper("net.inet.raw.recvspace");
    // A failure here drops the UDP line collected so far as well; the log then shows the error
    // instead of half a report.
    if (raw == -1) {
        WriteLogMessage("Error reading raw network receive buffer size.\n", logStyle);
        return;
    }
    bool isRawLow = false;
    report += rawReceiveBufferLine(raw, isRawLow);
    WriteLogMessage(report, logStyle);
    // The report is logged in any case, but the box needs three things: the warning is ticked, at
    // least one GenTL device is listed and one of the two buffers is low. Yes simply continues.
    if (!IsWarningChecked(OptionsDlg::wPotentialBufferIssues) || GetGenTLDeviceCount() == 0 || !(isUDPLow || isRawLow))
        return;
    switch (Seams::prompt().message(receiveBufferBoxText(report), "Low GEV/U3V Buffer Settings Detected",
                                    wxYES_NO | wxCANCEL | wxICON_EXCLAMATION, this)) {
    case wxNO:
        Close(true);
        break;
    case wxCANCEL:
        UncheckWarning(OptionsDlg::wPotentialBufferIssues);
        break;
    default:
        break;
    }
}

void TesselinkFrame::CheckForPotentialFirewallIssues()
{
    // The box is meant for one combination: the driver is installed, yet it lists no device. The
    // driver test must stay, because GetGenTLDeviceCount also returns 0 when there is no driver.
    if (!IsWarningChecked(OptionsDlg::wPotentialFirewallIssues) || !IsGenTLDriverInstalled() ||
        GetGenTLDeviceCount() != 0)
        return;
    const wxString text =
        "Potential problem detected:\n\nEven though the GenICam/GenTL capture driver is installed no compatible device "
        "could be detected. If you where expecting to see one or more GEV(GigE Vision) compliant device(s) please "
        "check your systems firewall and IP configuration as well as the network configuration on the devices you "
        "want to access (run 'Vendrox' to do this).\n\nApart from that you might want to run the 'Info' dialog to see "
        "if interfaces have been disabled that should be active!\n\nPress 'Yes' to continue anyway.\n\nPress 'No' to "
        "end this application and resolve the issue.\n\nPress 'Cancel' to continue anyway and never see this message "
        "again. You can later re-enable this message box under 'Settings -> Options...'.";
    switch (Seams::prompt().message(text, "No GenICam/GenTL Devices Detected", wxYES_NO | wxCANCEL | wxICON_EXCLAMATION,
                                    this)) {
    case wxNO:
        Close(true);
        break;
    case wxCANCEL:
        UncheckWarning(OptionsDlg::wPotentialFirewallIssues);
        break;
    default:
        break;
    }
}

// Returns wxOK when there is nothing to report, otherwise the button pressed: wxYES, wxNO or
// wxCANCEL. The caller has to act on it, as nothing is closed or switched off here. isGEVDevice is
// reset first and set by CheckGevInterfacesOfSystemModule once a matching GEV interface is found,
// whether or not the device turns out to be reachable.
int TesselinkFrame::CheckIfDeviceIsReachable(va::Device* pDev, bool& isGEVDevice)
{
    isGEVDevice = false;
    wxString collected;
    if (pDev->state.isValid() && pDev->state.read() == va::dsUnreachable)
        collected += unreachableStateText(pDev->serial.readS(), pDev->product.readS());
    const auto deviceInterfaceID = healthDeviceEntry<va::Property>(pDev, "InterfaceID");
    const auto deviceMAC = healthDeviceEntry<va::PropertyI64>(pDev, "DeviceMACAddress");
    // The question is whether the device can use the GenICam layout, not whether it is using it
    // now. Interface ID and MAC address are both required, as the walk below finds the interface
    // by the first and the device on it by the second.
    if (pDev->interfaceLayout.isValid() && supportsValue(pDev->interfaceLayout, va::dilGenICam) &&
        deviceInterfaceID.isValid() && deviceMAC.isValid()) {
        const std::string interfaceID = deviceInterfaceID.readS();
        const long long mac = deviceMAC.read();
        const long long systemCount = va::GenICam::SystemModule::getSystemModuleCount();
        for (long long i = 0; i < systemCount; ++i) {
            // The exception is caught inside the loop so that one producer without the needed
            // features does not stop the remaining system modules from being examined. The failure
            // is only logged and does not enter the collected text, so it opens no message box by
            // itself.
            try {
                collected += CheckGevInterfacesOfSystemModule(i, interfaceID, mac, isGEVDevice);
            } catch (const va::VexlorRiruvurException& e) {
                WriteErrorMessage(wxString::Format(
                    "Failed to configure GEV interfaces of system module %u for 'advanced device discovery'. "
                    "%s(numerical error representation: %d (%s)). The associated GenTL producer might not support a "
                    "GenICam file for the System-module and therefore the required properties are not available.\n",
                    static_cast<unsigned>(i), e.getErrorString(), e.getErrorCode(), e.getErrorCodeAsString()));
            }
        }
    }
    if (collected.empty())
        return wxOK;
    WriteErrorMessage(collected);
    return Seams::prompt().message(reachabilityBoxText(collected), "Unreachable Device Detected",
                                   wxYES_NO | wxCANCEL | wxCANCEL_DEFAULT | wxICON_EXCLAMATION, this);
}

wxString TesselinkFrame::CheckGevInterfacesOfSystemModule(long long systemIndex, const std::string& interfaceID,
                                                          long long mac, bool& isGEVDevice)
{
    const va::GenICam::SystemModule systemModule(systemIndex);
    const long long interfaceCount = std::min(systemModule.getInterfaceModuleCount(), kHealthMaxWalkEntries);
    for (long long j = 0; j < interfaceCount; ++j) {
        const va::GenICam::InterfaceModule im(systemModule, j);
        // All features read later without a further test must be valid here. The ID is compared
        // last, so it is read only after its own validity has been established.
        if (!im.interfaceID.isValid() || !im.interfaceType.isValid() || !im.deviceSelector.isValid() ||
            !im.gevInterfaceSubnetSelector.isValid() || !im.gevDeviceMACAddress.isValid() ||
            !im.gevDeviceSubnetMask.isValid() || !im.gevDeviceIPAddress.isValid() ||
            !im.gevInterfaceSubnetIPAddress.isValid() || im.interfaceID.readS() != interfaceID)
            continue;
        const std::string type = im.interfaceType.readS();
        if (type != "GigEVision" && type != "GEV")
            continue;
        isGEVDevice = true;
        const long long deviceCount = healthWalkCountOf(im.deviceSelector.read(va::plMaxValue), "DeviceSelector");
        bool isFound = false;
        for (long long d = 0; d < deviceCount && !isFound; ++d) {
            // The address features describe the device the selector points at, so the write must
            // come before the read. The loop stops without another write, which leaves the
            // selector on the matching device for the mask, IP address and device ID read below.
            im.deviceSelector.write(d);
            isFound = im.gevDeviceMACAddress.read() == mac;
        }
        // If the interface does not list the device, its address is unknown and no judgement is
        // made; an empty text means no complaint.
        if (!isFound)
            return wxString();
        const int64_t mask = im.gevDeviceSubnetMask.read();
        const int64_t ip = im.gevDeviceIPAddress.read();
        // Unicast discovery is optional. Without its three features the subnets are still
        // collected, just with no extra destinations.
        const bool hasUnicast = im.zvUnicastDeviceDiscoveryCommandCount.isValid() &&
                                im.zvUnicastDeviceDiscoveryCommandSelector.isValid() &&
                                im.zvUnicastDeviceDiscoveryDestinationIPAddress.isValid();
        std::vector<GevSubnet> subnets;
        const long long subnetCount =
            healthWalkCountOf(im.gevInterfaceSubnetSelector.read(va::plMaxValue), "GevInterfaceSubnetSelector");
        for (long long s = 0; s < subnetCount; ++s) {
            // Subnet address, mask and unicast entries all follow this selector, so it is written
            // before any of them is read. A missing mask feature is recorded as 0.
            im.gevInterfaceSubnetSelector.write(s);
            GevSubnet subnet;
            subnet.address = im.gevInterfaceSubnetIPAddress.read();
            subnet.mask = im.gevInterfaceSubnetMask.isValid() ? im.gevInterfaceSubnetMask.read() : 0;
            if (hasUnicast) {
                // The helper expects the highest index, while this feature holds a number of
                // commands, hence the subtraction: a count of 3 is passed as 2.
                const long long count = healthWalkCountOf(im.zvUnicastDeviceDiscoveryCommandCount.read() - 1,
                                                          "zvUnicastDeviceDiscoveryCommandCount");
                for (long long u = 0; u < count; ++u) {
                    im.zvUnicastDeviceDiscoveryCommandSelector.write(u);
                    subnet.unicastDestinations.push_back(im.zvUnicastDeviceDiscoveryDestinationIPAddress.read());
                }
            }
            subnets.push_back(std::move(subnet));
        }
        if (isGevDeviceReachable(ip, mask, subnets))
            return wxString();
        // The first matching GEV interface settles the result, so later interfaces are not
        // examined. The device ID only makes the message more precise and may be left blank.
        return invalidNetworkConfigurationText(im.deviceID.isValid() ? wxString(im.deviceID.read()) : wxString());
    }
    return wxString();
}

bool TesselinkFrame::DetectedBootSectionOnPelkanX(va::Device* pDev)
{
    // The null test must come first, since the model test and everything after it use the device.
    if (pDev == nullptr || !DevicePropertyHandler::IsPelkan_X(pDev))
        return false;
    // The same information sits in two places: GenICam devices offer it in their device control
    // category, others in the info list. Where the feature is missing, the answer is false.
    if (pDev->interfaceLayout.isValid() && pDev->interfaceLayout.read() == va::dilGenICam) {
        const va::GenICam::DeviceControl deviceControl(pDev, "Base");
        return deviceControl.zvDeviceFirmwareSource.isValid() &&
               deviceControl.zvDeviceFirmwareSource.readS() == "BootSection";
    }
    const auto source =
        healthFound<va::Property>(va::DeviceComponentLocator(pDev, va::dmltInfo), "zvDeviceFirmwareSource");
    return source.isValid() && source.readS() == "BootSection";
}

bool TesselinkFrame::StartKorbel(const std::string& serial, bool isForOneDevice)
{
    std::vector<std::string> argv;
    // The arguments are built and checked before anything is started; a serial that is turned down
    // is logged and no process is launched.
    if (!configurationToolArgv(serial, isForOneDevice, argv)) {
        WriteErrorMessage(wxString::Format("StartKorbel: serial '%s' is not passed to the configuration tool.\n",
                                           wxString::FromUTF8(serial)));
        return false;
    }
    std::string error;
    // A negative result means the start failed. A true return says that the tool was launched, not
    // that it has finished or succeeded.
    if (Seams::launcher().launch(argv, error) < 0) {
        WriteErrorMessage(wxString::Format("StartKorbel: %s: %s\n", argv.front(), wxString::FromUTF8(error)));
        return false;
    }
    return true;
}

// Returns true only when this application is being closed, so the caller must not go on with the
// device then. The text goes to the log before the box opens and stays there whatever the user
// answers.
bool TesselinkFrame::ShowOutdatedFirmwareMessage(va::Device* pDevice, bool isRebootRecommended)
{
    const bool isIncorrect = DevicePropertyHandler::IsKRV_CA_BN(pDevice);
    const std::string serial = pDevice->serial.readS();
    const wxString serialText = wxString::FromUTF8(serial);
    WriteErrorMessage(firmwareWarningLogLine(serialText, isIncorrect, isRebootRecommended));
    switch (Seams::prompt().message(firmwareWarningText(serialText, isIncorrect, isRebootRecommended),
                                    firmwareWarningCaption(isIncorrect), wxYES_NO | wxCANCEL | wxICON_EXCLAMATION,
                                    this)) {
    case wxCANCEL:
        UncheckWarning(OptionsDlg::wOutdatedFirmware);
        return false;
    case wxNO:
        StartKorbel(serial, true);
        // With incorrect firmware the application closes after the tool has been started.
        // Otherwise it keeps running and refreshes the device list.
        if (isIncorrect) {
            Close(true);
            return true;
        }
        UpdateDeviceList(true);
        return false;
    default:
        return false;
    }
}

bool TesselinkFrame::ShowRescueModeFirmwareMessageAndStartKorbel(va::Device* pDevice)
{
    // The cases are tried in order and the first match decides the text: the model table with its
    // MAC ranges, then the product name, then the Pelkan X test. Backup firmware remains when none
    // applies, so a new case must be placed with its overlap with the others in mind.
    RescueModeKind kind = RescueModeKind::backupFirmware;
    const auto& krvModels = deviceFamilyConstants().krvGigEModels;
    if (std::any_of(krvModels.begin(), krvModels.end(), [&](const auto& model) {
            return DevicePropertyHandler::IsKRV_CA_GEV(pDevice, model.modelCode, model.firstMAC, model.lastMAC);
        }))
        kind = RescueModeKind::krvGigE;
    else if (pDevice->product.readS().find("zvArdex3") != std::string::npos)
        kind = RescueModeKind::ardex3BootProgrammer;
    else if (DevicePropertyHandler::IsPelkan_X(pDevice))
        kind = RescueModeKind::pelkanXBootSection;
    switch (Seams::prompt().message(rescueModeText(kind), "Firmware Update needed.",
                                    wxYES_NO | wxCANCEL | wxICON_EXCLAMATION, this)) {
    case wxYES:
        // No single device is named here, unlike in the outdated firmware case. The application
        // closes afterwards, and true tells the caller so.
        StartKorbel(std::string(), false);
        Close(true);
        return true;
    case wxCANCEL:
        UncheckWarning(OptionsDlg::wDamagedFirmware);
        break;
    default:
        break;
    }
    // Reached by every answer but Yes, so a user who carries on still has the state of the device
    // recorded in red.
    WriteLogMessage(rescueModeLogLine(wxString::FromUTF8(pDevice->serial.readS()), pDevice->firmwareVersion.readS()),
                    wxTextAttr(*wxRED));
    return false;
}
