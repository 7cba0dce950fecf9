/*
 * Builds the "BufferPart" list in the property tree from a constant table. CreateBufferPartList
 * creates and registers the list, then passes the rows in order to registerBufferPartEntry, which
 * registers the property, adds value texts where there are some, writes the start value and sets
 * visibility and documentation. The pixel format has no row and is registered right after the data
 * type. If filling the list fails with an Ezv, the list is deleted again and the error is passed
 * on.
 */
#include "driverframework/bufferPartList.h"

#include "base/Exceptions.h"
#include "driverframework/CImageBuffer.h"
#include "driverframework/propertyTreeCalls.h"

namespace zv {

using namespace treecalls;

namespace {

constexpr uint32_t kPartFlags = cfReadAccess | cfFixedSize;
// Used for the properties that describe channels and memory layout: channel description, pitches,
// bit depth and channel offset.
constexpr uint32_t kPartListFlags = kPartFlags | cfShouldBeDisplayedAsList;

// One row holds what registerBufferPartEntry needs for one property, so a plain property can be
// added with a row alone.
struct BufferPartEntry
{
    // Passed to registerProp, and also used to pick the rows that get value texts and the point
    // where the pixel format is inserted.
    uint32_t position;
    const char* pName;
    int valueType;
    uint32_t flags;
    TComponentVisibility visibility;
    // Used for integer rows only: pointer rows start as null and string rows as empty text,
    // whatever stands here.
    int64_t initialValue;
    const char* pDocString;
};

// In registration order; "PixelFormat" (3) comes from RegisterPixelFormatProperty.
constexpr BufferPartEntry kBufferPartEntries[] = {
    {bpeAddress, "Address", kTypePointer, kPartFlags, cvExpert, 0,
     "The address of the first byte of data belonging to this buffer part in memory"},
    {bpeDataSize, "DataSize", kTypeInt64, kPartFlags, cvExpert, 0, "The size of this buffer part(in bytes)"},
    {bpeDataType, "DataType", kTypeInt64, kPartFlags, cvExpert, bpdt2DImage, "The data type of this buffer part"},
    {bpeWidth, "Width", kTypeInt64, kPartFlags, cvExpert, 0, "Width of data in the buffer part in pixels"},
    {bpeHeight, "Height", kTypeInt64, kPartFlags, cvExpert, 0, "Height of data in the buffer part in pixels"},
    {bpeOffsetX, "OffsetX", kTypeInt64, kPartFlags, cvExpert, 0,
     "Horizontal offset of data in the buffer part in pixels"},
    {bpeOffsetY, "OffsetY", kTypeInt64, kPartFlags, cvExpert, 0,
     "Vertical offset of data in the buffer part in pixels"},
    {bpePaddingX, "PaddingX", kTypeInt64, kPartFlags, cvExpert, 0,
     "Horizontal padding of data in the buffer part in pixels"},
    {bpeBytesPerPixel, "BytesPerPixel", kTypeInt64, kPartFlags, cvExpert, 0, "The size of a single pixel(in bytes)"},
    {bpeBayerMosaicParity, "BayerMosaicParity", kTypeInt64, kPartFlags, cvExpert, -1,
     "The type of color filter that is applied to the image"},
    {bpeChannelCount, "ChannelCount", kTypeInt64, kPartFlags, cvBeginner, 1, "The number of channels of the image"},
    {bpeChannelDesc, "ChannelDesc", kTypeString, kPartListFlags, cvBeginner, 0,
     "A string describing each channel of the image"},
    {bpePixelPitch, "PixelPitch", kTypeInt64, kPartListFlags, cvExpert, 0,
     "The distance between two consecutive pixels of the image(in bytes)"},
    {bpeLinePitch, "LinePitch", kTypeInt64, kPartListFlags, cvExpert, 0,
     "The distance between two consecutive lines of the image(in bytes)"},
    {bpeChannelBitDepth, "ChannelBitDepth", kTypeInt64, kPartListFlags, cvExpert, 0,
     "The amount of bits occupied by each pixel in a channel(in bits)"},
    {bpeChannelOffset, "ChannelOffset", kTypeInt64, kPartListFlags, cvExpert, 0,
     "The offset of a channel relative to the first byte of the first channel of the image(in bytes)"},
    {bpeSourceID, "SourceID", kTypeInt64, kPartFlags, cvExpert, 0,
     "Identifier allowing to group data parts belonging to the same source"},
    {bpeRegionID, "RegionID", kTypeInt64, kPartFlags, cvExpert, 0,
     "Identifier allowing to group data parts belonging to the same region"},
    {bpeGroupID, "GroupID", kTypeInt64, kPartFlags, cvExpert, 0,
     "Identifier allowing to group data parts belonging to the same group or having the same purpose. Therefore "
     "this property contains the 'data_purpose_id' parameter when Multi-part (GigE Vision specific) data has been "
     "captured, or the value of the 'GroupID' field of the component this part belongs to, when GenDC data has "
     "been captured"},
};

struct TranslationEntry
{
    const char* pText;
    int64_t value;
};

// Includes bpdt2DImage, the start value of "DataType", so a new list already has a text for its
// value.
constexpr TranslationEntry kDataTypeTexts[] = {
    {"Unknown", bpdtUnknown},
    {"2DImage", bpdt2DImage},
    {"2DPlaneBiplanar", bpdt2DPlaneBiplanar},
    {"2DPlaneTriplanar", bpdt2DPlaneTriplanar},
    {"2DPlaneQuadplanar", bpdt2DPlaneQuadplanar},
    {"3DImage", bpdt3DImage},
    {"3DPlaneBiplanar", bpdt3DPlaneBiplanar},
    {"3DPlaneTriplanar", bpdt3DPlaneTriplanar},
    {"3DPlaneQuadplanar", bpdt3DPlaneQuadplanar},
    {"ConfidenceMap", bpdtConfidenceMap},
    {"GenICamChunkData", bpdtGenICamChunkData},
    {"JPEG", bpdtJPEG},
    {"JPEG2000", bpdtJPEG2000},
    {"GenDC-GenICamChunkData", bpdtGenDCGenICamChunkData},
    {"GenDC-GenICamXML", bpdtGenDCGenICamXML},
    {"GenDC-2DImage", bpdtGenDC2DImage},
    {"GenDC-JPEG", bpdtGenDCJPEG},
    {"GenDC-JPEG2000", bpdtGenDCJPEG2000},
    {"GenDC-H.264", bpdtGenDCH264},
};

// The start value of "BayerMosaicParity" is -1, so a new part has the text "Undefined" until
// another value is written.
constexpr TranslationEntry kBayerParityTexts[] = {
    {"Undefined", -1}, {"Green-red", 0}, {"Red-green", 1}, {"Blue-green", 2}, {"Green-blue", 3},
};

void registerBufferPartEntry(HOBJ hList, const BufferPartEntry& entry)
{
    const HOBJ hProp = registerProp(hList, entry.pName, entry.valueType, entry.flags, entry.position);
    // Value texts are chosen by position, not by value type; the other integer rows get none.
    if (entry.position == bpeDataType) {
        for (const TranslationEntry& text : kDataTypeTexts) {
            addTranslation(hProp, text.pText, text.value);
        }
    } else if (entry.position == bpeBayerMosaicParity) {
        for (const TranslationEntry& text : kBayerParityTexts) {
            addTranslation(hProp, text.pText, text.value);
        }
    }
    switch (entry.valueType) {
    case kTypePointer:
        writePointer(hProp, nullptr);
        break;
    case kTypeString:
        writeString(hProp, std::string());
        break;
    // A row that is neither pointer nor string is written as a 64-bit integer, so a further value
    // type would need its own case here.
    default:
        writeInt64(hProp, entry.initialValue);
        break;
    }
    setVisibility(hProp, entry.visibility);
    setDocString(hProp, entry.pDocString);
}

} // namespace

HOBJ CreateBufferPartList(HOBJ hParent)
{
    const HOBJ hParentList = listOf(hParent);
    HOBJ hNewList = INVALID_ID;
    check(hParent, zvPropListCreate(&hNewList, "BufferPart", 0, cfReadAccess, kCallerFlag));
    // Two handles are in play: the table's properties go into hNewList, while hEntry, the result
    // of the registration, is used for documentation, visibility, the pixel format, deletion and
    // the return value.
    const HOBJ hEntry = CComponentAccessor::registerSubList(CComponentAccessor(hParent), hParentList, hNewList,
                                                            "BufferPart", kAppendIndex);
    CComponentAccessor entry(hEntry);
    // The list is already registered under the parent at this point, so an error while filling it
    // must remove it, or a partly filled list would remain in the tree.
    try {
        setDocString(hEntry, "This list contains features one part of the request buffer which is used to capture "
                             "data from a device");
        setVisibility(hEntry, cvExpert);
        for (const BufferPartEntry& description : kBufferPartEntries) {
            registerBufferPartEntry(hNewList, description);
            // Keeps the pixel format between "DataType" and "Width" in registration order.
            if (description.position == bpeDataType) {
                RegisterPixelFormatProperty(hEntry, bpePixelFormat);
            }
        }
    } catch (const Ezv&) {
        entry.deleteList();
        // Rethrows the same exception object, so the caller gets the original error and not one
        // from here.
        throw;
    }
    return hEntry;
}

} // namespace zv
