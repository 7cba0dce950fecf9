/*
 * Keeps one process-wide description of technologies, interfaces and cameras, and lets fake
 * enumerators and interface modules bring their lists in line with it. Tests edit the description
 * through the setters or a script; the modules notice at their next update, when they copy the
 * entries they need and compare them by ID with what they already hold. The same state collects
 * the event log. Its single mutex is not recursive, so it is held just long enough to copy or
 * edit, and not while modules are created or deleted, because their destructors log events.
 */
#include "fakeTechnology.h"

#include "fakeDevice.h"

#include "praxen/DeviceModule.h"
#include "praxen/SystemModule.h"
#include "praxen/gentlFrame.h"

#include "base/Exceptions.h"
#include "gentlcommon/genTLHelpers.h"

#include <algorithm>
#include <mutex>
#include <sstream>

namespace zv::test {

namespace {

struct FakeState
{
    // Guards every field.
    std::mutex mutex;
    std::vector<FakeTechnology> technologies;
    std::vector<std::string> events;
};

std::vector<FakeTechnology> defaultTechnologies()
{
    return {{"GEV", "the GigE Vision(Filter driver and Socket) 2.1 protocol", {}},
            {"U3V", "the USB3 Vision 1.0.1 protocol", {}}};
}

FakeState& state()
{
    // Built on first use, so it is ready however early a caller comes, and the language makes that
    // first call thread-safe.
    static FakeState s_state{{}, defaultTechnologies(), {}};
    return s_state;
}

// The FakeInterface entry with that ID; null when none. With the state's mutex held.
FakeInterface* interfaceEntry(const std::string& interfaceID)
{
    for (FakeTechnology& technology : state().technologies) {
        for (FakeInterface& entry : technology.interfaces) {
            if (entry.id == interfaceID)
                return &entry;
        }
    }
    return nullptr;
}

// The first camera with that ID across all technologies and interfaces, null when none. The caller
// holds the state's mutex and drops the pointer before unlocking, since a setter may replace the
// vectors it points into.
FakeDevice* deviceEntry(const std::string& deviceID)
{
    for (FakeTechnology& technology : state().technologies) {
        for (FakeInterface& entry : technology.interfaces) {
            for (FakeDevice& device : entry.devices) {
                if (device.id == deviceID)
                    return &device;
            }
        }
    }
    return nullptr;
}

// Returns a copy, so the caller can go on after the mutex is released; an unknown interface gives
// an empty list, the same as an interface without cameras.
std::vector<FakeDevice> devicesOf(const std::string& interfaceID)
{
    std::scoped_lock lock(state().mutex);
    const FakeInterface* pEntry = interfaceEntry(interfaceID);
    return pEntry ? pEntry->devices : std::vector<FakeDevice>{};
}

// The first technology with this type decides; an unknown type gives an empty list, which makes an
// enumerator drop all its interfaces.
std::vector<FakeInterface> interfacesOf(const std::string& tlType)
{
    std::scoped_lock lock(state().mutex);
    for (const FakeTechnology& entry : state().technologies) {
        if (entry.tlType == tlType)
            return entry.interfaces;
    }
    return {};
}

} // namespace

void setFakeTechnologies(const std::vector<FakeTechnology>& technologies)
{
    std::scoped_lock lock(state().mutex);
    state().technologies = technologies;
}

void setFakeInterfaces(const std::string& tlType, const std::vector<FakeInterface>& interfaces)
{
    std::scoped_lock lock(state().mutex);
    for (FakeTechnology& entry : state().technologies) {
        if (entry.tlType == tlType)
            entry.interfaces = interfaces;
    }
}

void setFakeDevices(const std::string& interfaceID, const std::vector<FakeDevice>& devices)
{
    std::scoped_lock lock(state().mutex);
    // An unknown interface ID is ignored without a sign to the caller, so the interface has to be
    // set up first.
    if (FakeInterface* pEntry = interfaceEntry(interfaceID))
        pEntry->devices = devices;
}

bool changeFakeDevice(const std::string& deviceID, const std::function<void(FakeDevice&)>& change)
{
    std::scoped_lock lock(state().mutex);
    FakeDevice* pDevice = deviceEntry(deviceID);
    // The callback runs with the state's mutex held. It must not call the other functions here
    // that lock it, such as recordFakeEvent or findFakeDevice, or the thread blocks on itself.
    if (pDevice)
        change(*pDevice);
    return pDevice != nullptr;
}

bool findFakeDevice(const std::string& deviceID, FakeDevice& device)
{
    std::scoped_lock lock(state().mutex);
    const FakeDevice* pDevice = deviceEntry(deviceID);
    if (pDevice)
        device = *pDevice;
    // When the camera is gone, the caller's object stays as it was.
    return pDevice != nullptr;
}

void recordFakeEvent(const std::string& who, const std::string& operation)
{
    std::scoped_lock lock(state().mutex);
    state().events.push_back(who + ":" + operation);
}

void resetFakeTechnologies()
{
    std::scoped_lock lock(state().mutex);
    state().technologies = defaultTechnologies();
    state().events.clear();
}

std::vector<std::string> fakeTechnologyEvents()
{
    std::scoped_lock lock(state().mutex);
    return state().events;
}

void clearFakeTechnologyEvents()
{
    std::scoped_lock lock(state().mutex);
    state().events.clear();
}

bool scriptFakeTechnologies(const std::string& script)
{
    // Everything is built in this local list and handed over after the last line, which is why a
    // bad line can simply return false.
    std::vector<FakeTechnology> technologies;
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind;
        std::string tlType;
        // Blank lines are skipped; a line with a single word is an error.
        if (!(words >> kind))
            continue;
        if (!(words >> tlType))
            return false;
        // The remainder after the second word, inner spaces kept and leading ones dropped. It
        // stays empty when nothing follows.
        std::string rest;
        std::getline(words >> std::ws, rest);
        if (kind == "enumerator") {
            technologies.push_back(FakeTechnology{tlType, rest, {}});
        } else if (kind == "interface") {
            // The technology must come from an earlier line. With "interface GEV if0 Interface 0",
            // tlType is "GEV", the ID is "if0" and the display name is "Interface 0".
            auto it = std::find_if(technologies.begin(), technologies.end(),
                                   [&](const FakeTechnology& entry) { return entry.tlType == tlType; });
            std::istringstream parts(rest);
            FakeInterface entry({}, {});
            if (it == technologies.end() || !(parts >> entry.id))
                return false;
            std::getline(parts >> std::ws, entry.displayName);
            it->interfaces.push_back(entry);
        } else if (kind == "device") {
            // The second word is the interface ID here.
            FakeInterface* pInterface = nullptr;
            // The loops do not stop at a match, so with duplicate IDs the camera goes to the
            // interface scripted last.
            for (FakeTechnology& technology : technologies) {
                for (FakeInterface& entry : technology.interfaces) {
                    if (entry.id == tlType)
                        pInterface = &entry;
                }
            }
            std::istringstream parts(rest);
            FakeDevice device;
            if (pInterface == nullptr || !(parts >> device.id))
                return false;
            // Both words are optional: a failed extraction at the end of the line leaves the
            // string alone, so the defaults of FakeDevice remain. The result is deliberately not
            // tested.
            parts >> device.serial >> device.model;
            pInterface->devices.push_back(device);
        } else if (kind == "register") {
            // The second word is the device ID here.
            FakeDevice* pDevice = nullptr;
            for (FakeTechnology& technology : technologies) {
                for (FakeInterface& entry : technology.interfaces) {
                    for (FakeDevice& device : entry.devices) {
                        if (device.id == tlType)
                            pDevice = &device;
                    }
                }
            }
            std::istringstream parts(rest);
            uint64_t address = 0;
            uint32_t value = 0;
            // The hex flag stays set on the stream and applies to both numbers: "register cam0 A00
            // 1F" stores 31 at address 2560. A value that does not fit 32 bits fails the
            // extraction and rejects the script.
            if (pDevice == nullptr || !(parts >> std::hex >> address >> value))
                return false;
            // A second line for the same address replaces the first value.
            pDevice->remoteRegisters[address] = value;
        } else {
            return false;
        }
    }
    setFakeTechnologies(technologies);
    return true;
}

FakeInterfaceModule::FakeInterfaceModule(const std::string& tlType, const FakeInterface& entry)
    : m_tlType(tlType), m_displayName(entry.displayName)
{
    Registers().WriteText(interfaceRegisters::kInterfaceID, interfaceRegisters::kInterfaceIDBytes, entry.id);
    Registers().Write32(interfaceRegisters::kInterfaceType, zv::TLTypeFromString(tlType));
}

FakeInterfaceModule::~FakeInterfaceModule()
{
    recordFakeEvent(GetInterfaceID(), "deleted");
}

// Compares the modules held with the cameras that answer now: first it updates or deletes the
// existing ones, then it appends the new ones. Returns whether the list or the lost state of a
// module changed.
bool FakeInterfaceModule::UpdateDeviceList(uint64_t timeoutMs)
{
    const std::string interfaceID = GetInterfaceID();
    // Logged before the checks, so refused and ignored calls show up in the events too.
    recordFakeEvent(interfaceID, "UpdateDeviceList(" + std::to_string(timeoutMs) + ")");
    if (GetOpenCount() == 0)
        throw zv::ETLInvalidHandle("Interface '" + interfaceID + "' is not open");
    if (IsIgnored()) {
        producerLogWriter()->writeInformation("%s: Explicitly ignoring interface '%s' during device enumeration.\n",
                                              "UpdateDeviceList", interfaceID.c_str());
        UpdateSelectedDeviceInfo();
        return false;
    }
    // A snapshot taken under the mutex and used without it: deleting a device module below logs an
    // event, which needs the same mutex.
    const std::vector<FakeDevice> found = devicesOf(interfaceID);
    const auto answers = [&](const std::string& deviceID) {
        return std::any_of(found.begin(), found.end(),
                           [&](const FakeDevice& device) { return device.id == deviceID && device.answers; });
    };
    bool changed = false;
    // The index moves on only when the module stays. After a deletion the next module has slid
    // into position i and must be looked at there.
    for (size_t i = 0; i < GetDevices().size();) {
        DeviceModule& device = *GetDevices()[i];
        if (answers(device.GetDeviceID())) {
            // The old lost state has to be read before it is overwritten; a camera that comes back
            // counts as a change, one that was there all along does not.
            changed = changed || device.IsLost();
            device.SetLost(false);
        } else if (device.IsOpen() && !IsAutoDeleteLostDevicesEnabled()) {
            // An open module is kept and marked lost when automatic deletion is off, because a
            // client still uses it. Only the first update that misses the camera reports a change.
            changed = changed || !device.IsLost();
            device.SetLost(true);
        } else {
            DeleteDevice(i);
            changed = true;
            continue;
        }
        ++i;
    }
    for (const FakeDevice& device : found) {
        // The lookup by ID skips modules that survived the loop above, and also a second entry
        // with the same ID in the snapshot.
        if (device.answers && FindDevice(device.id) == nullptr) {
            AppendDevice(std::make_unique<FakeDeviceModule>(this, device));
            changed = true;
        }
    }
    UpdateAccessibleDeviceCount();
    std::ostringstream summary;
    WriteDeviceListSummary(summary);
    producerLogWriter()->writeInformation("%s: %s\n", "UpdateDeviceList", summary.str().c_str());
    UpdateSelectedDeviceInfo();
    return changed;
}

FakeInterfaceEnumerator::FakeInterfaceEnumerator(const FakeTechnology& entry)
    : InterfaceEnumerator(entry.tlType, entry.description)
{
}

FakeInterfaceEnumerator::~FakeInterfaceEnumerator()
{
    recordFakeEvent(GetTLType(), "deleted");
}

void FakeInterfaceEnumerator::SetUp(SystemRegisters&, const zv::IgnoreTable&)
{
    recordFakeEvent(GetTLType(), "SetUp");
}

void FakeInterfaceEnumerator::CleanUp(SystemRegisters& registers)
{
    // Logged ahead of the base call, so this event precedes those of modules deleted during the
    // clean-up.
    recordFakeEvent(GetTLType(), "CleanUp");
    InterfaceEnumerator::CleanUp(registers);
}

void FakeInterfaceEnumerator::OnSystemModuleWrite(SystemRegisters&)
{
    recordFakeEvent(GetTLType(), "OnSystemModuleWrite");
}

// Works like the device-list update: vanished interfaces go first, new ones follow in the order of
// the description. A module that stays is left untouched, so a new display name or a changed
// ignore table does not reach it.
bool FakeInterfaceEnumerator::UpdateInterfaceList(const zv::IgnoreTable& ignoreTable)
{
    recordFakeEvent(GetTLType(), "UpdateInterfaceList");
    const std::vector<FakeInterface> found = interfacesOf(GetTLType());
    bool changed = false;
    for (size_t i = 0; i < m_interfaces.size();) {
        const std::string id = m_interfaces[i]->GetInterfaceID();
        if (std::none_of(found.begin(), found.end(), [&](const FakeInterface& entry) { return entry.id == id; })) {
            RemoveInterface(i);
            changed = true;
        } else {
            ++i;
        }
    }
    for (const FakeInterface& interface : found) {
        if (std::any_of(m_interfaces.begin(), m_interfaces.end(),
                        [&](const auto& pInterface) { return pInterface->GetInterfaceID() == interface.id; }))
            continue;
        auto pInterface = std::make_unique<FakeInterfaceModule>(GetTLType(), interface);
        // Set before the module joins the list, so it is never listed without its update
        // behaviour.
        pInterface->SetDeviceUpdateListBehaviour(DeviceUpdateListBehaviourFromIgnoreTable(ignoreTable, interface.id));
        m_interfaces.push_back(std::move(pInterface));
        changed = true;
    }
    return changed;
}

} // namespace zv::test

// The factory for the enumerators, one per technology in the description at the time of the call.
// An enumerator takes over only the type and description text; its interfaces are looked up by
// type at each update, so later calls of setFakeInterfaces still reach it.
std::vector<std::unique_ptr<InterfaceEnumerator>> CreateInterfaceEnumerators()
{
    std::vector<zv::test::FakeTechnology> technologies;
    {
        std::scoped_lock lock(zv::test::state().mutex);
        technologies = zv::test::state().technologies;
    }
    std::vector<std::unique_ptr<InterfaceEnumerator>> enumerators;
    for (const zv::test::FakeTechnology& entry : technologies)
        enumerators.push_back(std::make_unique<zv::test::FakeInterfaceEnumerator>(entry));
    return enumerators;
}
