/*
 * Recognises device families by their texts and MAC addresses, and collects for each wizard the
 * handles of the components that belong to it. checkForWizards drives the collection: it reads the
 * interface layout once, runs the GenICam checks only for that layout, gathers the family facts
 * for the quick-setup rule, then goes through colour correction, white balance and AOI. Detection
 * usually tests a list of required features first and then adds the valid ones of a list that may
 * also hold optional features. Entries are made through insertIfNew, so the first one for an id
 * wins. The family tests compare texts first and search for the MAC address last.
 */
#include "deviceFamilies.h"

#include "ConvertedString.h"

#include "Vexlor_CPP/Vexlor_riruvur_GenICam.h"

#include <initializer_list>

namespace va = Vexlor::acquire;
namespace gc = Vexlor::acquire::GenICam;

namespace {

// The property tree's "component not found".
constexpr int kFamilyComponentNotFound = -2019;
// Both layout constants are compared with the value of interfaceLayout cast to int.
// checkForWizards uses 0 for a device without that property, which matches neither.
constexpr int kGenICamLayout = 2;
constexpr int kDeviceSpecificLayout = 1;

// Reads without asking whether the property exists. Callers therefore test optional properties
// such as manufacturerSpecificInformation, deviceModelName or manufacturer with isValid first.
wxString familyTextOf(const va::PropertyS& property)
{
    return ConvertedString(property.read());
}

// The handle of "DeviceMACAddress" below the device's own handle; -1 without one.
int macAddressHandleOf(const va::Device& device)
{
    int32_t hMAC = -1;
    const int result = OBJ_GetHandleEx(device.hDev(), "DeviceMACAddress", &hMAC, 0, -1);
    // A missing address is an ordinary answer, reported either by the error code or by an
    // unchanged handle of -1. Any other error code is a real failure and raises below, so callers
    // can take -1 as "no address".
    if (result == kFamilyComponentNotFound || (result == 0 && hMAC == -1))
        return -1;
    if (result != 0)
        va::ExceptionFactory::raiseException("isKRV_CA_GEV", __LINE__, result, device.hDev());
    // A handle that was found but does not pass the check is treated like a missing one, so
    // callers never read through it.
    return OBJ_CheckHandle(hMAC, 2) == 0 ? hMAC : -1;
}

bool hasValidMACAddressIn(const va::Device& device, long long first, long long last)
{
    const int hMAC = macAddressHandleOf(device);
    if (hMAC == -1)
        return false;
    const long long mac = va::EnumPropertyI64<long long>(hMAC).read();
    // Both ends belong to the range: with first 100 and last 200, the addresses 100 and 200 match
    // and 201 does not.
    return mac >= first && mac <= last;
}

// Skips features the device lacks, so optional ones can be listed without a test of their own. The
// pointers refer to members of the wrapper objects, which must live until the call returns.
void addEachValid(std::set<int>& set, std::initializer_list<const va::Component*> features)
{
    for (const va::Component* pFeature : features)
        addFeatureToSetIfValid(set, *pFeature);
}

// Stops at the first missing feature. Used as the gate in front of a wizard's set, so that a
// wizard is not offered with an essential control absent.
bool allValid(std::initializer_list<const va::Component*> features)
{
    for (const va::Component* pFeature : features)
        if (!pFeature->isValid())
            return false;
    return true;
}

// The list of an optional feature, when the feature is there (a missing one has no list to ask for).
void addParentIfValid(std::set<int>& set, const va::Component& feature)
{
    if (feature.isValid())
        set.insert(feature.parent().hObj());
}

void insertIfNew(TWizardMap& wizards, TWizardIDs id, std::set<int> set)
{
    // emplace leaves an existing key alone, so a second call with the same id neither replaces nor
    // extends the first set. A set must be complete before it is handed over.
    wizards.emplace(id, std::move(set));
}

// Expects a device with the GenICam layout; checkForWizards makes sure of that. Each block builds
// its own wrapper, tests the required features and makes at most one entry, so the blocks do not
// depend on each other.
void checkGenICamWizards(va::Device* pDev, TWizardMap& wizards)
{
    {
        const gc::FileAccessControl fac(pDev);
        if (allValid({&fac.fileAccessBuffer, &fac.fileAccessLength, &fac.fileAccessOffset, &fac.fileOpenMode,
                      &fac.fileOperationExecute, &fac.fileOperationResult, &fac.fileOperationSelector,
                      &fac.fileOperationStatus, &fac.fileSelector})) {
            // The parent is the list that holds the features; its handle goes in beside theirs.
            // Reading it here is fine because the gate has just shown that fileAccessBuffer is
            // valid.
            std::set<int> set{fac.fileAccessBuffer.parent().hObj()};
            // fileSize appears only in this second list: the wizard is offered without it, and its
            // handle is added when the device has it.
            addEachValid(set, {&fac.fileAccessBuffer, &fac.fileAccessLength, &fac.fileAccessOffset, &fac.fileOpenMode,
                               &fac.fileOperationExecute, &fac.fileOperationResult, &fac.fileOperationSelector,
                               &fac.fileOperationStatus, &fac.fileSelector, &fac.fileSize});
            insertIfNew(wizards, wiFileAccessControl, std::move(set));
        }
    }
    {
        const gc::LUTControl lut(pDev);
        if (allValid({&lut.lutEnable, &lut.lutIndex, &lut.lutValue})) {
            std::set<int> set{lut.lutEnable.parent().hObj()};
            // lutSelector is the optional one here, so a device with a single table and no
            // selector still gets the wizard.
            addEachValid(set, {&lut.lutEnable, &lut.lutIndex, &lut.lutSelector, &lut.lutValue});
            insertIfNew(wizards, wiLUTControl, std::move(set));
        }
    }
    {
        const gc::ImageFormatControl ifc(pDev);
        if (allValid({&ifc.zvMultiAreaMode, &ifc.zvAreaSelector, &ifc.zvAreaEnable, &ifc.zvAreaOffsetX,
                      &ifc.zvAreaOffsetY, &ifc.zvAreaWidth, &ifc.zvAreaHeight})) {
            // Starts empty, unlike the neighbouring sets: only the features go in, not their list.
            // The two resulting offsets are optional.
            std::set<int> set;
            addEachValid(set, {&ifc.zvMultiAreaMode, &ifc.zvAreaSelector, &ifc.zvAreaEnable, &ifc.zvAreaOffsetX,
                               &ifc.zvAreaOffsetY, &ifc.zvAreaWidth, &ifc.zvAreaHeight, &ifc.zvAreaResultingOffsetX,
                               &ifc.zvAreaResultingOffsetY});
            insertIfNew(wizards, wiMultiAOI, std::move(set));
        }
    }
    {
        const gc::SequencerControl sc(pDev);
        // Three features are enough for the wizard; the other ten sequencer features are added as
        // far as the device has them.
        if (allValid({&sc.sequencerSetSelector, &sc.sequencerSetNext, &sc.sequencerMode})) {
            std::set<int> set{sc.sequencerSetSelector.parent().hObj()};
            addEachValid(set,
                         {&sc.sequencerSetSelector, &sc.sequencerSetNext, &sc.sequencerMode,
                          &sc.sequencerConfigurationMode, &sc.sequencerFeatureEnable, &sc.sequencerFeatureSelector,
                          &sc.sequencerPathSelector, &sc.sequencerSetActive, &sc.sequencerSetLoad, &sc.sequencerSetSave,
                          &sc.sequencerSetStart, &sc.sequencerTriggerActivation, &sc.sequencerTriggerSource});
            insertIfNew(wizards, wiSequencerControl, std::move(set));
        }
    }
    // The exception is caught around this block alone, so a failure here does not keep the
    // multi-core check below from running. As the entry is made last, an exception before it
    // leaves no half-filled lens set in the map.
    try {
        const gc::zvLensControl lens(pDev);
        // The drive selector alone decides; the iris features and the other drive features are
        // optional.
        if (lens.zvDriveSelector.isValid()) {
            std::set<int> set{lens.zvDriveSelector.parent().hObj()};
            addEachValid(set, {&lens.zvDriveSelector, &lens.zvDriveBackward, &lens.zvDriveDuration,
                               &lens.zvDriveForward, &lens.zvDriveLevel, &lens.zvIrisMode, &lens.zvIrisSignalLevelMax,
                               &lens.zvIrisSignalLevelMin, &lens.zvIrisType});
            insertIfNew(wizards, wiLensControl, std::move(set));
        }
    } catch (const va::VexlorRiruvurException&) {
        // A device without the lens list: no lens wizard.
    }
    try {
        const va::Info info(pDev);
        const gc::DataStreamModule stream(pDev, 0);
        // The wizard needs features from two sources, the driver information and data stream 0. If
        // either wrapper raises or one feature is missing, no entry is made.
        if (allValid({&info.systemLogicalProcessorCount, &info.systemPhysicalProcessorCount,
                      &stream.zvMultiCoreAcquisitionEnable, &stream.zvMultiCoreAcquisitionBaseCore,
                      &stream.zvMultiCoreAcquisitionCoreCount, &stream.zvMultiCoreAcquisitionFirstCoreIndex,
                      &stream.zvMultiCoreAcquisitionCoreSwitchInterval})) {
            std::set<int> set;
            addEachValid(set, {&info.systemLogicalProcessorCount, &info.systemPhysicalProcessorCount,
                               &stream.zvMultiCoreAcquisitionEnable, &stream.zvMultiCoreAcquisitionBaseCore,
                               &stream.zvMultiCoreAcquisitionCoreCount, &stream.zvMultiCoreAcquisitionFirstCoreIndex,
                               &stream.zvMultiCoreAcquisitionCoreSwitchInterval});
            insertIfNew(wizards, wiMultiCoreAcquisition, std::move(set));
        }
    } catch (const va::VexlorRiruvurException&) {
        // No driver information or data stream: no multi-core wizard.
    }
}

// Goes through the model table row by row and stops at the first match. Each row calls
// isKRV_CA_GEV, which reads the device's texts again, so a device that matches no row costs the
// most.
bool isKRVGigEModel(const va::Device& device)
{
    for (const TKRVGigEModelRow& row : deviceFamilyConstants().krvGigEModels)
        if (isKRV_CA_GEV(device, row.modelCode, row.firstMAC, row.lastMAC))
            return true;
    return false;
}

} // namespace

wxString productFromManufacturerInfo(const va::Device& device)
{
    if (!device.manufacturerSpecificInformation.isValid())
        return wxString();
    // Calls the overload that takes the text, not this function again: familyTextOf has already
    // turned the property into a wxString.
    return productFromManufacturerInfo(familyTextOf(device.manufacturerSpecificInformation));
}

bool isKRV_CA_BN(const va::Device& device)
{
    if (familyTextOf(device.family).Contains("KRV CA-BN"))
        return true;
    return familyTextOf(device.family).Contains("zvSorvit");
}

bool isKRV_CA_GEV(const va::Device& device, const wxString& code, long long firstMAC, long long lastMAC)
{
    // The model name is preferred, and the product is read only if the device has no such
    // property. A model name that is present but does not match is not followed by a look at the
    // product.
    const va::PropertyS& model = device.deviceModelName.isValid() ? device.deviceModelName : device.product;
    // Code "050", for example, looks for "KRV CA-050" anywhere in the text, with case respected.
    if (familyTextOf(model).Contains(wxString::Format("KRV CA-%s", code)))
        return true;
    if (isZVProductOfModel(productFromManufacturerInfo(device), code))
        return true;
    // Last, because it needs a handle search in the device and may raise; a match in the texts
    // avoids it.
    return hasValidMACAddressIn(device, firstMAC, lastMAC);
}

bool isPelkan_X(const va::Device& device)
{
    if (familyTextOf(device.product).Contains("zvPelkan-X"))
        return true;
    if (isPelkanXProductCode(productFromManufacturerInfo(device), deviceFamilyConstants()))
        return true;
    // Both tests are tried only after the product text and the product code have failed, and the
    // MAC address again comes last.
    return isPelkan_X_XAS(device) || isPelkan_XOrXD_MACAddress(device);
}

// Differs from isArdex3_XAS only in the leading code it passes on; the decision itself is made by
// isXASProductCode. A device without manufacturer information passes an empty product code.
bool isPelkan_X_XAS(const va::Device& device)
{
    const TDeviceFamilyConstants& constants = deviceFamilyConstants();
    return isXASProductCode(productFromManufacturerInfo(device), constants.pelkanXLeadingCode, constants);
}

bool isArdex3_XAS(const va::Device& device)
{
    const TDeviceFamilyConstants& constants = deviceFamilyConstants();
    return isXASProductCode(productFromManufacturerInfo(device), constants.ardex3LeadingCode, constants);
}

bool isPelkan_XOrXD_MACAddress(const va::Device& device)
{
    const int hMAC = macAddressHandleOf(device);
    // Without an address there is nothing to compare, so the answer is no rather than an
    // exception.
    if (hMAC == -1)
        return false;
    return isPelkanXOrXDMACAddress(va::EnumPropertyI64<long long>(hMAC).read(), deviceFamilyConstants());
}

void addFeatureToSetIfValid(std::set<int>& set, const va::Component& feature)
{
    if (feature.isValid())
        set.insert(feature.hObj());
}

void checkForWizards(va::Device* pDev, TWizardMap& wizards)
{
    const bool hasLayout = pDev->interfaceLayout.isValid();
    // Read only if the property exists; the 0 used otherwise is also what the quick-setup facts
    // receive.
    const int layout = hasLayout ? static_cast<int>(pDev->interfaceLayout.read()) : 0;
    if (hasLayout && layout == kGenICamLayout)
        checkGenICamWizards(pDev, wizards);

    TQuickSetupFacts facts;
    facts.family = familyTextOf(pDev->family);
    facts.product = familyTextOf(pDev->product);
    // Only the manufacturer is put in lower case. Family and product keep their spelling, so
    // comparisons with them have to respect case.
    facts.manufacturer = pDev->manufacturer.isValid() ? familyTextOf(pDev->manufacturer).Lower() : wxString();
    facts.interfaceLayout = layout;
    facts.isKRV_CA_BN = isKRV_CA_BN(*pDev);
    // The four family facts exclude each other in this order: once one is true, the later ones are
    // false without being tested, which also saves their reads. A device matching both the GigE
    // table and isPelkan_X therefore counts as a GigE model only. Moving a line changes which
    // family wins.
    facts.isKRVGigEModel = !facts.isKRV_CA_BN && isKRVGigEModel(*pDev);
    facts.isPelkanX = !facts.isKRV_CA_BN && !facts.isKRVGigEModel && isPelkan_X(*pDev);
    facts.isArdex3XAS = !facts.isKRV_CA_BN && !facts.isKRVGigEModel && !facts.isPelkanX && isArdex3_XAS(*pDev);
    // Quick setup has no components of its own, so its empty set is a normal entry; the id alone
    // carries the answer.
    if (supportsQuickSetup(facts))
        insertIfNew(wizards, wiQuickSetup, {});

    const va::ImageProcessing processing(pDev);
    // All 17 colour-twist features must be present, since the wizard covers the input correction,
    // the twist, the output correction and the resulting matrix. With one missing, the device's
    // own colour transformation below is not looked at either.
    if (allValid({&processing.colorTwistInputCorrectionMatrixEnable, &processing.colorTwistInputCorrectionMatrixMode,
                  &processing.colorTwistInputCorrectionMatrixRow0, &processing.colorTwistInputCorrectionMatrixRow1,
                  &processing.colorTwistInputCorrectionMatrixRow2, &processing.colorTwistEnable,
                  &processing.colorTwistRow0, &processing.colorTwistRow1, &processing.colorTwistRow2,
                  &processing.colorTwistOutputCorrectionMatrixEnable, &processing.colorTwistOutputCorrectionMatrixMode,
                  &processing.colorTwistOutputCorrectionMatrixRow0, &processing.colorTwistOutputCorrectionMatrixRow1,
                  &processing.colorTwistOutputCorrectionMatrixRow2, &processing.colorTwistResultingMatrixRow0,
                  &processing.colorTwistResultingMatrixRow1, &processing.colorTwistResultingMatrixRow2})) {
        std::set<int> set{processing.colorTwistEnable.parent().hObj()};
        addEachValid(
            set, {&processing.colorTwistInputCorrectionMatrixEnable, &processing.colorTwistInputCorrectionMatrixMode,
                  &processing.colorTwistInputCorrectionMatrixRow0, &processing.colorTwistInputCorrectionMatrixRow1,
                  &processing.colorTwistInputCorrectionMatrixRow2, &processing.colorTwistEnable,
                  &processing.colorTwistRow0, &processing.colorTwistRow1, &processing.colorTwistRow2,
                  &processing.colorTwistOutputCorrectionMatrixEnable, &processing.colorTwistOutputCorrectionMatrixMode,
                  &processing.colorTwistOutputCorrectionMatrixRow0, &processing.colorTwistOutputCorrectionMatrixRow1,
                  &processing.colorTwistOutputCorrectionMatrixRow2, &processing.colorTwistResultingMatrixRow0,
                  &processing.colorTwistResultingMatrixRow1, &processing.colorTwistResultingMatrixRow2});
        if (hasLayout && layout == kGenICamLayout) {
            const gc::ColorTransformationControl ctc(pDev);
            // The device's colour transformation only extends the set of the host-side one. The
            // selector is left out of the gate because it is optional; its handle and its list are
            // added only if it is valid.
            if (allValid({&ctc.colorTransformationEnable, &ctc.colorTransformationValue,
                          &ctc.colorTransformationValueSelector})) {
                addFeatureToSetIfValid(set, ctc.colorTransformationSelector);
                addParentIfValid(set, ctc.colorTransformationSelector);
                addEachValid(set, {&ctc.colorTransformationEnable, &ctc.colorTransformationValue,
                                   &ctc.colorTransformationValueSelector});
            }
        }
        insertIfNew(wizards, wiColorCorrection, std::move(set));
    }

    // Collects from two independent sources, the device's balance ratio and the white balance of
    // the image processing. Either one, both or neither may contribute.
    std::set<int> whiteBalance;
    if (hasLayout && layout == kGenICamLayout) {
        const gc::AnalogControl analog(pDev);
        if (allValid({&analog.balanceRatio, &analog.balanceRatioSelector}))
            addEachValid(whiteBalance, {&analog.balanceRatio, &analog.balanceRatioSelector});
    }
    if (allValid({&processing.whiteBalance, &processing.whiteBalanceCalibration})) {
        addEachValid(whiteBalance, {&processing.whiteBalance, &processing.whiteBalanceCalibration});
        // Adds the handle of each settings object itself, not the handles of the features inside
        // it.
        for (unsigned int i = 0; i < processing.getWhiteBalanceSettingsCount(); ++i)
            whiteBalance.insert(processing.getWhiteBalanceSettings(i).hObj());
    }
    // The entry is made even if neither source added a handle, so the presence of this id alone
    // does not tell that features were found.
    insertIfNew(wizards, wiPseudoHighQualityWhiteBalance, std::move(whiteBalance));

    // Gathers the areas of several unrelated functions into one set: flat-field filter, white
    // balance, scaler and camera. The sources do not depend on each other, and a handle reached
    // twice is stored once.
    std::set<int> aoi;
    if (allValid({&processing.flatFieldFilterMode, &processing.correctionAoiMode, &processing.calibrationAoiMode})) {
        aoi.insert(processing.flatFieldFilterMode.parent().hObj());
        addEachValid(aoi,
                     {&processing.flatFieldFilterMode, &processing.flatFieldFilterCalibrationAoiStartX,
                      &processing.flatFieldFilterCalibrationAoiStartY, &processing.flatFieldFilterCalibrationAoiWidth,
                      &processing.flatFieldFilterCalibrationAoiHeight, &processing.flatFieldFilterCorrectionAoiStartX,
                      &processing.flatFieldFilterCorrectionAoiStartY, &processing.flatFieldFilterCorrectionAoiWidth,
                      &processing.flatFieldFilterCorrectionAoiHeight});
    }
    // Runs for every settings object whether or not the white balance gate above was passed; the
    // validity of each feature is tested one by one instead.
    for (unsigned int i = 0; i < processing.getWhiteBalanceSettingsCount(); ++i) {
        const va::WhiteBalanceSettings& settings = processing.getWhiteBalanceSettings(i);
        addParentIfValid(aoi, settings.aoiHeight);
        addEachValid(aoi, {&settings.wbAoiMode, &settings.aoiStartX, &settings.aoiStartY, &settings.aoiWidth,
                           &settings.aoiHeight});
    }
    const va::ImageDestination destination(pDev);
    // scalerMode stands for the whole scaler: without it the image width and height are not added
    // either.
    if (destination.scalerMode.isValid()) {
        addParentIfValid(aoi, destination.scalerAoiHeight);
        addEachValid(aoi, {&destination.scalerAoiEnable, &destination.scalerAoiStartX, &destination.scalerAoiStartY,
                           &destination.scalerAoiWidth, &destination.scalerAoiHeight, &destination.imageWidth,
                           &destination.imageHeight});
    }
    if (hasLayout && layout == kDeviceSpecificLayout) {
        // In this layout the camera settings are used only for these products. A device with
        // neither text in its product keeps just the areas collected so far.
        if (facts.product.Contains("zvArdex") || facts.product.Contains("virelo")) {
            const va::CameraSettingsBase camera(pDev);
            addParentIfValid(aoi, camera.aoiHeight);
            addEachValid(aoi, {&camera.aoiStartX, &camera.aoiStartY, &camera.aoiWidth, &camera.aoiHeight});
        }
    } else if (hasLayout && layout == kGenICamLayout) {
        const gc::ImageFormatControl ifc(pDev);
        const gc::AcquisitionControl acquisition(pDev);
        const gc::AnalogControl analog(pDev);
        // Offset and size are the required part. The areas for automatic exposure, gain and white
        // balance are optional and are added one by one, so a camera that has only the exposure
        // area still contributes it.
        if (allValid({&ifc.offsetX, &ifc.offsetY, &ifc.width, &ifc.height})) {
            addEachValid(aoi, {&ifc.offsetX,
                               &ifc.offsetY,
                               &ifc.width,
                               &ifc.height,
                               &acquisition.exposureAuto,
                               &acquisition.zvExposureAutoAOIMode,
                               &acquisition.zvExposureAutoOffsetX,
                               &acquisition.zvExposureAutoOffsetY,
                               &acquisition.zvExposureAutoWidth,
                               &acquisition.zvExposureAutoHeight,
                               &analog.gainAuto,
                               &analog.zvGainAutoOffsetX,
                               &analog.zvGainAutoOffsetY,
                               &analog.zvGainAutoWidth,
                               &analog.zvGainAutoHeight,
                               &analog.balanceWhiteAuto,
                               &analog.zvBalanceWhiteAutoAOIMode,
                               &analog.zvBalanceWhiteAutoOffsetX,
                               &analog.zvBalanceWhiteAutoOffsetY,
                               &analog.zvBalanceWhiteAutoWidth,
                               &analog.zvBalanceWhiteAutoHeight});
        }
    }
    // Like the white balance entry, this one is made even with an empty set. It comes last, so an
    // exception from any read above leaves the map without it but with the earlier entries.
    insertIfNew(wizards, wiAOI, std::move(aoi));
}
