// The module descriptions of a running producer as aravis loads them: the XML read through GCReadPort at the place
// that GCGetPortURLInfo names, aravis's node map over GCReadPort/GCWritePort of the module, compared with the
// description tables and with the GenTL answers.
#include "descriptionReader.h"
#include "descriptionTables.h"
#include "gentlFunctionsTestFixture.h"

#include <arv.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace zv::test {
namespace {

// An aravis device whose memory is the port of one GenTL module.
struct PortDevice
{
    // The parent instance has to stay the first member: GObject hands out an ArvDevice pointer,
    // and the callbacks below cast it back to PortDevice to reach the handle.
    ArvDevice parent;
    // Borrowed from the test. It is null after g_object_new, which zero-fills the instance, until
    // AravisModuleMap sets it.
    PORT_HANDLE hPort;
};

struct PortDeviceClass
{
    ArvDeviceClass parent;
};

// Fills the GError and returns FALSE, so that a callback can report and return in one expression.
// A short transfer also ends here, in which case the printed code is that of success.
gboolean portFailure(GError** ppError, const char* what, GC_ERROR code)
{
    g_set_error(ppError, ARV_DEVICE_ERROR, ARV_DEVICE_ERROR_PROTOCOL_ERROR, "%s failed: %d", what, code);
    return FALSE;
}

gboolean readPortMemory(ArvDevice* pDevice, guint64 address, guint32 size, void* pBuffer, GError** ppError)
{
    // In and out value: the requested byte count goes in, the transferred count comes back. A
    // successful call that moved fewer bytes counts as a failure, so aravis does not work on a
    // partly filled buffer.
    size_t done = size;
    const GC_ERROR code = GCReadPort(reinterpret_cast<PortDevice*>(pDevice)->hPort, address, pBuffer, &done);
    return code == GC_ERR_SUCCESS && done == size ? TRUE : portFailure(ppError, "GCReadPort", code);
}

gboolean writePortMemory(ArvDevice* pDevice, guint64 address, guint32 size, void* pBuffer, GError** ppError)
{
    size_t done = size;
    const GC_ERROR code = GCWritePort(reinterpret_cast<PortDevice*>(pDevice)->hPort, address, pBuffer, &done);
    return code == GC_ERR_SUCCESS && done == size ? TRUE : portFailure(ppError, "GCWritePort", code);
}

// A register is a four-byte memory access. The bytes are taken over without swapping, so the port
// has to deliver them in host order.
gboolean readPortRegister(ArvDevice* pDevice, guint64 address, guint32* pValue, GError** ppError)
{
    return readPortMemory(pDevice, address, sizeof(*pValue), pValue, ppError);
}

gboolean writePortRegister(ArvDevice* pDevice, guint64 address, guint32 value, GError** ppError)
{
    return writePortMemory(pDevice, address, sizeof(value), &value, ppError);
}

// GObject runs this once, when the class is first used. The four callbacks route both memory and
// register access to the port; the other virtual functions stay as inherited.
void initPortDeviceClass(gpointer pClass, gpointer)
{
    auto* pDeviceClass = static_cast<ArvDeviceClass*>(pClass);
    pDeviceClass->read_memory = readPortMemory;
    pDeviceClass->write_memory = writePortMemory;
    pDeviceClass->read_register = readPortRegister;
    pDeviceClass->write_register = writePortRegister;
}

GType portDeviceType()
{
    // A type name can be registered only once per process, while many maps are created, so the
    // result is kept in a static. The sizes given here let GObject allocate the larger derived
    // structs.
    static const GType s_type =
        g_type_register_static_simple(ARV_TYPE_DEVICE, "ZvGenTLModulePortDevice", sizeof(PortDeviceClass),
                                      initPortDeviceClass, sizeof(PortDevice), nullptr, static_cast<GTypeFlags>(0));
    return s_type;
}

// The description of one module port, read as a consumer reads it, and aravis's node map over that port.
class AravisModuleMap
{
public:
    // Asks for the address and size of the first URL entry, reads the XML from there and builds
    // the node map. A constructor cannot use ASSERT macros, so failures are only recorded and gc()
    // may be null; the tests assert on it before using any node.
    explicit AravisModuleMap(PORT_HANDLE hPort)
    {
        INFO_DATATYPE type = 0;
        uint64_t address = 0;
        uint64_t size = 0;
        size_t infoSize = sizeof(address);
        EXPECT_EQ(GCGetPortURLInfo(hPort, 0, URL_INFO_FILE_REGISTER_ADDRESS, &type, &address, &infoSize),
                  GC_ERR_SUCCESS);
        // The previous call may have changed infoSize, so it is set again for the next answer.
        infoSize = sizeof(size);
        EXPECT_EQ(GCGetPortURLInfo(hPort, 0, URL_INFO_FILE_SIZE, &type, &size, &infoSize), GC_ERR_SUCCESS);
        // The string is sized before the read because GCReadPort writes straight into its storage.
        // If the size query failed, size is still 0 and the string stays empty.
        m_xml.resize(size);
        size_t read = m_xml.size();
        EXPECT_EQ(GCReadPort(hPort, address, m_xml.data(), &read), GC_ERR_SUCCESS);
        EXPECT_EQ(read, m_xml.size());
        m_pDevice = static_cast<PortDevice*>(g_object_new(portDeviceType(), nullptr));
        // The handle is set before the node map gets the device, so that no register access can
        // run with a null port.
        m_pDevice->hPort = hPort;
        m_pGc = arv_gc_new(&m_pDevice->parent, m_xml.data(), m_xml.size());
    }
    ~AravisModuleMap()
    {
        // The map works on the device, so it goes first. It may be null after a failed parse, and
        // g_object_unref does not accept null.
        if (m_pGc != nullptr)
            g_object_unref(m_pGc);
        g_object_unref(m_pDevice);
    }
    // A copy would release the same two GObject references a second time.
    AravisModuleMap(const AravisModuleMap&) = delete;
    AravisModuleMap& operator=(const AravisModuleMap&) = delete;

    const std::string& xml() const { return m_xml; }
    ArvGc* gc() const { return m_pGc; }
    // The node belongs to the map and must not be released by the caller. A name that is not in
    // the description gives null, which the ActionDeviceKey test uses to pass over modules.
    ArvGcNode* node(const std::string& name) const { return arv_gc_get_node(m_pGc, name.c_str()); }

    // An aravis error becomes a test failure naming the feature, and the value is returned anyway.
    // Clearing the error is harmless when none was set.
    int64_t integer(const std::string& name) const
    {
        GError* pError = nullptr;
        const int64_t value = arv_gc_integer_get_value(ARV_GC_INTEGER(node(name)), &pError);
        EXPECT_EQ(pError, nullptr) << name << ": " << (pError ? pError->message : "");
        g_clear_error(&pError);
        return value;
    }

private:
    std::string m_xml;
    PortDevice* m_pDevice = nullptr;
    ArvGc* m_pGc = nullptr;
};

// Gives the spelling used in the expectation tables, so that a mismatch prints as readable text
// instead of an enumerator number.
std::string visibilityText(ArvGcVisibility visibility)
{
    switch (visibility) {
    case ARV_GC_VISIBILITY_BEGINNER:
        return "Beginner";
    case ARV_GC_VISIBILITY_EXPERT:
        return "Expert";
    case ARV_GC_VISIBILITY_GURU:
        return "Guru";
    case ARV_GC_VISIBILITY_INVISIBLE:
        return "Invisible";
    default:
        return "Undefined";
    }
}

std::string accessText(ArvGcAccessMode mode)
{
    switch (mode) {
    case ARV_GC_ACCESS_MODE_RO:
        return "RO";
    case ARV_GC_ACCESS_MODE_WO:
        return "WO";
    case ARV_GC_ACCESS_MODE_RW:
        return "RW";
    default:
        return "(undefined)";
    }
}

// Separates literal table entries from expressions: "0x1000038" passes, while "0x10 + 4" is turned
// down for its blanks and plus sign. Empty text is turned down too, so std::stoull is not called
// on it.
bool isPlainNumber(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789abcdefABCDEFx") == std::string::npos;
}

// A running producer: the transport layer, an interface, a device, its stream and one announced buffer.
class ModuleDescriptionsThroughAravis : public GenTLFunctionsTest
{
protected:
    // The base fixture has to be up before anything is opened. The announced memory belongs to the
    // fixture, not to the producer, so m_memory must not be resized while the buffer is announced.
    void SetUp() override
    {
        GenTLFunctionsTest::SetUp();
        m_hDevice = openDevice();
        m_hStream = openStream(m_hDevice);
        ASSERT_EQ(DSAnnounceBuffer(m_hStream, m_memory.data(), m_memory.size(), nullptr, &m_hBuffer), GC_ERR_SUCCESS);
    }

    // The module ports in module type order: System, interface, device, stream, buffer.
    std::vector<PORT_HANDLE> ports() { return {m_hTL, openIF("IF_GEV"), m_hDevice, m_hStream, m_hBuffer}; }

    DEV_HANDLE m_hDevice = nullptr;
    DS_HANDLE m_hStream = nullptr;
    BUFFER_HANDLE m_hBuffer = nullptr;
    std::vector<uint8_t> m_memory = std::vector<uint8_t>(256);
};

TEST_F(ModuleDescriptionsThroughAravis, FeatureTablesMatchTheDescriptionTables)
{
    // The position in this list is also the index into expectedDescriptions(), so both have to
    // keep the same module order. The list is taken once because each call of ports() calls openIF
    // again.
    const std::vector<PORT_HANDLE> handles = ports();
    size_t flagged = 0;
    size_t notImplemented = 0;
    for (size_t module = 0; module < handles.size(); ++module) {
        const DescriptionExpectation& expected = expectedDescriptions().at(module);
        SCOPED_TRACE(expected.module);
        const AravisModuleMap map(handles[module]);
        ASSERT_NE(map.gc(), nullptr);
        // A second reading of the same XML, independent of aravis. It supplies the pValue links
        // used below.
        const DescriptionModel model(map.xml());
        ASSERT_EQ(model.error(), "");

        for (const CategoryRow& category : expected.categories) {
            ArvGcNode* pNode = map.node(category.name);
            ASSERT_TRUE(pNode != nullptr && ARV_IS_GC_CATEGORY(pNode)) << category.name;
            std::vector<std::string> features;
            // The list holds feature names as C strings owned by the category, so they are copied.
            // Comparing vectors makes the order of the features count, not just their presence.
            for (const GSList* pEntry = arv_gc_category_get_features(ARV_GC_CATEGORY(pNode)); pEntry != nullptr;
                 pEntry = pEntry->next)
                features.emplace_back(static_cast<const char*>(pEntry->data));
            EXPECT_EQ(features, category.features) << category.name;
            EXPECT_EQ(visibilityText(arv_gc_feature_node_get_visibility(ARV_GC_FEATURE_NODE(pNode))),
                      category.visibility)
                << category.name;
        }

        for (const FeatureRow& row : expected.features) {
            SCOPED_TRACE(row.name);
            ArvGcNode* pNode = map.node(row.name);
            ASSERT_TRUE(pNode != nullptr && ARV_IS_GC_FEATURE_NODE(pNode));
            EXPECT_STREQ(arv_dom_node_get_node_name(ARV_DOM_NODE(pNode)), row.kind.c_str());
            auto* pFeature = ARV_GC_FEATURE_NODE(pNode);
            EXPECT_EQ(visibilityText(arv_gc_feature_node_get_visibility(pFeature)), row.visibility);

            const XmlNode* pXml = model.find(row.name);
            ASSERT_NE(pXml, nullptr);
            // A feature of kind Register is its own register; the other kinds name theirs in
            // pValue. The address, length and access checks below apply to that register node, not
            // to the feature.
            const std::string registerName = row.kind == "Register" ? row.name : pXml->leaf("pValue");
            if (!row.registerKind.empty()) {
                ArvGcNode* pRegister = map.node(registerName);
                ASSERT_TRUE(pRegister != nullptr && ARV_IS_GC_REGISTER(pRegister)) << registerName;
                EXPECT_STREQ(arv_dom_node_get_node_name(ARV_DOM_NODE(pRegister)), row.registerKind.c_str());
                GError* pError = nullptr;
                // Only literal addresses are compared; an entry that is an expression is skipped
                // here. Base 0 lets std::stoull take hexadecimal and decimal text alike.
                if (isPlainNumber(row.address)) {
                    EXPECT_EQ(arv_gc_register_get_address(ARV_GC_REGISTER(pRegister), &pError),
                              std::stoull(row.address, nullptr, 0));
                    g_clear_error(&pError);
                }
                if (isPlainNumber(row.length)) {
                    EXPECT_EQ(arv_gc_register_get_length(ARV_GC_REGISTER(pRegister), &pError),
                              std::stoull(row.length, nullptr, 0));
                    g_clear_error(&pError);
                }
                // The access mode is asked of the register, as the table's access column describes
                // it rather than the feature in front of it.
                EXPECT_EQ(accessText(arv_gc_feature_node_get_actual_access_mode(ARV_GC_FEATURE_NODE(pRegister))),
                          row.access);
            }

            if (!row.implemented.empty()) {
                // "word:bit": the module's flag answers whether aravis may use the feature.
                const size_t colon = row.implemented.find(':');
                // For a row "0x20:3" the word address is 32 and the bit is 3. If the port then
                // returns flags 0x8, (0x8 >> 3) & 1 is 1 and the feature counts as implemented.
                const uint64_t word = std::stoull(row.implemented.substr(0, colon), nullptr, 0);
                const unsigned bit = static_cast<unsigned>(std::stoul(row.implemented.substr(colon + 1)));
                uint32_t flags = 0;
                size_t size = sizeof(flags);
                // This read goes to the port directly, past the node map, so the expected answer
                // does not depend on aravis.
                ASSERT_EQ(GCReadPort(handles[module], word, &flags, &size), GC_ERR_SUCCESS);
                const bool isImplemented = ((flags >> bit) & 1u) != 0;
                GError* pError = nullptr;
                EXPECT_EQ(arv_gc_feature_node_is_implemented(pFeature, &pError) != FALSE, isImplemented)
                    << "flags 0x" << std::hex << flags;
                g_clear_error(&pError);
                ++flagged;
                notImplemented += isImplemented ? 0 : 1;
            }
        }
    }
    // Both answers of the flags occur on the fake technology.
    EXPECT_GT(notImplemented, 0u);
    // More flagged features than unimplemented ones means that at least one was implemented.
    // Without both checks the comparison above could pass with a single constant answer.
    EXPECT_GT(flagged, notImplemented);
}

TEST_F(ModuleDescriptionsThroughAravis, ValuesEqualTheGenTLAnswers)
{
    const std::vector<PORT_HANDLE> handles = ports();
    const AravisModuleMap system(handles[0]);
    ASSERT_NE(system.gc(), nullptr);
    GError* pError = nullptr;
    EXPECT_STREQ(arv_gc_string_get_value(ARV_GC_STRING(system.node("TLVendorName")), &pError), "Kestrow");
    // GLib expects a null error pointer on entry, so the shared pError is cleared before the next
    // call uses it.
    g_clear_error(&pError);
    char text[256] = {};
    INFO_DATATYPE type = 0;
    size_t size = sizeof(text);
    // The same vendor name is asked through the C interface, so the register behind the node and
    // TLGetInfo are held to one text.
    ASSERT_EQ(TLGetInfo(m_hTL, TL_INFO_VENDOR, &type, text, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(text, "Kestrow");
    EXPECT_STREQ(arv_gc_enumeration_get_string_value(ARV_GC_ENUMERATION(system.node("TLType")), &pError), "Mixed");
    g_clear_error(&pError);

    const AravisModuleMap interfaceMap(handles[1]);
    ASSERT_NE(interfaceMap.gc(), nullptr);
    EXPECT_EQ(interfaceMap.integer("DeviceUpdateTimeout"), 1100);

    const AravisModuleMap stream(handles[3]);
    ASSERT_NE(stream.gc(), nullptr);
    EXPECT_EQ(stream.integer("StreamAnnounceBufferMinimum"), 1);
}

TEST_F(ModuleDescriptionsThroughAravis, InterfaceUpdateListRunsOneUpdateAndReadsAllBits)
{
    const AravisModuleMap system(ports()[0]);
    ASSERT_NE(system.gc(), nullptr);
    // Events are cleared after the map is built, so that only those caused by the command are
    // counted.
    clearFakeTechnologyEvents();
    GError* pError = nullptr;
    arv_gc_command_execute(ARV_GC_COMMAND(system.node("InterfaceUpdateList")), &pError);
    EXPECT_EQ(pError, nullptr) << (pError ? pError->message : "");
    g_clear_error(&pError);
    size_t updates = 0;
    for (const std::string& event : fakeTechnologyEvents())
        updates += event.find("UpdateInterfaceList") != std::string::npos ? 1 : 0;
    // The single command reaches two technologies, and each logs its update once, hence 2 and not
    // 1.
    EXPECT_EQ(updates, 2u) << "one update of each technology";
    uint32_t value = 0;
    size_t size = sizeof(value);
    // Read straight from the port after the command has run; all 32 bits are expected to be set.
    ASSERT_EQ(GCReadPort(ports()[0], 0x1000038, &value, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(value, 0xFFFFFFFFu);
}

TEST_F(ModuleDescriptionsThroughAravis, WritingActionDeviceKeyChangesTheVendorKey)
{
    const std::vector<PORT_HANDLE> handles = ports();
    for (size_t module = 0; module < handles.size(); ++module) {
        const AravisModuleMap map(handles[module]);
        // A module without the feature is passed over. The first one that has it decides the test
        // and returns, so reaching the end of the loop means that none was found.
        if (map.node("ActionDeviceKey") == nullptr)
            continue;
        SCOPED_TRACE(expectedDescriptions().at(module).module);
        GError* pError = nullptr;
        arv_gc_integer_set_value(ARV_GC_INTEGER(map.node("ActionDeviceKey")), 0x12345678, &pError);
        EXPECT_EQ(pError, nullptr) << (pError ? pError->message : "");
        g_clear_error(&pError);
        // The write went through one feature and the read goes through another, so equal values
        // show that both lead to the same key.
        EXPECT_EQ(map.integer("zvActionDeviceKey"), 0x12345678);
        return;
    }
    FAIL() << "no module has ActionDeviceKey";
}

} // namespace
} // namespace zv::test
