#pragma once

#include "PropGridFrameBase.h"

#include <wx/menu.h>
#include <wx/propgrid/manager.h>
#include <wx/sizer.h>

#include <functional>
#include <string>
#include <vector>

// The smallest frame over the property grid's base: a manager whose grid has the id 6001 with one page filling the
// frame, hooks whose answers the test sets, and records of what the base did: log lines, hook calls, grid ticks and
// every pop-up menu it showed (the menu is recorded instead of popped up).
class PropGridBaseTestFrame : public PropGridFrameBase
{
public:
    struct LogLine
    {
        wxString text;
        wxTextAttr style;
        bool isError;
    };

    PropGridBaseTestFrame() : PropGridFrameBase(wxID_ANY, "Property grid frame", wxPoint(10, 10), wxSize(560, 640))
    {
        m_pPropGridManager =
            new wxPropertyGridManager(this, pgidPropertyGrid, wxDefaultPosition, wxDefaultSize,
                                      wxPG_BOLD_MODIFIED | wxPG_SPLITTER_AUTO_CENTER | wxPG_DESCRIPTION);
        m_pPropGridManager->AddPage("Devices");
        auto* const pSizer = new wxBoxSizer(wxVERTICAL);
        pSizer->Add(m_pPropGridManager, wxSizerFlags(1).Expand());
        SetSizer(pSizer);
        Layout();
    }

    wxPropertyGridManager* manager() const { return m_pPropGridManager; }
    wxPropertyGridPage* page() const { return m_pPropGridManager->GetPage(0); }
    wxPropertyGrid* grid() const { return m_pPropGridManager->GetGrid(); }
    wxTimer& timer() { return m_propGridUpdateTimer; }

    // The answers of the hooks.
    bool isWizardAOISupported = false;
    bool isWizardSupportedByFeature = false;
    bool areCallbacksSupported = false;
    bool hasCallback = false;
    bool isPlotSupported = false;
    bool isTimingShown = false;
    // Runs in every grid tick; may throw.
    std::function<void()> tick;

    // What the base did.
    std::vector<LogLine> lines;
    int rightClickedHookCalls = 0;
    int changedHookCalls = 0;
    int selectedHookCalls = 0;
    int ticks = 0;
    // Each menu shown: one text per entry, "label:1" or "label:0" by enable state, "-" for a separator, a sub-menu's
    // entries after "label>" and before "<".
    std::vector<std::vector<std::string>> shownMenus;

    bool WizardAOISupported() const override { return isWizardAOISupported; }
    bool FeatureSupportsWizard(Vexlor::acquire::Component) const override { return isWizardSupportedByFeature; }
    bool FeatureChangedCallbacksSupported() const override { return areCallbacksSupported; }
    bool FeatureHasChangedCallback(Vexlor::acquire::Component) const override { return hasCallback; }
    bool FeatureVersusTimePlotSupported() const override { return isPlotSupported; }
    bool ShowFeatureChangeTimeConsumption() const override { return isTimingShown; }
    void OnPropertyRightClickedCustom(wxPropertyGridEvent&) override { ++rightClickedHookCalls; }
    void OnPropertyChangedCustom(wxPropertyGridEvent&) override { ++changedHookCalls; }
    void OnPropertySelectedCustom(wxPropertyGridEvent&) override { ++selectedHookCalls; }
    void OnPropertyGridTimer() override
    {
        ++ticks;
        if (tick)
            tick();
    }
    void WriteLogMessage(const wxString& text, const wxTextAttr& style) override
    {
        lines.push_back({text, style, false});
    }
    void WriteErrorMessage(const wxString& text) override { lines.push_back({text, wxTextAttr(*wxRED), true}); }

    // The menu as text, as shownMenus holds it.
    static std::vector<std::string> describeMenu(const wxMenu& menu)
    {
        std::vector<std::string> entries;
        for (const wxMenuItem* pItem : menu.GetMenuItems()) {
            if (pItem->IsSeparator()) {
                entries.push_back("-");
            } else if (pItem->IsSubMenu()) {
                entries.push_back(pItem->GetItemLabel().utf8_string() + ">");
                for (const std::string& entry : describeMenu(*pItem->GetSubMenu()))
                    entries.push_back(entry);
                entries.push_back("<");
            } else {
                entries.push_back(pItem->GetItemLabel().utf8_string() + (pItem->IsEnabled() ? ":1" : ":0"));
            }
        }
        return entries;
    }

protected:
    bool DoPopupMenu(wxMenu* pMenu, int, int) override
    {
        shownMenus.push_back(describeMenu(*pMenu));
        return true;
    }
};
