// The device family tests over texts (ZV format, type codes, product codes, the quick setup rule) and over the
// simulated camera's device entry with texts and a MAC address of the test's own, and the wizards found on the
// opened simulated camera.
#include "deviceFamilies.h"

#include "deviceFamilyTextsFuzzEntry.h"
#include "vexlorTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace va = Vexlor::acquire;
namespace tc = zv::treecalls;

// The format wants exactly four pieces of 3, 6, 6 and 4 characters, split at unescaped dashes. One
// character short, or a fifth piece, makes the text fail.
TEST(DeviceFamilyTexts, ZVFormatIsFourPiecesOf3664)
{
    const struct
    {
        const char* text;
        bool isZV;
        // The pieces are expected for rejected texts too: the split is handed out whether or not
        // the lengths fit, so "----" still gives five empty pieces.
        std::vector<const char*> parts;
    } rows[] = {
        {"ABC-DEFGHI-JKLMNO-PQRS", true, {"ABC", "DEFGHI", "JKLMNO", "PQRS"}},
        {"ABC-DEFGHI-JKLMNO-PQR", false, {"ABC", "DEFGHI", "JKLMNO", "PQR"}},
        {"AB-DEFGHI-JKLMNO-PQRS", false, {"AB", "DEFGHI", "JKLMNO", "PQRS"}},
        {"ABC-DEFGHI-JKLMNO-PQRS-T", false, {"ABC", "DEFGHI", "JKLMNO", "PQRS", "T"}},
        // An escaped dash does not split: "AB-C" has four characters.
        {"AB\\-C-DEFGHI-JKLMNO-PQRS", false, {"AB-C", "DEFGHI", "JKLMNO", "PQRS"}},
        {"ABC\\-DEFGHI-JKLMNO-PQRS", false, {"ABC-DEFGHI", "JKLMNO", "PQRS"}},
        {"", false, {}},
        {"----", false, {"", "", "", "", ""}},
    };
    for (const auto& row : rows) {
        wxArrayString parts;
        // The array starts with a stale entry to prove that the call replaces its content. For the
        // empty text the expected size is 0, which holds only if the old entry is dropped.
        parts.push_back("left over");
        EXPECT_EQ(usesZVFormat(row.text, &parts), row.isZV) << row.text;
        // This must stop the test on a mismatch, because the loop below indexes the expected
        // pieces by the size of the actual ones.
        ASSERT_EQ(parts.size(), row.parts.size()) << row.text;
        for (size_t i = 0; i < parts.size(); ++i)
            EXPECT_EQ(parts[i], row.parts[i]) << row.text << " piece " << i;
        // The piece array is optional; passing null must not change the verdict.
        EXPECT_EQ(usesZVFormat(row.text, nullptr), row.isZV) << row.text;
    }
}

TEST(DeviceFamilyTexts, SpecificTypeIsTheBeginningOfTheFourthPiece)
{
    EXPECT_TRUE(isSpecificType("ABC-DEFGHI-JKLMNO-XASQ", "XAS"));
    // The type has to stand at the start of the fourth piece: "QXAS" contains XAS one character
    // later and is refused.
    EXPECT_FALSE(isSpecificType("ABC-DEFGHI-JKLMNO-QXAS", "XAS"));
    EXPECT_FALSE(isSpecificType("ABC-DEFGHI-JKLMNO-XAS", "XAS")) << "a fourth piece of three";
    EXPECT_FALSE(isSpecificType("XAS-DEFGHI-JKLMNO-QRST", "XAS"));
    // Every piece begins with the empty type, so only the format check is left and both functions
    // must agree. The last text ends in a single backslash, an escape with nothing behind it.
    for (const char* pText : {"ABC-DEFGHI-JKLMNO-PQRS", "123-456789-ABCDEF-0000", "a b-c d e -!!!!!!-\\"})
        EXPECT_EQ(isSpecificType(pText, ""), usesZVFormat(pText, nullptr)) << pText;
    EXPECT_TRUE(isSpecificType("ABC-DEFGHI-JKLMNO-PQRS", ""));
    EXPECT_FALSE(isSpecificType("ABC-DEFGHI-JKLMNO", ""));
}

// The information is a list separated by semicolons, and only its last piece can be the code,
// provided it has no unescaped '='. In "a=1;b=2;P" that is "P", while "a=1;b=2" ends in a key with
// a value and gives an empty text.
TEST(DeviceFamilyTexts, ProductCodeIsATrailingBareValue)
{
    const struct
    {
        const char* information;
        const char* product;
    } rows[] = {
        {"a=1;b=2;P", "P"},
        {"a=1;b=2", ""},
        {"a=1;", ""},
        {"P", "P"},
        {"", ""},
        {";", ""},
        {"a=1;b=2;ABC-DEFGHI-JKLMNO-PQRS", "ABC-DEFGHI-JKLMNO-PQRS"},
        // Escaped separators stay in the code: ';' unescaped by the split, '=' as it came.
        {"a=1;P\\;Q", "P;Q"},
        {"a=1;P\\=Q", "P\\=Q"},
        {"x=y=z", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(productFromManufacturerInfo(wxString(row.information)), row.product) << row.information;
}

TEST(DeviceFamilyTexts, ProductCodesOfTheFamiliesUseTheConstantsTable)
{
    const TDeviceFamilyConstants& constants = deviceFamilyConstants();
    const wxString model = constants.pelkanXModelCode;
    // The checks below append one character to the model code to fill the first piece. Only a code
    // of two characters gives the three the format needs, so another length would make them fail
    // for the wrong reason.
    ASSERT_EQ(model.length(), 2u);
    EXPECT_TRUE(isPelkanXProductCode(model + "7-DEFGHI-JKLMNO-PQRS", constants));
    EXPECT_FALSE(isPelkanXProductCode(model + "X-DEFGHI-JKLMNO-PQRS", constants)) << "third character no digit";
    EXPECT_FALSE(isPelkanXProductCode(model + "7-DEFGHI-JKLMNO-PQR", constants)) << "no ZV format";
    // The format and the digit in third place are right here, so the refusal comes from the model
    // code alone.
    EXPECT_FALSE(isPelkanXProductCode("ZZ7-DEFGHI-JKLMNO-PQRS", constants));

    const wxString fragment = constants.partNumberFragment;
    ASSERT_EQ(fragment.length(), 5u);
    // The two leading codes must differ, or the last check of this kind, which pairs one family's
    // code with the other's text, would prove nothing.
    ASSERT_NE(wxString(constants.ardex3LeadingCode), wxString(constants.pelkanXLeadingCode));
    for (const char* pLeading : {constants.ardex3LeadingCode, constants.pelkanXLeadingCode}) {
        const wxString leading = pLeading;
        ASSERT_EQ(leading.length(), 1u);
        // A code can count without having the ZV format: one leading character, two more, the five
        // of the fragment and a last one make nine characters without a dash.
        EXPECT_TRUE(isXASProductCode(leading + "12" + fragment + "9", leading, constants));
        EXPECT_FALSE(isXASProductCode(leading + "12345", leading, constants));
        // The XAS type in the fourth piece is enough by itself; the text begins with "ABC" and is
        // accepted for both leading codes.
        EXPECT_TRUE(isXASProductCode("ABC-DEFGHI-JKLMNO-XASQ", leading, constants)) << "type XAS";
    }
    const wxString ardex = constants.ardex3LeadingCode;
    // The fragment is present, but the text begins with the other family's leading character, so
    // it must not count as an Ardex3.
    EXPECT_FALSE(isXASProductCode(wxString(constants.pelkanXLeadingCode) + fragment, ardex, constants));

    for (const TMACAddressRange& range : constants.pelkanXOrXDMACRanges) {
        EXPECT_TRUE(isPelkanXOrXDMACAddress(range.first, constants));
        // A range is a first address and a length, so its last member is first + length - 1. With
        // first 100 and length 10 that is 109.
        EXPECT_TRUE(isPelkanXOrXDMACAddress(range.first + range.length - 1, constants));
        EXPECT_FALSE(isPelkanXOrXDMACAddress(range.first - 1, constants) &&
                     !isPelkanXOrXDMACAddress(range.first + range.length, constants))
            << "ranges apart from each other must leave their ends out";
    }
    // The largest exclusive end of all ranges lies outside each of them, even where one range
    // directly follows another. A single range's own end could be the start of its neighbour.
    int64_t beyondAll = 0;
    for (const TMACAddressRange& range : constants.pelkanXOrXDMACRanges)
        beyondAll = std::max(beyondAll, range.first + range.length);
    EXPECT_FALSE(isPelkanXOrXDMACAddress(beyondAll, constants)) << "the last address is excluded";
    EXPECT_FALSE(isPelkanXOrXDMACAddress(-1, constants));
}

// Two rules meet here. A candidate is supported only in the GenICam layout (2), not in the
// device-specific one (1). A device that is no candidate is supported in either layout if its name
// contains zvArdex, and otherwise in neither.
TEST(DeviceFamilyTexts, QuickSetupOnlyForCandidatesInTheGenICamLayout)
{
    const auto facts = [](const char* pProduct, const char* pManufacturer, int layout) {
        TQuickSetupFacts result;
        result.family = "Family";
        result.product = pProduct;
        result.manufacturer = pManufacturer;
        result.interfaceLayout = layout;
        return result;
    };
    const struct
    {
        const char* what;
        TQuickSetupFacts facts;
        bool isSupported;
    } rows[] = {
        {"Ardex3 of the maker, GenICam", facts("zvArdex3-G", "torvane", 2), true},
        {"Ardex3 of the maker, device specific", facts("zvArdex3-G", "torvane", 1), false},
        {"Ardex3 of the other name", facts("zvArdex3", "kestrow gmbh", 2), true},
        {"Ardex3 of another maker, GenICam: no candidate, but zvArdex", facts("zvArdex3", "acme", 2), true},
        {"Ardex3 of another maker, device specific", facts("zvArdex3", "acme", 1), true},
        {"zvArdex no candidate, device specific", facts("zvArdex2", "torvane", 1), true},
        {"zvArdex no candidate, GenICam", facts("zvArdex2", "torvane", 2), true},
        {"others", facts("virelo", "torvane", 2), false},
        {"others, device specific", facts("virelo", "torvane", 1), false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(supportsQuickSetup(row.facts), row.isSupported) << row.what;

    // The family tests make a device a candidate; an empty product falls back to the family.
    for (bool TQuickSetupFacts::*pFlag : {&TQuickSetupFacts::isKRV_CA_BN, &TQuickSetupFacts::isKRVGigEModel,
                                          &TQuickSetupFacts::isPelkanX, &TQuickSetupFacts::isArdex3XAS}) {
        // The table above accepts zvArdex2 in layout 1 as a non-candidate. With one flag set the
        // same product is refused there, which shows that being a candidate takes precedence over
        // the zvArdex name.
        TQuickSetupFacts candidate = facts("zvArdex2", "", 1);
        candidate.*pFlag = true;
        EXPECT_FALSE(supportsQuickSetup(candidate)) << "a candidate in the device-specific layout";
        candidate.interfaceLayout = 2;
        EXPECT_TRUE(supportsQuickSetup(candidate));
    }
    // Both halves are needed: support in layout 2 shows that the family stands in for the empty
    // product, and the refusal in layout 1 shows that it makes the device a candidate, not just
    // some zvArdex.
    TQuickSetupFacts byFamily = facts("", "torvane", 2);
    byFamily.family = "zvArdex3";
    EXPECT_TRUE(supportsQuickSetup(byFamily));
    byFamily.interfaceLayout = 1;
    EXPECT_FALSE(supportsQuickSetup(byFamily));
}

TEST(DeviceFamilyTexts, FuzzSeedsKeepEveryContract)
{
    size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_DEVICE_FAMILY_TEXTS_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration. The file is opened in binary mode so that the seed's bytes arrive
        // unchanged.
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(deviceFamilyTextsFuzzEntry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0)
            << entry.path();
        ++seeds;
    }
    // Without a minimum count, an empty corpus directory would let the loop run zero times and the
    // test pass.
    EXPECT_GE(seeds, 12u);
    // Long texts of separators and escapes only.
    for (const std::string& text : {std::string(6000, '\\'), std::string(6000, '-'), std::string(6000, ';'),
                                    "\x03" + std::string(3000, '=') + std::string(3000, '\\')})
        EXPECT_EQ(deviceFamilyTextsFuzzEntry(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 0);
}

// The simulated camera's device entry with texts and a MAC address of the test's own (the driver's rights).
class DeviceFamilyTest : public vexlortest::VexlorTest
{
protected:
    void SetUp() override
    {
        VexlorTest::SetUp();
        // Taken once after the base class has set up the camera; the helpers below all work on
        // this handle.
        m_hDev = static_cast<HOBJ>(camera().hDev());
    }
    // The entry's property of that name, made when the entry has none.
    HOBJ entryProperty(const char* pName, int type)
    {
        // A lookup counts as a hit only if the call returns 0 and has also replaced the -1 put in
        // here.
        int32_t hFound = -1;
        if (OBJ_GetHandleEx(static_cast<int32_t>(m_hDev), pName, &hFound, 0, -1) == 0 && hFound != -1)
            return static_cast<HOBJ>(hFound);
        // The type matters only for a new property; one that is found is returned as it is,
        // whatever its type.
        return vexlortest::addProperty(m_hDev, pName, type);
    }
    void setText(const char* pName, const std::string& text)
    {
        tc::writeString(entryProperty(pName, tc::kTypeString), text);
    }
    // A MAC address has 48 bits, so the property has to be a 64-bit integer.
    void setMAC(int64_t mac) { tc::writeInt64(entryProperty("DeviceMACAddress", tc::kTypeInt64), mac); }
    // The device as the viewer binds it after the entry changed.
    va::Device device() const { return va::Device(static_cast<int>(m_hDev)); }

    HOBJ m_hDev = 0;
};

TEST_F(DeviceFamilyTest, ProductCodeFromTheManufacturerSpecificInformation)
{
    // Without the property: no code (a property the entry has is taken away first).
    if (device().manufacturerSpecificInformation.isValid())
        vexlortest::removeComponent(static_cast<HOBJ>(device().manufacturerSpecificInformation.hObj()));
    // Confirms the removal on a freshly bound device, so that the empty code below really stands
    // for a missing property and not for a text without a code.
    ASSERT_FALSE(device().manufacturerSpecificInformation.isValid());
    EXPECT_EQ(productFromManufacturerInfo(device()), "");
    for (const auto& [information, product] : std::vector<std::pair<std::string, std::string>>{
             {"a=1;b=2;P", "P"}, {"a=1;b=2", ""}, {"a=1;", ""}, {"P", "P"}, {"a=1;P\\;Q", "P;Q"}}) {
        // The first pass creates the property removed above, later ones overwrite it. Each check
        // binds a new device afterwards and so reads the current text.
        setText("ManufacturerSpecificInformation", information);
        EXPECT_EQ(productFromManufacturerInfo(device()), wxString(product)) << information;
    }
}

TEST_F(DeviceFamilyTest, FamiliesByTextProductCodeOrMACAddress)
{
    const TDeviceFamilyConstants& constants = deviceFamilyConstants();
    const TKRVGigEModelRow& row = constants.krvGigEModels[0];
    // Neutral texts to start from: none of them matches a family, and "a=1" carries no product
    // code. Each step below changes one source and sets it back before the next, so that a match
    // has a single cause.
    setText("Family", "Sim");
    setText("Product", "Simulator");
    setText("ManufacturerSpecificInformation", "a=1");

    // Nothing of the families, no MAC address: false unless a text matches.
    EXPECT_FALSE(isKRV_CA_BN(device()));
    EXPECT_FALSE(isKRV_CA_GEV(device(), row.modelCode, row.firstMAC, row.lastMAC));
    EXPECT_FALSE(isPelkan_X(device()));
    EXPECT_FALSE(isPelkan_XOrXD_MACAddress(device()));
    // The model name, or the product where the entry has none.
    const std::string modelProperty = device().deviceModelName.name();
    // The digit behind the model code shows that the name may go on after it.
    setText(modelProperty.c_str(), std::string("KRV CA-") + row.modelCode + "1");
    EXPECT_TRUE(isKRV_CA_GEV(device(), row.modelCode, row.firstMAC, row.lastMAC)) << "by " << modelProperty;
    // The model name is reset before the product is set because both can be the same property. In
    // the other order "Simulator" could overwrite "zvPelkan-X2".
    setText(modelProperty.c_str(), "Simulator");
    setText("Product", "zvPelkan-X2");
    EXPECT_TRUE(isPelkan_X(device())) << "by the product";
    setText("Product", "Simulator");

    // The second text has zvSorvit in the middle, so the name is found anywhere in the family, not
    // only at its start.
    for (const char* pFamily : {"KRV CA-BN", "x zvSorvit y"}) {
        setText("Family", pFamily);
        EXPECT_TRUE(isKRV_CA_BN(device())) << pFamily;
    }
    setText("Family", "KRV CA-B");
    EXPECT_FALSE(isKRV_CA_BN(device()));

    // By the product code.
    setText("ManufacturerSpecificInformation", std::string("a=1;") + row.modelCode + "C-DEFGHI-JKLMNO-PQRS");
    EXPECT_TRUE(isKRV_CA_GEV(device(), row.modelCode, row.firstMAC, row.lastMAC));
    setText("ManufacturerSpecificInformation",
            std::string("a=1;") + constants.pelkanXModelCode + "4-DEFGHI-JKLMNO-PQRS");
    EXPECT_TRUE(isPelkan_X(device()));
    // The leading "ABC" belongs to neither family's code, so the XAS type alone makes the device
    // count for both XAS checks.
    setText("ManufacturerSpecificInformation", "a=1;ABC-DEFGHI-JKLMNO-XASQ");
    EXPECT_TRUE(isPelkan_X_XAS(device()));
    EXPECT_TRUE(isArdex3_XAS(device()));
    EXPECT_TRUE(isPelkan_X(device())) << "of type XAS";
    // Takes the product code away again, so that the following matches can come only from the MAC
    // address.
    setText("ManufacturerSpecificInformation", "a=1");

    // By the MAC address: both ends of the model's range count, one beyond does not.
    setMAC(row.lastMAC);
    EXPECT_TRUE(isKRV_CA_GEV(device(), row.modelCode, row.firstMAC, row.lastMAC));
    setMAC(row.firstMAC);
    EXPECT_TRUE(isKRV_CA_GEV(device(), row.modelCode, row.firstMAC, row.lastMAC));
    // The model row stores its last address itself, so lastMAC still counts and lastMAC + 1 does
    // not. The ranges used below hold a length instead and end at first + length - 1.
    setMAC(row.lastMAC + 1);
    EXPECT_FALSE(isKRV_CA_GEV(device(), row.modelCode, row.firstMAC, row.lastMAC));
    const TMACAddressRange& range = constants.pelkanXOrXDMACRanges[4];
    setMAC(range.first + range.length - 1);
    EXPECT_TRUE(isPelkan_XOrXD_MACAddress(device()));
    EXPECT_TRUE(isPelkan_X(device())) << "by the MAC range";
    setMAC(range.first + range.length);
    // The address after this range may belong to another one, so no fixed result is expected; the
    // device check only has to agree with the check on the bare number.
    EXPECT_EQ(isPelkan_XOrXD_MACAddress(device()), isPelkanXOrXDMACAddress(range.first + range.length, constants));
}

// The wizards of the opened simulated camera (device-specific layout).
TEST_F(DeviceFamilyTest, SimulatedCameraHasTheAreaAndWhiteBalanceWizardsOnly)
{
    va::Device& dev = camera();
    dev.open();
    ASSERT_TRUE(dev.interfaceLayout.isValid());
    // Layout 1 is the device-specific one. The expectations below, above all the absent GenICam
    // wizards, hold only for it.
    ASSERT_EQ(static_cast<int>(dev.interfaceLayout.read()), 1);
    TWizardMap wizards;
    // Fills the map from wizard id to the set of feature handles that the wizard works on.
    checkForWizards(&dev, wizards);
    ASSERT_EQ(wizards.count(wiAOI), 1u);
    ASSERT_EQ(wizards.count(wiPseudoHighQualityWhiteBalance), 1u);
    for (TWizardIDs id :
         {wiFileAccessControl, wiLUTControl, wiMultiAOI, wiSequencerControl, wiLensControl, wiMultiCoreAcquisition})
        EXPECT_EQ(wizards.count(id), 0u) << "GenICam wizard " << id;

    // Exactly the valid handles of the white balance and the areas of interest.
    const va::ImageProcessing processing(&dev);
    std::set<int> whiteBalance;
    // Both features must be valid for the wizard to have handles; otherwise the expected set stays
    // empty.
    if (processing.whiteBalance.isValid() && processing.whiteBalanceCalibration.isValid()) {
        whiteBalance = {processing.whiteBalance.hObj(), processing.whiteBalanceCalibration.hObj()};
        for (unsigned int i = 0; i < processing.getWhiteBalanceSettingsCount(); ++i)
            whiteBalance.insert(processing.getWhiteBalanceSettings(i).hObj());
    }
    // Indexing the map would insert an empty set for a missing id. The assertions above rule that
    // out, and the quick setup check further down uses count for the same reason.
    EXPECT_EQ(wizards[wiPseudoHighQualityWhiteBalance], whiteBalance);
    const std::set<int>& aoi = wizards[wiAOI];
    EXPECT_FALSE(aoi.empty());

    for (const int hObj : aoi)
        EXPECT_EQ(OBJ_CheckHandle(hObj, 2), 0) << hObj;
    // The simulated camera: the flat-field filter's list, mode and two areas, and each white balance set's area.
    std::set<int> expected;
    // The next line asks this feature for its parent, so it has to be valid first.
    ASSERT_TRUE(processing.flatFieldFilterMode.isValid());
    expected.insert(processing.flatFieldFilterMode.parent().hObj());
    for (const va::Component* pFeature : std::initializer_list<const va::Component*>{
             &processing.flatFieldFilterMode, &processing.flatFieldFilterCalibrationAoiStartX,
             &processing.flatFieldFilterCalibrationAoiStartY, &processing.flatFieldFilterCalibrationAoiWidth,
             &processing.flatFieldFilterCalibrationAoiHeight, &processing.flatFieldFilterCorrectionAoiStartX,
             &processing.flatFieldFilterCorrectionAoiStartY, &processing.flatFieldFilterCorrectionAoiWidth,
             &processing.flatFieldFilterCorrectionAoiHeight})
        expected.insert(pFeature->hObj());
    ASSERT_GE(processing.getWhiteBalanceSettingsCount(), 1u);
    for (unsigned int i = 0; i < processing.getWhiteBalanceSettingsCount(); ++i) {
        const va::WhiteBalanceSettings& settings = processing.getWhiteBalanceSettings(i);
        // Each set adds its list, reached as the parent of the height, and five features. With the
        // ten flat-field handles, one white balance set gives 16 if all of them differ.
        expected.insert({settings.aoiHeight.parent().hObj(), settings.wbAoiMode.hObj(), settings.aoiStartX.hObj(),
                         settings.aoiStartY.hObj(), settings.aoiWidth.hObj(), settings.aoiHeight.hObj()});
    }
    ASSERT_EQ(dev.product.read().find("virelo"), std::string::npos) << "the camera's own Aoi would count too";
    EXPECT_EQ(aoi, expected);
    EXPECT_EQ(wizards.count(wiQuickSetup), 0u);

    // Entries already there keep their sets.
    TWizardMap kept{{wiAOI, {12345}}};
    checkForWizards(&dev, kept);
    EXPECT_EQ(kept[wiAOI], std::set<int>({12345}));
    EXPECT_EQ(kept[wiPseudoHighQualityWhiteBalance], whiteBalance);
}

// A scaler without its area list: the scaler's other features count and nothing raises (the list of the missing
// area used to be asked for, which raised out of the device's opening).
TEST_F(DeviceFamilyTest, ScalerWithoutItsAreaListIsSkippedNotRaised)
{
    va::Device& dev = camera();
    dev.open();
    const int hDestination =
        va::DeviceComponentLocator(&dev, va::dmltSetting, "Base").findComponent("ImageDestination");
    ASSERT_NE(hDestination, -1);
    // Added before the ImageDestination below is constructed, so that its scalerMode binds to the
    // new property.
    const HOBJ hScalerMode = vexlortest::addProperty(static_cast<HOBJ>(hDestination), "ScalerMode", tc::kTypeInt32);
    const va::ImageDestination destination(&dev);
    ASSERT_TRUE(destination.scalerMode.isValid());
    // Together with the line above this pins down the case under test: a valid scaler mode next to
    // an invalid area height, which therefore has no list to offer as parent.
    ASSERT_FALSE(destination.scalerAoiHeight.isValid());
    TWizardMap wizards;
    ASSERT_NO_THROW(checkForWizards(&dev, wizards));
    ASSERT_EQ(wizards.count(wiAOI), 1u);
    // The mode's own handle must stay out of the area wizard when the scaler has no area.
    EXPECT_EQ(wizards.at(wiAOI).count(static_cast<int>(hScalerMode)), 0u);
    // The width is checked only if the camera has it; its handle then shows that the rest of the
    // image destination is still collected.
    if (destination.imageWidth.isValid()) {
        EXPECT_EQ(wizards.at(wiAOI).count(destination.imageWidth.hObj()), 1u);
    }
}

} // namespace
