#include "deviceFamilyRules.h"

namespace {

constexpr size_t kZVPieceCount = 4;
constexpr size_t kZVPieceLengths[kZVPieceCount] = {3, 6, 6, 4};

} // namespace

wxArrayString splitEscaped(const wxString& text, wxUniChar separator)
{
    return wxSplit(text, separator, '\\');
}

bool usesZVFormat(const wxString& text, wxArrayString* pParts)
{
    const wxArrayString pieces = splitEscaped(text, '-');
    if (pParts != nullptr)
        *pParts = pieces;
    if (pieces.size() != kZVPieceCount)
        return false;
    for (size_t i = 0; i < kZVPieceCount; ++i)
        if (pieces[i].length() != kZVPieceLengths[i])
            return false;
    return true;
}

bool isSpecificType(const wxString& text, const wxString& type)
{
    wxArrayString pieces;
    if (!usesZVFormat(text, &pieces))
        return false;
    return type.empty() || pieces[kZVPieceCount - 1].StartsWith(type);
}

wxString productFromManufacturerInfo(const wxString& information)
{
    const wxArrayString pieces = splitEscaped(information, ';');
    if (pieces.empty())
        return wxString();
    if (splitEscaped(pieces.back(), '=').size() != 1)
        return wxString();
    return pieces.back();
}

bool isZVProductOfModel(const wxString& productCode, const wxString& modelCode)
{
    return usesZVFormat(productCode, nullptr) && productCode.StartsWith(modelCode);
}

bool isPelkanXProductCode(const wxString& productCode, const TDeviceFamilyConstants& constants)
{
    if (!isZVProductOfModel(productCode, constants.pelkanXModelCode) || productCode.length() < 3)
        return false;
    const wxUniChar third = productCode[2];
    return third >= '0' && third <= '9';
}

bool isXASProductCode(const wxString& productCode, const wxString& leadingCode, const TDeviceFamilyConstants& constants)
{
    if (productCode.StartsWith(leadingCode) && productCode.Contains(constants.partNumberFragment))
        return true;
    return isSpecificType(productCode, "XAS");
}

bool isPelkanXOrXDMACAddress(int64_t macAddress, const TDeviceFamilyConstants& constants)
{
    for (const TMACAddressRange& range : constants.pelkanXOrXDMACRanges)
        if (macAddress >= range.first && macAddress - range.first < range.length)
            return true;
    return false;
}

bool supportsQuickSetup(const TQuickSetupFacts& facts)
{
    const wxString& productOrFamily = !facts.product.empty() ? facts.product : facts.family;
    const bool isCandidate = (productOrFamily.Contains("zvArdex3") &&
                              (facts.manufacturer.Contains("torvane") || facts.manufacturer.Contains("kestrow"))) ||
                             facts.isKRV_CA_BN || facts.isKRVGigEModel || facts.isPelkanX || facts.isArdex3XAS;
    if (isCandidate)
        return facts.interfaceLayout == 2;
    return facts.product.Contains("zvArdex");
}
