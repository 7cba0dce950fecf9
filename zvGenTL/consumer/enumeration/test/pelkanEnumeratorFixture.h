/*
 * Sets up the surroundings of an enumerator and gives tests the means to fill and inspect them.
 * SetUp makes the lists and the search path, addProducer puts scripted libraries into the
 * directories, and makeEnumerator then loads whatever it finds there. Producers therefore have to
 * be added before makeEnumerator. Everything is logged to m_log, which matching and countWith
 * search. TearDown removes the enumerator before the things it uses.
 */
#pragma once

#include "DriverTestDoubles.h"
#include "capturingLogger.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/PelkanEnumerator.h"
#include "kelvane/kelvaneSettings.h"
#include "loggerTestEnvironment.h"
#include "scriptedProducerClient/CScriptedProducerClient.h"
#include "scriptedProducerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

// The enumerator's tests: a device list and a library-wide feature list, producer directories on
// GENICAM_GENTL64_PATH holding copies of the scripted producer, and an enumerator over them. The own producer's
// bare name reaches no file unless a test names one, and the producer's GigE Vision interfaces are ignored, so that
// no test broadcasts.
namespace zv::test {

inline std::string enumeratorFlavourPath(const std::string& flavour)
{
    return std::string(ZV_SCRIPTED_PRODUCER_DIR) + "/scriptedProducer_" + flavour + ".cti";
}

class PelkanEnumeratorTest : public CDeviceListTest
{
protected:
    void SetUp() override
    {
        CDeviceListTest::SetUp();
        m_hLibWide = CComponentAccessor(0).createList(
            std::string("LibWide") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), 0, kReadWrite);
        // A fatal failure in SetUp makes GoogleTest skip the test's body, so no test runs with an
        // invalid list.
        ASSERT_NE(m_hLibWide, INVALID_ID);
        // Has to happen before an enumerator registers its features, which is refused without a
        // library-wide list.
        setLibWideFeatureList(m_hLibWide);
        std::ofstream(logPath("ignoredInterfaces.txt")) << "GEV=I\n";
        m_dirA = m_root + "/ctiA";
        m_dirB = m_root + "/ctiB";
        std::filesystem::create_directories(m_dirA);
        std::filesystem::create_directories(m_dirB);
        setSearchPath(m_dirA + ":" + m_dirB);
    }

    void TearDown() override
    {
        // The enumerator goes first, since it still uses the producers, the feature lists and the
        // logger.
        m_pEnumerator.reset();
        m_clients.clear();
        m_searchPath.reset();
        CComponentAccessor(m_hLibWide).deleteList();
        CDeviceListTest::TearDown();
    }

    void setSearchPath(const std::string& path)
    {
        // Ends the old scoped variable before the new one begins, so that two never overlap.
        m_searchPath.reset();
        m_searchPath.emplace("GENICAM_GENTL64_PATH", path.c_str());
    }

    // A copy of the flavour as directory/name, with its script.
    CScriptedProducerClient& addProducer(const std::string& directory, const std::string& name,
                                         const std::string& flavour = "full")
    {
        const std::string path = directory + "/" + name;
        CScriptedProducerClient::copyProducer(enumeratorFlavourPath(flavour), path);
        auto pClient = std::make_unique<CScriptedProducerClient>(path);
        CScriptedProducerClient& client = *pClient;
        // The client lives on the heap, so the returned reference survives later additions to the
        // map. Adding the same path again replaces the client and ends references to the earlier
        // one.
        m_clients[path] = std::move(pClient);
        return client;
    }

    // The path must be spelled as addProducer built it, directory + "/" + name; at() throws for an
    // unknown one.
    CScriptedProducerClient& clientAt(const std::string& path) { return *m_clients.at(path); }

    // The enumerator after Init and the library-wide features, not yet enumerated.
    PelkanEnumerator& makeEnumerator(const std::string& ownSearchName = std::string())
    {
        m_pEnumerator = std::make_unique<PelkanEnumerator>(m_hDeviceList, &m_log);
        // The directory "nowhere" is never created, so the default name finds no file. The name
        // has to be set before Init.
        m_pEnumerator->SetOwnProducerSearchName(ownSearchName.empty() ? m_root + "/nowhere/zvGenTLProducer.cti"
                                                                      : ownSearchName);
        m_pEnumerator->Init();
        // Without producers there are no library-wide features.
        EXPECT_EQ(m_pEnumerator->RegisterLibWideFeatures(&m_log),
                  m_pEnumerator->GetProducers().empty() ? kDmrFeatureNotAvailable : 0);
        return *m_pEnumerator;
    }

    // The library paths of the loaded producers, in order.
    std::vector<std::string> producerPaths() const
    {
        std::vector<std::string> paths;
        for (const auto& pProducerData : m_pEnumerator->GetProducers())
            paths.push_back(pProducerData->pProducer->GetLibraryPath());
        return paths;
    }

    // A features file whose "trevant" list holds string properties with their values and int properties.
    void writeFeaturesFile(const std::map<std::string, std::vector<std::string>>& texts,
                           const std::map<std::string, int32_t>& numbers = {})
    {
        const std::string directory = m_root + "/features";
        std::filesystem::create_directories(directory);
        setFeaturesDirVariable(directory.c_str());
        const HOBJ hRoot = CComponentAccessor(0).createList("features", 0, kReadWrite);
        const HOBJ hSection = treecalls::listOf(CComponentAccessor(hRoot).createList("trevant", 0, kReadWrite));
        // Runs on through both maps, so no two properties share an index: two texts and one number
        // get 0, 1 and 2. Within a map the order is that of the names.
        uint32_t index = 0;
        for (const auto& [name, values] : texts) {
            const HOBJ hProp =
                treecalls::registerProp(hSection, name.c_str(), treecalls::kTypeString, kReadWrite, index++);
            // The property is sized to the number of values before the array is written.
            treecalls::setValueCount(hProp, static_cast<uint32_t>(values.size()));
            treecalls::writeStringArray(hProp, values);
        }
        for (const auto& [name, value] : numbers)
            writeInt(treecalls::registerProp(hSection, name.c_str(), treecalls::kTypeInt32, kReadWrite, index++),
                     value);
        // A failed ASSERT leaves only this helper; the calling test goes on, marked as failed.
        ASSERT_EQ(zvPropListExport(treecalls::listOf(hRoot), (directory + "/features.xml").c_str(), sfFile, 0, 1), 0);
        CComponentAccessor(hRoot).deleteList();
    }

    void writeBrokenFeaturesFile()
    {
        const std::string directory = m_root + "/features";
        std::filesystem::create_directories(directory);
        setFeaturesDirVariable(directory.c_str());
        // The file exists but breaks off inside a tag, so the import fails on its content and not
        // on a missing file.
        std::ofstream(directory + "/features.xml") << "<?xml version=\"1.0\"?><not closed";
    }

    // The messages of the level that match pattern whole.
    std::vector<std::string> matching(char level, const std::string& pattern) const
    {
        const std::regex expression(pattern);
        std::vector<std::string> found;
        for (const std::string& message : m_log.messagesOfLevel(level)) {
            // regex_match needs the whole message, so a pattern has to include a trailing "\n" if
            // the message has one; "." does not match it.
            if (std::regex_match(message, expression))
                found.push_back(message);
        }
        return found;
    }

    size_t countWith(char level, const std::string& text) const
    {
        const std::vector<std::string> messages = m_log.messagesOfLevel(level);
        return static_cast<size_t>(std::count_if(messages.begin(), messages.end(), [&](const std::string& message) {
            // Plain substring search: text needs no escaping and may be any part of the message.
            return message.find(text) != std::string::npos;
        }));
    }

    // Declared before m_pEnumerator and so destroyed after it, as the enumerator keeps a pointer
    // to it.
    CCapturingLogger m_log;
    HOBJ m_hLibWide = INVALID_ID;
    std::string m_dirA;
    std::string m_dirB;
    std::map<std::string, std::unique_ptr<CScriptedProducerClient>> m_clients;
    // Null until makeEnumerator or the test itself sets it; producerPaths needs it set.
    std::unique_ptr<PelkanEnumerator> m_pEnumerator;

private:
    // Optional, so that TearDown can end the variable at a chosen point and setSearchPath can
    // replace it.
    std::optional<zvtest::ScopedEnvironmentVariable> m_searchPath;
};

// The regular-expression form of a literal text.
inline std::string literalText(const std::string& text)
{
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    // "$&" stands for the matched character, which gets a backslash in front: "/a.zvu" becomes
    // "/a\.zvu". Without this the dots of a path would match any character.
    return std::regex_replace(text, special, R"(\$&)");
}

} // namespace zv::test
