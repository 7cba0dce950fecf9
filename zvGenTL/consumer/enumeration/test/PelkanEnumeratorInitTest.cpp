#include "pelkanEnumeratorFixture.h"

#include "gentlconsumer/GenTLProducerAdapter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace zv::test {
namespace {

using InitTest = PelkanEnumeratorTest;

const std::string kOwnProducerFileName = "zvGenTLProducer.cti";

std::string loadedLine(const std::string& name, const std::string& directory, const char* pNot = "")
{
    return "Init: GenTL producer '" + name + "' found and loaded from '" + directory +
           "/'. It implements version 1.6 of the GenTL standard according to its exported interface. Interface "
           "property lists will " +
           pNot + "be created!\n";
}

TEST_F(InitTest, PutsTheOwnProducerFirstAndTheFormerFirstLast)
{
    addProducer(m_dirA, "a.cti");
    addProducer(m_dirA, "b.cti");
    addProducer(m_dirA, kOwnProducerFileName, "own");
    makeEnumerator();
    EXPECT_EQ(producerPaths(),
              (std::vector<std::string>{m_dirA + "/" + kOwnProducerFileName, m_dirA + "/b.cti", m_dirA + "/a.cti"}));
    const std::vector<std::string> loaded = m_log.messagesOfLevel('M');
    EXPECT_EQ(loaded, (std::vector<std::string>{loadedLine("a.cti", m_dirA), loadedLine("b.cti", m_dirA),
                                                loadedLine(kOwnProducerFileName, m_dirA)}));
    EXPECT_EQ(m_pEnumerator->GetProducers().front()->pProducer->m_producerKind, GenTLProducerAdapter::kProducerKindOwn);
}

TEST_F(InitTest, SkipsASameNamedCopyOfALaterDirectory)
{
    addProducer(m_dirA, "a.cti");
    addProducer(m_dirB, "a.cti");
    makeEnumerator();
    EXPECT_EQ(producerPaths(), (std::vector<std::string>{m_dirA + "/a.cti"}));
    EXPECT_EQ(matching('I', literalText("Init: Skipped processing of GenTL producer 'a.cti' from '" + m_dirB +
                                        "/' as a file with the same name has already been processed.\n"))
                  .size(),
              1u);
    EXPECT_EQ(clientAt(m_dirB + "/a.cti").callCount("GCInitLib"), 0u);
}

// A copy that failed does not count as processed: the next directory's copy is tried.
struct FirstCopyCase
{
    const char* name;
    const char* line;
    void (*spoil)(CScriptedProducerClient&);
};

class InitFirstCopyFails : public PelkanEnumeratorTest, public ::testing::WithParamInterface<FirstCopyCase>
{
};

TEST_P(InitFirstCopyFails, TriesTheNextDirectorysCopy)
{
    GetParam().spoil(addProducer(m_dirA, "a.cti"));
    addProducer(m_dirB, "a.cti");
    makeEnumerator();
    EXPECT_EQ(producerPaths(), (std::vector<std::string>{m_dirB + "/a.cti"}));
    EXPECT_EQ(countWith('I', GetParam().line), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InitFirstCopyFails,
    ::testing::Values(
        FirstCopyCase{"Unusable", "is not usable with this version of the Vexlor Diridor framework",
                      [](CScriptedProducerClient& client) { client.injectError("GCInitLib", 1, GC_ERR_ERROR); }},
        FirstCopyCase{"Incompatible", "is not compatible with this version of the Vexlor Diridor framework",
                      [](CScriptedProducerClient& client) {
                          client.setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_SYSTEM, "", TL_INFO_VENDOR,
                                         ScriptedValue::text("Torvane"));
                          client.setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_SYSTEM, "", TL_INFO_TLTYPE,
                                         ScriptedValue::text("Mixed"));
                          client.setVersion("2.0.0.0");
                      }}),
    [](const auto& info) { return std::string(info.param.name); });

struct IgnoreCase
{
    const char* name;
    const char* entry;
    bool isLoaded;
};

class InitProducersToIgnore : public PelkanEnumeratorTest, public ::testing::WithParamInterface<IgnoreCase>
{
};

TEST_P(InitProducersToIgnore, SuppressesTheNamesAnEntryBeginsWith)
{
    writeFeaturesFile({{"ProducersToIgnore", {"other.cti", GetParam().entry}}});
    addProducer(m_dirA, "foo.cti");
    makeEnumerator();
    EXPECT_EQ(producerPaths().size(), GetParam().isLoaded ? 1u : 0u);
    EXPECT_EQ(m_pEnumerator->GetProducersToIgnore().count(GetParam().entry), 1u);
    const std::vector<std::string> lines =
        matching('I', literalText("Init: GenTL producer 'foo.cti' found at '" + m_dirA +
                                  "/' will not be loaded because it either is listed in the 'ProducersToIgnore' "
                                  "property or is known to crash Vexlor Diridor because of compatibility issues.\n"));
    EXPECT_EQ(lines.size(), GetParam().isLoaded ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, InitProducersToIgnore,
                         ::testing::Values(IgnoreCase{"OtherCase", "FOO.CTI", false},
                                           IgnoreCase{"ShorterEntry", "foo", true},
                                           IgnoreCase{"LongerEntry", "foo.cti.old", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InitTest, FindsAnUpperCaseExtension)
{
    addProducer(m_dirA, "x.CTI");
    makeEnumerator();
    EXPECT_EQ(producerPaths(), (std::vector<std::string>{m_dirA + "/x.CTI"}));
}

class InitLoadFailure;

// The lines used to name the producer only, never why it was dropped.
struct LoadFailureCase
{
    const char* name;
    char level;
    // Spoils m_dirA/x.cti.
    void (*spoil)(InitLoadFailure& test, const std::string& path);
    // The line after "Init: ", with <dir> for m_dirA.
    const char* line;
};

class InitLoadFailure : public PelkanEnumeratorTest, public ::testing::WithParamInterface<LoadFailureCase>
{
public:
    CScriptedProducerClient& producer(const std::string& flavour) { return addProducer(m_dirA, "x.cti", flavour); }
};

TEST_P(InitLoadFailure, LineNamesTheCause)
{
    GetParam().spoil(*this, m_dirA + "/x.cti");
    makeEnumerator();
    EXPECT_TRUE(producerPaths().empty());
    std::string line = std::string("Init: ") + GetParam().line;
    for (size_t at = line.find("<dir>"); at != std::string::npos; at = line.find("<dir>"))
        line.replace(at, 5, m_dirA);
    EXPECT_EQ(matching(GetParam().level, literalText(line)).size(), 1u) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InitLoadFailure,
    ::testing::Values(
        LoadFailureCase{"NotASharedLibrary", 'E',
                        [](InitLoadFailure&, const std::string& path) { std::ofstream(path) << std::string(200, 'x'); },
                        "Could not load GenTL producer 'x.cti' from '<dir>/': Dynamic Library <dir>/x.cti could not "
                        "be loaded: <dir>/x.cti: invalid ELF header(-2125).\n"},
        LoadFailureCase{"MissingRequiredExport", 'E',
                        [](InitLoadFailure& test, const std::string&) { test.producer("noBufferInfo"); },
                        "Could not load GenTL producer 'x.cti' from '<dir>/': The symbol DSGetBufferInfo couldn't be "
                        "found in <dir>/x.cti(-2109).\n"},
        LoadFailureCase{"FailingGCInitLib", 'I',
                        [](InitLoadFailure& test, const std::string&) {
                            test.producer("full").injectError("GCInitLib", 1, GC_ERR_ERROR, "no licence");
                        },
                        "GenTL producer 'x.cti' found at '<dir>/' is not usable with this version of the Vexlor "
                        "Diridor framework and will not be loaded: GCInitLib failed with GC_ERR_ERROR(Last error "
                        "from producer: 'no licence').\n"},
        LoadFailureCase{"FailingTLOpen", 'I',
                        [](InitLoadFailure& test, const std::string&) {
                            test.producer("full").injectError("TLOpen", 1, GC_ERR_RESOURCE_IN_USE, "opened elsewhere");
                        },
                        "GenTL producer 'x.cti' found at '<dir>/' is not usable with this version of the Vexlor "
                        "Diridor framework and will not be loaded: TLOpen failed with GC_ERR_RESOURCE_IN_USE(Last "
                        "error from producer: 'opened elsewhere').\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct CompatibilityCase
{
    const char* name;
    const char* vendor;
    const char* tlType;
    const char* libraryVersion;
    const char* tlVersion;
    bool isLoaded;
};

class InitCompatibility : public PelkanEnumeratorTest, public ::testing::WithParamInterface<CompatibilityCase>
{
};

TEST_P(InitCompatibility, RejectsOnlyOldOrUnversionedMixedProducersOfTheMaker)
{
    const CompatibilityCase& c = GetParam();
    CScriptedProducerClient& client = addProducer(m_dirA, "m.cti");
    client.setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_SYSTEM, "", TL_INFO_VENDOR,
                   ScriptedValue::text(c.vendor));
    client.setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_SYSTEM, "", TL_INFO_TLTYPE,
                   ScriptedValue::text(c.tlType));
    client.setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_SYSTEM, "", TL_INFO_VERSION,
                   ScriptedValue::text(c.tlVersion));
    client.setVersion(c.libraryVersion);
    makeEnumerator();
    EXPECT_EQ(producerPaths().size(), c.isLoaded ? 1u : 0u);
    EXPECT_EQ(countWith('I', "is not compatible with this version of the Vexlor Diridor framework"),
              c.isLoaded ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InitCompatibility,
    ::testing::Values(CompatibilityCase{"OldLibrary", "Torvane GmbH", "Mixed", "2.0.0.0", "1.0", false},
                      CompatibilityCase{"NoVersionText", "Torvane", "Mixed", "3.0.0.0", "", false},
                      CompatibilityCase{"NewLibraryWithVersion", "Torvane", "Mixed", "3.0.0.0", "1.0", true},
                      CompatibilityCase{"OtherVendor", "torvane", "Mixed", "2.0.0.0", "", true},
                      CompatibilityCase{"OtherType", "Torvane", "GEV", "2.0.0.0", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InitTest, BuildsNoInterfaceListsForTheProducerKnownToBreakWithThem)
{
    addProducer(m_dirA, "ximea.gentl.cti");
    makeEnumerator();
    ASSERT_EQ(producerPaths().size(), 1u);
    EXPECT_FALSE(m_pEnumerator->GetProducers().front()->createInterfaceLists);
    EXPECT_EQ(m_log.messagesOfLevel('M'), (std::vector<std::string>{loadedLine("ximea.gentl.cti", m_dirA, "NOT ")}));
}

TEST_F(InitTest, LoadsTheOwnProducerByItsSearchNameAndPutsItFirst)
{
    const std::string elsewhere = m_root + "/elsewhere";
    std::filesystem::create_directories(elsewhere);
    addProducer(elsewhere, kOwnProducerFileName, "own");
    addProducer(m_dirA, "a.cti");
    makeEnumerator(elsewhere + "/" + kOwnProducerFileName);
    EXPECT_EQ(producerPaths(), (std::vector<std::string>{elsewhere + "/" + kOwnProducerFileName, m_dirA + "/a.cti"}));
    EXPECT_EQ(m_log.messagesOfLevel('M').back(), "Init: GenTL producer '" + kOwnProducerFileName +
                                                     "' found and loaded from '" + elsewhere + "/" +
                                                     kOwnProducerFileName + "'.\n");
}

TEST_F(InitTest, TriesTheSearchNameWhenTheSearchPathCopyIsIncompatible)
{
    CScriptedProducerClient& rejected = addProducer(m_dirA, kOwnProducerFileName, "own");
    rejected.setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_SYSTEM, "", TL_INFO_VENDOR,
                     ScriptedValue::text("Torvane"));
    rejected.setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_SYSTEM, "", TL_INFO_TLTYPE,
                     ScriptedValue::text("Mixed"));
    rejected.setVersion("1.0");
    const std::string elsewhere = m_root + "/elsewhere";
    std::filesystem::create_directories(elsewhere);
    addProducer(elsewhere, kOwnProducerFileName, "own");
    makeEnumerator(elsewhere + "/" + kOwnProducerFileName);
    EXPECT_EQ(producerPaths(), (std::vector<std::string>{elsewhere + "/" + kOwnProducerFileName}));
}

// The search-name copy must be usable like any other: one whose initialisation failed is dropped.
TEST_F(InitTest, DropsAnUnusableProducerOfTheSearchName)
{
    const std::string elsewhere = m_root + "/elsewhere";
    std::filesystem::create_directories(elsewhere);
    addProducer(elsewhere, kOwnProducerFileName, "own").injectError("GCInitLib", 1, GC_ERR_ERROR);
    makeEnumerator(elsewhere + "/" + kOwnProducerFileName);
    EXPECT_TRUE(producerPaths().empty());
    EXPECT_EQ(matching('I', literalText("Init: GenTL producer '" + kOwnProducerFileName + "' found at '" + elsewhere +
                                        "/" + kOwnProducerFileName +
                                        "' is not usable with this version of the Vexlor Diridor framework and will "
                                        "not be loaded: GCInitLib failed with GC_ERR_ERROR(Last error from producer: "
                                        "'').\n"))
                  .size(),
              1u);
}

TEST_F(InitTest, ReportsAnOwnProducerTheLoaderCannotFind)
{
    makeEnumerator();
    EXPECT_EQ(m_log.messagesOfLevel('E'),
              (std::vector<std::string>{"Init: Could not load our own GenTL producer 'zvGenTLProducer.cti' from the "
                                        "systems search path: Dynamic Library " +
                                            m_root + "/nowhere/zvGenTLProducer.cti could not be loaded: " + m_root +
                                            "/nowhere/zvGenTLProducer.cti: cannot open shared object file: No such "
                                            "file or directory(-2125). Our own GenTL producer will not be "
                                            "available.\n",
                                        "RegisterLibWideFeatures: No valid GenTL producer is attached. Cannot create "
                                        "features. Make sure that at least one producer library is installed on your "
                                        "system.\n"}));
    EXPECT_EQ(CComponentAccessor(m_hLibWide).findComponent("GenTL", smIgnoreProperties), INVALID_ID);
}

TEST_F(InitTest, ReadsTheMACsLowerCased)
{
    writeFeaturesFile({{"MACsToTreatAszvPelkan-S", {"00:0C:8D:AA:BB:CC", "02:00:00:00:00:01"}}});
    makeEnumerator();
    EXPECT_EQ(m_pEnumerator->GetMACsToTreatAsPelkanS(),
              (std::set<std::string>{"00:0c:8d:aa:bb:cc", "02:00:00:00:00:01"}));
}

TEST_F(InitTest, AnUnimportableFeaturesFileLeavesInitBeforeAnyProducer)
{
    writeBrokenFeaturesFile();
    addProducer(m_dirA, "a.cti");
    m_pEnumerator = std::make_unique<PelkanEnumerator>(m_hDeviceList, &m_log);
    EXPECT_THROW(m_pEnumerator->Init(), Ezv);
    EXPECT_TRUE(producerPaths().empty());
    EXPECT_EQ(m_pEnumerator->Enumerate(), 0);
    EXPECT_EQ(countWith('E', "Enumerate: No valid GenTL producers attached.\n"), 1u);
}

// ---- Vendor parameters ----

TEST_F(InitTest, AsksTheOwnProducerForLegacyModeOnly)
{
    CScriptedProducerClient& own = addProducer(m_dirA, kOwnProducerFileName, "own");
    CScriptedProducerClient& other = addProducer(m_dirA, "g.cti", "gcSetParam");
    makeEnumerator();
    EXPECT_EQ(own.accesses("TLIZV_GCSetParam"),
              (std::vector<AccessRecord>{{"TLIZV_GCSetParam", "-", TL_INFO_LEGACY_MODE, 1, std::string(1, '\1')}}));
    EXPECT_TRUE(other.accesses("TLIZV_GCSetParam").empty());
}

TEST_F(InitTest, UnlocksProductionFeaturesWhenTheFeaturesFileAsks)
{
    writeFeaturesFile({}, {{"UnlockProductionFeatures", 1}});
    CScriptedProducerClient& own = addProducer(m_dirA, kOwnProducerFileName, "own");
    CScriptedProducerClient& other = addProducer(m_dirA, "g.cti", "gcSetParam");
    makeEnumerator();
    EXPECT_EQ(own.accesses("TLIZV_GCSetParam"),
              (std::vector<AccessRecord>{
                  {"TLIZV_GCSetParam", "-", TL_INFO_LEGACY_MODE, 1, std::string(1, '\1')},
                  {"TLIZV_GCSetParam", "-", TL_INFO_PRODUCTION_FEATURES_UNLOCKED, 1, std::string(1, '\1')}}));
    EXPECT_TRUE(other.accesses("TLIZV_GCSetParam").empty());
}

TEST_F(InitTest, ReportsARefusedVendorParameter)
{
    addProducer(m_dirA, kOwnProducerFileName, "own").injectError("TLIZV_GCSetParam", 1, GC_ERR_IO, "no legacy mode");
    makeEnumerator();
    EXPECT_EQ(
        m_log.messagesOfLevel('E'),
        (std::vector<std::string>{"Init: ERROR while calling pTLIZV_GCSetParam_( GenTL::TL_INFO_LEGACY_MODE, "
                                  "&dataType, &legacyModeEnable, &bufSize ): GC_ERR_IO(Last error from producer '" +
                                  m_dirA + "/" + kOwnProducerFileName + "': no legacy mode).\n"}));
    EXPECT_EQ(producerPaths().size(), 1u);
}

// An own producer that lacks the setter is loaded and not asked.
TEST_F(InitTest, SkipsTheVendorParametersOfAnOwnProducerWithoutTheSetter)
{
    addProducer(m_dirA, kOwnProducerFileName, "devSetParam");
    makeEnumerator();
    ASSERT_EQ(producerPaths().size(), 1u);
    EXPECT_EQ(m_pEnumerator->GetProducers().front()->pProducer->m_producerKind, GenTLProducerAdapter::kProducerKindOwn);
    EXPECT_TRUE(m_log.messagesOfLevel('E').empty());
}

} // namespace
} // namespace zv::test
