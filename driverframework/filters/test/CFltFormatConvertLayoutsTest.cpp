// Every registered source to every destination on padded lines, odd line pitches, pitches that are no multiple of 4
// and images and planes at other offsets: the rows of the result equal those of the conversion on the default layout, a
// conversion in place keeps the input's line pitches and offsets and leaves its padding alone, and nothing reads or
// writes a sample at a misaligned address (the sanitizer build checks alignment).
#include "driverframework/CFltFormatConvert.h"

#include "driverframework/CUserSuppliedBuffer.h"
#include "formatConvertFixture.h"
#include "layoutTable.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zv::test {
namespace {

struct LayoutOutcome
{
    int32_t result = -1;
    bool isInPlace = false;
    TImageBufferPixelFormat format = ibpfRaw;
    std::vector<uint8_t> rows;
    std::vector<uint32_t> pitches;
    std::vector<uint32_t> offsets;
    // The input's padding bytes that no longer hold kPaddingFill after a conversion in place.
    size_t changedPaddingBytes = 0;
};

class FormatConvertOnLayouts : public FormatConvertTest, public ::testing::WithParamInterface<TImageBufferPixelFormat>
{
protected:
    void SetUp() override
    {
        FormatConvertTest::SetUp();
        m_threads = omp_get_max_threads();
        omp_set_num_threads(1);
    }
    void TearDown() override
    {
        omp_set_num_threads(m_threads);
        FormatConvertTest::TearDown();
    }

    LayoutOutcome run(TImageBufferPixelFormat d, uint32_t width, uint32_t height, TLayoutKind kind)
    {
        const TImageBufferPixelFormat s = GetParam();
        fillInstalledBuffers(true, 0x3C);
        CImageLayout2D input(s);
        installImage(input, s, width, height);
        layOut(input, kind, kPaddingFill);
        writeRows(input, randomRows(input, width * 7919 + height * 31 + static_cast<uint32_t>(d)));
        const std::vector<uint64_t> padding = paddingOffsetsOf(input);
        std::vector<uint32_t> pitches;
        std::vector<uint32_t> offsets;
        for (int c = 0; c < input.GetChannelEntryCount(); ++c) {
            pitches.push_back(input.GetLinePitch(c));
            offsets.push_back(input.GetChannelOffset(c));
        }
        m_pFilter->SetOutputFormat(d);
        LayoutOutcome outcome;
        CImageLayout2D* const pOutput = m_pFilter->Execute(m_pDriver.get(), m_pRequest, &input, outcome.result);
        if (outcome.result == CProcHead::srApplied) {
            outcome.isInPlace = pOutput == &input;
            outcome.format = pOutput->GetPixelFormat();
            outcome.rows = rowsOf(*pOutput);
            for (int c = 0; c < pOutput->GetChannelEntryCount(); ++c) {
                outcome.pitches.push_back(pOutput->GetLinePitch(c));
                outcome.offsets.push_back(pOutput->GetChannelOffset(c));
            }
            if (outcome.isInPlace) {
                const uint8_t* const pData = data(input);
                for (const uint64_t at : padding) {
                    outcome.changedPaddingBytes += pData[at] != kPaddingFill ? 1 : 0;
                }
                // The entries the output shares with the input are the input's.
                pitches.resize(outcome.pitches.size());
                offsets.resize(outcome.offsets.size());
                EXPECT_EQ(outcome.pitches, pitches);
                EXPECT_EQ(outcome.offsets, offsets);
            }
        }
        if (pOutput != &input && pOutput != nullptr) {
            pOutput->ReleaseBuffer();
        }
        input.ReleaseBuffer();
        return outcome;
    }

    void check(TImageBufferPixelFormat d, uint32_t width, uint32_t height)
    {
        const TImageBufferPixelFormat s = GetParam();
        const LayoutOutcome expected = run(d, width, height, TLayoutKind::Default);
        for (const LayoutKindCase& kind : layoutKinds()) {
            if (!changesLayout(kind.kind, s)) {
                continue;
            }
            const std::string what = std::string(GetPixelFormatAsString(s)) + " to " + GetPixelFormatAsString(d) + " " +
                                     std::to_string(width) + "x" + std::to_string(height) + " on " + kind.name;
            const LayoutOutcome outcome = run(d, width, height, kind.kind);
            ASSERT_EQ(outcome.result, expected.result) << what;
            EXPECT_EQ(outcome.isInPlace, expected.isInPlace) << what;
            EXPECT_EQ(outcome.format, expected.format) << what;
            EXPECT_EQ(outcome.changedPaddingBytes, 0u) << what;
            ASSERT_EQ(outcome.rows.size(), expected.rows.size()) << what;
            size_t wrong = 0;
            for (size_t i = 0; i < outcome.rows.size(); ++i) {
                wrong += outcome.rows[i] != expected.rows[i] ? 1 : 0;
            }
            EXPECT_EQ(wrong, 0u) << what << ": of " << outcome.rows.size() << " bytes";
        }
    }

    int m_threads = 1;
};

TEST_P(FormatConvertOnLayouts, EveryDestinationGivesTheRowsOfTheDefaultLayout)
{
    for (int value = ibpfMono8; value <= ibpfRGB888Planar; ++value) {
        const auto d = static_cast<TImageBufferPixelFormat>(value);
        if (!isValidPixelFormat(d) || d == GetParam()) {
            continue;
        }
        // An odd width (unpaired pixels, a short 4:1:1 group) and an even one.
        check(d, 7, 3);
        check(d, 8, 2);
    }
}

std::vector<TImageBufferPixelFormat> filterInputFormats()
{
    const CFltFormatConvert filter(nullptr);
    return std::vector<TImageBufferPixelFormat>(filter.GetSupportedInputFormats().begin(),
                                                filter.GetSupportedInputFormats().end());
}

INSTANTIATE_TEST_SUITE_P(Sources, FormatConvertOnLayouts, ::testing::ValuesIn(filterInputFormats()),
                         [](const auto& info) { return std::string(GetPixelFormatAsString(info.param) + 4); });

// A Mono12 camera with padded lines asked for Mono16: the samples are shifted in place and stay in their rows.
TEST_F(FormatConvertTest, Mono12OnPaddedLinesBecomesMono16InItsOwnRows)
{
    CImageLayout2D input(ibpfMono12);
    installImage(input, ibpfMono12, 3, 2);
    layOut(input, TLayoutKind::PaddedLines, 0);
    const std::vector<uint8_t> rows = le16Bytes({1, 2, 3, 0x0FFF, 0x0800, 7});
    writeRows(input, rows);
    int32_t result = -1;
    m_pFilter->SetOutputFormat(ibpfMono16);
    CImageLayout2D* const pOutput = m_pFilter->Execute(m_pDriver.get(), m_pRequest, &input, result);
    ASSERT_EQ(result, CProcHead::srApplied);
    ASSERT_EQ(pOutput, &input);
    EXPECT_EQ(pOutput->GetPixelFormat(), ibpfMono16);
    EXPECT_EQ(pOutput->GetLinePitch(0), 6u + 16u);
    EXPECT_EQ(rowsOf(*pOutput), le16Bytes({16, 32, 48, 0xFFF0, 0x8000, 112}));
    input.ReleaseBuffer();
}

// An in-place pair whose input rows are narrower than the destination's (here: no line pitch at all) goes into a
// buffer of its own instead of overwriting rows it has not read.
TEST_F(FormatConvertTest, InPlacePairOnRowsTooNarrowGoesIntoANewBuffer)
{
    CImageLayout2D input(ibpfMono10);
    installImage(input, ibpfMono10, 2, 2);
    writeRows(input, le16Bytes({1, 2, 3, 4}));
    input.SetLinePitch(0, 0);
    int32_t result = -1;
    m_pFilter->SetOutputFormat(ibpfMono16);
    CImageLayout2D* const pOutput = m_pFilter->Execute(m_pDriver.get(), m_pRequest, &input, result);
    ASSERT_EQ(result, CProcHead::srApplied);
    ASSERT_NE(pOutput, &input);
    EXPECT_EQ(pOutput->GetPixelFormat(), ibpfMono16);
    EXPECT_EQ(pOutput->GetLinePitch(0), 4u);
    // Both rows are the first row.
    EXPECT_EQ(rowsOf(*pOutput), le16Bytes({64, 128, 64, 128}));
    pOutput->ReleaseBuffer();
    input.ReleaseBuffer();
}

// The application's buffer at an odd address takes a conversion's output: its 16-bit samples are written through an
// aligned copy.
TEST_F(FormatConvertTest, ConvertsIntoAUserBufferAtAnOddAddress)
{
    std::vector<uint8_t> memory(64 + 1, 0);
    CImageLayout2D& user = m_pRequest->GetCaptureLayout();
    user.AttachBuffer(std::make_unique<CUserSuppliedBuffer>(memory.data() + 1, 64));
    makeGreyInput({1, 2, 3}, 2);
    CImageLayout2D* const pOutput = convert(ibpfMono16, m_input);
    ASSERT_EQ(pOutput, &user);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data(*pOutput)) % 2, 1u);
    EXPECT_EQ(rowsOf(*pOutput), le16Bytes({256, 512, 768, 256, 512, 768}));
    m_pRequest->SetCopiedToUserBuffer(false);
    user.DetachBuffer();
}

} // namespace
} // namespace zv::test
