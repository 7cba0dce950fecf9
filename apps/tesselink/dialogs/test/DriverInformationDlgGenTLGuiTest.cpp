// The driver information dialog over GenTL producers, in the test program's own network: the GenTL driver's own
// producer keeps an ignore table (its "GEV" ignored at opening by the scripted camera's fixture, one interface "lo"),
// the scripted producer is switched by a producer configuration (interfaces of the types "GEV", "U3V" and twice
// "CXP"). The check boxes are clicked as the user clicks them.
#include "DialogParentFrame.h"
#include "DriverInformationDlg.h"
#include "EventPump.h"
#include "GtkSupport.h"
#include "ModalDialog.h"
#include "PictureSearch.h"
#include "Screenshot.h"
#include "ScopedSeam.h"
#include "ScriptedGenICamCamera.h"
#include "ScriptedUserPrompt.h"
#include "TesselinkGuiTest.h"
#include "dialogPictures.h"
#include "privateNetwork.h"

#include "gentlcommon/GenTL.h"

#include <gtest/gtest.h>

#include <wx/eventfilter.h>
#include <wx/progdlg.h>
#include <wx/settings.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace driverInformationDlgGenTLGuiTest {
namespace {

namespace va = Vexlor::acquire;

constexpr uint64_t kGenTLDlgTextBytes = 64;
constexpr uint64_t kGenTLDlgSystemIDsAddress = 0x100;
constexpr uint64_t kGenTLDlgInterfaceIDAddress = 0x100;
constexpr uint64_t kGenTLDlgInterfaceTypeAddress = 0x140;

// The text, NUL-padded to a string register's length.
std::string genTLDlgPadded(const std::string& text)
{
    std::string bytes = text;
    bytes.resize(kGenTLDlgTextBytes, '\0');
    return bytes;
}

std::string genTLDlgStringReg(const std::string& name, uint64_t address, const std::string& index = "")
{
    return "<StringReg Name=\"" + name + "\"><Address>" + std::to_string(address) + "</Address>" +
           (index.empty() ? ""
                          : "<pIndex Offset=\"" + std::to_string(kGenTLDlgTextBytes) + "\">" + index + "</pIndex>") +
           "<Length>" + std::to_string(kGenTLDlgTextBytes) +
           "</Length><AccessMode>RO</AccessMode><pPort>Device</pPort></StringReg>";
}

// An interface of the scripted producer: its ID and its technology as the producer reports it.
struct GenTLDlgInterface
{
    std::string id;
    std::string type;
};

// Gives the scripted producer a system description with display name, vendor, TLFileName, TLPath and an interface
// selector over the interfaces, and each interface a description with its ID and type. The first interface is the
// scripted camera's own.
// extraFeatures: more features of the system description's SystemControl category, as pairs of name and definition
// (their registers read 0).
void scriptGenTLDlgProducer(zv::test::CScriptedProducerClient& client, const std::string& tlFileName,
                            const std::string& tlPath, const std::vector<GenTLDlgInterface>& interfaces,
                            const std::vector<std::pair<std::string, std::string>>& extraFeatures = {})
{
    std::string extraNames;
    std::string extraDefinitions;
    for (const auto& [name, definition] : extraFeatures) {
        extraNames += "<pFeature>" + name + "</pFeature>";
        extraDefinitions += definition;
    }
    const std::string system =
        "<RegisterDescription ModelName=\"ScriptedTL\" VendorName=\"Scripted\">"
        "<Category Name=\"Root\"><pFeature>SystemControl</pFeature></Category>"
        "<Category Name=\"SystemControl\"><pFeature>TLDisplayName</pFeature><pFeature>TLVendorName</pFeature>"
        "<pFeature>TLFileName</pFeature><pFeature>TLPath</pFeature><pFeature>InterfaceUpdateList</pFeature>"
        "<pFeature>InterfaceSelector</pFeature><pFeature>InterfaceID</pFeature>" +
        extraNames + "</Category>"
        "<Command Name=\"InterfaceUpdateList\"><pValue>InterfaceUpdateListReg</pValue><CommandValue>1</CommandValue>"
        "</Command>"
        "<IntReg Name=\"InterfaceUpdateListReg\"><Address>0x0</Address><Length>4</Length><AccessMode>WO</AccessMode>"
        "<pPort>Device</pPort><Sign>Unsigned</Sign><Endianess>LittleEndian</Endianess></IntReg>"
        "<Integer Name=\"InterfaceSelector\"><pValue>InterfaceSelectorReg</pValue><Min>0</Min><Max>" +
        std::to_string(interfaces.size() - 1) +
        "</Max></Integer>"
        "<IntReg Name=\"InterfaceSelectorReg\"><Address>0x10</Address><Length>4</Length><AccessMode>RW</AccessMode>"
        "<pPort>Device</pPort><Sign>Unsigned</Sign><Endianess>LittleEndian</Endianess></IntReg>" +
        genTLDlgStringReg("TLDisplayName", 0x20) + genTLDlgStringReg("TLVendorName", 0x60) +
        genTLDlgStringReg("TLFileName", 0xA0) + genTLDlgStringReg("TLPath", 0x400) +
        genTLDlgStringReg("InterfaceID", kGenTLDlgSystemIDsAddress, "InterfaceSelector") + extraDefinitions +
        "<Port Name=\"Device\"/></RegisterDescription>";
    client.setDescription(SCRIPTED_MODULE_SYSTEM, "", "SystemModule.xml", system);
    client.setRegisters(SCRIPTED_MODULE_SYSTEM, "", 0x0, std::string(0x20, '\0'));
    client.setRegisters(SCRIPTED_MODULE_SYSTEM, "", 0x20, genTLDlgPadded("Scripted producer"));
    client.setRegisters(SCRIPTED_MODULE_SYSTEM, "", 0x60, genTLDlgPadded("Scripted"));
    client.setRegisters(SCRIPTED_MODULE_SYSTEM, "", 0xA0, genTLDlgPadded(tlFileName));
    client.setRegisters(SCRIPTED_MODULE_SYSTEM, "", 0x400, genTLDlgPadded(tlPath));
    for (size_t i = 0; i < interfaces.size(); ++i) {
        const GenTLDlgInterface& entry = interfaces[i];
        if (i > 0)
            client.addInterface(entry.id);
        client.setRegisters(SCRIPTED_MODULE_SYSTEM, "", kGenTLDlgSystemIDsAddress + i * kGenTLDlgTextBytes,
                            genTLDlgPadded(entry.id));
        const std::string description =
            "<RegisterDescription ModelName=\"ScriptedInterface\" VendorName=\"Scripted\">"
            "<Category Name=\"Root\"><pFeature>InterfaceControl</pFeature></Category>"
            "<Category Name=\"InterfaceControl\"><pFeature>InterfaceID</pFeature><pFeature>InterfaceType</pFeature>"
            "<pFeature>DeviceSelector</pFeature></Category>" +
            genTLDlgStringReg("InterfaceID", kGenTLDlgInterfaceIDAddress) +
            genTLDlgStringReg("InterfaceType", kGenTLDlgInterfaceTypeAddress) +
            "<IntReg Name=\"DeviceSelector\"><Address>0x10</Address><Length>4</Length><AccessMode>RW</AccessMode>"
            "<pPort>Device</pPort><Sign>Unsigned</Sign><Endianess>LittleEndian</Endianess></IntReg>"
            "<Port Name=\"Device\"/></RegisterDescription>";
        client.setDescription(SCRIPTED_MODULE_INTERFACE, entry.id, "InterfaceModule.xml", description);
        client.setRegisters(SCRIPTED_MODULE_INTERFACE, entry.id, 0x0, std::string(0x20, '\0'));
        client.setRegisters(SCRIPTED_MODULE_INTERFACE, entry.id, kGenTLDlgInterfaceIDAddress, genTLDlgPadded(entry.id));
        client.setRegisters(SCRIPTED_MODULE_INTERFACE, entry.id, kGenTLDlgInterfaceTypeAddress,
                            genTLDlgPadded(entry.type));
    }
}

// Calls onShown for every window that is shown while it exists.
class ShownWindowRecorder : public wxEventFilter
{
public:
    explicit ShownWindowRecorder(std::function<void(wxWindow*)> onShown) : m_onShown(std::move(onShown))
    {
        wxEvtHandler::AddFilter(this);
    }
    ~ShownWindowRecorder() override { wxEvtHandler::RemoveFilter(this); }
    ShownWindowRecorder(const ShownWindowRecorder&) = delete;
    ShownWindowRecorder& operator=(const ShownWindowRecorder&) = delete;

    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_SHOW && static_cast<wxShowEvent&>(event).IsShown())
            m_onShown(dynamic_cast<wxWindow*>(event.GetEventObject()));
        return Event_Skip;
    }

private:
    std::function<void(wxWindow*)> m_onShown;
};

// The scripted producer as the tests see it.
constexpr const char* kGenTLDlgScriptedFile = "scriptedCamera.cti";
constexpr const char* kGenTLDlgScriptedLabel = "Scripted producer(Scripted)(scriptedCamera.cti)";
constexpr const char* kGenTLDlgOwnInterface = "00:00:00:00:00:00_lo(lo)";
// The state pictures: mixed, checked, unchecked.
constexpr int kGenTLDlgMixed = 0;
constexpr int kGenTLDlgChecked = 1;
constexpr int kGenTLDlgUnchecked = 2;

class DriverInformationDlgGenTLTest : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        if (!zvtest::isInPrivateNetwork())
            GTEST_SKIP() << "no network namespace of its own: the GenTL driver would look for cameras outside";
        TesselinkGuiTest::SetUp();
        removeGenTLDlgProducerConfigurations();
        m_scripted.emplace();
        // The own producer joins the scripted one on the producer search path.
        const std::string ownProducer = quandortest::sandbox() + "/scriptedGenICamProducer/zvGenTLProducer.cti";
        std::filesystem::remove(ownProducer);
        std::filesystem::create_symlink(ZV_OWN_PRODUCER_FILE, ownProducer);
        scriptGenTLDlgProducer(m_scripted->client(), "", std::string("/opt/scripted/") + kGenTLDlgScriptedFile,
                               {{"ScriptedIF", "GEV"}, {"U3VIF", "U3V"}, {"CXPIF1", "CXP"}, {"CXPIF2", "CXP"}},
                               extraSystemFeatures());
        m_manager.emplace();
        m_manager->updateDeviceList();
        m_pFrame = new DialogParentFrame();
        showAndPaint(m_pFrame);
    }
    // Features the scripted producer's system description has beyond the common ones.
    virtual std::vector<std::pair<std::string, std::string>> extraSystemFeatures() const { return {}; }

    void TearDown() override
    {
        destroyAllWindows();
        m_manager.reset();
        TesselinkGuiTest::TearDown();
        m_scripted.reset();
        removeGenTLDlgProducerConfigurations();
    }

    // The GenTL driver keeps its producer configurations in a file of the process's data folder: each test starts
    // without one.
    static void removeGenTLDlgProducerConfigurations()
    {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(quandortest::sandbox()))
            if (entry.path().filename() == "GenTLProducerConfigurationData.xml")
                found.push_back(entry.path());
        for (const auto& path : found)
            std::filesystem::remove(path);
    }

    static va::Component drivers()
    {
        int32_t hDriver = -1;
        EXPECT_EQ(DMR_FindList(-1, "virelo", va::dmltDeviceDriverLib, 0, &hDriver), 0);
        return va::Component(hDriver).parent();
    }
    std::unique_ptr<DriverInformationDlg> makeDialog()
    {
        return std::make_unique<DriverInformationDlg>(m_pFrame, "Current Driver, Interface and Device Information",
                                                      drivers(), *m_manager, "None", "0.0");
    }
    static wxTreeCtrl& treeOf(wxDialog& dialog)
    {
        auto* const pTree = dynamic_cast<wxTreeCtrl*>(dialog.FindWindow(DriverInformationDlg::kTreeCtrlId));
        if (pTree == nullptr)
            throw std::runtime_error("no tree");
        return *pTree;
    }
    static std::vector<wxTreeItemId> childrenOf(const wxTreeCtrl& tree, const wxTreeItemId& item)
    {
        std::vector<wxTreeItemId> items;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = tree.GetFirstChild(item, cookie); child.IsOk();
             child = tree.GetNextChild(item, cookie))
            items.push_back(child);
        return items;
    }
    // Every item below item (not item itself), depth first.
    static std::vector<wxTreeItemId> allBelow(const wxTreeCtrl& tree, const wxTreeItemId& item)
    {
        std::vector<wxTreeItemId> items;
        for (const wxTreeItemId& child : childrenOf(tree, item)) {
            items.push_back(child);
            for (const wxTreeItemId& below : allBelow(tree, child))
                items.push_back(below);
        }
        return items;
    }
    // The first item of that label anywhere in the tree; fails the test when there is none.
    static wxTreeItemId itemLabelled(const wxTreeCtrl& tree, const wxString& label)
    {
        for (const wxTreeItemId& item : allBelow(tree, tree.GetRootItem()))
            if (tree.GetItemText(item) == label)
                return item;
        ADD_FAILURE() << "no item " << label;
        return wxTreeItemId();
    }
    static wxTreeItemId childLabelled(const wxTreeCtrl& tree, const wxTreeItemId& parent, const wxString& label)
    {
        for (const wxTreeItemId& item : childrenOf(tree, parent))
            if (tree.GetItemText(item) == label)
                return item;
        ADD_FAILURE() << "no item " << label << " below " << tree.GetItemText(parent);
        return wxTreeItemId();
    }
    static wxTreeItemId ownProducer(const wxTreeCtrl& tree)
    {
        for (const wxTreeItemId& item : allBelow(tree, tree.GetRootItem()))
            if (tree.GetItemText(item).EndsWith("(praxen.cti)"))
                return item;
        ADD_FAILURE() << "no item of the own producer";
        return wxTreeItemId();
    }
    // Clicks the item's check box with the mouse: the state picture stands just before the item's text.
    static void clickCheckBox(wxTreeCtrl& tree, const wxTreeItemId& item)
    {
        tree.EnsureVisible(item);
        pumpPending();
        wxRect text;
        ASSERT_TRUE(tree.GetBoundingRect(item, text, true));
        const int before = tree.GetItemState(item);
        wxUIActionSimulator simulator;
        simulator.MouseMove(tree.ClientToScreen(wxPoint(text.GetLeft() - 9, text.GetTop() + text.GetHeight() / 2)));
        pumpPending();
        simulator.MouseClick();
        ASSERT_TRUE(pumpUntil([&] { return tree.GetItemState(item) != before; }))
            << "the click did not reach " << tree.GetItemText(item);
    }
    // Shows the dialog modally, runs act inside its loop, then ends it with the button (0: the close box).
    static int runAndEnd(DriverInformationDlg& dialog, int button, const std::function<void(wxTreeCtrl&)>& act)
    {
        return showModalAndAct(dialog, [&] {
            act(treeOf(dialog));
            if (button != 0)
                clickButton(dialog.FindWindow(button));
            else
                requestClose(&dialog);
        });
    }

    // The own producer's view of the scan configuration.
    struct OwnScanState
    {
        std::string gevFlag;
        std::string behaviour;
        int masterBehaviour;
        bool operator==(const OwnScanState&) const = default;
    };
    static std::unique_ptr<va::GenICam::SystemModule> ownModule()
    {
        for (long long index = 0; index < va::GenICam::SystemModule::getSystemModuleCount(); ++index) {
            auto pModule = std::make_unique<va::GenICam::SystemModule>(index);
            if (pModule->zvInterfaceTechnologyToIgnoreEnable.isValid())
                return pModule;
        }
        throw std::runtime_error("no own producer");
    }
    static OwnScanState ownScanState()
    {
        const auto pModule = ownModule();
        pModule->zvInterfaceTechnologyToIgnoreSelector.writeS("GEV");
        pModule->interfaceSelector.write(0);
        return {pModule->zvInterfaceTechnologyToIgnoreEnable.read() == 1 ? "1" : "0",
                pModule->zvDeviceUpdateListBehaviour.readS(),
                va::GenICam::GenTLDriverConfigurator().masterEnumerationBehaviour.read()};
    }

    std::optional<ScriptedGenICamCamera> m_scripted;
    std::optional<va::DeviceManager> m_manager;
    DialogParentFrame* m_pFrame = nullptr;
};

// Check boxes stand on producers, technologies and interfaces only: the own producer's technology and interface,
// the scripted producer and its interfaces; "CXP" is a bold technology without a box with both its interfaces.
TEST_F(DriverInformationDlgGenTLTest, ShowsTheProducersWithTheirTechnologiesAndInterfaces)
{
    const auto pDialog = makeDialog();
    wxTreeCtrl& tree = treeOf(*pDialog);
    const wxTreeItemId producer = itemLabelled(tree, kGenTLDlgScriptedLabel);
    ASSERT_TRUE(producer.IsOk());
    EXPECT_EQ(tree.GetItemState(producer), kGenTLDlgChecked);
    std::vector<wxString> technologies;
    for (const wxTreeItemId& item : childrenOf(tree, producer)) {
        technologies.push_back(tree.GetItemText(item));
        EXPECT_TRUE(tree.IsBold(item)) << tree.GetItemText(item);
        EXPECT_EQ(tree.GetItemState(item), wxTREE_ITEMSTATE_NONE) << tree.GetItemText(item);
    }
    EXPECT_EQ(technologies, (std::vector<wxString>{"GigEVision", "USB3Vision", "CXP"}));
    const wxTreeItemId cxp = childLabelled(tree, producer, "CXP");
    std::vector<wxString> cxpInterfaces;
    for (const wxTreeItemId& item : childrenOf(tree, cxp)) {
        cxpInterfaces.push_back(tree.GetItemText(item));
        EXPECT_EQ(tree.GetItemState(item), kGenTLDlgChecked) << "checked without a producer configuration";
    }
    EXPECT_EQ(cxpInterfaces, (std::vector<wxString>{"CXPIF1", "CXPIF2"}));

    const wxTreeItemId own = ownProducer(tree);
    ASSERT_TRUE(own.IsOk());
    EXPECT_EQ(tree.GetItemState(own), wxTREE_ITEMSTATE_NONE) << "an ignore table without producer configuration";
    const wxTreeItemId gev = childLabelled(tree, own, "GigEVision");
    EXPECT_EQ(tree.GetItemState(gev), kGenTLDlgUnchecked) << "ignored at opening";
    EXPECT_EQ(tree.GetItemState(childLabelled(tree, gev, kGenTLDlgOwnInterface)), kGenTLDlgUnchecked);

    // Items that carry a box are exactly the ones with the dialog's data.
    for (const wxTreeItemId& item : allBelow(tree, tree.GetRootItem())) {
        if (tree.GetItemData(item) == nullptr) {
            EXPECT_EQ(tree.GetItemState(item), wxTREE_ITEMSTATE_NONE) << tree.GetItemText(item);
        }
    }
}

struct GenTLDlgEndCase
{
    const char* name;
    int button;
};
class DriverInformationDlgGenTLEnd : public DriverInformationDlgGenTLTest,
                                     public ::testing::WithParamInterface<GenTLDlgEndCase>
{
};

// While the dialog is open "GEV" is scanned and the master behaviour is ForceEnumerate; Cancel and the close box put
// back what was found at opening, even after a click.
TEST_P(DriverInformationDlgGenTLEnd, CancelAndTheCloseBoxRestoreTheScanConfiguration)
{
    const OwnScanState before = ownScanState();
    ASSERT_EQ(before.gevFlag, "1");
    const auto pDialog = makeDialog();
    const OwnScanState whileOpen = ownScanState();
    EXPECT_EQ(whileOpen.gevFlag, "0");
    EXPECT_EQ(whileOpen.behaviour, "NotConfigured");
    EXPECT_EQ(whileOpen.masterBehaviour, va::iebForceEnumerate);
    EXPECT_EQ(runAndEnd(*pDialog, GetParam().button,
                        [&](wxTreeCtrl& tree) {
                            clickCheckBox(tree, childLabelled(tree, ownProducer(tree), "GigEVision"));
                            clickCheckBox(tree, itemLabelled(tree, kGenTLDlgScriptedLabel));
                        }),
              wxID_CANCEL);
    EXPECT_EQ(ownScanState(), before);
    EXPECT_FALSE(va::GenICam::GenTLDriverConfigurator().hasProducerConfiguration(kGenTLDlgScriptedFile));
}

INSTANTIATE_TEST_SUITE_P(Ends, DriverInformationDlgGenTLEnd,
                         ::testing::Values(GenTLDlgEndCase{"Cancel", OkAndCancelDlg::widBtnCancel},
                                           GenTLDlgEndCase{"CloseBox", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A click on the ignored technology checks it with its interface; OK keeps "GEV" scanned, the interface
// "NotConfigured", and puts the master behaviour back.
TEST_F(DriverInformationDlgGenTLTest, OkKeepsATechnologyTheUserChecked)
{
    const OwnScanState before = ownScanState();
    const auto pDialog = makeDialog();
    EXPECT_EQ(runAndEnd(*pDialog, OkAndCancelDlg::widBtnOk,
                        [&](wxTreeCtrl& tree) {
                            const wxTreeItemId gev = childLabelled(tree, ownProducer(tree), "GigEVision");
                            clickCheckBox(tree, gev);
                            EXPECT_EQ(tree.GetItemState(gev), kGenTLDlgChecked);
                            EXPECT_EQ(tree.GetItemState(childLabelled(tree, gev, kGenTLDlgOwnInterface)),
                                      kGenTLDlgChecked);
                        }),
              wxID_OK);
    const OwnScanState after = ownScanState();
    EXPECT_EQ(after.gevFlag, "0");
    EXPECT_EQ(after.behaviour, "NotConfigured");
    EXPECT_EQ(after.masterBehaviour, before.masterBehaviour);
}

// Unchecking the configured producer unchecks its interfaces; OK makes its configuration with EnumerationEnable 0
// and no interface entries.
TEST_F(DriverInformationDlgGenTLTest, UncheckingTheConfiguredProducerDisablesIt)
{
    const auto pDialog = makeDialog();
    EXPECT_EQ(runAndEnd(*pDialog, OkAndCancelDlg::widBtnOk,
                        [&](wxTreeCtrl& tree) {
                            const wxTreeItemId producer = itemLabelled(tree, kGenTLDlgScriptedLabel);
                            clickCheckBox(tree, producer);
                            EXPECT_EQ(tree.GetItemState(producer), kGenTLDlgUnchecked);
                            for (const wxTreeItemId& technology : childrenOf(tree, producer))
                                for (const wxTreeItemId& item : childrenOf(tree, technology))
                                    EXPECT_EQ(tree.GetItemState(item), kGenTLDlgUnchecked) << tree.GetItemText(item);
                        }),
              wxID_OK);
    const va::GenICam::GenTLDriverConfigurator configurator;
    ASSERT_TRUE(configurator.hasProducerConfiguration(kGenTLDlgScriptedFile));
    const auto configuration = configurator.getProducerConfiguration(kGenTLDlgScriptedFile);
    EXPECT_EQ(configuration.enumerationEnable.read(), va::bFalse);
    EXPECT_TRUE(configuration.getInterfaceEnumerationBehaviours().empty());
}

// Unchecking one interface of the configured producer makes the producer mixed; OK creates that interface's entry
// with "ForceIgnore".
TEST_F(DriverInformationDlgGenTLTest, UncheckingOneConfiguredInterfaceIgnoresThatOne)
{
    const auto pDialog = makeDialog();
    EXPECT_EQ(runAndEnd(*pDialog, OkAndCancelDlg::widBtnOk,
                        [&](wxTreeCtrl& tree) {
                            const wxTreeItemId producer = itemLabelled(tree, kGenTLDlgScriptedLabel);
                            const wxTreeItemId u3v =
                                childLabelled(tree, childLabelled(tree, producer, "USB3Vision"), "U3VIF");
                            clickCheckBox(tree, u3v);
                            EXPECT_EQ(tree.GetItemState(u3v), kGenTLDlgUnchecked);
                            EXPECT_EQ(tree.GetItemState(producer), kGenTLDlgMixed);
                            EXPECT_EQ(tree.GetItemState(itemLabelled(tree, "CXPIF1")), kGenTLDlgChecked);
                        }),
              wxID_OK);
    const va::GenICam::GenTLDriverConfigurator configurator;
    ASSERT_TRUE(configurator.hasProducerConfiguration(kGenTLDlgScriptedFile));
    const auto behaviours =
        configurator.getProducerConfiguration(kGenTLDlgScriptedFile).getInterfaceEnumerationBehaviours();
    ASSERT_EQ(behaviours.size(), 1u);
    ASSERT_EQ(behaviours.count("U3VIF"), 1u);
    EXPECT_EQ(behaviours.at("U3VIF").readS(), "ForceIgnore");
}

// A producer feature that cannot be read while the tree is built fails the construction; the scan configuration
// changed at opening is back as it was.
TEST_F(DriverInformationDlgGenTLTest, AFailedTreeBuildRestoresTheScanConfiguration)
{
    const OwnScanState before = ownScanState();
    m_scripted->client().injectError("GCReadPort", 0, GC_ERR_IO, "scripted port failure");
    EXPECT_THROW(makeDialog(), va::VexlorRiruvurException);
    EXPECT_EQ(ownScanState(), before);
}

// A scripted producer whose interfaces take a device update list behaviour, as the own producer's do: the dialog
// refreshes its interface list when it opens.
class DriverInformationDlgGenTLUpdateList : public DriverInformationDlgGenTLTest
{
protected:
    std::vector<std::pair<std::string, std::string>> extraSystemFeatures() const override
    {
        return {{"zvDeviceUpdateListBehaviour",
                 "<Enumeration Name=\"zvDeviceUpdateListBehaviour\"><EnumEntry Name=\"NotConfigured\"><Value>0</Value>"
               "</EnumEntry><EnumEntry Name=\"ForceIgnore\"><Value>1</Value></EnumEntry><EnumEntry "
               "Name=\"ForceEnumerate\"><Value>2</Value></EnumEntry><pValue>zvDeviceUpdateListBehaviourReg</pValue>"
               "</Enumeration><IntReg Name=\"zvDeviceUpdateListBehaviourReg\"><Address>0x18</Address><Length>4</Length>"
               "<AccessMode>RW</AccessMode><pPort>Device</pPort><Sign>Unsigned</Sign><Endianess>LittleEndian"
               "</Endianess></IntReg>"}};
    }
};

// Its InterfaceUpdateList fails while the dialog opens: one warning box, and the dialog is still built.
TEST_F(DriverInformationDlgGenTLUpdateList, AFailingInterfaceUpdateListShowsOneWarning)
{
    ScriptedUserPrompt prompt;
    const ScopedPrompt scopedPrompt(prompt);
    prompt.expectMessage(wxOK, "Failed to configure interface technologies and specific interfaces to scan for devices");
    m_scripted->client().injectError("GCWritePort", 1, GC_ERR_IO, "scripted update failure");
    const auto pDialog = makeDialog();
    EXPECT_EQ(prompt.asked().size(), 1u);
    EXPECT_TRUE(itemLabelled(treeOf(*pDialog), kGenTLDlgScriptedLabel).IsOk());
}

// The own producer with two interfaces of one technology: the loopback adapter and an alias of it.
class DriverInformationDlgGenTLTwoInterfaces : public DriverInformationDlgGenTLTest
{
protected:
    void SetUp() override
    {
        if (!zvtest::isInPrivateNetwork())
            GTEST_SKIP() << "no network namespace of its own: the GenTL driver would look for cameras outside";
        m_pAlias = std::make_unique<zvtest::CLoopbackAlias>("127.0.0.2");
        if (!m_pAlias->isAdded())
            GTEST_SKIP() << "no second address on the loopback adapter";
        DriverInformationDlgGenTLTest::SetUp();
    }
    void TearDown() override
    {
        DriverInformationDlgGenTLTest::TearDown();
        m_pAlias.reset();
    }

    static std::vector<std::string> ownBehaviours()
    {
        const auto pModule = ownModule();
        std::vector<std::string> behaviours;
        for (int64_t index = 0; index <= pModule->interfaceSelector.getMaxValue(); ++index) {
            pModule->interfaceSelector.write(index);
            behaviours.push_back(pModule->zvDeviceUpdateListBehaviour.readS());
        }
        return behaviours;
    }
    static std::string ownGevFlag() { return ownScanState().gevFlag; }

    std::unique_ptr<zvtest::CLoopbackAlias> m_pAlias;
};

// The progress box names both interfaces, and both stand below the ignored technology, unchecked.
TEST_F(DriverInformationDlgGenTLTwoInterfaces, ListsBothInterfacesOfTheIgnoredTechnology)
{
    std::vector<wxString> progressTexts;
    ShownWindowRecorder recorder([&](wxWindow* pWindow) {
        if (auto* pProgress = dynamic_cast<wxGenericProgressDialog*>(pWindow))
            progressTexts.push_back(pProgress->GetMessage());
    });
    const auto pDialog = makeDialog();
    wxTreeCtrl& tree = treeOf(*pDialog);
    const wxTreeItemId gev = childLabelled(tree, ownProducer(tree), "GigEVision");
    const std::vector<wxTreeItemId> interfaces = childrenOf(tree, gev);
    ASSERT_EQ(interfaces.size(), 2u);
    EXPECT_EQ(tree.GetItemState(gev), kGenTLDlgUnchecked);
    for (const wxTreeItemId& item : interfaces)
        EXPECT_EQ(tree.GetItemState(item), kGenTLDlgUnchecked) << tree.GetItemText(item);
    EXPECT_TRUE(std::any_of(progressTexts.begin(), progressTexts.end(), [](const wxString& text) {
        return text.StartsWith("Obtaining device information from 2 interfaces\n");
    })) << "progress boxes shown: " << progressTexts.size();
}

struct GenTLDlgTwoInterfaceCase
{
    const char* name;
    // Clicks on the technology's interfaces (0, 1) and the technology (-1), in order.
    std::vector<int> clicks;
    int technologyState;
    const char* gevFlagAfterOk;
    std::vector<std::string> behavioursAfterOk;
};
class DriverInformationDlgGenTLTwoInterfaceClicks : public DriverInformationDlgGenTLTwoInterfaces,
                                                    public ::testing::WithParamInterface<GenTLDlgTwoInterfaceCase>
{
};

// "GEV" is ignored at opening. Checking one interface makes the technology mixed: OK scans "GEV" with the other
// interface ignored by force. Checking both and unchecking them again: OK ignores "GEV" with both interfaces left to
// it. A click on the mixed technology checks it with both interfaces.
TEST_P(DriverInformationDlgGenTLTwoInterfaceClicks, OkWritesTheTechnologyAndInterfaceEntries)
{
    const auto pDialog = makeDialog();
    EXPECT_EQ(runAndEnd(*pDialog, OkAndCancelDlg::widBtnOk,
                        [&](wxTreeCtrl& tree) {
                            const wxTreeItemId gev = childLabelled(tree, ownProducer(tree), "GigEVision");
                            const std::vector<wxTreeItemId> interfaces = childrenOf(tree, gev);
                            ASSERT_EQ(interfaces.size(), 2u);
                            for (const int click : GetParam().clicks)
                                clickCheckBox(tree, click < 0 ? gev : interfaces[static_cast<size_t>(click)]);
                            EXPECT_EQ(tree.GetItemState(gev), GetParam().technologyState);
                        }),
              wxID_OK);
    EXPECT_EQ(ownGevFlag(), GetParam().gevFlagAfterOk);
    EXPECT_EQ(ownBehaviours(), GetParam().behavioursAfterOk);
}

INSTANTIATE_TEST_SUITE_P(
    Clicks, DriverInformationDlgGenTLTwoInterfaceClicks,
    ::testing::Values(
        GenTLDlgTwoInterfaceCase{"CheckOne", {0}, kGenTLDlgMixed, "0", {"NotConfigured", "ForceIgnore"}},
        GenTLDlgTwoInterfaceCase{"UncheckBoth", {0, 1, 0, 1}, kGenTLDlgUnchecked, "1", {"NotConfigured", "NotConfigured"}},
        GenTLDlgTwoInterfaceCase{"MixedThenTechnology", {0, -1}, kGenTLDlgChecked, "0", {"NotConfigured", "NotConfigured"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct GenTLDlgPictureCase
{
    const char* name;
    const char* theme;
    bool isDark;
};
class DriverInformationDlgGenTLPictures : public DriverInformationDlgGenTLTest,
                                          public ::testing::WithParamInterface<GenTLDlgPictureCase>
{
};

// On the screen the check box pictures are drawn just before the texts of the producer, technology and interface
// items, and nowhere before the other items; the dark appearance draws the dark variants.
TEST_P(DriverInformationDlgGenTLPictures, AreDrawnOnlyBeforeCheckableItems)
{
    const ScopedGtkTheme theme(GetParam().theme);
    ASSERT_EQ(wxSystemSettings::GetAppearance().IsDark(), GetParam().isDark);
    const auto pDialog = makeDialog();
    showAndPaint(pDialog.get());
    EXPECT_EQ(pDialog->GetSize(), wxSize(700, 800));
    wxTreeCtrl& tree = treeOf(*pDialog);
    // One interface unchecked: the producer shows the mixed picture.
    clickCheckBox(tree, itemLabelled(tree, "U3VIF"));
    ASSERT_EQ(tree.GetItemState(itemLabelled(tree, kGenTLDlgScriptedLabel)), kGenTLDlgMixed);
    pumpPending();
    const wxImage shot = takeScreenshot(&tree, std::string("gentl_") + GetParam().name);
    // The pictures of the appearance, by state, as the tree scales them.
    const auto picture = [&](const uint8_t* pLight, size_t lightSize, const uint8_t* pDark, size_t darkSize) {
        return (GetParam().isDark ? wxBitmap::NewFromPNGData(pDark, darkSize)
                                  : wxBitmap::NewFromPNGData(pLight, lightSize))
            .ConvertToImage()
            .Scale(16, 16);
    };
    const wxImage pictures[] = {picture(zv::checkbox_undefined_png, zv::checkbox_undefined_pngSize,
                                        zv::checkbox_undefined_inv_png, zv::checkbox_undefined_inv_pngSize),
                                picture(zv::checkbox_checked_png, zv::checkbox_checked_pngSize,
                                        zv::checkbox_checked_inv_png, zv::checkbox_checked_inv_pngSize),
                                picture(zv::checkbox_unchecked_png, zv::checkbox_unchecked_pngSize,
                                        zv::checkbox_unchecked_inv_png, zv::checkbox_unchecked_inv_pngSize)};
    int checkable = 0;
    for (const wxTreeItemId& item : allBelow(tree, tree.GetRootItem())) {
        wxRect text;
        if (!tree.GetBoundingRect(item, text, true) || text.GetBottom() >= shot.GetHeight())
            continue;
        SCOPED_TRACE(tree.GetItemText(item).ToStdString());
        // The row before the item's text, where the state picture stands.
        const wxRect before(std::max(0, text.GetLeft() - 24), text.GetTop() - 4, std::min(24, text.GetLeft()),
                            text.GetHeight() + 8);
        const int state = tree.GetItemState(item);
        for (int shown = 0; shown < 3; ++shown)
            EXPECT_EQ(findOpaquePicture(shot, before, pictures[shown], 8).has_value(), shown == state) << shown;
        checkable += state != wxTREE_ITEMSTATE_NONE;
    }
    EXPECT_EQ(checkable, 7) << "the own technology and interface, the scripted producer and its four interfaces";
}

INSTANTIATE_TEST_SUITE_P(Themes, DriverInformationDlgGenTLPictures,
                         ::testing::Values(GenTLDlgPictureCase{"Light", "Adwaita", false},
                                           GenTLDlgPictureCase{"Dark", "Adwaita:dark", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace driverInformationDlgGenTLGuiTest
