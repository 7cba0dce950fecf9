/*
 * Finds the named entries of one driver setting and ties them to typed members, so callers work
 * with image processing, destination and camera values without handling names or lists.
 * Constructors resolve their list, keep it in m_hRoot and bind their members through a locator
 * whose search base decides where a name is looked up. The camera classes form a chain: a derived
 * constructor continues from the "Camera" list its base left in m_hRoot. Look-up tables, channels,
 * white balance settings and knee points are gathered at construction into data behind a shared
 * pointer, which copies of a wrapper have in common. Among the methods, setSaturation is the one
 * that computes values of its own.
 */
#pragma once

// Typed access to the settings of a driver (the entries of "ImagingSubsystem/Setting", usually "Base"): the host
// image processing, the camera and destination parts, and the camera settings of the device-specific layout.
// Wrappers bind once, at construction; a feature or processing stage the driver lacks leaves its members unbound.

#include "Vexlor_CPP/riruvur/requests.h"

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Vexlor {
namespace acquire {

// One white balance setting: "WhiteBalanceSettings-<n>".
class WhiteBalanceSettings : public ComponentCollection
{
public:
    // ImageProcessing creates these while it walks the numbered entries, so hList has already been
    // found there and the -1 of a failed search never arrives from that path.
    explicit WhiteBalanceSettings(int hList) : ComponentCollection(hList)
    {
        // Not const, unlike the locators of the channel classes below, because its search base
        // moves to the area list further down.
        ComponentLocator locator(hList);
        locator.bindComponent(wbAoiMode, "WBAoiMode");
        locator.bindComponent(totalGain, "TotalGain");
        locator.bindComponent(redGain, "RedGain");
        locator.bindComponent(greenGain, "GreenGain");
        locator.bindComponent(blueGain, "BlueGain");
        locator.bindComponent(wbResult, "WBResult");
        // From here on names are looked up inside "WBAoi". The mode, the gains and the result lie
        // beside that list, not in it, so they have to be bound before this move, and the four
        // area members after it.
        locator.bindSearchBase(hList, "WBAoi");
        locator.bindComponent(aoiHeight, "H");
        locator.bindComponent(aoiStartX, "X");
        locator.bindComponent(aoiStartY, "Y");
        locator.bindComponent(aoiWidth, "W");
    }

    EnumPropertyI<TAoiMode> wbAoiMode;
    EnumPropertyI<int> aoiHeight;
    EnumPropertyI<int> aoiStartX;
    EnumPropertyI<int> aoiStartY;
    EnumPropertyI<int> aoiWidth;
    EnumPropertyF<double> totalGain;
    EnumPropertyF<double> redGain;
    EnumPropertyF<double> greenGain;
    EnumPropertyF<double> blueGain;
    EnumPropertyI<TBayerWhiteBalanceResult> wbResult;
};

// One gain/offset/knee channel: "Channel-<n>".
class GainOffsetKneeChannelParameters : public ComponentCollection
{
public:
    // Holds what differs from channel to channel. The enable switch and the master offset belong
    // to the enclosing "GainOffsetKnee" list and are members of ImageProcessing.
    explicit GainOffsetKneeChannelParameters(int hList) : ComponentCollection(hList)
    {
        const ComponentLocator locator(hList);
        locator.bindComponent(gain, "Gain");
        locator.bindComponent(offset_pc, "Offset_pc");
    }

    EnumPropertyF<double> gain;
    EnumPropertyF<double> offset_pc;
};

// One mirror channel: "Channel-<n>".
class MirrorParameters : public ComponentCollection
{
public:
    // The mirror mode of a single channel. ImageProcessing::mirrorModeGlobal has the same value
    // type but is bound in the "Mirror" list itself, so the two are separate entries.
    explicit MirrorParameters(int hList) : ComponentCollection(hList)
    {
        const ComponentLocator locator(hList);
        locator.bindComponent(mirrorMode, "MirrorMode");
    }

    EnumPropertyI<TMirrorMode> mirrorMode;
};

// One look-up table: "LUT-<n>".
class LUTParameters : public ComponentCollection
{
public:
    // Covers the contents of one table. Enabling, mode, interpolation and mapping are bound once
    // for all tables, as the lut members of ImageProcessing.
    explicit LUTParameters(int hList) : ComponentCollection(hList)
    {
        const ComponentLocator locator(hList);
        locator.bindComponent(gamma, "Gamma");
        locator.bindComponent(gammaAlpha, "GammaAlpha");
        locator.bindComponent(gammaMode, "GammaMode");
        locator.bindComponent(gammaStartThreshold, "GammaStartThreshold");
        locator.bindComponent(gammaInverter, "GammaInverter");
        locator.bindComponent(valueCount, "ValueCount");
        locator.bindComponent(inputValues, "InputValues");
        locator.bindComponent(outputValues, "OutputValues");
        locator.bindComponent(directValues, "DirectValues");
    }

    EnumPropertyF<double> gamma;
    EnumPropertyF<double> gammaAlpha;
    EnumPropertyI<TLUTGammaMode> gammaMode;
    EnumPropertyI<int> gammaStartThreshold;
    EnumPropertyI<TBoolean> gammaInverter;
    EnumPropertyI<int> valueCount;
    EnumPropertyI<int> inputValues;
    EnumPropertyI<int> outputValues;
    EnumPropertyI<int> directValues;
};

// The "ImageProcessing" list of a setting. The indexed entries (white balance settings from "-1", look-up tables,
// gain/offset/knee and mirror channels from "-0") are those that existed at construction; copies share them.
class ImageProcessing : public ComponentCollection
{
public:
    // The steps depend on each other: the locator is narrowed to "ImageProcessing", that list
    // becomes m_hRoot, the plain members are bound from it, and the indexed entries are collected
    // last.
    explicit ImageProcessing(Device* pDev, const std::string& settingName = "Base") : ComponentCollection(pDev)
    {
        DeviceComponentLocator locator(pDev, dmltSetting, settingName);
        // Has to exist before the collecting steps below push into its vectors. The getters
        // dereference it without a null test, so it must be set even when no entry is found.
        m_pData = std::make_shared<ReferenceCountedData>();
        locator.bindSearchBase(locator.searchBase(), "ImageProcessing");
        // The base constructor was given the device, not this list. bindPublicProperties and
        // collectChannels both start from m_hRoot, so it must be replaced before either runs.
        m_hRoot = locator.searchBase();
        bindPublicProperties();
        // Numbering starts at 1 and the first missing number ends the search. With "-1", "-2" and
        // "-4" present, two settings are collected and "-4" is not reached.
        for (int n = 1;; ++n) {
            const int hList = locator.findComponent("WhiteBalanceSettings-" + std::to_string(n));
            if (hList == -1)
                break;
            // Entries are appended in numeric order without gaps, which is what makes position
            // equal to the number minus 1.
            m_pData->m_whiteBalanceSettings.push_back(std::make_shared<WhiteBalanceSettings>(hList));
        }
        // collectChannels moves the locator, so these calls come after the white balance loop,
        // which needs it on "ImageProcessing". Among themselves the three calls may be reordered,
        // as each one first returns the locator to the root.
        collectChannels(locator, "GainOffsetKnee", "GainOffsetKneeChannels", "Channel-",
                        m_pData->m_gainOffsetKneeChannels);
        collectChannels(locator, "Mirror", "MirrorChannels", "Channel-", m_pData->m_mirrorChannels);
        collectChannels(locator, "LUTOperations", "LUTs", "LUT-", m_pData->m_lutParameters);
    }

    // Valid positions run from 0 to this count minus 1. The number comes from the vector filled at
    // construction, so it does not follow later changes in the driver.
    unsigned int getWhiteBalanceSettingsCount() const { return count(m_pData->m_whiteBalanceSettings); }
    // Position 0 is "WhiteBalanceSettings-1"; std::out_of_range at or beyond the count.
    WhiteBalanceSettings& getWhiteBalanceSettings(unsigned int position) const
    {
        return at(m_pData->m_whiteBalanceSettings, position, "white balance setting");
    }
    // 0 when the driver has no "LUTOperations" list, since nothing is collected in that case.
    unsigned int getLUTParameterCount() const { return count(m_pData->m_lutParameters); }
    // Position n is "LUT-<n>".
    LUTParameters& getLUTParameter(unsigned int position) const
    {
        return at(m_pData->m_lutParameters, position, "look-up table");
    }
    unsigned int getGainOffsetKneeChannelCount() const { return count(m_pData->m_gainOffsetKneeChannels); }
    // Position n is "Channel-<n>" of "GainOffsetKneeChannels". The reference points at an object
    // owned by the shared data, so it must not outlive the last ImageProcessing copy that holds
    // that data.
    GainOffsetKneeChannelParameters& getGainOffsetKneeChannelParameter(unsigned int position) const
    {
        return at(m_pData->m_gainOffsetKneeChannels, position, "gain/offset/knee channel");
    }
    unsigned int getMirrorChannelCount() const { return count(m_pData->m_mirrorChannels); }
    // Position n is "Channel-<n>" of "MirrorChannels", with the same range check and lifetime as
    // the other getters. The method is const, yet the entry it returns can be modified and is seen
    // by all copies.
    MirrorParameters& getMirrorChannelParameter(unsigned int position) const
    {
        return at(m_pData->m_mirrorChannels, position, "mirror channel");
    }

    // Writes the colour twist rows that keep the luminance (weights 0.299, 0.587, 0.114) and scale the colour
    // difference by k: 1 is the identity, 0 a grey image. Rows 0, 1, 2 in this order, each one write of three
    // values; a failing write raises and leaves the later rows. "ColorTwistEnable" is not touched.
    void setSaturation(double k) const
    {
        // The weights add up to 1. That keeps the sum of each computed row at 1 for any k, so a
        // grey pixel with equal components comes out unchanged.
        const double weights[] = {0.299, 0.587, 0.114};
        // Each value is 1 minus the weight at the same index, for example 1 - 0.299 = 0.701.
        // Changing a weight means changing its partner here, otherwise k = 1 no longer gives the
        // identity.
        const double differences[] = {0.701, 0.413, 0.886};
        // The order of the pointers ties row r to the weight and difference of index r. The three
        // members are bound only when the root has a "ColorTwist" list.
        const EnumPropertyF<double>* rows[] = {&colorTwistRow0, &colorTwistRow1, &colorTwistRow2};
        for (int r = 0; r < 3; ++r) {
            std::vector<double> row(3);
            // The diagonal is weight + (1 - weight) * k, the other cells are (1 - k) * weight of
            // their column. For k = 0.5 row 0 becomes 0.299 + 0.3505 = 0.6495, then 0.2935 and
            // 0.057, which add up to 1. For k = 2 it is 1.701, -0.587 and -0.114: above 1 the
            // other cells turn negative. k itself is not limited here.
            for (int c = 0; c < 3; ++c)
                row[c] = r == c ? std::fma(differences[r], k, weights[r]) : (1.0 - k) * weights[c];
            rows[r]->write(row);
        }
    }

    // Binds the members that exist once per setting, first those found from the root, then stage
    // by stage. It relies on m_hRoot being the "ImageProcessing" list. Calling it again binds the
    // members anew but leaves the collected channels, tables and white balance settings alone.
    void bindPublicProperties()
    {
        const ComponentLocator root(m_hRoot);
        root.bindComponent(colorProcessing, "ColorProcessing");
        root.bindComponent(bayerConversionMode, "BayerConversionMode");
        root.bindComponent(adaptiveEdgeSensingPlusSharpenThreshold, "AdaptiveEdgeSensingPlusSharpenThreshold");
        root.bindComponent(adaptiveEdgeSensingPlusSharpenGain, "AdaptiveEdgeSensingPlusSharpenGain");
        root.bindComponent(whiteBalance, "WhiteBalance");
        root.bindComponent(whiteBalanceCalibration, "WhiteBalanceCalibration");
        root.bindComponent(filter, "Filter");
        // One locator serves all stages in turn. enterGroup sets it from the root each time, so
        // the stages do not build on one another and their blocks can be reordered.
        ComponentLocator group;
        // The result must be tested before group is used: on false, group still points at the
        // stage entered before. Without the test, a driver lacking one stage would have that
        // stage's names looked up in the wrong list.
        if (enterGroup(root, "Mirror", group)) {
            group.bindComponent(mirrorOperationMode, "MirrorOperationMode");
            group.bindComponent(mirrorModeGlobal, "MirrorModeGlobal");
        }
        if (enterGroup(root, "PolarizedDataExtraction", group)) {
            group.bindComponent(polarizedDataExtractionEnable, "PolarizedDataExtractionEnable");
            group.bindComponent(polarizedDataExtractionMode, "PolarizedDataExtractionMode");
            group.bindComponent(polarizedDataExtractionInterpolationMode, "PolarizedDataExtractionInterpolationMode");
            group.bindComponent(polarizedDataExtractionChannelIndex, "PolarizedDataExtractionChannelIndex");
            group.bindComponent(polarizedDataExtractionLowerLimit, "PolarizedDataExtractionLowerLimit");
            group.bindComponent(polarizedDataExtractionUpperLimit, "PolarizedDataExtractionUpperLimit");
        }
        if (enterGroup(root, "DefectivePixelsFilter", group)) {
            // "Mode" is also the entry name in the flat field and dark current lists. Only the
            // search base tells the three apart, so this line has to stay within its own block.
            group.bindComponent(defectivePixelsFilterMode, "Mode");
            group.bindComponent(leakyPixelDeviation_ADCLimit, "LeakyPixelDeviation_ADCLimit");
            group.bindComponent(coldPixelDeviation_pc, "ColdPixelDeviation_pc");
            group.bindComponent(defectivePixelsMaxDetectionCount, "DefectivePixelsMaxDetectionCount");
            group.bindComponent(defectivePixelsFound, "DefectivePixelsFound");
            group.bindComponent(defectivePixelOffsetX, "DefectivePixelOffsetX");
            group.bindComponent(defectivePixelOffsetY, "DefectivePixelOffsetY");
            // The names of the two methods carry an "@i" suffix that the property names do not
            // have. It is part of the string that is looked up.
            group.bindComponent(defectivePixelReadFromDevice, "DefectivePixelReadFromDevice@i");
            group.bindComponent(defectivePixelWriteToDevice, "DefectivePixelWriteToDevice@i");
        }
        if (enterGroup(root, "FlatFieldFilter", group)) {
            group.bindComponent(flatFieldFilterMode, "Mode");
            group.bindComponent(flatFieldFilterCorrectionMode, "CorrectionMode");
            group.bindComponent(correctionModeReverseX, "CorrectionModeReverseX");
            group.bindComponent(correctionModeReverseY, "CorrectionModeReverseY");
            group.bindComponent(correctionAoiMode, "CorrectionAoiMode");
            // The area is a sub-list of this stage. bindArea opens it with a locator of its own,
            // so group stays on "FlatFieldFilter" and the lines that follow still find their
            // entries.
            bindArea(group, "CorrectionAOI", flatFieldFilterCorrectionAoiStartX, flatFieldFilterCorrectionAoiStartY,
                     flatFieldFilterCorrectionAoiWidth, flatFieldFilterCorrectionAoiHeight);
            group.bindComponent(flatFieldFilterCalibrationImageCount, "CalibrationImageCount");
            group.bindComponent(calibrationAoiMode, "CalibrationAoiMode");
            // The targets are passed in the order start X, start Y, width, height. All four have
            // the same type, so a swapped pair would compile and bind the wrong entries.
            bindArea(group, "CalibrationAOI", flatFieldFilterCalibrationAoiStartX, flatFieldFilterCalibrationAoiStartY,
                     flatFieldFilterCalibrationAoiWidth, flatFieldFilterCalibrationAoiHeight);
        }
        if (enterGroup(root, "DarkCurrentFilter", group)) {
            group.bindComponent(darkCurrentFilterMode, "Mode");
            // Same entry name as in the flat field stage but a different list, hence the separate
            // member with the stage in its name.
            group.bindComponent(darkCurrentFilterCalibrationImageCount, "CalibrationImageCount");
        }
        // Binds the settings of the stage as a whole. Its channels lie deeper, in
        // "GainOffsetKneeChannels", and are collected by the constructor.
        if (enterGroup(root, "GainOffsetKnee", group)) {
            group.bindComponent(gainOffsetKneeEnable, "GainOffsetKneeEnable");
            group.bindComponent(gainOffsetKneeMasterOffset_pc, "GainOffsetKneeMasterOffset_pc");
        }
        // Binds what applies to all look-up tables; the tables themselves are collected by the
        // constructor from "LUTs" below this list.
        if (enterGroup(root, "LUTOperations", group)) {
            group.bindComponent(lutEnable, "LUTEnable");
            group.bindComponent(lutMode, "LUTMode");
            group.bindComponent(lutInterpolationMode, "LUTInterpolationMode");
            group.bindComponent(lutImplementation, "LUTImplementation");
            group.bindComponent(lutMappingHardware, "LUTMappingHardware");
            group.bindComponent(lutMappingSoftware, "LUTMappingSoftware");
        }
        if (enterGroup(root, "TapSort", group))
            group.bindComponent(tapSortEnable, "TapSortEnable");
        if (enterGroup(root, "ChannelSplit", group)) {
            group.bindComponent(channelSplitEnable, "ChannelSplitEnable");
            group.bindComponent(channelSplitMode, "ChannelSplitMode");
            group.bindComponent(channelSplitChannelIndex, "ChannelSplitChannelIndex");
            group.bindComponent(channelSplitDeinterlaceEnable, "ChannelSplitDeinterlaceEnable");
        }
        // Holds an input correction matrix, the twist matrix, an output correction matrix and a
        // resulting matrix, each split into three row members. setSaturation writes the twist rows
        // alone and leaves the other three groups untouched.
        if (enterGroup(root, "ColorTwist", group)) {
            group.bindComponent(colorTwistInputCorrectionMatrixEnable, "ColorTwistInputCorrectionMatrixEnable");
            group.bindComponent(colorTwistInputCorrectionMatrixMode, "ColorTwistInputCorrectionMatrixMode");
            group.bindComponent(colorTwistInputCorrectionMatrixRow0, "ColorTwistInputCorrectionMatrixRow0");
            group.bindComponent(colorTwistInputCorrectionMatrixRow1, "ColorTwistInputCorrectionMatrixRow1");
            group.bindComponent(colorTwistInputCorrectionMatrixRow2, "ColorTwistInputCorrectionMatrixRow2");
            group.bindComponent(colorTwistEnable, "ColorTwistEnable");
            group.bindComponent(colorTwistRow0, "ColorTwistRow0");
            group.bindComponent(colorTwistRow1, "ColorTwistRow1");
            group.bindComponent(colorTwistRow2, "ColorTwistRow2");
            group.bindComponent(colorTwistOutputCorrectionMatrixEnable, "ColorTwistOutputCorrectionMatrixEnable");
            group.bindComponent(colorTwistOutputCorrectionMatrixMode, "ColorTwistOutputCorrectionMatrixMode");
            group.bindComponent(colorTwistOutputCorrectionMatrixRow0, "ColorTwistOutputCorrectionMatrixRow0");
            group.bindComponent(colorTwistOutputCorrectionMatrixRow1, "ColorTwistOutputCorrectionMatrixRow1");
            group.bindComponent(colorTwistOutputCorrectionMatrixRow2, "ColorTwistOutputCorrectionMatrixRow2");
            group.bindComponent(colorTwistResultingMatrixRow0, "ColorTwistResultingMatrixRow0");
            group.bindComponent(colorTwistResultingMatrixRow1, "ColorTwistResultingMatrixRow1");
            group.bindComponent(colorTwistResultingMatrixRow2, "ColorTwistResultingMatrixRow2");
        }
        if (enterGroup(root, "FormatReinterpreter", group)) {
            group.bindComponent(formatReinterpreterEnable, "FormatReinterpreterEnable");
            group.bindComponent(formatReinterpreterMode, "FormatReinterpreterMode");
            group.bindComponent(formatReinterpreterBayerMosaicParity, "FormatReinterpreterBayerMosaicParity");
        }
        if (enterGroup(root, "Rotation", group)) {
            group.bindComponent(rotationEnable, "RotationEnable");
            group.bindComponent(rotationAngle, "RotationAngle");
        }
    }

    EnumPropertyI<TColorProcessingMode> colorProcessing;
    EnumPropertyI<TBayerConversionMode> bayerConversionMode;
    EnumPropertyI<int> adaptiveEdgeSensingPlusSharpenThreshold;
    EnumPropertyF<double> adaptiveEdgeSensingPlusSharpenGain;
    EnumPropertyI<TWhiteBalanceParameter> whiteBalance;
    EnumPropertyI<TWhiteBalanceCalibrationMode> whiteBalanceCalibration;
    EnumPropertyI<TImageProcessingFilter> filter;
    EnumPropertyI<TMirrorOperationMode> mirrorOperationMode;
    EnumPropertyI<TMirrorMode> mirrorModeGlobal;
    EnumPropertyI<TBoolean> polarizedDataExtractionEnable;
    EnumPropertyI<TPolarizedDataExtractionMode> polarizedDataExtractionMode;
    EnumPropertyI<TPolarizedDataExtractionInterpolationMode> polarizedDataExtractionInterpolationMode;
    EnumPropertyI<int> polarizedDataExtractionChannelIndex;
    EnumPropertyI<int> polarizedDataExtractionLowerLimit;
    EnumPropertyI<int> polarizedDataExtractionUpperLimit;
    EnumPropertyI<TDefectivePixelsFilterMode> defectivePixelsFilterMode;
    EnumPropertyI<int> leakyPixelDeviation_ADCLimit;
    EnumPropertyI<int> coldPixelDeviation_pc;
    EnumPropertyI<int> defectivePixelsMaxDetectionCount;
    EnumPropertyI<int> defectivePixelsFound;
    EnumPropertyI<int> defectivePixelOffsetX;
    EnumPropertyI<int> defectivePixelOffsetY;
    // A Method member rather than a property: it stands for an action of the driver, not for a
    // value to be read or written.
    Method defectivePixelReadFromDevice;
    Method defectivePixelWriteToDevice;
    EnumPropertyI<TFlatFieldFilterMode> flatFieldFilterMode;
    EnumPropertyI<TFlatFieldFilterCorrectionMode> flatFieldFilterCorrectionMode;
    EnumPropertyI<TBoolean> correctionModeReverseX;
    EnumPropertyI<TBoolean> correctionModeReverseY;
    EnumPropertyI<TAoiMode> correctionAoiMode;
    EnumPropertyI<int> flatFieldFilterCorrectionAoiStartX;
    EnumPropertyI<int> flatFieldFilterCorrectionAoiStartY;
    EnumPropertyI<int> flatFieldFilterCorrectionAoiWidth;
    EnumPropertyI<int> flatFieldFilterCorrectionAoiHeight;
    EnumPropertyI<int> flatFieldFilterCalibrationImageCount;
    EnumPropertyI<TAoiMode> calibrationAoiMode;
    EnumPropertyI<int> flatFieldFilterCalibrationAoiStartX;
    EnumPropertyI<int> flatFieldFilterCalibrationAoiStartY;
    EnumPropertyI<int> flatFieldFilterCalibrationAoiWidth;
    EnumPropertyI<int> flatFieldFilterCalibrationAoiHeight;
    EnumPropertyI<TDarkCurrentFilterMode> darkCurrentFilterMode;
    EnumPropertyI<int> darkCurrentFilterCalibrationImageCount;
    EnumPropertyI<TBoolean> gainOffsetKneeEnable;
    EnumPropertyF<double> gainOffsetKneeMasterOffset_pc;
    EnumPropertyI<TBoolean> lutEnable;
    EnumPropertyI<TLUTMode> lutMode;
    EnumPropertyI<TLUTInterpolationMode> lutInterpolationMode;
    EnumPropertyI<TLUTImplementation> lutImplementation;
    EnumPropertyI<TLUTMapping> lutMappingHardware;
    EnumPropertyI<TLUTMapping> lutMappingSoftware;
    EnumPropertyI<TBoolean> tapSortEnable;
    EnumPropertyI<TBoolean> channelSplitEnable;
    EnumPropertyI<TChannelSplitMode> channelSplitMode;
    EnumPropertyI<int> channelSplitChannelIndex;
    EnumPropertyI<TBoolean> channelSplitDeinterlaceEnable;
    EnumPropertyI<TBoolean> colorTwistInputCorrectionMatrixEnable;
    EnumPropertyI<TColorTwistInputCorrectionMatrixMode> colorTwistInputCorrectionMatrixMode;
    EnumPropertyF<double> colorTwistInputCorrectionMatrixRow0;
    EnumPropertyF<double> colorTwistInputCorrectionMatrixRow1;
    EnumPropertyF<double> colorTwistInputCorrectionMatrixRow2;
    EnumPropertyI<TBoolean> colorTwistEnable;
    // Row r of the twist matrix is one property holding three values, which is why setSaturation
    // passes a whole vector per row instead of single cells.
    EnumPropertyF<double> colorTwistRow0;
    EnumPropertyF<double> colorTwistRow1;
    EnumPropertyF<double> colorTwistRow2;
    EnumPropertyI<TBoolean> colorTwistOutputCorrectionMatrixEnable;
    EnumPropertyI<TColorTwistOutputCorrectionMatrixMode> colorTwistOutputCorrectionMatrixMode;
    EnumPropertyF<double> colorTwistOutputCorrectionMatrixRow0;
    EnumPropertyF<double> colorTwistOutputCorrectionMatrixRow1;
    EnumPropertyF<double> colorTwistOutputCorrectionMatrixRow2;
    EnumPropertyF<double> colorTwistResultingMatrixRow0;
    EnumPropertyF<double> colorTwistResultingMatrixRow1;
    EnumPropertyF<double> colorTwistResultingMatrixRow2;
    EnumPropertyI<TBoolean> formatReinterpreterEnable;
    EnumPropertyI<TImageBufferFormatReinterpreterMode> formatReinterpreterMode;
    EnumPropertyI<TBayerMosaicParity> formatReinterpreterBayerMosaicParity;
    EnumPropertyI<TBoolean> rotationEnable;
    EnumPropertyF<double> rotationAngle;

private:
    // Keeps the collected entries apart from the bound members. Copying an ImageProcessing copies
    // the pointer to this block, so a copy reaches the very same channel and table objects, while
    // its plain members are its own.
    struct ReferenceCountedData
    {
        std::vector<std::shared_ptr<GainOffsetKneeChannelParameters>> m_gainOffsetKneeChannels;
        std::vector<std::shared_ptr<LUTParameters>> m_lutParameters;
        std::vector<std::shared_ptr<MirrorParameters>> m_mirrorChannels;
        std::vector<std::shared_ptr<WhiteBalanceSettings>> m_whiteBalanceSettings;
    };

    // Points group at the sub-list name of the root; false, group untouched, when the root has none.
    static bool enterGroup(const ComponentLocator& root, const char* pName, ComponentLocator& group)
    {
        // The search starts at the root's current base, so root must stay on the "ImageProcessing"
        // list while the stages are bound.
        if (root.findComponent(pName) == -1)
            return false;
        group.bindSearchBase(root.searchBase(), pName);
        return true;
    }
    // Binds the four entries of an area list below group. The parameters are ComponentAccess
    // references, so the helper needs no knowledge of the value type of the properties it binds.
    static void bindArea(const ComponentLocator& group, const char* pName, ComponentAccess& startX,
                         ComponentAccess& startY, ComponentAccess& width, ComponentAccess& height)
    {
        // A missing area list leaves the four targets as they were, and the caller carries on with
        // the rest of its stage.
        const int hArea = group.findComponent(pName);
        if (hArea == -1)
            return;
        const ComponentLocator area(hArea);
        area.bindComponent(startX, "X");
        area.bindComponent(startY, "Y");
        area.bindComponent(width, "W");
        area.bindComponent(height, "H");
    }
    // The entries <prefix>0, <prefix>1, ... of the list path group/entries below the root, up to the first gap.
    template <typename TEntry>
    void collectChannels(DeviceComponentLocator& locator, const char* pGroup, const char* pEntries,
                         const std::string& prefix, std::vector<std::shared_ptr<TEntry>>& entries) const
    {
        // An earlier call leaves the locator inside another group's entry list. Without this reset
        // the group name would be looked up there and not below "ImageProcessing".
        locator.bindSearchBase(m_hRoot);
        // A driver without this stage leaves the vector empty, and the matching count getter then
        // returns 0.
        if (locator.findComponent(pGroup) == -1)
            return;
        locator.bindSearchBase(m_hRoot, pGroup);
        // The second step starts from the group reached by the first, so the path is resolved one
        // level at a time. The numbered names are then looked up in the entry list.
        locator.bindSearchBase(locator.searchBase(), pEntries);
        // Starts at 0, so the position in the vector equals the number in the name. With "LUT-0",
        // "LUT-1" and "LUT-3" present, two tables are collected and "LUT-3" is left out.
        for (int n = 0;; ++n) {
            const int hList = locator.findComponent(prefix + std::to_string(n));
            if (hList == -1)
                break;
            entries.push_back(std::make_shared<TEntry>(hList));
        }
    }
    template <typename TEntry> static unsigned int count(const std::vector<std::shared_ptr<TEntry>>& entries)
    {
        return static_cast<unsigned int>(entries.size());
    }
    // Shared range check of the four entry getters. position is unsigned, so a caller passing -1
    // arrives with the largest unsigned value and gets the exception too. pWhat goes into the
    // message, as in "ImageProcessing: look-up table 2 does not exist".
    template <typename TEntry>
    static TEntry& at(const std::vector<std::shared_ptr<TEntry>>& entries, unsigned int position, const char* pWhat)
    {
        if (position >= entries.size())
            throw std::out_of_range(std::string("ImageProcessing: ") + pWhat + " " + std::to_string(position) +
                                    " does not exist");
        return *entries[position];
    }

    // Set in the constructor and not replaced afterwards. The entries live as long as at least one
    // copy holds this pointer.
    std::shared_ptr<ReferenceCountedData> m_pData;
};

// The "Camera" list of a setting, with "BasedOn" of the setting itself. Works for every driver.
class BasicDeviceSettings : public ComponentCollection
{
public:
    // Leaves m_hRoot on the "Camera" list. The derived camera classes depend on that, since they
    // look up their own entries from m_hRoot and do not search for the setting again.
    explicit BasicDeviceSettings(Device* pDev, const std::string& settingName = "Base") : ComponentCollection(pDev)
    {
        DeviceComponentLocator locator(pDev, dmltSetting, settingName);
        // "BasedOn" is an entry of the setting, one level above "Camera", so it is bound before
        // the search base moves down.
        locator.bindComponent(basedOn, "BasedOn");
        locator.bindSearchBase(locator.searchBase(), "Camera");
        m_hRoot = locator.searchBase();
        locator.bindComponent(imageRequestTimeout_ms, "ImageRequestTimeout_ms");
    }

    PropertyS basedOn;
    EnumPropertyI<int> imageRequestTimeout_ms;
};

// Adds the area of interest of "Camera/Aoi"; requires the device-specific interface layout.
class BasicDeviceSettingsWithAOI : public BasicDeviceSettings
{
public:
    explicit BasicDeviceSettingsWithAOI(Device* pDev, const std::string& settingName = "Base")
        : BasicDeviceSettings(pDev, settingName)
    {
        // Runs after the base class has bound its members and before anything specific to this
        // layout is looked up. Classes derived from this one inherit the check through their
        // constructor chain.
        pDev->validateInterfaceLayout(dilDeviceSpecific);
        ComponentLocator locator(m_hRoot);
        // The return ends this constructor body alone. Without an "Aoi" list the four area members
        // stay unbound, and derived constructors still go on to bind theirs.
        if (locator.findComponent("Aoi") == -1)
            return;
        // Moves the local locator, not m_hRoot, which must remain the "Camera" list for the
        // derived classes.
        locator.bindSearchBase(m_hRoot, "Aoi");
        locator.bindComponent(aoiHeight, "H");
        locator.bindComponent(aoiStartX, "X");
        locator.bindComponent(aoiStartY, "Y");
        locator.bindComponent(aoiWidth, "W");
    }

    EnumPropertyI<int> aoiHeight;
    EnumPropertyI<int> aoiStartX;
    EnumPropertyI<int> aoiStartY;
    EnumPropertyI<int> aoiWidth;
};

// Adds the camera's pixel format.
class CameraSettingsBase : public BasicDeviceSettingsWithAOI
{
public:
    explicit CameraSettingsBase(Device* pDev, const std::string& settingName = "Base")
        : BasicDeviceSettingsWithAOI(pDev, settingName)
    {
        const ComponentLocator locator(m_hRoot);
        locator.bindComponent(pixelFormat, "PixelFormat");
    }

    // The format on the camera side. ImageDestination has a member of the same name with another
    // value type, bound in a different list.
    EnumPropertyI<TImageBufferPixelFormat> pixelFormat;
};

// The "ImageDestination" list of a setting: the format and size of the image handed to the application.
class ImageDestination : public ComponentCollection
{
public:
    explicit ImageDestination(Device* pDev, const std::string& settingName = "Base") : ComponentCollection(pDev)
    {
        DeviceComponentLocator locator(pDev, dmltSetting, settingName);
        locator.bindSearchBase(locator.searchBase(), "ImageDestination");
        // Kept so that the search base can be brought back here after the visit to "ScalerAoi".
        m_hRoot = locator.searchBase();
        locator.bindComponent(pixelFormat, "PixelFormat");
        locator.bindComponent(scalerMode, "ScalerMode");
        locator.bindComponent(scalerInterpolationMode, "ScalerInterpolationMode");
        locator.bindComponent(scalerAoiEnable, "ScalerAoiEnable");
        // The names H, X, Y and W are meaningful only within the area list, so the locator goes
        // down into it. If the list is absent the locator has not moved and nothing needs
        // restoring.
        if (locator.findComponent("ScalerAoi") != -1) {
            locator.bindSearchBase(m_hRoot, "ScalerAoi");
            locator.bindComponent(scalerAoiHeight, "H");
            locator.bindComponent(scalerAoiStartX, "X");
            locator.bindComponent(scalerAoiStartY, "Y");
            locator.bindComponent(scalerAoiWidth, "W");
            // Returns to "ImageDestination". Without this step the width and height below would be
            // looked up inside "ScalerAoi" whenever that list exists.
            locator.bindSearchBase(m_hRoot);
        }
        locator.bindComponent(imageWidth, "ImageWidth");
        locator.bindComponent(imageHeight, "ImageHeight");
    }

    EnumPropertyI<TImageDestinationPixelFormat> pixelFormat;
    EnumPropertyI<TScalerMode> scalerMode;
    EnumPropertyI<TScalerInterpolationMode> scalerInterpolationMode;
    EnumPropertyI<TBoolean> scalerAoiEnable;
    EnumPropertyI<int> scalerAoiHeight;
    EnumPropertyI<int> scalerAoiStartX;
    EnumPropertyI<int> scalerAoiStartY;
    EnumPropertyI<int> scalerAoiWidth;
    EnumPropertyI<int> imageWidth;
    EnumPropertyI<int> imageHeight;
};

// The parameters of the automatic gain and exposure control: "AutoControlParameters" below the list a camera
// setting hands in. A device without that list leaves the object unavailable, every member unbound.
class AutoControlParameters : public ComponentCollection
{
public:
    // Does not pass hList to the base class, so an unavailable object does not take the given list
    // as its root. HDRControl behaves differently in this respect.
    explicit AutoControlParameters(int hList)
    {
        const ComponentLocator given(hList);
        const int hParameters = given.findComponent("AutoControlParameters");
        if (hParameters == -1)
            return;
        // The checks and sub-list lookups below start from m_hRoot, so it is set before them.
        m_hRoot = hParameters;
        ComponentLocator locator;
        locator.bindSearchBase(hList, "AutoControlParameters");
        locator.bindComponent(aoiMode, "AoiMode");
        locator.bindComponent(desiredAverageGreyValue, "DesiredAverageGreyValue");
        locator.bindComponent(controllerSpeed, "ControllerSpeed");
        locator.bindComponent(controllerDelay_Images, "ControllerDelay_Images");
        locator.bindComponent(gainLowerLimit_dB, "GainLowerLimit_dB");
        locator.bindComponent(gainUpperLimit_dB, "GainUpperLimit_dB");
        locator.bindComponent(exposeLowerLimit_us, "ExposeLowerLimit_us");
        locator.bindComponent(exposeUpperLimit_us, "ExposeUpperLimit_us");
        // An optional sub-list: without it the controller gain and the two times stay unbound, yet
        // the object still counts as available. A caller therefore cannot conclude from
        // isAvailable() that these three are bound.
        if (locator.findComponent("ControllerParameter") != -1) {
            ComponentLocator controller;
            controller.bindSearchBase(m_hRoot, "ControllerParameter");
            controller.bindComponent(controllerGain, "ControllerGain");
            controller.bindComponent(controllerIntegralTime_ms, "IntegralTime_ms");
            controller.bindComponent(controllerDerivativeTime_ms, "DerivativeTime_ms");
        }
        if (ComponentLocator(m_hRoot).findComponent("Aoi") != -1) {
            // A locator of its own for each sub-list means no return to the parent list is needed,
            // in contrast to ImageDestination.
            ComponentLocator area;
            area.bindSearchBase(m_hRoot, "Aoi");
            area.bindComponent(aoiHeight, "H");
            area.bindComponent(aoiStartX, "X");
            area.bindComponent(aoiStartY, "Y");
            area.bindComponent(aoiWidth, "W");
        }
        // Set last, after the binding steps. The early return above skips it and leaves the
        // initial false.
        m_isAvailable = true;
    }

    // Whether the device offers the automatic control parameters.
    bool isAvailable() const { return m_isAvailable; }

    EnumPropertyI<int> aoiHeight;
    EnumPropertyI<int> aoiStartX;
    EnumPropertyI<int> aoiStartY;
    EnumPropertyI<int> aoiWidth;
    EnumPropertyI<TAoiMode> aoiMode;
    EnumPropertyI<int> desiredAverageGreyValue;
    EnumPropertyI<TAutoControlSpeed> controllerSpeed;
    EnumPropertyF<double> controllerGain;
    EnumPropertyF<double> controllerIntegralTime_ms;
    EnumPropertyF<double> controllerDerivativeTime_ms;
    EnumPropertyI<int> controllerDelay_Images;
    EnumPropertyF<double> gainLowerLimit_dB;
    EnumPropertyF<double> gainUpperLimit_dB;
    // The exposure limits are integer properties, while the gain limits above are floating-point.
    EnumPropertyI<int> exposeLowerLimit_us;
    EnumPropertyI<int> exposeUpperLimit_us;

private:
    // Held by value, so each copy carries its own flag, whereas HDRControl keeps its flag in
    // shared data. It does not change after construction.
    bool m_isAvailable = false;
};

// One knee point of the HDR control: an entry of "HDRKneePoints".
class HDRKneePoint : public ComponentCollection
{
public:
    explicit HDRKneePoint(int hList) : ComponentCollection(hList)
    {
        const ComponentLocator locator(hList);
        locator.bindComponent(hdrControlVoltage_mV, "HDRControlVoltage_mV");
        locator.bindComponent(hdrExposure_ppm, "HDRExposure_ppm");
    }

    EnumPropertyI<int> hdrControlVoltage_mV;
    EnumPropertyI<int> hdrExposure_ppm;
};

// The HDR control: "HDRControl" below the list a camera setting hands in, with its knee points as they were at
// construction. Without that list the root stays the given list and the object is unavailable.
class HDRControl : public ComponentCollection
{
public:
    // The shared block is created before the search for the list. isAvailable() and
    // getHDRKneePointCount() therefore work on an unavailable object too, returning false and 0.
    explicit HDRControl(int hList) : ComponentCollection(hList), m_pData(std::make_shared<ReferenceCountedData>())
    {
        const ComponentLocator given(hList);
        const int hControl = given.findComponent("HDRControl");
        if (hControl == -1)
            return;
        m_hRoot = hControl;
        // Must precede bindPublicProperties, which returns at once while this handle is still -1.
        m_pData->m_hControl = hControl;
        bindPublicProperties();
        ComponentLocator control;
        control.bindSearchBase(hList, "HDRControl");
        const Component kneePoints(control.findComponent("HDRKneePoints"));
        // A control without a "HDRKneePoints" list is still available; it just has no knee points.
        if (kneePoints.isValid()) {
            // Walks the children in list order and takes every one, whatever its name. The index
            // is thus the place in the list, not a number read from a name as with the look-up
            // tables.
            for (Component entry = kneePoints.firstChild(); entry.isValid(); ++entry)
                m_pData->m_kneePoints.push_back(std::make_shared<HDRKneePoint>(entry.hObj()));
        }
        m_pData->m_isAvailable = true;
    }

    // Takes the list from the shared block, so a copy can bind its own members again to the same
    // control. It does not collect the knee points a second time.
    void bindPublicProperties()
    {
        if (m_pData->m_hControl == -1)
            return;
        const ComponentLocator locator(m_pData->m_hControl);
        locator.bindComponent(hdrEnable, "HDREnable");
        locator.bindComponent(hdrMode, "HDRMode");
        locator.bindComponent(hdrKneePointCount, "HDRKneePointCount");
    }
    // Whether the device offers HDR control.
    bool isAvailable() const { return m_pData->m_isAvailable; }
    // The number of wrappers collected at construction, which bounds the index of getHDRKneePoint.
    // The hdrKneePointCount member is a driver entry of its own, and writing it does not add or
    // remove wrappers here.
    unsigned int getHDRKneePointCount() const { return static_cast<unsigned int>(m_pData->m_kneePoints.size()); }
    // std::out_of_range at or beyond the count.
    HDRKneePoint& getHDRKneePoint(unsigned int index) const
    {
        // An unavailable object has an empty list, so there even index 0 raises.
        if (index >= m_pData->m_kneePoints.size())
            throw std::out_of_range("HDRControl: knee point " + std::to_string(index) + " does not exist");
        return *m_pData->m_kneePoints[index];
    }

    EnumPropertyI<TBoolean> hdrEnable;
    EnumPropertyI<TCameraHDRMode> hdrMode;
    EnumPropertyI<int> hdrKneePointCount;

private:
    struct ReferenceCountedData
    {
        bool m_isAvailable = false;
        std::vector<std::shared_ptr<HDRKneePoint>> m_kneePoints;
        // -1 stands for "no control found", the same value findComponent returns for a failed
        // search, and is what bindPublicProperties tests.
        int m_hControl = -1;
    };

    std::shared_ptr<ReferenceCountedData> m_pData;
};

// The camera settings of the maker's camera series in the device-specific layout.
class CameraSettingsNerraDevice : public CameraSettingsBase
{
public:
    // The base classes are complete before the member initialiser runs, so m_hRoot already names
    // the "Camera" list when it is handed to autoControlParameters.
    explicit CameraSettingsNerraDevice(Device* pDev, const std::string& settingName = "Base")
        : CameraSettingsBase(pDev, settingName), autoControlParameters(m_hRoot)
    {
        const ComponentLocator locator(m_hRoot);
        locator.bindComponent(autoControlMode, "AutoControlMode");
        locator.bindComponent(autoGainControl, "AutoGainControl");
        locator.bindComponent(autoExposeControl, "AutoExposeControl");
        locator.bindComponent(gain_dB, "Gain_dB");
        locator.bindComponent(offset_pc, "Offset_pc");
        locator.bindComponent(pixelClock_KHz, "PixelClock_KHz");
        locator.bindComponent(exposeMode, "ExposeMode");
        locator.bindComponent(expose_us, "Expose_us");
        locator.bindComponent(binningMode, "BinningMode");
        locator.bindComponent(testMode, "TestMode");
        // Only an entry of "Camera" itself, not one of its sub-lists.
        locator.bindComponent(triggerMode, "TriggerMode", 0, 0);
        locator.bindComponent(frameDelay_us, "FrameDelay_us");
    }

    EnumPropertyI<TAutoControlMode> autoControlMode;
    EnumPropertyI<TAutoGainControl> autoGainControl;
    EnumPropertyI<TAutoExposureControl> autoExposeControl;
    EnumPropertyF<double> gain_dB;
    EnumPropertyF<double> offset_pc;
    EnumPropertyI<TCameraPixelClock> pixelClock_KHz;
    EnumPropertyI<TCameraExposeMode> exposeMode;
    EnumPropertyI<int> expose_us;
    EnumPropertyI<TCameraBinningMode> binningMode;
    EnumPropertyI<TCameraTestMode> testMode;
    EnumPropertyI<TCameraTriggerMode> triggerMode;
    EnumPropertyI<int> frameDelay_us;
    // A nested wrapper that is present on every object of this class. Ask its isAvailable() before
    // using its members, since a device may lack the parameter list.
    AutoControlParameters autoControlParameters;
};

// The camera settings of the maker's USB camera family.
class CameraSettingsArdex : public CameraSettingsNerraDevice
{
public:
    // Like autoControlParameters in the base class, hdrControl receives the "Camera" list, which
    // the base constructors have already placed in m_hRoot.
    explicit CameraSettingsArdex(Device* pDev, const std::string& settingName = "Base")
        : CameraSettingsNerraDevice(pDev, settingName), hdrControl(m_hRoot)
    {
        const ComponentLocator locator(m_hRoot);
        locator.bindComponent(offsetAutoCalibration, "OffsetAutoCalibration");
        locator.bindComponent(offsetBlackLevel_pc, "OffsetBlackLevel_pc");
        locator.bindComponent(offsetCorrection_pc, "OffsetCorrection_pc");
        locator.bindComponent(offsetAutoBlackLevel, "OffsetAutoBlackLevel");
        locator.bindComponent(offsetAutoBlackSpeed, "OffsetAutoBlackSpeed");
        locator.bindComponent(lineDelay_clk, "LineDelay_clk");
        locator.bindComponent(advancedOptions, "AdvancedOptions");
        locator.bindComponent(flashToExposeDelay_us, "FlashToExposeDelay_us");
        locator.bindComponent(exposeToFlashDelay_us, "ExposeToFlashDelay_us");
        locator.bindComponent(flashMode, "FlashMode");
        locator.bindComponent(flashType, "FlashType");
        locator.bindComponent(shutterMode, "ShutterMode");
        locator.bindComponent(triggerSource, "TriggerSource");
        locator.bindComponent(sensorTimingMode, "SensorTimingMode");
        locator.bindComponent(reverseX, "ReverseX");
        locator.bindComponent(reverseY, "ReverseY");
    }

    // Always constructed, even when the camera has no HDR list; its isAvailable() tells the two
    // cases apart.
    HDRControl hdrControl;
    EnumPropertyI<TAutoOffsetCalibration> offsetAutoCalibration;
    // An integer property, unlike offsetCorrection_pc next to it, which is floating-point and can
    // take fractions.
    EnumPropertyI<int> offsetBlackLevel_pc;
    EnumPropertyF<double> offsetCorrection_pc;
    EnumPropertyI<int> offsetAutoBlackLevel;
    EnumPropertyI<TArdexOffsetAutoBlackSpeed> offsetAutoBlackSpeed;
    EnumPropertyI<int> lineDelay_clk;
    EnumPropertyI<TDeviceAdvancedOptions> advancedOptions;
    EnumPropertyI<int> flashToExposeDelay_us;
    EnumPropertyI<int> exposeToFlashDelay_us;
    EnumPropertyI<TCameraFlashMode> flashMode;
    EnumPropertyI<TCameraFlashType> flashType;
    EnumPropertyI<TCameraShutterMode> shutterMode;
    EnumPropertyI<TCameraTriggerSource> triggerSource;
    EnumPropertyI<TArdexSensorTiming> sensorTimingMode;
    EnumPropertyI<TBoolean> reverseX;
    EnumPropertyI<TBoolean> reverseY;
};

} // namespace acquire
} // namespace Vexlor
