/*
 * Checks the records that the class collector appends to a GeneratedCodeCollection when it is
 * pointed at a list of a test driver's property tree. A test builds a list below the setting
 * "Base", may store a node of a loaded description with it, runs the collector through collect()
 * and compares the generated text piece by piece. The records gather in the fixture's one
 * collection, so record(n) belongs to the n-th successful collect() of the test, counted from
 * zero. The layout tests use the same kind of trees but let the library choose which lists become
 * classes.
 */
#include "gentlcodegen/classCollection.h"

#include "codegenFixture.h"
#include "genapitest/CDescriptionBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zv::test;
using zv::GenApi::test::CDescriptionBuilder;

// A description whose category tree has every kind of feature the collector meets.
std::string categoryDescription()
{
    // ReverseX is reached only through Sub, so a walk that finds it has descended into a nested
    // category. Mono12-Packed holds a dash, and Gain's tooltip a line break and a final backslash,
    // none of which can go into generated code unchanged. Device is listed as a feature too,
    // although no member is expected for it.
    return CDescriptionBuilder()
        .intReg("WidthReg", 0x100, 4)
        .integer("Width", "WidthReg", "<ToolTip>Width of the image</ToolTip><Description>In pixels.</Description>")
        .add("<Enumeration Name=\"PixelFormat\"><ToolTip>Format</ToolTip>"
             "<EnumEntry Name=\"Mono8\"><Value>17301505</Value></EnumEntry>"
             "<EnumEntry Name=\"Mono12-Packed\"><Value>17563654</Value></EnumEntry>"
             "<pValue>WidthReg</pValue></Enumeration>")
        .add("<Boolean Name=\"ReverseX\"><pValue>WidthReg</pValue></Boolean>")
        .add("<Command Name=\"AcquisitionStart\"><pValue>WidthReg</pValue><CommandValue>1</CommandValue></Command>")
        .add("<Float Name=\"Gain\"><ToolTip>Gain\nline two \\</ToolTip><Value>1.5</Value></Float>")
        .category("Sub", "<pFeature>ReverseX</pFeature>")
        .category("ImageFormatControl",
                  "<pFeature>Width</pFeature><pFeature>Sub</pFeature><pFeature>PixelFormat</pFeature>"
                  "<pFeature>AcquisitionStart</pFeature><pFeature>Gain</pFeature><pFeature>Device</pFeature>")
        .xml();
}

// Holds one collection for all collect() calls of a test, so class names used by earlier records
// count when later ones are named.
class ClassCollection : public CodegenTest
{
protected:
    // at() throws for a missing record, so a collector that appended nothing fails the test
    // instead of reading past the end.
    const zv::GeneratedFeatureInfo& record(size_t index = 0) const { return m_collection.classes.at(index); }
    // With the default empty prefix the locator code looks up the list by its own name. A
    // non-empty prefix makes it look up the prefix followed by an index known only at run time.
    void collect(HOBJ hList, const std::string& listType = "dltSetting", const std::string& prefix = "")
    {
        zv::WriteComponentLocatorCode(m_generator, hList, m_collection, listType, prefix);
    }
};

// In these names the first letter is lowered only where a lower-case letter follows it: Gain
// becomes gain, while LUTEnable and X stay. The method suffix @i is dropped from the member name
// but kept in the binding, which needs the full name.
TEST_F(ClassCollection, NamesMembersAfterTheirFeatures)
{
    const HOBJ hList = root("Features");
    setDoc(hList, "The features");
    addFeature(hList, "Gain");
    addFeature(hList, "LUTEnable");
    addFeature(hList, "X", tc::kTypeString);
    addFeatureMethod(hList, "AcquisitionStart@i");
    collect(hList);

    ASSERT_EQ(m_collection.classes.size(), 1u);
    EXPECT_TRUE(record().hasSettingName);
    EXPECT_EQ(record().className, "Features");
    EXPECT_EQ(record().brief, "The features");
    // The locator is opened for the setting and then replaced by one for the component found, so
    // the bindings that follow start at the list itself.
    EXPECT_EQ(record().locatorCode,
              "\t\tVexlor::acquire::DeviceComponentLocator locator(pDev, dltSetting, settingName);\n"
              "\t\tlocator = Vexlor::acquire::DeviceComponentLocator(locator.findComponent( \"Features\" ));\n");
    // Each initialiser brings its own leading comma, so this text can only follow an entry that
    // already stands in the constructor's list.
    EXPECT_EQ(record().initialisers, ",\n\t\tgain(),\n\t\tLUTEnable(),\n\t\tX(),\n\t\tacquisitionStart()");
    EXPECT_EQ(record().bindings, "\t\tlocator.bindComponent( gain, \"Gain\" );\n"
                                 "\t\tlocator.bindComponent( LUTEnable, \"LUTEnable\" );\n"
                                 "\t\tlocator.bindComponent( X, \"X\" );\n"
                                 "\t\tlocator.bindComponent( acquisitionStart, \"AcquisitionStart@i\" );\n");
    // addFeature() registers a 32-bit integer unless told otherwise, hence PropertyI for the first
    // two members. X was registered as a string and gets PropertyS.
    EXPECT_EQ(record().members,
              "\tPropertyI gain;\n\tPropertyI LUTEnable;\n\tPropertyS X;\n\tMethod acquisitionStart;\n");
}

// A sub-list puts its features where it stands itself, so Beta and Gamma come before Delta
// although Delta hangs directly below Outer. The list without features leaves no trace.
TEST_F(ClassCollection, WalksSubListsDepthFirstWithoutMemberForTheSubList)
{
    const HOBJ hList = root("Outer");
    addFeature(hList, "Alpha");
    const HOBJ hInner = addFeatureList(hList, "Inner");
    addFeature(hInner, "Beta");
    addFeature(addFeatureList(hInner, "Deepest"), "Gamma");
    addFeatureList(hList, "Empty");
    addFeature(hList, "Delta");
    collect(hList);
    EXPECT_EQ(record().initialisers, ",\n\t\talpha(),\n\t\tbeta(),\n\t\tgamma(),\n\t\tdelta()");
}

// The flag and the locator's arguments change together: settingName is passed for dltSetting,
// while the other two list types leave it out.
TEST_F(ClassCollection, SettingClassesOnlyTakeASettingName)
{
    const HOBJ hList = root("Features");
    collect(hList, "dltSetting");
    collect(hList, "dltInfo");
    collect(hList, "dltSystemSettings");
    EXPECT_TRUE(record(0).hasSettingName);
    EXPECT_FALSE(record(1).hasSettingName);
    EXPECT_FALSE(record(2).hasSettingName);
    // 66 characters are the length of the first line with its two tabs and line feed, so the
    // findComponent line stays out of the comparison.
    EXPECT_EQ(record(1).locatorCode.substr(0, 66),
              "\t\tVexlor::acquire::DeviceComponentLocator locator(pDev, dltInfo);\n");
    // Two lists of one name: the second class is numbered.
    EXPECT_EQ(record(1).className, "Features_2");
}

// The list is called Stream0, but with a prefix that name is not written. The generated code joins
// Stream and index instead, so one class can serve Stream0, Stream1 and so on.
TEST_F(ClassCollection, AnIndexPrefixBuildsTheInstanceName)
{
    collect(root("Stream0"), "dltSetting", "Stream");
    EXPECT_EQ(record().locatorCode,
              "\t\tVexlor::acquire::DeviceComponentLocator locator(pDev, dltSetting, settingName);\n"
              "\t\tstd::ostringstream oss;\n"
              "\t\toss << \"Stream\" << index;\n"
              "\t\tlocator = Vexlor::acquire::DeviceComponentLocator(locator.findComponent( oss.str() ));\n");
    EXPECT_EQ(record().indexPrefix, "Stream");
}

// A property handle still yields a record. Its name goes into the locator code, but class name and
// members stay empty, so the number of records alone does not show that a list was found.
TEST_F(ClassCollection, AppendsARecordForAHandleThatNamesNoList)
{
    const HOBJ hProp = addFeature(root("Features"), "Gain");
    collect(hProp, "dltInfo");
    ASSERT_EQ(m_collection.classes.size(), 1u);
    EXPECT_NE(record().locatorCode.find("findComponent( \"Gain\" )"), std::string::npos);
    EXPECT_EQ(record().className, "");
    EXPECT_EQ(record().members, "");

    // With a prefix the locator code needs nothing from the handle, so even INVALID_ID gives a
    // record.
    collect(INVALID_ID, "dltSetting", "Stream");
    ASSERT_EQ(m_collection.classes.size(), 2u);
    EXPECT_EQ(record(1).className, "");
    // Without a prefix the list's name is needed for the findComponent line.
    EXPECT_THROW(collect(INVALID_ID, "dltSetting"), zv::Ezv);
    // The count is unchanged after the exception, so a failing call leaves no half-filled record
    // behind.
    EXPECT_EQ(m_collection.classes.size(), 2u);
}

// A stored node takes over the documentation completely. The node of Quiet supplies no text, and
// the member then has no comment at all instead of falling back to the property's doc string.
TEST_F(ClassCollection, WritesTheDocStringOnlyWithoutNode)
{
    loadNodeMap(CDescriptionBuilder().intReg("Quiet", 0x100, 4).xml());
    const HOBJ hList = root("Features");
    setDoc(addFeature(hList, "Plain"), "Documented\nin two lines");
    const HOBJ hMirrored = addFeature(hList, "Quiet", tc::kTypeInt64);
    setDoc(hMirrored, "Not written");
    storeNode(hMirrored, node("Quiet"));
    collect(hList);
    EXPECT_EQ(record().members, "\t/// Documented\n\t/// in two lines\n\tPropertyI plain;\n\tPropertyI64 quiet;\n");
}

// Only an enumeration node replaces the dictionary. Mode mirrors an integer register, so its
// translation On = 1 still makes a block and the type PropertyIMode. Level has no dictionary and
// keeps the type of the 32-bit property, PropertyI, not the PropertyI64 that a register node gets
// in a walked category.
TEST_F(ClassCollection, APropertyWithANodeThatIsNoEnumerationKeepsItsDictionary)
{
    loadNodeMap(CDescriptionBuilder().intReg("Mode", 0x100, 4).intReg("Level", 0x104, 4).xml());
    const HOBJ hList = root("Features");
    const HOBJ hMode = addFeature(hList, "Mode");
    tc::addTranslation(hMode, "On", 1);
    storeNode(hMode, node("Mode"));
    storeNode(addFeature(hList, "Level"), node("Level"));
    collect(hList);
    EXPECT_EQ(m_collection.enumBlocks.size(), 1u);
    EXPECT_NE(m_collection.enumBlocks.at("Mode").find("Mode_On = 1"), std::string::npos);
    EXPECT_EQ(record().members, "\tPropertyIMode mode;\n\tPropertyI level;\n");
}

// Here the node is an enumeration, so its entries win over the property's dictionary. The value
// type of the property and the 64-bit typedef of the block agree, which the member's type relies
// on.
TEST_F(ClassCollection, APropertyMirroringAnEnumerationTakesTheNodesEntries)
{
    loadNodeMap(categoryDescription());
    const HOBJ hList = root("Features");
    const HOBJ hFormat = addFeature(hList, "PixelFormat", tc::kTypeInt64);
    tc::addTranslation(hFormat, "Ignored", 5);
    storeNode(hFormat, node("PixelFormat"));
    collect(hList);
    // In an enumerator the dash becomes an underscore, whereas in class and member names it is
    // dropped.
    EXPECT_NE(m_collection.enumBlocks.at("PixelFormat").find("PixelFormat_Mono12_Packed = 17563654"),
              std::string::npos);
    EXPECT_EQ(m_collection.enumBlocks.at("PixelFormat").find("Ignored"), std::string::npos);
    // The tooltip becomes the brief with a full stop added. The empty comment line after it is
    // written even though this node has no description to follow.
    EXPECT_EQ(record().members, "\t/// \\brief Format.\n\t///\n\tPropertyI64PixelFormat pixelFormat;\n");
}

// Members come in the order of the category's pFeature entries, with Sub replaced by its contents.
// ReverseX therefore stands between Width and PixelFormat.
TEST_F(ClassCollection, AMirroredListWalksItsCategory)
{
    loadNodeMap(categoryDescription());
    const HOBJ hList = root("ImageFormatControl");
    storeNode(hList, node("ImageFormatControl"));
    // Entries of the list itself are not looked at when it mirrors a category.
    addFeature(hList, "NotWalked");
    collect(hList);
    EXPECT_EQ(record().initialisers,
              ",\n\t\twidth(),\n\t\treverseX(),\n\t\tpixelFormat(),\n\t\tacquisitionStart(),\n\t\tgain()");
    // The command node has no suffix in the description. The collector appends @i, the form under
    // which the first test registers the same method in the property tree.
    EXPECT_NE(record().bindings.find("locator.bindComponent( acquisitionStart, \"AcquisitionStart@i\" );"),
              std::string::npos);
    // The full stop goes to the end of the whole tooltip, not of its first line. Gain's tooltip
    // has two lines, so the brief line ends without one and the second line reads "line two."
    // after its blank and backslash are removed.
    EXPECT_EQ(record().members, "\t/// \\brief Width of the image.\n\t///\n\t/// In pixels.\n\tPropertyI64 width;\n"
                                "\tPropertyIReverseX reverseX;\n"
                                "\t/// \\brief Format.\n\t///\n\tPropertyI64PixelFormat pixelFormat;\n"
                                "\tMethod acquisitionStart;\n"
                                "\t/// \\brief Gain\n\t/// line two.\n\t///\n\tPropertyF gain;\n");
    EXPECT_EQ(m_collection.enumBlocks.count("ReverseX"), 1u);
    EXPECT_EQ(m_collection.enumBlocks.count("PixelFormat"), 1u);
    // There is one macro line for each enumeration recorded, here ReverseX and PixelFormat.
    EXPECT_EQ(m_collection.bindingMacros.size(), 2u);
}

// Width has no features to walk, and the list's own entries are not used as a substitute. Class
// name, brief and locator code come from the list and are filled all the same.
TEST_F(ClassCollection, AMirroredListWhoseNodeIsNoCategoryGetsNoMembers)
{
    loadNodeMap(categoryDescription());
    const HOBJ hList = root("Misfit");
    setDoc(hList, "Brief");
    storeNode(hList, node("Width"));
    addFeature(hList, "NotWalked");
    collect(hList);
    EXPECT_EQ(record().className, "Misfit");
    EXPECT_EQ(record().brief, "Brief");
    EXPECT_NE(record().locatorCode.find("\"Misfit\""), std::string::npos);
    EXPECT_EQ(record().members, "");
    EXPECT_EQ(record().initialisers, "");
}

TEST_F(ClassCollection, AnEnumerationWithoutEntriesLeavesThePlainType)
{
    loadNodeMap(CDescriptionBuilder()
                    .intReg("Reg", 0x100, 4)
                    .add("<Enumeration Name=\"Empty\"><pValue>Reg</pValue></Enumeration>")
                    .category("Root", "<pFeature>Empty</pFeature>")
                    .xml());
    const HOBJ hList = root("Root");
    storeNode(hList, node("Root"));
    collect(hList);
    // Block and macro line have to be left out together, because a macro line alone would refer to
    // a type TEmpty that is declared nowhere.
    EXPECT_TRUE(m_collection.enumBlocks.empty());
    EXPECT_TRUE(m_collection.bindingMacros.empty());
    // PropertyI64Empty would name a typedef the header lacks.
    EXPECT_EQ(record().members, "\tPropertyI64 empty;\n");
}

// Loop lists itself as a feature, so a walk that did not remember the categories it has entered
// would never end.
TEST_F(ClassCollection, ASelfContainingCategoryIsWalkedOnce)
{
    loadNodeMap(CDescriptionBuilder()
                    .intReg("Reg", 0x100, 4)
                    .category("Loop", "<pFeature>Reg</pFeature><pFeature>Loop</pFeature>")
                    .xml());
    const HOBJ hList = root("Loop");
    storeNode(hList, node("Loop"));
    collect(hList);
    EXPECT_EQ(record().members, "\tPropertyI64 reg;\n");
}

// Names are compared after cleaning: Gain-Raw and GainRaw both give gainRaw, so the second becomes
// gainRaw_2. Index, Locator, pDev and DltSetting are numbered although they occur once, since the
// generated constructor uses index, locator, pDev and dltSetting itself.
TEST_F(ClassCollection, HostileNamesBecomeDistinctIdentifiers)
{
    const HOBJ hList = root("My-List 2");
    setDoc(hList, "Brief \"quoted\"\n#include <evil>\\");
    for (const char* pName :
         {"Gain-Raw", "GainRaw", "Black Level", "3DMode", "class", "Index", "Locator", "pDev", "DltSetting"})
        addFeature(hList, pName);
    collect(hList, "dltSetting");
    EXPECT_EQ(record().className, "MyList2");
    EXPECT_EQ(record().initialisers,
              ",\n\t\tgainRaw(),\n\t\tgainRaw_2(),\n\t\tblackLevel(),\n\t\t_3DMode(),"
              "\n\t\tclass_(),\n\t\tindex_2(),\n\t\tlocator_2(),\n\t\tpDev_2(),\n\t\tdltSetting_2()");
    // A class named after a name the generated code uses would hide it.
    for (const char* pName : {"Vexlor", "std", "Method", "dltInfo"})
        collect(root(pName), "dltInfo");
    // Record 0 is the list from above, so the four names start at index 1.
    EXPECT_EQ(record(1).className, "Vexlor_2");
    EXPECT_EQ(record(2).className, "std_2");
    EXPECT_EQ(record(3).className, "Method_2");
    EXPECT_EQ(record(4).className, "dltInfo_2");
    // The cleaned names are for C++ only. The lookup at run time has to use the original name with
    // its blank or dash, or it would not find the component.
    EXPECT_NE(record().bindings.find("locator.bindComponent( blackLevel, \"Black Level\" );"), std::string::npos);
    EXPECT_NE(record().locatorCode.find("findComponent( \"My-List 2\" )"), std::string::npos);
}

// A bare quote would end the literal early in the generated code. The member name goes another
// way: quote and backslash are dropped there, which leaves ab.
TEST_F(ClassCollection, NamesInStringLiteralsAreEscaped)
{
    const HOBJ hList = root("Quote\"Back\\slash");
    addFeature(hList, "A\"b\\");
    collect(hList, "dltInfo");
    EXPECT_NE(record().locatorCode.find("findComponent( \"Quote\\\"Back\\\\slash\" )"), std::string::npos);
    EXPECT_EQ(record().bindings, "\t\tlocator.bindComponent( ab, \"A\\\"b\\\\\" );\n");
}

// Adds no state of its own; it only groups the tests of the functions that pick the lists
// themselves.
class LayoutClasses : public ClassCollection
{
};

// GenTL is created before GenICam, so the expected order cannot come from the order in the tree.
// Both streams hold a StreamInformation list, yet one class with the prefix Stream stands for
// them, at the place of DataStreams. NoList is a property and makes no class.
TEST_F(LayoutClasses, GenICamLayoutTakesTheListsBelowGenICamThenGenTL)
{
    const HOBJ hCamera = addFeatureList(baseSetting(), "Camera");
    const HOBJ hGenTL = addFeatureList(hCamera, "GenTL");
    const HOBJ hGenICam = addFeatureList(hCamera, "GenICam");
    addFeatureList(hGenICam, "ImageFormatControl");
    addFeature(hGenICam, "NoList");
    addFeatureList(hGenICam, "AcquisitionControl");
    addFeatureList(hGenTL, "Interface");
    const HOBJ hStreams = addFeatureList(hGenTL, "DataStreams");
    const HOBJ hStream0 = addFeatureList(hStreams, "Stream0");
    addFeature(addFeatureList(hStream0, "StreamInformation"), "StreamID", tc::kTypeString);
    addFeatureList(addFeatureList(hStreams, "Stream1"), "StreamInformation");
    addFeatureList(hGenTL, "Device");

    zv::AddGenICamLayoutClasses(m_generator, baseSetting(), m_collection);
    std::vector<std::string> names;
    for (const auto& info : m_collection.classes)
        names.push_back(info.className + "/" + info.indexPrefix);
    EXPECT_EQ(names, (std::vector<std::string>{"ImageFormatControl/", "AcquisitionControl/", "Interface/",
                                               "StreamInformation/Stream", "Device/"}));
    // StreamID exists only below Stream0, which shows that the members of the shared class are
    // taken from there.
    EXPECT_EQ(m_collection.classes[3].members, "\tPropertyS streamID;\n");
    for (const auto& info : m_collection.classes)
        EXPECT_TRUE(info.hasSettingName) << info.className;
}

// Without the Camera list there is nothing to search, and the function returns without a record
// and without an exception.
TEST_F(LayoutClasses, GenICamLayoutWithoutCameraListAddsNothing)
{
    zv::AddGenICamLayoutClasses(m_generator, baseSetting(), m_collection);
    EXPECT_TRUE(m_collection.classes.empty());
}

// Positions count from zero. The sixteen lists fill 0 to 15, so position 18 does not exist here
// and is passed over without an error.
TEST_F(LayoutClasses, SystemSettingsLayoutTakesEntries14_15And18)
{
    const HOBJ hSystem = root("SystemSettings");
    for (int i = 0; i < 16; ++i)
        addFeatureList(hSystem, "Entry" + std::to_string(i));
    zv::AddSystemSettingsLayoutClasses(m_generator, hSystem, m_collection);
    ASSERT_EQ(m_collection.classes.size(), 2u);
    EXPECT_EQ(m_collection.classes[0].className, "Entry14");
    EXPECT_EQ(m_collection.classes[1].className, "Entry15");
    EXPECT_FALSE(m_collection.classes[0].hasSettingName);
    EXPECT_NE(m_collection.classes[0].locatorCode.find("(pDev, dltSystemSettings);"), std::string::npos);
}

// The information list is turned into a class without a setting name before the callback runs, and
// the callback then adds the classes of its layout to the same collection.
TEST_F(LayoutClasses, TheInformationListComesFirst)
{
    const HOBJ hInfo = root("DeviceControl");
    const HOBJ hSetting = root("Setting");
    zv::CollectGeneratedClasses(m_generator, hInfo, m_collection, [&](zv::GeneratedCodeCollection& collection) {
        zv::WriteComponentLocatorCode(m_generator, hSetting, collection, "dltSetting", "");
    });
    ASSERT_EQ(m_collection.classes.size(), 2u);
    EXPECT_EQ(m_collection.classes[0].className, "DeviceControl");
    EXPECT_FALSE(m_collection.classes[0].hasSettingName);
    EXPECT_EQ(m_collection.classes[1].className, "Setting");

    zv::GeneratedCodeCollection withoutInfo;
    // An invalid information handle adds no record, and a null callback is accepted.
    zv::CollectGeneratedClasses(m_generator, INVALID_ID, withoutInfo, nullptr);
    EXPECT_TRUE(withoutInfo.classes.empty());
}

} // namespace
