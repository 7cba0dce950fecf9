#pragma once

#include "WizardIDs.h"
#include "deviceFamilyRules.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <map>
#include <set>

// The device family tests and the wizard support detection over an opened or listed device's texts (through the
// object API's Device wrapper). The object API's exceptions (an invalid device, a failing read or handle search)
// leave to the caller. Any thread; they touch nothing but the device.

// The wizards a device supports, each with the handles of the components that belong to it.
using TWizardMap = std::map<TWizardIDs, std::set<int>>;

// The product code of the device's "ManufacturerSpecificInformation"; empty without the property or a code.
wxString productFromManufacturerInfo(const Vexlor::acquire::Device& device);
// "Family" contains "KRV CA-BN" or "zvSorvit".
bool isKRV_CA_BN(const Vexlor::acquire::Device& device);
// The model name (else the product) contains "KRV CA-<code>", or the product code is in ZV format and begins with
// code, or "DeviceMACAddress" lies in firstMAC..lastMAC.
bool isKRV_CA_GEV(const Vexlor::acquire::Device& device, const wxString& code, long long firstMAC, long long lastMAC);
// "Product" contains "zvPelkan-X", or a Pelkan X product code, or of type XAS, or a Pelkan X/XD MAC address.
bool isPelkan_X(const Vexlor::acquire::Device& device);
bool isPelkan_X_XAS(const Vexlor::acquire::Device& device);
bool isPelkan_XOrXD_MACAddress(const Vexlor::acquire::Device& device);
bool isArdex3_XAS(const Vexlor::acquire::Device& device);

// Fills wizards with the wizards the opened device supports (an id already there keeps its set). The lens-control
// and multi-core steps swallow the object API's exceptions; other exceptions leave with the entries made so far.
void checkForWizards(Vexlor::acquire::Device* pDev, TWizardMap& wizards);
// Inserts the feature's handle when it is valid.
void addFeatureToSetIfValid(std::set<int>& set, const Vexlor::acquire::Component& feature);
