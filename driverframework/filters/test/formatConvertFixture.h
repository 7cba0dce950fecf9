#pragma once

#include "driverframework/CFltFormatConvert.h"

#include "driverFixture.h"
#include "driverframework/CBuffer.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/CMemoryInit.h"
#include "driverframework/CProcHead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace zv::test {

using Bytes = std::vector<uint8_t>;

// Three 10-bit samples packed in one 32-bit word, the first in the lowest bits.
inline uint32_t word(uint32_t bits0, uint32_t bits10, uint32_t bits20)
{
    return bits0 | bits10 << 10 | bits20 << 20;
}

// Bytes the tests preset in buffers, to see what a routine leaves alone.
constexpr uint8_t kUntouched = 0xA5;

// Little-endian bytes of 16-bit samples.
inline std::vector<uint8_t> le16Bytes(std::initializer_list<uint16_t> samples)
{
    std::vector<uint8_t> bytes;
    for (const uint16_t sample : samples) {
        bytes.push_back(static_cast<uint8_t>(sample & 0xFF));
        bytes.push_back(static_cast<uint8_t>(sample >> 8));
    }
    return bytes;
}

// The filter with DoExecute in reach.
class CTestFormatConvert : public CFltFormatConvert
{
public:
    using CFltFormatConvert::CFltFormatConvert;
    using CFltFormatConvert::DoExecute;
};

// A format conversion filter on a TestDriver's request 0, with the stage's two intermediate layouts; the driver's
// messages are captured.
class FormatConvertTest : public OpenDriverFixture<>
{
protected:
    void SetUp() override
    {
        OpenDriverFixture::SetUp();
        m_pRequest = m_pDriver->GetRequest(0);
        ASSERT_NE(m_pRequest, nullptr);
        m_pFilter = std::make_unique<CTestFormatConvert>(&m_intermediates);
    }
    void TearDown() override
    {
        m_pFilter.reset();
        m_input.ReleaseBuffer();
        OpenDriverFixture::TearDown();
    }

    // Gives layout a locked, auto-deleting buffer for a format x width x height image, every byte preset to fill.
    void makeImage(CImageLayout2D& layout, TImageBufferPixelFormat format, uint32_t width, uint32_t height,
                   uint8_t fill = kUntouched)
    {
        ASSERT_NO_FATAL_FAILURE(installImage(layout, format, width, height));
        std::memset(data(layout), fill, layout.GetImageSize());
    }

    // The input image, one row of grey values per line (Mono8), repeated over height rows.
    void makeGreyInput(const std::vector<uint8_t>& row, uint32_t height = 2)
    {
        makeImage(m_input, ibpfMono8, static_cast<uint32_t>(row.size()), height);
        for (uint32_t y = 0; y < height; ++y) {
            std::memcpy(data(m_input) + y * m_input.GetLinePitch(0), row.data(), row.size());
        }
    }

    CImageLayout2D* convert(TImageBufferPixelFormat destination, CImageLayout2D& input)
    {
        m_pFilter->SetOutputFormat(destination);
        return m_pFilter->DoExecute(m_pDriver.get(), m_pRequest, &input);
    }

    static uint8_t* data(const CImageLayout2D& layout)
    {
        return layout.GetBuffer() != nullptr ? layout.GetBuffer()->GetBufferPointer() : nullptr;
    }
    // count bytes of row y of channel entry channel.
    static std::vector<uint8_t> rowBytes(const CImageLayout2D& layout, uint32_t y, size_t count, int channel = 0)
    {
        const uint8_t* const pRow =
            data(layout) + layout.GetChannelOffset(channel) + static_cast<size_t>(y) * layout.GetLinePitch(channel);
        return std::vector<uint8_t>(pRow, pRow + count);
    }
    // count 16-bit samples of row y.
    static std::vector<uint16_t> rowSamples(const CImageLayout2D& layout, uint32_t y, size_t count)
    {
        std::vector<uint16_t> samples(count);
        std::memcpy(samples.data(), data(layout) + static_cast<size_t>(y) * layout.GetLinePitch(0), 2 * count);
        return samples;
    }
    // count 32-bit words of row y.
    static std::vector<uint32_t> rowWords(const CImageLayout2D& layout, uint32_t y, size_t count)
    {
        std::vector<uint32_t> words(count);
        std::memcpy(words.data(), data(layout) + static_cast<size_t>(y) * layout.GetLinePitch(0), 4 * count);
        return words;
    }
    // Every row of layout starts with samples; the width is samples.size() / samplesPerPixel.
    template <typename T>
    void makeRows(CImageLayout2D& layout, TImageBufferPixelFormat format, const std::vector<T>& samples,
                  uint32_t height = 2, uint32_t samplesPerPixel = 1)
    {
        ASSERT_NO_FATAL_FAILURE(
            makeImage(layout, format, static_cast<uint32_t>(samples.size() / samplesPerPixel), height));
        for (uint32_t y = 0; y < height; ++y) {
            std::memcpy(data(layout) + y * layout.GetLinePitch(0), samples.data(), samples.size() * sizeof(T));
        }
    }

    // ---- YUV sources ----
    // With isEnabled, every buffer the driver installs from now on (outputs, intermediates, inputs) comes filled
    // with value: bytes a conversion leaves alone are then known.
    void fillInstalledBuffers(bool isEnabled, uint16_t value = kUntouched)
    {
        auto& memoryInit = const_cast<CMemoryInit&>(m_pDriver->GetMemoryInit());
        memoryInit.SetMode(mimFixedValue);
        memoryInit.SetValue(value);
        memoryInit.SetEnabled(isEnabled);
    }
    // Writes row, cut to the line pitch, to the start of every row of channel entry channel.
    static void fillRows(CImageLayout2D& layout, const std::vector<uint8_t>& row, int channel = 0)
    {
        const size_t count = std::min<size_t>(row.size(), layout.GetLinePitch(channel));
        for (uint32_t y = 0; y < layout.GetHeight(); ++y) {
            std::memcpy(data(layout) + layout.GetChannelOffset(channel) +
                            static_cast<size_t>(y) * layout.GetLinePitch(channel),
                        row.data(), count);
        }
    }

    CProcHead* m_pRequest = nullptr;
    CImageLayout2D m_intermediate1{ibpfMono8};
    CImageLayout2D m_intermediate2{ibpfMono8};
    std::vector<CImageLayout2D*> m_intermediates{&m_intermediate1, &m_intermediate2};
    CImageLayout2D m_input{ibpfMono8};
    std::unique_ptr<CTestFormatConvert> m_pFilter;
};

// A source and a destination layout of the test's own, released at the end.
class FormatConvertLayoutsTest : public FormatConvertTest
{
protected:
    void TearDown() override
    {
        m_source.ReleaseBuffer();
        m_destination.ReleaseBuffer();
        FormatConvertTest::TearDown();
    }

    CImageLayout2D m_source{ibpfMono16};
    CImageLayout2D m_destination{ibpfMono16};
};

} // namespace zv::test
