/*
 * Builds the property list of a simulated camera and keeps its visibility flags in step with the
 * chosen image source. RegisterCameraFeatures creates the list, fills it through
 * RegisterCameraEntries and attaches a change handler last, because the handler's properties must
 * exist by then. A change of one of the watched properties arrives at CameraPropChangedStub,
 * passes through OnCameraPropertyChanged, which finds the owning list, and ends in
 * CameraPropChanged, which derives the effective test mode and shows or hides the dependent
 * entries. m_hCameraCallback and m_isAttachingCameraCallback link registration and handler.
 */
#include "virelo/CVirtualDeviceFunc.h"

#include <initializer_list>
#include <limits>
#include <optional>
#include <span>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "cameraComponentFlags.h"
#include "driverframework/CDriver.h"
#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/pixelFormats.h"
#include "driverframework/propertyTreeCalls.h"
#include "mediaAdapters/FreeImageAdapter.h"
#include "virelo/effectiveTestMode.h"

namespace zv {

using namespace treecalls;

namespace {

using cameraflags::kReadWrite;
using cameraflags::kReadWriteFixed;
// Entries with these flags start hidden; CameraPropChanged shows them once the effective test mode
// or pixel format calls for them.
constexpr uint32_t kReadWriteFixedInvisible = kReadWriteFixed | cfInvisible;
// "ImageType" is a bit set, so its value may be a sum of dictionary values: BMP and PGM together
// are 1 + 2 = 3, a number without a dictionary name of its own.
constexpr uint32_t kImageTypeFlags = kReadWriteFixedInvisible | cfAllowValueCombinations;

// Must stay equal to the value of "Full" in kAoiModes, since CameraPropChanged compares the
// property's value with it.
constexpr int32_t kAoiModeFull = 0;
// The effective test mode the visibility rules take for a "PixelFormat" the table does not know.
constexpr int32_t kUnknownFormatTestMode = vtmEmptyMonoBuffer;

// A name and the number stored for it. Code works with the number: CameraPropChanged tests many
// modes as plain literals, so renumbering an entry of kTestModes means changing those lists as
// well.
struct DictionaryEntry
{
    const char* pName;
    int32_t value;
};

// In the order user interfaces list them.
constexpr DictionaryEntry kTestModes[] = {
    {"MovingBGR888PackedImage", 19},
    {"MovingBGRPacked_V2Ramp", 22},
    {"MovingRGB888PackedImage", 1},
    {"MovingRGBx888PackedImage", 0},
    {"MovingRGB101010PackedImage", 6},
    {"MovingRGB121212PackedImage", 7},
    {"MovingRGB141414PackedImage", 8},
    {"MovingRGB161616PackedImage", 9},
    {"MovingRGB888PlanarImage", 28},
    {"MovingRGBx888PlanarImage", 2},
    {"HorizontalMonoRamp", 15},
    {"HorizontalMono12Packed_V1Ramp", 24},
    {"HorizontalMono12Packed_V2Ramp", 18},
    {"HorizontalBayer12Packed_V1Ramp", 25},
    {"HorizontalBayer12Packed_V2Ramp", 26},
    {"VerticalMonoRamp", 16},
    {"MovingMonoRamp", 3},
    {"MovingVerticalMonoRamp", 17},
    {"EmptyMonoBuffer", 23},
    {"MovingYUV422PackedRamp", 4},
    {"MovingYUV422_UYVYPackedRamp", 14},
    {"MovingYUV444PackedRamp", 20},
    {"MovingYUV444_UYVPackedRamp", 21},
    {"MovingYUV422PlanarRamp", 5},
    {"MovingBayerDataRamp", 10},
    {"BayerWhiteBalanceTestImage", 11},
    {"ImageDirectory", 12},
    {"LeakyPixelTestImageMono8Bayer", 13},
    {"HotAndColdPixelTestImageBayer", 29},
    {"HotAndColdPixelTestImageRGB888Packed", 30},
};

constexpr DictionaryEntry kTapsXGeometries[] = {
    {"1X", 0},  {"1X2", 1},   {"2X", 2},    {"2XE", 3},  {"2XM", 4},  {"1X3", 5}, {"3X", 6},   {"1X4", 7},   {"4X", 8},
    {"2X2", 9}, {"2X2E", 10}, {"2X2M", 11}, {"4XE", 12}, {"1X8", 13}, {"8X", 14}, {"4X2", 15}, {"4X2E", 16},
};

constexpr DictionaryEntry kTapsYGeometries[] = {{"1Y", 0}, {"1Y2", 1}, {"2YE", 2}};
constexpr DictionaryEntry kAoiModes[] = {{"Full", 0}, {"User", 1}};
// Undefined is -1 and not 0, because 0 is a real parity here (Green-red), which is also the
// default of "BayerMosaicParity".
constexpr DictionaryEntry kBayerParities[] = {
    {"Undefined", -1}, {"Green-red", 0}, {"Red-green", 1}, {"Blue-green", 2}, {"Green-blue", 3}};
// File kinds of an image directory: a bit set.
constexpr DictionaryEntry kImageTypesWithoutFreeImage[] = {{"None", 0}, {"BMP", 1}, {"PGM", 2}};
// These values continue the bits 1 and 2 of the list above, so entries of both lists can be
// combined: BMP with PNG is 1 + 4 = 5. A further file kind needs the next free bit, 32.
constexpr DictionaryEntry kImageTypesOfFreeImage[] = {{"PNG", 4}, {"JPG", 8}, {"TIFF", 16}};

// Overlay drawing instructions that the viewer draws over an image whose request carries them.
constexpr const char* kDefaultUserData =
    "_TLDI_;_RECT_=100,100,300,300,255,0,0;_LN_=100,100,300,300,0,255,0;_LN_=300,100,100,300,0,255,0;_LN_=100,100,"
    "200,50,0,255,0;_LN_=200,50,300,100,0,255,0;_ELLI_=175,175,50,50,0,0,255;_STR_=Santa's Place,100,315,152,178,89;"
    "_PT_=400,100,255,0,0";

// One 32-bit entry of the list: limits where given, the dictionary, then the value.
struct IntEntry
{
    const char* pName;
    uint32_t index;
    uint32_t flags;
    // An empty optional means that no limit is written at all, which differs from a limit of 0.
    // "BufferPartCount" has a real minimum of 0, while "TestMode" passes {} and relies on its
    // dictionary.
    std::optional<int32_t> minimum;
    std::optional<int32_t> maximum;
    std::optional<int32_t> step;
    int32_t value;
    // May be nullptr; the entry then gets no documentation string.
    const char* pDocString;
};

// Registers the property first, since limits, translations and value are all written through its
// handle. The value is written last, when limits and dictionary already describe what is allowed.
// Returns the handle so that callers can add more, as is done for "ImageType" and
// "BufferPartCount".
HOBJ registerIntEntry(HOBJ hList, const IntEntry& entry, std::span<const DictionaryEntry> dictionary = {})
{
    const HOBJ hProp = registerProp(hList, entry.pName, kTypeInt32, entry.flags, entry.index);
    if (entry.minimum) {
        writeInt32(hProp, *entry.minimum, kLimitMinimum);
    }
    if (entry.maximum) {
        writeInt32(hProp, *entry.maximum, kLimitMaximum);
    }
    if (entry.step) {
        writeInt32(hProp, *entry.step, kLimitStepWidth);
    }
    for (const DictionaryEntry& item : dictionary) {
        addTranslation(hProp, item.pName, item.value);
    }
    writeInt32(hProp, entry.value);
    if (entry.pDocString) {
        setDocString(hProp, entry.pDocString);
    }
    return hProp;
}

bool isOneOf(int32_t value, std::initializer_list<int32_t> values)
{
    for (const int32_t candidate : values) {
        if (candidate == value) {
            return true;
        }
    }
    return false;
}

// The tree stores the opposite flag, hence the negation: visible means that cfInvisible is
// cleared.
void setVisible(HOBJ hObj, bool isVisible)
{
    setFlag(hObj, cfInvisible, !isVisible);
}

} // namespace

// Creates the list below hTemplateList and either completes it or takes it away again. If a step
// throws Ezv, the handler method is unregistered, the half-built list is deleted and the exception
// goes on to the caller.
void CVirtualDeviceFunc::RegisterCameraFeatures(HOBJ hTemplateList, const std::string& name)
{
    const HOBJ hEntry = CComponentAccessor(hTemplateList).createList(name, 0, kReadWrite, kCameraListIndex);
    try {
        setDocString(hEntry, "This list contains features to control the device");
        const HOBJ hList = listOf(hEntry);
        RegisterCameraEntries(hList);
        RegisterImageRequestTimeoutProperty(hList, ceImageRequestTimeout_ms);
        RegisterTransferPixelFormatProperty(hList, cePixelFormat);
        // The simulation draws every published format but Mono32.
        for (const TImageBufferPixelFormat format : GetPublishedPixelFormats()) {
            if (format != ibpfMono32) {
                AddTransferPixelFormat(format);
            }
        }
        RegisterPseudoFeatures(hEntry);
        // Has to follow the registration of "PixelFormat", "AoiMode", "TestMode" and
        // "ImageDirectory": the handler is attached to these four, which are looked up by index.
        RegisterCameraCallback(hList);
        // Assigned only after every step has succeeded, so a failed registration does not leave
        // the handle of a deleted list here.
        m_hCameraList = hEntry;
    } catch (const Ezv&) {
        // The callback method would keep a pointer to this object, which is not going to exist.
        if (hasComponentAt(m_hCameraCallback)) {
            CComponentAccessor(m_hCameraCallback).unregister();
        }
        m_hCameraCallback = INVALID_ID;
        CComponentAccessor(hEntry).deleteList();
        throw;
    }
}

// Adds the entries that belong to the simulation itself. "PixelFormat" and the request timeout are
// not among them; RegisterCameraFeatures adds those afterwards.
void CVirtualDeviceFunc::RegisterCameraEntries(HOBJ hList)
{
    const HOBJ hBufferPartCount = registerIntEntry(
        hList, {"BufferPartCount",
                ceBufferPartCount,
                kReadWriteFixed,
                0,
                3,
                {},
                0,
                "This property defines the number of buffer parts that will be transmitted. Part 1 always contains "
                "the actual image, part 2 will contain a static JPEG image! Setting this parameter to 0 will disable "
                "the multi-part transmission."});
    setVisibility(hBufferPartCount, cvExpert);

    // The AOI list is a clone of the driver's template, so its entries exist already and are only
    // given the camera's own limits and values below.
    const HOBJ hAoiList =
        listOf(CComponentAccessor::cloneListInto(hList, listOf(GetDriver()->GetAoiTemplate()), "", ceAoi));
    struct AoiLimits
    {
        uint32_t index;
        int32_t minimum;
        int32_t maximum;
        int32_t value;
    };
    // The limits are written before the value, as in registerIntEntry. Offsets count from 0 and
    // end at 8191, sizes end at 8192, so the largest offset still names a column or line of the
    // largest image. The start size is 640 x 480.
    for (const AoiLimits& limits : {AoiLimits{aeX, 0, 8191, 0}, AoiLimits{aeY, 0, 8191, 0},
                                    AoiLimits{aeW, 2, 8192, 640}, AoiLimits{aeH, 2, 8192, 480}}) {
        const HOBJ hProp = entryOf(hAoiList, limits.index);
        writeInt32(hProp, limits.minimum, kLimitMinimum);
        writeInt32(hProp, limits.maximum, kLimitMaximum);
        writeInt32(hProp, 1, kLimitStepWidth);
        writeInt32(hProp, limits.value);
    }

    registerIntEntry(hList,
                     {"AoiMode",
                      ceAoiMode,
                      kReadWriteFixed,
                      {},
                      {},
                      {},
                      0,
                      "When 'TestMode' is set to 'ImageDirectory' this will allow to enforce a certain image "
                      "dimension ('User') or to capture every image file in its original dimensions ('Full')"},
                     kAoiModes);

    // GenerateImage turns this into a factor of 10^(dB / 20): the limits of -12 and 12 dB stand
    // for about 0.25 and 3.98, and the default of 0 dB for exactly 1.
    const HOBJ hGain = registerProp(hList, "Gain_dB", kTypeDouble, kReadWriteFixed, ceGain_dB, "%0.3f dB");
    writeDouble(hGain, -12.0, kLimitMinimum);
    writeDouble(hGain, 12.0, kLimitMaximum);
    writeDouble(hGain, 0.25, kLimitStepWidth);
    writeDouble(hGain, 0.0);
    setDocString(hGain, "A floating point property to define the gain in dB");

    registerIntEntry(hList,
                     {"TestMode",
                      ceTestMode,
                      kReadWriteFixed,
                      {},
                      {},
                      {},
                      vtmMovingMonoRamp,
                      "Defines the pixel format delivered by the device function node"},
                     kTestModes);
    // With minimum 8, maximum 16 and step 2 the choices are 8, 10, 12, 14 and 16 bits.
    registerIntEntry(hList, {"ChannelBitDepth", ceChannelBitDepth, kReadWriteFixed, 8, 16, 2, 8, nullptr});
    registerIntEntry(hList, {"PaddingX", cePaddingX, kReadWriteFixedInvisible, 0, 63, 1, 0,
                             "This property defines the horizontal padding per line. Changing it changes the line "
                             "pitch of the image"});
    registerIntEntry(hList,
                     {"TapsXGeometry",
                      ceTapsXGeometry,
                      kReadWriteFixed,
                      {},
                      {},
                      {},
                      0,
                      "This will attach an X tap configuration attribute to the image. This can be used to test the "
                      "tap sort filter. The filter can handle mono buffer formats only"},
                     kTapsXGeometries);
    registerIntEntry(hList,
                     {"TapsYGeometry",
                      ceTapsYGeometry,
                      kReadWriteFixed,
                      {},
                      {},
                      {},
                      0,
                      "This will attach an Y tap configuration attribute to the image. This can be used to test the "
                      "tap sort filter. The filter can handle mono buffer formats only"},
                     kTapsYGeometries);

    // Starts empty and hidden, which fits the default "TestMode", a moving mono ramp that reads no
    // files.
    const HOBJ hDirectory =
        registerProp(hList, "ImageDirectory", kTypeString, kReadWriteFixedInvisible, ceImageDirectory);
    writeString(hDirectory, "");
    setUIntParam(hDirectory, pidRepresentation, prtRepresentation, crDirectoryName);

    const HOBJ hImageType = registerIntEntry(
        hList,
        {"ImageType",
         ceImageType,
         kImageTypeFlags,
         {},
         {},
         {},
         1,
         "Currently for BMP only 8-bit grey-scale and 24-bit RGB images and for PGM only 8, 10, 12, 14 and "
         "16-bit grey-scale PGM images are supported"},
        kImageTypesWithoutFreeImage);
    // PNG, JPG and TIFF are offered only where the FreeImage library could be loaded; otherwise
    // the user sees just None, BMP and PGM. The check happens once, while the list is registered.
    if (FreeImageAdapter::instance().isLoaded()) {
        for (const DictionaryEntry& item : kImageTypesOfFreeImage) {
            addTranslation(hImageType, item.pName, item.value);
        }
    }

    registerIntEntry(hList,
                     {"BayerMosaicParity",
                      ceBayerMosaicParity,
                      kReadWriteFixedInvisible,
                      {},
                      {},
                      {},
                      0,
                      "When images are acquired via a directory, or a Bayer test pattern is generated this can be "
                      "used to specify the Bayer parity. 'Undefined' will unset the buffers Bayer attribute thus will "
                      "result in a grey(mono) buffer being returned"},
                     kBayerParities);
    // The minimum of 1 rules out bars without any width.
    registerIntEntry(hList, {"TestImageBarWidth", ceTestImageBarWidth, kReadWriteFixed, 1, 100, {}, 32, nullptr});

    const HOBJ hUserData = registerProp(hList, "UserData", kTypeString, kReadWrite, ceUserData);
    writeString(hUserData, kDefaultUserData);
    setDocString(hUserData, "This string will be copied into the UserData property of the request");

    // The unit is microseconds: the default of 20000 is 20 ms, and the upper limit is simply the
    // largest value the 32-bit property can hold.
    registerIntEntry(hList, {"FrameDelay_us",
                             ceFrameDelay_us,
                             kReadWriteFixed,
                             0,
                             std::numeric_limits<int32_t>::max(),
                             {},
                             20000,
                             nullptr});
}

// Registers one method in the driver's callback list and attaches it to the properties that switch
// the image source or its size rule. The method keeps `this` as user data, so it must be
// unregistered before the object goes away.
void CVirtualDeviceFunc::RegisterCameraCallback(HOBJ hList)
{
    m_hCameraCallback = registerMethod(listOf(GetDriver()->GetCallbacksList()), "VirtualDeviceCameraPropChangedStub@ii",
                                       &CVirtualDeviceFunc::CameraPropChangedStub, this, 0, kFirstFreeIndex);
    // The tree runs a handler once when it is attached; the registered flags stay until the first real change.
    m_isAttachingCameraCallback = true;
    // The flag has to be cleared on both ways out. Left set, it would make OnCameraPropertyChanged
    // ignore every later change.
    try {
        for (const uint32_t index : {cePixelFormat, ceAoiMode, ceTestMode, ceImageDirectory}) {
            const HOBJ hProp = entryOf(hList, index);
            // Attaching makes the tree call the handler at once, which ends in
            // OnCameraPropertyChanged; the flag set above makes that call return 0 without
            // touching any entry.
            check(hProp, zvCompRegisterCallback(hProp, m_hCameraCallback, ctChanged, kCallerFlag));
        }
    } catch (const Ezv&) {
        m_isAttachingCameraCallback = false;
        throw;
    }
    m_isAttachingCameraCallback = false;
}

// Recomputes the visibility of all dependent entries from the current values, so the result does
// not depend on which property changed. hList is the list itself and not its entry in the parent.
// An Ezv is logged and returned as its error code, so it does not travel into the property tree's
// call.
int CVirtualDeviceFunc::CameraPropChanged(int hList)
{
    try {
        const HOBJ hCamera = static_cast<HOBJ>(hList);
        const auto entry = [hCamera](uint32_t index) { return entryOf(hCamera, index); };
        const int32_t pixelFormat = readInt32(entry(cePixelFormat));
        const bool isAuto = pixelFormat == kTransferFormatAuto;
        // With an automatic "PixelFormat" the mode comes from "TestMode" and the parity is passed
        // as undefined. With an explicit format the parity is read as well, because it can turn a
        // mono format into a Bayer one.
        const std::optional<EffectiveTestMode> effective =
            GetEffectiveTestMode(pixelFormat, readInt32(entry(ceTestMode)), readInt32(entry(ceChannelBitDepth)),
                                 isAuto ? kBayerParityUndefined : readInt32(entry(ceBayerMosaicParity)));
        const int32_t mode = effective ? effective->testMode : kUnknownFormatTestMode;
        const bool isDirectory = mode == vtmImageDirectory;

        // An explicit pixel format decides the test mode by itself, so the choice is shown only
        // for the automatic one.
        setVisible(entry(ceTestMode), isAuto);
        setVisible(entry(ceAoiMode), isDirectory);
        setVisible(entry(ceImageDirectory), isDirectory);
        setVisible(entry(ceImageType), isDirectory);
        setVisible(entry(ceUserData), !isDirectory);
        // False only for a directory source in "Full" mode, where each file brings its own
        // dimensions. TestMode 12 with AoiMode 0 hides width and height; with AoiMode 1 both come
        // back. The offsets are left as they are.
        const bool hasOwnSize = !(isDirectory && readInt32(entry(ceAoiMode)) == kAoiModeFull);
        const HOBJ hAoiList = listOf(entry(ceAoi));
        setVisible(entryOf(hAoiList, aeW), hasOwnSize);
        setVisible(entryOf(hAoiList, aeH), hasOwnSize);
        // The empty mono buffer is handed out without any drawing, so a gain would have nothing to
        // act on.
        setVisible(entry(ceGain_dB), mode != vtmEmptyMonoBuffer);
        // The hidden cases include the modes that GenerateImage installs without padding, such as
        // the planar ramp (5), the leaky pixel image (13) and the packed 12-bit ramps (18, 24, 25,
        // 26), as well as the directory source (12).
        setVisible(entry(cePaddingX),
                   !(isOneOf(mode, {5, 12, 13, 18, 22, 24, 25, 26}) || mode >= vtmHotAndColdPixelTestImageBayer));
        setVisible(entry(ceChannelBitDepth), isAuto && isOneOf(mode, {3, 4, 10, 11, 14, 15, 16, 17, 20, 21, 23, 29}));
        // In automatic mode the test mode decides: Bayer patterns and directories have a parity.
        // Otherwise the format decides: the mono formats listed here can carry Bayer data, for
        // example Mono8 with parity Green-red.
        setVisible(entry(ceBayerMosaicParity),
                   isAuto ? isOneOf(mode, {10, 11, 12, 29})
                          : isOneOf(pixelFormat, {ibpfMono8, ibpfMono10, ibpfMono12, ibpfMono14, ibpfMono16,
                                                  ibpfMono12Packed_V1, ibpfMono12Packed_V2}));
        // Ramps are drawn in bars, the other images are not. Mode 27 has no name in kTestModes,
        // yet it is listed because the effective mode may come from the pixel format instead of
        // "TestMode".
        setVisible(entry(ceTestImageBarWidth),
                   isOneOf(mode, {3, 4, 5, 10, 14, 15, 16, 17, 18, 20, 21, 24, 25, 26, 27}));
        GetDriver()->UpdateComponentFlags();
        return 0;
    } catch (const Ezv& error) {
        GetLogWriter().writeError("%s: ERROR!!! %s(%d).\n", "CameraPropChanged", error.getErrorString().c_str(),
                                  error.getErrorCode());
        return error.getErrorCode();
    }
}

// Receives the handle of the property that changed and passes on the list that holds it, since the
// visibility rules need the neighbouring entries too.
int CVirtualDeviceFunc::OnCameraPropertyChanged(int hChanged)
{
    if (m_isAttachingCameraCallback) {
        return 0;
    }
    // The owner comes as the owning list's entry in its own parent.
    const HOBJ hOwnerEntry = getHandleParam(static_cast<HOBJ>(hChanged), pidParentList);
    // pidParentList yields an entry, while CameraPropChanged looks up its properties by index
    // inside the list, so listOf has to translate between the two.
    return CameraPropChanged(static_cast<int>(listOf(hOwnerEntry)));
}

// Static entry point with the signature the tree calls. The caller records hold the changed
// property's handle, requested by kCallerFlag; the user records lead back to the object whose
// member function is run.
int CVirtualDeviceFunc::CameraPropChangedStub(HOBJ /*hCall*/, HOBJ /*hOwner*/, ParamRecord* pUserRecords,
                                              size_t userRecordCount, ParamRecord* pCallerRecords,
                                              size_t callerRecordCount)
{
    // Record 0 is read below, so a call without caller records is refused here.
    if (!pCallerRecords || callerRecordCount == 0) {
        return kDmrInvalidParameter;
    }
    return ObjectHandlerCall(&CVirtualDeviceFunc::OnCameraPropertyChanged, pCallerRecords[0].value.intRep, pUserRecords,
                             userRecordCount);
}

} // namespace zv
