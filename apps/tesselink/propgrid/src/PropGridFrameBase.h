#pragma once

#include "imageFileFormats.h"
#include "propGridTypes.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <cstdint>
#include <memory>

class MethodExecutionData;
class MethodObject;
class PropData;
class wxMenu;
class wxPGProperty;
class wxPropertyGridEvent;
class wxPropertyGridManager;
namespace Vexlor::acquire {
enum TImageDestinationPixelFormat : int;
}

// The frame around the property grid: the refresh timer (id 0), the grid's events, the pop-up menu of a grid item
// with its operations, and the execution of methods. The concrete frame creates the grid (window id 6001), writes the
// log and answers the policy hooks. GUI thread only.
class PropGridFrameBase : public wxFrame
{
public:
    // Ids of the grid and of its pop-up menu's entries; the concrete frame uses none of them for anything else.
    enum TPropGridId
    {
        pgidPropertyGrid = 6001,
        pgidExecute = 6002,
        pgidSetParameterDelimiter = 6003,
        pgidForceRefresh = 6004,
        pgidCopyToClipboard = 6005,
        pgidSetFromClipboard = 6006,
        pgidRestoreDefault = 6007,
        pgidReadFromFile = 6008,
        pgidWriteToFile = 6009,
        pgidAttachCallback = 6010,
        pgidDetachCallback = 6011,
        pgidPlotInFeatureVsTimePlot = 6012,
        pgidAppendValue = 6013,
        pgidDeleteLastValue = 6014,
        pgidSetMultipleToConstant = 6016,
        pgidSetMultipleFromToRange = 6017,
        pgidDetailedFeatureInfo = 6018,
        pgidOpenWizard = 6019
    };

    // A frame without parent; the timer is set up but not started, the grid manager is not there yet.
    PropGridFrameBase(int id, const wxString& title, const wxPoint& position, const wxSize& size);
    // Stops the refresh timer before the windows go.
    ~PropGridFrameBase() override;

    // Tool tips on: the grid's tool-tip style and help texts shown as tool tips; off: neither. Nothing without a
    // manager.
    void ConfigureToolTipsForPropertyGrids(bool enable);
    // Expands the chain of parents of pProperty, outermost first, then pProperty itself.
    void ExpandPropertyRecursively(wxPGProperty* pProperty);
    // Selects the camera's GenICam settings list, else its camera settings list; nothing when neither is shown.
    void ExpandPropertyTreeToDeviceSettings();
    // Shows the grid item of pItem: switches to its page when another one is shown, expands its parents and itself,
    // and selects it with focus; whether the selection succeeded. False and nothing done for a null item, one without
    // grid item or page, or without a grid manager or a current page.
    bool SelectPropertyInPropertyGrid(PropData* pItem);

    // The pop-up menu of pItem as the right click shows it (entries, enable states); null for a component type that
    // has none. Raises the object API's exception when the component cannot be read.
    std::unique_ptr<wxMenu> CreatePopUpMenu(const PropData& item) const;

    // Runs one call of the method on this thread under the busy cursor and reports it.
    void ExecuteMethodSynchronously(wxPGProperty* pProperty, MethodObject* pMethod);
    // A call of the method with the grid property's value text as parameters; every text is copied, so the data
    // outlives both. The caller owns the result.
    static std::unique_ptr<MethodExecutionData> CreateMethodExecutionData(const wxPGProperty& property,
                                                                          const MethodObject& method);
    // Reports a finished call: the call info in the log, an error box for a failed call, and one for a negative
    // result while ShowPropGridMethodExecutionErrors(). Reads nothing but the data.
    void ProcessMethodExecutionResults(const MethodExecutionData& data);

    wxPropertyGridManager* GetPropertyGridManager() const { return m_pPropGridManager; }
    const wxTimer& GetPropertyGridTimer() const { return m_propGridUpdateTimer; }

    static constexpr int kPropertyGridTimerId = 0;
    static constexpr int kPropertyGridTimerIntervalMs = 750;

    // The policy hooks, in this order; the base behaviour is named where it is not nothing.
    // Lets the concrete frame add hints to a method's error text.
    virtual void AppendCustomPropGridExecutionErrorMessage(wxString& text) const;
    // Base: ExecuteMethodSynchronously.
    virtual void DoExecuteMethod(wxPGProperty* pProperty, MethodObject* pMethod);
    // Base: false.
    virtual bool FeatureChangedCallbacksSupported() const;
    virtual bool FeatureVersusTimePlotSupported() const;
    virtual bool FeatureHasChangedCallback(Vexlor::acquire::Component component) const;
    virtual bool FeatureSupportsWizard(Vexlor::acquire::Component component) const;
    // The EDisplayFlags of the labels in messages; base 0.
    virtual EDisplayFlags GetDisplayFlags() const;
    virtual void OnPopUpPropReadFromFile(wxCommandEvent& event);
    virtual void OnPopUpPropWriteToFile(wxCommandEvent& event);
    virtual void OnPopUpPropAttachCallback(wxCommandEvent& event);
    virtual void OnPopUpPropDetachCallback(wxCommandEvent& event);
    virtual void OnPopUpPropPlotInFeatureValueVsTimePlot(wxCommandEvent& event);
    virtual void OnPopUpWizard(wxCommandEvent& event);
    // After every value change of a grid property, also one without item or with a refused write.
    virtual void OnPropertyChangedCustom(wxPropertyGridEvent& event);
    // One refresh tick of the grid and of what the frame shows beside it.
    virtual void OnPropertyGridTimer() = 0;
    // After every right click on a grid property (not on an empty area).
    virtual void OnPropertyRightClickedCustom(wxPropertyGridEvent& event);
    virtual void OnPropertySelectedCustom(wxPropertyGridEvent& event);
    // Every timer event of the frame; base: OnPropertyGridTimer for timer id 0.
    virtual void OnTimerCustom(wxTimerEvent& event);
    // Base: false.
    virtual bool ShowFeatureChangeTimeConsumption() const;
    // Base: true.
    virtual bool ShowPropGridMethodExecutionErrors() const;
    // Base: false.
    virtual bool ShowStatusBarTooltip() const;
    virtual bool WizardAOISupported() const;
    // Appends text to the log window in the frame's error style.
    virtual void WriteErrorMessage(const wxString& text) = 0;
    // Appends text to the log window in style; nothing while there is no log window.
    virtual void WriteLogMessage(const wxString& text, const wxTextAttr& style) = 0;

protected:
    // The handlers of the event table.
    void OnTimer(wxTimerEvent& event);
    void OnPopUpPropForceRefresh(wxCommandEvent& event);
    void OnPopUpPropCopyToClipboard(wxCommandEvent& event);
    void OnPopUpPropSetFromClipboard(wxCommandEvent& event);
    void OnPopUpPropRestoreDefault(wxCommandEvent& event);
    void OnPopUpPropAppendValue(wxCommandEvent& event);
    void OnPopUpPropDeleteValue(wxCommandEvent& event);
    void OnPopUpPropSetMultiple_FixedValue(wxCommandEvent& event);
    void OnPopUpPropSetMultiple_FromToRange(wxCommandEvent& event);
    void OnChangePropGridMethodParameterDelimiter(wxCommandEvent& event);
    // Menu entry 6002 and the button of a method's grid item.
    void OnExecutePropGridMethod(wxCommandEvent& event);
    void OnPopUpDetailedFeatureInfo(wxCommandEvent& event);
    void OnPropertyChanged(wxPropertyGridEvent& event);
    void OnPropertyRightClicked(wxPropertyGridEvent& event);
    void OnPropertySelected(wxPropertyGridEvent& event);
    void OnPropertyGridItemExpandedOrCollapsed(wxPropertyGridEvent& event);

    // Texts in the log window's information style (the button-text colour).
    void LogMessage(const wxString& text);
    // A modal box without parent with an OK button and the information icon.
    static void ShowErrorBox(const wxString& text, const wxString& caption);
    // The grid's selected property and its item; null when there is none.
    wxPGProperty* GetSelectedProperty() const;
    PropData* GetSelectedItem() const;
    // The label of an item in messages.
    wxString LabelOf(const PropData& item) const;
    // Sets elements first … last of the selected 32-bit vector property to one value (isRange false) or to a linear
    // ramp, as the user chooses in a ValuesFromUserDlg; pName names the handler in the messages.
    void SetMultipleElements(bool isRange, const char* pName);

    // Created by the concrete frame (window id 6001); owned by its parent window.
    wxPropertyGridManager* m_pPropGridManager = nullptr;
    wxTimer m_propGridUpdateTimer;
    // When the running feature change started (Seams::clock(), microseconds).
    int64_t m_stopWatchStartUs = 0;

private:
    friend class PropGridUpdateTimerSuspendScope;

    wxDECLARE_EVENT_TABLE();
};

// Stops the property grid's refresh timer for the scope, when the window is a PropGridFrameBase; starts it again
// (750 ms, continuous) at the end, whether or not it ran before.
class PropGridUpdateTimerSuspendScope
{
public:
    explicit PropGridUpdateTimerSuspendScope(wxWindow* pWindow);
    ~PropGridUpdateTimerSuspendScope();
    PropGridUpdateTimerSuspendScope(const PropGridUpdateTimerSuspendScope&) = delete;
    PropGridUpdateTimerSuspendScope& operator=(const PropGridUpdateTimerSuspendScope&) = delete;

private:
    PropGridFrameBase* m_pFrame;
};
