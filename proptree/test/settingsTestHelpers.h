/*
 * Gives the setting tests a common fixture and two version queries. SetUp() empties the RAM store,
 * installs the fixed version and makes a temporary directory; TearDown() undoes this, so that
 * tests can write files and settings without seeing those of another test.
 */
#pragma once

#include "CPropList.h"
#include "CProperty.h"
#include "CSettingXML.h"
#include "propertyTestHelpers.h"
#include "settingStores.h"
#include "settingsExport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace zv::test {

// Exports show the first three numbers as version 2, 5 and 1, and exact document comparisons
// depend on them.
inline VersionInfo fixedSettingVersion()
{
    VersionInfo version;
    version.set(2, 5, 1, 4476);
    return version;
}

// The exporter treats a default-constructed version as unknown.
inline VersionInfo unknownSettingVersion()
{
    return VersionInfo();
}

// Property fixture with its own temporary directory, an empty RAM store and a fixed library version.
class CSettingsFixture : public CPropertyFixture
{
protected:
    void SetUp() override
    {
        CPropertyFixture::SetUp();
        settingRAMStore().clear();
        m_previousQuery = setSettingVersionQuery(&fixedSettingVersion);
        // mkdtemp() replaces the six X characters in place, so it needs the string's own writable
        // buffer.
        std::string pattern = (std::filesystem::temp_directory_path() / "zvSettingsXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }

    void TearDown() override
    {
        std::error_code ignored;
        // The overload with an error_code keeps a failed cleanup from throwing.
        std::filesystem::remove_all(m_dir, ignored);
        setSettingVersionQuery(m_previousQuery);
        settingRAMStore().clear();
        CPropertyFixture::TearDown();
    }

    std::string path(const std::string& name) const { return (m_dir / name).string(); }

    static std::string readFile(const std::string& fileName)
    {
        // Binary mode keeps the line ends as stored. A file that cannot be opened gives an empty
        // string.
        std::ifstream file(fileName, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    static void writeFile(const std::string& fileName, const std::string& text)
    {
        std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
        file << text;
    }

    static std::string exportText(CPropList& list, uint32_t flags = 0)
    {
        std::ostringstream text;
        buildXMLSetting(text, list, flags);
        return text.str();
    }

    size_t warningsContaining(const std::string& part) const { return messagesContaining(2, part); }
    size_t errorsContaining(const std::string& part) const { return messagesContaining(3, part); }

    size_t messagesContaining(int level, const std::string& part) const
    {
        size_t count = 0;
        // Counts messages and not occurrences: a message that holds the part twice counts once.
        for (const auto& message : m_log.messages(level))
            count += message.text.find(part) != std::string::npos ? 1 : 0;
        return count;
    }

    std::filesystem::path m_dir;
    SettingVersionQuery m_previousQuery{nullptr};
};

} // namespace zv::test
