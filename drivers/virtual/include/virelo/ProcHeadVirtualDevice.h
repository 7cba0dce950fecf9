#pragma once

#include "driverframework/CProcHead.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zv {

// The processing head of a simulated camera's request: publishes the request's "UserData" strings (entry 10 of its
// "Info" list) and owns the request's copies of buffer parts 2 and 3, so that an application may read or change a
// delivered part without touching the driver's shared data. The completion thread sets the user data and the
// generator thread publishes the parts before the request is handed on; the driver core reads the head afterwards,
// so the head keeps no lock of its own.
class ProcHeadVirtualDevice : public CProcHead
{
public:
    // Entry of the request's "Info" list that holds "UserData".
    static constexpr uint32_t kUserDataInfoIndex = 10;
    // SetBufferPartData flag: the description's data is published as it is, without a copy.
    static constexpr uint32_t kDoNotCopyPartData = 0x1;

    ProcHeadVirtualDevice(HOBJ hRequestList, ProcHeadDriverView& driver);
    ~ProcHeadVirtualDevice() override;

    // The base's information values, then the user data as the values of "UserData", one per string (the value
    // count follows the list, one empty value for none). Without a "UserData" property the tree's invalid-handle
    // error is thrown.
    void FlushRequestInfo() override;

    // Publishes part partIndex (0-based; 0, the image, is written by the caller directly) when the request has that
    // many parts. Parts 1 and 2 are copied into memory of this head unless flags holds kDoNotCopyPartData, and
    // description then refers to the copy. The base's part writer's result; 0 when nothing was written.
    int SetBufferPartData(uint32_t partIndex, BufferPartInfo& description, uint32_t flags);
    void SetUserData(const std::vector<std::string>& userData);
    const std::vector<std::string>& GetUserData() const { return m_userData; }
    // The head's copy of part partIndex (1 or 2); null while it has none.
    const uint8_t* GetPartCopy(uint32_t partIndex) const;

private:
    // Parts with a copy of their own: 1 and 2.
    static constexpr uint32_t kFirstCopiedPart = 1;
    static constexpr uint32_t kCopiedPartCount = 2;

    std::vector<std::string> m_userData;
    HOBJ m_hUserData = INVALID_ID;
    std::unique_ptr<uint8_t[]> m_pPartCopies[kCopiedPartCount];
};

} // namespace zv
