// Method execution from the property grid: the "&Execute" entry, the method button and the parameter delimiter.
#include "PropGridFrameBase.h"

void PropGridFrameBase::ExecuteMethodSynchronously(wxPGProperty*, MethodObject*) {}

void PropGridFrameBase::OnExecutePropGridMethod(wxCommandEvent&) {}

void PropGridFrameBase::OnChangePropGridMethodParameterDelimiter(wxCommandEvent&) {}
