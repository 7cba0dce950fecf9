// Chunk data of delivered buffers: decoding through the node map's chunk adapters, the request's "ChunkData" list
// and the image geometry the chunks describe.
#include "gentlconsumer/CGenTLFunc.h"
#include "gentlconsumer/nodeMapLookups.h"
#include "gentlconsumer/ChunkDecodingContext.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlcommon/pixelFormatHelpers.h"
#include "gentlconsumer/GenICamAdapterRemoteDevice.h"
#include "gentlconsumer/GenTLProducerAdapter.h"
#include "gentlconsumer/ProcHeadGenTLConsumer.h"
#include "gentlconsumer/genICamExceptionLog.h"

#include <algorithm>
#include <limits>

namespace zv {
namespace {

// Decodes the chunk data that arrives with image buffers, publishes the values in the request's
// property list and fits the image layout to them. HandleChunkData serves whole buffers and
// HandleMultiPartOrGenDCChunkData serves single parts of a container; both point a GenApi adapter
// at the memory and then call UpdateChunkDataProperties. For image payloads HandleChunkData goes
// on to ResizeImageLayout, which reads the chunk features just decoded. The ChunkDecodingContext
// is carried from buffer to buffer and remembers the last stream and which adapter holds the node
// map. Both handlers return true when decoding failed.
constexpr const char* kHandleChunkData = "HandleChunkData";
constexpr const char* kPartChunkData = "HandleMultiPartOrGenDCChunkData";
constexpr uint64_t kPayloadTypeImage = 1;
constexpr uint64_t kPayloadTypeChunkData = 4;
constexpr uint64_t kPayloadTypeChunkOnly = 8;

// These are the payload types whose layout is adapted to the chunk values. For other types
// HandleChunkData stops once the properties are refreshed.
bool describesImage(uint64_t payloadType)
{
    return payloadType == kPayloadTypeImage || payloadType == kPayloadTypeChunkData ||
           payloadType == kPayloadTypeChunkOnly;
}

// Whether the layout's buffer holds size bytes behind its data offset without new memory.
bool holdsWithoutReallocation(const CImageLayout2D& layout, uint64_t size)
{
    const CBuffer* pBuffer = layout.GetBuffer();
    // Without a buffer there is no memory that could move.
    if (pBuffer == nullptr)
        return true;
    uint64_t total = 0;
    // An aligned start can lie up to alignment minus 1 bytes behind the raw one, so the worst case
    // is added. With 1000 bytes, no footer, no offset and an alignment of 16, room for 1015 bytes
    // is asked for.
    const auto slack = static_cast<uint64_t>(pBuffer->GetAlignment() > 1 ? pBuffer->GetAlignment() - 1 : 0);
    // A sum that overflows 64 bits counts as not fitting, so a huge size cannot wrap around to a
    // small one that seems to fit.
    return !__builtin_add_overflow(size, layout.GetFooterSize(), &total) &&
           !__builtin_add_overflow(total, static_cast<uint64_t>(pBuffer->GetDataOffset()), &total) &&
           !__builtin_add_overflow(total, slack, &total) && !pBuffer->NeedsReallocation(total);
}

uint8_t* dataAddressOf(const CImageLayout2D& layout)
{
    const CBuffer* pBuffer = layout.GetBuffer();
    return pBuffer != nullptr ? pBuffer->GetBufferPointer() : nullptr;
}

} // namespace

std::unique_ptr<CGenTLFunc::ChunkDecodingContext> CGenTLFunc::CreateChunkDecodingContext()
{
    auto pContext = std::make_unique<ChunkDecodingContext>();
    // The node map stays null while there is no GenICam adapter, and the context is built all the
    // same.
    pContext->pNodeMap = m_pGenICamAdapter ? m_pGenICamAdapter->GetNodeMap()._GetNodeMap() : nullptr;
    // The generic adapter works from a list of chunks handed to it, while the GEV adapter finds
    // the chunks by itself from the trailers in the buffer.
    if (m_pProducer->SupportsGenTLVersion(1, 3))
        pContext->pBufferAdapter = std::make_unique<GenApi::CChunkAdapterGeneric>(pContext->pNodeMap);
    else
        pContext->pBufferAdapter = std::make_unique<GenApi::CChunkAdapterGEV>(pContext->pNodeMap);
    // This adapter gets its node map when the first container part is handled, because the buffer
    // adapter holds it until then.
    pContext->pPartAdapter = std::make_unique<GenApi::CChunkAdapterGenDC>();
    return pContext;
}

bool CGenTLFunc::HandleChunkData(ProcHeadGenTLConsumer& head, GenTLBufferMsg& msg, CImageLayout2D& layout,
                                 ChunkDecodingContext& context)
{
    BufferInfoFullRecord& info = msg.info;
    // Returning here leaves the adapters and the context on the last buffer that was decoded. It
    // does not count as a decoding failure.
    if (info.noNewData != 0 || info.frameCorrupt != 0)
        return false;
    const uint64_t usable = info.deliveredChunkPayloadSize != 0 ? info.deliveredChunkPayloadSize : info.sizeFilled;
    // The adapter must not read past the layout's memory, whatever size is reported: 5000 reported
    // bytes in a layout of 4096 give 4096. A chunk payload size of 0 means it was not reported,
    // and the filled size stands in for it.
    const uint64_t bufferSize = std::min(usable, layout.GetImageSize());
    // The text is built when the lambda is called, so the layout size it prints is the one at that
    // moment, possibly after a resize. bufferSize keeps the value computed above.
    const auto sizes = [&] {
        return sprintf("bufferSize: %zu, layout Size: %zu, bufferSizeFilled: %zu, deliveredChunkPayloadSize_: %zu",
                       static_cast<size_t>(bufferSize), static_cast<size_t>(layout.GetImageSize()),
                       static_cast<size_t>(info.sizeFilled), static_cast<size_t>(info.deliveredChunkPayloadSize));
    };
    try {
        if (bufferSize == 0) {
            // A complete buffer that carries nothing gets an empty layout, so the request does not
            // go on describing an image. After a timeout or missing packets the layout is left as
            // it was.
            if (info.isIncomplete == 0 && info.timedOut == 0 && info.packetsMissing == 0)
                if (CImageLayout2D* pLayout = head.GetCurrentLayout())
                    pLayout->Allocate(ibpfMono8, 0, 0);
            return false;
        }
        // Both adapters work on the same node map. If a container part was decoded last, the node
        // map has to come back to the buffer adapter before it is used.
        if (context.isPartAdapterAttached) {
            context.pBufferAdapter->AttachNodeMap(context.pNodeMap);
            context.isPartAdapterAttached = false;
        }
        bool failed = false;
        uint8_t* const pData = dataAddressOf(layout);
        // While the stream and its chunk layout stay the same, the chunks sit at the same offsets
        // and a new base address is enough. A change of either needs a full attach, which locates
        // the chunks again.
        if (!msg.chunkLayoutChanged && msg.pStream == context.pLastStream) {
            context.pBufferAdapter->UpdateBuffer(pData);
        } else {
            context.pLastStream = msg.pStream;
            if (!m_pProducer->m_boChunkDataSupported) {
                // Without chunk support in the producer there is no list to hand over, so the
                // adapter's type decides. The size matters to the GEV adapter, which reads its
                // trailers backwards from the end of the data.
                if (auto* pGEV = dynamic_cast<GenApi::CChunkAdapterGEV*>(context.pBufferAdapter.get()))
                    pGEV->AttachBuffer(pData, static_cast<int64_t>(bufferSize));
                else if (auto* pGeneric = dynamic_cast<GenApi::CChunkAdapterGeneric*>(context.pBufferAdapter.get()))
                    // A generic adapter without a list finds no chunks.
                    pGeneric->AttachBuffer(pData, static_cast<int64_t>(bufferSize), nullptr, 0);
            } else {
                auto* pGeneric = dynamic_cast<GenApi::CChunkAdapterGeneric*>(context.pBufferAdapter.get());
                if (pGeneric != nullptr && msg.chunks && msg.chunkCount != 0) {
                    // The list is passed on as an array through a cast, so both element types must
                    // have the same size for the adapter to step through it correctly.
                    static_assert(sizeof(SINGLE_CHUNK_DATA) == sizeof(GenApi::SingleChunkData),
                                  "the chunk list is handed over as it is");
                    // The buffer's length bounds every chunk the producer lists.
                    pGeneric->AttachBuffer(pData, static_cast<int64_t>(bufferSize),
                                           reinterpret_cast<const GenApi::SingleChunkData*>(msg.chunks.get()),
                                           static_cast<int64_t>(msg.chunkCount));
                } else {
                    GetLogWriter().writeError(
                        "%s: Failed to decode chunk data(bufferSize: %zu, layout Size: %zu, bufferSizeFilled: %zu, "
                        "deliveredChunkPayloadSize_: %zu, pChunkData: %p, reported chunk count: %zu).\n",
                        kHandleChunkData, static_cast<size_t>(bufferSize), static_cast<size_t>(layout.GetImageSize()),
                        static_cast<size_t>(info.sizeFilled), static_cast<size_t>(info.deliveredChunkPayloadSize),
                        static_cast<void*>(msg.chunks.get()), msg.chunkCount);
                    // The failure is remembered and not returned at once, so that the properties
                    // and the image layout are still brought up to date.
                    failed = true;
                }
            }
        }
        // This comes before the payload type test, so that chunk values are published for payloads
        // without an image as well.
        UpdateChunkDataProperties(head);
        if (!describesImage(info.payloadType))
            return failed;
        // Without an image the buffer's own pixel format is replaced, first choice being the chunk
        // value and second the device's current setting. info refers to msg, so ResizeImageLayout
        // sees the new value.
        if (info.imagePresent == 0) {
            if (const GenApi::CEnumerationPtr pChunkFormat = m_chunkFeatures.ChunkPixelFormat();
                pChunkFormat && IsNodeReadable(pChunkFormat))
                info.pixelFormat = static_cast<uint64_t>(pChunkFormat->GetIntValue(false, false));
            else if (IsNodeReadable(m_mandatoryFeatures.m_pPixelFormat))
                info.pixelFormat = static_cast<uint64_t>(m_mandatoryFeatures.m_pPixelFormat->GetIntValue(false, false));
        }
        ResizeImageLayout(head, msg);
        return failed || info.frameCorrupt != 0;
    } catch (const Ezv& e) {
        GetLogWriter().writeError("%s: %s(%d) while decoding chunk data(%s).\n", kHandleChunkData,
                                  e.getErrorString().c_str(), e.getErrorCode(), sizes().c_str());
        return true;
    } catch (const GenICam::GenericException& e) {
        // Unlike the handler above, this one does not return: the code below the try block makes
        // another attempt at the layout.
        LogGenICamException(e, kHandleChunkData, __LINE__, GetLogWriter());
        GetLogWriter().writeError("%s: Used buffer sizes: %s.\n", kHandleChunkData, sizes().c_str());
    }
    // The chunk values may be unusable after the exception, so the pixel format is taken from the
    // device. A second exception is logged and goes no further.
    if (describesImage(info.payloadType)) {
        try {
            if (IsNodeReadable(m_mandatoryFeatures.m_pPixelFormat))
                info.pixelFormat = static_cast<uint64_t>(m_mandatoryFeatures.m_pPixelFormat->GetIntValue(false, false));
            ResizeImageLayout(head, msg);
        } catch (const Ezv& e) {
            GetLogWriter().writeError("%s: %s(%d) while decoding chunk data(%s).\n", kHandleChunkData,
                                      e.getErrorString().c_str(), e.getErrorCode(), sizes().c_str());
        } catch (const GenICam::GenericException& e) {
            LogGenICamException(e, kHandleChunkData, __LINE__, GetLogWriter());
            GetLogWriter().writeError("%s: Used buffer sizes: %s.\n", kHandleChunkData, sizes().c_str());
        }
    }
    // The chunks were not decoded, so the result is a failure even when the layout could be set.
    return true;
}

void CGenTLFunc::ResizeImageLayout(ProcHeadGenTLConsumer& head, GenTLBufferMsg& msg)
{
    CImageLayout2D* const pLayout = head.GetCurrentLayout();
    if (pLayout == nullptr)
        return;
    CImageLayout2D& layout = *pLayout;
    const BufferInfoFullRecord& info = msg.info;
    const auto ns = static_cast<int32_t>(info.pixelFormatNamespace);
    uint64_t pixelFormat = info.pixelFormat;
    // The chunk value overrides the local copy alone. The size check at the end still works with
    // the format in the buffer information.
    if (const GenApi::CEnumerationPtr pChunkFormat = m_chunkFeatures.ChunkPixelFormat();
        pChunkFormat && IsNodeReadable(pChunkFormat))
        pixelFormat = static_cast<uint64_t>(pChunkFormat->GetIntValue(false, false));
    const TImageBufferPixelFormat format = PixelFormatToImageBufferFormat(ns, pixelFormat);
    // A chunk feature that is missing or unreadable falls back to the value the producer reported
    // for the buffer.
    const auto chunkOr = [](const GenApi::CIntegerPtr& pFeature, uint64_t fallback) {
        return pFeature && IsNodeReadable(pFeature) ? static_cast<uint64_t>(pFeature->GetValue(false, false)) : fallback;
    };
    uint64_t width = chunkOr(m_chunkFeatures.ChunkWidth(), info.width);
    // A width of 0 means unknown. With an image present the layout's current width is kept,
    // otherwise it stays 0; the height is treated the same way.
    if (width == 0)
        width = info.imagePresent != 0 ? layout.GetWidth() : 0;
    uint64_t height = chunkOr(m_chunkFeatures.ChunkHeight(), info.height);
    if (height == 0)
        height = info.imagePresent != 0 ? layout.GetHeight() : 0;
    layout.SetAttribute(ilaOffsetX, static_cast<int32_t>(chunkOr(m_chunkFeatures.ChunkOffsetX(), info.xOffset)));
    layout.SetAttribute(ilaOffsetY, static_cast<int32_t>(chunkOr(m_chunkFeatures.ChunkOffsetY(), info.yOffset)));
    // Dimensions beyond 32 bits would be cut by the casts below. They get the largest possible
    // size instead, which exceeds what the layout holds and so leads to a refusal.
    const bool fits32 = width <= std::numeric_limits<uint32_t>::max() && height <= std::numeric_limits<uint32_t>::max();
    const uint64_t required =
        fits32 ? LayoutBytes(format, static_cast<uint32_t>(width), static_cast<uint32_t>(height))
               : std::numeric_limits<uint64_t>::max();
    // This has to be read before Allocate is called, since Allocate gives the layout the size of
    // the new image.
    const uint64_t allocated = layout.GetImageSize();
    // The memory never moves: the size goes back only as far as the buffer holds it behind its offset.
    const auto keepAllocated = [&] {
        if (!holdsWithoutReallocation(layout, allocated))
            return;
        // Without this the next buffer would be measured against the smaller image. After a
        // 640x480 Mono8 image of 307200 bytes in a layout of 1000000 bytes, a larger image that
        // still fits would be refused.
        layout.SetImageSize(allocated);
        if (CBuffer* pBuffer = layout.GetBuffer())
            pBuffer->SizeBuffer(layout.GetSizeWithFooter());
    };
    // Fewer bytes arrived than the image needs, so the layout is made empty: 200000 delivered
    // bytes for a 640x480 Mono8 image of 307200 bytes give 0x0. A delivered size of 0 means not
    // reported and skips this case.
    if (info.deliveredChunkPayloadSize != 0 && info.deliveredChunkPayloadSize < required) {
        layout.Allocate(format, 0, 0);
        if (info.deliveredChunkPayloadSize <= allocated)
            keepAllocated();
    } else if (format == layout.GetPixelFormat() && width == layout.GetWidth() && height == layout.GetHeight()) {
        // Nothing changes.
    } else if (required > allocated || !holdsWithoutReallocation(layout, required)) {
        GetLogWriter().writeError("%s: Invalid buffer parameters(%s(%dx%d)) while dealing with chunk data. These "
                                  "parameters would need a larger buffer(%zu bytes) than currently allocated(%zu "
                                  "bytes)\n",
                                  "ResizeImageLayout", GetPixelFormatAsString(format), static_cast<int>(width),
                                  static_cast<int>(height), static_cast<size_t>(required),
                                  static_cast<size_t>(allocated));
    } else {
        // The new image fits, so Allocate can reshape the layout within the memory it has.
        layout.Allocate(format, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
        keepAllocated();
    }
    uint64_t total = 0;
    // This checks the producer's own figures against each other, not the chunk values. For 640x480
    // Mono8 without padding 307200 bytes must be filled; 300000 would mark the frame as corrupt. A
    // format whose size cannot be computed is treated like a mismatch.
    const bool known = ComputeDeliveredImageBytes(info.pixelFormatNamespace, info.pixelFormat, info.width, info.height,
                                                  info.xPadding, info.yPadding, total);
    if (known && info.sizeFilled >= total) {
        // The padding is applied last, when the layout has its final format and width.
        AdjustLinePitches(info.xPadding, head);
        return;
    }
    // The flag is set before the throw, so the buffer stays marked after the exception has been
    // caught.
    msg.info.frameCorrupt = 1;
    throw ESizeMismatch(sprintf("Inconsistent buffer information: Reported values for width(%zu), paddingX(%zu), "
                                "height(%zu) and paddingY(%zu) would suggest a total buffer size of %zu bytes, while "
                                "the reported buffer size filled is %zu only.",
                                static_cast<size_t>(info.width), static_cast<size_t>(info.xPadding),
                                static_cast<size_t>(info.height), static_cast<size_t>(info.yPadding),
                                static_cast<size_t>(known ? total : std::numeric_limits<uint64_t>::max()),
                                static_cast<size_t>(info.sizeFilled)));
}

bool CGenTLFunc::HandleMultiPartOrGenDCChunkData(ProcHeadGenTLConsumer& head, const BufferPartRecord& part,
                                                 size_t partIndex, GenTLBufferMsg& msg, ChunkDecodingContext& context)
{
    // An empty part is logged but not returned as a failure, and the adapter is left untouched.
    if (part.dataSize == 0 || msg.info.noNewData != 0) {
        GetLogWriter().writeError(
            "%s: Failed to decode (empty?) GenDC chunk data(bufferSize: %zu) for part %zu of the container.\n",
            kPartChunkData, static_cast<size_t>(part.dataSize), partIndex);
        return false;
    }
    // The part must lie inside the request's memory: the adapter reads all of it.
    const CImageLayout2D* const pLayout = head.GetCurrentLayout();
    // A missing layout or buffer leaves pMemory null, which the range test below rejects.
    const CBuffer* const pBuffer = pLayout != nullptr ? pLayout->GetBuffer() : nullptr;
    const uint8_t* const pMemory = pBuffer != nullptr ? pBuffer->GetBufferPointer() : nullptr;
    uint64_t capacity = 0;
    if (pBuffer != nullptr && pBuffer->GetRawPointer() != nullptr) {
        // The data can begin behind the raw allocation, and those skipped bytes are not available
        // to it: 4096 allocated bytes with 64 skipped leave a capacity of 4032.
        const auto skipped = static_cast<uint64_t>(pMemory - static_cast<const uint8_t*>(pBuffer->GetRawPointer()));
        capacity = pBuffer->GetAllocatedSize() > skipped ? pBuffer->GetAllocatedSize() - skipped : 0;
    }
    const auto memoryStart = reinterpret_cast<uintptr_t>(pMemory);
    // The tests are ordered so that no subtraction can wrap below zero. With a capacity of 4032, a
    // part at offset 4000 has 32 bytes left, so a size of 100 is rejected.
    if (pMemory == nullptr || part.base < memoryStart || part.base - memoryStart > capacity ||
        part.dataSize > capacity - (part.base - memoryStart)) {
        GetLogWriter().writeError("%s: Part %zu of the container(%zu bytes) lies outside the request's memory.\n",
                                  kPartChunkData, partIndex, static_cast<size_t>(part.dataSize));
        return true;
    }
    try {
        // Taking over the node map sets the flag that tells HandleChunkData to attach its own
        // adapter again.
        if (!context.isPartAdapterAttached) {
            context.pPartAdapter->AttachNodeMap(context.pNodeMap);
            context.isPartAdapterAttached = true;
        }
        const auto* pBase = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(part.base));
        // As for whole buffers, an unchanged layout on the same stream needs just the new address.
        // The last stream is shared with HandleChunkData through the context.
        if (!msg.chunkLayoutChanged && msg.pStream == context.pLastStream) {
            context.pPartAdapter->UpdateBuffer(pBase);
        } else {
            context.pLastStream = msg.pStream;
            // The adapter takes a signed length, so the value is capped before the cast and cannot
            // turn negative.
            context.pPartAdapter->AttachBuffer(pBase, static_cast<int64_t>(std::min<uint64_t>(
                                                          part.dataSize, std::numeric_limits<int64_t>::max())));
        }
        UpdateChunkDataProperties(head);
        return false;
    } catch (const Ezv& e) {
        GetLogWriter().writeError("%s: %s(%d) while decoding GenDC chunk data(bufferSize: %zu) for part %zu of the "
                                  "container.\n",
                                  kPartChunkData, e.getErrorString().c_str(), e.getErrorCode(),
                                  static_cast<size_t>(part.dataSize), partIndex);
    } catch (const GenICam::GenericException& e) {
        LogGenICamException(e, kPartChunkData, __LINE__, GetLogWriter());
        GetLogWriter().writeError("%s: Used buffer size: %zu for part %zu of the container.\n", kPartChunkData,
                                  static_cast<size_t>(part.dataSize), partIndex);
    }
    // Both handlers end up here. No attempt at the image layout follows, since this method handles
    // chunk values alone.
    return true;
}

void CGenTLFunc::UpdateChunkDataProperties(CProcHead& head)
{
    const HOBJ hChunkData = GetChunkDataListHandle(head);
    // A request without a chunk data list has nothing to refresh, and the update hook is not
    // called either.
    if (hChunkData == INVALID_ID || !treecalls::existsAt(hChunkData))
        return;
    // The list becomes visible once chunk data has been decoded for the request; repeating this
    // for later buffers changes nothing.
    treecalls::setFlag(hChunkData, cfInvisible, false);
    if (m_pGenICamAdapter)
        m_pGenICamAdapter->UpdateUnrolledFeatureTree(treecalls::firstEntryOf(hChunkData));
    // The hook runs after the feature tree has been refreshed, so it finds the new values. It is
    // called even when there is no GenICam adapter.
    OnChunkDataUpdated();
}

} // namespace zv
