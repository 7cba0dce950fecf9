/*
 * Checks the five embedded GenICam description texts against their source files and against the
 * rows of expectedDescriptions(). The test parameter is a module index from 0 to 4 that picks both
 * the embedded text and its expected row, so the two tables must keep the same order. One test
 * compares raw bytes; the others parse the text into a DescriptionModel of their own, so no test
 * depends on what another one left behind.
 */
#include "embeddedDescriptions.h"

#include "descriptionReader.h"
#include "descriptionTables.h"

#include "base/textHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

namespace zv::test {
namespace {

// The embedded texts in module type order, as expectedDescriptions() lists them.
std::string_view embeddedText(size_t moduleType)
{
    // Texts and sizes are parallel arrays: a new module needs its entry at the same index in both,
    // in expectedDescriptions() and in the Values() list at the end. The index is not checked
    // here, so it must stay below 5.
    const uint8_t* const texts[] = {kSystemDescription, kInterfaceDescription, kDeviceDescription,
                                    kDataStreamDescription, kBufferDescription};
    const size_t sizes[] = {kSystemDescriptionSize, kInterfaceDescriptionSize, kDeviceDescriptionSize,
                            kDataStreamDescriptionSize, kBufferDescriptionSize};
    // The length comes from the size table, so the view relies on no terminating zero and a zero
    // byte inside the text would not cut it short.
    return {reinterpret_cast<const char*>(texts[moduleType]), sizes[moduleType]};
}

class EmbeddedDescription : public ::testing::TestWithParam<size_t>
{
protected:
    const DescriptionExpectation& expected() const { return expectedDescriptions()[GetParam()]; }
    std::string_view text() const { return embeddedText(GetParam()); }
};

TEST_P(EmbeddedDescription, IsTheDescriptionFileByteForByte)
{
    // Binary mode matters on Windows, where text mode would turn CR LF into LF and make an
    // identical file compare as different.
    std::ifstream in(std::string(ZV_PRAXEN_DESCRIPTION_DIR) + "/" + expected().fileName, std::ios::binary);
    ASSERT_TRUE(in.is_open()) << expected().fileName;
    std::ostringstream file;
    file << in.rdbuf();
    EXPECT_EQ(text(), file.str());
}

TEST_P(EmbeddedDescription, ParsesWithUniqueNamesAndNoDanglingReference)
{
    const DescriptionModel model(text());
    // An ASSERT, because the two lists below say nothing about a text that did not parse.
    ASSERT_EQ(model.error(), "");
    EXPECT_EQ(model.duplicateNames(), std::vector<std::string>());
    EXPECT_EQ(model.danglingReferences(), std::vector<std::string>());
}

TEST_P(EmbeddedDescription, RootElementNamesModelVersionsAndSchema)
{
    const DescriptionModel model(text());
    const auto& root = model.rootAttributes();
    auto attribute = [&](const char* name) { return root.count(name) ? root.at(name) : std::string("<none>"); };
    EXPECT_EQ(attribute("xmlns"), "http://www.genicam.org/GenApi/Version_1_1");
    EXPECT_EQ(attribute("ModelName"), expected().modelName);
    EXPECT_EQ(attribute("MajorVersion"), std::to_string(expected().major));
    EXPECT_EQ(attribute("MinorVersion"), std::to_string(expected().minor));
    EXPECT_EQ(attribute("SubMinorVersion"), std::to_string(expected().subMinor));
    EXPECT_EQ(attribute("SchemaMajorVersion"), "1");
    EXPECT_EQ(attribute("SchemaMinorVersion"), "1");
    EXPECT_EQ(attribute("SchemaSubMinorVersion"), "0");
    EXPECT_EQ(attribute("StandardNameSpace"), "GEV");
    EXPECT_EQ(attribute("VendorName"), "Kestrow");
    EXPECT_EQ(attribute("ToolTip"), expected().toolTip);
    // The local file name carries the file version.
    EXPECT_NE(
        expected().fileName.find(zv::sprintf("_%d_%d_%d.xml", expected().major, expected().minor, expected().subMinor)),
        std::string::npos);
    for (const char* guid : {"ProductGuid", "VersionGuid"})
        EXPECT_EQ(attribute(guid).size(), 36u) << guid;
    EXPECT_NE(attribute("ProductGuid"), attribute("VersionGuid"));
}

TEST_P(EmbeddedDescription, PortNodeCarriesThePortName)
{
    const DescriptionModel model(text());
    const XmlNode* pPort = model.find(expected().portName);
    // Must stop here on null, since the next line dereferences the node.
    ASSERT_NE(pPort, nullptr);
    EXPECT_EQ(pPort->kind, "Port");
    size_t ports = 0;
    for (const XmlNode& node : model.nodes()) {
        ports += node.kind == "Port" ? 1 : 0;
        // Every register is read through the module's port in little-endian order.
        if (node.hasLeaf("pPort")) {
            EXPECT_EQ(node.leaf("pPort"), expected().portName) << node.name();
        }
        // "Endianess" is the spelling of the GenApi schema; a corrected spelling would find no
        // leaf.
        if (node.kind == "IntReg" || node.kind == "FloatReg" || node.kind == "StructReg") {
            EXPECT_EQ(node.leaf("Endianess"), "LittleEndian") << node.name();
        }
    }
    // Together with the kind check above, a count of one means that the named port is the sole
    // port of the description.
    EXPECT_EQ(ports, 1u);
}

TEST_P(EmbeddedDescription, CategoriesListTheirFeaturesInOrder)
{
    const DescriptionModel model(text());
    const std::vector<CategoryRow> categories = model.categories();
    // The loop uses one index for both lists, so unequal lengths have to end the test first.
    ASSERT_EQ(categories.size(), expected().categories.size());
    for (size_t i = 0; i < categories.size(); ++i) {
        SCOPED_TRACE(expected().categories[i].name);
        EXPECT_EQ(categories[i].name, expected().categories[i].name);
        EXPECT_EQ(categories[i].nameSpace, expected().categories[i].nameSpace);
        EXPECT_EQ(categories[i].visibility, expected().categories[i].visibility);
        EXPECT_EQ(categories[i].features, expected().categories[i].features);
    }
}

TEST_P(EmbeddedDescription, EveryFeatureMatchesItsRow)
{
    const DescriptionModel model(text());
    std::set<std::string> listed;
    for (const FeatureRow& row : expected().features) {
        listed.insert(row.name);
        // The comparison is as fine as describeRow(): a field that it leaves out is not checked
        // here.
        EXPECT_EQ(describeRow(model.rowOf(row.name)), describeRow(row));
    }
    // No feature of the categories is missing from the rows.
    const std::vector<std::string> categorised = model.categorisedFeatures();
    // Comparing sets catches differences both ways, a listed row in no category and a categorised
    // feature without a row. A feature named twice counts once; order is the matter of the
    // category test.
    EXPECT_EQ(std::set<std::string>(categorised.begin(), categorised.end()), listed);
}

TEST_P(EmbeddedDescription, FeaturesAndCategoriesCarryTheirTexts)
{
    const DescriptionModel model(text());
    std::vector<std::string> described = model.categorisedFeatures();
    for (const CategoryRow& category : expected().categories)
        described.push_back(category.name);
    for (const std::string& name : described) {
        const XmlNode* pNode = model.find(name);
        ASSERT_NE(pNode, nullptr) << name;
        for (const char* leaf : {"ToolTip", "Description", "DisplayName"})
            EXPECT_FALSE(pNode->leaf(leaf).empty()) << name << " " << leaf;
    }
}

TEST_P(EmbeddedDescription, RegistersSpanTheModuleSectionsExactly)
{
    // A writable size of zero marks a module without sections, for which the three fixed base
    // addresses below mean nothing.
    if (expected().writableSize == 0)
        GTEST_SKIP() << "the buffer module maps its registers and data window without sections";
    const DescriptionModel model(text());
    // The sizes must be equal, not just large enough, so a register added to the description
    // without growing its section fails, and so does the reverse.
    EXPECT_EQ(model.extentFrom(0x1000000), expected().writableSize);
    EXPECT_EQ(model.extentFrom(0x2000000), expected().readOnlySize);
    EXPECT_EQ(model.extentFrom(0x80000000), expected().flagsSize);
}

// The generator turns the module name into the test name suffix, so module names must be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Modules, EmbeddedDescription, ::testing::Values(0, 1, 2, 3, 4),
                         [](const auto& info) { return expectedDescriptions()[info.param].module; });

} // namespace
} // namespace zv::test
