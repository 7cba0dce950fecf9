#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <array>
#include <cstdint>

// How the viewer tells the maker's camera families apart by the texts a device reports (family, product, model,
// the product code in its manufacturer-specific information) and by its MAC address. Plain functions over text:
// any length and any character. GUI thread or any other.

// The maker's designations and address blocks that the family tests compare with: values of the product line,
// one table in deviceFamilyConstants.cpp.
struct TMACAddressRange
{
    // First address, and the number of addresses (the last one excluded).
    int64_t first;
    int64_t length;
};

struct TKRVGigEModelRow
{
    // Two-letter model code, and the inclusive range of the model's MAC addresses.
    const char* modelCode;
    int64_t firstMAC;
    int64_t lastMAC;
};

struct TDeviceFamilyConstants
{
    // Two-letter model code of the Pelkan X family's product codes.
    const char* pelkanXModelCode;
    // One-character leading codes of the Ardex3 and the Pelkan X part numbers of type XAS (two different ones).
    const char* ardex3LeadingCode;
    const char* pelkanXLeadingCode;
    // Five-character part-number fragment of both.
    const char* partNumberFragment;
    // Address blocks of the Pelkan X and XD families.
    std::array<TMACAddressRange, 9> pelkanXOrXDMACRanges;
    // The KRV CA GigE models the quick setup is offered for.
    std::array<TKRVGigEModelRow, 3> krvGigEModels;
};

const TDeviceFamilyConstants& deviceFamilyConstants();

// Splits text at separator; a separator preceded by '\' does not split (the '\' goes), as wxSplit does.
wxArrayString splitEscaped(const wxString& text, wxUniChar separator);

// Whether text splits at '-' (escape '\') into exactly four pieces of 3, 6, 6 and 4 characters; pParts (may be
// null) receives the pieces either way.
bool usesZVFormat(const wxString& text, wxArrayString* pParts);
// Whether text is in ZV format and its fourth piece begins with type (any text in ZV format for an empty type).
bool isSpecificType(const wxString& text, const wxString& type);
// The product code of manufacturer-specific information "k=v;k=v;CODE": the last ';'-piece when it holds no
// unescaped '=' and is not empty; else empty.
wxString productFromManufacturerInfo(const wxString& information);

// A product code in ZV format that begins with the model code.
bool isZVProductOfModel(const wxString& productCode, const wxString& modelCode);
// A product code of the Pelkan X family: ZV format, begins with the model code, third character a decimal digit.
bool isPelkanXProductCode(const wxString& productCode, const TDeviceFamilyConstants& constants);
// A product code of type XAS of a family with that leading code: begins with it and holds the part-number
// fragment, or is of type "XAS".
bool isXASProductCode(const wxString& productCode, const wxString& leadingCode,
                      const TDeviceFamilyConstants& constants);
// Whether the address lies in one of the Pelkan X/XD blocks.
bool isPelkanXOrXDMACAddress(int64_t macAddress, const TDeviceFamilyConstants& constants);

// What the quick setup wizard depends on, read from the device beforehand.
struct TQuickSetupFacts
{
    wxString family;
    wxString product;
    // Lower case.
    wxString manufacturer;
    // 1 device specific, 2 GenICam.
    int interfaceLayout = 0;
    bool isKRV_CA_BN = false;
    // IsKRV_CA_GEV for any of the model rows.
    bool isKRVGigEModel = false;
    bool isPelkanX = false;
    bool isArdex3XAS = false;
};
// Whether the quick setup wizard is offered: a candidate (an Ardex3 product of the maker, or one of the families)
// only in the GenICam layout; a product with "zvArdex" that is no candidate in any layout.
bool supportsQuickSetup(const TQuickSetupFacts& facts);
