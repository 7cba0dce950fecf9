#include "praxen/TransportLayerLibInternalPort.h"

#include "praxen/stringListHelpers.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

TransportLayerLibInternalPort::TransportLayerLibInternalPort(ModuleType moduleType,
                                                             TransportLayerLibInternalPort* pParent)
    : m_moduleType(moduleType), m_pParent(pParent)
{
}

void TransportLayerLibInternalPort::SetParent(TransportLayerLibInternalPort* pParent)
{
    m_pParent = pParent;
    OnSetParent(pParent);
}

void TransportLayerLibInternalPort::GetPortURL(char* pBuffer, size_t* piSize)
{
    std::vector<std::string> urls;
    for (const ModuleURLInfo& info : GetModuleDescriptionTable().GetDescriptions(m_moduleType))
        urls.push_back(zv::sprintf("%s?SchemaVersion=%u.%u.0", info.url.c_str(), info.schemaVersionMajor,
                                   info.schemaVersionMinor));
    zv::CopyStringListToUserBuffer(pBuffer, piSize, urls);
}

uint32_t TransportLayerLibInternalPort::GetNumPortURLs()
{
    return static_cast<uint32_t>(GetModuleDescriptionTable().GetDescriptions(m_moduleType).size());
}

const zv::PortURLInfo& TransportLayerLibInternalPort::GetPortURLInfo(uint32_t index)
{
    return GetModuleDescriptionTable().GetDescriptions(m_moduleType).at(index);
}

void TransportLayerLibInternalPort::ReadDescription(uint64_t address, void* pBuffer, size_t* piSize) const
{
    const std::vector<ModuleURLInfo>& descriptions = GetModuleDescriptionTable().GetDescriptions(m_moduleType);
    const char* typeText = ModuleTypeToString(m_moduleType);
    if (descriptions.empty())
        throw zv::ETLNotImplemented(
            zv::sprintf("This module type(%s) does not define an XML description file", typeText));
    const uint64_t index = (address - kDescriptionWindowAddress) / kDescriptionWindowBytes;
    if (index >= descriptions.size()) {
        const uint64_t lastWindow = kDescriptionWindowAddress + (descriptions.size() - 1) * kDescriptionWindowBytes;
        throw zv::ETLInvalidAddress(
            zv::sprintf("Invalid address while accessing module type %s(got: 0x%lx, last valid address: 0x%lx)",
                        typeText, address, lastWindow + descriptions.back().text.size()));
    }
    const ModuleURLInfo& description = descriptions[index];
    const uint64_t windowStart = kDescriptionWindowAddress + index * kDescriptionWindowBytes;
    const uint64_t offset = address - windowStart;
    const size_t size = description.text.size();
    if (offset > size)
        throw zv::ETLInvalidAddress(
            zv::sprintf("Invalid address while accessing module type %s(got: 0x%lx, max in this section: 0x%lx)",
                        typeText, address, windowStart + size));
    // Compared with what remains, so that no requested size wraps the sum around.
    if (*piSize > size - offset)
        throw zv::ETLInvalidParameter(zv::sprintf("Too much data requested while accessing module type %s(asked "
                                                  "for: %zu bytes starting at 0x%lx, but only %lu of valid address "
                                                  "space remains)",
                                                  typeText, *piSize, address, size - offset));
    if (*piSize != 0)
        std::memcpy(pBuffer, description.text.data() + offset, *piSize);
}

void TransportLayerLibInternalPort::Read(uint64_t address, void* pBuffer, size_t* piSize)
{
    if (address >= kDescriptionWindowAddress) {
        ReadDescription(address, pBuffer, piSize);
        return;
    }
    const size_t requested = *piSize;
    size_t count = 0;
    {
        std::scoped_lock lock(m_registerLock);
        size_t sectionSize = 0;
        size_t offset = 0;
        const uint8_t* pSection = GetRegisterMemory(address, nullptr, &sectionSize, &offset);
        if (sectionSize == 0 || offset > sectionSize)
            throw zv::ETLInvalidAddress(
                zv::sprintf("Invalid address(0x%lx) or size(%zu) while accessing module type %s", address, requested,
                            ModuleTypeToString(m_moduleType)));
        count = std::min(requested, sectionSize - offset);
        if (count != 0)
            std::memcpy(pBuffer, pSection + offset, count);
    }
    if (count < requested) {
        *piSize = count;
        throw zv::ETLInvalidAddress(zv::sprintf(
            "Attempt to read too much data (attempted: %zu, possible at address 0x%lx: %zu) while accessing module "
            "type %s",
            requested, address, count, ModuleTypeToString(m_moduleType)));
    }
}

void TransportLayerLibInternalPort::Write(uint64_t address, const void* pBuffer, size_t* piSize)
{
    const size_t requested = *piSize;
    size_t count = 0;
    {
        std::scoped_lock lock(m_registerLock);
        uint32_t writable = 0;
        size_t sectionSize = 0;
        size_t offset = 0;
        uint8_t* pSection = GetRegisterMemory(address, &writable, &sectionSize, &offset);
        if (address >= kDescriptionWindowAddress || sectionSize == 0 || offset >= sectionSize)
            throw zv::ETLInvalidAddress(
                zv::sprintf("Invalid address(0x%lx) or size(%zu) while accessing module type %s", address, requested,
                            ModuleTypeToString(m_moduleType)));
        if (writable == 0)
            throw zv::ETLAccessDenied(
                zv::sprintf("Attempt to write to a read-only location (address: 0x%lx) while accessing module type %s",
                            address, ModuleTypeToString(m_moduleType)));
        count = std::min(requested, sectionSize - offset);
        if (count != 0)
            std::memcpy(pSection + offset, pBuffer, count);
        OnWrite(address, count);
    }
    if (count < requested) {
        *piSize = count;
        throw zv::ETLInvalidAddress(zv::sprintf(
            "Attempt to write too much data (attempted: %zu, possible at address 0x%lx: %zu) while accessing module "
            "type %s",
            requested, address, count, ModuleTypeToString(m_moduleType)));
    }
}

uint8_t* TransportLayerLibInternalPort::GetRegisterMemory(uint64_t, uint32_t* pWritable, size_t* pSectionSize,
                                                          size_t* pOffset)
{
    if (pWritable)
        *pWritable = 0;
    if (pSectionSize)
        *pSectionSize = 0;
    if (pOffset)
        *pOffset = 0;
    return nullptr;
}

void TransportLayerLibInternalPort::OnWrite(uint64_t, size_t) {}

void TransportLayerLibInternalPort::OnSetParent(TransportLayerLibInternalPort*) {}

void TransportLayerLibInternalPort::OnWriteCompleted() {}
