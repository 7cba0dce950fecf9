// The messages an image canvas draws over its image.
#include "overlayMessages.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace overlayMessagesTest {
namespace {

// A display state and the messages it must produce. An empty expected list means that the canvas
// stays without any message.
struct MessageCase
{
    const char* name;
    // Built from kQuiet through with(), so that a case shows only the settings in which it differs
    // from a state without messages.
    OverlayMessageState state;
    // Text and line offset of each message; all red but the buffer part's.
    std::vector<std::pair<std::string, int>> expected;
};

// Performance warnings on, Mono8 at zoom 1, nothing skipped, Mono12's most significant bits.
constexpr OverlayMessageState kQuiet{true, true, ibpfMono8, false, 1.0, 0, 0, 0, 0, 0};

// Takes the state by value and returns the changed copy, so kQuiet serves all cases unaltered. The
// change is a plain function pointer: a lambda passed here must not capture anything, or it will
// not convert.
OverlayMessageState with(OverlayMessageState state, void (*change)(OverlayMessageState&))
{
    change(state);
    return state;
}

class OverlayMessages : public ::testing::TestWithParam<MessageCase>
{
};

TEST_P(OverlayMessages, SayWhatTheDisplayCosts)
{
    // Text and offset are gathered first and compared in one go, so a missing, surplus or
    // misplaced message shows up with the whole list.
    std::vector<std::pair<std::string, int>> texts;
    for (const OverlayMessage& message : overlayMessages(GetParam().state)) {
        texts.emplace_back(message.text.utf8_string(), message.yOffset);
        // The colour is not part of the expected pairs and is checked here by the offset instead:
        // 80 is the row of the buffer part and must be blue, other rows red. A new message in
        // another colour needs this line changed too.
        EXPECT_EQ(message.colour, message.yOffset == 80 ? omcBlue : omcRed) << message.text;
    }
    EXPECT_EQ(texts, GetParam().expected);
}

// The count is padded to eight columns, seven blanks before a single digit. The combined message
// repeats that padding for its second count, after the blank that follows "and".
const char* const kOneImage = "       1 image skipped because internal processing was too slow";

// Rows are fixed by kind: 20 displayed bits, 40 scaling and conversion, 60 skipped images and
// paints, 80 buffer part. A row without a message leaves the others where they are.
INSTANTIATE_TEST_SUITE_P(
    States, OverlayMessages,
    ::testing::Values(
        MessageCase{"Mono8AtZoomOne", kQuiet, {}},
        MessageCase{"Zoomed",
                    with(kQuiet, [](OverlayMessageState& s) { s.zoomFactor = 1.5; }),
                    {{"Performance loss because of scaling (approx. zoom factor: 1.500)", 40}}},
        MessageCase{"RGBx888PackedIsNotConverted",
                    with(kQuiet, [](OverlayMessageState& s) { s.pixelFormat = ibpfRGBx888Packed; }),
                    {}},
        MessageCase{"ConvertedAndFitted",
                    with(kQuiet,
                         [](OverlayMessageState& s) {
                             // This format is reported as converted for display, unlike
                             // ibpfRGBx888Packed in the case before.
                             s.pixelFormat = ibpfRGB888Packed;
                             // Changes the wording of the scaling part: the fit to the client size
                             // is named and the zoom factor of 2.0 does not appear.
                             s.isFitToWindow = true;
                             s.zoomFactor = 2.0;
                         }),
                    {{"Performance loss because of pixel format conversion for display and scaling to fit to client "
                      "size",
                      40}}},
        MessageCase{"WarningsOff",
                    with(kQuiet,
                         [](OverlayMessageState& s) {
                             // The one switch silences both rows that the next two settings would
                             // otherwise fill, 40 for the zoom and 60 for the skipped images.
                             s.isPerformanceWarningOn = false;
                             s.zoomFactor = 3.0;
                             s.skippedImages = 4;
                         }),
                    {}},
        MessageCase{
            "OneSkippedImage", with(kQuiet, [](OverlayMessageState& s) { s.skippedImages = 1; }), {{kOneImage, 60}}},
        MessageCase{"TwoSkippedImages",
                    with(kQuiet, [](OverlayMessageState& s) { s.skippedImages = 2; }),
                    {{"       2 images skipped because internal processing was too slow", 60}}},
        MessageCase{
            "SkippedImagesAndPaints",
            with(kQuiet,
                 [](OverlayMessageState& s) {
                     // Both counts are set to get a single message at offset 60, joined by "and",
                     // with singular and plural chosen for each count separately.
                     s.skippedImages = 1;
                     s.skippedPaintEvents = 2;
                 }),
            {{std::string(kOneImage) + " and        2 paint events skipped because the display engine was still busy",
              60}}},
        MessageCase{"OneSkippedPaint",
                    with(kQuiet, [](OverlayMessageState& s) { s.skippedPaintEvents = 1; }),
                    {{"       1 paint event skipped because the display engine was still busy", 60}}},
        // Mono12: shift value 1 applies 3 of the 4 bits.
        MessageCase{"Mono12ShiftValueOne",
                    with(kQuiet,
                         [](OverlayMessageState& s) {
                             s.pixelFormat = ibpfMono12;
                             // Gives the number of x in front of the eight D. Of 12 bits, 12 - 8 -
                             // 3 = 1 remains behind them, which is the "Applied" number of the
                             // text.
                             s.appliedShift = 3;
                             s.shiftValue = 1;
                             // Keeps the performance row out, so that the displayed bits are the
                             // only message expected.
                             s.isPerformanceWarningOn = false;
                         }),
                    {{"Displayed bits: xxxDDDDDDDDx (shift value(>>): Applied: 1, selected: 1)", 20}}},
        MessageCase{"Mono12ShiftValueSix",
                    with(kQuiet,
                         [](OverlayMessageState& s) {
                             s.pixelFormat = ibpfMono12;
                             s.appliedShift = 0;
                             // The selected value is printed as it was set, while the applied one
                             // ends at 12 - 8 = 4.
                             s.shiftValue = 6;
                             s.isPerformanceWarningOn = false;
                         }),
                    {{"Displayed bits: DDDDDDDDxxxx (shift value(>>): Applied: 4, selected: 6)", 20}}},
        MessageCase{"Mono12MostSignificantBits",
                    with(kQuiet,
                         [](OverlayMessageState& s) {
                             s.pixelFormat = ibpfMono12;
                             // With 4 bits in front and 8 displayed none of the 12 is left behind,
                             // and no message appears.
                             s.appliedShift = 4;
                             s.isPerformanceWarningOn = false;
                         }),
                    {}},
        MessageCase{"Mono32",
                    with(kQuiet,
                         [](OverlayMessageState& s) {
                             s.pixelFormat = ibpfMono32;
                             // The same sum with 32 bits: 20 in front, 8 displayed, 32 - 20 - 8 =
                             // 4 behind.
                             s.appliedShift = 20;
                             s.shiftValue = 4;
                             s.isPerformanceWarningOn = false;
                         }),
                    {{"Displayed bits: " + std::string(20, 'x') +
                          "DDDDDDDDxxxx (shift value(>>): Applied: 4, "
                          "selected: 4)",
                      20}}},
        MessageCase{"ModificationWarningOff",
                    with(kQuiet,
                         [](OverlayMessageState& s) {
                             s.pixelFormat = ibpfMono12;
                             s.appliedShift = 0;
                             // The applied shift of 0 brought up the bits message in
                             // Mono12ShiftValueSix; this switch alone suppresses it, independently
                             // of the performance warnings.
                             s.isImageModificationWarningOn = false;
                             s.isPerformanceWarningOn = false;
                         }),
                    {}},
        MessageCase{"BufferPart",
                    with(kQuiet,
                         [](OverlayMessageState& s) {
                             // The index is printed unchanged. The 0 of kQuiet stands for no
                             // message, as its empty case shows.
                             s.bufferPartIndex = 2;
                             s.isPerformanceWarningOn = false;
                         }),
                    {{"Buffer part displayed: 2", 80}}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace overlayMessagesTest
