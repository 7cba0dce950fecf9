#include "TesselinkFrame.h"

// TODO: the key=value arguments are not read yet; every option keeps its default until the parser exists.
CommandLineOptions TesselinkFrame::ParseCommandLine(int, wchar_t**) const
{
    CommandLineOptions options;
    options.displayCountX = m_displayCountX;
    options.displayCountY = m_displayCountY;
    return options;
}

void TesselinkFrame::DisplayCommandLineProcessingInformation() {}

void TesselinkFrame::OpenCommandLineDevicesOrImage() {}
