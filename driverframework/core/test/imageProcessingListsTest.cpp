#include "driverframework/imageProcessingLists.h"

#include <gtest/gtest.h>

#include <string>

#include "accessorTestTree.h"
#include "base/Exceptions.h"

namespace zv::test {
namespace {

class ImageProcessingLists : public CAccessorTreeTest
{
protected:
    void SetUp() override
    {
        CAccessorTreeTest::SetUp();
        m_hSetting = CComponentAccessor(m_hTest).createList("Setting", 0, kReadWrite);
        addProp(m_hSetting, "BasedOn", 4, 0);
    }

    HOBJ m_hSetting = INVALID_ID;
};

TEST_F(ImageProcessingLists, AreCreatedInTheSettingTemplateWithTheirTexts)
{
    CreateImageProcessingSettingLists(m_hSetting);
    const struct
    {
        uint32_t index;
        const char* name;
        const char* docStart;
    } expected[] = {
        {kSettingImageProcessingIndex, "ImageProcessing",
         "This list contains various image processing related features. Most of them will introduce additional CPU "
         "load. The order of the features in this list represents the order of the processing pipeline, thus e.g. "
         "mirror operations will be applied AFTER the flat field correction"},
        {kSettingImageDestinationIndex, "ImageDestination",
         "This list contains features to modify the size and format of the captured image before it is passed to an "
         "application"},
    };
    for (const auto& list : expected) {
        const HOBJ hList = entryAt(m_hSetting, list.index);
        EXPECT_EQ(nameOf(hList), list.name);
        EXPECT_EQ(queryParam(hList, pidFlags).value.uintRep, kReadWrite);
        EXPECT_EQ(elementCount(hList), 0U);
        EXPECT_EQ(CComponentAccessor(hList).getStringParam(pidDocString), list.docStart);
        EXPECT_EQ(CComponentAccessor(hList).getStringParam(pidContentDescriptor),
                  "Image processing functions executed on the host unless stated otherwise");
    }
}

TEST_F(ImageProcessingLists, ATakenEntryThrowsAndKeepsItsOccupant)
{
    addProp(m_hSetting, "Occupant", 1, kSettingImageDestinationIndex);
    EXPECT_THROW(CreateImageProcessingSettingLists(m_hSetting), Ezv);
    EXPECT_EQ(nameOf(entryAt(m_hSetting, kSettingImageDestinationIndex)), "Occupant");
    EXPECT_EQ(nameOf(entryAt(m_hSetting, kSettingImageProcessingIndex)), "ImageProcessing");
}

TEST_F(ImageProcessingLists, ComponentFlagsUpdateNeedsTheColorProcessingMode)
{
    // Neither a template nor its lists: nothing to do, nothing thrown.
    EXPECT_NO_THROW(UpdateImageProcessingComponentFlags(INVALID_ID));
    EXPECT_NO_THROW(UpdateImageProcessingComponentFlags(m_hSetting));
    CreateImageProcessingSettingLists(m_hSetting);
    const HOBJ hImageProcessing = entryAt(m_hSetting, kSettingImageProcessingIndex);
    const uint32_t countBefore = queryParam(hImageProcessing, pidAttrChangeCounter).value.uintRep;
    EXPECT_NO_THROW(UpdateImageProcessingComponentFlags(m_hSetting));
    EXPECT_EQ(queryParam(hImageProcessing, pidAttrChangeCounter).value.uintRep, countBefore);

    const HOBJ hMode = addProp(hImageProcessing, "ColorProcessing", 1, kImageProcessingColorProcessingIndex);
    UpdateImageProcessingComponentFlags(m_hSetting);
    EXPECT_EQ(queryParam(hMode, pidChangeHandlerSuppressed).value.intRep, 0);
}

} // namespace
} // namespace zv::test
