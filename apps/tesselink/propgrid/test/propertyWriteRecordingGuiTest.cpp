// The wrapped C calls of the window test program: the recorder of property writes (every call reaches libquandor
// and is kept with its arguments and answer) and the image copy failure.
#include "PropGridGuiTest.h"
#include "WrappedQuandorCalls.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace tc = zv::treecalls;

class PropertyWriteRecordingTest : public PropGridGuiTest
{
};

TEST_F(PropertyWriteRecordingTest, KeepsEveryWriteWithItsArgumentsAndAnswer)
{
    const HOBJ hList = fixtureList();
    const HOBJ hValues = vexlortest::addProperty(hList, "Values", tc::kTypeInt32);
    tc::setUIntParam(hValues, pidMaxValueCount, prtUInt, 4);
    tc::setValueCount(hValues, 4);
    const HOBJ hText = vexlortest::addProperty(hList, "Text", tc::kTypeString);
    const HOBJ hReadOnly = vexlortest::addProperty(hList, "ReadOnly", tc::kTypeInt32, cfReadAccess);

    const ScopedPropertyWriteRecording recording;
    const std::vector<int32_t> values = {7, 8};
    EXPECT_EQ(OBJ_SetIArray(static_cast<int32_t>(hValues), values.data(), values.size(), 1), 0);
    EXPECT_EQ(OBJ_SetS(static_cast<int32_t>(hText), "abc", 0), 0);
    const std::vector<int32_t> refused = {1};
    EXPECT_NE(OBJ_SetIArray(static_cast<int32_t>(hReadOnly), refused.data(), refused.size(), 0), 0);

    const std::vector<RecordedPropertyWrite> calls = recording.calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].function, "OBJ_SetIArray");
    EXPECT_EQ(calls[0].hObj, static_cast<int32_t>(hValues));
    EXPECT_EQ(calls[0].index, 1);
    EXPECT_EQ(calls[0].values, values);
    EXPECT_EQ(calls[0].result, 0);
    EXPECT_EQ(tc::readInt32(hValues, 2), 8) << "the write reached the property";
    EXPECT_EQ(calls[1].function, "OBJ_SetS");
    EXPECT_EQ(calls[1].text, "abc");
    EXPECT_NE(calls[2].result, 0);
}

TEST_F(PropertyWriteRecordingTest, ImageCopyFailsWhileTheFailureLivesAndNotAfterwards)
{
    manager();
    ImageBuffer* pSource = nullptr;
    ASSERT_EQ(DMR_AllocImageBuffer(&pSource, ibpfMono8, 4, 2), 0);
    ImageBuffer* pCopy = nullptr;
    {
        const ScopedImageCopyFailure failure;
        EXPECT_EQ(DMR_CopyImageBuffer(pSource, &pCopy, 0), DMR_INVALID_PARAMETER);
        EXPECT_EQ(pCopy, nullptr);
        EXPECT_EQ(ScopedImageCopyFailure::failedCalls(), 1);
    }
    ASSERT_EQ(DMR_CopyImageBuffer(pSource, &pCopy, 0), 0);
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->iWidth, 4);
    DMR_ReleaseImageBuffer(&pCopy);
    DMR_ReleaseImageBuffer(&pSource);
}

} // namespace
