/*
 * Builds the list of warnings from the state handed in and keeps nothing between calls.
 * overlayMessages gets the causes of a performance loss and the skipped counts as texts from two
 * helpers, and an empty text means no message. The vertical offsets are fixed per message, so a
 * missing one leaves a gap instead of moving the others up, and the list order is not the order of
 * the offsets.
 */
#include "overlayMessages.h"

#include "displayConversion.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

namespace {

constexpr int kBitsLineOffset = 20;
constexpr int kLossLineOffset = 40;
constexpr int kSkippedLineOffset = 60;
constexpr int kBufferPartLineOffset = 80;
constexpr int kDisplayedBits = 8;

const char* plural(std::uint64_t count)
{
    return count == 1 ? "" : "s";
}

wxString lossCauses(const OverlayMessageState& state)
{
    wxString causes;
    // Each cause starts with its own space, so it can follow the fixed text or an " and" without a
    // further separator.
    if (state.pixelFormat != ibpfMono8 && state.pixelFormat != ibpfRGBx888Packed)
        causes += " pixel format conversion for display";
    // Fitting to the window takes precedence over the zoom factor: the two scaling causes are
    // never reported together.
    if (state.isFitToWindow) {
        if (!causes.empty())
            causes += " and";
        causes += " scaling to fit to client size";
    } else if (state.zoomFactor != 1.0) {
        if (!causes.empty())
            causes += " and";
        causes += " scaling (approx. zoom factor: " + wxString::FromCDouble(state.zoomFactor, 3) + ")";
    }
    return causes;
}

wxString skippedText(const OverlayMessageState& state)
{
    wxString text;
    if (state.skippedImages != 0)
        text = wxString::Format("%8lu image%s skipped because internal processing was too slow",
                                static_cast<unsigned long>(state.skippedImages), plural(state.skippedImages));
    if (state.skippedPaintEvents != 0)
        text += wxString::Format("%s%8lu paint event%s skipped because the display engine was still busy",
                                 text.empty() ? "" : " and ", static_cast<unsigned long>(state.skippedPaintEvents),
                                 plural(state.skippedPaintEvents));
    return text;
}

} // namespace

std::vector<OverlayMessage> overlayMessages(const OverlayMessageState& state)
{
    std::vector<OverlayMessage> messages;
    if (state.isPerformanceWarningOn) {
        const wxString causes = lossCauses(state);
        if (!causes.empty())
            messages.push_back({"Performance loss because of" + causes, kLossLineOffset, omcRed});
        const wxString skipped = skippedText(state);
        if (!skipped.empty())
            messages.push_back({skipped, kSkippedLineOffset, omcRed});
    }
    const int bits = channelBitDepth(state.pixelFormat);
    if (bits > kDisplayedBits && state.isImageModificationWarningOn) {
        // For a 12-bit format this is 12 - 8 = 4.
        const int mostSignificantShift = bits - kDisplayedBits;
        const int applied = state.appliedShift;
        // An applied shift equal to mostSignificantShift already shows the top 8 bits and needs no
        // message. The range check also keeps both repeat counts from being negative when they are
        // cast to size_t.
        if (applied != mostSignificantShift && applied >= 0 && applied <= mostSignificantShift)
            messages.push_back({wxString::Format("Displayed bits: %sDDDDDDDD%s (shift value(>>): Applied: %d, "
                                                 "selected: %d)",
                                                 wxString('x', static_cast<size_t>(applied)),
                                                 wxString('x', static_cast<size_t>(mostSignificantShift - applied)),
                                                 mostSignificantShift - applied, state.shiftValue),
                                kBitsLineOffset, omcRed});
    }
    if (state.bufferPartIndex != 0)
        messages.push_back(
            {wxString::Format("Buffer part displayed: %u", state.bufferPartIndex), kBufferPartLineOffset, omcBlue});
    return messages;
}
