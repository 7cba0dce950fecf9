#include "PropData.h"

#include "componentText.h"

void PropData::AppendComponentInfo(const Vexlor::acquire::Component& component, wxString& text,
                                   unsigned int valueChangedCounter, unsigned int attributeChangedCounter)
{
    appendComponentInfo(component, text, valueChangedCounter, attributeChangedCounter);
}

void PropData::AppendSelectorInfo(std::ostringstream& out, const std::vector<Vexlor::acquire::Component>& components)
{
    appendSelectorInfo(out, components);
}
