/*
 * Checks how the features of a GenTL module itself reach the property tree, with a scripted
 * producer library that answers with the registers and URLs a test sets. load() copies, scripts
 * and opens that library, setURL() says where the description lies, and publish() runs
 * CreateFeaturesFromXML, which hands out the port and the adapter and returns the new list. The
 * tests then compare the list, the cached files, the logged errors and the port accesses the
 * client recorded. Between publications the tree, the adapter and the port hold state, so tests
 * that publish repeatedly reset what must not carry over.
 */
#include "genICamAdapterFixture.h"
#include "loggerTestEnvironment.h"
#include "scriptedProducerFixture.h"

#include "gentlconsumer/GenTLPort.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace zv::test {
namespace {

// The name of an adapter's change handler: its address once, as the format prints it ("0x..."), not "0x0x...".
std::string stubName(const void* pAdapter)
{
    // A 64-bit address has at most 16 hexadecimal digits, so the text and its terminator fit. An
    // adapter at 0x7f10 gives "GenICamAdapter_0x7f10_PropertyChangedStub@ii".
    char address[32];
    std::snprintf(address, sizeof(address), "%llx",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(pAdapter)));
    return std::string("GenICamAdapter_0x") + address + "_PropertyChangedStub@ii";
}

// The local URLs below carry these two numbers in hexadecimal without a prefix: in
// "Local:desc.xml;1000;200" the description starts at 0x1000 and is 0x200, that is 512, bytes
// long. Changing a constant means changing the URLs and the sizes in the expected error texts too.
constexpr uint64_t kModuleDescriptionAddress = 0x1000;
constexpr size_t kModuleDescriptionBytes = 0x200;

// A module description of exactly kModuleDescriptionBytes (blanks after the document).
std::string moduleDescription()
{
    std::string xml = "<RegisterDescription><Category Name=\"Root\"><pFeature>TLInfo</pFeature></Category>"
                      "<Category Name=\"TLInfo\"><pFeature>TLCounter</pFeature></Category>"
                      "<IntReg Name=\"TLCounter\"><Address>0x10</Address><Length>4</Length><AccessMode>RW"
                      "</AccessMode><pPort>Device</pPort><Sign>Unsigned</Sign><Endianess>LittleEndian</Endianess>"
                      "</IntReg><Port Name=\"Device\"/></RegisterDescription>";
    EXPECT_LE(xml.size(), kModuleDescriptionBytes);
    // EXPECT_LE above reports an oversized document but does not stop the function. The min() then
    // makes the padding zero, where a plain unsigned subtraction would wrap round to a huge count.
    xml.append(kModuleDescriptionBytes - std::min(xml.size(), kModuleDescriptionBytes), ' ');
    return xml;
}

// The scripted producer loaded as "libtest.cti" from a folder of the test, whose system module publishes the URL
// the test sets; the data directory's GenICam folder exists.
class ModuleFeatures : public zvtest::LoggerTestEnvironment
{
protected:
    void SetUp() override
    {
        zvtest::LoggerTestEnvironment::SetUp();
        m_genICamDirectory = m_root + "/home/VexlorRiruvur_Data/genicam";
        std::filesystem::create_directories(m_genICamDirectory);
        // The rights that create_directories gives depend on the umask; this leaves access to the
        // owner alone.
        chmod(m_genICamDirectory.c_str(), 0700);
    }
    void TearDown() override
    {
        // The order follows the calls: a property in the tree calls into the adapter, the adapter
        // reaches registers through the port, and the port's calls end in the producer library.
        // Releasing from the tree downwards leaves no user of an object that is already gone.
        m_tree.reset();
        m_pAdapter.reset();
        m_pPort.reset();
        m_pProducer.reset();
        m_pClient.reset();
        zvtest::LoggerTestEnvironment::TearDown();
    }

    void load(const std::string& flavour)
    {
        // A folder of its own each time: a loaded library file is never written over.
        const std::string folder = m_root + "/producer" + std::to_string(++m_loadCount);
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/libtest.cti";
        // The previous producer and its client go before a new pair is made. Port and adapter are
        // not touched here, so a test that loads again has to release them itself beforehand, as
        // the loop over the cached names does.
        m_pProducer.reset();
        m_pClient.reset();
        CScriptedProducerClient::copyProducer(scriptedProducerPath(flavour), path);
        m_pClient = std::make_unique<CScriptedProducerClient>(path);
        // The registers are scripted before the producer adapter opens the library, so the
        // description is in place from its first access on.
        m_pClient->setRegisters(SCRIPTED_MODULE_SYSTEM, "", kModuleDescriptionAddress, moduleDescription());
        m_pProducer = std::make_unique<GenTLProducerAdapter>(&m_log, path);
        ASSERT_TRUE(m_pProducer->m_boOpen);
    }
    void setURL(const std::string& url)
    {
        // The same text goes into both the URL info table and the legacy URL table, so the outcome
        // does not depend on which of the two queries is used to find the description.
        m_pClient->setInfo(SCRIPTED_TABLE_URL_INFO, SCRIPTED_MODULE_SYSTEM, "", URL_INFO_URL, ScriptedValue::text(url));
        m_pClient->setInfo(SCRIPTED_TABLE_LEGACY_URL, SCRIPTED_MODULE_SYSTEM, "", 0, ScriptedValue::text(url));
    }
    HOBJ publish(const std::string& moduleName, HOBJ hParent, HOBJ* phMethod = nullptr)
    {
        // The return value is the new list, or INVALID_ID when none was made. Port and adapter
        // come back through m_pPort and m_pAdapter, so a test has to look at these as well:
        // without a parent list they are set although the result is INVALID_ID.
        return GenICamAdapter::CreateFeaturesFromXML(&m_log, m_pProducer.get(), m_pProducer->TLHandle_, m_pPort,
                                                     m_pAdapter, m_tree->hHandlers, moduleName, "System", kAppend,
                                                     hParent, kAppend, phMethod);
    }
    std::vector<std::string> cachedFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_genICamDirectory))
            names.push_back(entry.path().filename().string());
        // A directory iterator promises no order; sorting makes the result comparable with a fixed
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> errors() const { return m_log.messagesOfLevel('E'); }

    // Members are destroyed in reverse order of declaration: tree, adapter, port, producer, client
    // and the log last. That matches TearDown, and the log outlives the objects that were given
    // its address, so keep the order when adding a member.
    CCapturingLogger m_log;
    std::string m_genICamDirectory;
    int m_loadCount = 0;
    std::unique_ptr<CScriptedProducerClient> m_pClient;
    std::unique_ptr<GenTLProducerAdapter> m_pProducer;
    std::unique_ptr<GenTLPort> m_pPort;
    std::unique_ptr<GenICamAdapterTLI> m_pAdapter;
    std::unique_ptr<AdapterTree> m_tree = std::make_unique<AdapterTree>();
};

TEST_F(ModuleFeatures, PublishesTheModuleListFromModuleMemoryAndCachesTheDescription)
{
    const struct
    {
        const char* flavour;
        std::string url;
        const char* moduleName;
        const char* cachedName;
    } cases[] = {
        {"own", "Local:desc.xml;1000;200", "System", "libtest.desc.xml"},
        {"own", "Local:a*b.xml;1000;200", "System", "libtest.a@b.xml"},
        {"own", "Local:.xml;1000;200", "Device", "libtest.DeviceModule..xml"},
        {"own", "Local:dir/desc.xml;1000;200", "System", "libtest.dir@desc.xml"},
        {"full", "Local:dir/desc.xml;1000;200", "System", "libtest.desc.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url + " " + c.flavour);
        // The folder is emptied for each case, so the later comparison with a single cached name
        // also proves that no second file was written.
        std::filesystem::remove_all(m_genICamDirectory);
        std::filesystem::create_directories(m_genICamDirectory);
        m_tree = std::make_unique<AdapterTree>();
        load(c.flavour);
        setURL(c.url);
        HOBJ hMethod = INVALID_ID;
        const HOBJ hList = publish(c.moduleName, m_tree->hFeaturesEntry, &hMethod);
        ASSERT_NE(hList, INVALID_ID) << (errors().empty() ? std::string() : errors().front());
        ASSERT_TRUE(m_pPort && m_pAdapter);
        // The list's name is the fixed "System" that publish() passes as a separate argument. It
        // stays the same in the case where the module is "Device"; the module name shows up only
        // in the two texts checked next.
        EXPECT_EQ(nameOf(hList), "System");
        EXPECT_EQ(CComponentAccessor(hList).getStringParam(pidDocString),
                  std::string("This list contains features that have been extracted from the GenICam description file "
                              "of the '") +
                      c.moduleName + "' module of the GenTL producer library");
        EXPECT_EQ(CComponentAccessor(hList).getStringParam(pidContentDescriptor),
                  std::string("Features extracted from the '") + c.moduleName + "' module of the GenTL producer library");
        const HOBJ hCounter = CComponentAccessor(hList).findComponent("TLCounter", 0, -1);
        ASSERT_NE(hCounter, INVALID_ID);
        EXPECT_EQ(nameOf(hMethod), stubName(m_pAdapter.get()));
        EXPECT_EQ(cachedFiles(), std::vector<std::string>{c.cachedName});
        // The cached copy holds the full 512 bytes as read from the module, trailing blanks
        // included.
        EXPECT_EQ(zvtest::readFile(m_genICamDirectory + "/" + c.cachedName), moduleDescription());
        // The properties write the module's registers through the new port.
        treecalls::writeInt64(hCounter, 77);
        EXPECT_EQ(m_pClient->accesses("GCWritePort").size(), 1u);
        EXPECT_TRUE(errors().empty()) << errors().front();
        // Released here because load() in the next round replaces the producer, which the tree,
        // adapter and port of this round would otherwise still refer to.
        m_tree.reset();
        m_pAdapter.reset();
        m_pPort.reset();
        m_pProducer.reset();
    }
}

TEST_F(ModuleFeatures, RefusesUnusableURLsBeforeReadingTheModule)
{
    // The sizes sit right at the limits. A length of zero is refused without any error. 0x4000001
    // is 67108865, one byte above the limit of 67108864. 0x7fffffffffffff00 plus 0x200 gives
    // 0x8000000000000100, which is beyond the largest signed 64-bit value, so the range check has
    // to hold without overflowing.
    const struct
    {
        std::string url;
        std::vector<std::string> errors;
    } cases[] = {
        {"http://example.invalid/desc.xml", {"CreateFeaturesFromXML: Unsupported description file URL scheme: 1.\n"}},
        {"Local:desc.xml;1000;0", {}},
        {"Local:desc.xml;1000;4000001",
         {"CreateFeaturesFromXML: The description of the 'System' module at 0x1000(67108865 bytes) is larger than "
          "67108864 bytes or lies outside the register space.\n"}},
        {"Local:desc.xml;7fffffffffffff00;200",
         {"CreateFeaturesFromXML: The description of the 'System' module at 0x7fffffffffffff00(512 bytes) is larger "
          "than 67108864 bytes or lies outside the register space.\n"}},
    };
    load("own");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        m_log.clear();
        setURL(c.url);
        EXPECT_EQ(publish("System", m_tree->hFeaturesEntry), INVALID_ID);
        EXPECT_EQ(errors(), c.errors);
        EXPECT_FALSE(m_pPort || m_pAdapter);
        // No port read at all: the refusal comes from the numbers in the URL, before a buffer of
        // the announced size is filled.
        EXPECT_EQ(m_pClient->accesses("GCReadPort").size(), 0u);
    }
    EXPECT_TRUE(cachedFiles().empty());
}

TEST_F(ModuleFeatures, FileURLLoadsTheFileItNamesZippedOrNot)
{
    const std::string description = moduleDescription();
    const struct
    {
        std::string fileName;
        std::string content;
    } cases[] = {
        {"module.xml", description},
        {"module.ZIP", CDescriptionBuilder::zip("module.xml", description)},
    };
    load("full");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        m_tree = std::make_unique<AdapterTree>();
        m_pAdapter.reset();
        const std::string path = m_root + "/" + c.fileName;
        zvtest::writeFile(path, c.content);
        setURL("file://" + path);
        const HOBJ hList = publish("System", m_tree->hFeaturesEntry);
        ASSERT_NE(hList, INVALID_ID) << (errors().empty() ? std::string() : errors().front());
        EXPECT_NE(CComponentAccessor(hList).findComponent("TLCounter", 0, -1), INVALID_ID);
        EXPECT_TRUE(cachedFiles().empty()) << "a file description is not cached";
    }
    // The missing file must produce exactly one error, so messages from the earlier cases are
    // dropped first.
    m_log.clear();
    setURL("file://" + m_root + "/missing.xml");
    // Both pointers still hold the objects of the last successful case. They are emptied so that
    // the check after the refused publication shows what that call handed out.
    m_pAdapter.reset();
    m_pPort.reset();
    EXPECT_EQ(publish("System", m_tree->hFeaturesEntry), INVALID_ID);
    EXPECT_FALSE(m_pPort || m_pAdapter);
    EXPECT_EQ(errors(), std::vector<std::string>{"ReadDescriptionDataFromFile: Cannot open file '" + m_root +
                                                 "/missing.xml'.\n"});
}

TEST_F(ModuleFeatures, MissingParentListHandsOutPortAndAdapterWithoutAList)
{
    load("own");
    setURL("Local:desc.xml;1000;200");
    // INVALID_ID does not mean failure here. The description was read and the node map built, as
    // the lookup of TLCounter shows, but with no list to fill no change handler is registered
    // either, so the handler list stays empty.
    EXPECT_EQ(publish("System", INVALID_ID), INVALID_ID);
    ASSERT_TRUE(m_pPort && m_pAdapter);
    EXPECT_NE(m_pAdapter->GetNodeMap()._GetNode("TLCounter"), nullptr);
    EXPECT_EQ(treecalls::getParam(m_tree->hHandlersEntry, pidEntryCount).value.uintRep, 0u);
    EXPECT_TRUE(errors().empty()) << errors().front();
}

// The using declarations make the handler registration callable from the test and take over the
// constructors, so an adapter can be registered directly without a producer or a port.
class ModuleAdapter : public GenICamAdapterTLI
{
public:
    using GenICamAdapter::RegisterModuleChangeHandler;
    using GenICamAdapterTLI::GenICamAdapterTLI;
};

// The handler's name carries the adapter's address: a second publication of the same adapter finds it.
TEST_F(ModuleFeatures, SecondPublicationOfAnAdapterReusesItsChangeHandler)
{
    ModuleAdapter adapter(moduleDescription(), false, &m_log);
    bool isNew = false;
    const HOBJ hFirst = ModuleAdapter::RegisterModuleChangeHandler(adapter, m_tree->hHandlers, kAppend, isNew);
    EXPECT_TRUE(isNew);
    const HOBJ hSecond = ModuleAdapter::RegisterModuleChangeHandler(adapter, m_tree->hHandlers, kAppend, isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(hSecond, hFirst);
    EXPECT_EQ(nameOf(hFirst), stubName(&adapter));
    // One entry after two registrations: the second call returned the existing handler and added
    // nothing.
    EXPECT_EQ(treecalls::getParam(m_tree->hHandlersEntry, pidEntryCount).value.uintRep, 1u);
    // Found below a list component too.
    EXPECT_EQ(ModuleAdapter::RegisterModuleChangeHandler(adapter, m_tree->hHandlersEntry, kAppend, isNew), hFirst);
    EXPECT_FALSE(isNew);
}

// A producer answering a description read short had the bytes it never delivered parsed ("not well-formed") and the
// copy cached: the short read is an error that names the port and the sizes.
TEST_F(ModuleFeatures, ShortDescriptionReadIsRefusedNamingThePortAndTheSizes)
{
    load("own");
    // The port's ID is where the error text below takes the name 'SystemPort' from.
    m_pClient->setInfo(SCRIPTED_TABLE_PORT_INFO, SCRIPTED_MODULE_SYSTEM, "", PORT_INFO_ID,
                       ScriptedValue::text("SystemPort"));
    // The producer reports 0x100, that is 256, delivered bytes for a request of 512. The refusal
    // must rest on this reported size, since the read itself raises no other error.
    m_pClient->setReadReport(SCRIPTED_MODULE_SYSTEM, "", 0x100);
    setURL("Local:desc.xml;1000;200");
    EXPECT_EQ(publish("System", m_tree->hFeaturesEntry), INVALID_ID);
    EXPECT_FALSE(m_pPort || m_pAdapter);
    EXPECT_EQ(errors(), std::vector<std::string>{"CreateFeaturesFromXML: ERROR: Read error at 0x1000(512 bytes): port "
                                                 "'SystemPort' delivered 256 bytes(-1010)\n"});
    EXPECT_TRUE(cachedFiles().empty());
}

// A description that refuses to build: nothing is handed out and nothing is left in the tree.
TEST_F(ModuleFeatures, BrokenDescriptionLeavesNothingBehind)
{
    load("own");
    // The opening tag is 21 characters long, so tag and blanks fill exactly 512 bytes. The read
    // therefore succeeds in full, and the failure comes from the element that is never closed.
    m_pClient->setRegisters(SCRIPTED_MODULE_SYSTEM, "", kModuleDescriptionAddress,
                            std::string("<RegisterDescription>") + std::string(kModuleDescriptionBytes - 21, ' '));
    setURL("Local:desc.xml;1000;200");
    EXPECT_EQ(publish("System", m_tree->hFeaturesEntry), INVALID_ID);
    EXPECT_FALSE(m_pPort || m_pAdapter);
    EXPECT_EQ(treecalls::getParam(m_tree->hFeaturesEntry, pidEntryCount).value.uintRep, 0u);
    ASSERT_EQ(errors().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The text after the bracket is left open.
    EXPECT_EQ(errors().front().rfind("CreateFeaturesFromXML(", 0), 0u) << errors().front();
}

} // namespace
} // namespace zv::test
