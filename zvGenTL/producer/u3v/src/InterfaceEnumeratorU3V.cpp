/*
 * Announces USB3 Vision support in the System module's registers and keeps one interface module
 * per USB host controller. SetUp writes the registers and connects the libusb library;
 * UpdateInterfaceList then compares the controllers found with the modules it holds. A failed
 * connection is only logged, and every later update then returns without scanning.
 */
#include "u3v/InterfaceEnumeratorU3V.h"

#include "praxen/SystemModule.h"
#include "praxen/gentlFrame.h"
#include "u3v/InterfaceModuleU3V_libusbx.h"
#include "u3v/LibraryAdapter.h"
#include "u3v/osAbstractionUSB.h"

#include <algorithm>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"

namespace {

// The System module's registers of the technology.
constexpr uint64_t kGenCPVersionMajor = 0x20002FC;
constexpr uint64_t kGenCPVersionMinor = 0x2000300;
constexpr uint64_t kU3vVersionMajor = 0x200030C;
constexpr uint64_t kU3vVersionMinor = 0x2000310;
constexpr uint64_t kInterfaceTypeImplemented = 0x80000004;
constexpr uint32_t kInterfaceTypeU3VBit = 1u << 2;
constexpr uint64_t kVersionsImplemented = 0x80000008;
// Bits 0, 1, 4 and 5 together give 0x33.
constexpr uint32_t kVersionBits = (1u << 0) | (1u << 1) | (1u << 4) | (1u << 5);
constexpr uint64_t kIgnoreSelectorImplemented = 0x8000000C;
constexpr uint32_t kIgnoreSelectorU3VBit = 1u << 8;
// The technology's entry of zvInterfaceTechnologyToIgnoreSelector.
constexpr uint32_t kTechnologySelectorU3V = 8;

} // namespace

InterfaceEnumeratorU3V::InterfaceEnumeratorU3V() : InterfaceEnumerator("U3V", "the USB3 Vision 1.0.1 protocol") {}

InterfaceEnumeratorU3V::~InterfaceEnumeratorU3V()
{
    // The interfaces have to go before the library adapter, because their device modules still
    // call libusb through it while they are torn down. Left to the base class, they would be
    // destroyed after it.
    for (std::unique_ptr<InterfaceModule>& pInterface : m_interfaces) {
        pInterface.reset();
    }
    libusbx::LibraryAdapter::destroyInstance();
}

void InterfaceEnumeratorU3V::SetUp(SystemRegisters& registers, const zv::IgnoreTable& ignoreTable)
{
    InterfaceEnumerator::SetUp(registers, ignoreTable);
    // These registers are shared with other technologies, so the bits are ORed in and the ones
    // already set survive.
    registers.Write32(kInterfaceTypeImplemented, registers.Read32(kInterfaceTypeImplemented) | kInterfaceTypeU3VBit);
    registers.Write32(kVersionsImplemented, registers.Read32(kVersionsImplemented) | kVersionBits);
    registers.Write32(kIgnoreSelectorImplemented, registers.Read32(kIgnoreSelectorImplemented) | kIgnoreSelectorU3VBit);
    registers.Write32(kGenCPVersionMajor, 1);
    registers.Write32(kGenCPVersionMinor, 1);
    registers.Write32(kU3vVersionMajor, 1);
    registers.Write32(kU3vVersionMinor, 0);
    const auto entry = ignoreTable.find(GetTLType());
    // Only the exact text "I" ignores the technology; a missing entry or another text writes 0.
    const bool isIgnored = entry != ignoreTable.end() && entry->second == "I";
    // The selector entries are 32-bit registers in a row, so selector 8 lies 32 bytes after the
    // first.
    registers.Write32(systemRegisters::kInterfaceTechnologyToIgnoreEnable + 4 * kTechnologySelectorU3V,
                      isIgnored ? 1 : 0);
    try {
        if (m_candidates.empty()) {
            libusbx::LibraryAdapter::instance()->attach(*zv::producerLogWriter());
        } else {
            libusbx::LibraryAdapter::instance()->attach(*zv::producerLogWriter(), m_candidates);
        }
    } catch (const zv::Ezv& e) {
        zv::producerLogWriter()->writeError(
            "%s: Failed to connect to %s API(Reason: %s(%d)). USB3 Vision devices will not be available.\n", "SetUp",
            "libusb", e.getErrorString().c_str(), e.getErrorCode());
    }
}

bool InterfaceEnumeratorU3V::UpdateInterfaceList(const zv::IgnoreTable& ignoreTable)
{
    // Without the library the present list is left alone and reported as unchanged.
    if (!libusbx::LibraryAdapter::instance()->isInitialised()) {
        return false;
    }
    zv::producerLogWriter()->writeInformation("%s: Scanning for U3V interfaces...\n", "UpdateInterfaceList");
    std::vector<zv::USBHostControllerRecord> controllers;
    zv::getUSBHostControllers(controllers, m_sysfsRoot);
    bool changed = false;
    // Walks backwards, since removing an entry shifts only those behind it, which have been
    // visited already.
    for (size_t i = m_interfaces.size(); i > 0; --i) {
        const std::string id = m_interfaces[i - 1]->GetInterfaceID();
        const auto found = std::find_if(controllers.begin(), controllers.end(),
                                        [&id](const zv::USBHostControllerRecord& c) { return c.identifier == id; });
        if (found == controllers.end()) {
            RemoveInterface(i - 1);
            changed = true;
        } else {
            // Striking out the known controllers leaves just the new ones for the loop below. With
            // modules A and B and controllers B and C, A is removed, B is kept and C is created.
            controllers.erase(found);
        }
    }
    for (const zv::USBHostControllerRecord& controller : controllers) {
        auto pInterface = std::make_unique<InterfaceModuleU3V_libusbx>(controller);
        pInterface->SetDeviceUpdateListBehaviour(
            DeviceUpdateListBehaviourFromIgnoreTable(ignoreTable, controller.identifier));
        m_interfaces.push_back(std::move(pInterface));
        changed = true;
    }
    return changed;
}
