// The description of one delivered buffer: its information record, parts, GenDC containers and chunk data.
#include "gentlconsumer/GenTLBufferMsg.h"

#include "base/LogMsgWriter.h"
#include "gentlcommon/jpegHelpers.h"

#include <algorithm>
#include <cstring>

namespace zv {
namespace {

// GenDC container header.
constexpr uint64_t kContainerFlagsOffset = 10;
constexpr uint64_t kContainerPreliminaryOffset = 24;
// Counts the bytes the descriptor claims for itself; it is compared with the captured size before
// the tables are read.
constexpr uint64_t kContainerDescriptorSizeOffset = 48;
// This 32-bit field ends at byte 56, exactly where the offset table begins, so a check for 56
// bytes covers all fixed header fields read here.
constexpr uint64_t kContainerComponentCountOffset = 52;
// Start of a table of 64-bit offsets, one per component, each counted from the start of the
// container.
constexpr uint64_t kContainerComponentOffsetsOffset = 56;
// Container flag: the components carry a valid flag.
constexpr uint16_t kContainerFlagComponentsInvalidMarked = 0x2;
// GenDC component header.
constexpr uint64_t kComponentFlagsOffset = 2;
constexpr uint64_t kComponentGroupIDOffset = 10;
constexpr uint64_t kComponentSourceIDOffset = 12;
constexpr uint64_t kComponentRegionIDOffset = 14;
constexpr uint64_t kComponentRegionOffsetXOffset = 16;
constexpr uint64_t kComponentRegionOffsetYOffset = 20;
constexpr uint64_t kComponentPartCountOffset = 46;
// Start of the component's table of 64-bit part offsets. These too count from the start of the
// container, not of the component.
constexpr uint64_t kComponentPartOffsetsOffset = 48;
constexpr uint16_t kComponentFlagInvalid = 0x1;
// GenDC part header.
constexpr uint64_t kPartTypeOffset = 0;
constexpr uint64_t kPartFormatOffset = 8;
constexpr uint64_t kPartDataSizeOffset = 24;
constexpr uint64_t kPartDataOffsetOffset = 32;
constexpr uint64_t kPartSizeXOffset = 40;
constexpr uint64_t kPartSizeYOffset = 44;
// The last field read from a part header: two bytes at 48 and 49, which gives kPartHeaderBytes its
// 50. Reading a field further back means raising that value as well.
constexpr uint64_t kPartPaddingXOffset = 48;
// The bytes a part header must hold for the fields read from it.
constexpr uint64_t kPartHeaderBytes = 50;
// The high byte selects the class and the low byte the kind within it: 0x4201 masks to 0x4200, so
// a JPEG part is handled as an image first.
constexpr uint16_t kPartTypeClassMask = 0xFF00;
constexpr uint16_t kPartTypeClassWithPadding = 0x4000;
constexpr uint16_t kPartTypeClassImage = 0x4200;
constexpr uint16_t kPartTypeJPEG = 0x4201;

// Whether [offset, offset + length) lies inside size bytes.
bool fits(uint64_t offset, uint64_t length, uint64_t size)
{
    // The sum is checked for overflow, since an offset close to the 64-bit maximum plus a small
    // length would wrap to a small end and pass. An end equal to size still fits.
    uint64_t end = 0;
    return !__builtin_add_overflow(offset, length, &end) && end <= size;
}

// Copies the bytes instead of casting the pointer, as fields may lie at unaligned addresses. It
// checks no bounds, so callers must have established with fits() that the field is inside, and it
// takes the bytes in the host's order.
template <typename T> T readAt(const uint8_t* pData, uint64_t offset)
{
    T value{};
    std::memcpy(&value, pData + offset, sizeof(T));
    return value;
}

// The container's component count and the offset of its component table entry i, both checked.
struct ContainerView
{
    const uint8_t* pData;
    uint64_t size;

    // Returns true only if the table entry, the fixed component header and its whole part offset
    // table lie inside the container. For index 2 the entry is at 56 + 2 * 8 = 72, so 80 bytes are
    // needed; a component with 3 parts then needs 48 + 24 = 72 bytes from its own offset. The
    // outputs are meaningful only on true.
    bool componentHeader(uint32_t index, uint64_t& offset, uint16_t& partCount) const
    {
        const uint64_t entry = kContainerComponentOffsetsOffset + uint64_t{index} * 8;
        if (!fits(entry, 8, size))
            return false;
        offset = readAt<uint64_t>(pData, entry);
        if (!fits(offset, kComponentPartOffsetsOffset, size))
            return false;
        partCount = readAt<uint16_t>(pData, offset + kComponentPartCountOffset);
        return fits(offset + kComponentPartOffsetsOffset, uint64_t{partCount} * 8, size);
    }
};

// Drops the records along with the valid flag, so a rejected container leaves no half-filled parts
// behind. The information record is kept.
void clearParts(GenTLBufferMsg& msg)
{
    msg.ResizePartInfo(0);
    msg.valid = false;
}

} // namespace

GenTLBufferMsg::GenTLBufferMsg()
{
    // Zeroing by memset requires the record to stay a plain data type; a member with a constructor
    // would be overwritten.
    std::memset(&info, 0, sizeof(info));
}

// Replaces the array rather than growing it, so earlier records are lost. The IDs get their "none"
// markers because zero could be a real ID. A count of 0 leaves a null pointer, and if the
// allocation throws, the old array and count remain.
void GenTLBufferMsg::ResizePartInfo(size_t count)
{
    parts = count != 0 ? std::make_unique<BufferPartRecord[]>(count) : nullptr;
    for (size_t i = 0; i < count; ++i) {
        parts[i].sourceID = BufferPartRecord::kNoSourceID;
        parts[i].regionID = BufferPartRecord::kNoRegionID;
        parts[i].dataPurposeID = BufferPartRecord::kNoDataPurposeID;
    }
    partCount = count;
}

void GenTLBufferMsg::ResizeChunkData(size_t count)
{
    chunks = count != 0 ? std::make_unique<SINGLE_CHUNK_DATA[]>(count) : nullptr;
    chunkCount = count;
}

// Puts the message into its state for reuse, which is valid with result 0 and the chunk layout
// marked as changed, so that nothing from the previous buffer carries over.
void GenTLBufferMsg::Clear()
{
    std::memset(&info, 0, sizeof(info));
    ResizePartInfo(0);
    pStream = nullptr;
    hBuffer = nullptr;
    ResizeChunkData(0);
    chunkLayoutChanged = true;
    valid = true;
    result = 0;
}

// Adds up the parts of all components, including those marked invalid, without looking at part
// headers. On false partCount may hold a partial sum. A container of just 56 bytes with no
// components succeeds with 0 parts.
bool CountGenDCParts(const uint8_t* pContainer, uint64_t size, uint64_t& partCount)
{
    partCount = 0;
    if (pContainer == nullptr || !fits(0, kContainerComponentOffsetsOffset, size))
        return false;
    const uint32_t componentCount = readAt<uint32_t>(pContainer, kContainerComponentCountOffset);
    // Bounds the loop even if the components have no parts, a case the check on the sum would
    // never stop.
    if (componentCount > kMaxBufferPartCount)
        return false;
    const ContainerView container{pContainer, size};
    for (uint32_t i = 0; i < componentCount; ++i) {
        uint64_t offset = 0;
        uint16_t parts = 0;
        if (!container.componentHeader(i, offset, parts))
            return false;
        partCount += parts;
        if (partCount > kMaxBufferPartCount)
            return false;
    }
    return true;
}

// Checks the container in two passes: the first counts the parts and sizes the array, the second
// fills it. The bytes must not change in between, because the index into the array relies on that
// count. Structural errors clear the parts and mark the message invalid, while preliminary or
// empty containers and JPEG mismatches leave the flag as it was. The frame ID in msg.info must be
// set beforehand, as it appears in the messages.
void DescribeGenDCContainer(GenTLBufferMsg& msg, const uint8_t* pContainer, uint64_t size, const ILogMsgWriter& log,
                            const char* function)
{
    const unsigned long frameID = static_cast<unsigned long>(msg.info.frameID);
    if (pContainer == nullptr || !fits(0, kContainerComponentOffsetsOffset, size)) {
        log.writeError("%s: ERROR: Received a GenDC container in block 0x%lx whose header does not fit into the %llu "
                       "bytes captured.\n",
                       function, frameID, static_cast<unsigned long long>(size));
        clearParts(msg);
        return;
    }
    const uint32_t descriptorSize = readAt<uint32_t>(pContainer, kContainerDescriptorSizeOffset);
    if (size < descriptorSize) {
        log.writeError("%s: ERROR: Received a GenDC container descriptor for block 0x%lx, that claims to be larger "
                       "(%u bytes) than the total amount of data captured (%zd).\n",
                       function, frameID, descriptorSize, static_cast<ssize_t>(size));
        clearParts(msg);
        return;
    }
    uint64_t partTotal = 0;
    if (!CountGenDCParts(pContainer, size, partTotal)) {
        log.writeError("%s: ERROR: Received a GenDC container in block 0x%lx whose component table does not fit into "
                       "the %llu bytes captured or counts more than %llu parts.\n",
                       function, frameID, static_cast<unsigned long long>(size),
                       static_cast<unsigned long long>(kMaxBufferPartCount));
        clearParts(msg);
        return;
    }
    msg.ResizePartInfo(partTotal);
    // The array already has its final size here, so preliminary data yields the right number of
    // parts with nothing but their initial values.
    if (readAt<uint16_t>(pContainer, kContainerPreliminaryOffset) != 0) {
        log.writeWarning("%s: Received a GenDC container in block 0x%lx containing preliminary data - not parsing the "
                         "component parts at all.\n",
                         function, frameID);
        return;
    }
    const uint32_t componentCount = readAt<uint32_t>(pContainer, kContainerComponentCountOffset);
    if (componentCount == 0) {
        log.writeWarning("%s: Received a GenDC container in block 0x%lx that claims to have no components at all.\n",
                         function, frameID);
        return;
    }
    // A component's invalid bit counts only if the container announces that its components carry
    // it; otherwise the bit is ignored.
    const bool componentsMarkValidity =
        (readAt<uint16_t>(pContainer, kContainerFlagsOffset) & kContainerFlagComponentsInvalidMarked) != 0;
    const ContainerView container{pContainer, size};
    size_t next = 0;
    for (uint32_t c = 0; c < componentCount; ++c) {
        uint64_t componentOffset = 0;
        uint16_t componentParts = 0;
        // Checked by CountGenDCParts already.
        container.componentHeader(c, componentOffset, componentParts);
        const uint8_t* pComponent = pContainer + componentOffset;
        if (componentsMarkValidity && (readAt<uint16_t>(pComponent, kComponentFlagsOffset) & kComponentFlagInvalid)) {
            log.writeInformation("%s: Ignoring GenDC component %u in block 0x%lx since it is marked as being "
                                 "'Invalid'.\n",
                                 function, c, frameID);
            // Skipping does not advance next, so valid parts are packed at the front while
            // partCount still includes the skipped ones.
            continue;
        }
        for (uint16_t p = 0; p < componentParts; ++p) {
            const uint64_t partOffset = readAt<uint64_t>(pComponent, kComponentPartOffsetsOffset + uint64_t{p} * 8);
            if (!fits(partOffset, kPartHeaderBytes, size)) {
                log.writeError("%s: ERROR: GenDC component %u, part %u in block 0x%lx has its header outside the %llu "
                               "bytes captured.\n",
                               function, c, p, frameID, static_cast<unsigned long long>(size));
                clearParts(msg);
                return;
            }
            const uint8_t* pPart = pContainer + partOffset;
            const uint64_t dataSize = readAt<uint64_t>(pPart, kPartDataSizeOffset);
            const uint64_t dataOffset = readAt<uint64_t>(pPart, kPartDataOffsetOffset);
            // Checked against the captured size before the address is formed. An empty part whose
            // offset equals size passes.
            if (!fits(dataOffset, dataSize, size)) {
                log.writeError("%s: ERROR: GenDC component %u, part %u in block 0x%lx claims data (offset %llu, %llu "
                               "bytes) outside the %llu bytes captured.\n",
                               function, c, p, frameID, static_cast<unsigned long long>(dataOffset),
                               static_cast<unsigned long long>(dataSize), static_cast<unsigned long long>(size));
                clearParts(msg);
                return;
            }
            BufferPartRecord& part = msg.parts[next++];
            const uint16_t type = readAt<uint16_t>(pPart, kPartTypeOffset);
            // Points into the container without copying, so the record is usable only as long as
            // the buffer is.
            part.base = reinterpret_cast<uintptr_t>(pContainer) + dataOffset;
            part.dataSize = dataSize;
            part.dataType = type;
            part.dataFormat = readAt<uint32_t>(pPart, kPartFormatOffset);
            part.dataFormatNamespace = kPixelFormatNamespacePFNC32;
            part.sourceID = readAt<uint16_t>(pComponent, kComponentSourceIDOffset);
            part.regionID = readAt<uint16_t>(pComponent, kComponentRegionIDOffset);
            part.dataPurposeID = readAt<uint16_t>(pComponent, kComponentGroupIDOffset);
            part.xOffset = readAt<uint32_t>(pComponent, kComponentRegionOffsetXOffset);
            part.yOffset = readAt<uint32_t>(pComponent, kComponentRegionOffsetYOffset);
            const uint16_t typeClass = type & kPartTypeClassMask;
            // Here the padding is taken off the size: 100 bytes with a padding of 4 become 96.
            // Image parts below keep their full size and only report the padding.
            if (typeClass == kPartTypeClassWithPadding) {
                const uint16_t padding = readAt<uint16_t>(pPart, kPartPaddingXOffset);
                part.xPadding = padding;
                // A padding larger than the data leaves no data rather than wrapping.
                part.dataSize = dataSize > padding ? dataSize - padding : 0;
            }
            if (typeClass == kPartTypeClassImage) {
                part.width = readAt<uint32_t>(pPart, kPartSizeXOffset);
                part.height = readAt<uint32_t>(pPart, kPartSizeYOffset);
                part.xPadding = readAt<uint16_t>(pPart, kPartPaddingXOffset);
                // The size coded in the JPEG data wins over the part header. If it cannot be read,
                // the header's values stay and the part is still delivered.
                if (type == kPartTypeJPEG) {
                    uint32_t width = 0;
                    uint32_t height = 0;
                    if (GetJPEGDimensions(pContainer + dataOffset, dataSize, width, height) == 0) {
                        log.writeError("%s: GenDC component %u, part %u in block 0x%lx claims to be a JPEG buffer yet "
                                       "accessing its internal ROI failed.\n",
                                       function, c, p, frameID);
                    } else if (width != part.width || height != part.height) {
                        log.writeWarning("%s: GenDC component %u, part %u in block 0x%lx claims to be a JPEG buffer, "
                                         "but its internal ROI(%u/%u) differs from what is stated in the part "
                                         "header(%u/%u). Using internal ROI!\n",
                                         function, c, p, frameID, width, height, static_cast<unsigned>(part.width),
                                         static_cast<unsigned>(part.height));
                        part.width = width;
                        part.height = height;
                    }
                }
                // Set after the JPEG correction, so that it takes over the final height.
                part.deliveredImageHeight = part.height;
            }
        }
    }
}

// Describes the whole buffer as a single part, first from the information record and then with the
// size found in the JPEG data. The IDs keep the "none" markers set by ResizePartInfo.
void DescribeJPEGBuffer(GenTLBufferMsg& msg, const uint8_t* pData, uint64_t size, const ILogMsgWriter& log,
                        const char* function)
{
    msg.ResizePartInfo(1);
    BufferPartRecord& part = msg.parts[0];
    const BufferInfoFullRecord& info = msg.info;
    part.base = info.base;
    part.dataSize = info.sizeFilled;
    // Any payload type other than JPEG is recorded as JPEG 2000, so callers should pass only these
    // two.
    part.dataType = info.payloadType == PAYLOAD_TYPE_JPEG ? kPartDataTypeJPEG : kPartDataTypeJPEG2000;
    part.dataFormat = info.pixelFormat;
    part.dataFormatNamespace = info.pixelFormatNamespace;
    part.width = info.width;
    part.height = info.height;
    part.xOffset = info.xOffset;
    part.yOffset = info.yOffset;
    part.xPadding = info.xPadding;
    uint32_t width = 0;
    uint32_t height = 0;
    if (pData == nullptr || GetJPEGDimensions(pData, static_cast<size_t>(size), width, height) == 0) {
        log.writeError("%s: buffer 0x%lx claims to be a JPEG buffer yet accessing its internal ROI failed.\n", function,
                       static_cast<unsigned long>(info.frameID));
        // The dimensions from the information record remain in place, and neither the part nor the
        // valid flag is withdrawn.
        part.deliveredImageHeight = part.height;
        return;
    }
    part.width = width;
    part.height = height;
    part.deliveredImageHeight = height;
}

} // namespace zv
