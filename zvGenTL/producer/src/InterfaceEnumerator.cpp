#include "praxen/InterfaceEnumerator.h"

#include "praxen/InterfaceModule.h"

InterfaceEnumerator::InterfaceEnumerator(std::string tlType, std::string description)
    : m_tlType(std::move(tlType)), m_description(std::move(description))
{
}

InterfaceEnumerator::~InterfaceEnumerator() = default;

void InterfaceEnumerator::SetUp(SystemRegisters&, const zv::IgnoreTable&) {}

void InterfaceEnumerator::CleanUp(SystemRegisters&)
{
    for (const std::unique_ptr<InterfaceModule>& pInterface : m_interfaces) {
        if (pInterface)
            pInterface->GetAccessLock().lockWrite();
    }
    for (std::unique_ptr<InterfaceModule>& pInterface : m_interfaces)
        pInterface.reset();
}

void InterfaceEnumerator::OnSystemModuleWrite(SystemRegisters&) {}
