#include "TesselinkFrame.h"

#include "commandLineParse.h"

CommandLineOptions TesselinkFrame::ParseCommandLine(int argc, wchar_t** argv) const
{
    std::vector<wxString> tokens;
    for (int i = 1; i < argc; ++i)
        tokens.emplace_back(argv[i]);
    return parseCommandLineTokens(tokens, m_displayCountX, m_displayCountY);
}

void TesselinkFrame::DisplayCommandLineProcessingInformation() {}

void TesselinkFrame::OpenCommandLineDevicesOrImage() {}
