/*
 * Assembles the help text of a parameter list from its channel index, with or without the Bayer
 * terms.
 */
#include "driverframework/channelDocumentation.h"

#include <sstream>

namespace zv {

std::string BuildChannelDocumentation(uint32_t index, bool withBayerWording)
{
    // Index 3 has a meaning for Bayer images alone, so without that wording the result is empty
    // instead of an unfinished sentence.
    if (index == 3 && !withBayerWording) {
        return std::string();
    }
    std::ostringstream text;
    text << "Parameters in this list will be applied to the ";
    switch (index) {
    case 0:
        text << "GREY channel for MONO images, the RED channel for RGB" << (withBayerWording ? " or Bayer" : "")
             << " images or the Y channel for YUV images";
        break;
    case 1:
        text << "GREEN channel for RGB images"
             << (withBayerWording ? ", the GREEN channel of the RED-GREEN lines for Bayer images" : "")
             << " or the U channel for YUV images";
        break;
    case 2:
        text << "BLUE channel for RGB" << (withBayerWording ? " or Bayer" : "")
             << " images or the V channel for YUV images";
        break;
    case 3:
        text << "GREEN channel of the BLUE-GREEN lines for Bayer images";
        break;
    // An index above 3 yields just the opening words, with no channel named.
    default:
        break;
    }
    return text.str();
}

} // namespace zv
