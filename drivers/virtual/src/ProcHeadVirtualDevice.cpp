/*
 * Keeps the data that goes with one request: a list of user strings and private copies of some
 * buffer parts. SetUserData only stores the strings; they reach the property tree with the next
 * FlushRequestInfo. SetBufferPartData puts the address of its own copy into the description before
 * passing the part on, and GetPartCopy hands out that same copy.
 */
#include "virelo/ProcHeadVirtualDevice.h"

#include <cstring>

#include "base/Exceptions.h"
#include "driverframework/accessorHelpers.h"
#include "driverframework/propertyTreeCalls.h"

namespace zv {

using namespace treecalls;

ProcHeadVirtualDevice::ProcHeadVirtualDevice(HOBJ hRequestList, ProcHeadDriverView& driver)
    : CProcHead(hRequestList, driver)
{
    m_hUserData = boundEntry(GetInfoFirstEntry(), kUserDataInfoIndex);
}

ProcHeadVirtualDevice::~ProcHeadVirtualDevice() = default;

void ProcHeadVirtualDevice::FlushRequestInfo()
{
    CProcHead::FlushRequestInfo();
    // Without the property (INVALID_ID) the first call throws the tree's error. Values of an earlier image with more
    // strings must not stay behind.
    setValueCount(m_hUserData, m_userData.empty() ? 1 : static_cast<uint32_t>(m_userData.size()));
    if (m_userData.empty())
        writeString(m_hUserData, std::string());
    else
        WriteStringProperty(m_hUserData, m_userData, 0);
}

int ProcHeadVirtualDevice::SetBufferPartData(uint32_t partIndex, BufferPartInfo& description, uint32_t flags)
{
    if (partIndex == 0)
        return 0;
    const uint32_t partCount = getParam(GetBufferParts(), pidElementCount).value.uintRep;
    if (partIndex >= partCount)
        return 0;
    const bool isCopied = (flags & kDoNotCopyPartData) == 0;
    if (isCopied && partIndex >= kFirstCopiedPart && partIndex < kFirstCopiedPart + kCopiedPartCount) {
        // Checked before the cast, since -1 as size_t would ask for the largest possible
        // allocation.
        if (description.size < 0)
            throw EInternalError("SetBufferPartData: negative size " + std::to_string(description.size) +
                                 " of buffer part " + std::to_string(partIndex));
        const auto size = static_cast<size_t>(description.size);
        auto pCopy = std::make_unique<uint8_t[]>(size);
        if (size != 0)
            std::memcpy(pCopy.get(), description.pAddress, size);
        // The old copy is released only here, after the new one is filled, so a source inside the
        // old copy can still be read. Pointers obtained earlier from GetPartCopy for this part end
        // here.
        auto& pKept = m_pPartCopies[partIndex - kFirstCopiedPart];
        pKept = std::move(pCopy);
        description.pAddress = pKept.get();
    }
    return SetBufferPartInfo(partIndex, description, description.groupID != 0);
}

void ProcHeadVirtualDevice::SetUserData(const std::vector<std::string>& userData)
{
    if (&userData != &m_userData)
        m_userData = userData;
}

const uint8_t* ProcHeadVirtualDevice::GetPartCopy(uint32_t partIndex) const
{
    // A part within the range that has not been copied yet gives nullptr as well.
    if (partIndex < kFirstCopiedPart || partIndex >= kFirstCopiedPart + kCopiedPartCount)
        return nullptr;
    return m_pPartCopies[partIndex - kFirstCopiedPart].get();
}

} // namespace zv
