// Setting a range of elements of a multi-value property in one step.
#include "PropGridFrameBase.h"

void PropGridFrameBase::OnPopUpPropSetMultiple_FixedValue(wxCommandEvent&) {}

void PropGridFrameBase::OnPopUpPropSetMultiple_FromToRange(wxCommandEvent&) {}
