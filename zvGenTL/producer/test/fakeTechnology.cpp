#include "fakeTechnology.h"

#include "praxen/InterfaceEnumeratorGEV.h"
#include "praxen/InterfaceEnumeratorU3V.h"
#include "praxen/SystemModule.h"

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
    return {{InterfaceEnumeratorGEV().GetTLType(), InterfaceEnumeratorGEV().GetDescription(), {}},
            {InterfaceEnumeratorU3V().GetTLType(), InterfaceEnumeratorU3V().GetDescription(), {}}};
}

FakeState& state()
{
    static FakeState s_state{{}, defaultTechnologies(), {}};
    return s_state;
}

void record(const std::string& tlType, const char* operation)
{
    std::scoped_lock lock(state().mutex);
    state().events.push_back(tlType + ":" + operation);
}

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
    std::vector<FakeTechnology> technologies;
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind;
        std::string tlType;
        if (!(words >> kind))
            continue;
        if (!(words >> tlType))
            return false;
        std::string rest;
        std::getline(words >> std::ws, rest);
        if (kind == "enumerator") {
            technologies.push_back(FakeTechnology{tlType, rest, {}});
        } else if (kind == "interface") {
            auto it = std::find_if(technologies.begin(), technologies.end(),
                                   [&](const FakeTechnology& entry) { return entry.tlType == tlType; });
            std::istringstream parts(rest);
            FakeInterface entry;
            if (it == technologies.end() || !(parts >> entry.id))
                return false;
            std::getline(parts >> std::ws, entry.displayName);
            it->interfaces.push_back(entry);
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

FakeInterfaceEnumerator::FakeInterfaceEnumerator(const FakeTechnology& entry)
    : InterfaceEnumerator(entry.tlType, entry.description)
{
}

FakeInterfaceEnumerator::~FakeInterfaceEnumerator()
{
    record(GetTLType(), "deleted");
}

void FakeInterfaceEnumerator::SetUp(SystemRegisters&, const zv::IgnoreTable&)
{
    record(GetTLType(), "SetUp");
}

void FakeInterfaceEnumerator::CleanUp(SystemRegisters& registers)
{
    record(GetTLType(), "CleanUp");
    InterfaceEnumerator::CleanUp(registers);
}

void FakeInterfaceEnumerator::OnSystemModuleWrite(SystemRegisters&)
{
    record(GetTLType(), "OnSystemModuleWrite");
}

bool FakeInterfaceEnumerator::UpdateInterfaceList(const zv::IgnoreTable& ignoreTable)
{
    record(GetTLType(), "UpdateInterfaceList");
    const std::vector<FakeInterface> found = interfacesOf(GetTLType());
    bool changed = false;
    for (auto it = m_interfaces.begin(); it != m_interfaces.end();) {
        const std::string id = (*it)->GetInterfaceID();
        if (std::none_of(found.begin(), found.end(), [&](const FakeInterface& entry) { return entry.id == id; })) {
            (*it)->GetAccessLock().lockWrite();
            it = m_interfaces.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    for (const FakeInterface& interface : found) {
        if (std::any_of(m_interfaces.begin(), m_interfaces.end(),
                        [&](const auto& pInterface) { return pInterface->GetInterfaceID() == interface.id; }))
            continue;
        auto pInterface = std::make_unique<FakeInterfaceModule>(GetTLType(), interface);
        const auto entry = ignoreTable.find(interface.id);
        pInterface->SetDeviceUpdateListBehaviour(entry == ignoreTable.end() ? dulbNotConfigured
                                                 : entry->second == "I"     ? dulbForceIgnore
                                                                            : dulbForceEnumerate);
        m_interfaces.push_back(std::move(pInterface));
        changed = true;
    }
    return changed;
}

} // namespace zv::test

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
