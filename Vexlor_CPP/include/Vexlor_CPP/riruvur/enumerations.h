/*
 * Gives C++ names to the integers that the C interface and the drivers exchange with the object
 * API. A property template such as EnumPropertyI reads a raw number and casts it to one of these
 * types, and casts it back when writing, so renumbering an enumerator silently changes what a read
 * means and what a write sends. The enumerations are unscoped: their enumerators all land in
 * Vexlor::acquire and convert to int implicitly, which is why names carry a prefix per type and
 * must stay unique across the header. Values owned by the C header are re-exported with using
 * declarations or taken from its constants, the rest are literals.
 */
#pragma once

// The enumerations of the C++ object API. Every enumeration has the fixed underlying type int, so that each value a
// driver publishes in a translation dictionary is a value of it, also one without an enumerator here.

#include "quandor/quandor.h"

#include <climits>

namespace Vexlor {
namespace acquire {

// ---- Lists of a device (DMR_FindList) ----

// The C header's enumeration: dltSetting, dltRequest, ..., dltDeviceDriver (13, the list of a driver library).
using ::dltCameraDescriptions;
using ::dltDeviceDriver;
using ::dltDeviceSpecificData;
using ::dltImageMemoryManager;
using ::dltInfo;
using ::dltIOSubSystem;
using ::dltRequest;
using ::dltRequestCtrl;
using ::dltRTCtr;
using ::dltSetting;
using ::dltStatistics;
using ::dltSystemSettings;
using ::dltUndefined;
using ::TDeviceListType;

// These are constants of the C type, not a second enumeration, so either spelling can be passed
// where a TDeviceListType is expected. Both spellings have the same value, and using the two as
// case labels of one switch does not compile.
constexpr TDeviceListType dmltSetting = dltSetting;
constexpr TDeviceListType dmltRequest = dltRequest;
constexpr TDeviceListType dmltRequestCtrl = dltRequestCtrl;
constexpr TDeviceListType dmltInfo = dltInfo;
constexpr TDeviceListType dmltStatistics = dltStatistics;
constexpr TDeviceListType dmltSystemSettings = dltSystemSettings;
constexpr TDeviceListType dmltIOSubSystem = dltIOSubSystem;
constexpr TDeviceListType dmltCameraDescriptions = dltCameraDescriptions;
constexpr TDeviceListType dmltDeviceSpecificData = dltDeviceSpecificData;
constexpr TDeviceListType dmltImageMemoryManager = dltImageMemoryManager;
// The list of a driver library below the device manager's "Drivers", found by name without a driver handle.
constexpr TDeviceListType dmltDeviceDriverLib = dltDeviceDriver;
// Same value as dmltDeviceDriverLib and dltDeviceDriver; the three names are interchangeable.
constexpr TDeviceListType dltDeviceDriverLib = dltDeviceDriver;

// ---- Components ----

// Component types as OBJ_GetType reports them: bit 0x10000 marks a property, whose low bits give the value type.
enum TComponentType : int
{
    // Property's constructor tests only this bit, so a list (0x20000) or a method (0x40000) raises
    // ENotAProperty. As a bare value it names no value type.
    ctProp = 0x10000,
    ctPropInt = 0x10001,
    ctPropFloat = 0x10002,
    ctPropPtr = 0x10003,
    ctPropString = 0x10004,
    // Differs from ctPropInt only in bit 0x4. The integer templates mask that bit out and compare
    // with ctPropInt: 0x10005 & ~0x4 gives 0x10001, so both widths pass, while ctPropString
    // (0x10004) becomes 0x10000 and is refused. Renumbering either integer type breaks that check.
    ctPropInt64 = 0x10005,
    ctList = 0x20000,
    ctMeth = 0x40000
};

// Component flag bits (OBJ_GetFlags).
enum TComponentFlag : int
{
    // The absence of flags, not a bit: masking with it gives 0 for any input, so test for it with
    // ==.
    cfUndefined = 0x0,
    cfReadAccess = 0x1,
    cfWriteAccess = 0x2,
    // Both access bits together (0x1 | 0x2). A plain non-zero test against this mask also succeeds
    // for a read-only component; to require both rights, compare the masked result with
    // cfRWAccess.
    cfRWAccess = 0x3,
    cfFixedSize = 0x4,
    cfInvisible = 0x10,
    cfAllowValueCombinations = 0x20,
    cfShouldBeDisplayedAsList = 0x40,
    cfDisallowSerialize = 0x80,
    cfAlwaysForceClone = 0x100,
    cfNotAvailable = 0x200,
    cfNotImplemented = 0x400,
    cfContainsBinaryData = 0x800,
    cfShouldBeDisplayedAsEnumeration = 0x1000,
    cfAlwaysForceUpdate = 0x2000
};

enum TComponentVisibility : int
{
    cvBeginner = 0,
    cvExpert = 1,
    cvGuru = 2,
    cvInvisible = 3
};

// Value indices of a property's limit constants.
enum TPropertyLimits : int
{
    // Passed in place of a value index: getMaxValue() is read(plMaxValue). Limits are negative so
    // that they cannot collide with real indices, which start at 0. In the vector overload of
    // read, an end of -1 means "up to the last value" instead, and a negative start raises
    // EInvalidInputParameter.
    plMaxValue = -1,
    plMinValue = -2,
    plStepWidth = -3
};

// ---- Settings ----

// Storage flags of stored settings.
enum TStorageFlag : int
{
    // Single bits that can be combined, for example sfNative | sfFile = 0x1001. The result of | is
    // an int, so it needs a cast before it can be stored as a TStorageFlag again.
    sfNative = 0x1,
    sfFile = 0x1000,
    sfRAM = 0x4000,
    sfProcessGenICamSequencerData = 0x40000,
    sfProcessGenICamUserSetData = 0x80000
};

// The C header's scope: sGlobal, sUser.
using ::sGlobal;
using ::sUser;
using ::TScope;

// ---- Devices ----

// DMR_GetDevice search modes (low byte).
enum TDMR_DeviceSearchMode : int
{
    // Taken from the C header's constants so that the two interfaces cannot drift apart.
    dmdsmSerial = DMR_SEARCH_BY_SERIAL,
    dmdsmFamily = DMR_SEARCH_BY_FAMILY,
    dmdsmProduct = DMR_SEARCH_BY_PRODUCT
};

enum TBoolean : int
{
    bFalse = 0,
    bTrue = 1
};

// Consecutive numbers to compare with ==, not bits: dcFrameGrabber (3) would also match a mask
// test for dcCamera (1).
enum TDeviceClass : int
{
    dcGeneric = 0,
    dcCamera = 1,
    dcIntelligentCamera = 2,
    dcFrameGrabber = 3,
    dc3DCamera = 4
};

// Bits, unlike TDeviceClass, although both use the prefix dc. The compiler accepts either type's
// enumerators in a mask: dcCamera and dcHotplugable are both 1, so a mix-up goes unnoticed.
enum TDeviceCapability : int
{
    dcNone = 0x0,
    dcHotplugable = 0x1,
    dcSelectableVideoInputs = 0x2,
    dcNonVolatileUserData = 0x4,
    dcCameraDescriptionSupport = 0x8,
    dcEventSupport = 0x10
};

enum TDeviceState : int
{
    dsAbsent = 0,
    dsPresent = 1,
    dsInitializing = 2,
    dsUnreachable = 3,
    dsPowerDown = 4
};

enum TDeviceLoadSettings : int
{
    dlsAuto = 0,
    dlsNoLoad = 1
};

// Starts at 1, so a zero-initialized variable of this type holds no named layout.
enum TDeviceInterfaceLayout : int
{
    dilDeviceSpecific = 1,
    dilGenICam = 2
};

enum TAcquisitionStartStopBehaviour : int
{
    assbDefault = 0,
    assbUser = 1
};

enum THWUpdateResult : int
{
    urNoUpdatePerformed = 0,
    urUpdateFW = 1,
    urUpdateFWError = 2,
    urDevAlreadyInUse = 3,
    urUpdateFWOK = 4,
    urSetDevID = 5,
    urSetDevIDError = 6,
    // The value 7 has no enumerator, so code must not step through the results by counting.
    urSetDevIDOK = 8,
    urSetUserDataSizeError = 9,
    urSetUserDataWriteError = 10,
    urSetUserDataWriteOK = 11,
    urGetUserDataReadError = 12,
    urVerifyFWError = 13,
    urVerifyFWOK = 14
};

enum TDeviceAccessMode : int
{
    damRead = 2,
    damControl = 3,
    damExclusive = 4
};

enum TDeviceAutoNegotiatePacketSizeMode : int
{
    danpsmHighToLow = 0,
    danpsmLowToHigh = 1
};

enum TUserDataReconnectBehaviour : int
{
    udrbKeepCachedData = 0,
    udrbUpdateFromDeviceData = 1
};

// ---- Driver lists and requests ----

enum TImageRequestControlMode : int
{
    ircmManual = 0,
    ircmLive = 1,
    ircmCounting = 2,
    ircmTrial = 3,
    ircmUpdateBufferLayout = 4
};

// Shares the prefix am with TAoiMode, and the numbers overlap: amContinuous and amFull are both 1.
// Check the type of the property before choosing a name.
enum TAcquisitionMode : int
{
    amContinuous = 1,
    amMultiFrame = 2,
    amSingleFrame = 3
};

enum TImageProcessingMode : int
{
    ipmDefault = 0,
    ipmProcessLatestOnly = 1
};

enum TImageProcessingOptimization : int
{
    ipoMaximizeSpeed = 0,
    ipoMinimizeMemoryUsage = 1
};

// What a processing stage did with a request; iprSkipped means that host processing was skipped.
enum TImageProcessingResult : int
{
    iprNotActive = 0,
    iprApplied = 1,
    iprFailure = 2,
    iprSkipped = 3,
    iprNotApplicable = 4
};

enum TRequestResult : int
{
    rrOK = 0,
    rrTimeout = 1,
    rrError = 2,
    rrRequestAborted = 3,
    rrFrameIncomplete = 4,
    rrDeviceAccessLost = 5,
    rrInconsistentBufferContent = 6,
    rrFrameCorrupt = 7,
    // From here on the codes count up from the smallest int, with gaps at +3, +4 and +6. They are
    // negative, so a test such as result > rrOK misses them; compare with rrOK for equality.
    rrUnprocessibleRequest = INT_MIN,
    rrNoBufferAvailable = INT_MIN + 1,
    rrNotEnoughMemory = INT_MIN + 2,
    rrCameraNotSupported = INT_MIN + 5,
    rrDataAcquisitionNotSupported = INT_MIN + 7
};

enum TRequestState : int
{
    rsIdle = 0,
    rsWaiting = 1,
    rsCapturing = 2,
    rsReady = 3,
    // Numbered after rsReady, so the numeric order is no measure of progress; compare states for
    // equality.
    rsBeingConfigured = 4
};

enum TPayloadType : int
{
    ptUnknown = 0,
    pt2DImage = 1,
    ptJPEG = 5,
    ptJPEG2000 = 6,
    ptH264 = 7,
    ptChunkOnly = 8,
    ptMultiPart = 10,
    ptGenDC = 11
};

// The video output a request was captured from; the values are the driver's.
enum TCameraOutput : int
{
    // Outputs above 0 have no enumerator here; such a value still survives the cast from int and
    // has to be handled as a number.
    coUndefined = -1,
    coAuto = 0
};

enum TRequestImageMemoryMode : int
{
    rimmAuto = 0,
    rimmUser = 1
};

enum TBayerMosaicParity : int
{
    // Negative, so rule it out before using a parity as an array index; the four known parities
    // run from 0 to 3.
    bmpUndefined = -1,
    bmpGR = 0,
    bmpRG = 1,
    bmpBG = 2,
    bmpGB = 3
};

enum TBufferPartDataType : int
{
    bpdtUnknown = 0,
    bpdt2DImage = 1,
    bpdt2DPlaneBiplanar = 2,
    bpdt2DPlaneTriplanar = 3,
    bpdt2DPlaneQuadplanar = 4,
    // The 3D kinds repeat the order of the 2D kinds four higher: bpdt2DPlaneTriplanar is 3,
    // bpdt3DPlaneTriplanar is 7.
    bpdt3DImage = 5,
    bpdt3DPlaneBiplanar = 6,
    bpdt3DPlaneTriplanar = 7,
    bpdt3DPlaneQuadplanar = 8,
    bpdtConfidenceMap = 9,
    bpdtGenICamChunkData = 10,
    // Decimal, whereas the GenDC kinds below are hexadecimal: 1000 lies far below 0x4000 (16384).
    bpdtJPEG = 1000,
    bpdtJPEG2000 = 1001,
    bpdtGenDCGenICamChunkData = 0x4000,
    bpdtGenDCGenICamXML = 0x4001,
    bpdtGenDC2DImage = 0x4200,
    bpdtGenDCJPEG = 0x4201,
    bpdtGenDCJPEG2000 = 0x4202,
    bpdtGenDCH264 = 0x4203
};

// ---- Image processing ----

enum TColorProcessingMode : int
{
    cpmAuto = 0,
    cpmRaw = 1,
    cpmBayer = 2,
    cpmBayerToMono = 3,
    cpmRawToPlanes = 4
};

enum TBayerConversionMode : int
{
    bcmLinearInterpolation = 0,
    bcmAdaptiveEdgeSensing = 1,
    bcmAuto = 2,
    bcmPacked = 3,
    bcmLinearPacked = 4,
    bcmAdaptiveEdgeSensingPlus = 5
};

enum TWhiteBalanceParameter : int
{
    wbpTungstenLamp = 0,
    wbpHalogenLamp = 1,
    wbpFluorescentLamp = 2,
    wbpDayLight = 3,
    wbpPhotoFlash = 4,
    wbpBlueSky = 5,
    // The user sets are consecutive, so set n is wbpUser1 + n - 1; n = 3 gives 6 + 2 = 8,
    // wbpUser3.
    wbpUser1 = 6,
    wbpUser2 = 7,
    wbpUser3 = 8,
    wbpUser4 = 9
};

enum TWhiteBalanceCalibrationMode : int
{
    wbcmOff = 0,
    wbcmNextFrame = 1
};

enum TBayerWhiteBalanceResult : int
{
    bwbrUnknown = 0,
    bwbrOK = 1,
    bwbrErrorUnknown = 2,
    bwbrErrorTooDark = 3,
    bwbrErrorTooBright = 4
};

enum TImageProcessingFilter : int
{
    ipfOff = 0,
    ipfSharpen = 1
};

enum TMirrorOperationMode : int
{
    momGlobal = 0,
    momChannelBased = 1
};

enum TMirrorMode : int
{
    mmOff = 0,
    mmTopDown = 1,
    mmLeftRight = 2,
    // Equals mmTopDown | mmLeftRight (1 | 2), so each direction can be tested as a bit.
    mmTopDownAndLeftRight = 3
};

enum TPolarizedDataExtractionMode : int
{
    prmVertical = 0,
    prmHorizontal = 1,
    prmExtractSingle = 2,
    prmMinimumValue = 3,
    prmMeanValue = 4,
    prm2By2 = 5,
    prmAngleOfPolarization = 6,
    prmDegreeOfPolarization = 7
};

enum TPolarizedDataExtractionInterpolationMode : int
{
    primOff = 0,
    primLinear = 1
};

enum TDefectivePixelsFilterMode : int
{
    dpfmOff = 0,
    dpfm3x1Average = 1,
    dpfm3x3Median = 2,
    dpfmResetCalibration = 3,
    dpfmCalibrateLeakyPixel = 4,
    dpfmCalibrateColdPixel = 5,
    dpfmCalibrateHotPixel = 6,
    dpfmCalibrateHotAndColdPixel = 7,
    dpfmReplaceDefectivePixelAfter3x3Filter = 8
};

enum TFlatFieldFilterMode : int
{
    fffmOff = 0,
    fffmOn = 1,
    // Being different from fffmOff does not mean fffmOn: this mode and the next are non-zero too.
    // TDarkCurrentFilterMode has the same layout.
    fffmCalibrateFlatField = 2,
    fffmTransmitCorrectionImage = 3
};

enum TFlatFieldFilterCorrectionMode : int
{
    ffcmDefault = 0
};

enum TDarkCurrentFilterMode : int
{
    dcfmOff = 0,
    dcfmOn = 1,
    dcfmCalibrateDarkCurrent = 2,
    dcfmTransmitCorrectionImage = 3
};

enum TAoiMode : int
{
    amCentered = 0,
    amFull = 1,
    amUseAoi = 2
};

enum TLUTMode : int
{
    LUTmInterpolated = 0,
    LUTmGamma = 1,
    LUTmDirect = 2
};

enum TLUTGammaMode : int
{
    LUTgmStandard = 0,
    LUTgmLinearStart = 1
};

enum TLUTInterpolationMode : int
{
    LUTimThreshold = 0,
    LUTimLinear = 1,
    LUTimCubic = 2
};

enum TLUTImplementation : int
{
    LUTiHardware = 0,
    LUTiSoftware = 1
};

enum TLUTMapping : int
{
    // The bit depth appears in both 16-bit halves: 0x80008 is 8 and 8, 0xA000A is 10 and 10. The
    // values are therefore neither consecutive nor usable as indices.
    LUTmap8To8 = 0x80008,
    LUTmap10To10 = 0xA000A,
    LUTmap12To12 = 0xC000C,
    LUTmap14To14 = 0xE000E,
    LUTmap16To16 = 0x100010
};

enum TChannelSplitMode : int
{
    csmVertical = 0,
    csmHorizontal = 1,
    csmExtractSingle = 2
};

enum TColorTwistInputCorrectionMatrixMode : int
{
    // Zero is not a named mode here, whereas in the output matrix enumeration 0 is ctocmmUser; the
    // two user modes are not interchangeable as numbers.
    cticmmUser = 0x11000,
    cticmmDeviceSpecific = 0x12000
};

enum TColorTwistOutputCorrectionMatrixMode : int
{
    ctocmmUser = 0,
    ctocmmXYZToAdobeRGB_D50 = 1,
    ctocmmXYZTosRGB_D50 = 2,
    ctocmmXYZToWideGamutRGB_D50 = 3,
    ctocmmXYZToAdobeRGB_D65 = 4,
    ctocmmXYZTosRGB_D65 = 5
};

enum TImageBufferFormatReinterpreterMode : int
{
    // Rows with the same source format share the upper 16 bits, and the lower 16 bits change with
    // the target: 0x10009 and 0x10016 both start from Mono8 (0x1), and 0x6000D starts from Mono10
    // (0x6).
    ibfrmMono8_To_Mono8 = 0x10001,
    ibfrmMono8_To_RGB888Packed = 0x10009,
    ibfrmMono8_To_BGR888Packed = 0x10016,
    ibfrmMono10_To_Mono10 = 0x60006,
    ibfrmMono10_To_RGB101010Packed = 0x6000D,
    ibfrmMono12_To_Mono12 = 0x70007,
    ibfrmMono12_To_RGB121212Packed = 0x7000E,
    ibfrmMono14_To_Mono14 = 0x80008,
    ibfrmMono14_To_RGB141414Packed = 0x8000F,
    ibfrmMono16_To_Mono16 = 0x20002,
    ibfrmMono16_To_RGB161616Packed = 0x20010
};

// ---- Image destination ----

// The destination formats share the values of TImageBufferPixelFormat.
enum TImageDestinationPixelFormat : int
{
    // Each value is copied from its ibpf counterpart, so a cast between the two types keeps the
    // format; a new entry should be defined the same way rather than with a literal.
    idpfAuto = ibpfAuto,
    idpfRaw = ibpfRaw,
    idpfMono8 = ibpfMono8,
    idpfMono16 = ibpfMono16,
    idpfRGBx888Packed = ibpfRGBx888Packed,
    idpfYUV422Packed = ibpfYUV422Packed,
    idpfRGBx888Planar = ibpfRGBx888Planar,
    idpfMono10 = ibpfMono10,
    idpfMono12 = ibpfMono12,
    idpfMono14 = ibpfMono14,
    idpfRGB888Packed = ibpfRGB888Packed,
    idpfYUV444Planar = ibpfYUV444Planar,
    idpfYUV422Planar = ibpfYUV422Planar,
    idpfRGB101010Packed = ibpfRGB101010Packed,
    idpfRGB121212Packed = ibpfRGB121212Packed,
    idpfRGB141414Packed = ibpfRGB141414Packed,
    idpfRGB161616Packed = ibpfRGB161616Packed,
    idpfBGR888Packed = ibpfBGR888Packed,
    idpfRGB888Planar = ibpfRGB888Planar
};

enum TScalerMode : int
{
    smOff = 0,
    smOn = 1
};

enum TScalerInterpolationMode : int
{
    simNearestNeighbor = 0,
    simLinear = 1,
    simCubic = 2
};

// ---- Camera settings of the device-specific layout ----
// Their values are those of the drivers' translation dictionaries; the enumerators name the common ones.

enum TAutoControlMode : int
{
    acmStandard = 0,
    acmDeviceSpecific = 1
};

enum TAutoGainControl : int
{
    agcOff = 0,
    agcOn = 1
};

enum TAutoExposureControl : int
{
    aecOff = 0,
    aecOn = 1
};

enum TAutoControlSpeed : int
{
    acsSlow = 0,
    acsMedium = 1,
    acsFast = 2
};

enum TAutoOffsetCalibration : int
{
    aocOff = 0,
    aocOn = 1
};

// Deliberately usable without enumerators: the fixed underlying type lets it hold any int, and the
// type still keeps one setting's property apart from another's. Names and values come at run time
// from getTranslationDict().
enum TCameraPixelClock : int
{
};
enum TCameraExposeMode : int
{
    cemStandard = 0,
    cemOverlapped = 1
};
enum TCameraBinningMode : int
{
    // The other binning modes are found through the property's dictionary, so a switch over this
    // type needs a default branch.
    cbmOff = 0
};
enum TCameraTestMode : int
{
};
enum TCameraTriggerMode : int
{
};
enum TCameraTriggerSource : int
{
};
enum TCameraFlashMode : int
{
};
enum TCameraFlashType : int
{
};
enum TCameraShutterMode : int
{
};
enum TCameraHDRMode : int
{
};
enum TArdexOffsetAutoBlackSpeed : int
{
};
enum TArdexSensorTiming : int
{
};
enum TDeviceAdvancedOptions : int
{
};

// ---- GenTL driver configuration ----

enum TInterfaceEnumerationBehaviour : int
{
    // Distinct from both forced settings, so test for the exact value rather than for non-zero.
    iebNotConfigured = 0,
    iebForceIgnore = 1,
    iebForceEnumerate = 2
};

// ---- Video streams ----

// The C header's codecs: vcMPEG2, vcH264, vcH265.
using ::TVideoCodec;
using ::vcH264;
using ::vcH265;
using ::vcMPEG2;

} // namespace acquire
} // namespace Vexlor
