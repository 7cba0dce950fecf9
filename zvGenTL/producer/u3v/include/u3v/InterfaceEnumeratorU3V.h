#pragma once

#include "praxen/InterfaceEnumerator.h"

#include <string>
#include <vector>

// The USB3 Vision enumerator: connects libusb at set-up and keeps one interface module per USB host controller.
// Runs under the global producer lock.
class InterfaceEnumeratorU3V : public InterfaceEnumerator
{
public:
    InterfaceEnumeratorU3V();
    // Destroys the process-wide libusb adapter, so that a later use creates a fresh one.
    ~InterfaceEnumeratorU3V() override;

    // The System module's U3V entries and versions, the technology's ignore flag from the table ("U3V" = "I"), then
    // libusb; a libusb that cannot be connected is logged once and leaves the technology without interfaces.
    void SetUp(SystemRegisters& registers, const zv::IgnoreTable& ignoreTable) override;
    // Closed and deleted vanished controllers, appended new ones (behaviour from the table by InterfaceID).
    bool UpdateInterfaceList(const zv::IgnoreTable& ignoreTable) override;
    // Test seams: the sysfs root of the controller scan ("/sys" by default) and the libusb candidates that SetUp
    // tries in place of the search list.
    void SetSysfsRootForTesting(const std::string& root) { m_sysfsRoot = root; }
    void SetLibUSBCandidatesForTesting(const std::vector<std::string>& candidates) { m_candidates = candidates; }

private:
    std::string m_sysfsRoot = "/sys";
    std::vector<std::string> m_candidates;
};
