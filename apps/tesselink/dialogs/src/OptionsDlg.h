#pragma once

class PropGridFrameBase;

// The "Options" dialog: the viewer's warnings, appearance, property grid and miscellaneous switches. The main frame
// owns one for its whole life.
class OptionsDlg
{
public:
    // Items of the "Property Grid: " check list, by position.
    enum TPropertyGrid
    {
        pgDisplayToolTips = 0,
        pgUseSelectorGrouping = 1,
        pgPreferDisplayNames = 2,
        pgCreateEditorsWithSlider = 3,
        pgDisplayPropertyIndicesAsHex = 4,
        pgSynchronousMethodExecution = 5
    };

    explicit OptionsDlg(PropGridFrameBase* pParent);

    bool IsPropertyGridOptionChecked(TPropertyGrid item) const;
};
