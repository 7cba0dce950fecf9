// The information lines of an image canvas and the drawing instructions they carry, as shape records.
#include "overlayInstructions.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace overlayInstructionsTest {
namespace {

using Shape = OverlayShape;

// With the flag set, describe prints "overlay" and leaves the three numbers out; they stay at 0 so
// that whole-colour comparisons have fixed values to meet.
constexpr OverlayColour kOverlay{true, 0, 0, 0};
// Green is what the cases expect for shapes and quoted or plain _STR_ texts whose parameters carry
// no complete colour.
constexpr OverlayColour kGreen{false, 0, 255, 0};
// Red is both the colour of the "Invalid token" messages and one that an instruction can ask for
// with 255,0,0.
constexpr OverlayColour kRed{false, 255, 0, 0};
constexpr OverlayColour kBlue{false, 0, 0, 255};

// An expected text has only a position, so its second coordinate pair is 0. isSame compares that
// pair too, so a text that came back with a size would fail.
Shape text(const wxString& value, int x, int y, const OverlayColour& colour)
{
    return {Shape::skText, x, y, 0, 0, colour, value};
}

// What x2 and y2 hold depends on the kind: width and height for a rectangle or an ellipse, the
// other end point for a line, 0 for a point. _RECT_=10,20,30,40 gives x 20, y 10, width 40 - 20 =
// 20 and height 30 - 10 = 20, whereas _LN_=-5,10,900,700 keeps its four numbers as they are.
Shape shape(Shape::TKind kind, int x, int y, int x2, int y2, const OverlayColour& colour)
{
    return {kind, x, y, x2, y2, colour, wxString()};
}

// Used for the failure text alone; the verdict comes from isSame. It prints every field that
// isSame compares, so that a mismatch can be found by reading the two lists.
std::string describe(const Shape& s)
{
    // Indexed by the shape's kind, so the names must stand in the order of the enumerators of
    // TKind, and a new kind needs its name here before a failing case can print it.
    static const char* const kKinds[] = {"text", "rectangle", "ellipse", "line", "point"};
    std::string colour =
        s.colour.isOverlayColour
            ? std::string("overlay")
            : std::to_string(s.colour.red) + "/" + std::to_string(s.colour.green) + "/" + std::to_string(s.colour.blue);
    // The text is printed between quotes even when empty, which makes leading or trailing blanks
    // visible.
    return std::string(kKinds[s.kind]) + "(" + std::to_string(s.x) + ", " + std::to_string(s.y) + ", " +
           std::to_string(s.x2) + ", " + std::to_string(s.y2) + ", " + colour + ", \"" + s.text.utf8_string() + "\")";
}

// One shape per line, in drawing order. No shapes give an empty string, so nothing stands below
// "got:" in the message then.
std::string describe(const std::vector<Shape>& shapes)
{
    std::string result;
    for (const Shape& s : shapes)
        result += describe(s) + "\n";
    return result;
}

// Position by position, so the same shapes in another order count as different. The order matters
// because it is the order of the elements in the line, with error messages standing where the bad
// element was.
bool isSame(const std::vector<Shape>& a, const std::vector<Shape>& b)
{
    // Has to come before the loop, which indexes b with a's size.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].x != b[i].x || a[i].y != b[i].y || a[i].x2 != b[i].x2 ||
            a[i].y2 != b[i].y2 || !(a[i].colour == b[i].colour) || a[i].text != b[i].text)
            return false;
    return true;
}

// Image 640 x 480 at scale 1 from the window's corner, texts from (0, 0).
constexpr InfoLineLayout kPlain{1.0, 0, 0, 0, 0, 640, 480};

// One information line with the shapes it must yield. A case with an empty expected list states
// that the line draws nothing at all.
struct InstructionCase
{
    // Becomes the last part of the test's name, so it must be unique within the suite and hold
    // only letters, digits and underscores.
    const char* name;
    const char* line;
    // The first number scales, the next two shift shapes after the scaling, the two after that
    // shift the text of a plain line, and the last two are the image's size. With {2.0, 5, 7, ...}
    // a left edge of 20 lands at 20 * 2 + 5 = 45 and a top of 10 at 10 * 2 + 7 = 27. With 3, 50
    // the plain text moves from (10, 100) to (13, 150).
    InfoLineLayout layout;
    std::vector<Shape> expected;
};

class InfoLineShapes : public ::testing::TestWithParam<InstructionCase>
{
};

// The line is passed as number 0, so the positions expected here contain no step for later lines;
// those are tested on their own at the end.
TEST_P(InfoLineShapes, AreWhatTheLineSays)
{
    const InstructionCase& c = GetParam();
    const std::vector<Shape> shapes = infoLineShapes(wxString::FromUTF8(c.line), 0, c.layout);
    // Both lists are written out through describe, as a bare false from isSame would not tell
    // which shape or field differs.
    EXPECT_TRUE(isSame(shapes, c.expected)) << "got:\n" << describe(shapes) << "expected:\n" << describe(c.expected);
}

// Eight elements of mixed kinds in one line, each with its own colour. The text has a blank and an
// apostrophe without quotes around it, and the rectangle's 100,100,300,300 must turn into a size
// of 200 x 200 while the same numbers stay end points for the first line.
const char* const kSimulatedCameraLine =
    "UserData: _TLDI_;_RECT_=100,100,300,300,255,0,0;_LN_=100,100,300,300,0,255,0;_LN_=300,100,100,300,0,255,0;"
    "_LN_=100,100,200,50,0,255,0;_LN_=200,50,300,100,0,255,0;_ELLI_=175,175,50,50,0,0,255;"
    "_STR_=Santa's Place,100,315,152,178,89;_PT_=400,100,255,0,0";

// Some results need arithmetic. In RectangleCutAtTheImage the right edge 700 stops at 640, leaving
// 640 - 600 = 40, and the bottom 500 at 480, leaving 10. DoublePoint scales before dropping the
// fraction: 2.75 * 2 = 5.5 gives 5, -1.25 * 2 = -2.5 gives -2. ColoursKeepTheirLowBits reduces
// 256, 511 and -1 to 0, 255 and 255. In HugeCoordinates the integer 1e400 reads as 1, hence the
// width 1 * 512.
INSTANTIATE_TEST_SUITE_P(
    Lines, InfoLineShapes,
    ::testing::Values(
        InstructionCase{
            "PlainLine", "FrameNr: 17", {1.0, 0, 0, 3, 50, 640, 480}, {text("FrameNr: 17", 13, 150, kOverlay)}},
        InstructionCase{"MarkerWithoutColon", "_TLDI_", kPlain, {text("_TLDI_", 10, 100, kOverlay)}},
        // Top, left, bottom, right: from x 20, y 10, 20 x 20, and no text of the line itself.
        InstructionCase{"Rectangle",
                        "Info: _TLDI_;_RECT_=10,20,30,40",
                        kPlain,
                        {shape(Shape::skRectangle, 20, 10, 20, 20, kGreen)}},
        InstructionCase{"RectangleScaledAndShifted",
                        "Info: _TLDI_;_RECT_=10,20,30,40",
                        {2.0, 5, 7, 0, 0, 640, 480},
                        {shape(Shape::skRectangle, 45, 27, 40, 40, kGreen)}},
        InstructionCase{"RectangleCutAtTheImage",
                        "Info: _TLDI_;_RECT_=470,600,500,700",
                        kPlain,
                        {shape(Shape::skRectangle, 600, 470, 40, 10, kGreen)}},
        InstructionCase{
            "TooFewParametersAndTheNextElementFollows",
            "Info: _TLDI_;_RECT_=10,20,30;_PT_=5,6",
            kPlain,
            {text("Invalid token: _RECT_=10,20,30", 0, 320, kRed), shape(Shape::skPoint, 5, 6, 0, 0, kGreen)}},
        InstructionCase{
            "UnknownToken", "Info: _TLDI_;_BOX_=1,2,3,4", kPlain, {text("Invalid token: _BOX_=1,2,3,4", 0, 320, kRed)}},
        InstructionCase{
            "QuotedTextHoldsCommas", "Info: _TLDI_;_STR_=\"a,b\",5,6,255,0,0", kPlain, {text("a,b", 5, 6, kRed)}},
        InstructionCase{
            "TextWithoutColourIsGreen", "Info: _TLDI_;_STR_=Hello,5,6", kPlain, {text("Hello", 5, 6, kGreen)}},
        InstructionCase{"TextStartingWithASeparatorDrawsNothing", "Info: _TLDI_;_STR_=,5,6", kPlain, {}},
        // The rest of the line is skipped, the message in the text colour of that moment.
        InstructionCase{"ElementWithoutEqualsEndsTheLine",
                        "Info: _TLDI_;ABC;_PT_=1,2",
                        kPlain,
                        {text("Invalid parameter string: Info: _TLDI_;ABC;_PT_=1,2", 0, 300, kOverlay)}},
        InstructionCase{"ElementWithoutEqualsAfterAShape",
                        "Info: _TLDI_;_PT_=1,2,0,0,255;ABC",
                        kPlain,
                        {shape(Shape::skPoint, 1, 2, 0, 0, kBlue),
                         text("Invalid parameter string: Info: _TLDI_;_PT_=1,2,0,0,255;ABC", 0, 300, kGreen)}},
        InstructionCase{"ElementWithoutEqualsAfterAnInvalidToken",
                        "Info: _TLDI_;_LN_=1;ABC",
                        kPlain,
                        {text("Invalid token: _LN_=1", 0, 320, kRed),
                         text("Invalid parameter string: Info: _TLDI_;_LN_=1;ABC", 0, 300, kRed)}},
        InstructionCase{"MarkerTokensAreSkipped",
                        "Info: _TLDI_;_TLDI_=1;_PT_=3,4",
                        kPlain,
                        {shape(Shape::skPoint, 3, 4, 0, 0, kGreen)}},
        // Floating-point coordinates, the colour after z.
        InstructionCase{"ThreeDPointColourAfterZ",
                        "Info: _TLDI_;_3DPT_=1.5,2.5,99,0,0,255",
                        {2.0, 0, 0, 0, 0, 640, 480},
                        {shape(Shape::skPoint, 3, 5, 0, 0, kBlue)}},
        InstructionCase{"ThreeDPointWithoutColour",
                        "Info: _TLDI_;_3DPT_=1,2,3,4,5",
                        kPlain,
                        {shape(Shape::skPoint, 1, 2, 0, 0, kGreen)}},
        InstructionCase{"DoublePoint",
                        "Info: _TLDI_;_DPT_=2.75,-1.25",
                        {2.0, 0, 0, 0, 0, 640, 480},
                        {shape(Shape::skPoint, 5, -2, 0, 0, kGreen)}},
        InstructionCase{"EllipseCutAtTheImage",
                        "Info: _TLDI_;_ELLI_=600,470,100,20,0,0,255",
                        kPlain,
                        {shape(Shape::skEllipse, 600, 470, 40, 10, kBlue)}},
        InstructionCase{
            "LineNotCut", "Info: _TLDI_;_LN_=-5,10,900,700", kPlain, {shape(Shape::skLine, -5, 10, 900, 700, kGreen)}},
        InstructionCase{"EscapedSeparatorsAreText",
                        "Info: _TLDI_;_STR_=a\\;b\\=c\\,d,1,2",
                        kPlain,
                        {text("a;b=c,d", 1, 2, kGreen)}},
        InstructionCase{
            "UnreadableNumbersAreZero",
            "Info: _TLDI_;_PT_=abc,7,x,255,y;_DPT_=,2.5",
            kPlain,
            {shape(Shape::skPoint, 0, 7, 0, 0, {false, 0, 255, 0}), shape(Shape::skPoint, 0, 2, 0, 0, kGreen)}},
        InstructionCase{"ColoursKeepTheirLowBits",
                        "Info: _TLDI_;_PT_=1,2,256,511,-1",
                        kPlain,
                        {shape(Shape::skPoint, 1, 2, 0, 0, {false, 0, 255, 255})}},
        // Text in quotes that does not stand with further parameters.
        InstructionCase{"LoneQuote", "Info: _TLDI_;_STR_=\"", kPlain, {text("Invalid token: _STR_=\"", 0, 320, kRed)}},
        InstructionCase{
            "QuoteOnlyInFront", "Info: _TLDI_;_STR_=\"abc", kPlain, {text("Invalid token: _STR_=\"abc", 0, 320, kRed)}},
        InstructionCase{"QuoteOnlyAtTheEnd",
                        "Info: _TLDI_;_STR_=abc\"",
                        kPlain,
                        {text("Invalid token: _STR_=abc\"", 0, 320, kRed)}},
        InstructionCase{"QuotedTextWithTooFewParameters",
                        "Info: _TLDI_;_STR_=\"a\",5",
                        kPlain,
                        {text("Invalid token: _STR_=\"a\",5", 0, 320, kRed)}},
        // Beyond the int range: limited before scaling; not finite: 0.
        InstructionCase{"HugeCoordinates",
                        "Info: _TLDI_;_RECT_=-99999999999999999999,0,99999999999999999999,1e400;_DPT_=1e300,nan",
                        {512.0, 0, 0, 0, 0, 640, 480},
                        {shape(Shape::skRectangle, 0, INT_MIN, 512, INT_MAX, kGreen),
                         shape(Shape::skPoint, INT_MAX, 0, 0, 0, kGreen)}},
        InstructionCase{
            "InfiniteCoordinates", "Info: _TLDI_;_DPT_=inf,-inf", kPlain, {shape(Shape::skPoint, 0, 0, 0, 0, kGreen)}},
        InstructionCase{"HugeDoubles",
                        "Info: _TLDI_;_DPT_=1e999,-1e999",
                        kPlain,
                        {shape(Shape::skPoint, INT_MAX, INT_MIN, 0, 0, kGreen)}},
        InstructionCase{
            "SimulatedCameraLine",
            kSimulatedCameraLine,
            kPlain,
            {shape(Shape::skRectangle, 100, 100, 200, 200, kRed), shape(Shape::skLine, 100, 100, 300, 300, kGreen),
             shape(Shape::skLine, 300, 100, 100, 300, kGreen), shape(Shape::skLine, 100, 100, 200, 50, kGreen),
             shape(Shape::skLine, 200, 50, 300, 100, kGreen), shape(Shape::skEllipse, 175, 175, 50, 50, kBlue),
             text("Santa's Place", 100, 315, {false, 152, 178, 89}), shape(Shape::skPoint, 400, 100, 0, 0, kRed)}}),
    [](const auto& info) { return std::string(info.param.name); });

// The second argument is the number of the information line. Each kind of text has its own base
// height, and 20 pixels per line are added to it.
TEST(InfoLineShapesOfLaterLines, StepTwentyPixelsDown)
{
    // Base 100 for plain text: 100 + 2 * 20 = 140.
    EXPECT_EQ(infoLineShapes("FrameNr: 17", 2, kPlain).front().y, 140);
    // One parameter is too few for a point, so the first shape is the "Invalid token" message with
    // its base of 320, not a point.
    EXPECT_EQ(infoLineShapes("Info: _TLDI_;_PT_=1", 3, kPlain).front().y, 320 + 60);
    // An element without an equals sign gives the other message, whose base is 300: 300 + 1 * 20 =
    // 320.
    EXPECT_EQ(infoLineShapes("Info: _TLDI_;ABC", 1, kPlain).front().y, 320);
}

} // namespace
} // namespace overlayInstructionsTest
