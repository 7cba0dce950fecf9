#pragma once

// The function interface of a device: its requests with their image descriptions and buffer parts, the request and
// acquisition calls, and the settings of the driver with a stack of settings saved into the in-memory store.

#include "Vexlor_CPP/riruvur/driverLists.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Vexlor {
namespace acquire {

// A shared holder of an ImageBuffer record. The last copy frees the record: one allocated as an image buffer of its
// own (with its pixels) through DMR_ReleaseImageBuffer, a descriptor of a request's image through
// DMR_ReleaseImageRequestBufferDesc, whose pixels stay the driver's.
class ImageBufferDesc
{
public:
    // No record.
    ImageBufferDesc() = default;
    // An image buffer of its own, with pixels, of the format and size.
    ImageBufferDesc(TImageBufferPixelFormat pixelFormat, int width, int height)
        : m_pData(std::make_shared<ReferenceCountedData>(true))
    {
        const int result = DMR_AllocImageBuffer(&m_pData->m_pBuffer, pixelFormat, width, height);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("ImageBufferDesc", __LINE__, result, -1);
    }
    // An empty request buffer descriptor of channelCount zeroed channel records, without pixels.
    explicit ImageBufferDesc(int channelCount) : ImageBufferDesc(makeDescriptor(channelCount)) {}
    ImageBufferDesc(const ImageBufferDesc&) = default;
    ImageBufferDesc(ImageBufferDesc&&) noexcept = default;
    ImageBufferDesc& operator=(const ImageBufferDesc&) = default;
    // Takes over the other's record; the record held before is released when this was its last holder.
    ImageBufferDesc& operator=(ImageBufferDesc&&) noexcept = default;

    // A copy that owns its channel records and pixels (DMR_CopyImageBuffer): it stays valid when the source's
    // pixels go, a request's after its unlock. An object without a record gives one without a record. Raises with
    // the origin "ImageBufferDesc" when the copy fails.
    ImageBufferDesc clone() const
    {
        ImageBufferDesc copy;
        if (getBuffer() == nullptr)
            return copy;
        copy.m_pData = std::make_shared<ReferenceCountedData>(true);
        const int result = DMR_CopyImageBuffer(getBuffer(), &copy.m_pData->m_pBuffer, 0);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("ImageBufferDesc", __LINE__, result, -1);
        return copy;
    }

    // The record; null when there is none.
    const ImageBuffer* getBuffer() const { return m_pData ? m_pData->m_pBuffer : nullptr; }
    // The record for filling in, shared with every copy; null when there is none.
    ImageBuffer* getBuffer() { return buffer(); }

private:
    struct ReferenceCountedData
    {
        explicit ReferenceCountedData(bool isOwned) : m_isOwned(isOwned) {}
        ~ReferenceCountedData()
        {
            if (m_pBuffer == nullptr)
                return;
            if (m_isOwned)
                DMR_ReleaseImageBuffer(&m_pBuffer);
            else
                DMR_ReleaseImageRequestBufferDesc(&m_pBuffer);
        }
        ReferenceCountedData(const ReferenceCountedData&) = delete;
        ReferenceCountedData& operator=(const ReferenceCountedData&) = delete;

        bool m_isOwned;
        ImageBuffer* m_pBuffer = nullptr;
    };

    // A request buffer descriptor of channelCount zeroed channel records.
    static ImageBufferDesc makeDescriptor(int channelCount)
    {
        ImageBufferDesc desc;
        desc.m_pData = std::make_shared<ReferenceCountedData>(false);
        const int result = DMR_AllocImageRequestBufferDesc(&desc.m_pData->m_pBuffer, channelCount);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("ImageBufferDesc", __LINE__, result, -1);
        return desc;
    }
    ImageBuffer* buffer() const { return m_pData ? m_pData->m_pBuffer : nullptr; }
    ImageBuffer** bufferSlot() const { return &m_pData->m_pBuffer; }

    std::shared_ptr<ReferenceCountedData> m_pData;

    friend class BufferPart;
    friend class Request;
};

// One part of a multi-part request: an entry of the request's "BufferParts" list.
class BufferPart : public ComponentCollection
{
public:
    explicit BufferPart(int hPartList) : ComponentCollection(hPartList), m_desc(ImageBufferDesc::makeDescriptor(1))
    {
        bindPublicProperties(hPartList);
    }

    // Binds the part's features below the list hList; missing ones stay unbound.
    void bindPublicProperties(int hList)
    {
        const ComponentLocator locator(hList);
        m_hRoot = hList;
        locator.bindComponent(address, "Address");
        m_firstEntry = address.isValid() ? address.firstSibling() : Component();
        locator.bindComponent(dataSize, "DataSize");
        locator.bindComponent(dataType, "DataType");
        locator.bindComponent(pixelFormat, "PixelFormat");
        locator.bindComponent(width, "Width");
        locator.bindComponent(height, "Height");
        locator.bindComponent(offsetX, "OffsetX");
        locator.bindComponent(offsetY, "OffsetY");
        locator.bindComponent(paddingX, "PaddingX");
        locator.bindComponent(bytesPerPixel, "BytesPerPixel");
        locator.bindComponent(bayerMosaicParity, "BayerMosaicParity");
        locator.bindComponent(channelCount, "ChannelCount");
        locator.bindComponent(channelDesc, "ChannelDesc");
        locator.bindComponent(pixelPitch, "PixelPitch");
        locator.bindComponent(linePitch, "LinePitch");
        locator.bindComponent(channelBitDepth, "ChannelBitDepth");
        locator.bindComponent(channelOffset, "ChannelOffset");
        locator.bindComponent(sourceID, "SourceID");
        locator.bindComponent(regionID, "RegionID");
        locator.bindComponent(groupID, "GroupID");
    }

    // A fresh description of the part from its current values. A descriptor the caller took before keeps
    // describing the earlier state; a failing read keeps the part's previous one. Values the 32-bit fields of the
    // record cannot hold are cut to their low 32 bits; a channel without its own offset, pitch or description
    // value gets zeros.
    const ImageBufferDesc& getImageBufferDesc() const
    {
        const long long count = channelCount.read();
        if (count < 0 || count > INT_MAX)
            detail::raiseInvalidInput("getImageBufferDesc", __LINE__,
                                      "Invalid channel count " + std::to_string(count) + " of a buffer part");
        ImageBufferDesc desc = ImageBufferDesc::makeDescriptor(static_cast<int>(count));
        ImageBuffer& record = *desc.buffer();
        record.iBytesPerPixel = low32(bytesPerPixel.read());
        record.iHeight = low32(height.read());
        record.iSize = low32(dataSize.read());
        record.iWidth = low32(width.read());
        record.pixelFormat = pixelFormat.read();
        record.vpData = address.read();
        std::vector<long long> offsets;
        std::vector<long long> linePitches;
        std::vector<long long> pixelPitches;
        std::vector<std::string> descriptions;
        channelOffset.read(offsets);
        linePitch.read(linePitches);
        pixelPitch.read(pixelPitches);
        channelDesc.read(descriptions);
        for (int j = 0; j < record.iChannelCount && record.pChannels != nullptr; ++j) {
            ChannelData& channel = record.pChannels[j];
            const size_t index = static_cast<size_t>(j);
            channel.iChannelOffset = index < offsets.size() ? low32(offsets[index]) : 0;
            channel.iLinePitch = index < linePitches.size() ? low32(linePitches[index]) : 0;
            channel.iPixelPitch = index < pixelPitches.size() ? low32(pixelPitches[index]) : 0;
            if (index < descriptions.size()) {
                const size_t length = std::min(descriptions[index].size(), kChannelDescMaxLength);
                std::memcpy(channel.szChannelDesc, descriptions[index].data(), length);
                channel.szChannelDesc[length] = '\0';
            }
        }
        m_desc = std::move(desc);
        return m_desc;
    }

    PropertyPtr address;
    EnumPropertyI64<long long> dataSize;
    EnumPropertyI64<TBufferPartDataType> dataType;
    EnumPropertyI<TImageBufferPixelFormat> pixelFormat;
    EnumPropertyI64<long long> width;
    EnumPropertyI64<long long> height;
    EnumPropertyI64<long long> offsetX;
    EnumPropertyI64<long long> offsetY;
    EnumPropertyI64<long long> paddingX;
    EnumPropertyI64<long long> bytesPerPixel;
    EnumPropertyI64<TBayerMosaicParity> bayerMosaicParity;
    EnumPropertyI64<long long> channelCount;
    PropertyS channelDesc;
    EnumPropertyI64<long long> pixelPitch;
    EnumPropertyI64<long long> linePitch;
    EnumPropertyI64<long long> channelBitDepth;
    EnumPropertyI64<long long> channelOffset;
    EnumPropertyI64<long long> sourceID;
    EnumPropertyI64<long long> regionID;
    EnumPropertyI64<long long> groupID;

private:
    // A channel description holds at most this many characters before its terminating zero.
    static constexpr size_t kChannelDescMaxLength = 8191;

    static int32_t low32(long long value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }

    mutable ImageBufferDesc m_desc;
    // The first entry of the part's list when it was last bound: a new one means the list was rebuilt.
    Component m_firstEntry;

    friend class Request;
};

// One request of a device: an entry of the request list ("Entry <n>"), or with number -1 the layout of the current
// capture buffer ("CurrentRequestLayout" below "Info").
class Request
{
public:
    Request(Device* pDev, int requestNr) : m_pData(std::make_shared<ReferenceCountedData>(pDev, requestNr))
    {
        bindPublicProperties();
    }
    virtual ~Request() = default;

    int getNumber() const { return m_pData->m_number; }
    // The locator on the request's list entry.
    const DeviceComponentLocator& getComponentLocator() const { return m_pData->m_locator; }

    void bindPublicProperties()
    {
        ReferenceCountedData& shared = *m_pData;
        const DeviceComponentLocator& locator = shared.m_locator;
        locator.bindComponent(result, "Result");
        locator.bindComponent(state, "State");
        locator.bindComponent(bufferSizeFilled, "BufferSizeFilled");
        locator.bindComponent(payloadType, "PayloadType");

        ComponentLocator info;
        info.bindSearchBase(locator.searchBase(), "Info");
        shared.m_firstInfoEntry = Component(info.searchBase()).firstChild();
        info.bindComponent(frameID, "FrameID");
        info.bindComponent(frameNr, "FrameNr");
        info.bindComponent(exposeStart_us, "ExposeStart_us");
        info.bindComponent(exposeTime_us, "ExposeTime_us");
        info.bindComponent(transferDelay_us, "TransferDelay_us");
        info.bindComponent(gain_dB, "Gain_dB");
        info.bindComponent(timeStamp_us, "TimeStamp_us");
        info.bindComponent(settingUsed, "SettingUsed");
        info.bindComponent(imageAverage, "ImageAverage");
        info.bindComponent(videoChannel, "VideoChannel");
        info.bindComponent(cameraOutputUsed, "CameraOutputUsed");
        info.bindComponent(lineCounter, "LineCounter");
        info.bindComponent(missingData_pc, "MissingData_pc");
        info.bindComponent(ioStatesAtExposureStart, "IOStatesAtExposureStart");
        info.bindComponent(ioStatesAtExposureEnd, "IOStatesAtExposureEnd");

        const int hChunkData = info.findComponent("ChunkData");
        if (hChunkData != -1) {
            const ComponentLocator chunks(hChunkData);
            chunks.bindComponent(chunkOffsetX, "ChunkOffsetX");
            chunks.bindComponent(chunkOffsetY, "ChunkOffsetY");
            chunks.bindComponent(chunkWidth, "ChunkWidth");
            chunks.bindComponent(chunkHeight, "ChunkHeight");
            chunks.bindComponent(chunkPixelFormat, "ChunkPixelFormat");
            chunks.bindComponent(chunkDynamicRangeMin, "ChunkDynamicRangeMin");
            chunks.bindComponent(chunkDynamicRangeMax, "ChunkDynamicRangeMax");
            chunks.bindComponent(chunkExposureTime, "ChunkExposureTime");
            chunks.bindComponent(chunkTimestamp, "ChunkTimestamp");
            chunks.bindComponent(chunkLineStatusAll, "ChunkLineStatusAll");
            chunks.bindComponent(chunkSequencerSetActive, "ChunkSequencerSetActive");
            chunks.bindComponent(chunkzvCustomIdentifier, "ChunkzvCustomIdentifier");
            if (shared.m_chunkCounters.empty() && shared.m_chunkTimers.empty() && shared.m_chunkGains.empty())
                shared.collectChunkFeatures(Component(hChunkData).firstChild());
        }
        const int hResults = info.findComponent("ImageProcessingResults");
        if (hResults != -1)
            shared.m_firstProcessingResult = Component(hResults).firstChild();

        ComponentLocator image;
        image.bindSearchBase(locator.searchBase(), "Image");
        image.bindComponent(memoryMode, "MemoryMode");
        image.bindComponent(pixelFormat, "PixelFormat");
        image.bindComponent(data, "Data");
        image.bindComponent(size, "Size");
        image.bindComponent(footer, "Footer");
        image.bindComponent(footerSize, "FooterSize");
        image.bindComponent(pixelPitch, "PixelPitch");
        image.bindComponent(channelCount, "ChannelCount");
        image.bindComponent(channelOffset, "ChannelOffset");
        image.bindComponent(channelBitDepth, "ChannelBitDepth");
        image.bindComponent(linePitch, "LinePitch");
        image.bindComponent(channelDesc, "ChannelDesc");
        image.bindComponent(bytesPerPixel, "BytesPerPixel");
        image.bindComponent(offsetX, "OffsetX");
        image.bindComponent(offsetY, "OffsetY");
        image.bindComponent(width, "Width");
        image.bindComponent(widthTotal, "WidthTotal");
        image.bindComponent(height, "Height");
        image.bindComponent(heightTotal, "HeightTotal");
        image.bindComponent(bayerMosaicParity, "BayerMosaicParity");
    }

    // True when a stage's entry of "ImageProcessingResults" reads iprSkipped.
    bool hasProcessingBeenSkipped() const
    {
        for (Component entry = m_pData->m_firstProcessingResult; entry.isValid(); ++entry) {
            const EnumPropertyI<TImageProcessingResult> stage(entry.hObj());
            if (stage.read() == iprSkipped)
                return true;
        }
        return false;
    }

    // Brings the buffer parts in line with the entries of "BufferParts"; a part whose list was rebuilt is bound
    // again.
    void updateBufferParts() const
    {
        ReferenceCountedData& shared = *m_pData;
        if (!shared.m_bufferPartList.isValid())
            return;
        size_t i = 0;
        for (Component entry = shared.m_bufferPartList.firstChild(); entry.isValid(); ++entry, ++i) {
            if (i >= shared.m_bufferParts.size()) {
                shared.m_bufferParts.push_back(std::make_shared<BufferPart>(entry.hObj()));
                continue;
            }
            BufferPart& part = *shared.m_bufferParts[i];
            if (part.hObj() != entry.hObj() || !part.m_firstEntry.isValid() ||
                part.m_firstEntry.hObj() != entry.firstChild().hObj())
                part.bindPublicProperties(entry.hObj());
        }
        shared.m_bufferParts.resize(i);
    }
    // The number of buffer parts, after updateBufferParts.
    unsigned int getBufferPartCount() const
    {
        updateBufferParts();
        return static_cast<unsigned int>(m_pData->m_bufferParts.size());
    }
    // Part index as of the last updateBufferParts; std::out_of_range beyond.
    BufferPart& getBufferPart(unsigned int index) const
    {
        if (index >= m_pData->m_bufferParts.size())
            throw std::out_of_range("Request: buffer part " + std::to_string(index) + " does not exist");
        return *m_pData->m_bufferParts[index];
    }
    // The description of the request's current image; its pixels are the driver's until the request is unlocked.
    const ImageBufferDesc& getImageBufferDesc() const
    {
        ReferenceCountedData& shared = *m_pData;
        if (shared.m_pDev->hDrv() == -1)
            shared.m_pDev->open();
        const int code =
            DMR_GetImageRequestBuffer(shared.m_pDev->hDrv(), shared.m_number, shared.m_imageBufferDesc.bufferSlot());
        if (code != detail::kNoError)
            ExceptionFactory::raiseException("getImageBufferDesc", __LINE__, code, -1);
        return shared.m_imageBufferDesc;
    }

    // Chunk data features found below "ChunkData" when the request was first bound.
    unsigned int getChunkCounterCount() const { return static_cast<unsigned int>(m_pData->m_chunkCounters.size()); }
    const EnumPropertyI64<long long>& getChunkCounter(unsigned int index) const
    {
        return at(m_pData->m_chunkCounters, index, "chunk counter");
    }
    unsigned int getChunkTimerCount() const { return static_cast<unsigned int>(m_pData->m_chunkTimers.size()); }
    const EnumPropertyF<double>& getChunkTimer(unsigned int index) const
    {
        return at(m_pData->m_chunkTimers, index, "chunk timer");
    }
    unsigned int getChunkGainCount() const { return static_cast<unsigned int>(m_pData->m_chunkGains.size()); }
    const EnumPropertyF<double>& getChunkGain(unsigned int index) const
    {
        return at(m_pData->m_chunkGains, index, "chunk gain");
    }
    // The gain below the list of that selector ("Red" for "GainRed", else the list's name); std::out_of_range
    // when there is none.
    const EnumPropertyF<double>& getChunkGain(const std::string& selector) const
    {
        const auto it = m_pData->m_chunkGainIndex.find(selector);
        if (it == m_pData->m_chunkGainIndex.end())
            throw std::out_of_range("Request: no chunk gain for '" + selector + "'");
        return getChunkGain(it->second);
    }

    EnumPropertyI<TRequestResult> result;
    EnumPropertyI<TRequestState> state;
    EnumPropertyI64<long long> bufferSizeFilled;
    EnumPropertyI<TPayloadType> payloadType;
    EnumPropertyI64<long long> frameID;
    EnumPropertyI64<long long> frameNr;
    EnumPropertyI<int> exposeStart_us;
    EnumPropertyI<int> exposeTime_us;
    EnumPropertyI<int> transferDelay_us;
    EnumPropertyF<double> gain_dB;
    EnumPropertyI64<long long> timeStamp_us;
    EnumPropertyI<int> settingUsed;
    EnumPropertyF<double> imageAverage;
    EnumPropertyI<int> videoChannel;
    EnumPropertyI<TCameraOutput> cameraOutputUsed;
    EnumPropertyI<int> lineCounter;
    EnumPropertyF<double> missingData_pc;
    EnumPropertyI<int> ioStatesAtExposureStart;
    EnumPropertyI<int> ioStatesAtExposureEnd;
    EnumPropertyI64<long long> chunkOffsetX;
    EnumPropertyI64<long long> chunkOffsetY;
    EnumPropertyI64<long long> chunkWidth;
    EnumPropertyI64<long long> chunkHeight;
    EnumPropertyI64<long long> chunkPixelFormat;
    EnumPropertyI64<long long> chunkDynamicRangeMin;
    EnumPropertyI64<long long> chunkDynamicRangeMax;
    EnumPropertyF<double> chunkExposureTime;
    EnumPropertyI64<long long> chunkTimestamp;
    EnumPropertyI64<long long> chunkLineStatusAll;
    EnumPropertyI64<long long> chunkSequencerSetActive;
    EnumPropertyI64<long long> chunkzvCustomIdentifier;
    EnumPropertyI<TRequestImageMemoryMode> memoryMode;
    EnumPropertyI<TImageBufferPixelFormat> pixelFormat;
    PropertyPtr data;
    EnumPropertyI<int> size;
    PropertyPtr footer;
    EnumPropertyI<int> footerSize;
    EnumPropertyI<int> pixelPitch;
    EnumPropertyI<int> channelCount;
    EnumPropertyI<int> channelOffset;
    EnumPropertyI<int> channelBitDepth;
    EnumPropertyI<int> linePitch;
    PropertyS channelDesc;
    EnumPropertyI<int> bytesPerPixel;
    EnumPropertyI<int> offsetX;
    EnumPropertyI<int> offsetY;
    EnumPropertyI<int> width;
    EnumPropertyI<int> widthTotal;
    EnumPropertyI<int> height;
    EnumPropertyI<int> heightTotal;
    EnumPropertyI<TBayerMosaicParity> bayerMosaicParity;

private:
    struct ReferenceCountedData
    {
        ReferenceCountedData(Device* pDev, int number)
            : m_number(number), m_imageBufferDesc(ImageBufferDesc::makeDescriptor(1)), m_pDev(pDev)
        {
            if (number < 0) {
                m_locator.bindSearchBaseList(pDev, dmltInfo, "CurrentRequestLayout");
            } else {
                m_name = "Entry " + std::to_string(number);
                m_locator.bindSearchBaseList(pDev, dmltRequest, m_name);
            }
            const int hParts = m_locator.findComponent("BufferParts");
            if (hParts != -1)
                m_bufferPartList = Component(hParts);
        }

        // Every "ChunkCounter"/"ChunkCounterValue" (64-bit), "ChunkTimer"/"ChunkTimerValue" and "ChunkGain"
        // (double) from first through its siblings and the lists among them. A gain is indexed under the name of
        // its list without a leading "Gain".
        void collectChunkFeatures(Component feature)
        {
            for (; feature.isValid(); ++feature) {
                const TComponentType type = feature.type();
                if (type == ctList) {
                    collectChunkFeatures(feature.firstChild());
                    continue;
                }
                if (type != ctPropFloat && type != ctPropInt64)
                    continue;
                const std::string name = feature.name();
                if (type == ctPropFloat && name == "ChunkGain") {
                    m_chunkGains.emplace_back(feature.hObj());
                    std::string selector = feature.parent().name();
                    if (selector.compare(0, 4, "Gain") == 0)
                        selector.erase(0, 4);
                    m_chunkGainIndex.emplace(selector, static_cast<unsigned int>(m_chunkGains.size() - 1));
                } else if (type == ctPropFloat && (name == "ChunkTimer" || name == "ChunkTimerValue")) {
                    m_chunkTimers.emplace_back(feature.hObj());
                } else if (type == ctPropInt64 && (name == "ChunkCounter" || name == "ChunkCounterValue")) {
                    m_chunkCounters.emplace_back(feature.hObj());
                }
            }
        }

        std::string m_name;
        int m_number;
        ImageBufferDesc m_imageBufferDesc;
        Device* m_pDev;
        DeviceComponentLocator m_locator;
        Component m_bufferPartList;
        Component m_firstInfoEntry;
        Component m_firstProcessingResult;
        std::vector<std::shared_ptr<BufferPart>> m_bufferParts;
        std::vector<EnumPropertyI64<long long>> m_chunkCounters;
        std::vector<EnumPropertyF<double>> m_chunkTimers;
        std::vector<EnumPropertyF<double>> m_chunkGains;
        std::map<std::string, unsigned int> m_chunkGainIndex;
    };

    template <typename T> static const T& at(const std::vector<T>& items, unsigned int index, const char* pWhat)
    {
        if (index >= items.size())
            throw std::out_of_range(std::string("Request: ") + pWhat + " " + std::to_string(index) + " does not exist");
        return items[index];
    }

    std::shared_ptr<ReferenceCountedData> m_pData;

    friend class FunctionInterface;
};

// Creates the request objects of a function interface, so that an application can have objects of its own class
// derived from Request. The function interface deletes them.
class RequestFactory
{
public:
    virtual ~RequestFactory() = default;
    virtual Request* createRequest(Device* pDev, int requestNr) = 0;
};

class FunctionInterface
{
public:
    // Opens the device when needed and binds its setting, request and request control lists.
    explicit FunctionInterface(Device* pDev, RequestFactory* pFactory = nullptr)
        : m_pData(std::make_shared<ReferenceCountedData>(pDev, pFactory))
    {
        ReferenceCountedData& data = *m_pData;
        pDev->open();
        data.m_settingList = ComponentList(DeviceComponentLocator(pDev, dmltSetting).searchBase());
        data.m_requestList = ComponentList(DeviceComponentLocator(pDev, dmltRequest).searchBase());
        data.m_requestCtrlList = ComponentList(DeviceComponentLocator(pDev, dmltRequestCtrl).searchBase());
        DeviceComponentLocator(pDev, dmltSystemSettings).bindComponent(data.m_requestCount, "RequestCount");
        const DeviceComponentLocator info(pDev, dmltInfo);
        info.bindComponent(data.m_captureBufferAlignment, "CaptureBufferAlignment");
        updateRequests();
        if (info.findComponent("CurrentRequestLayout") != -1)
            data.m_pCurrentRequestLayout = data.createRequest(-1);
    }
    virtual ~FunctionInterface() = default;

    // The request object of number requestNr, made anew when the driver rebuilt that request; valid until a later
    // call replaces it or the request count shrinks past it. std::out_of_range for a number the driver does not
    // have.
    Request* getRequest(int requestNr) const
    {
        updateRequests();
        ReferenceCountedData& data = *m_pData;
        if (requestNr < 0 || static_cast<size_t>(requestNr) >= data.m_requests.size())
            throw std::out_of_range("Request number " + std::to_string(requestNr) + " is invalid. There are only " +
                                    std::to_string(data.m_requests.size()) + " requests at the moment");
        std::unique_ptr<Request>& pRequest = data.m_requests[static_cast<size_t>(requestNr)];
        if (!pRequest || !isCurrent(*pRequest))
            pRequest = data.createRequest(requestNr);
        return pRequest.get();
    }
    // One request object per entry of the driver's request list.
    void updateRequests() const
    {
        ReferenceCountedData& data = *m_pData;
        const size_t count = data.m_requestList.size();
        if (count < data.m_requests.size()) {
            data.m_requests.resize(count);
            return;
        }
        if (count == data.m_requests.size())
            return;
        Component entry = data.m_requestList.firstChild();
        for (size_t i = 0; i < data.m_requests.size() && entry.isValid(); ++i)
            ++entry;
        while (entry.isValid() && data.m_requests.size() < count) {
            data.m_requests.push_back(data.createRequest(static_cast<int>(data.m_requests.size())));
            ++entry;
        }
    }
    // The number of request objects as of the last updateRequests.
    unsigned int requestCount() const { return static_cast<unsigned int>(m_pData->m_requests.size()); }

    // Queues one request of the request control (null: the first one); its number goes to *pRequestUsed. The
    // device manager's code.
    int imageRequestSingle(const ImageRequestControl* pRequestCtrl = nullptr, int* pRequestUsed = nullptr) const
    {
        return DMR_ImageRequestSingle(hDrv(), requestControlNumber(pRequestCtrl), pRequestUsed);
    }
    // The number of the next finished request of result queue queueNr, or the device manager's (negative) code.
    int imageRequestWaitFor(int timeout_ms, int queueNr = 0) const
    {
        int requestNr = -1;
        const int result = DMR_ImageRequestWaitFor(hDrv(), timeout_ms, queueNr, &requestNr);
        return result != detail::kNoError ? result : requestNr;
    }
    int imageRequestUnlock(int requestNr) const { return DMR_ImageRequestUnlock(hDrv(), requestNr); }
    int imageRequestReset(int requestCtrlNr, int mode) const
    {
        return DMR_ImageRequestReset(hDrv(), requestCtrlNr, mode);
    }
    int acquisitionStart() const { return DMR_AcquisitionStart(hDrv()); }
    int acquisitionStop() const { return DMR_AcquisitionStop(hDrv()); }
    // Stores the device's current setting; the device manager's code.
    int saveSetting(const std::string& name, TStorageFlag flags = sfNative, TScope scope = sUser) const
    {
        return DMR_SaveSetting(hDrv(), name.c_str(), flags, scope);
    }
    // Creates setting name derived from parent; *pNewList (when given) is bound to the new list, -1 when the
    // driver made none. The device manager's code; the setting names are read again in any case.
    int createSetting(const std::string& name, const std::string& parent, ComponentList* pNewList = nullptr) const
    {
        int32_t hList = -1;
        const int result = DMR_CreateSetting(hDrv(), name.c_str(), parent.c_str(), &hList);
        updateSettings();
        if (pNewList != nullptr)
            *pNewList = hList != -1 ? ComponentList(hList) : ComponentList();
        return result;
    }
    // Reads the names of the settings when the setting list changed.
    void updateSettings() const
    {
        ReferenceCountedData& data = *m_pData;
        const unsigned int counter = data.m_settingList.changedCounter();
        if (data.m_hasSettingNames && counter == data.m_settingListChangedCounter)
            return;
        std::vector<std::string> names;
        for (Component setting = data.m_settingList.firstChild(); setting.isValid(); ++setting)
            names.push_back(setting.name());
        data.m_settingNames = std::move(names);
        data.m_settingListChangedCounter = counter;
        data.m_hasSettingNames = true;
    }
    // The names of the device's settings.
    std::vector<std::string> getAvailableSettings() const
    {
        updateSettings();
        return m_pData->m_settingNames;
    }
    // With ppRequest: queues one request of requestCtrl in mode ircmUpdateBufferLayout (the mode is restored
    // afterwards), which makes the driver describe its capture buffer in the layout request stored in *ppRequest;
    // -2133 without a layout request. With pAlignment: the capture buffer alignment. The code of the queued
    // request, 0 when none was queued.
    int getCurrentCaptureBufferLayout(const ImageRequestControl& requestCtrl, Request** ppRequest = nullptr,
                                      int* pAlignment = nullptr) const
    {
        ReferenceCountedData& data = *m_pData;
        int result = detail::kNoError;
        if (ppRequest != nullptr) {
            if (!data.m_pCurrentRequestLayout)
                return DMR_NEWER_LIBRARY_REQUIRED;
            const TImageRequestControlMode mode = requestCtrl.mode.read();
            if (mode != ircmUpdateBufferLayout)
                requestCtrl.mode.write(ircmUpdateBufferLayout);
            result = DMR_ImageRequestSingle(hDrv(), requestControlNumber(&requestCtrl), nullptr);
            if (mode != ircmUpdateBufferLayout)
                requestCtrl.mode.write(mode);
            *ppRequest = data.m_pCurrentRequestLayout.get();
        }
        if (pAlignment != nullptr)
            *pAlignment = data.m_captureBufferAlignment.read();
        return result;
    }
    // Saves the current setting into the in-memory store under a name of its own and pushes that name; the
    // device manager's code (the stack is unchanged on failure).
    int saveCurrentSettingOnStack(TStorageFlag flags = sfNative) const
    {
        return m_pData->saveCurrentSettingOnStack(flags);
    }
    // Deletes the newest setting of the stack from the in-memory store and pops it; -2025 for an empty stack.
    int deleteSettingFromStack() const { return m_pData->deleteSettingFromStack(); }
    // The names of the stacked settings, newest last.
    std::vector<std::string> getSettingStack() const
    {
        return std::vector<std::string>(m_pData->m_settingStack.begin(), m_pData->m_settingStack.end());
    }
    int hDrv() const { return m_pData->m_pDev->hDrv(); }

    class ReferenceCountedData
    {
    public:
        ReferenceCountedData(Device* pDev, RequestFactory* pFactory) : m_pDev(pDev), m_pFactory(pFactory) {}
        // Deletes the requests, then every stacked setting from the in-memory store, newest first.
        ~ReferenceCountedData()
        {
            m_requests.clear();
            m_pCurrentRequestLayout.reset();
            while (!m_settingStack.empty())
                deleteSettingFromStack();
        }
        ReferenceCountedData(const ReferenceCountedData&) = delete;
        ReferenceCountedData& operator=(const ReferenceCountedData&) = delete;

        int saveCurrentSettingOnStack(TStorageFlag flags)
        {
            std::ostringstream name;
            name << m_pDev->serial.read() << "_" << static_cast<const void*>(this) << "_" << m_settingStack.size();
            const int storageFlags = (flags & ~(sfNative | sfFile | sfRAM)) | sfRAM;
            const int result = DMR_SaveSetting(m_pDev->hDrv(), name.str().c_str(), storageFlags, sUser);
            if (result == detail::kNoError)
                m_settingStack.push_back(name.str());
            return result;
        }
        int deleteSettingFromStack()
        {
            if (m_settingStack.empty())
                return ECantAccessData::kErrorCode;
            const int result = DMR_DeleteSetting(m_settingStack.back().c_str(), sfRAM, sUser);
            m_settingStack.pop_back();
            return result;
        }

    private:
        std::unique_ptr<Request> createRequest(int requestNr)
        {
            return std::unique_ptr<Request>(m_pFactory != nullptr ? m_pFactory->createRequest(m_pDev, requestNr)
                                                                  : new Request(m_pDev, requestNr));
        }

        ComponentList m_requestList;
        ComponentList m_requestCtrlList;
        std::vector<std::string> m_settingNames;
        // Element i is the object of request i.
        std::vector<std::unique_ptr<Request>> m_requests;
        std::unique_ptr<Request> m_pCurrentRequestLayout;
        unsigned int m_settingListChangedCounter = 0;
        bool m_hasSettingNames = false;
        // Names of the settings saved into the in-memory store, newest at the back.
        std::deque<std::string> m_settingStack;
        Device* m_pDev;
        RequestFactory* m_pFactory;
        EnumPropertyI<int> m_requestCount;
        EnumPropertyI<int> m_captureBufferAlignment;
        ComponentList m_settingList;

        friend class FunctionInterface;
    };

private:
    // A cached request stays when its "Result" and the "Width" of its image still lie below the entry of its
    // number; a driver that rebuilt its request list made new components. Runs once per getRequest, so it reads
    // names into a buffer of its own instead of strings.
    static bool isCurrent(const Request& request)
    {
        const std::string& entryName = request.m_pData->m_name;
        const int hResult = request.result.hObj();
        const int hWidth = request.width.hObj();
        return OBJ_CheckHandle(hResult, 2) == detail::kNoError && hasName(hResult, "Result") &&
               hasName(parentOf(hResult), entryName) && OBJ_CheckHandle(hWidth, 2) == detail::kNoError &&
               hasName(parentOf(parentOf(hWidth)), entryName);
    }
    // The list that owns the component's list; -1 when there is none or the call fails.
    static int parentOf(int hObj)
    {
        int32_t hParent = -1;
        return OBJ_GetParent(hObj, &hParent) == detail::kNoError ? hParent : -1;
    }
    static bool hasName(int hObj, const std::string& name)
    {
        char buffer[64] = "";
        if (hObj == -1 || name.size() >= sizeof(buffer))
            return hObj != -1 && Component(hObj).name() == name;
        return OBJ_GetName(hObj, buffer, sizeof(buffer)) == detail::kNoError && name == buffer;
    }
    static int requestControlNumber(const ImageRequestControl* pRequestCtrl)
    {
        return pRequestCtrl != nullptr ? (pRequestCtrl->hObj() & 0xFFFF) : 0;
    }

    std::shared_ptr<ReferenceCountedData> m_pData;
};

} // namespace acquire
} // namespace Vexlor
