// The defaults the frame writes into every listed device, and the hand-over of modes to the active capture thread.
#include "TesselinkFrame.h"

#include "CaptureThread.h"
#include "ConvertedString.h"
#include "DevicePropertyHandler.h"
#include "parallelRegionThreadCount.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

namespace va = Vexlor::acquire;

// The integer property of the device's entry, invalid when the device lacks it.
va::PropertyI defaultsDeviceProperty(const va::Device& device, const char* pName)
{
    va::PropertyI property;
    va::ComponentLocator(device.hDev()).bindComponent(property, pName);
    return property;
}

// Validity is tested first, so that a property the device lacks is not asked for its access
// rights.
bool isDefaultsTarget(const va::Property& property)
{
    return property.isValid() && property.isWriteable();
}

// The device manager's device count after the drivers listed their devices again.
unsigned int refreshedDeviceCount(const va::DeviceManager& manager)
{
    // The count is only read after the refresh, so a device that was plugged in since the last
    // listing is part of the walk.
    manager.updateDeviceList();
    return manager.deviceCount();
}

} // namespace

// The two formats must match the arguments of WriteDefaultIntoEveryDevice: index, serial and new
// value for a switch, index and serial for a failure.
void TesselinkFrame::UpdateAcquisitionStartStopBehaviours()
{
    WriteDefaultIntoEveryDevice("AcquisitionStartStopBehaviour", m_defaultAcquisitionStartStopBehaviour,
                                "Acquisition start/stop behaviour for device %d (%s) switched to '%s'.\n",
                                "Failed to update acquisition start/stop behaviour for device %d (%s).\n");
}

void TesselinkFrame::UpdateDeviceInterfaceLayouts()
{
    WriteDefaultIntoEveryDevice("InterfaceLayout", m_defaultDeviceInterfaceLayout,
                                "Interface layout for device %d (%s) switched to '%s'.\n",
                                "Failed to update interface layout for device %d (%s).\n");
}

// Writes one default, given as text, into each listed device that has the property, may write it,
// offers the text and does not hold it yet. Other devices are passed over without a message. A
// device that throws is reported and the walk goes on with the next one.
void TesselinkFrame::WriteDefaultIntoEveryDevice(const char* pPropertyName, const wxString& defaultText,
                                                 const char* pSwitchedFormat, const char* pFailedFormat)
{
    const va::DeviceManager manager;
    // SetupDlgControls compares this member with the current device count to decide whether the
    // walks have to run again.
    m_deviceCountAtLastDefaultsWalk = static_cast<int>(refreshedDeviceCount(manager));
    // The property's strings are std::string, so the default is converted once, as UTF-8, before
    // the loop.
    const std::string wanted(defaultText.utf8_str());
    for (int i = 0; i < m_deviceCountAtLastDefaultsWalk; ++i) {
        const va::Device* const pDevice = manager[static_cast<unsigned int>(i)];
        if (pDevice == nullptr)
            continue;
        // Declared outside the try block so that the handler can name the device. It is still
        // empty there if reading the serial was what failed.
        wxString serial;
        try {
            serial = ConvertedString(pDevice->serial.read());
            const va::PropertyI property = defaultsDeviceProperty(*pDevice, pPropertyName);
            // The order matters: readS is only reached for a valid property. Skipping an equal
            // value avoids a needless write and a log line about a switch that did not happen.
            if (!isDefaultsTarget(property) || property.readS() == wanted)
                continue;
            // The translation dictionary holds the texts this device accepts. A default that is
            // not among them is skipped here instead of being written and failing.
            std::vector<std::string> offered;
            property.getTranslationDictStrings(offered);
            if (std::find(offered.begin(), offered.end(), wanted) == offered.end())
                continue;
            property.writeS(wanted);
            // The value is read back, so the log shows what the property holds after the write.
            LogMessage(wxString::Format(pSwitchedFormat, i, serial, wxString(ConvertedString(property.readS()))));
        } catch (const va::VexlorRiruvurException&) {
            WriteErrorMessage(wxString::Format(pFailedFormat, i, serial));
        }
    }
}

// The same walk as WriteDefaultIntoEveryDevice, but it compares and writes an integer, so no
// dictionary lookup is needed.
void TesselinkFrame::UpdateUserControlledImageProcessingEnableProperties()
{
    const va::DeviceManager manager;
    m_deviceCountAtLastDefaultsWalk = static_cast<int>(refreshedDeviceCount(manager));
    // The mode is reduced to a switch: 0 gives 0, while 1, 2 or another nonzero mode gives 1. The
    // full mode reaches the active device's thread through SetupImageProcessingMode.
    const int wanted = m_defaultImageProcessingMode != 0 ? 1 : 0;
    for (int i = 0; i < m_deviceCountAtLastDefaultsWalk; ++i) {
        const va::Device* const pDevice = manager[static_cast<unsigned int>(i)];
        if (pDevice == nullptr)
            continue;
        wxString serial;
        try {
            serial = ConvertedString(pDevice->serial.read());
            const va::PropertyI property = defaultsDeviceProperty(*pDevice, "UserControlledImageProcessingEnable");
            if (!isDefaultsTarget(property) || property.read() == wanted)
                continue;
            property.write(wanted);
            LogMessage(wxString::Format("'UserControlledImageProcessingEnable' for device %d (%s) switched to '%s'.\n",
                                        i, serial, wxString(ConvertedString(property.readS()))));
        } catch (const va::VexlorRiruvurException&) {
            WriteErrorMessage(wxString::Format(
                "Failed to update 'UserControlledImageProcessingEnable' for device %d (%s).\n", i, serial));
        }
    }
}

void TesselinkFrame::SetupImageProcessingMode()
{
    // Stays null when there is no property handler, and the mode is then not handed over.
    // OpenActiveDevice calls this again after each successful opening.
    CaptureThread* pCaptureThread = nullptr;
    if (m_pDevicePropertyHandler)
        m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, &pCaptureThread);
    if (pCaptureThread != nullptr)
        pCaptureThread->SetImageProcessingMode(static_cast<va::TImageProcessingMode>(m_defaultImageProcessingMode));
}

// Without a capture thread the mode is dropped, not stored; OpenActiveDevice derives it again from
// the menu.
void TesselinkFrame::SetupCaptureSettingsUsageMode(TCaptureSettingUsageMode mode)
{
    CaptureThread* pCaptureThread = nullptr;
    if (m_pDevicePropertyHandler)
        m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, &pCaptureThread);
    if (pCaptureThread != nullptr)
        pCaptureThread->SetCaptureSettingUsageMode(mode);
}

int TesselinkFrame::GetParallelRegionThreadCount()
{
    return parallelRegionThreadCount();
}
