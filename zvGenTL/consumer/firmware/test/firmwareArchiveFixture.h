#pragma once

#include "base/textHelpers.h"

#include <zip.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// Firmware archives for the tests: package descriptions from a few records, and zip files written by libzip.
namespace zv::test {

struct KeySpec
{
    std::string name;
    std::string revisionMin = "1.0";
    std::string revisionMax = "9.9";
};

struct FileSpec
{
    std::string name;
    std::string version;
    std::vector<KeySpec> keys;
    std::string type = "Firmware";
};

// A package description of format version (none written when empty) listing files.
inline std::string packageDescription(const std::vector<FileSpec>& files, const std::string& version = "1.0")
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    text += version.empty() ? "<Package>\n" : "<PackageDescription Version=\"" + escapeXMLAttribute(version) + "\">\n";
    for (const FileSpec& file : files) {
        text += "  <File Name=\"" + escapeXMLAttribute(file.name) + "\" Type=\"" + escapeXMLAttribute(file.type) +
                "\" Description=\"d\" Version=\"" + escapeXMLAttribute(file.version) + "\">\n";
        for (const KeySpec& key : file.keys) {
            text += "    <SuitableProductKey Name=\"" + escapeXMLAttribute(key.name) + "\" RevisionMin=\"" +
                    escapeXMLAttribute(key.revisionMin) + "\" RevisionMax=\"" + escapeXMLAttribute(key.revisionMax) +
                    "\"/>\n";
        }
        text += "  </File>\n";
    }
    text += version.empty() ? "</Package>\n" : "</PackageDescription>\n";
    return text;
}

using ArchiveEntries = std::vector<std::pair<std::string, std::string>>;

// Writes a zip file of entries to path, deflated or (isStored) as they are; a failure fails the test.
inline void writeArchive(const std::string& path, const ArchiveEntries& entries, bool isStored = false)
{
    int error = ZIP_ER_OK;
    zip_t* pArchive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(pArchive, nullptr) << path << ": " << error;
    for (const auto& [name, content] : entries) {
        zip_source_t* pSource = zip_source_buffer(pArchive, content.data(), content.size(), 0);
        ASSERT_NE(pSource, nullptr);
        const zip_int64_t index = zip_file_add(pArchive, name.c_str(), pSource, 0);
        if (index < 0) {
            zip_source_free(pSource);
            zip_discard(pArchive);
            FAIL() << "cannot add " << name;
        }
        if (isStored) {
            ASSERT_EQ(zip_set_file_compression(pArchive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0), 0);
        }
    }
    ASSERT_EQ(zip_close(pArchive), 0) << path;
}

} // namespace zv::test
