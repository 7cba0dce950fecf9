#include "OptionsDlg.h"

OptionsDlg::OptionsDlg(PropGridFrameBase*) {}

bool OptionsDlg::IsPropertyGridOptionChecked(TPropertyGrid) const
{
    return false;
}
