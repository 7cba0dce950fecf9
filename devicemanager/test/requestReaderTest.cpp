// Reading finished requests of the request plug-in into the public records.
#include "testDriverPluginFixture.h"

#include <atomic>
#include <barrier>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace quandortest {
namespace {

using RequestReader = TestDriverPluginTest;

// The size of the picture that the plug-in delivers when a test sets none.
constexpr int kRampWidth = 640;
constexpr int kRampHeight = 480;

TEST_F(RequestReader, ImageDescriptionOfACaptureDescribesTheRamp)
{
    const int32_t hDrv = open();
    ASSERT_NE(hDrv, -1);
    const int requestNr = capture();
    ASSERT_GE(requestNr, 0);
    // Starting from null lets the call supply the descriptor; the same pointer is passed again
    // below to have it refilled.
    ImageBuffer* pBuffer = nullptr;
    ASSERT_EQ(DMR_GetImageRequestBuffer(hDrv, requestNr, &pBuffer), 0) << lastErrorText();
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_EQ(pBuffer->pixelFormat, ibpfMono8);
    EXPECT_EQ(pBuffer->iWidth, kRampWidth);
    EXPECT_EQ(pBuffer->iHeight, kRampHeight);
    EXPECT_EQ(pBuffer->iBytesPerPixel, 1);
    EXPECT_EQ(pBuffer->iSize, kRampWidth * kRampHeight);
    ASSERT_EQ(pBuffer->iChannelCount, 1);
    const ChannelData* pFirst = pBuffer->pChannels;
    ASSERT_NE(pFirst, nullptr);
    EXPECT_STREQ(pBuffer->pChannels[0].szChannelDesc, "Mono8");
    EXPECT_EQ(pBuffer->pChannels[0].iLinePitch, kRampWidth);
    EXPECT_EQ(pBuffer->pChannels[0].iPixelPitch, 1);
    EXPECT_EQ(pBuffer->pChannels[0].iChannelOffset, 0);
    // The records are packed: their pointers are read into locals before gtest takes references to them.
    const void* pImage = pBuffer->vpData;
    ASSERT_NE(pImage, nullptr);
    const auto* pPixels = static_cast<const uint8_t*>(pImage);
    EXPECT_EQ(pPixels[0], 0);
    // A ramp pixel is column plus line, here 5 + 3.
    EXPECT_EQ(pPixels[kRampWidth * 3 + 5], 8);
    // The ramp wraps at 256: 639 + 479 = 1118, which leaves 94 in a byte.
    EXPECT_EQ(pPixels[kRampWidth * kRampHeight - 1], static_cast<uint8_t>(kRampWidth - 1 + kRampHeight - 1));

    // A second read into the same descriptor keeps its channel array.
    const ChannelData* pChannels = pBuffer->pChannels;
    ASSERT_EQ(DMR_GetImageRequestBuffer(hDrv, requestNr, &pBuffer), 0) << lastErrorText();
    const ChannelData* pAgain = pBuffer->pChannels;
    EXPECT_EQ(pAgain, pChannels);

    // Each field starts at -1, a value that none of the expected results has, so an output left
    // unwritten shows up.
    int fields[6] = {-1, -1, -1, -1, -1, -1};
    void* pData = nullptr;
    ASSERT_EQ(DMR_GetImageRequestBufferData(hDrv, requestNr, &fields[0], &fields[1], &fields[2], &fields[3], &fields[4],
                                            &fields[5], &pData),
              0);
    // The height stands before the width in this call's outputs, unlike in the record.
    EXPECT_EQ(std::vector<int>(fields, fields + 6),
              (std::vector<int>{1, 1, kRampHeight, kRampWidth, kRampWidth * kRampHeight, 1}));
    // Both ways of reading lead to the same pixel memory; neither makes a copy of its own.
    EXPECT_EQ(pData, pImage);
    EXPECT_EQ(DMR_ReleaseImageRequestBufferDesc(&pBuffer), 0);
    // The descriptor and the lock on the request are given up by separate calls; releasing the one
    // does not stand for the other.
    EXPECT_EQ(DMR_ImageRequestUnlock(hDrv, requestNr), 0);
}

TEST_F(RequestReader, ChannelDataIsCutToTheCallersBufferAndChecksTheChannelNumber)
{
    const int32_t hDrv = open();
    ASSERT_NE(hDrv, -1);
    const int requestNr = capture();
    ASSERT_GE(requestNr, 0);
    int offset = -1;
    int linePitch = -1;
    int pixelPitch = -1;
    // Filled without a terminator, and only 3 of the 4 bytes are announced. "Mono8" is then cut to
    // two characters and the end mark, and the last 'x' shows that the limit was kept.
    char desc[4] = {'x', 'x', 'x', 'x'};
    ASSERT_EQ(DMR_GetImageRequestBufferChannelData(hDrv, requestNr, 0, &offset, &linePitch, &pixelPitch, desc, 3), 0)
        << lastErrorText();
    EXPECT_EQ(offset, 0);
    EXPECT_EQ(linePitch, kRampWidth);
    EXPECT_EQ(pixelPitch, 1);
    EXPECT_STREQ(desc, "Mo");
    EXPECT_EQ(desc[3], 'x');
    // Each output is optional. Without a description buffer its size of 0 is no error, in contrast
    // to the last call of this test.
    EXPECT_EQ(DMR_GetImageRequestBufferChannelData(hDrv, requestNr, 0, nullptr, nullptr, nullptr, nullptr, 0), 0);

    // The nearest invalid numbers on both sides of the only valid one, 0.
    for (const int channelNr : {1, -1}) {
        EXPECT_EQ(
            DMR_GetImageRequestBufferChannelData(hDrv, requestNr, channelNr, &offset, nullptr, nullptr, nullptr, 0),
            DMR_INVALID_PARAMETER);
        EXPECT_EQ(lastErrorText(), "Channel number " + std::to_string(channelNr) +
                                       " is invalid. There are only 1 channels allocated in the current buffer");
    }
    EXPECT_EQ(DMR_GetImageRequestBufferChannelData(hDrv, requestNr, 0, nullptr, nullptr, nullptr, desc, 0),
              DMR_INVALID_PARAMETER)
        << "a description buffer of 0 bytes has no room for its end";
    // Still the first letter from the successful call above: the refused call did not touch the
    // buffer.
    EXPECT_EQ(desc[0], 'M');
}

TEST_F(RequestReader, InfoRecordsHoldTheCapturesValuesAndStartValuesForTheRest)
{
    const int32_t hDrv = open();
    ASSERT_NE(hDrv, -1);
    // Two captures are made so that the expected values differ from a zeroed record: the second
    // has frame number 1 and time stamp 2000.
    const int first = capture();
    ASSERT_GE(first, 0);
    ASSERT_EQ(DMR_ImageRequestUnlock(hDrv, first), 0);
    const int requestNr = capture();
    ASSERT_GE(requestNr, 0);

    // Starting at zero separates the two kinds of missing value: a field the driver lacks is set
    // to -1 by the reader, while the reserved field keeps this 0.
    RequestInfo info{};
    ASSERT_EQ(DMR_GetImageRequestInfoEx(hDrv, requestNr, &info, sizeof(info), 0, 0), 0) << lastErrorText();
    EXPECT_EQ(info.frameNr, 1);
    EXPECT_EQ(info.frameID, 1);
    EXPECT_EQ(info.timeStamp_us, 2000);
    EXPECT_EQ(info.transferDelay_us, -1) << "the driver has no \"TransferDelay_us\"";
    EXPECT_EQ(info.reserved, 0) << "never written";

    // 28 bytes: what the older record takes; 100: the whole record and nothing behind it.
    unsigned char shortForm[100];
    unsigned char exForm28[100];
    unsigned char exForm100[100];
    // The fill pattern makes visible how far each call writes into its buffer.
    std::memset(shortForm, 0xAB, sizeof(shortForm));
    std::memset(exForm28, 0xAB, sizeof(exForm28));
    std::memset(exForm100, 0xAB, sizeof(exForm100));
    ASSERT_EQ(DMR_GetImageRequestInfo(hDrv, requestNr, reinterpret_cast<RequestInfo*>(shortForm)), 0);
    ASSERT_EQ(DMR_GetImageRequestInfoEx(hDrv, requestNr, exForm28, 28, 0, 0), 0);
    ASSERT_EQ(DMR_GetImageRequestInfoEx(hDrv, requestNr, exForm100, 100, 0, 0), 0);
    // All 100 bytes are compared, so the two calls must agree on the 28 bytes they fill and also
    // on leaving the rest alone.
    EXPECT_EQ(std::memcmp(shortForm, exForm28, sizeof(shortForm)), 0);
    EXPECT_EQ(shortForm[28], 0xAB);
    // Only 60 of the record's 64 bytes are compared. A field that is never written holds 0 in info
    // but the fill pattern here, so the end of the record is left out.
    EXPECT_EQ(std::memcmp(exForm100, &info, 60), 0);
    // The record is 64 bytes long, so this is the first byte behind it although 100 were offered.
    EXPECT_EQ(exForm100[64], 0xAB);
    EXPECT_EQ(exForm100[99], 0xAB);
}

TEST_F(RequestReader, ResultOfAnUntouchedRequestIsZeroAndZero)
{
    const int32_t hDrv = open();
    ASSERT_NE(hDrv, -1);
    // Both fields start at a value other than the expected 0, so the zeros must come from the
    // call.
    RequestResult result{7, 7};
    ASSERT_EQ(DMR_GetImageRequestResult(hDrv, 0, &result), 0) << lastErrorText();
    EXPECT_EQ(result.result, 0);
    EXPECT_EQ(result.state, 0);
    unsigned char bytes[8];
    std::memset(bytes, 0xAB, sizeof(bytes));
    // Four bytes cover the result field only; state begins at offset 4 and has to keep the fill
    // pattern.
    ASSERT_EQ(DMR_GetImageRequestResultEx(hDrv, 0, bytes, 4, 0, 0), 0);
    EXPECT_EQ(bytes[3], 0);
    EXPECT_EQ(bytes[4], 0xAB);
}

TEST_F(RequestReader, ParamSWritesTheValuesTextOrSaysWhatIsWrong)
{
    const int32_t hDrv = open();
    ASSERT_NE(hDrv, -1);
    const int requestNr = capture();
    ASSERT_GE(requestNr, 0);
    char text[64] = {};
    ASSERT_EQ(DMR_GetImageRequestParamS(hDrv, requestNr, irpPixelFormat, text, sizeof(text)), 0) << lastErrorText();
    EXPECT_STREQ(text, "Mono8");
    EXPECT_EQ(DMR_GetImageRequestParamS(hDrv, requestNr, static_cast<TImageRequestParam>(4), text, sizeof(text)),
              DMR_INVALID_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Invalid or unsupported 'TImageRequestParam' value: 4");
    // "Mono8" needs 6 bytes with its end. This call refuses a buffer that is too small, whereas
    // the channel description above is cut to fit.
    EXPECT_EQ(DMR_GetImageRequestParamS(hDrv, requestNr, irpPixelFormat, text, 3), DMR_INPUT_BUFFER_TOO_SMALL);
    EXPECT_EQ(lastErrorCode(), DMR_INPUT_BUFFER_TOO_SMALL);
}

// The threads share the device and the request and nothing else, so concurrent reads must neither
// disturb each other nor return half-filled records.
TEST_F(RequestReader, ReadersOnSeveralThreadsAtOnceAllSeeTheCapture)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    const int32_t hDrv = open();
    ASSERT_NE(hDrv, -1);
    const int requestNr = capture();
    ASSERT_GE(requestNr, 0);
    // Holds each thread until all four have arrived, so that their reads overlap instead of
    // running one after the other.
    std::barrier start(kThreads);
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            // Each thread keeps its own descriptor over all rounds, so 199 of its 200 reads refill
            // an existing one.
            ImageBuffer* pBuffer = nullptr;
            RequestInfo info{};
            start.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round) {
                // The result is tested before the descriptor is used, since the pointer may still
                // be null after a failed first read. The frame number is 0 because this is the
                // device's first capture.
                if (DMR_GetImageRequestBuffer(hDrv, requestNr, &pBuffer) == 0 && pBuffer->iWidth == kRampWidth &&
                    pBuffer->iChannelCount == 1 && pBuffer->pChannels[0].iLinePitch == kRampWidth &&
                    DMR_GetImageRequestInfoEx(hDrv, requestNr, &info, sizeof(info), 0, 0) == 0 && info.frameNr == 0)
                    ++good;
            }
            DMR_ReleaseImageRequestBufferDesc(&pBuffer);
        });
    for (std::thread& thread : threads)
        thread.join();
    // 4 * 200 = 800 rounds; a single failed call or wrong field lowers the count.
    EXPECT_EQ(good.load(), kThreads * kRounds);
}

// One argument check of the readers, made before the device is looked up (hDrv names no open device).
struct ArgumentCase
{
    const char* name;
    // A callable lets one table hold calls to different functions with different argument lists.
    std::function<int()> call;
    int expected;
    const char* text;
};

class ReaderArguments : public ::testing::TestWithParam<ArgumentCase>
{
};

// The call has to come first, as it is what sets the last error that is read afterwards.
TEST_P(ReaderArguments, AreRefusedWithTheirText)
{
    EXPECT_EQ(GetParam().call(), GetParam().expected);
    EXPECT_EQ(lastErrorText(), GetParam().text);
}

// Had a call got as far as the device lookup, it would report the unknown device; the expected
// text therefore also proves the order of the checks.
constexpr int32_t kNoDevice = 12345;
// A valid place of full record size, so that in the cases using it only the reserved arguments can
// be at fault.
unsigned char s_record[64];

// Two codes are in play: null pointers and the description size give DMR_INVALID_PARAMETER,
// non-zero reserved arguments give DEV_INPUT_PARAM_INVALID.
INSTANTIATE_TEST_SUITE_P(
    RequestReader, ReaderArguments,
    ::testing::Values(
        ArgumentCase{"BufferWithoutDescriptorPointer", [] { return DMR_GetImageRequestBuffer(kNoDevice, 0, nullptr); },
                     DMR_INVALID_PARAMETER, "Invalid value for 'ppBuffer'(NULL)"},
        ArgumentCase{"InfoWithoutRecord", [] { return DMR_GetImageRequestInfo(kNoDevice, 0, nullptr); },
                     DMR_INVALID_PARAMETER, "Invalid value for 'pInfo'(NULL)"},
        ArgumentCase{"InfoExWithoutRecord", [] { return DMR_GetImageRequestInfoEx(kNoDevice, 0, nullptr, 64, 0, 0); },
                     DMR_INVALID_PARAMETER, "Invalid value for 'pInfo'(NULL)"},
        ArgumentCase{"InfoExReserved", [] { return DMR_GetImageRequestInfoEx(kNoDevice, 0, s_record, 64, 1, 0); },
                     DEV_INPUT_PARAM_INVALID, "'reserved' must be 0"},
        ArgumentCase{"InfoExReserved2", [] { return DMR_GetImageRequestInfoEx(kNoDevice, 0, s_record, 64, 0, 1); },
                     DEV_INPUT_PARAM_INVALID, "'reserved2' must be 0"},
        ArgumentCase{"ResultWithoutRecord", [] { return DMR_GetImageRequestResult(kNoDevice, 0, nullptr); },
                     DMR_INVALID_PARAMETER, "Invalid value for 'pResult'(NULL)"},
        ArgumentCase{"ResultExReserved2", [] { return DMR_GetImageRequestResultEx(kNoDevice, 0, s_record, 8, 0, 2); },
                     DEV_INPUT_PARAM_INVALID, "'reserved2' must be 0"},
        ArgumentCase{"SetImageDataWithoutData",
                     [] { return DMR_SetImageRequestBufferImageData(kNoDevice, 0, 0, 0, 1, 1, nullptr); },
                     DMR_INVALID_PARAMETER, "Invalid value for 'pData'(NULL)"},
        ArgumentCase{
            "ChannelDescOfNoBytes",
            [] {
                // The pointer itself is valid here, so the refusal is due to the size alone.
                char desc[1];
                return DMR_GetImageRequestBufferChannelData(kNoDevice, 0, 0, nullptr, nullptr, nullptr, desc, 0);
            },
            DMR_INVALID_PARAMETER, "Invalid value for 'channelDescSize'(0): 'pChannelDesc' needs room for its end"}),
    [](const ::testing::TestParamInfo<ArgumentCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace quandortest
