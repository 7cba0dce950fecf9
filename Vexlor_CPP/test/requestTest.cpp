// Requests of the function interface on the simulated camera: the request vector in step with the driver's list,
// captured images, processing results and chunk data.
#include "vexlorTestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>

namespace vexlortest {
namespace {

// Checks the function interface and its requests against the driver's own request list. The
// fixture opens the simulated camera and hands out raw handles into the driver's tree, so a test
// can change an entry directly and then see whether the wrapper follows. Tests that need an image
// go through capture, which queues a request and waits for it, then read the request and give it
// back with imageRequestUnlock. The others work on requests that were not queued, on objects
// counted by a factory, or on a video stream.
class RequestTest : public VexlorTest
{
protected:
    void SetUp() override
    {
        // The base class installs the plug-ins, so it has to run before camera() looks the device
        // up. The device must be open before driverList is called, because that search goes
        // through the device's driver handle.
        VexlorTest::SetUp();
        m_pDev = &camera();
        m_pDev->open();
        // Captures without waiting for the simulated frame time.
        tc::writeInt32(entryOf(driverList(*m_pDev, dltSetting, "Base"), "FrameDelay_us"), 0);
    }
    // The component at path below the list hList.
    static HOBJ entryOf(HOBJ hList, const char* path)
    {
        // A failed search is reported but does not end the test; the caller then goes on with the
        // handle as the search left it, INVALID_ID at the start.
        HOBJ hFound = INVALID_ID;
        EXPECT_EQ(zvPropListFindComp(&hFound, hList, path, 0, -1, 1), 0) << path;
        return hFound;
    }
    HOBJ requestEntry(int number, const char* path) const
    {
        // Goes past the wrappers: number 0 leads to the driver's list "Entry 0", and path is
        // searched below it.
        return entryOf(driverList(*m_pDev, dltRequest, ("Entry " + std::to_string(number)).c_str()), path);
    }
    // Queues one request and waits for it; its number.
    static int capture(const va::FunctionInterface& fi)
    {
        EXPECT_EQ(fi.imageRequestSingle(), 0) << quandortest::lastErrorText();
        // The request stays with the caller, who gives it back with imageRequestUnlock. A negative
        // result only records a failure here, so callers assert on the number before they use it.
        const int requestNr = fi.imageRequestWaitFor(kWaitTimeoutMs);
        EXPECT_GE(requestNr, 0) << quandortest::lastErrorText();
        return requestNr;
    }

    // Not owned: the device belongs to the manager of the base fixture, which TearDown destroys.
    va::Device* m_pDev = nullptr;
};

TEST_F(RequestTest, RaisingTheRequestCountAppendsTheNewRequests)
{
    const va::FunctionInterface fi(m_pDev);
    const va::SystemSettings system(m_pDev);
    EXPECT_EQ(fi.requestCount(), 4u);
    system.requestCount.write(8);
    // getRequest comes before requestCount on purpose: it has to notice the four new driver
    // entries by itself, without another call bringing the interface up to date first.
    va::Request* pRequest = fi.getRequest(5);
    ASSERT_NE(pRequest, nullptr);
    EXPECT_EQ(pRequest->getNumber(), 5);
    EXPECT_EQ(fi.requestCount(), 8u);
    for (int number = 4; number < 8; ++number)
        EXPECT_EQ(fi.getRequest(number)->getNumber(), number);
}

TEST_F(RequestTest, LoweringTheRequestCountDropsTheSurplusRequests)
{
    const va::SystemSettings system(m_pDev);
    system.requestCount.write(8);
    const va::FunctionInterface fi(m_pDev);
    EXPECT_EQ(fi.requestCount(), 8u);
    system.requestCount.write(4);
    // Number 6 was valid while there were eight requests. Asking for it before requestCount shows
    // that getRequest itself drops the surplus and doesn't hand out a stale object.
    EXPECT_THROW(fi.getRequest(6), std::out_of_range);
    EXPECT_EQ(fi.requestCount(), 4u);
    EXPECT_THROW(fi.getRequest(-1), std::out_of_range);
}

TEST_F(RequestTest, RequestOfARebuiltEntryIsMadeAnew)
{
    const va::FunctionInterface fi(m_pDev);
    const va::Request* pFirst = fi.getRequest(0);
    EXPECT_EQ(fi.getRequest(0), pFirst);
    // The handle is kept as a plain number, so that the comparison further down needs no access to
    // pFirst, which may have been replaced by then.
    const int hOldResult = pFirst->result.hObj();
    removeComponent(requestEntry(0, "Result"));
    const HOBJ hNewResult =
        addProperty(driverList(*m_pDev, dltRequest, "Entry 0"), "Result", tc::kTypeInt32, cfReadAccess);
    // The entry still has number 0, but its "Result" is another component now. The request has to
    // be bound again, or it would go on using the handle of the removed property.
    const va::Request* pSecond = fi.getRequest(0);
    EXPECT_EQ(pSecond->result.hObj(), static_cast<int>(hNewResult));
    EXPECT_NE(pSecond->result.hObj(), hOldResult);
    // With the tree unchanged since the last call, the same object comes back, as it did before
    // the rebuild.
    EXPECT_EQ(fi.getRequest(0), pSecond);
}

TEST_F(RequestTest, CapturedRequestDescribesItsImageAsItsProperties)
{
    const va::FunctionInterface fi(m_pDev);
    const int requestNr = capture(fi);
    ASSERT_GE(requestNr, 0);
    const va::Request* pRequest = fi.getRequest(requestNr);
    EXPECT_EQ(pRequest->result.read(), va::rrOK);
    EXPECT_EQ(pRequest->state.read(), va::rsReady);
    const ImageBuffer* pImage = pRequest->getImageBufferDesc().getBuffer();
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->iWidth, pRequest->width.read());
    EXPECT_EQ(pImage->iHeight, pRequest->height.read());
    EXPECT_EQ(pImage->pixelFormat, pRequest->pixelFormat.read());
    // The buffer description and the data property must name the same memory, so the image is
    // described in place and not copied.
    const void* const pData = pImage->vpData;
    EXPECT_EQ(pData, pRequest->data.read());
    EXPECT_EQ(pImage->iWidth, 640);
    EXPECT_EQ(fi.imageRequestUnlock(requestNr), 0);
}

// A clone keeps the image when the request goes back to the driver, which fills its buffer with the next one.
TEST_F(RequestTest, CloneOwnsItsPixelsAndChannels)
{
    const va::FunctionInterface fi(m_pDev);
    const int requestNr = capture(fi);
    ASSERT_GE(requestNr, 0);
    const ImageBuffer* pImage = fi.getRequest(requestNr)->getImageBufferDesc().getBuffer();
    const va::ImageBufferDesc copy = fi.getRequest(requestNr)->getImageBufferDesc().clone();
    const ImageBuffer* pCopy = copy.getBuffer();
    ASSERT_NE(pCopy, nullptr);
    ASSERT_NE(pCopy, pImage);
    const void* const pPixels = pImage->vpData;
    const void* const pCopiedPixels = pCopy->vpData;
    ASSERT_NE(pCopiedPixels, nullptr);
    EXPECT_NE(pCopiedPixels, pPixels);
    EXPECT_NE(pCopy->pChannels, pImage->pChannels);
    ASSERT_EQ(pCopy->iChannelCount, pImage->iChannelCount);
    EXPECT_EQ(pCopy->pChannels[0].iLinePitch, pImage->pChannels[0].iLinePitch);
    ASSERT_EQ(pCopy->iSize, pImage->iSize);
    // The pixels are saved before the unlock, since the driver may refill its buffer afterwards.
    // The clone is compared with this string and not with the original buffer.
    const std::string taken(static_cast<const char*>(pPixels), static_cast<size_t>(pImage->iSize));
    EXPECT_EQ(fi.imageRequestUnlock(requestNr), 0);
    EXPECT_EQ(std::string(static_cast<const char*>(pCopiedPixels), static_cast<size_t>(pCopy->iSize)), taken);
    // Cloning a description that has no buffer gives another one without a buffer and raises
    // nothing.
    EXPECT_EQ(va::ImageBufferDesc().clone().getBuffer(), nullptr);
}

TEST_F(RequestTest, ProcessingCountsAsSkippedWhenAStageSkippedIt)
{
    const va::FunctionInterface fi(m_pDev);
    const va::Request* pRequest = fi.getRequest(0);
    const HOBJ hFirst = tc::firstEntryOf(requestEntry(0, "ImageProcessingResults"));
    const auto writeResults = [&](int second, int third) {
        tc::writeInt32(hFirst, va::iprNotActive);
        // The index part of the first handle plus 1 or 2 addresses the next two entries of the
        // same list, so the three results are written without knowing their names.
        tc::writeInt32(tc::entryOf(hFirst, (hFirst & tc::kIndexMask) + 1), second);
        tc::writeInt32(tc::entryOf(hFirst, (hFirst & tc::kIndexMask) + 2), third);
    };
    EXPECT_FALSE(pRequest->hasProcessingBeenSkipped());
    // One skipped stage among inactive ones is enough. In the next step a stage that was applied,
    // beside inactive ones, does not count as skipped.
    writeResults(va::iprNotActive, va::iprSkipped);
    EXPECT_TRUE(pRequest->hasProcessingBeenSkipped());
    writeResults(va::iprApplied, va::iprNotActive);
    EXPECT_FALSE(pRequest->hasProcessingBeenSkipped());
}

TEST_F(RequestTest, ChunkFeaturesAreCollectedWithTheGainSelectorsOfTheirLists)
{
    // The chunk list is added to entry 0 before the interface exists, so its request finds the
    // features when it is made.
    const HOBJ hChunks = addList(requestEntry(0, "Info"), "ChunkData", cfReadAccess);
    const HOBJ hRed = addProperty(addList(hChunks, "GainRed"), "ChunkGain", tc::kTypeDouble);
    const HOBJ hAnalog = addProperty(addList(hChunks, "AnalogGain"), "ChunkGain", tc::kTypeDouble);
    const HOBJ hCounter = addProperty(hChunks, "ChunkCounterValue", tc::kTypeInt64);
    addProperty(hChunks, "ChunkTimer", tc::kTypeDouble);
    addProperty(hChunks, "ChunkCounter", tc::kTypeInt32);
    addProperty(hChunks, "ChunkWidth", tc::kTypeInt64);
    const va::FunctionInterface fi(m_pDev);
    const va::Request* pRequest = fi.getRequest(0);
    EXPECT_EQ(pRequest->getChunkGainCount(), 2u);
    // The selector comes from the name of the enclosing list: "GainRed" loses its leading "Gain"
    // and becomes "Red", while "AnalogGain" does not begin with it and stays whole. The full name
    // "GainRed" is therefore unknown.
    EXPECT_EQ(pRequest->getChunkGain("Red").hObj(), static_cast<int>(hRed));
    EXPECT_EQ(pRequest->getChunkGain("AnalogGain").hObj(), static_cast<int>(hAnalog));
    EXPECT_THROW(pRequest->getChunkGain("GainRed"), std::out_of_range);
    // A 32-bit "ChunkCounter" is no counter.
    ASSERT_EQ(pRequest->getChunkCounterCount(), 1u);
    EXPECT_EQ(pRequest->getChunkCounter(0).hObj(), static_cast<int>(hCounter));
    EXPECT_EQ(pRequest->getChunkTimerCount(), 1u);
    EXPECT_TRUE(pRequest->chunkWidth.isValid());
    EXPECT_FALSE(pRequest->chunkHeight.isValid());
    // Only entry 0 was given chunk data, so the request of entry 1 must not pick up its features.
    EXPECT_FALSE(fi.getRequest(1)->chunkWidth.isValid());
}

// A request of the application's own class, counting the objects alive.
class CountedRequest : public va::Request
{
public:
    CountedRequest(va::Device* pDev, int requestNr, int* pAlive) : Request(pDev, requestNr), m_pAlive(pAlive)
    {
        // The counter lives in the factory, which must outlive every request it made because the
        // destructor writes to it too.
        ++*m_pAlive;
    }
    ~CountedRequest() override { --*m_pAlive; }

private:
    int* m_pAlive;
};

class CountedRequestFactory : public va::RequestFactory
{
public:
    va::Request* createRequest(va::Device* pDev, int requestNr) override
    {
        // The new object passes to the caller; the factory keeps no pointer to it, only the count.
        return new CountedRequest(pDev, requestNr, &alive);
    }
    int alive = 0;
};

TEST_F(RequestTest, FactoryMakesEveryRequestAndTheInterfaceDeletesThem)
{
    // Declared outside the inner block so that it is still there when the interface deletes its
    // requests at the end of that block.
    CountedRequestFactory factory;
    {
        const va::FunctionInterface fi(m_pDev, &factory);
        EXPECT_NE(dynamic_cast<CountedRequest*>(fi.getRequest(2)), nullptr);
        // The four requests and the layout request.
        EXPECT_EQ(factory.alive, 5);
    }
    EXPECT_EQ(factory.alive, 0);
}

TEST_F(RequestTest, FeaturesTheCameraLacksStayUnbound)
{
    const va::FunctionInterface fi(m_pDev);
    const va::Request* pRequest = fi.getRequest(0);
    EXPECT_TRUE(pRequest->frameNr.isValid());
    EXPECT_FALSE(pRequest->ioStatesAtExposureStart.isValid());
    EXPECT_FALSE(pRequest->chunkOffsetX.isValid());
    EXPECT_EQ(pRequest->getChunkGainCount(), 0u);
}

// The width and height of the first sequence header of an MPEG-2 elementary stream; -1 without one.
std::pair<int, int> mpeg2Size(const std::string& fileName)
{
    std::ifstream file(fileName, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The length is given explicitly because the start code begins with zero bytes, which would
    // otherwise end the string at once.
    const size_t header = bytes.find(std::string("\x00\x00\x01\xB3", 4));
    // Three bytes after the four of the start code are read, so at least seven must be left from
    // its position.
    if (header == std::string::npos || header + 7 > bytes.size())
        return {-1, -1};
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[header + 4 + i]); };
    // Width and height are 12 bits each and share the middle byte. The bytes 14 00 F0
    // (hexadecimal) give 0x140 = 320 and 0x0F0 = 240.
    return {byte(0) << 4 | byte(1) >> 4, (byte(1) & 0x0F) << 8 | byte(2)};
}

TEST_F(RequestTest, VideoStreamIsMadeForTheImagesOfTheRequestsSize)
{
    if (DMR_InitVideoStreamAPI(nullptr, 0) != 0)
        GTEST_SKIP() << "FFmpeg is not available: " << quandortest::lastErrorText();
    const va::BasicDeviceSettingsWithAOI settings(m_pDev);
    // The area is set before the capture and differs from the full width of 640, so the stream can
    // get 320 by 240 only from the request.
    settings.aoiWidth.write(320);
    settings.aoiHeight.write(240);
    va::ImageDestination(m_pDev).pixelFormat.write(va::idpfYUV422Packed);
    const va::FunctionInterface fi(m_pDev);
    const int requestNr = capture(fi);
    ASSERT_GE(requestNr, 0);
    const va::Request* pRequest = fi.getRequest(requestNr);
    ASSERT_EQ(pRequest->pixelFormat.read(), ibpfYUV422Packed);
    {
        // The inner block ends the stream before the request is unlocked and before the file is
        // read back.
        const va::labs::VideoStream stream("clip", pRequest, vcMPEG2, 80, 2000);
        EXPECT_EQ(stream.getCodec(), vcMPEG2);
        ASSERT_NE(stream.getHandle(), nullptr);
        EXPECT_EQ(DMR_ImageRequestSaveToVideoStream(m_pDev->hDrv(), requestNr, stream.getHandle()), 0)
            << quandortest::lastErrorText();
    }
    EXPECT_EQ(fi.imageRequestUnlock(requestNr), 0);
    EXPECT_EQ(mpeg2Size("clip.m2v"), std::make_pair(320, 240));
}

TEST_F(RequestTest, VideoStreamThatCannotBeOpenedRaisesFromItsConstructor)
{
    if (DMR_InitVideoStreamAPI(nullptr, 0) != 0)
        GTEST_SKIP() << "FFmpeg is not available: " << quandortest::lastErrorText();
    const va::FunctionInterface fi(m_pDev);
    // The same call with 80 and 2000 succeeds above for another codec; here the constructor has to
    // raise, so no stream object comes into being.
    const auto e = raised([&] { va::labs::VideoStream("clip", fi.getRequest(0), vcH264, 101, 0); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getErrorCode(), DMR_INVALID_PARAMETER);
    EXPECT_GT(originLine(e->getErrorOrigin(), "create"), 0) << e->getErrorOrigin();
}

} // namespace
} // namespace vexlortest
