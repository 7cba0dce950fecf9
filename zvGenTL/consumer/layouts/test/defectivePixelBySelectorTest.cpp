/*
 * Reads a defective pixel list entry by entry through the device's selector and checks which pairs
 * arrive and that the selector ends at its earlier value. Each test stores pairs and sets the
 * selector on a simulated device, binds the feature set to its node map, and then calls
 * ReadDefectivePixelsIndividually with a count.
 */
#include "defectivePixelDevice.h"

#include "gentlconsumer/DefectivePixelFeatureSet.h"
#include "gentlconsumer/defectivePixelData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zv::test {
namespace {

// Joins the two coordinate vectors by index, up to the end of the shorter one.
DefectivePixelPairs pairsRead(const std::vector<int32_t>& x, const std::vector<int32_t>& y)
{
    DefectivePixelPairs pairs;
    for (size_t i = 0; i < x.size() && i < y.size(); ++i)
        pairs.emplace_back(x[i], y[i]);
    return pairs;
}

// Eight entries, no blocks: the list goes through the selector only.
DefectivePixelDeviceShape selectorOnly()
{
    DefectivePixelDeviceShape shape;
    shape.hasBlocks = false;
    shape.capacity = 8;
    return shape;
}

class DefectivePixelBySelector : public ::testing::Test
{
protected:
    DefectivePixelBySelector() : m_device(selectorOnly()) {}
    void bind() { m_features.Bind(m_device.nodeMap()); }

    // Declared before the feature set, so the node map outlives what is bound to it.
    DefectivePixelDevice m_device;
    DefectivePixelFeatureSet m_features;
    std::vector<int32_t> m_x;
    std::vector<int32_t> m_y;
};

TEST_F(DefectivePixelBySelector, SkipsANegativePairAndRestoresTheSelector)
{
    m_device.store({{10, 20}, {-1, 30}, {40, 50}});
    // 6 lies outside the positions 0 to 2 being read, so a selector left at the last one read
    // would be noticed.
    m_device.setSelector(6);
    bind();
    ReadDefectivePixelsIndividually(m_features, m_x, m_y, 3);
    EXPECT_EQ(pairsRead(m_x, m_y), (DefectivePixelPairs{{10, 20}, {40, 50}}));
    EXPECT_EQ(m_device.selector(), 6u);
}

// A read that fails half-way passes its error on, and the selector still gets its value back.
TEST_F(DefectivePixelBySelector, RestoresTheSelectorAfterAFailingRead)
{
    m_device.store({{10, 20}, {11, 21}, {12, 22}});
    m_device.setSelector(5);
    bind();
    // Four bytes on is the X value of the second entry: the first pair is complete by then, and
    // the third is never reached.
    m_device.port().failReadsAt(DefectivePixelDevice::kXBlockAddress + 4);
    EXPECT_THROW(ReadDefectivePixelsIndividually(m_features, m_x, m_y, 3), GenICam::GenericException);
    EXPECT_EQ(pairsRead(m_x, m_y), (DefectivePixelPairs{{10, 20}}));
    EXPECT_EQ(m_device.selector(), 5u);
}

TEST_F(DefectivePixelBySelector, ACountOfZeroOnlyPutsTheSelectorBack)
{
    // A pair is stored, so the empty result comes from the count and not from an empty device.
    m_device.store({{10, 20}});
    m_device.setSelector(4);
    bind();
    ReadDefectivePixelsIndividually(m_features, m_x, m_y, 0);
    EXPECT_TRUE(m_x.empty());
    EXPECT_TRUE(m_y.empty());
    EXPECT_EQ(m_device.selector(), 4u);
}

} // namespace
} // namespace zv::test
