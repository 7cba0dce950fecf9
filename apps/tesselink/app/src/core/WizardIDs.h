#pragma once

// The viewer's wizards; wiNone is the frame's current wizard while none applies.
enum TWizardIDs
{
    wiAOI = 0,
    wiColorCorrection = 1,
    wiFileAccessControl = 2,
    wiLensControl = 3,
    wiLUTControl = 4,
    wiMultiAOI = 5,
    wiMultiCoreAcquisition = 6,
    wiNone = 7,
    wiPseudoHighQualityWhiteBalance = 8,
    wiQuickSetup = 9,
    wiSequencerControl = 10
};
