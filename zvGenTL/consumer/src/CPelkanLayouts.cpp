#include "gentlconsumer/CPelkan.h"

#include "base/Exceptions.h"
#include "gentlconsumer/CGenTLFunc.h"

namespace zv {

namespace {

constexpr uint32_t kFamilyStandardLayout = 0x10002;

bool hasExtendedLayout(uint32_t familyCode)
{
    switch (familyCode) {
    case 0x10003:
    case 0x10005:
    case 0x10006:
    case 0x10007:
    case 0x10009:
        return true;
    default:
        return false;
    }
}

} // namespace

// The classic layouts join here as their classes land; until then the families that have one refuse the
// "DeviceSpecific" layout instead of opening with another.
std::unique_ptr<CGenTLFunc> CPelkan::CreateDefaultDeviceSpecificFunc(CDriver* /*pDriver*/, uint32_t familyCode)
{
    if (familyCode == kFamilyStandardLayout || hasExtendedLayout(familyCode))
        throw EFeatureNotAvailable("The 'DeviceSpecific' interface layout of this device family is not available in "
                                   "this driver");
    return nullptr;
}

} // namespace zv
