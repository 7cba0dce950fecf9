#pragma once

#include "praxen/InterfaceEnumerator.h"
#include "praxen/InterfaceModule.h"

#include <string>
#include <vector>

namespace zv::test {

// An interface that a fake enumerator finds.
struct FakeInterface
{
    std::string id;
    std::string displayName;
};

// A technology of the fake: its TL type, protocol description and the interfaces it finds now.
struct FakeTechnology
{
    std::string tlType;
    std::string description;
    std::vector<FakeInterface> interfaces;
};

// The technologies that CreateInterfaceEnumerators makes from now on; at first GEV and U3V with the producer's
// descriptions and no interfaces.
void setFakeTechnologies(const std::vector<FakeTechnology>& technologies);
// Changes what the enumerators of tlType find at their next update.
void setFakeInterfaces(const std::string& tlType, const std::vector<FakeInterface>& interfaces);
// Back to the first state, events cleared.
void resetFakeTechnologies();

// What the fake enumerators did, in order: "<TLType>:<operation>" with SetUp, CleanUp, OnSystemModuleWrite,
// UpdateInterfaceList and deleted.
std::vector<std::string> fakeTechnologyEvents();
void clearFakeTechnologyEvents();

// Reads a script of lines "enumerator <TLType> <description>" and "interface <TLType> <ID> <display name>" into
// the technologies; false for a line of any other form (nothing changes then).
bool scriptFakeTechnologies(const std::string& script);

class FakeInterfaceModule : public InterfaceModule
{
public:
    FakeInterfaceModule(const std::string& tlType, const FakeInterface& entry);

    std::string GetTLType() const override { return m_tlType; }
    std::string GetDisplayName() const override { return m_displayName; }

private:
    const std::string m_tlType;
    const std::string m_displayName;
};

class FakeInterfaceEnumerator : public InterfaceEnumerator
{
public:
    explicit FakeInterfaceEnumerator(const FakeTechnology& entry);
    ~FakeInterfaceEnumerator() override;

    void SetUp(SystemRegisters& registers, const zv::IgnoreTable& ignoreTable) override;
    void CleanUp(SystemRegisters& registers) override;
    void OnSystemModuleWrite(SystemRegisters& registers) override;
    // Keeps one module per interface of the technology: vanished ones deleted, new ones appended with
    // their device-update behaviour from the ignore table.
    bool UpdateInterfaceList(const zv::IgnoreTable& ignoreTable) override;
};

} // namespace zv::test
