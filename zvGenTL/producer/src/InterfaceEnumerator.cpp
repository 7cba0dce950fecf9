#include "praxen/InterfaceEnumerator.h"

#include "praxen/InterfaceModule.h"

#include <exception>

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

void InterfaceEnumerator::RemoveInterface(size_t index)
{
    std::unique_ptr<InterfaceModule> pInterface = std::move(m_interfaces.at(index));
    m_interfaces.erase(m_interfaces.begin() + static_cast<std::ptrdiff_t>(index));
    // A vanished interface goes even when a technology hook of its closing fails.
    std::exception_ptr failure;
    try {
        pInterface->Close();
    } catch (...) {
        failure = std::current_exception();
    }
    pInterface->GetAccessLock().lockWrite();
    pInterface.reset();
    if (failure)
        std::rethrow_exception(failure);
}
