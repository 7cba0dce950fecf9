#pragma once

#include "driverframework/CFltBayer.h"

#include "driverFixture.h"
#include "driverframework/CBuffer.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/CProcHead.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

// Mosaic images, read-back helpers and the filter fixture of the Bayer and sharpen tests.
namespace zv::test {

using Rgb = std::array<int32_t, 3>;

// Colour (0 R, 1 G, 2 B) of the site (x, y) of a mosaic of that parity.
inline int bayerColourAt(int32_t parity, int32_t x, int32_t y)
{
    static constexpr int kRedX[4] = {1, 0, 1, 0};
    static constexpr int kRedY[4] = {0, 0, 1, 1};
    const bool isRedColumn = (x & 1) == kRedX[parity];
    const bool isRedRow = (y & 1) == kRedY[parity];
    if (isRedColumn && isRedRow) {
        return 0;
    }
    if (!isRedColumn && !isRedRow) {
        return 2;
    }
    return 1;
}

// A driver, its request 0 and two work layouts; images get locked buffers of the driver.
class BayerFilterTest : public OpenDriverFixture<>
{
protected:
    void SetUp() override
    {
        OpenDriverFixture::SetUp();
        m_pRequest = m_pDriver->GetRequest(0);
        ASSERT_NE(m_pRequest, nullptr);
    }
    void TearDown() override
    {
        m_input.ReleaseBuffer();
        m_work1.ReleaseBuffer();
        m_work2.ReleaseBuffer();
        OpenDriverFixture::TearDown();
    }

    void makeImage(CImageLayout2D& layout, TImageBufferPixelFormat format, int32_t width, int32_t height)
    {
        layout.ReleaseBuffer();
        ASSERT_NO_FATAL_FAILURE(
            installImage(layout, format, static_cast<uint32_t>(width), static_cast<uint32_t>(height)));
        std::memset(data(layout), 0xA5, layout.GetImageSize());
    }

    // A mosaic of format whose site (x, y) holds the value sample(x, y); parity < 0 sets no parity.
    void makeMosaic(TImageBufferPixelFormat format, int32_t width, int32_t height, int32_t parity,
                    const std::function<int32_t(int32_t, int32_t)>& sample)
    {
        makeImage(m_input, format, width, height);
        if (parity >= 0) {
            m_input.SetAttribute(ilaBayerMosaicParity, parity);
        } else {
            m_input.RemoveAttribute(ilaBayerMosaicParity);
        }
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                setSample(m_input, x, y, sample(x, y));
            }
        }
    }

    // The mosaic of a scene given per pixel as colours.
    void makeScene(TImageBufferPixelFormat format, int32_t width, int32_t height, int32_t parity,
                   const std::function<Rgb(int32_t, int32_t)>& scene)
    {
        makeMosaic(format, width, height, parity,
                   [&](int32_t x, int32_t y) { return scene(x, y)[bayerColourAt(parity, x, y)]; });
    }

    static uint8_t* data(const CImageLayout2D& layout)
    {
        return layout.GetBuffer() != nullptr ? layout.GetBuffer()->GetBufferPointer() : nullptr;
    }
    static uint8_t* rowOf(const CImageLayout2D& layout, int32_t y, int channel = 0)
    {
        return data(layout) + layout.GetChannelOffset(channel) + static_cast<size_t>(y) * layout.GetLinePitch(channel);
    }
    static void setSample(CImageLayout2D& layout, int32_t x, int32_t y, int32_t value)
    {
        if (layout.GetBytesPerPixel() == 1) {
            rowOf(layout, y)[x] = static_cast<uint8_t>(value);
        } else {
            reinterpret_cast<uint16_t*>(rowOf(layout, y))[x] = static_cast<uint16_t>(value);
        }
    }
    // Sample c of pixel (x, y) of a packed or mono image.
    static int32_t sampleAt(const CImageLayout2D& layout, int32_t x, int32_t y, int c = 0)
    {
        const int channels = layout.GetChannelCount() == 1 ? 1 : (layout.GetPixelFormat() == ibpfRGBx888Packed ? 4 : 3);
        const int bytes = layout.GetChannelBitDepth() > 8 ? 2 : 1;
        const uint8_t* const pRow = rowOf(layout, y);
        const size_t index = static_cast<size_t>(x) * static_cast<size_t>(channels) + static_cast<size_t>(c);
        return bytes == 1 ? pRow[index] : reinterpret_cast<const uint16_t*>(pRow)[index];
    }
    // R, G, B of pixel (x, y) of a packed image: blue first, red first in ibpfBGR888Packed.
    static Rgb rgbAt(const CImageLayout2D& layout, int32_t x, int32_t y)
    {
        const int red = layout.GetPixelFormat() == ibpfBGR888Packed ? 0 : 2;
        return {sampleAt(layout, x, y, red), sampleAt(layout, x, y, 1), sampleAt(layout, x, y, 2 - red)};
    }
    // Moves the rows of the input extra bytes further apart than their samples take, keeping every sample.
    void widenLinePitch(int32_t extra)
    {
        const auto width = static_cast<int32_t>(m_input.GetWidth());
        const auto height = static_cast<int32_t>(m_input.GetHeight());
        std::vector<int32_t> samples;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                samples.push_back(sampleAt(m_input, x, y));
            }
        }
        const size_t pitch = m_input.GetLinePitch(0) + static_cast<size_t>(extra);
        m_input.SetLinePitch(pitch, 0);
        m_input.SetImageSize(pitch * static_cast<size_t>(height));
        m_input.GetBuffer()->SizeBuffer(m_input.GetSizeWithFooter());
        std::memset(data(m_input), 0xA5, m_input.GetImageSize());
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                setSample(m_input, x, y, samples[static_cast<size_t>(y * width + x)]);
            }
        }
    }

    CImageLayout2D* run(CFltBase& filter, int32_t& result)
    {
        result = -1;
        return filter.Execute(m_pDriver.get(), m_pRequest, &m_input, result);
    }

    CProcHead* m_pRequest = nullptr;
    BayerMosaicConversion m_converter;
    CImageLayout2D m_work1{ibpfMono8};
    CImageLayout2D m_work2{ibpfMono8};
    std::vector<CImageLayout2D*> m_workLayouts{&m_work1, &m_work2};
    CImageLayout2D m_input{ibpfMono8};
};

} // namespace zv::test
