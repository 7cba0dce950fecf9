// The device-specific function object of each family of the maker's cameras.
#include "gentlconsumer/CPelkan.h"

#include "gentlconsumer/CPelkanSFunc.h"
#include "gentlconsumer/CPelkanXFunc.h"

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

// The classic layout of the family: S for the standard models, X for the extended ones, none for the others.
std::unique_ptr<CGenTLFunc> CPelkan::CreateDefaultDeviceSpecificFunc(CDriver* pDriver, uint32_t familyCode)
{
    if (familyCode == kFamilyStandardLayout)
        return std::make_unique<CPelkanSFunc>(pDriver);
    if (hasExtendedLayout(familyCode))
        return std::make_unique<CPelkanXFunc>(pDriver);
    return nullptr;
}

} // namespace zv
