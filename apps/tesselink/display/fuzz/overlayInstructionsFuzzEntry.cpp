#include "overlayInstructionsFuzzEntry.h"

#include "overlayInstructions.h"

#include <wx/string.h>

#include <cstdlib>
#include <limits>

// Named: the test program compiles this file in a batch with other fuzz entries.
namespace overlayInstructionsFuzz {
namespace {

// An information line of a request: a property's name and value.
constexpr size_t kMaxOverlayInstructionsInputBytes = 8 * 1024;
constexpr size_t kHeaderBytes = 14;
// The scales a paint uses: fitted, zoomed in and out to their limits, and what a broken caller might pass.
constexpr double kScales[] = {1.0,    2.0,   0.125, 512.0, 0.5,
                              1e-300, 1e300, 0.0,   -1.0,  std::numeric_limits<double>::infinity()};
// The longest text a line gives: its own text behind "Invalid parameter string: ".
constexpr size_t kLongestPrefix = 32;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

int word(const uint8_t* data, bool isSigned)
{
    const unsigned int value = data[0] | (data[1] << 8);
    return isSigned ? static_cast<int16_t>(value) : static_cast<int>(value);
}

} // namespace
} // namespace overlayInstructionsFuzz

int overlayInstructionsFuzzEntry(const uint8_t* data, size_t size)
{
    namespace oif = overlayInstructionsFuzz;
    if (size < oif::kHeaderBytes || size > oif::kMaxOverlayInstructionsInputBytes)
        return 0;
    const InfoLineLayout layout{oif::kScales[data[0] % std::size(oif::kScales)],
                                oif::word(data + 2, true),
                                oif::word(data + 4, true),
                                oif::word(data + 6, true),
                                oif::word(data + 8, true),
                                oif::word(data + 10, false),
                                oif::word(data + 12, false)};
    const int lineIndex = data[1];
    const wxString line =
        wxString::From8BitData(reinterpret_cast<const char*>(data + oif::kHeaderBytes), size - oif::kHeaderBytes);
    for (const OverlayShape& shape : infoLineShapes(line, lineIndex, layout)) {
        oif::require(shape.kind >= OverlayShape::skText && shape.kind <= OverlayShape::skPoint);
        oif::require(shape.text.length() <= line.length() + oif::kLongestPrefix);
        oif::require(shape.kind == OverlayShape::skText || shape.text.empty());
        oif::require(!shape.colour.isOverlayColour ||
                     (shape.colour.red == 0 && shape.colour.green == 0 && shape.colour.blue == 0));
    }
    return 0;
}
