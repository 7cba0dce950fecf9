#pragma once

#include "EventPump.h"
#include "GlobalDataStorage.h"
#include "PropData.h"
#include "PropTree.h"
#include "TesselinkGuiTest.h"
#include "vexlorTestEnvironment.h"
#include "wxSpinCtrlDbl.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <wx/frame.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/propgrid.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A frame with nothing but a property grid manager of one page, as the viewer's frame builds it, which hands the
// user's edits to the items as the viewer's frame does: a changed grid property's item writes the value back
// (its error texts are kept), an expanded or collapsed one is told.
class PropGridTestFrame : public wxFrame
{
public:
    PropGridTestFrame() : wxFrame(nullptr, wxID_ANY, "Property grid", wxPoint(10, 10), wxSize(560, 640))
    {
        m_pManager = new wxPropertyGridManager(this, 6001, wxDefaultPosition, wxDefaultSize,
                                               wxPG_BOLD_MODIFIED | wxPG_SPLITTER_AUTO_CENTER | wxPG_TOOLTIPS |
                                                   wxPG_DESCRIPTION);
        m_pManager->AddPage("Devices");
        m_pManager->Bind(wxEVT_PG_CHANGED, &PropGridTestFrame::OnChanged, this);
        m_pManager->Bind(wxEVT_PG_CHANGING, &PropGridTestFrame::OnSelectedOrChanging, this);
        m_pManager->Bind(wxEVT_PG_SELECTED, &PropGridTestFrame::OnSelectedOrChanging, this);
        m_pManager->Bind(wxEVT_PG_ITEM_EXPANDED, &PropGridTestFrame::OnExpandedOrCollapsed, this);
        m_pManager->Bind(wxEVT_PG_ITEM_COLLAPSED, &PropGridTestFrame::OnExpandedOrCollapsed, this);
    }

    wxPropertyGridManager* manager() const { return m_pManager; }
    wxPropertyGridPage* page() const { return m_pManager->GetPage(0); }
    wxPropertyGrid* grid() const { return m_pManager->GetGrid(); }
    // The error text of every write-back, in order.
    const std::vector<wxString>& writeBackErrors() const { return m_errors; }

private:
    void OnChanged(wxPropertyGridEvent& event)
    {
        auto* const pItem = static_cast<PropData*>(event.GetProperty()->GetClientData());
        if (pItem == nullptr)
            return;
        wxString errorText;
        pItem->UpdatePropData(errorText);
        m_errors.push_back(errorText);
    }
    // The viewer's frame reads the item of a selected or changing grid property.
    void OnSelectedOrChanging(wxPropertyGridEvent& event)
    {
        if (event.GetProperty() == nullptr)
            return;
        if (const auto* const pItem = static_cast<const PropData*>(event.GetProperty()->GetClientData()))
            m_lastTouchedHandle = pItem->GetComponent().hObj();
    }
    void OnExpandedOrCollapsed(wxPropertyGridEvent& event)
    {
        if (auto* const pItem = static_cast<PropData*>(event.GetProperty()->GetClientData()))
            pItem->OnExpand();
    }

    wxPropertyGridManager* m_pManager;
    std::vector<wxString> m_errors;
    int m_lastTouchedHandle = -1;
};

// The text field the user types into while the grid edits an item: the editor itself, or the text field of the
// spin editor of numbers. Null while nothing is edited.
inline wxTextCtrl* editorTextCtrl(const wxPropertyGrid* pGrid)
{
    wxWindow* const pEditor = pGrid->GetEditorControl();
    if (auto* const pSpin = dynamic_cast<wxSpinCtrlDbl*>(pEditor))
        return pSpin->GetTextCtrl();
    return dynamic_cast<wxTextCtrl*>(pEditor);
}

// The window tests of the property grid: the viewer's window fixture with a device manager over the simulated
// camera, whose setting "Base" gets lists of the test's own with the driver's rights (vexlorTestEnvironment.h).
class PropGridGuiTest : public TesselinkGuiTest
{
protected:
    void TearDown() override
    {
        destroyAllWindows();
        m_manager.reset();
        TesselinkGuiTest::TearDown();
    }

    Vexlor::acquire::DeviceManager& manager()
    {
        if (!m_manager)
            m_manager.emplace();
        return *m_manager;
    }
    // The simulated camera VD000001; fails the test when it is missing.
    Vexlor::acquire::Device& camera()
    {
        Vexlor::acquire::Device* const pDev =
            manager().getDevice(Vexlor::acquire::dmdsmSerial, vexlortest::kCameraSerial);
        if (pDev == nullptr)
            throw std::runtime_error("no simulated camera");
        return *pDev;
    }
    // The camera's setting "Base" (opening the camera).
    HOBJ baseSetting()
    {
        return static_cast<HOBJ>(
            Vexlor::acquire::DeviceComponentLocator(&camera(), Vexlor::acquire::dmltSetting, "Base").searchBase());
    }
    // A list of the test's own appended to the camera's setting "Base".
    HOBJ fixtureList(const std::string& name = "Fixture") { return vexlortest::addList(baseSetting(), name); }
    // The test frame, shown and painted.
    PropGridTestFrame* createTestFrame()
    {
        auto* const pFrame = new PropGridTestFrame();
        showAndPaint(pFrame);
        return pFrame;
    }

private:
    std::optional<Vexlor::acquire::DeviceManager> m_manager;
};

// A method that does nothing; a callback that refuses every access.
inline int doNothingMethod(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t)
{
    return 0;
}

inline int refuseAccess(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t)
{
    return 1;
}

// A callback of the property tree attached to one property for the test's scope.
class ScopedAccessCallback
{
public:
    // pUserData: the first user record of the calls (a pointer).
    ScopedAccessCallback(HOBJ hProp, int type, ZvMethodFunction pFunction, void* pUserData = nullptr) : m_hProp(hProp)
    {
        const ParamRecord userData = zv::treecalls::pointerRecord(pUserData);
        EXPECT_EQ(zvCompCreateCallback(type, pFunction, &userData, 1, &m_hCallback, zv::treecalls::kCallerFlag), 0);
        EXPECT_EQ(zvCompAttachCallback(hProp, m_hCallback, zv::treecalls::kCallerFlag), 0);
    }
    ~ScopedAccessCallback()
    {
        zvCompDetachCallback(m_hProp, m_hCallback, zv::treecalls::kCallerFlag);
        zvCompDeleteCallback(m_hCallback, zv::treecalls::kCallerFlag);
    }
    ScopedAccessCallback(const ScopedAccessCallback&) = delete;
    ScopedAccessCallback& operator=(const ScopedAccessCallback&) = delete;

private:
    HOBJ m_hProp;
    uint64_t m_hCallback = 0;
};

// The fixture list drawn as a property tree on the test frame's page.
class PropTreeGuiTest : public PropGridGuiTest
{
protected:
    void SetUp() override
    {
        PropGridGuiTest::SetUp();
        m_pFrame = createTestFrame();
        m_hList = fixtureList();
    }
    void TearDown() override
    {
        m_pTree.reset();
        delete GlobalDataStorage::Instance();
        PropGridGuiTest::TearDown();
    }

    HOBJ property(const std::string& name, int type, uint32_t flags = vexlortest::kReadWrite)
    {
        return vexlortest::addProperty(m_hList, name, type, flags);
    }
    static void represent(HOBJ hProp, TComponentRepresentation representation)
    {
        zv::treecalls::setUIntParam(hProp, pidRepresentation, prtRepresentation, representation);
    }
    // The fixture list drawn as a tree with these flags (a tree drawn before is dropped first).
    PropTree& draw(EDisplayFlags flags = dfNone)
    {
        m_pTree.reset();
        m_pTree = std::make_unique<PropTree>(static_cast<int>(m_hList), nullptr, m_pFrame->page(), flags);
        m_pTree->Draw(false);
        pumpPending();
        return *m_pTree;
    }
    // Refreshes the drawn tree as the refresh timer does.
    void refresh()
    {
        m_pTree->Draw(false);
        pumpPending();
    }
    wxPGProperty* gridItemOf(HOBJ hObj) const
    {
        const PropData* const pItem = m_pTree->GetPropData(static_cast<int>(hObj));
        return pItem != nullptr ? pItem->GetGridItem() : nullptr;
    }
    // The user changes the grid item's value: the grid's changed event reaches the item's write-back.
    void change(wxPGProperty* pGridItem, const wxString& text)
    {
        ASSERT_NE(pGridItem, nullptr);
        const size_t before = m_pFrame->writeBackErrors().size();
        m_pFrame->grid()->ChangePropertyValue(pGridItem, wxVariant(text));
        ASSERT_TRUE(pumpUntil([&] { return m_pFrame->writeBackErrors().size() > before; }));
    }
    wxString lastError() const
    {
        return m_pFrame->writeBackErrors().empty() ? wxString("<none>") : m_pFrame->writeBackErrors().back();
    }

    PropGridTestFrame* m_pFrame = nullptr;
    HOBJ m_hList = 0;
    std::unique_ptr<PropTree> m_pTree;
};
